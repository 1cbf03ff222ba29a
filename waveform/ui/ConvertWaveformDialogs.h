// The options dialogs of the waveform conversions: one file (CConvertWaveformDialog) and every file of
// a folder (CBatchConvertDialog). Each reads its profile section when it opens and writes it on Convert;
// the conversion itself is waveform/WaveformConversion.h.
#pragma once

#include "framework/ui/Dialog.h"
#include "waveform/WaveformConversion.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The controls both dialogs share: file format, delimiter, raw values, header.
class CWaveformOptionsDialog : public Dialog {
    Q_OBJECT
public:
    enum {
        IDC_AMPLITUDE_ONLY = 1205,
        IDC_TIME_AND_AMPLITUDE = 1206,
        IDC_SPACE = 1207,
        IDC_COMMA = 1208,
        IDC_TAB = 1209,
        IDC_RAW_ADC_VALUES = 1225,
        IDC_INCLUDE_HEADER = 1226,
        IDC_DEST = 1222,
        IDC_SOURCE = 1223,
        IDC_BROWSE_SOURCE = 3,
        IDC_BROWSE_DEST = 4,
        IDC_SAME_AS_SOURCE = 1317,
    };

    // Out (OK): what was chosen, also in the dialog's profile section.
    WaveformConversionSettings m_settings;

protected:
    // Lays the dialog out: the explanation (may be empty), the two path rows, the options, the buttons.
    CWaveformOptionsDialog(QWidget* parent, WaveformConversionSettings settings, const QString& title,
                           const QString& explanation, const QString& sourceLabel, const QString& destLabel,
                           const QString& sameLabel);

    // Shows the stored choice.
    void OnInitDialog() override;
    // Stores the choice shown.
    BOOL OnOK() override;
    // The delimiter means something only beside a time column.
    void EnableDelimiters();

    virtual void OnBrowseSource() = 0;
    virtual void OnBrowseDest() = 0;
    virtual void OnSameAsSource() = 0;

    QLineEdit* m_source;
    QLineEdit* m_dest;

private:
    QButtonGroup* m_fileFormat;
    QButtonGroup* m_delimiter;
    QCheckBox* m_raw;
    QCheckBox* m_header;
};

// One file, in the profile section "ConvertWaveform".
class CConvertWaveformDialog : public CWaveformOptionsDialog {
    Q_OBJECT
public:
    enum { IDD = 219 };
    explicit CConvertWaveformDialog(QWidget* parent = nullptr);

protected:
    // Stores the choice; a destination that exists is overwritten only when the user says so.
    BOOL OnOK() override;
    void OnBrowseSource() override;
    void OnBrowseDest() override;
    void OnSameAsSource() override;
};

// Every file of a folder, in the profile section "BatchConvertWaveform".
class CBatchConvertDialog : public CWaveformOptionsDialog {
    Q_OBJECT
public:
    enum { IDD = 220 };
    explicit CBatchConvertDialog(QWidget* parent = nullptr);

protected:
    void OnBrowseSource() override;
    void OnBrowseDest() override;
    void OnSameAsSource() override;
};
