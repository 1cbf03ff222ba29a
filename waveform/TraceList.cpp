// The trace list's rules (see TraceList.h).
#include "waveform/TraceList.h"

#include "comm/Device.h"
#include "comm/ScopeDevice.h"
#include "framework/AppPaths.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FileDialogs.h"
#include "framework/FrameWindow.h"
#include "framework/Profile.h"
#include "framework/Prompter.h"
#include "framework/WaitCursor.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"

#include "waveform/BlockPrinter.h"
#include "waveform/Tarnwell.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cstdint>

namespace {
// Turns what is picked in the trace list into instrument commands and files. TraceNamesFor gives
// the displayed names and TraceCommandName maps one to the name the commands use. Transfers go
// through a CScopeDevice built for the one call, while a TransferProgress keeps the progress
// callback in the device. The text path asks for a preamble, scales the raw samples with it and
// writes them out. The traces folder is shared through the profile: PrepareTracesFolder stores it
// and AskTextFileName starts there.
QStringList Numbered(const char* prefix, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QString::fromLatin1(prefix) + QString::number(i);
    return names;
}

// The progress window of a transfer, with its callback in the device for as long as it lives.
class TransferProgress {
public:
    TransferProgress(CDevice* device, const char* text, int total) : m_device(device) {
        QString shown = QString::fromLatin1(text);
        if (device->GetDeviceBus() == BUS_RS232)
            shown += QStringLiteral("\n\n(The progress will not be shown; just wait !)");
        device->SetProgressCallback(theApp.StartProgress(QStringLiteral("Progress"), shown, total, TRUE));
    }
    // The callback is cleared here so that no later transfer reports to a window that has ended.
    // The device is not owned and must outlive this object.
    ~TransferProgress() {
        theApp.EndProgress();
        m_device->SetProgressCallback(nullptr);
    }
    // A copy would end the progress twice and clear the callback while the other object still
    // relied on it.
    TransferProgress(const TransferProgress&) = delete;
    TransferProgress& operator=(const TransferProgress&) = delete;

private:
    CDevice* m_device;
};

} // namespace

// The model prefixes are tested before the family, so a model starting with TDS or R9 gets its
// fixed list whatever its ModelFamily is.
QStringList TraceNamesFor(const CDevice& device) {
    if (device.Model.startsWith(QLatin1String("TDS")))
        return Numbered("CH", 4) + Numbered("MATH", 4) + Numbered("REF", 4);
    if (device.Model.startsWith(QLatin1String("R9")))
        return {"C1", "C2", "C3", "C4", "MC", "MD", "EA", "EB", "FE", "FF"};
    if (device.ModelFamily == FAMILY_KIVO) {
        QStringList names = Numbered("C", device.NbChannels) + Numbered("M", device.NbMemories);
        for (const MathNamePair& pair : device.MathNamePairs)
            names << pair.Alias;
        return names;
    }
    if (device.ModelFamily == FAMILY_QUILLON)
        return Numbered("CH", device.NbChannels) << QStringLiteral("MATH");
    return {"C1", "C2", "C3", "C4", "M1", "M2", "M3", "M4", "TA", "TB", "TC", "TD"};
}

// The first pair whose alias matches wins. The Quillon family skips the search, so its MATH is
// returned as it stands.
QString TraceCommandName(const CDevice& device, const QString& displayName) {
    if (device.ModelFamily != FAMILY_QUILLON)
        for (const MathNamePair& pair : device.MathNamePairs)
            if (pair.Alias.compare(displayName, Qt::CaseInsensitive) == 0)
                return pair.RemoteName;
    return displayName;
}

int TraceImageIndex(const QString& name, int row) {
    if (name.compare(QLatin1String("MATH"), Qt::CaseInsensitive) == 0)
        return 30;
    // Adding 4 before the second remainder keeps a negative row in range: row 5 gives 1 and image
    // 27, row -1 gives -1, then 3, and image 29.
    return 26 + (row % 4 + 4) % 4;
}

int TraceColumnWidthToStore(int width, int listWidth) {
    // For a list 500 wide, widths from 0 to 450 are kept, while -1 or 451 becomes 50.
    if (width < 0 || width > 0.9 * listWidth)
        return static_cast<int>(0.1 * listWidth);
    return width;
}

bool IsMemoryTraceName(const QString& name) {
    static const QStringList memories{"M1", "M2", "M3", "M4", "MC", "MD"};
    return memories.contains(name); // case matters: "m1" is refused
}

