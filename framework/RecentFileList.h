// The recent-file list: the last documents opened from files, newest first, kept in the profile as
// "Recent File List"/"File1".."FileN".
#pragma once

#include <QString>
#include <QStringList>

class RecentFileList {
public:
    explicit RecentFileList(int size, const QString& section = QStringLiteral("Recent File List"),
                            const QString& entryPrefix = QStringLiteral("File"));

    void ReadList();
    void WriteList() const;
    // Puts path first; an entry already there moves up.
    void Add(const QString& path);
    void Remove(int index);

    int GetSize() const { return m_size; }
    int Count() const { return static_cast<int>(m_paths.size()); }
    QString At(int index) const { return index >= 0 && index < Count() ? m_paths[index] : QString(); }
    // The text of entry index on the menu: "&1 name" (the path shortened to fit).
    QString MenuText(int index) const;

private:
    int m_size;
    QString m_section, m_prefix;
    QStringList m_paths;
};
