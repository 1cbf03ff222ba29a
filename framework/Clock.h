// Time for the program's waits and polls: a tick count in milliseconds and a sleep.
//
// Everything that waits (polls of the instrument, flash waits, settle times) asks QvTickCount and
// QvSleep, so that tests can install a FakeClock and run a 98-second poll in no time.
#pragma once

#include "framework/Service.h"

#include <cstdint>

class Clock : public Service<Clock> {
public:
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick counter.
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t ms) = 0;

    // The system clock, used when none is installed.
    static Clock& Fallback();
};

inline uint32_t QvTickCount() {
    return Clock::Instance().TickCount();
}
inline void QvSleep(uint32_t ms) {
    Clock::Instance().Sleep(ms);
}

// A clock for tests: time stands still except when someone sleeps or the test advances it.
class FakeClock : public Clock {
public:
    FakeClock() { Clock::Install(this); }
    ~FakeClock() override { Clock::Install(nullptr); }
    uint32_t TickCount() override { return m_now; }
    void Sleep(uint32_t ms) override {
        m_now += ms;
        m_slept += ms;
        ++m_sleeps;
    }
    void Advance(uint32_t ms) { m_now += ms; }
    uint64_t TotalSlept() const { return m_slept; }
    int SleepCount() const { return m_sleeps; }

private:
    uint32_t m_now = 1000;
    uint64_t m_slept = 0;
    int m_sleeps = 0;
};
