// The instrument's execution-error register ("EXR?"): reading its code and wording it for a medium.
//
// The reply carries a header unless the header mode is OFF ("EXR 53" against "53"), and callers do not
// always control the mode, so both forms read alike.
#pragma once

#include <QByteArray>
#include <QString>

class CDevice;

// Codes the mass-storage commands leave in the register.
enum : int {
    EXR_NONE = 0,
    EXR_NOT_PRESENT = 50,
    EXR_WRITE_PROTECTED = 53,
    EXR_DAMAGED = 54,
};

// The code at the start of an "EXR?" reply, after a header word when there is one. False when the
// reply holds no number there (an empty or cut reply is no "0").
bool ParseErrorRegisterReply(const QByteArray& reply, int* code);

// Writes "EXR?" and reads the code, which also clears the register. False when no readable reply came.
bool ReadErrorRegister(CDevice* device, int* code);

// The medium's state that a code reports: "Memory Card is write protected.", "Floppy Disk not
// present.", "Hard Disk is damaged.", "Memory Card error exr=7".
QString DiskErrorText(int code, const QString& diskName);
