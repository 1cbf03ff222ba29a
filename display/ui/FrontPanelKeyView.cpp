// The key-table front panels.
#include "display/ui/FrontPanelKeyView.h"

#include "comm/Device.h"
#include "display/ui/ColorButton.h"
#include "display/ui/FrontPanelRefresh.h"
#include "display/ui/KeyPanelForm.h"
#include "display/ui/Knob.h"
#include "framework/FrameWindow.h"
#include "framework/Profile.h"
#include "framework/StandardIds.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/SharedDialogs.h"

#include <QMouseEvent>

#include <array>

namespace {
// The bevel of the keys: the window system's edge width.
constexpr int kEdgeWidth = 2;
constexpr KeyColor kDisabledText = MakeKeyColor(1, 0, 0);

// Red is in the low byte, then green, then blue: 0x0000FF is pure red.
QColor ToQColor(KeyColor c) {
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

struct Shared {
    int keyCode = -1;
    int value = 0;
};
// One entry per family, indexed by the KeyPanelFamily value, so a further family needs a larger
// array. Being static, the state outlives the views, and windows of one family share it.
std::array<Shared, 9>& SharedState() {
    static std::array<Shared, 9> state;
    return state;
}
} // namespace

CFrontPanelKeyView::CFrontPanelKeyView(QWidget* parent, KeyPanelFamily family)
    : QWidget(parent), m_family(family), m_table(KeyTableOf(family)), m_buttons(m_table.size(), nullptr) {
    // The form has to be built first: the knob search and WatchMouse below reach just the children
    // that exist when they run.
    setFixedSize(BuildKeyPanelForm(this, family));
    setAutoFillBackground(true);
    // The knob ids end later on the R8x2 panel; a knob outside the range is not connected and
    // sends nothing.
    const int lastKnob = family == KeyPanelFamily::R8x2 ? 1198 : 1196;
    for (CKnob* knob : findChildren<CKnob*>()) {
        const int id = knob->objectName().toInt();
        if (id >= IDC_KNOB_FIRST && id <= lastKnob)
            connect(knob, &CKnob::Turned, this, [this, id](int value) { OnKnobEvent(id, value); });
    }
    WatchMouse(this);
    theApp.FrontPanelViewCreated();
}

CFrontPanelKeyView::~CFrontPanelKeyView() {
    theApp.FrontPanelViewDestroyed();
}

int CFrontPanelKeyView::CurrentKeyCode(KeyPanelFamily family) {
    return SharedState()[size_t(family)].keyCode;
}

int CFrontPanelKeyView::CurrentValue(KeyPanelFamily family) {
    return SharedState()[size_t(family)].value;
}

// Mouse events go to the child under the pointer, so the filter sits on each descendant as well as
// on the widget. A child added later is not watched.
void CFrontPanelKeyView::WatchMouse(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CFrontPanelKeyView::OnInitialUpdate() {
    BuildKeys();
    if (FrameWindow* frame = GetParentFrame(); frame && frame->Widget())
        frame->Widget()->adjustSize();
}

void CFrontPanelKeyView::BuildKeys() {
    // There must be an active device by now, as its channels and options decide which rows are
    // hidden and which get a key.
    CDevice* device = theApp.GetActiveDevice();
    const KeyPanelStyle& style = KeyPanelStyleOf(m_family);
    for (size_t i = 0; i < m_table.size(); ++i) {
        const FrontPanelKey& row = m_table[i];
        const KeyRowPlan plan =
            PlanKeyRow(m_family, row, device->Channels, device->Options, theApp.m_bSecret != 0);
        if (plan.hide) {
            if (auto* control = findChild<QWidget*>(QString::number(row.nID)))
                control->hide();
            // A hideLabel of 0 means that the row has no label to hide.
            if (auto* label = plan.hideLabel ? findChild<QWidget*>(QString::number(plan.hideLabel)) : nullptr)
                label->hide();
        }
        if (!plan.attach)
            continue;
        if (auto* button = findChild<CColorButton*>(QString::number(row.nID))) {
            button->m_nFontHeight = style.fontHeight;
            button->m_nFontWeight = style.fontWeight;
            // The button keeps just the pointer, which a string literal allows because it lasts as
            // long as the program.
            button->m_lpszFontFace = "MS Sans Serif";
        }
        // A row whose control the form lacks gets no key.
        m_buttons[i] = CColorButton::Attach(row.nID, this, ToQColor(row.crFace), ToQColor(style.crText),
                                            ToQColor(kDisabledText), kEdgeWidth);
    }
}

int CFrontPanelKeyView::FindKey(int controlId, int* knob) const {
    // The :: is needed because this member hides the free function of the same name.
    return ::FindKey(m_table, controlId, knob);
}

// Makes the control's code the family's current one and sends it with value 1, unless the control
// is a knob or unknown. Showing the tip does not hold the key back: it is sent once the tip
// closes. TRUE just tells eventFilter to keep the press from the widget.
BOOL CFrontPanelKeyView::PressKey(int controlId) {
    Shared& shared = SharedState()[size_t(m_family)];
    int knob = 0;
    const int code = FindKey(controlId, &knob);
    shared.keyCode = code;
    BOOL tipShown = FALSE;
    if (code >= 0 && code <= 6 && theApp.m_bSoftKeyTipPending) {
        // Cleared before the dialog opens, so the tip is not asked for again while it is up or at
        // the next soft key.
        theApp.m_bSoftKeyTipPending = 0;
        CSoftKeyTipDialog tip(this);
        tip.m_strCaption = LoadResString(IDS_SOFTKEY_TIP_CAPTION);
        tip.m_strText1 = LoadResString(IDS_SOFTKEY_TIP_TEXT1);
        tip.m_strText2 = LoadResString(IDS_SOFTKEY_TIP_TEXT2);
        // Closing the tip in any way other than OK leaves the setting alone, even with the box
        // ticked.
        if (tip.DoModal() == IDOK && tip.m_bDontShow) {
            theApp.m_bSoftKeyTipEnabled = 0;
            Profile::WriteInt(QStringLiteral("General"), QStringLiteral("SoftKeyWarningDialog"), 0);
        }
        tipShown = TRUE;
    }
    if (!knob && code != -1) {
        shared.value = 1;
        SendKey();
    }
    return tipShown;
}

// Takes both numbers from the shared state, so the caller must set them first: key code 12 with
// value 1 goes out as "$$SY_FP 12,1".
void CFrontPanelKeyView::SendKey() {
    const Shared& shared = SharedState()[size_t(m_family)];
    theApp.GetActiveDevice()->WriteString("$$SY_FP %d,%d", shared.keyCode, shared.value);
}

BOOL CFrontPanelKeyView::OnKnobEvent(int controlId, int value) {
    Shared& shared = SharedState()[size_t(m_family)];
    int knob = 0;
    const int code = FindKey(controlId, &knob);
    shared.keyCode = code;
    // The reverse of the test in PressKey: just knobs send here, with the turn as the value, so
    // code 20 turned by 3 sends "$$SY_FP 20,3".
    if (knob && code != -1) {
        shared.value = value;
        SendKey();
    }
    return TRUE;
}

int CFrontPanelKeyView::OnApp(qintptr wParam, qintptr) {
    // The index becomes a control id, so a soft key from the image takes the same path as a mouse
    // press, tip included. Other values are ignored.
    if (wParam >= 0 && wParam <= 6)
        PressKey(SoftKeyControl(int(wParam)));
    return 0;
}

void CFrontPanelKeyView::OnAppMessage(int message, qintptr wParam, qintptr lParam) {
    if (message == WM_APP)
        OnApp(wParam, lParam);
}

void CFrontPanelKeyView::Release() {
    // Just the key code is reset; the value stays at the last one sent.
    SharedState()[size_t(m_family)].keyCode = -1;
    RefreshDisplayBelow(GetParentFrame());
}

bool CFrontPanelKeyView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A double click's second press has a type of its own, MouseButtonDblClick, and so leaves here
    // without sending a key. Its release still refreshes the display.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // A click a child leaves to its parent comes by again on the way up; it counts once.
    if (mouse->timestamp() == m_lastMouse.timestamp && type == m_lastMouse.type &&
        mouse->globalPosition() == m_lastMouse.global)
        return false;
    m_lastMouse = {mouse->timestamp(), type, mouse->globalPosition()};
    if (type == QEvent::MouseButtonRelease) {
        Release();
        // The release is passed on so that the button can come up again.
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // The object name holds the control id; a name that is no number is looked up as 0. After a
    // tip the press is swallowed, so the button does not go down once the dialog has closed.
    return PressKey(widget->objectName().toInt()) != FALSE;
}
