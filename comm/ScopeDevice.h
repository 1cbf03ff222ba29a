// CScopeDevice: a short-lived operations object built on the stack around one CDevice for one
// multi-command operation (the screen image here; panels, waveforms, files and flashing beside it), and
// the definite-length blocks those transfers share.
//
//   CScopeDevice scope(device);
//   QByteArray bmp;
//   const BOOL compressed = scope.ScopeSupportsCompressedBitmap();
//   if (scope.GetHardcopy(bmp, compressed ? "HCSU DEV,BMPCOMP" : "HCSU DEV,BMP", 1)) ...
//
// It does not own the device. Every operation puts back what it changed on the device and the
// instrument (time-out, header mode, byte order, the instrument's own settings) on every way out, and
// sends instrument text back only as data ("%s"), never as a format.
//
// A definite-length block is "#9" and nine decimal digits giving the byte count of what follows ("#8"
// and eight digits on the Quillon family), then the payload; replies end with a terminator behind it.
// Files and flash images carry the CRC-32 of their data behind it as eight lower-case hexadecimal
// digits, counted in the header's count.
#pragma once

#include "comm/Device.h"
#include "comm/TraceClient.h"
#include "framework/Types.h"

#include <QByteArray>
#include <QString>

// Sizes of the block format.
constexpr int BLOCK_HEADER_LENGTH = 11;         // "#9" and nine digits
constexpr int QUILLON_BLOCK_HEADER_LENGTH = 10; // "#8" and eight digits
constexpr long BLOCK_MAX_COUNT = 999999999L;
constexpr long QUILLON_BLOCK_MAX_COUNT = 99999999L;
constexpr int BLOCK_CRC_LENGTH = 8;
constexpr int BLOCK_UPLOAD_CHUNK = 4096;

class CScopeDevice {
public:
    explicit CScopeDevice(CDevice* device);
    ~CScopeDevice();

    // Whether the instrument can send a run-length-compressed BMP. Asks a Kivo instrument through its
    // automation query; tries the compressed setup on classic ones (models "R8..." and "R9..." cannot)
    // and puts the instrument's own setup back. FALSE without a word for the Quillon family.
    BOOL ScopeSupportsCompressedBitmap();

    // Makes the instrument print its screen to the remote port and reads the printed BMP into image
    // (emptied first). setupCommand selects the format ("HCSU DEV,BMP", "HCSU DEV,BMPCOMP", or
    // "TSCRN? BMP" on the Quillon family); background 0 leaves the instrument's, 1 black, 2 white. The
    // screen saver, hard-copy setup, hard-copy area and display state are changed for the image and put
    // back afterwards. TRUE when at least one byte of image came; a read error, a cancel through the
    // device's progress callback, a bad block header or more than HARDCOPY_MAX_BYTES give FALSE after a
    // device clear.
    BOOL GetHardcopy(QByteArray& image, const QString& setupCommand, int background);

    // ---- Panels and waveforms (ScopeTransfers.cpp) -----------------------------------------------------
    // Sends a panel setup as GetPanel saved it, with or without its "#9" block header; TRUE when the
    // instrument reports no execution error (the Quillon family: when both messages went out). Data
    // that begin "#9" but are shorter than a whole header, or hold nothing behind it, are refused before
    // any command.
    BOOL SendPanel(const QByteArray& data);
    // Reads the instrument's panel setup into panel: a block's payload, or a text reply (a setup script)
    // without its terminator. A block count out of range shows the 'silly' size message; FALSE.
    BOOL GetPanel(QByteArray& panel);
    // Sends a waveform (as GetWaveform read it, with or without its "#9" header) to the trace; m_Status
    // names the step that stopped it ("ok" after success). On a link without binary transfers the data
    // travel as hexadecimal text, and data is replaced by that text.
    BOOL SendWaveform(const QString& traceName, QByteArray& data);
    // Reads the trace's waveform block (blockName "ALL" for the whole of it) into data, in words
    // (sixteenBits) or bytes, with the instrument's waveform setup set to the other arguments. FALSE,
    // with nothing of the reply left on the link, when anything of the reply is wrong; no message.
    BOOL GetWaveform(const QString& traceName, QByteArray& data, const QString& blockName, BOOL sixteenBits,
                     int sparsing, int numberOfPoints, int firstPoint, int segmentNumber);
    // Whether the instrument's family knows a trace of this name (compared in upper case).
    BOOL IsValidTraceName(const QString& traceName);

