// The firmware update's source of files and the database it holds: the lookups that turn the
// database into the update record the wizard works on.
//
// The server side of this class (connecting, downloading, the local folder) joins it in its own
// change; what is here needs no network and works on whatever database was loaded last.
#pragma once

#include "firmware/FirmwareDatabase.h"
#include "firmware/FirmwareUpdateRecord.h"

#include <QString>

class CInternetFirmwareUpdate {
public:
    // Fills the record from the update of that name, or, with an empty name, from the best of the
    // updates for the model (the highest "curVer", the earlier one on a tie) after listing them all as
    // the record's candidates. A given name keeps the candidates and the image choice, and counts as
    // found even when no update has it. 0 when an empty name finds no update for the model. A file
    // name that is not a plain name in one folder reads as "" and is logged.
    int LookupUpdate(const QString& model, FirmwareUpdateRecord& record, const QString& updateName);
    // The best update for the model of an identity "maker,model,serial number,firmware version".
    int GetLatestFlashFileForScope(const QString& identity, FirmwareUpdateRecord& record);
    // Every model the database knows, each followed by ",".
    QString GetModelList() const;

    CFirmwareDatabase& Database() { return m_database; }
    const CFirmwareDatabase& Database() const { return m_database; }

private:
    QString SafeFileName(const QString& update, const QString& key, const QString& name) const;

    CFirmwareDatabase m_database;
};
