// Version information of executable files on Linux. ELF files carry no version resource, so the only
// file that has one is this program itself, whose values are fixed when it is built.
#include "comm/TextHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifndef QUORVEX_VERSION_RESOURCE
#define QUORVEX_VERSION_RESOURCE "2,25, 0, 0"
#endif

namespace {
QString OwnVersionValue(const QString& valueName) {
    if (valueName == QLatin1String("ProductVersion") || valueName == QLatin1String("FileVersion"))
        return QStringLiteral(QUORVEX_VERSION_RESOURCE);
    if (valueName == QLatin1String("LegalCopyright"))
        return QStringLiteral("Copyright (C) Quorvex");
    return {};
}
} // namespace

int GetFileVersionString(const QString& valueName, QString& out, const QString& path, BOOL digits) {
    out.clear();
    const QString own = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (own.isEmpty() || QFileInfo(path).canonicalFilePath() != QFileInfo(own).canonicalFilePath())
        return 0;
    const QString value = OwnVersionValue(valueName);
    if (value.isEmpty())
        return 0;
    out = digits ? VersionDigits(value) : value;
    return 1;
}