float ParseSIValue(const QString& text) {
    // Upper case lets one switch serve both cases, and the array's terminating zero stops the
    // scans below. For "12.5KHZ" the number is 12.5 and the suffix starts at K, giving 12500; the
    // letters after it are ignored.
    const QByteArray upper = text.toUpper().toLatin1();
    // A number as "%g" reads it, in the C locale (the instrument writes '.'), then up to two letters.
    const char* start = upper.constData();
    while (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n')
        ++start;
    // from_chars reads in the C locale whatever the user's; it takes no '+' of its own.
    const char* digits = *start == '+' ? start + 1 : start;
    double number = 0;
    const auto [end, error] = std::from_chars(digits, upper.constData() + upper.size(), number);
    // A number outside the range of a double also ends here, so it yields 0 just as text without
    // digits does.
    if (error != std::errc() || end == digits)
        return 0.0f;
    float value = static_cast<float>(number);
    const char* suffix = end;
    while (*suffix == ' ' || *suffix == '\t' || *suffix == '\r' || *suffix == '\n')
        ++suffix;
    if (!*suffix)
        return value;
    const char second = suffix[1];
    switch (suffix[0]) {
    case 'A':
        value *= 1e-18f;
        break;
    case 'F':
        value *= 1e-15f;
        break;
    case 'G':
        value *= 1e9f;
        break;
    case 'K':
        value *= 1e3f;
        break;
    case 'M':
        value *= second == 'A' ? 1e6f : 1e-3f;
        break;
    case 'N':
        value *= 1e-9f;
        break;
    case 'P':
        value *= second == 'E' ? 1e15f : 1e-12f;
        break;
    case 'T':
        value *= 1e12f;
        break;
    case 'U':
        value *= 1e-6f;
        break;
    default:
        break;
    }
    return value;
}

TraceFileKind BinaryTraceFileKind(int modelFamily) {
    if (modelFamily == FAMILY_QUILLON)
        return {QStringLiteral("trj"), QStringLiteral("Trace Files (*.trj)|*.trj||"), 8};
    return {QStringLiteral("trc"), QStringLiteral("Trace Files (*.trc)|*.trc||"), 9};
}

TraceReadRequest ApplyCaptureChoice(TraceReadRequest request, const CaptureChoice& choice) {
    // A cleared box is what lets its edit through: noSparsing 0 with sparsing 4 puts 4 in the
    // request. When the box is ticked, the value the caller passed in stays.
    if (!choice.noSparsing)
        request.sparsing = choice.sparsing;
    if (!choice.allPoints && choice.numberOfPoints > 0)
        request.points = choice.numberOfPoints;
    if (!choice.fromFirstPoint)
        request.firstPoint = choice.firstPoint;
    if (!choice.allSegments)
        request.segment = choice.segmentNumber;
    if (choice.wordSize >= 0)
        request.words = choice.wordSize == 1 ? TRUE : FALSE;
    return request;
}

BOOL ReadTraceFromScope(const QString& commandName, QByteArray& data, const QString& what,
                        const TraceReadRequest& request) {
    if (!theApp.CheckDeviceResponds())
        return FALSE;
    CDevice* device = theApp.GetActiveDevice();
    CScopeDevice scope(device);
    BOOL ok = FALSE;
    {
        // The inner block ends the progress and clears the callback before a message box can open.
        // The total is the requested point count, so it is 0 when all points are asked for.
        TransferProgress progress(device, "Reading trace data...", request.points);
        ok = scope.GetWaveform(commandName, data, what, request.words, request.sparsing, request.points,
                               request.firstPoint, request.segment);
    }
    if (!ok)
        QvMessageBox(QString::fromLatin1(kCouldNotGetTraceMessage));
    return ok;
}

TraceSendOutcome SendTraceToMemory(CDevice* device, const QString& memory, QByteArray& data) {
    CScopeDevice scope(device);
    TraceSendOutcome outcome = TraceSendOutcome::Sent;
    {
        TransferProgress progress(device, "Sending trace...", 4000);
        device->SetTimeout(10.0f);
        // A failed send is sorted by WaitForOPC: if it succeeds, the instrument still answers and
        // so must have refused the trace. This happens while the progress window is up; the
        // messages wait until it is gone.
        if (!scope.SendWaveform(memory, data))
            outcome = device->WaitForOPC() ? TraceSendOutcome::Rejected : TraceSendOutcome::NotResponding;
    }
    if (outcome == TraceSendOutcome::Rejected)
        QvMessageBox(QString::fromLatin1(kSendRejectedMessage));
    else if (outcome == TraceSendOutcome::NotResponding)
        QvMessageBox(QString::fromLatin1(kSendNotRespondingMessage));
    return outcome;
}

BOOL ParseOtherMakerPreamble(const QByteArray& reply, OtherMakerPreamble& preamble) {
    // A reply of "-20;0.04;1e-6;250" gives the four values in that order. Further fields are
    // ignored, and fewer than four fail before any is indexed.
    const QList<QByteArray> fields = reply.trimmed().split(';');
    if (fields.size() < 4)
        return FALSE;
    bool ok[4] = {};
    // Parsing fills a local copy, so the caller's preamble is unchanged when a field fails.
    OtherMakerPreamble read;
    read.yOffset = fields[0].trimmed().toDouble(&ok[0]);
    read.yMultiplier = fields[1].trimmed().toDouble(&ok[1]);
    read.xIncrement = fields[2].trimmed().toDouble(&ok[2]);
    read.pointOffset = fields[3].trimmed().toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return FALSE;
    preamble = read;
    return TRUE;
}

BOOL WriteOtherMakerText(FILE* out, const QByteArray& block, const OtherMakerPreamble& preamble,
                         BOOL timeColumn, char delimiter) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.constData());
    // Testing i + 1 drops a lone last byte. An empty block writes no line and still succeeds.
    for (qsizetype i = 0; i + 1 < block.size(); i += 2) {
        // The low byte comes first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives 65535, which the
        // cast turns into -1.
        const int16_t raw = static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8));
        const float amplitude = static_cast<float>((raw - preamble.yOffset) * preamble.yMultiplier);
        // Half the byte index is the sample number, and pointOffset is the sample at time zero.
        // With an offset of 250 and an increment of 0.001, sample 0 is at -0.25 and sample 250 at
        // 0.
        const int written = timeColumn ? CLocaleFprintf(out, "%14.12f%c%14.12f\n",
                                                        (i / 2 - preamble.pointOffset) * preamble.xIncrement,
                                                        delimiter, static_cast<double>(amplitude))
                                       : CLocaleFprintf(out, "%14.12f\n", static_cast<double>(amplitude));
        if (written < 0)
            return FALSE;
    }
    return std::ferror(out) ? FALSE : TRUE;
}

