// The firmware update wizard's sheet, the page history and what every page does alike.
#include "firmware/FirmwareWizard.h"

#include "firmware/InternetFirmwareUpdate.h"
#include "framework/Prompter.h"
#include "shell/QuorvexApp.h"

// Drives the wizard by template ids: Next or Back asks the active page's handler for an id, and
// the sheet looks up that page's index and activates it. The pages work on one shared state, whose
// history list serves as the stack of pages to go back to. Views are optional: hidden controls,
// focus, links and buttons are recorded here first and then passed to a view if one is attached,
// so the flow is the same without a window. Begin has to run first, since Next and Back do nothing
// while no page is active.
FirmwareWizardState& WizardState() {
    static FirmwareWizardState state;
    return state;
}

std::weak_ptr<CDevice> ActiveDeviceShared() {
    const CDeviceList& list = theApp.m_DeviceList;
    const int active = list.GetActiveIndex();
    // A negative index or one past the end of the list gives an empty pointer instead of reaching
    // GetShared.
    if (active < 0 || active >= list.GetCount())
        return {};
    return list.GetShared(active);
}

// ---- the page -------------------------------------------------------------------------------------

void CFirmwareUpdateWizardPage::DoDataExchange(CDataExchange&) {}

BOOL CFirmwareUpdateWizardPage::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CFirmwareUpdateWizardPage::OnSetActive() {
    UpdateData(FALSE);
    return TRUE;
}

int CFirmwareUpdateWizardPage::OnWizardBack() {
    QList<int>& history = State().history;
    if (history.isEmpty())
        return kStay;
    // With a history of 205, 212 this returns 212 and leaves 205 for the following Back. The page
    // being left is not recorded.
    return history.takeLast();
}

int CFirmwareUpdateWizardPage::OnWizardNext() {
    // Stay takes this entry off again, so the history ends as it began.
    PushHistory();
    return Stay();
}

BOOL CFirmwareUpdateWizardPage::UpdateData(BOOL saveAndValidate) {
    if (m_pView)
        m_pView->UpdateData(saveAndValidate);
    return TRUE;
}

// Only hidden ids are stored, so a control never mentioned here counts as shown.
void CFirmwareUpdateWizardPage::ShowControl(int id, BOOL show) {
    if (show)
        m_hidden.remove(id);
    else
        m_hidden.insert(id);
    if (m_pView)
        m_pView->ShowControl(id, show);
}

void CFirmwareUpdateWizardPage::GotoDlgCtrl(int id) {
    m_nFocus = id;
    if (m_pView)
        m_pView->FocusControl(id);
}

void CFirmwareUpdateWizardPage::MakeLink(int id, const QString& address) {
    // An id without a link yields an empty string and passes. A link set with an empty address can
    // still be replaced later.
    if (m_links.value(id).contains(QLatin1String("http")))
        return;
    m_links.insert(id, address);
    if (m_pView)
        m_pView->MakeLink(id, address);
}

FirmwareWizardState& CFirmwareUpdateWizardPage::State() const {
    return m_pSheet->m_state;
}

CInternetFirmwareUpdate& CFirmwareUpdateWizardPage::Client() const {
    return m_pSheet->m_client;
}

BOOL CFirmwareUpdateWizardPage::IsServerSource() const {
    return !Client().IsCdSource();
}

QWidget* CFirmwareUpdateWizardPage::Window() const {
    return m_pView ? m_pView->Widget() : nullptr;
}

void CFirmwareUpdateWizardPage::SetWizardButtons(unsigned flags) {
    m_pSheet->SetWizardButtons(flags);
}

void CFirmwareUpdateWizardPage::PushHistory() {
    State().history.append(m_nIDTemplate);
}

int CFirmwareUpdateWizardPage::Stay() {
    QList<int>& history = State().history;
    // Only this page's own entry is popped, so a call without a preceding push leaves another
    // page's entry in place.
    if (!history.isEmpty() && history.last() == m_nIDTemplate)
        history.removeLast();
    return kStay;
}

// ---- the sheet ----------------------------------------------------------------------------------

CFirmwareUpdateWizardSheet::CFirmwareUpdateWizardSheet(std::weak_ptr<CDevice> device, QWidget* parent,
                                                       FirmwareWizardState& state,
                                                       CInternetFirmwareUpdate* client)
    : m_device(std::move(device)), m_state(state), m_client(client ? *client : FirmwareClient()),
      m_pParent(parent) {
    // The order sets the page indexes that the view receives, and Start must stay first because
    // m_nStartPage is 0.
    m_pages = {&m_Start,        &m_NoConnection, &m_Connected,   &m_IdentifyScope, &m_SelectScope,
               &m_ScopeData,    &m_ShowUpdate,   &m_UpdateFlash, &m_CreateFloppy,  &m_Procedure,
               &m_NotAvailable, &m_OtherFiles,   &m_End,         &m_NoUpdate};
    // State and Client go through this pointer, so it is set before any handler can run.
    for (CFirmwareUpdateWizardPage* page : m_pages)
        page->m_pSheet = this;
    m_initialised.assign(m_pages.size(), false);
}

CFirmwareUpdateWizardSheet::~CFirmwareUpdateWizardSheet() = default;

int CFirmwareUpdateWizardSheet::ActiveTemplate() const {
    return m_active < 0 ? 0 : GetPage(m_active)->TemplateId();
}

int CFirmwareUpdateWizardSheet::PageIndexOf(int templateId) const {
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i]->TemplateId() == templateId)
            return int(i);
    return -1;
}

void CFirmwareUpdateWizardSheet::Begin() {
    Activate(m_nStartPage);
}

void CFirmwareUpdateWizardSheet::Activate(int index) {
    m_active = index;
    if (m_pView)
        m_pView->ShowPage(index);
    CFirmwareUpdateWizardPage* page = GetPage(index);
    if (!m_initialised[size_t(index)]) {
        // Marked before the call, so showing the page again from within OnInitDialog would not
        // initialise it twice.
        m_initialised[size_t(index)] = true;
        page->OnInitDialog();
    }
    page->OnSetActive();
}

void CFirmwareUpdateWizardSheet::GoTo(int templateId) {
    if (templateId == CFirmwareUpdateWizardPage::kStay)
        return;
    const int index = PageIndexOf(templateId);
    // An id that no page carries gives -1, and the current page stays.
    if (index >= 0)
        Activate(index);
}

void CFirmwareUpdateWizardSheet::PressNext() {
    if (CFirmwareUpdateWizardPage* page = GetActivePage(); page && !m_bEnded)
        GoTo(page->OnWizardNext());
}

void CFirmwareUpdateWizardSheet::PressBack() {
    if (CFirmwareUpdateWizardPage* page = GetActivePage(); page && !m_bEnded)
        GoTo(page->OnWizardBack());
}

void CFirmwareUpdateWizardSheet::PressFinish() {
    // Set before the view is told, so a Next or Back arriving while the window closes is ignored.
    m_bEnded = TRUE;
    m_nResult = ID_WIZFINISH;
    if (m_pView)
        m_pView->EndSheet(m_nResult);
}

void CFirmwareUpdateWizardSheet::PressCancel() {
    m_bEnded = TRUE;
    m_nResult = IDCANCEL;
    if (m_pView)
        m_pView->EndSheet(m_nResult);
}

void CFirmwareUpdateWizardSheet::SetWizardButtons(unsigned flags) {
    m_buttons = flags;
    if (m_pView)
        m_pView->SetButtons(flags);
}
