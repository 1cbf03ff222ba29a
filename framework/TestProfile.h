// A profile for tests: an INI file in a temporary folder of its own, used while the object lives.
//
//   TestProfile profile;                       // the program's profile is now empty and private
//   Profile::WriteInt("General", "FoundDevicesBefore", 1);
#pragma once

#include "framework/Profile.h"

#include <QTemporaryDir>

class TestProfile {
public:
    TestProfile() { Profile::UseFile(m_dir.filePath(QStringLiteral("Quorvex.ini"))); }
    ~TestProfile() { Profile::UseFile(QString()); }
    TestProfile(const TestProfile&) = delete;
    TestProfile& operator=(const TestProfile&) = delete;

    QString Folder() const { return m_dir.path(); }
    QString File() const { return m_dir.filePath(QStringLiteral("Quorvex.ini")); }

private:
    QTemporaryDir m_dir;
};
