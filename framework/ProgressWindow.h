// What long operations in the non-window code need of a progress window: a range, a position, a text
// line, the message pump and the cancel query.
//
// The progress dialog of the user interface implements it; operations take a pointer that may be null
// (no window), and tests pass a recorder.
#pragma once

#include "framework/Types.h"

#include <QString>

class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    virtual void SetRange(int low, int high) = 0;
    // Pumps the waiting messages, then moves the bar; returns the previous position.
    virtual int SetPos(int position) = 0;
    // Pumps, then advances the bar by one step; returns the previous position.
    virtual int StepIt() = 0;
    virtual void SetText(const QString& text) = 0;
    // Dispatches the messages that are waiting, so windows repaint during the work.
    virtual void PumpMessages() = 0;
    // Pumps, then reports a pending cancel request once.
    virtual BOOL CheckCancelled() = 0;
};