    // ---- Definite-length blocks ----------------------------------------------------------------------
    // The header for a block of count bytes ("#9%09ld"; "#8%08ld" on the Quillon family); empty when
    // count is negative or does not fit the digits.
    static QByteArray FormatBlockHeader(long long count, int modelFamily);
    // The count of the block header in the first length bytes of header: exactly "#9" and nine decimal
    // digits ("#8" and eight on the Quillon family), at most maxCount. -1 for anything else: a shorter
    // header, a sign, a blank or another character among the digits, the other family's mark, or a count
    // above maxCount.
    static long ParseBlockHeader(const char* header, int length, int modelFamily, long maxCount);
    // Reads a block reply's header with one ReadBinary of BLOCK_HEADER_LENGTH bytes
    // (QUILLON_BLOCK_HEADER_LENGTH on the Quillon family) into header, which must hold 12 bytes and gets
    // a terminating zero. Returns the bytes read (-1 on a read error); *count is the parsed count, -1
    // when the bytes are not a complete header within maxCount.
    int ReadBlockHeader(char* header, long maxCount, long* count);
    // Sends data as a block's payload in chunks of BLOCK_UPLOAD_CHUNK bytes without ending the message,
    // each checked against the byte count the device reports, then the CRC-32 trailer, which ends the
    // message. FALSE as soon as a chunk does not go out whole (nothing more is sent; the caller clears
    // the device before any other command, the instrument still being inside the block).
    BOOL WriteBlockPayloadWithCrc(const QByteArray& data);
    // The trailer text of data: its CRC-32 as eight lower-case hexadecimal digits.
    static QByteArray CrcTrailer(const QByteArray& data);

    // Passes of the image read and the most a screen image may take; a peer that sends more is cut off.
    static constexpr int HARDCOPY_READ_PASS = 1024000;
    static constexpr int HARDCOPY_MAX_BYTES = 64 * HARDCOPY_READ_PASS;

    // ---- Fields, in declaration order -------------------------------------------------------------------
    QString m_Status;       // the step at which the last waveform send stopped ("ok" after success)
    QString m_HardcopyArea; // the hard-copy area a Kivo instrument reported (at most 31 characters)
    CDevice* m_pDevice;
    CTraceClient m_Trace;

private:
    bool IsQuillon() const { return m_pDevice->ModelFamily == FAMILY_QUILLON; }
    bool IsR8OrR9() const;
    // The device's Query: command written as data, at most max bytes of the reply; empty when the write
    // or the read failed.
    QByteArray Query(const char* command, int max);
    // GetHardcopy's steps, in the order it takes them.
    struct HardcopySettings;
    void WakeScreenSaver();
    // Pushes the header mode and keeps the hard-copy setup, the hard-copy area (Kivo) and the display
    // state, switching the display on and refreshing it for the image.
    void SaveHardcopySettings(HardcopySettings& saved);
    void RememberHardcopyArea(const QByteArray& savedSetup, bool* gridOnly);
    // The command that prints the screen to the port of bus, and the time-out its read gets.
    static QByteArray HardcopyPrintCommand(const QByteArray& setup, int background, int bus, float* timeout);
    // Reads the printed image into image in passes; *kept is the bytes received. false on a read error,
    // a bad Quillon block header or an image past HARDCOPY_MAX_BYTES.
    bool ReadHardcopyOutput(QByteArray& image, qsizetype* kept);
    // ReadHardcopyOutput, then the cancel check: image ends as the image without its terminator, or
    // empty after a device clear.
    void ReceiveHardcopy(QByteArray& image);
    void RestoreHardcopySettings(HardcopySettings& saved);
    void RestoreHardcopyArea(const QByteArray& savedSetup, bool gridOnly);

    CScopeDevice(const CScopeDevice&) = delete;
    CScopeDevice& operator=(const CScopeDevice&) = delete;
};

// The saved hard-copy setup of a Kivo instrument as it is sent back: without its directory and file
// fields, and without a printer field that does not follow the file field directly; at most 1023
// characters.
QByteArray EditKivoHardcopySetup(const QByteArray& setup);
