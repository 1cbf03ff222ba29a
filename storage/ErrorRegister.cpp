// Reading and wording the execution-error register.
#include "storage/ErrorRegister.h"

#include "comm/Device.h"
#include "resources/Strings.h"
#include "storage/DecimalText.h"

#include <cctype>

bool ParseErrorRegisterReply(const QByteArray& reply, int* code) {
    qsizetype i = 0;
    const qsizetype n = reply.size();
    auto skipBlanks = [&] {
        while (i < n && std::isspace(static_cast<unsigned char>(reply[i])))
            ++i;
    };
    skipBlanks();
    // A header is a word in front of the value ("EXR", "*EXR"); the value itself starts with a digit.
    if (i < n && !std::isdigit(static_cast<unsigned char>(reply[i])) && reply[i] != '-') {
        while (i < n && !std::isspace(static_cast<unsigned char>(reply[i])))
            ++i;
        skipBlanks();
    }
    const bool negative = i < n && reply[i] == '-';
    if (negative)
        ++i;
    qsizetype end = i;
    while (end < n && std::isdigit(static_cast<unsigned char>(reply[end])))
        ++end;
    int value = 0;
    if (!ParseDecimalDigits(reply.mid(i, end - i), &value))
        return false;
    *code = negative ? -value : value;
    return true;
}

bool ReadErrorRegister(CDevice* device, int* code) {
    if (!device)
        return false;
    // A reply the time-out cut short may have lost digits: it is no code.
    bool whole = false;
    const QByteArray reply = device->Query("EXR?", 255, &whole);
    int status = 0;
    device->GetStatus(&status, nullptr, nullptr);
    if (!whole || (status & IBSTA_ERR))
        return false;
    return ParseErrorRegisterReply(reply, code);
}

QString DiskErrorText(int code, const QString& diskName) {
    switch (code) {
    case EXR_WRITE_PROTECTED:
        return LoadResString(10903).arg(diskName);
    case EXR_NOT_PRESENT:
        return LoadResString(10904).arg(diskName);
    case EXR_DAMAGED:
        return LoadResString(10905).arg(diskName);
    default:
        return LoadResString(10906).arg(diskName, QString::number(code));
    }
}
