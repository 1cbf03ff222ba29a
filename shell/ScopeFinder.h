// CScopeFinder: the search for instruments on the PC's GPIB boards and COM ports. It puts every
// instrument it finds into the device list, identifies every entry and saves the list. The network and
// VISA entries (which no search can find) stay where they are and are identified with the others.
//
//   CScopeFinder finder(selectorWindow);
//   finder.FindDevices(theApp.m_DeviceList);
//
// Each scan shows a progress window over the parent given, whose window takes no input while the scan
// runs: the caller's buttons cannot start a second search or change the list under it, and the progress
// window's Cancel can be pressed even while the caller is modal. Without a parent no window shows and
// the search runs to its end.
#pragma once

#include "comm/DeviceList.h"

class CProgressDialog;
class QWidget;

class CScopeFinder {
public:
    explicit CScopeFinder(QWidget* progressParent) : m_progressParent(progressParent) {}

    // The whole search: the list keeps its network entries only, the GPIB and serial scans add what they
    // find, every entry is identified and the list is saved, even when it ends up empty.
    void FindDevices(CDeviceList& list);
    // Adds a GPIB device for every listener at primary addresses 1-30 of boards 0-3. The driver library
    // is bound once for the scan: without it (or with one that lacks a required entry point, said once)
    // there is nothing to scan.
    void ScanGpib(CDeviceList& list);
    // Adds an RS-232 device for every port COM1-COM256 where an instrument answers, at 19200 baud, 8N1.
    void ScanSerial(CDeviceList& list);
    // Identifies every entry in list order, a step of progress after each.
    void IdentifyAll(CDeviceList& list, CProgressDialog& progress);

    static constexpr int GPIB_BOARDS = 4;
    static constexpr int GPIB_ADDRESSES = 30;
    static constexpr int COM_PORTS = 256;

private:
    QWidget* m_progressParent;
};
