// The personalities of the simulated instrument, one function each.
#include "sim/core/SimPersonalities.h"

namespace {

// One of the maker's oscilloscopes; its header mode starts as the instrument's does after power-on.
void MakerOscilloscope(SimState& s, const QByteArray& idn, const QByteArray& build) {
    s.idn = idn;
    s.headerMode = SimHeaderMode::Short;
    s.presentOptions.clear();
    s.identification = SimIdentification();
    s.identification.privateIdn = idn + ",BUILD " + build;
    s.hardcopy.setup = SimHardcopy().setup;
}

void Classic(SimState& s) {
    MakerOscilloscope(s, "VELMAR,R8434,R8434-00517,8.6.0", "21877");
    s.options = "MC0,FD0,HD0";
    s.identification.memoryInfo = "8,16,4";
}

void Kivo(SimState& s) {
    MakerOscilloscope(s, "VELMAR,BR640,BR640-04711,9.4.0", "40117");
    s.identification.privateIdn = "VELMAR,BR640,BR640-04711,9.4.0,KIVO,BUILD 40117";
    s.options = "KTRZ,HD0";
    s.presentOptions = {"HW", "OS STD"};
    s.storage.driveLetters = true; // its media are drives A to Z
    s.identification.memoryInfo = "64,128,4";
    s.identification.instrumentFamily = "Brightline";
    s.identification.firmwareVersion = "9.4.0";
    s.identification.hostName = "BR640-LAB";
    s.channelNames = {"C1", "C2", "C3", "C4"};
    s.functionNames = {"F1", "F2", "F3", "F4"};
    s.parameterNames = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
    s.memoryNames = {"M1", "M2", "M3", "M4"};
    s.testNames = {"Q1", "Q2"};
    s.mathAliases = {{"F1", "Sum"}, {"F3", "Spectrum"}};
    UseKivoHardcopySetup(s.hardcopy);
}

// The Quillon family has a command set of its own, without header modes.
void Quillon(SimState& s, const QByteArray& idn) {
    s.idn = idn;
    s.headerMode = SimHeaderMode::Off;
    s.options.clear();
    s.presentOptions.clear();
    s.identification = SimIdentification();
}

void QuillonTwoChannels(SimState& s) {
    Quillon(s, "VELMAR,QL302,QL302-20931,3.1.2");
}

void QuillonFourChannels(SimState& s) {
    Quillon(s, "VELMAR,QL304,QL304-20412,3.1.2");
}

void OtherMaker(SimState& s) {
    s.idn = "NORVANE,DSO-5104,NV00231,2.03";
    s.headerMode = SimHeaderMode::Off;
    s.options = "0";
    s.presentOptions.clear();
    s.identification = SimIdentification();
}

// An instrument older than "*IDN?": a query it does not know brings an empty line, and it names itself
// through "CLR" and "ID?".
void Legacy(SimState& s) {
    s.idn.clear();
    s.headerMode = SimHeaderMode::Off;
    s.options.clear();
    s.presentOptions.clear();
    s.identification = SimIdentification();
    s.identification.knowsClr = true;
    s.identification.idReply = "QV-LEGACY-7 REV 2.1";
    s.identification.sf11Reply = "QU2022 REV 1";
}

void Silent(SimState& s) {
    s.identification = SimIdentification();
    s.identification.silent = true;
}

struct Entry {
    SimPersonality personality;
    void (*apply)(SimState&);
};

const Entry kEntries[] = {
    {{"classic", "a classic oscilloscope, R8434 (header mode SHORT)"}, Classic},
    {{"kivo", "a Kivo-platform oscilloscope, BR640, with its automation queries (SHORT)"}, Kivo},
    {{"quillon2", "a two-channel Quillon oscilloscope, QL302"}, QuillonTwoChannels},
    {{"quillon4", "a four-channel Quillon oscilloscope, QL304"}, QuillonFourChannels},
    {{"other-maker", "another firm's oscilloscope, DSO-5104"}, OtherMaker},
    {{"legacy", "an instrument older than *IDN?, answering only CLR, ID? and SF11,QU"}, Legacy},
    {{"silent", "an instrument that answers nothing at all"}, Silent},
};

} // namespace

const QList<SimPersonality>& SimPersonalities() {
    static const QList<SimPersonality> list = [] {
        QList<SimPersonality> l;
        for (const Entry& e : kEntries)
            l.append(e.personality);
        return l;
    }();
    return list;
}

bool ApplySimPersonality(const QString& name, SimState& state) {
    for (const Entry& e : kEntries) {
        if (name == QLatin1String(e.personality.name)) {
            e.apply(state);
            return true;
        }
    }
    return false;
}

namespace {
// The identity with its fourth field (the version) replaced; the fields after it stay.
QByteArray WithVersion(const QByteArray& idn, const QByteArray& version) {
    QList<QByteArray> fields = idn.split(',');
    if (fields.size() < 4)
        return idn;
    fields[3] = version;
    return fields.join(',');
}
} // namespace

void SetSimFirmwareVersion(const QByteArray& version, SimState& state) {
    state.idn = WithVersion(state.idn, version);
    state.identification.privateIdn = WithVersion(state.identification.privateIdn, version);
    if (!state.identification.firmwareVersion.isEmpty())
        state.identification.firmwareVersion = version;
}
