// The system clock.
#include "framework/Clock.h"

#include <chrono>
#include <thread>

namespace {
// Measures time on the steady clock, so changing the system's date does not disturb a wait.
class SystemClock : public Clock {
public:
    uint32_t TickCount() override {
        using namespace std::chrono;
        // The cast keeps the low 32 bits: 4294967296 ms, about 49.7 days, reads as 0.
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
} // namespace

Clock& Clock::Fallback() {
    static SystemClock system;
    return system;
}
