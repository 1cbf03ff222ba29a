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

// Reads at most max bytes of one reply into a buffer that starts empty, so that a failed read leaves an
// empty reply rather than stale data. False when the bus reports the read as failed.
bool ReadReply(CDevice* device, int max, QByteArray* reply) {
    std::vector<char> buffer(static_cast<size_t>(max) + 1, '\0');
    const int ok = device->ReadString(buffer.data(), max);
    *reply =
        QByteArray(buffer.data(), static_cast<qsizetype>(qstrnlen(buffer.data(), static_cast<size_t>(max))));
    return ok != 0;
}

// Writes command and reads its reply; false when either fails.
bool Query(CDevice* device, const char* command, int max, QByteArray* reply) {
    reply->clear();
    if (!device->WriteString("%s", command))
        return false;
    return ReadReply(device, max, reply);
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

QByteArray TrimTrailingSpace(QByteArray text) {
    while (!text.isEmpty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.chop(1);
    return text;
}

} // namespace

void CDevice::Identify(int skipClear, float seconds, int skipFallbacks) {
    CTraceScope traceIdentify(&TraceClient, QStringLiteral("CDevice::Identify"), this);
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

    const auto fail = [&] {
        ClearIdentity();
        SetTimeout(previousTimeout);
    };

    QByteArray reply;
    if (!Query(this, "*IDN?", 255, &reply)) {
        fail();
        return;
    }
    CutTrailingLineFeed(&reply);

    if (reply.size() >= SHORTEST_IDN_REPLY) {
        CTraceScope traceCheckIdn(&TraceClient, QStringLiteral("CDevice::Identify:Check*IDN?"), this);

        // maker, model, serial number, firmware version
        QString model;
        if (CommaField(reply, 1, 81, &model)) {
            model = model.section(QLatin1Char('_'), 0, 0).section(QLatin1Char(' '), 0, 0);
            Model = model;
        } else {
            Model = QStringLiteral("Unknown");
            Alive = 0;
        }
        QString field;
        if (CommaField(reply, 2, 256, &field))
            SerialNumber = field;
        if (CommaField(reply, 3, 256, &field)) {
            FirmwareVersion = field;
            FirmwareVersionNumber = VersionStringToInt(FirmwareVersion);
        }

        if (!reply.contains("VELMAR") && !reply.contains("Velmar")) {
            // Another firm's instrument: it answered, but none of our commands apply to it.
            Alive = 1;
        } else {
            CTraceScope traceInfos(&TraceClient, QStringLiteral("CDevice::Identify:GetInfos"), this);
            if (Model.startsWith(QLatin1String("YW")) || Model.startsWith(QLatin1String("R6")) ||
                Model.startsWith(QLatin1String("R7"))) {
                // The maker's instruments that are not oscilloscopes.
                Alive = 1;
            } else if (Model.startsWith(QLatin1String("QL"))) {
                CanTest = 1;
                IsMassStorageCapable = 0;
                ModelFamily = FAMILY_QUILLON;
                IsColorScope = 1;
                SerialNumber = CommaField(reply, 2, 256, &field) ? field : QString();
                NbChannels = Channels = Model.endsWith(QLatin1Char('2')) ? 2 : 4;
                Alive = 1;
            } else {
                CanTest = 1;
                // A Quillon family kept from an earlier identification or the profile would make the
                // options and header-mode queries below send nothing; this instrument is not one.
                if (ModelFamily == FAMILY_QUILLON)
                    ModelFamily = FAMILY_CLASSIC;

                RefreshOptions();
                TraceClient.LogMessage(QStringLiteral("CScopeDisplayDoc::ReadNewImage:AfterRefreshOptions"),
                                       this);
                IsColorScope = Options.contains(QLatin1String("KTRZ")) || IsKivoScope == 1 ? 1 : 0;

                {
                    CSavedHeaderMode header(this);
                    if (!Query(this, "CHDR OFF;$$SY_MEMORY_INFO?", 79, &reply)) {
                        header.Restore();
                        fail();
                        return;
                    }
                    TraceClient.LogMessage(QStringLiteral("CScopeDisplayDoc::ReadNewImage:AfterMemoryInfos"),
                                           this);
                }
                int* figures[3] = {&ProcessorMemory, &AcquisitionMemory, &Channels};
                ReadMemoryFigures(reply, figures);
                ModelFamily = FAMILY_CLASSIC;
                BuildNumber = -1;

                QByteArray privateId;
                {
                    CSavedHeaderMode header(this);
                    if (!Query(this, "CHDR OFF;$$IDN?", 255, &privateId)) {
                        header.Restore();
                        fail();
                        return;
                    }
                }
                privateId = privateId.toUpper();

                if (privateId.contains(",KIVO")) {
                    CTraceScope traceKivo(&TraceClient, QStringLiteral("CDevice::Identify:GetKivoInfos"),
                                          this);
                    ModelFamily = FAMILY_KIVO;

                    Query(this, "VBS? 'return = app.InstrumentFamily'", 63, &reply);
                    InstrumentFamily = QString::fromLatin1(reply).toLower();

                    IsKivoScope = QueryMathNames();

                    if (!Query(this, "CHDR OFF;VBS? 'return = app.FirmwareVersion'", 255, &reply)) {
                        fail();
                        return;
                    }
                    const qsizetype tail = reply.indexOf("qhrn");
                    if (tail >= 0)
                        reply.truncate(tail);
                    reply.replace('\n', "");
                    FirmwareVersion = QString::fromLatin1(reply);

                    if (!Query(this, "VBS? 'return = app.Utility.Remote.HostName'", 255, &reply)) {
                        fail();
                        return;
                    }
                    CutTrailingLineFeed(&reply);
                    HostName = QString::fromLatin1(reply);
                } else if (Model.startsWith(QLatin1String("OS")) ||
                           (Model.startsWith(QLatin1String("RKA")) &&
                            !Model.startsWith(QLatin1String("RKA-")))) {
                    ModelFamily = FAMILY_KIVO;
                }

                const qsizetype build = privateId.indexOf(",BUILD ");
                if (build >= 0)
                    BuildNumber = LeadingNumber(privateId.constData() + build + 7);
                IsMassStorageCapable = 1;
                if (ModelFamily == FAMILY_KIVO) {
                    const bool capable = (FirmwareVersionNumber < 9999 && BuildNumber >= 37362) ||
                                         FirmwareVersionNumber >= 10300;
                    IsColorScope = IsMassStorageCapable = capable ? 1 : 0;
                }
                Alive = 1;
            }
        }
    } else if (!skipFallbacks) {
        // Instruments older than "*IDN?".
        CTraceScope traceCheckId(&TraceClient, QStringLiteral("CDevice::Identify:Check*ID?"), this);
        Remote();
        if (WriteString("CLR")) {
            WriteString("ID?");
            if (!ReadReply(this, 159, &reply)) {
                fail();
                return;
            }
            if (!reply.isEmpty()) {
                Model = QString::fromLatin1(TrimTrailingSpace(reply));
                SerialNumber.clear();
                FirmwareVersion.clear();
                FirmwareVersionNumber = 0;
                Alive = 1;
            } else {
                Remote();
                if (!WriteString("SF11,QU")) {
                    Model = QStringLiteral("Unknown");
                    Alive = 0;
                } else {
                    if (!ReadReply(this, 159, &reply)) {
                        fail();
                        return;
                    }
                    if (reply.isEmpty()) {
                        Model = QStringLiteral("Unknown");
                        Alive = 0;
                    } else if (reply.mid(2, 4) == "2022") {
                        Model = QStringLiteral("MARC2022");
                        SerialNumber.clear();
                        Alive = 1;
                    } else if (reply.contains("MODEL 7001")) {
                        Model = QStringLiteral("7001 Switch");
                        Alive = 1;
                    } else {
                        Model = QStringLiteral("Unknown");
                        Alive = 1;
                    }
                }
            }
        }
    }

    if (ModelFamily == FAMILY_KIVO && Alive == 1 && !CheckStatusByte())
        Alive = 0;
    SetTimeout(previousTimeout);
}
