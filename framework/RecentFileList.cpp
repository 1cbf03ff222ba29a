// The recent-file list and its place in the profile.
#include "framework/RecentFileList.h"

#include "framework/Profile.h"

#include <QDir>
#include <QFileInfo>

// Holds absolute paths, newest first, and never more than m_size of them, which is at least 1.
// Add, Remove and ReadList change only the list in memory; WriteList must follow for a change to
// reach the profile.
RecentFileList::RecentFileList(int size, const QString& section, const QString& entryPrefix)
    : m_size(qMax(1, size)), m_section(section), m_prefix(entryPrefix) {}

void RecentFileList::ReadList() {
    m_paths.clear();
    for (int i = 1; i <= m_size; ++i) {
        const QString p = Profile::GetString(m_section, m_prefix + QString::number(i));
        if (!p.isEmpty())
            m_paths << p;
    }
}

void RecentFileList::WriteList() const {
    // Unused slots are written as empty texts, which overwrites removed entries; ReadList skips
    // them.
    for (int i = 0; i < m_size; ++i)
        Profile::WriteString(m_section, m_prefix + QString::number(i + 1), At(i));
}

void RecentFileList::Add(const QString& path) {
    if (path.isEmpty())
        return;
    // Made absolute first, so a relative spelling of a listed file matches its entry and moves it
    // up.
    const QString full = QFileInfo(path).absoluteFilePath();
    m_paths.removeAll(full);
    m_paths.prepend(full);
    while (m_paths.size() > m_size)
        m_paths.removeLast();
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < Count())
        m_paths.removeAt(index);
}

QString RecentFileList::MenuText(int index) const {
    QString path = QDir::toNativeSeparators(At(index));
    // Long paths keep their start and the file name, as far as a menu entry has room.
    const int room = 40;
    if (path.size() > room) {
        const QString name = QFileInfo(At(index)).fileName();
        // A 10-character name leaves 26 for the head: 26 + 3 dots + separator + 10 = 40. Very long
        // names still keep 3 leading characters, exceeding the room.
        const int head = qMax(3, room - static_cast<int>(name.size()) - 4);
        path = path.left(head) + QStringLiteral("...") + QDir::separator() + name;
    }
    // Doubled after shortening, so no pair is cut and the extra characters do not count as length.
    path.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(path);
}
