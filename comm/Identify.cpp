// CDevice::Identify: asks the instrument who it is and decides the command dialect (ModelFamily) that
// every other part of the program uses with it.
//
// It talks to the instrument only through the device's virtual operations, so it runs the same on every
// bus. The common "*IDN?" answer decides most of it; the maker's oscilloscopes are then asked for their
// options, memory figures and private identification, Kivo instruments also for their automation values.
// Instruments that do not speak "*IDN?" are tried with older identification queries.
#include "comm/Device.h"
#include "comm/TextHelpers.h"
#include "framework/Clock.h"

#include <QByteArray>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Serial and GPIB instruments need a moment after the clear and the new time-out before they answer.
constexpr uint32_t SETTLE_MS = 50;

// An "*IDN?" answer this short cannot hold maker, model, serial number and version.
constexpr int SHORTEST_IDN_REPLY = 6;

// The identification's reads: a reply that the time-out cut short counts as a failed read and gives
// nothing, so that no part of an answer becomes the instrument's identity. False when the read failed.
bool ReadWhole(CDevice& d, int max, QByteArray* reply) {
    bool whole = false;
    *reply = d.ReadReply(max, &whole);
    if (!whole)
        reply->clear();
    return whole;
}

// Writes command and reads its reply the same way; false when either fails.
bool AskWhole(CDevice& d, const char* command, int max, QByteArray* reply) {
    reply->clear();
    return d.WriteString("%s", command) && ReadWhole(d, max, reply);
}

void CutTrailingLineFeed(QByteArray* text) {
    if (text->endsWith('\n'))
        text->chop(1);
}

// Field n of a comma-separated reply; false when the reply has no such field.
bool CommaField(const QByteArray& reply, int n, int size, QString* field) {
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    if (!GetCommaField(reply.constData(), buffer.data(), n, size))
        return false;
    *field = QString::fromLatin1(buffer.data());
    return true;
}

long ClampToInt(long value) {
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : value);
}

// Reads a decimal number at *cursor the way the C library does (leading white space, a sign, digits) and
// moves the cursor past it; false when no digit is there. Values beyond the range of int are clamped,
// since they come from the instrument.
bool ReadNumber(const char** cursor, int* value) {
    const char* p = *cursor;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    long number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        number = ClampToInt(number * 10 + (*p - '0'));
    *value = static_cast<int>(negative ? -number : number);
    *cursor = p;
    return true;
}

// The leading number of a text as atoi reads it; 0 when there is none.
int LeadingNumber(const char* text) {
    int value = 0;
    return ReadNumber(&text, &value) ? value : 0;
}

// Up to three comma-separated numbers ("p,a,c") as "%ld,%ld,%ld" reads them; the numbers after the
// first that cannot be read are left alone.
void ReadMemoryFigures(const QByteArray& reply, int* figures[3]) {
    const char* cursor = reply.constData();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*cursor != ',')
                return;
            ++cursor;
        }
        if (!ReadNumber(&cursor, figures[i]))
            return;
    }
}

// Trace regions and messages of the identification carry the device as their context.
void TraceMessage(CDevice& d, const char* label) {
    d.TraceClient.LogMessage(QLatin1String(label), &d);
}

// The Kivo instrument's own values: its family word, math names and counts, firmware text and host
// name. False when a read failed.
bool ReadKivoValues(CDevice& d) {
    CTraceScope trace(&d.TraceClient, QStringLiteral("CDevice::Identify:GetKivoInfos"), &d);
    d.ModelFamily = FAMILY_KIVO;

    QByteArray reply;
    AskWhole(d, "VBS? 'return = app.InstrumentFamily'", 63, &reply);
    d.InstrumentFamily = QString::fromLatin1(reply).toLower();

    d.IsKivoScope = d.QueryMathNames();

    if (!AskWhole(d, "CHDR OFF;VBS? 'return = app.FirmwareVersion'", 255, &reply))
        return false;
    const qsizetype tail = reply.indexOf("qhrn");
    if (tail >= 0)
        reply.truncate(tail);
    reply.replace('\n', "");
    d.FirmwareVersion = QString::fromLatin1(reply);

    if (!AskWhole(d, "VBS? 'return = app.Utility.Remote.HostName'", 255, &reply))
        return false;
    CutTrailingLineFeed(&reply);
    d.HostName = QString::fromLatin1(reply);
    return true;
}

