// What the scope selector's list shows of each device: its image and the texts of its six columns.
#pragma once

#include "comm/Device.h"

#include <QString>
#include <QStringList>

// Images of the rows in the tree-images bitmap.
enum : int {
    SELECTOR_IMAGE_ENABLED = 20,
    SELECTOR_IMAGE_ACTIVE = 21,
    SELECTOR_IMAGE_DISABLED = 49,
};

struct SelectorRow {
    int image = SELECTOR_IMAGE_ENABLED;
    // Device, Status, Bus, Address, Soft Rev, S/N.
    QStringList texts;
};

// The bus column's text for a bus kind: "Invalid", "GPIB0".."GPIB3", "RS232", "Net", "Net-VXI11", and
// "Invalid!" for a kind outside 0-7.
QString SelectorBusText(int bus);
// The row of device; active: it is the list's active device. The local pseudo-device has no status and
// no bus.
SelectorRow SelectorRowOf(CDevice& device, bool active);
