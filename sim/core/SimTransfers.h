// The simulated instrument's panel setups and waveforms (SimTransferCommands.cpp).
//
// Panels: "PNSU?" answers the setup as a "#9" block (a classic setup: hexadecimal text whose bytes
// begin AA AA 55 55 with the version at bytes 16-17) or, for a setup script, as plain text over 10000
// bytes ending "ffffffff"; "PNSU #9..." keeps what it is sent. The Quillon family's "DTSTUP?" answers a
// "#8" block; its "DTSTUP" takes the next message whole as the setup.
//
// Waveforms: "CFMT DEF9,BYTE|WORD,BIN|HEX" and "WFSU SP,..,NP,..,FP,..,SN,.." shape what
// "<trace>:WF? ALL|DESC" answers: "<block>," and a "#9" block made by the waveform block builder from
// the template beside the program, in the byte order "CORD" set, as hexadecimal text under HEX. A
// channel may record a sequence, whose blocks carry TRIGTIME. Memories (M1-M4, MC, MD) keep a trace
// sent to them ("<trace>:WF ALL,#9...", binary or hexadecimal) and answer it back. The Quillon family's
// "WAVESRC" ... "DTWAVE?" sequence answers a "#8" block of little-endian samples.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

struct SimTransfers {
    // ---- Panels ----
    QByteArray panel;           // the classic setup (hexadecimal text); made at the first "PNSU?" when empty
    bool panelAsScript = false; // "PNSU?" answers a setup script as text (a Kivo instrument)
    QByteArray script;          // the script; made at the first "PNSU?" when empty
    long long panelCount = -1;  // a count to announce in place of the true one (a fault), -1: none
    QByteArray quillonPanel;    // "DTSTUP?"; made when empty
    bool awaitingQuillonPanel = false; // "DTSTUP" came: the next message is the setup
    int panelsReceived = 0;

    // ---- Waveforms ----
    bool words = false; // CFMT
    bool hex = false;
    int sparsing = 1, points = 0, firstPoint = 0, segment = 0; // WFSU
    int recordPoints = 1000;                                   // the channels' record length
    int sequenceSegments = 1; // a channel's record holds this many segments (a sequence when > 1)
    QMap<QByteArray, QByteArray> memories; // trace -> the block sent to it, as it came (after hex)
    // Faults of the next waveform reply, applied once.
    enum class Fault { None, ShortBlock, WrongEcho, BadPrefix };
    Fault nextFault = Fault::None;
    // Codes the registers report after the next waveform or panel send (0: none).
    int executionErrorAfterSend = 0;
    int commandErrorAfterSend = 0;
    int commandError = 0; // "CMR?", read and cleared
    // The template the blocks are laid out by; empty: R8xx.tpl beside the program.
    QString templatePath;

    // Quillon.
    QByteArray waveSource = "CH1";
    bool quillonWords = false;
};
