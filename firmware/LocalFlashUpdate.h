// The local flash-file update without its window: the user has a flash file on the PC and flashes the
// active instrument with it, without the wizard. The dialog (firmware/ui/UpdateScopeFirmwareDialog.h)
// holds only its controls and calls these steps.
//
//   QString path = ReadFlashFileName();
//   path = BrowseForFlashFile(path);
//   if (UpdateScopeFirmwareFromFile(device, path)) ... // the dialog closes
#pragma once

#include "framework/Types.h"

#include <QString>

class CDevice;

// The flash file used last (profile "FirmwareUpdate", "FlashFileName"), "YCxxx.fla" at first.
QString ReadFlashFileName();

// An open-file dialog for a flash file starting at path; the chosen path, or path after Cancel.
QString BrowseForFlashFile(const QString& path);

// UPDATE: keeps path in the profile, reads the image, checks that the link carries binary data and that
// the instrument answers, flashes it under a progress window and offers the reboot. FALSE when the
// dialog is to stay open for another try (an unsuitable link, a silent instrument), TRUE when it is to
// close (the flash done or failed, or the file unreadable), each told to the user.
BOOL UpdateScopeFirmwareFromFile(CDevice* device, const QString& path);