char TraceDelimiter(int delimiterEnum) {
    switch (delimiterEnum) {
    case 0:
        return ' ';
    case 2:
        return '\t';
    default:
        return ',';
    }
}

QString StoredTracesFolder() {
    return Profile::GetString(QStringLiteral("Paths"), QStringLiteral("Traces"), QStringLiteral("."));
}

void StoreTracesFolder(const QString& folder) {
    Profile::WriteString(QStringLiteral("Paths"), QStringLiteral("Traces"), folder);
}

BOOL PrepareTracesFolder() {
    const QString folder = AppPaths::TracesFolder();
    // Stored before the checks, so the profile names this folder even when FALSE is returned.
    StoreTracesFolder(folder);
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (!QDir().mkpath(folder)) {
            QvMessageBox(QStringLiteral("Could not create 'Traces' Directory"));
            return FALSE;
        }
    } else if (!info.isDir()) {
        QvMessageBox(QStringLiteral("Traces directory cannot be created"));
        return FALSE;
    }
    return TRUE;
}

QString AskTextFileName(const QString& suggestedName) {
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = QStringLiteral("txt");
    request.fileName = suggestedName;
    request.initialFolder = StoredTracesFolder();
    request.filter = QString::fromLatin1(kTextFileFilter);
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (RunFileDialog(request) != IDOK)
        return QString();
    return request.chosenPath;
}

void SaveOtherMakerText(CDevice* device, const QString& displayName, const QByteArray& block, BOOL timeColumn,
                        char delimiter) {
    // The display name goes out without TraceCommandName. The temporary from toLatin1 lives until
    // the call returns, which the %s argument needs.
    device->WriteString("WFMPRE:%s:YOFF?;YMULT?;XINCR?;PT_OFF?", displayName.toLatin1().constData());
    bool whole = false;
    const QByteArray reply = device->ReadReply(1024, &whole);
    OtherMakerPreamble preamble;
    // An incomplete or unreadable preamble stops before the file dialog, so the user is not asked
    // to name a file that could not be filled.
    if (!whole || !ParseOtherMakerPreamble(reply, preamble)) {
        QvMessageBox(QString::fromLatin1(kCouldNotGetTraceMessage));
        return;
    }
    const QString path = AskTextFileName(displayName);
    if (path.isEmpty())
        return;
    WaitCursor wait;
    Tarnwell::WriteTextFile(path, [&](FILE* out) {
        return WriteOtherMakerText(out, block, preamble, timeColumn, delimiter) != FALSE;
    });
}
