// The main window's Tools commands that turn waveform files into text: they are the main window's, but
// live with the conversion so that the shell includes nothing of the waveform code.
#include "shell/QuorvexApp.h"
#include "shell/ui/MainFrame.h"
#include "waveform/WaveformConversion.h"
#include "waveform/ui/ConvertWaveformDialogs.h"

namespace {
// No separator is added between directory and file name, so one of the two has to bring it.
QString TemplatePath() {
    return CQuorvexApp::Get().GetAppDirectory() + QString::fromLatin1(kWaveformTemplateFileName);
}

// Both commands call this only after their dialog was accepted, and each follows its conversion
// with EndProgress. The returned callback is what the conversion reports through.
ProgressCallback StartConversionProgress() {
    return CQuorvexApp::Get().StartProgress(QStringLiteral("Progress"),
                                            QStringLiteral("Converting Waveform..."), 4000, FALSE);
}
} // namespace

// Neither opens nor closes a progress display: the caller hands in the callback and ends the
// display itself. Only the template path is added here.
void CMainFrame::ConvertWaveformFile(const QString& source, const QString& dest, BOOL timeColumn,
                                     char delimiter, BOOL rawValues, BOOL header,
                                     const std::function<int(int, int)>& progress) {
    WaveformConversion::ConvertFile(source, dest, timeColumn, delimiter, rawValues, header, progress,
                                    TemplatePath());
}

void CMainFrame::OnConvertWaveform() {
    CConvertWaveformDialog dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // A reference into the dialog, which stays alive on the stack until the conversion below has
    // returned.
    const WaveformConversionSettings& s = dialog.m_settings;
    const ProgressCallback progress = StartConversionProgress();
    ConvertWaveformFile(s.m_strSource, s.m_strDest, s.options.TimeColumn(), s.options.Delimiter(),
                        s.options.m_bRawADCValues, s.options.m_bIncludeHeader, progress);
    CQuorvexApp::Get().EndProgress();
}

void CMainFrame::OnBatchConvertWaveform() {
    CBatchConvertDialog dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const WaveformConversionSettings& s = dialog.m_settings;
    CQuorvexApp& app = CQuorvexApp::Get();
    const ProgressCallback progress = StartConversionProgress();
    // The folder conversion takes the options whole, where the single file gets them value by
    // value. The second callback lets it change the text of the progress display already open.
    WaveformConversion::ConvertFolder(
        s.m_strSource, s.m_strDest, s.options, progress,
        [&app](const QString& text) { app.SetProgressText(text); }, TemplatePath());
    app.EndProgress();
}
