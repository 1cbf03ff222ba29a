// The progress window's logic: the owner's input, the position, the cancel flag and the pumping.
#include "shell/ProgressDialog.h"

#include <QCoreApplication>

#include <climits>

namespace {
// Drives a progress window from inside a long operation on the same thread. Position updates and
// cancel queries pump events first, and OnCancel can set the flag during that pump for
// CheckCancelled to read. A handler run there may also close the window, so m_window is tested
// after the pump. Create disables the owner and DestroyWindow, which the destructor also calls,
// enables it again. The host defined first makes no windows, which leaves the position calls
// answering -1.
class NoProgressWindows : public ProgressWindowHost {
public:
    QObject* OwnerOf(QWidget*) override { return nullptr; }
    bool IsEnabled(QObject*) override { return false; }
    void SetEnabled(QObject*, bool) override {}
    std::unique_ptr<ProgressWindow> Create(QWidget*, ProgressWindowEvents*) override { return nullptr; }
};
} // namespace

ProgressWindowHost& ProgressWindowHost::Fallback() {
    static NoProgressWindows none;
    return none;
}

CProgressDialog::CProgressDialog(QWidget* parent, const QString& caption, int low, int high, int step,
                                 BOOL hideCancel, BOOL createNow)
    : m_caption(caption), m_low(low), m_high(high), m_step(step), m_pos(low), m_bHideCancel(hideCancel) {
    if (createNow)
        Create(parent);
}

CProgressDialog::~CProgressDialog() {
    DestroyWindow();
}

BOOL CProgressDialog::Create(QWidget* parent) {
    if (!parent || m_window)
        return FALSE;
    ProgressWindowHost& host = ProgressWindowHost::Instance();
    QObject* owner = host.OwnerOf(parent);
    // An owner that is already disabled, perhaps by an outer progress window, is not recorded, so
    // closing this one does not enable it too early.
    if (owner && host.IsEnabled(owner)) {
        host.SetEnabled(owner, false);
        m_owner = owner;
        m_bOwnerDisabled = TRUE;
    }
    m_window = host.Create(parent, this);
    if (!m_window) {
        if (m_bOwnerDisabled && m_owner)
            host.SetEnabled(m_owner, true);
        m_bOwnerDisabled = FALSE;
        m_owner = nullptr;
        return FALSE;
    }
    // A window created again after DestroyWindow starts from the low end, not from the old
    // position.
    m_pos = m_low;
    m_window->SetRange(m_low, m_high);
    m_window->SetPos(m_pos);
    m_window->SetCaption(m_caption);
    if (m_bHideCancel)
        m_window->HideCancel();
    return TRUE;
}

void CProgressDialog::SetText(const QString& text) {
    if (m_window)
        m_window->SetText(text);
}

void CProgressDialog::SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    if (m_window)
        m_window->SetRange(low, high);
}

int CProgressDialog::Clamped(int pos) const {
    // qBound needs ordered limits, so a reversed range leaves pos unclamped. With 0 to 100, 130
    // becomes 100.
    return m_high >= m_low ? qBound(m_low, pos, m_high) : pos;
}

int CProgressDialog::SetPos(int pos) {
    PumpMessages();
    if (!m_window)
        return -1;
    const int previous = m_pos;
    m_pos = Clamped(pos);
    m_window->SetPos(m_pos);
    return previous;
}

int CProgressDialog::OffsetPos(int delta) {
    PumpMessages();
    if (!m_window)
        return -1;
    const int previous = m_pos;
    // Adding in 64 bits avoids int overflow: 2147483600 plus 100 is capped at INT_MAX, then
    // clamped to the range.
    m_pos =
        Clamped(static_cast<int>(qBound<qint64>(qint64(INT_MIN), qint64(m_pos) + delta, qint64(INT_MAX))));
    m_window->SetPos(m_pos);
    return previous;
}

int CProgressDialog::StepIt() {
    PumpMessages();
    if (!m_window)
        return -1;
    const int previous = m_pos;
    // With range 0 to 100 and step 30, 90 leads to 120 and wraps to 0; with step -30, 10 leads to
    // -20 and wraps to 100.
    const qint64 next = qint64(m_pos) + m_step;
    // Past the end the bar starts over, as the step moves on round after round.
    m_pos = next > m_high ? m_low : next < m_low ? m_high : static_cast<int>(next);
    m_window->SetPos(m_pos);
    return previous;
}

int CProgressDialog::SetStep(int step) {
    if (!m_window)
        return -1;
    const int previous = m_step;
    m_step = step;
    return previous;
}

void CProgressDialog::PumpMessages() {
    if (m_window && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL CProgressDialog::CheckCancelled() {
    PumpMessages();
    const BOOL cancelled = m_bCancel;
    // Clearing the flag makes one press count once: the next query answers FALSE unless Cancel is
    // pressed again.
    m_bCancel = FALSE;
    return cancelled;
}

BOOL CProgressDialog::DestroyWindow() {
    // m_owner is a QPointer, null once the owner is deleted, so a vanished owner is skipped.
    // Clearing both fields makes a repeated call harmless.
    if (m_bOwnerDisabled && m_owner)
        ProgressWindowHost::Instance().SetEnabled(m_owner, true);
    m_bOwnerDisabled = FALSE;
    m_owner = nullptr;
    if (!m_window)
        return FALSE;
    m_window.reset();
    return TRUE;
}
