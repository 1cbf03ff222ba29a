// Waveform conversion, one file and a folder.
#include "waveform/WaveformConversion.h"

#include "framework/AppPaths.h"
#include "framework/Profile.h"
#include "framework/WaitCursor.h"
#include "shell/FileUtils.h"
#include "waveform/TraceList.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Turns binary waveform files into text, one at a time or a folder at once, and keeps the choices
// for both ways of working in the profile. OneFile and Batch fill in the section, the entry names
// and the default paths, which Read and Write then depend on. ConvertFolder puts each regular file
// through ConvertFile, which loads the bytes, has a Tarnwell object decode them with the template
// and lets the same object write the text.
const QString kTraceFilter = QStringLiteral("Trace Files (*.trc)|*.trc|All Files(*.*)|*.*||");
} // namespace

char WaveformConversionOptions::Delimiter() const {
    return TraceDelimiter(m_nDelimiterEnum);
}

void WaveformConversionOptions::Read(const QString& section) {
    m_nFileFormat = Profile::GetInt(section, QStringLiteral("FileFormat"), 0);
    m_nDelimiterEnum = Profile::GetInt(section, QStringLiteral("DelimiterEnum"), 0);
    m_bRawADCValues = Profile::GetInt(section, QStringLiteral("RawADCValues"), 0);
    m_bIncludeHeader = Profile::GetInt(section, QStringLiteral("IncludeHeader"), 0);
}

// The entry names must stay the same as in Read; a choice stored under another name would not be
// found again.
void WaveformConversionOptions::Write(const QString& section) const {
    Profile::WriteInt(section, QStringLiteral("FileFormat"), m_nFileFormat);
    Profile::WriteInt(section, QStringLiteral("DelimiterEnum"), m_nDelimiterEnum);
    Profile::WriteInt(section, QStringLiteral("RawADCValues"), m_bRawADCValues);
    Profile::WriteInt(section, QStringLiteral("IncludeHeader"), m_bIncludeHeader);
}

WaveformConversionSettings WaveformConversionSettings::OneFile() {
    WaveformConversionSettings s;
    s.m_section = QStringLiteral("ConvertWaveform");
    s.m_sourceEntry = QStringLiteral("SourceFileName");
    s.m_destEntry = QStringLiteral("DestFileName");
    const QString data = AppPaths::UserDataFolder();
    s.m_sourceDefault = QDir::toNativeSeparators(data + QStringLiteral("/source.trc"));
    s.m_destDefault = QDir::toNativeSeparators(data + QStringLiteral("/dest.txt"));
    return s;
}

WaveformConversionSettings WaveformConversionSettings::Batch() {
    WaveformConversionSettings s;
    s.m_section = QStringLiteral("BatchConvertWaveform");
    s.m_sourceEntry = QStringLiteral("SourcePathName");
    s.m_destEntry = QStringLiteral("DestPathName");
    s.m_sourceDefault = QDir::toNativeSeparators(AppPaths::TracesFolder());
    s.m_destDefault = QDir::toNativeSeparators(AppPaths::AsciiTracesFolder());
    return s;
}

// Needs the section and entry names from OneFile or Batch. Neither of them sets m_strSource or
// m_strDest, so both paths stay empty until this has run.
void WaveformConversionSettings::Read() {
    options.Read(m_section);
    m_strSource = Profile::GetString(m_section, m_sourceEntry, m_sourceDefault);
    m_strDest = Profile::GetString(m_section, m_destEntry, m_destDefault);
}

void WaveformConversionSettings::Write() const {
    options.Write(m_section);
    Profile::WriteString(m_section, m_sourceEntry, m_strSource);
    Profile::WriteString(m_section, m_destEntry, m_strDest);
}

namespace WaveformConversion {

BOOL ConvertFile(const QString& source, const QString& dest, BOOL timeColumn, char delimiter, BOOL rawValues,
                 BOOL header, const ProgressCallback& progress, const QString& templatePath) {
    // suffix() is what follows the last dot, so "a.trc.txt", the kind of name ConvertFolder gives
    // its results, is turned away too. A second batch run with the same folder as source and
    // destination therefore does not convert its own output.
    if (QFileInfo(source).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return FALSE;
    QString path = source;
    QByteArray block;
    if (!ImportByteArray(path, &block, FALSE, QStringLiteral("trc"), kTraceFilter))
        return FALSE;
    Tarnwell decoder;
    if (!decoder.LoadWaveform(block, templatePath, FALSE, FALSE))
        return FALSE;
    WaitCursor wait;
    // The callback belongs to the class, not to this decoder, so it is set just around the writing
    // and cleared right after. Left in place, it could be called by a later conversion when
    // whatever it refers to is gone.
    Tarnwell::SetProgressCallback(progress);
    const BOOL written = decoder.WriteAsciiWaveform(dest, timeColumn, delimiter, rawValues, header, 0, 0);
    Tarnwell::SetProgressCallback(nullptr);
    return written;
}

int ConvertFolder(const QString& sourceFolder, const QString& destFolder,
                  const WaveformConversionOptions& options, const ProgressCallback& progress,
                  const std::function<void(const QString&)>& progressText, const QString& templatePath) {
    // An existing folder is fine; one that cannot be made shows up as each file's "Cannot create".
    QDir().mkpath(destFolder);
    QStringList files;
    CFileLister().ListFiles(sourceFolder, files);
    const QDir dest(destFolder);
    int converted = 0;
    for (const QString& file : files) {
        // Reading a FIFO would wait for a writer that never comes; only regular files are waveforms.
        const QFileInfo info(file);
        if (!info.isFile())
            continue;
        // The whole file name is kept in front of ".txt": "a.trc" becomes "a.trc.txt", so "a.trc"
        // and "a.dat" do not overwrite each other's result.
        const QString target =
            QDir::toNativeSeparators(dest.filePath(info.fileName() + QStringLiteral(".txt")));
        if (progressText)
            progressText(QStringLiteral("Converting Waveform %1...").arg(info.fileName()));
        // FALSE stands for a passed-over ".txt" file as well as for a failure, and progressText
        // has already named the file by then. The count can thus be lower than the number of names
        // announced.
        if (ConvertFile(file, target, options.TimeColumn(), options.Delimiter(), options.m_bRawADCValues,
                        options.m_bIncludeHeader, progress, templatePath))
            ++converted;
    }
    return converted;
}

BOOL SamePathAndName(const QString& source, QString& dest) {
    // The file name starts behind the last separator; its extension behind its last dot, but a name
    // that starts with its only dot has none.
    const qsizetype nameStart =
        std::max(source.lastIndexOf(QLatin1Char('/')), source.lastIndexOf(QDir::separator())) + 1;
    const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
    // With "/a.b/wave" the name starts at 5 and the last dot is at 2, so the dot belongs to the
    // folder. With "/x/.trc" both are 3, a name with no extension. "/x/w.trc" gives 3 and 4 and
    // becomes "/x/w.txt". Without a dot the index is -1, which fails the test as well.
    if (dot <= nameStart)
        return FALSE;
    dest = source.left(dot) + QStringLiteral(".txt");
    return TRUE;
}

} // namespace WaveformConversion
