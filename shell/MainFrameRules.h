// The main window's rules that need no window: its stored placement, when What's New is due, which of its
// commands the active instrument allows, and the clock command.
#pragma once

#include "framework/Types.h"

#include <QDateTime>
#include <QString>

class CDevice;

// The main window's placement as the profile keeps it (Settings/WindowPos): flags, show command, the
// minimised and maximised positions, and the normal rectangle (right and bottom exclusive).
struct WindowPlacement {
    unsigned flags = 0;
    unsigned showCmd = 1;
    int minX = -1, minY = -1;
    int maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 1128, bottom = 774;

    bool operator==(const WindowPlacement&) const = default;
};

// The flag that restores a minimised window to maximised.
enum : unsigned { WPF_RESTORETOMAXIMIZED = 2 };

// What an empty Settings/WindowPos stands for: normal, at (0, 0)-(1128, 774).
extern const char* const kDefaultWindowPos;

// Reads "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d". FALSE, with out unchanged, unless all ten numbers are there
// (text after the tenth is not looked at). A number that does not fit its field counts as unreadable; a
// position beyond the window system's 16-bit coordinates is clamped to them.
BOOL ParseWindowPlacement(const QString& text, WindowPlacement& out);
QString FormatWindowPlacement(const WindowPlacement& placement);
// The placement in the profile; an empty value reads as kDefaultWindowPos.
BOOL ReadWindowPlacementProfile(WindowPlacement& out);
void WriteWindowPlacementProfile(const WindowPlacement& placement);
// The show command a stored placement is applied with: a minimised window comes back normal.
int ShowCommandToApply(const WindowPlacement& placement);

// What's New opens at the main window's creation while General/WhatsNew is not 200; closing it writes 200.
BOOL IsWhatsNewDue();
void MarkWhatsNewSeen();
// General/SoftKeyWarningDialog (default 1), as the soft-key tip flags take it: 1 or 0.
int SoftKeyTipSetting();
// Display/AllowMultipleWindows: with 0, New Display Image brings an open display window forward.
BOOL AllowMultipleDisplayWindows();

// The enable rules of the main window's commands, by the active instrument.
// New Terminal, Display Image, Panel List and Trace List: an instrument is chosen.
BOOL CanOpenInstrumentWindow(const CDevice& device);
// New Mass Storage Explorer: not for Quillon instruments; on the Kivo platform only with mass storage.
BOOL CanOpenMassStorage(const CDevice& device);
// New Front Panel: not for Quillon instruments; on the Kivo platform only from build 36000 on (or with
// no build number).
BOOL CanOpenFrontPanel(const CDevice& device);
// The front-panel window that fits an instrument: the document type of its family
// ("QVFrontPanelR8x2.Document"). Only channels == 2 picks a two-channel panel. Model tests are
// case-sensitive; "holds X after the first character" means the first occurrence of X is at index 1 or later.
QString ChooseFrontPanelType(int modelFamily, const QString& model, int channels);
// The waveform conversions: not for Quillon instruments.
BOOL CanConvertWaveforms(const CDevice& device);
// Set Scope from PC clock: an instrument is chosen (with none there is no one to tell the time).
BOOL CanSetScopeClock(const CDevice& device);

// "DATE 5,MAR,2009,14,7,9": day, month name, four-digit year, hour, minute, second, without leading zeros.
QString ClockCommandText(const QDateTime& localTime);
// Sends the clock command for localTime with the device's text write; nothing is read back.
BOOL SendClockCommand(CDevice& device, const QDateTime& localTime);