// One of the maker's oscilloscopes other than the Quillon family: options, memory figures, private
// identification and from it the family, the build and what the instrument can do. False when a read
// failed.
bool ReadOscilloscope(CDevice& d) {
    d.CanTest = 1;
    // A Quillon family kept from an earlier identification or the profile would make the options and
    // header-mode queries below send nothing; this instrument is not one.
    if (d.ModelFamily == FAMILY_QUILLON)
        d.ModelFamily = FAMILY_CLASSIC;

    d.RefreshOptions();
    TraceMessage(d, "CScopeDisplayDoc::ReadNewImage:AfterRefreshOptions");
    d.IsColorScope = d.Options.contains(QLatin1String("KTRZ")) || d.IsKivoScope == 1 ? 1 : 0;

    // The fixed-form queries turn the headers off; the saved mode goes back on every way out, so that a
    // failed read does not leave the instrument without its headers.
    QByteArray memory;
    {
        CSavedHeaderMode header(&d);
        if (!AskWhole(d, "CHDR OFF;$$SY_MEMORY_INFO?", 79, &memory))
            return false;
        TraceMessage(d, "CScopeDisplayDoc::ReadNewImage:AfterMemoryInfos");
    }
    int* figures[3] = {&d.ProcessorMemory, &d.AcquisitionMemory, &d.Channels};
    ReadMemoryFigures(memory, figures);
    d.ModelFamily = FAMILY_CLASSIC;
    d.BuildNumber = -1;

    QByteArray privateId;
    {
        CSavedHeaderMode header(&d);
        if (!AskWhole(d, "CHDR OFF;$$IDN?", 255, &privateId))
            return false;
    }
    privateId = privateId.toUpper();

    if (privateId.contains(",KIVO")) {
        if (!ReadKivoValues(d))
            return false;
    } else if (d.Model.startsWith(QLatin1String("OS")) ||
               (d.Model.startsWith(QLatin1String("RKA")) && !d.Model.startsWith(QLatin1String("RKA-")))) {
        d.ModelFamily = FAMILY_KIVO;
    }

    const qsizetype build = privateId.indexOf(",BUILD ");
    if (build >= 0)
        d.BuildNumber = LeadingNumber(privateId.constData() + build + 7);
    d.IsMassStorageCapable = 1;
    if (d.ModelFamily == FAMILY_KIVO) {
        // Older Kivo software has neither the colour display support nor the mass-storage commands.
        const bool capable =
            (d.FirmwareVersionNumber < 9999 && d.BuildNumber >= 37362) || d.FirmwareVersionNumber >= 10300;
        d.IsColorScope = d.IsMassStorageCapable = capable ? 1 : 0;
    }
    d.Alive = 1;
    return true;
}

// An "*IDN?" answer: maker, model, serial number, firmware version. False when a later read failed.
bool ReadIdnAnswer(CDevice& d, const QByteArray& reply) {
    CTraceScope trace(&d.TraceClient, QStringLiteral("CDevice::Identify:Check*IDN?"), &d);

    QString field;
    if (CommaField(reply, 1, 81, &field)) {
        d.Model = field.section(QLatin1Char('_'), 0, 0).section(QLatin1Char(' '), 0, 0);
    } else {
        d.Model = QStringLiteral("Unknown");
        d.Alive = 0;
    }
    if (CommaField(reply, 2, 256, &field))
        d.SerialNumber = field;
    if (CommaField(reply, 3, 256, &field)) {
        d.FirmwareVersion = field;
        d.FirmwareVersionNumber = VersionStringToInt(d.FirmwareVersion);
    }

    if (!NamesTheMaker(reply)) {
        // Another firm's instrument: it answered, but none of our commands apply to it.
        d.Alive = 1;
        return true;
    }

    CTraceScope traceInfos(&d.TraceClient, QStringLiteral("CDevice::Identify:GetInfos"), &d);
    if (d.Model.startsWith(QLatin1String("YW")) || d.Model.startsWith(QLatin1String("R6")) ||
        d.Model.startsWith(QLatin1String("R7"))) {
        // The maker's instruments that are not oscilloscopes.
        d.Alive = 1;
        return true;
    }
    if (d.Model.startsWith(QLatin1String("QL"))) {
        // The Quillon family has a command set of its own: nothing more is asked.
        d.CanTest = 1;
        d.IsMassStorageCapable = 0;
        d.ModelFamily = FAMILY_QUILLON;
        d.IsColorScope = 1;
        d.SerialNumber = CommaField(reply, 2, 256, &field) ? field : QString();
        d.NbChannels = d.Channels = d.Model.endsWith(QLatin1Char('2')) ? 2 : 4;
        d.Alive = 1;
        return true;
    }
    return ReadOscilloscope(d);
}

