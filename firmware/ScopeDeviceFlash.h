// CScopeDevice's firmware flash: sends a flash image to the instrument's flash memory and waits for the
// instrument to say it has written it.
//
// It takes the operations object rather than being its member because it drives the progress window,
// which comm/ may not include; the firmware update (wizard and local flash file) is its user.
//
//   CScopeDevice scope(device);
//   CProgressDialog progress(owner, "Flashing");
//   if (!FlashFirmware(scope, image, &progress)) ... // the caller words the failure
#pragma once

#include "framework/Types.h"

#include <QByteArray>

class CProgressDialog;
class CScopeDevice;

// Stops acquisition, sends image behind "$$SY_FLASH BOTH" as a block with its CRC-32 trailer, then
// polls once a second, up to 98 times, for the instrument's "1"; progress (may be null) runs from 1 to
// the poll's number. TRUE when "1" came. The instrument's header mode and the device's time-out are as
// before on every way out; a chunk that does not go out whole is followed by a device clear before
// anything else. FALSE without a command for the Quillon family, an empty image or one too large for
// the block's count.
BOOL FlashFirmware(CScopeDevice& scope, const QByteArray& image, CProgressDialog* progress);
