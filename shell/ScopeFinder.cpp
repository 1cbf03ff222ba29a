// The scope finder's scans.
#include "shell/ScopeFinder.h"

#include "comm/GpibDevice.h"
#include "comm/GpibLibrary.h"
#include "comm/SerialDevice.h"
#include "comm/TextHelpers.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"
#include "shell/ProgressDialog.h"

#include <memory>

namespace {
const QString kCaption = QStringLiteral("Scope Wizard");
const QString kAborted = QStringLiteral("Device search aborted by user !");
} // namespace

void CScopeFinder::FindDevices(CDeviceList& list) {
    WaitCursor wait;
    list.RemoveAllButNetwork();
    ScanGpib(list);
    ScanSerial(list);
    CProgressDialog progress(m_progressParent, kCaption, 0, list.GetCount(), 1, TRUE, TRUE);
    progress.SetText(QStringLiteral("Identifying Devices..."));
    IdentifyAll(list, progress);
    list.Save();
    progress.DestroyWindow();
}

void CScopeFinder::ScanGpib(CDeviceList& list) {
    // Bound here, once: binding at each of the 120 addresses would repeat a missing entry point's
    // message at every one of them.
    if (!GpibLibrary::LoadGpibLibrary())
        return;
    CProgressDialog progress(m_progressParent, kCaption, 0, GPIB_ADDRESSES, 1, FALSE, TRUE);
    for (int board = 0; board < GPIB_BOARDS; ++board) {
        progress.SetText(QStringLiteral("%1 GPIB%2")
                             .arg(QStringLiteral("Searching for GPIB devices on board"))
                             .arg(board));
        // The bar runs over one board's addresses.
        progress.SetPos(0);
        const int bus = BUS_GPIB0 + board;
        for (int address = 1; address <= GPIB_ADDRESSES; ++address) {
            const QString text = QString::number(address);
            const bool present = CGpibDevice(bus, text).IsPresent() != 0;
            if (present)
                list.Add(new CGpibDevice(bus, text));
            progress.StepIt();
            if (progress.CheckCancelled()) {
                QvMessageBox(kAborted);
                return;
            }
        }
    }
}

void CScopeFinder::ScanSerial(CDeviceList& list) {
    CProgressDialog progress(m_progressParent, kCaption, 0, COM_PORTS, 1, FALSE, TRUE);
    progress.SetText(QStringLiteral("Searching for RS232 devices"));
    for (int port = 1; port <= COM_PORTS; ++port) {
        progress.StepIt();
        if (progress.CheckCancelled()) {
            QvMessageBox(kAborted);
            return;
        }
        const QString address = QString::number(port);
        bool opened = false;
        bool present = false;
        {
            // Empty settings: the port's defaults, 19200 baud, 8 data bits, no parity, one stop bit.
            CSerialDevice probe(BUS_RS232, address, QString());
            opened = probe.IsOpen();
            present = opened && probe.IsPresent();
        }
        // A port that cannot be opened answers no question either.
        if (!opened)
            continue;
        auto device = std::make_unique<CSerialDevice>(BUS_RS232, address, QString());
        if (!present) {
            device->DeviceClear(1);
            QByteArray reply;
            if (device->WriteString("*IDN?"))
                reply = device->ReadReply(255);
            // The maker's name as identification takes it, in either spelling.
            if (!NamesTheMaker(reply)) {
                device->Disconnect();
                continue;
            }
        }
        list.Add(device.release());
    }
}

void CScopeFinder::IdentifyAll(CDeviceList& list, CProgressDialog& progress) {
    WaitCursor wait;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (const std::shared_ptr<CDevice> device = list.GetShared(i))
            device->Identify(0, 1.0f, 0);
        progress.StepIt();
    }
}
