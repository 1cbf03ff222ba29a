// The terminal's document.
#include "shell/ui/TerminalDoc.h"

#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "resources/ResourceIds.h"
#include "resources/Strings.h"
#include "shell/QuorvexApp.h"
#include "shell/TerminalRules.h"
#include "shell/ui/TerminalDialogs.h"
#include "shell/ui/TerminalInputView.h"
#include "shell/ui/TerminalOutputView.h"

// The document handles the commands that concern the whole terminal. Auto-update also has an
// update handler, which sets its check mark.
CTerminalDoc::CTerminalDoc() {
    MapCommand(ID_REFRESH, this, &CTerminalDoc::OnRefresh);
    MapCommand(ID_TERMINAL_AUTO_UPDATE, this, &CTerminalDoc::OnToggleAutoUpdate);
    MapUpdate(ID_TERMINAL_AUTO_UPDATE, this, &CTerminalDoc::OnUpdateAutoUpdate);
    MapCommand(ID_TERMINAL_SETTINGS, this, &CTerminalDoc::OnTerminalSettings);
    MapCommand(ID_TERMINAL_SERIAL_POLL, this, &CTerminalDoc::OnSerialPoll);
}

CTerminalOutputView* CTerminalDoc::OutputView() const {
    // The views are searched on each call and no pointer is kept, so the result is null when there
    // is no output pane. Callers have to test it.
    return FindView<CTerminalOutputView>();
}

CTerminalInputView* CTerminalDoc::InputView() const {
    return FindView<CTerminalInputView>();
}

BOOL CTerminalDoc::RefreshWithTimeout(float seconds) {
    CTerminalOutputView* output = OutputView();
    if (!output)
        return FALSE;
    // The pane's own time-out is put back after the call, so later refreshes wait as long as
    // before.
    const float old = output->m_fReadTimeout;
    output->m_fReadTimeout = seconds;
    const BOOL data = output->Refresh();
    output->m_fReadTimeout = old;
    return data;
}

void CTerminalDoc::OnRefresh() {
    if (CTerminalOutputView* output = OutputView())
        output->Refresh();
}

void CTerminalDoc::OnToggleAutoUpdate() {
    // Swaps 1 and 0: 1 - 1 = 0 and 1 - 0 = 1. Only the profile changes here; the input pane's
    // timer notices the new value and adjusts the title.
    Profile::WriteInt(QString::fromLatin1(TerminalProfile::kSection), QStringLiteral("AutoUpdate"),
                      1 - TerminalProfile::AutoUpdate());
}

void CTerminalDoc::OnUpdateAutoUpdate(CommandState& state) {
    state.SetCheck(TerminalProfile::AutoUpdate() != 0 ? 1 : 0);
}

void CTerminalDoc::OnTerminalSettings() {
    CTerminalSettingsDialog dialog;
    // Null names no sending view. The input pane answers by reading its font again, so a new size
    // shows at once.
    if (dialog.DoModal() == IDOK)
        UpdateAllViews(nullptr);
}

void CTerminalDoc::OnSerialPoll() {
    // Made before the poll because SerialPoll writes straight into its m_results. It is shown only
    // if the poll succeeds.
    CSerialPollDialog dialog;
    // A poll that failed (or a bus that cannot poll) has no status byte to show.
    if (!theApp.GetActiveDevice()->SerialPoll(dialog.m_results)) {
        QvMessageBox(LoadResString(IDS_SERIAL_POLL_FAILED), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    dialog.FillAndShow();
}

BOOL CTerminalDoc::OnNewDocument() {
    // The base class goes first; if it refuses, the title stays untouched.
    if (!Document::OnNewDocument())
        return FALSE;
    SetTitle(TerminalDocumentTitle(GetTitle()));
    return TRUE;
}