// Instruments older than "*IDN?" name themselves through "ID?", and two known ones through "SF11,QU".
// False when a read failed.
bool TryOlderQueries(CDevice& d) {
    CTraceScope trace(&d.TraceClient, QStringLiteral("CDevice::Identify:Check*ID?"), &d);
    d.Remote();
    if (!d.WriteString("CLR"))
        return true;
    d.WriteString("ID?");
    QByteArray reply;
    if (!ReadWhole(d, 159, &reply))
        return false;
    if (!reply.isEmpty()) {
        d.Model = QString::fromLatin1(TrimReplyEnd(reply));
        d.SerialNumber.clear();
        d.FirmwareVersion.clear();
        d.FirmwareVersionNumber = 0;
        d.Alive = 1;
        return true;
    }

    d.Remote();
    if (!d.WriteString("SF11,QU")) {
        d.Model = QStringLiteral("Unknown");
        d.Alive = 0;
        return true;
    }
    if (!ReadWhole(d, 159, &reply))
        return false;
    if (reply.isEmpty()) {
        d.Model = QStringLiteral("Unknown");
        d.Alive = 0;
    } else if (reply.mid(2, 4) == "2022") {
        d.Model = QStringLiteral("MARC2022");
        d.SerialNumber.clear();
        d.Alive = 1;
    } else if (reply.contains("MODEL 7001")) {
        d.Model = QStringLiteral("7001 Switch");
        d.Alive = 1;
    } else {
        d.Model = QStringLiteral("Unknown");
        d.Alive = 1;
    }
    return true;
}

} // namespace

void CDevice::Identify(int skipClear, float seconds, int skipFallbacks) {
    CTraceScope trace(&TraceClient, QStringLiteral("CDevice::Identify"), this);
    ClearIdentity();

    if (DeviceBus == BUS_INVALID)
        return;

    if (GetAddressString() == QLatin1String("0")) {
        // The local pseudo-device: the PC itself, with no remote commands at all.
        Model = QStringLiteral("Windows");
        SetTimeout(0.001f);
        ModelFamily = FAMILY_LOCAL;
        IsMassStorageCapable = 0;
        return;
    }

    if (!skipClear)
        DeviceClear(0);
    const float previousTimeout = SetTimeout(seconds);
    if (DeviceBus != BUS_NET)
        QvSleep(SETTLE_MS);

    // Any failed read clears what was learnt so far.
    QByteArray reply;
    bool ok = AskWhole(*this, "*IDN?", 255, &reply);
    if (ok) {
        CutTrailingLineFeed(&reply);
        if (reply.size() >= SHORTEST_IDN_REPLY)
            ok = ReadIdnAnswer(*this, reply);
        else if (!skipFallbacks)
            ok = TryOlderQueries(*this);
    }
    if (!ok) {
        ClearIdentity();
        SetTimeout(previousTimeout);
        return;
    }

    if (ModelFamily == FAMILY_KIVO && Alive == 1 && !CheckStatusByte())
        Alive = 0;
    SetTimeout(previousTimeout);
}
