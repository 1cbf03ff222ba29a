// File dialogs: the fallback, and the filter texts.
#include "framework/FileDialogs.h"

#include "framework/Prompter.h"

#include <QFileInfo>

namespace {
// Runs file dialogs through the installed service and turns filter texts into what Qt expects.
// RunFileDialog wraps the service call and evens out its answer, so ChooseFileToOpen sees either
// IDOK with a path or IDCANCEL. ParseFilter does the splitting for both filter functions. The
// class here is the fallback, which answers each request with a cancel.
class NoFileDialogs : public FileDialogs {
public:
    int Run(FileDialogRequest&) override { return IDCANCEL; }
};

struct FilterEntry {
    QString name;
    QStringList patterns;
};

// Names and patterns alternate, split at "|", up to an empty pair: "Bitmap|*.bmp|All|*.*||" gives
// two entries, the second with the pattern "*". A last name without patterns is dropped.
QList<FilterEntry> ParseFilter(const QString& filter) {
    QList<FilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            patterns << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        entries.append({parts[i], patterns});
    }
    return entries;
}
} // namespace

FileDialogs& FileDialogs::Fallback() {
    static NoFileDialogs none;
    return none;
}

int RunFileDialog(FileDialogRequest& request) {
    // Emptied first, so paths from an earlier run cannot pass for this answer.
    request.chosenPath.clear();
    request.chosenPaths.clear();
    const int answer = FileDialogs::Instance().Run(request);
    if (answer != IDOK || (request.chosenPaths.isEmpty() && request.chosenPath.isEmpty()))
        return IDCANCEL;
    // A dialog may fill either field; the other is made from it, so both are set on IDOK.
    if (request.chosenPaths.isEmpty())
        request.chosenPaths << request.chosenPath;
    if (request.chosenPath.isEmpty())
        request.chosenPath = request.chosenPaths.first();
    return IDOK;
}

int ChooseFileToOpen(QString& path, const QString& defaultExtension, const QString& filter) {
    FileDialogRequest request;
    request.defaultExtension = defaultExtension;
    // path serves as the proposed name and is changed only on IDOK.
    request.fileName = path;
    request.filter = filter;
    request.flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (RunFileDialog(request) != IDOK)
        return IDCANCEL;
    path = request.chosenPath;
    return IDOK;
}

QString ToQtFileFilter(const QString& filter) {
    QStringList out;
    for (const FilterEntry& e : ParseFilter(filter)) {
        const QString patterns = e.patterns.join(QLatin1Char(' '));
        QString name = e.name;
        // Qt reads the patterns from the brackets of the name; "*.*" in the name would hide dotless names.
        name.replace(QLatin1String("*.*"), QLatin1String("*"));
        // A name with a bracket stays only if it contains the patterns in Qt's form: "Pictures
        // (*.bmp;*.png)" lacks "*.bmp *.png", so it becomes "Pictures (*.bmp *.png)".
        if (!name.contains(QLatin1Char('(')))
            name += QStringLiteral(" (%1)").arg(patterns);
        else if (!name.contains(patterns))
            name =
                name.left(name.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (%1)").arg(patterns);
        out << name;
    }
    return out.join(QStringLiteral(";;"));
}

QStringList FirstFilterPatterns(const QString& filter) {
    const QList<FilterEntry> entries = ParseFilter(filter);
    return entries.isEmpty() ? QStringList() : entries.first().patterns;
}

QString WithDefaultExtension(const QString& path, const QString& defaultExtension) {
    QString ext = defaultExtension;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // Any suffix counts, not just the default one: with ".bmp", "shot" becomes "shot.bmp" but
    // "shot.png" is unchanged.
    if (ext.isEmpty() || path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + ext;
}
