// A profile for tests: an INI file in a temporary folder of its own, used while the object lives. They
// nest: a table's row can have a fresh profile inside a test's.
//
//   TestProfile profile;                       // the program's profile is now empty and private
//   Profile::WriteInt("General", "FoundDevicesBefore", 1);
#pragma once

#include "framework/Profile.h"

#include <QTemporaryDir>

class TestProfile {
public:
    TestProfile() : m_previous(Profile::UsedFile()) {
        Profile::UseFile(m_dir.filePath(QStringLiteral("Quorvex.ini")));
    }
    // Back to the profile used before: an enclosing test's, or the normal place.
    ~TestProfile() { Profile::UseFile(m_previous); }
    TestProfile(const TestProfile&) = delete;
    TestProfile& operator=(const TestProfile&) = delete;

    QString Folder() const { return m_dir.path(); }
    QString File() const { return m_dir.filePath(QStringLiteral("Quorvex.ini")); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};
