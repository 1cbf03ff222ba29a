// The scope selector's rows.
#include "shell/SelectorRows.h"

#include <iterator>

// Turns a device's state into one row of display text: SelectorRowOf picks the image and lists the
// six column texts, asking SelectorBusText for the bus name.
QString SelectorBusText(int bus) {
    static const char* const kTexts[] = {"Invalid", "GPIB0", "GPIB1", "GPIB2",
                                         "GPIB3",   "RS232", "Net",   "Net-VXI11"};
    if (bus < 0 || bus >= static_cast<int>(std::size(kTexts)))
        return QStringLiteral("Invalid!");
    return QString::fromLatin1(kTexts[bus]);
}

SelectorRow SelectorRowOf(CDevice& device, bool active) {
    SelectorRow row;
    // Active is tested first, so a device both active and disabled shows image 21, not 49.
    if (active)
        row.image = SELECTOR_IMAGE_ACTIVE;
    else if (device.Enabled == 0)
        row.image = SELECTOR_IMAGE_DISABLED;
    const bool local = device.ModelFamily == FAMILY_LOCAL;
    const QString status = device.Alive == 1 ? QStringLiteral("Alive") : QStringLiteral("Dead");
    // A local device gets empty strings rather than fewer entries, so the later columns keep their
    // positions.
    row.texts << device.Model << (local ? QString() : status)
              << (local ? QString() : SelectorBusText(device.GetDeviceBus())) << device.GetAddressString()
              << device.FirmwareVersion << device.SerialNumber;
    return row;
}
