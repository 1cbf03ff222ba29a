// The bus dialogs used when no window system is installed: each is cancelled at once.
#include "comm/BusDialogs.h"

namespace {
class NoBusDialogs : public BusDialogs {
public:
    bool EditNetwork(NetworkDeviceSettings&) override { return false; }
    bool EditGpib(GpibDeviceSettings&) override { return false; }
    bool EditSerial(SerialDeviceSettings&) override { return false; }
    bool EditVisa(NetworkDeviceSettings&, bool) override { return false; }
};
} // namespace

BusDialogs& BusDialogs::Fallback() {
    static NoBusDialogs none;
    return none;
}
