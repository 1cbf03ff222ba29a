// The VISA library, loaded on first use: the types, status values and attributes the VXI-11 bus uses,
// and its seven entry points.
//
// The library is "visa32.dll" on Windows and libvisa.so elsewhere; the environment setting
// QUORVEX_VISA_LIBRARY names another file (the simulated instruments of the tests). A library that
// cannot be loaded, or lacks one of the entry points, is tried again at the next use.
#pragma once

#include <QString>

#include <cstdint>
#include <type_traits>

using ViStatus = int32_t;
using ViUInt32 = uint32_t;
using ViSession = uint32_t;
using ViObject = uint32_t;
using ViAttr = uint32_t;
// Attribute values are as wide as a pointer.
using ViAttrState = std::conditional_t<sizeof(void*) == 8, uint64_t, uint32_t>;

// Status values: negative ones are errors.
constexpr ViStatus VI_SUCCESS = 0;
constexpr ViStatus VI_SUCCESS_MAX_CNT = 0x3FFF0006; // a read stopped because the buffer was full
constexpr ViStatus VI_ERROR_SYSTEM_ERROR = static_cast<ViStatus>(0xBFFF0000u);
constexpr ViStatus VI_ERROR_INV_OBJECT = static_cast<ViStatus>(0xBFFF000Eu);
constexpr ViStatus VI_ERROR_RSRC_NFOUND = static_cast<ViStatus>(0xBFFF0011u);
constexpr ViStatus VI_ERROR_TMO = static_cast<ViStatus>(0xBFFF0015u);
constexpr ViStatus VI_ERROR_NSUP_ATTR = static_cast<ViStatus>(0xBFFF001Du);
constexpr ViStatus VI_ERROR_CONN_LOST = static_cast<ViStatus>(0xBFFF00A6u); // the connection is gone

// Attributes.
constexpr ViAttr VI_ATTR_SEND_END_EN = 0x3FFF0016; // END goes with the last byte of each write
constexpr ViAttr VI_ATTR_TMO_VALUE = 0x3FFF001A;   // the I/O time-out in milliseconds

constexpr ViSession VI_NULL_SESSION = 0;

extern "C" {
using ViOpenDefaultRMFn = ViStatus (*)(ViSession* resourceManager);
using ViOpenFn = ViStatus (*)(ViSession resourceManager, const char* resource, ViUInt32 accessMode,
                              ViUInt32 openTimeout, ViSession* instrument);
using ViCloseFn = ViStatus (*)(ViObject object);
using ViSetAttributeFn = ViStatus (*)(ViObject object, ViAttr attribute, ViAttrState value);
using ViReadFn = ViStatus (*)(ViSession instrument, unsigned char* buffer, ViUInt32 count,
                              ViUInt32* returned);
using ViWriteFn = ViStatus (*)(ViSession instrument, const unsigned char* buffer, ViUInt32 count,
                               ViUInt32* returned);
using ViClearFn = ViStatus (*)(ViSession instrument);
}

struct VisaEntryPoints {
    ViOpenDefaultRMFn viOpenDefaultRM = nullptr;
    ViOpenFn viOpen = nullptr;
    ViCloseFn viClose = nullptr;
    ViSetAttributeFn viSetAttribute = nullptr;
    ViReadFn viRead = nullptr;
    ViWriteFn viWrite = nullptr;
    ViClearFn viClear = nullptr;
};

namespace VisaLibrary {

// The file to load: QUORVEX_VISA_LIBRARY when set, else the platform's library.
QString FileName();
// The entry points, loading the library unless it is loaded; null when it cannot be had.
const VisaEntryPoints* Api();
// Forgets the library, so that the next use loads it again (a test that switches libraries).
void Reset();

} // namespace VisaLibrary
