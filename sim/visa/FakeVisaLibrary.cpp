// The fake VISA library: the seven functions the VXI-11 bus uses, answered by simulated networked
// instruments in-process (sim/core/SimVisaBus.h).
#include "comm/VisaLibrary.h"
#include "sim/core/SimVisaBus.h"

#include <QByteArray>
#include <QString>

#include <type_traits>

#define QVSIM_EXPORTED __attribute__((visibility("default")))

namespace {

SimVisaBus& Bus() {
    static SimVisaBus bus;
    static const bool populated = [] {
        // The instruments there when the library loads: QVSIM_VISA_INSTRUMENTS as a comma-separated
        // list of addresses, or one instrument at 127.0.0.1.
        const QByteArray list = qgetenv("QVSIM_VISA_INSTRUMENTS");
        bus.AddInstruments(list.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLatin1(list));
        return true;
    }();
    (void)populated;
    return bus;
}

} // namespace

extern "C" {

// The simulation, for the tests that load this library.
QVSIM_EXPORTED SimVisaControl* qvsim_visa_control() {
    return &Bus();
}

QVSIM_EXPORTED ViStatus viOpenDefaultRM(ViSession* manager) {
    return Bus().viOpenDefaultRM(manager);
}
QVSIM_EXPORTED ViStatus viOpen(ViSession manager, const char* resource, ViUInt32 accessMode,
                               ViUInt32 openTimeout, ViSession* instrument) {
    return Bus().viOpen(manager, resource, accessMode, openTimeout, instrument);
}
QVSIM_EXPORTED ViStatus viClose(ViObject object) {
    return Bus().viClose(object);
}
QVSIM_EXPORTED ViStatus viSetAttribute(ViObject object, ViAttr attribute, ViAttrState value) {
    return Bus().viSetAttribute(object, attribute, value);
}
QVSIM_EXPORTED ViStatus viRead(ViSession session, unsigned char* buffer, ViUInt32 count, ViUInt32* returned) {
    return Bus().viRead(session, buffer, count, returned);
}
QVSIM_EXPORTED ViStatus viWrite(ViSession session, const unsigned char* buffer, ViUInt32 count,
                                ViUInt32* returned) {
    return Bus().viWrite(session, buffer, count, returned);
}
QVSIM_EXPORTED ViStatus viClear(ViSession session) {
    return Bus().viClear(session);
}

} // extern "C"

// The functions match the types the program binds them to.
static_assert(std::is_same_v<decltype(&viOpenDefaultRM), ViOpenDefaultRMFn>);
static_assert(std::is_same_v<decltype(&viOpen), ViOpenFn>);
static_assert(std::is_same_v<decltype(&viClose), ViCloseFn>);
static_assert(std::is_same_v<decltype(&viSetAttribute), ViSetAttributeFn>);
static_assert(std::is_same_v<decltype(&viRead), ViReadFn>);
static_assert(std::is_same_v<decltype(&viWrite), ViWriteFn>);
static_assert(std::is_same_v<decltype(&viClear), ViClearFn>);
