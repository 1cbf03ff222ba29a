// The trace list's dialogs: which part of a trace to read (Capture Trace), the layout of a trace as
// text (ASCII Trace Format, kept in the profile section "Trace") and a trace's descriptor as text
// (Waveform Properties).
#pragma once

#include "framework/ui/Dialog.h"
#include "waveform/TraceList.h"

#include <QRect>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class CCaptureTraceDialog : public Dialog {
    Q_OBJECT
public:
    explicit CCaptureTraceDialog(QWidget* parent = nullptr);

    // The members as a choice (and back): the caller sets sparsing, points, first point and segment.
    CaptureChoice Choice() const;
    void SetChoice(const CaptureChoice& choice);

    int m_bAllPoints = 1;
    int m_bAllSegments = 1;
    int m_bNoSparsing = 1;
    int m_nSparsing = 0;
    int m_bFromFirstPoint = 1;
    int m_nSegmentNumber = 0; // negative: the segment and sparsing controls are disabled
    int m_nNumberOfPoints = 0;
    int m_nFirstPoint = 0;
    int m_nWordSize = 0; // 0 byte, 1 word; negative: both radios disabled
    uint8_t m_bExpanded = 0;
    QRect m_rcFull; // the whole dialog, as it opened

    // Button 1259: shows or hides the advanced part.
    void OnToggleAdvanced();

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    void ShowExpanded(bool expanded);

    QCheckBox* m_allPoints;
    QCheckBox* m_allSegments;
    QCheckBox* m_noSparsing;
    QCheckBox* m_fromFirstPoint;
    QLineEdit* m_sparsing;
    QLineEdit* m_segment;
    QLineEdit* m_points;
    QLineEdit* m_first;
    QRadioButton* m_byte;
    QRadioButton* m_word;
    QPushButton* m_toggle;
    QWidget* m_advanced;
};

class CAsciiTraceFormatDialog : public Dialog {
    Q_OBJECT
public:
    // Takes the four values from the profile section "Trace".
    explicit CAsciiTraceFormatDialog(QWidget* parent = nullptr);

    int m_nFileFormat = 0; // 0 amplitude only, 1 time and amplitude
    int m_nDelimiter = 0;  // 0 space, 1 comma, 2 tab
    int m_bRawValues = 0;
    int m_bIncludeHeader = 0;
    int m_bRawLock = 0; // ticking raw values greys out the layout (the Quillon family)

protected:
    void OnInitDialog() override;
    BOOL OnOK() override;

private:
    void TakeControls();
    void UpdateControls();

    QRadioButton* m_formats[2];
    QRadioButton* m_delimiters[3];
    QCheckBox* m_raw;
    QCheckBox* m_header;
};

class CWaveformPropertiesDialog : public Dialog {
    Q_OBJECT
public:
    explicit CWaveformPropertiesDialog(QWidget* parent = nullptr);

    QString m_strText;

protected:
    void OnInitDialog() override;

private:
    QPlainTextEdit* m_text;
};
