// The wait cursor: shown while an object of WaitCursor lives (they nest).
//
//   { WaitCursor wait; ... read the directory ... }
#pragma once

#include "framework/Service.h"

class CursorService : public Service<CursorService> {
public:
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;

    // Without a window system there is no cursor to change.
    static CursorService& Fallback();
};

class WaitCursor {
public:
    WaitCursor() { CursorService::Instance().BeginWait(); }
    ~WaitCursor() { End(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Ends the wait early (a message box is about to show).
    void End() {
        if (m_active)
            CursorService::Instance().EndWait();
        m_active = false;
    }

private:
    bool m_active = true;
};
