// The firmware flash over the instrument link.
#include "firmware/ScopeDeviceFlash.h"

#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "framework/Clock.h"
#include "framework/WaitCursor.h"
#include "shell/ProgressDialog.h"

namespace {
// The instrument answers on its own once the flash is written, which takes up to about 98 seconds;
// nothing else may be sent to it meanwhile, so the program only listens, a second at a time.
constexpr int FIRST_POLL = 2;
constexpr int LAST_POLL = 99;
constexpr uint32_t POLL_INTERVAL_MS = 1000;
constexpr float POLL_TIMEOUT = 1.0f;
constexpr int POLL_REPLY_MAX = 79;
} // namespace

BOOL FlashFirmware(CScopeDevice& scope, const QByteArray& image, CProgressDialog* progress) {
    CDevice* device = scope.m_pDevice;
    if (device->ModelFamily == FAMILY_QUILLON || image.isEmpty())
        return FALSE;
    const QByteArray header =
        CScopeDevice::FormatBlockHeader(image.size() + BLOCK_CRC_LENGTH, device->ModelFamily);
    if (header.isEmpty())
        return FALSE;

    WaitCursor wait;
    const float saved = device->GetTimeout();
    device->WriteString("TRMD STOP");
    CSavedHeaderMode headerMode(device);
    const bool headerSent = device->WriteStringNOEOI("CHDR OFF;$$SY_FLASH BOTH,%s", header.constData()) != 0;
    if (progress) {
        progress->SetRange(0, 100);
        progress->SetPos(1);
    }
    if (!headerSent || !scope.WriteBlockPayloadWithCrc(image)) {
        // The instrument is still inside the block, and whatever came next would be written to its
        // flash: a clear must come before the header mode goes back.
        device->DeviceClear(0);
        headerMode.Restore();
        device->SetTimeout(saved);
        return FALSE;
    }

    device->SetTimeout(POLL_TIMEOUT);
    bool flashed = false;
    for (int poll = FIRST_POLL; poll <= LAST_POLL && !flashed; ++poll) {
        if (progress)
            progress->SetPos(poll);
        QvSleep(POLL_INTERVAL_MS);
        flashed = device->ReadReply(POLL_REPLY_MAX).startsWith('1');
    }
    headerMode.Restore();
    device->SetTimeout(saved);
    return flashed ? TRUE : FALSE;
}
