// The firmware database: which firmware update exists for which instrument model, read from the
// maker's "firmwareDatabase.txt".
//
// The file is a list of blocks. A "group <name>" block lists model names, comma-separated; an
// "update <name>" block holds "key: value" lines ("groups" names the groups it applies to, then
// "curVer", "flaFile" and the like); one "miscellaneous" block holds program-wide keys. Group, model and
// update names are case-insensitive (kept upper-cased); keys are case-sensitive.
//
// Everything is kept in file order, so the model list and the candidates of a model come out in the
// order the maker wrote them, and ties between equal versions go to the one written first.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class CFirmwareDatabase {
public:
    // The file's name on the server, on a CD and in the download folder.
    static constexpr const char* kFileName = "firmwareDatabase.txt";
    // No database comes near this; anything larger is not one, and is not read into memory.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

    // Replaces the whole content with that of the file. 1 when the file was read and is valid; 0 after a
    // message box when it cannot be read or is not valid (what could be read then stays).
    int Load(const QString& path);

    // Every model name, each followed by ",".
    QString GetModelList() const;
    // The names of the updates whose groups include the model's group; nonzero when there is one.
    int GetUpdatesForModel(const QString& model, QStringList& updates) const;
    // The value of key in the update (update name in any case, key exact), "" when either is missing.
    QString GetUpdateValue(const QString& update, const QString& key) const;
    // The value of key in the miscellaneous block, "" when missing.
    QString GetMiscValue(const QString& key) const;

    // The group that lists the model (upper-cased), "" when none does.
    QString GroupOfModel(const QString& model) const;
    int ModelCount() const { return m_modelCount; }
    int GroupCount() const { return m_groupCount; }
    int UpdateCount() const { return m_updateCount; }
    // What the last load found wrong with the file, one line each, in file order. Each line also went to
    // the error log. Empty for a clean file.
    const QStringList& Problems() const { return m_problems; }

private:
    using KeyValues = QHash<QString, QString>;

    void Clear();
    // Reads the text into the maps and returns the brace depth at its end.
    int Parse(const QString& text);
    void ReadModels(const QString& line, const QString& group, int lineNumber);
    void CheckUpdates();
    void Report(const QString& problem);
    int Refuse(const QString& message);

    QStringList m_models; // model names in the order first listed
    QHash<QString, QString> m_modelGroups;
    QStringList m_groups;  // group names as their headers give them
    QStringList m_updates; // update names in the order first defined
    QHash<QString, KeyValues> m_updateValues;
    KeyValues m_misc;
    int m_modelCount = 0;
    int m_groupCount = 0;
    int m_updateCount = 0;
    QStringList m_problems;
};
