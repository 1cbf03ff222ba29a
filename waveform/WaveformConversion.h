// Waveform conversion: binary waveform files on the PC (".trc", as saved from an instrument or by the
// trace list) into ASCII text files, one file or every file of a folder, without any instrument. The
// Tools commands of the main window show their options dialog and call this; tests and the benchmark
// call it directly.
//
//   WaveformConversion::ConvertFile(source, dest, TRUE, ',', FALSE, TRUE, progress, templatePath);
//
// Every failing file tells its own message (unreadable source, missing template, bad header, the output
// not created or not written); a batch goes on with the next file.
#pragma once

#include "framework/Types.h"
#include "waveform/Tarnwell.h"

#include <QString>

#include <functional>

// The options both conversion dialogs keep, each in its own profile section.
struct WaveformConversionOptions {
    int m_nFileFormat = 0;    // 0 amplitude only, 1 time and amplitude
    int m_nDelimiterEnum = 0; // 0 space, 1 comma, 2 tab
    int m_bRawADCValues = 0;  // the ADC values instead of volts
    int m_bIncludeHeader = 0;

    BOOL TimeColumn() const { return m_nFileFormat == 1 ? TRUE : FALSE; }
    // ' ', ',' or a tab; a value from a damaged profile counts as a comma.
    char Delimiter() const;

    void Read(const QString& section);
    void Write(const QString& section) const;
};

// A conversion dialog's values and where the profile keeps them: the one-file dialog's in the section
// "ConvertWaveform" (SourceFileName, default source.trc in the per-user data folder, and DestFileName,
// default dest.txt there), the batch dialog's in "BatchConvertWaveform" (SourcePathName, default the
// "Traces" folder, and DestPathName, default the "ASCIITraces" folder).
struct WaveformConversionSettings {
    static WaveformConversionSettings OneFile();
    static WaveformConversionSettings Batch();

    WaveformConversionOptions options;
    QString m_strSource; // a file or a folder
    QString m_strDest;

    void Read();
    void Write() const;

    QString m_section;
    QString m_sourceEntry, m_destEntry;
    QString m_sourceDefault, m_destDefault;
};

namespace WaveformConversion {

// Converts the waveform file source into the text file dest; the progress callback (may be empty)
// follows the writing and may cancel it. A source whose extension is ".txt" (any case) is passed over
// silently. templatePath is the waveform template file (the program's own lies beside it). TRUE when
// dest holds the whole waveform.
BOOL ConvertFile(const QString& source, const QString& dest, BOOL timeColumn, char delimiter, BOOL rawValues,
                 BOOL header, const ProgressCallback& progress, const QString& templatePath);

// Converts every regular file of sourceFolder (in the order the system lists them) into
// destFolder/<name>.txt, destFolder made first when it is missing. Anything that is not a regular file
// (a FIFO, a socket, a device, a folder) is passed over unread. progressText hears
// "Converting Waveform <name>..." before each file. A cancel cuts only the file being written. Answers
// the number of files converted whole.
int ConvertFolder(const QString& sourceFolder, const QString& destFolder,
                  const WaveformConversionOptions& options, const ProgressCallback& progress,
                  const std::function<void(const QString&)>& progressText, const QString& templatePath);

// "Use same path && name": source with its file name's extension replaced by ".txt". FALSE (and dest
// untouched) when the file name has no extension; a dot in a folder name is no extension.
BOOL SamePathAndName(const QString& source, QString& dest);

} // namespace WaveformConversion
