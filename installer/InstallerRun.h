// One run of the installer: the command line, the usage text and the order of the steps.
#pragma once

#include "installer/BstrString.h"
#include "installer/InstallerPlatform.h"

#include <ctime>
#include <string>

// Runs the installer on a command line without the program name. The exit code: 0 (also when a
// step failed: the log tells), or the system error when the log could not be opened.
int RunInstaller(const std::string& commandLine, InstallerPlatform& platform);

// The argument of a switch (a slash and a letter, any case, its first occurrence): the text behind
// it up to the next slash, trimmed. found tells whether the switch is there.
CBstrString GetSwitchArgument(const CBstrString& commandLine, const CBstrString& switchText, BOOL& found);

// A hardware id worth looking for: at least 20 characters, with a backslash and an ampersand.
BOOL IsValidDeviceName(const CBstrString& text);

std::string UsageText();
void ShowUsage(InstallerPlatform& platform);

// "Wed Jan  2 02:03:55 1980\n": the local time as the log's header and footer give it.
std::string FormatLogTime(const std::tm& time);
