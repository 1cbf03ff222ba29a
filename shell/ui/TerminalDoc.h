// CTerminalDoc: the terminal window's document. It keeps no data, only the busy flag that keeps the
// output pane from polling while a line, macro or redirection is being executed, and it handles the
// terminal's commands that concern the whole window: refresh, auto-update, settings, serial poll.
#pragma once

#include "framework/Document.h"

class CommandState;
class CTerminalInputView;
class CTerminalOutputView;

class CTerminalDoc : public Document {
public:
    CTerminalDoc();

    void SetBusy(BOOL busy) { m_bBusy = busy; }
    BOOL IsBusy() const { return m_bBusy; }

    // The first view of the document of class T (the output pane, the input pane).
    template <class T> T* FindView() const {
        for (View* v : Views()) {
            if (auto* t = dynamic_cast<T*>(v))
                return t;
        }
        return nullptr;
    }
    CTerminalOutputView* OutputView() const;
    CTerminalInputView* InputView() const;

    // The output pane's Refresh with its read time-out set to seconds for that one call.
    BOOL RefreshWithTimeout(float seconds);

    void OnRefresh();
    void OnToggleAutoUpdate();
    void OnUpdateAutoUpdate(CommandState& state);
    void OnTerminalSettings();
    void OnSerialPoll();

    // Closing the terminal never asks.
    BOOL SaveModified() override { return TRUE; }
    // "Terminal1" becomes "Terminal".
    BOOL OnNewDocument() override;

private:
    BOOL m_bBusy = FALSE;
};
