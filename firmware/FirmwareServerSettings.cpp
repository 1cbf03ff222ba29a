// The firmware server's settings.
#include "firmware/FirmwareServerSettings.h"

#include "framework/Profile.h"

namespace {
// Nothing is kept between calls: each Read asks the profile again for all four settings and
// returns a new struct by value, so one already handed out does not follow later profile changes.
constexpr const char* kSection = "FirmwareUpdate";
} // namespace

FirmwareServerSettings FirmwareServerSettings::Read() {
    FirmwareServerSettings s;
    s.host = Profile::GetString(kSection, "ServerHost", QStringLiteral("ftp.velmar.example"));
    s.displayName = Profile::GetString(kSection, "ServerName", QStringLiteral("the Velmar firmware server"));
    s.account = Profile::GetString(kSection, "ServerAccount", QStringLiteral("qvdsofirmware"));
    s.password = Profile::GetString(kSection, "ServerPassword", QStringLiteral("quplinto"));
    return s;
}
