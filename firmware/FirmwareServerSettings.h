// Where the firmware update finds the maker's server, as settings of the profile's "FirmwareUpdate"
// section. Each is read with its default and never written back, so a profile holds only what a user or
// an administrator put there (the password above all).
#pragma once

#include <QString>

struct FirmwareServerSettings {
    QString host;        // "ServerHost": a name or an address, optionally ":port"
    QString displayName; // "ServerName": how the progress texts name the server
    QString account;     // "ServerAccount"
    QString password;    // "ServerPassword"

    static FirmwareServerSettings Read();
};
