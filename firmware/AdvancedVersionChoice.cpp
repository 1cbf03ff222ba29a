// The rules of the advanced version dialog.
#include "firmware/AdvancedVersionChoice.h"

#include "comm/TextHelpers.h"
#include "firmware/FirmwareDatabase.h"

// An insertion sort over two parallel lists: values holds the numbers compared, lines what the
// dialog shows. Each line carries its index in candidates, so a choice can be traced back after
// sorting.
QList<AdvancedVersionLine> SortCandidateVersions(const QStringList& candidates, const CFirmwareDatabase& db) {
    QList<AdvancedVersionLine> lines;
    QList<int> values;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // An update without "curVer" gives an empty text and still gets its line.
        const QString version = db.GetUpdateValue(candidates[i], "curVer");
        const int value = VersionStringToInt(version);
        // Before the first entry with a lower version, so an equal one stays behind those already in.
        qsizetype at = 0;
        // With 5, 3 in place, another 3 goes to index 2 and a 4 to index 1.
        while (at < values.size() && values[at] >= value)
            ++at;
        lines.insert(at, AdvancedVersionLine{version, int(i)});
        // Same index as in lines, or later comparisons would look at the wrong entry.
        values.insert(at, value);
    }
    return lines;
}

QString AdvancedChoiceExplanation(bool choiceOffered) {
    return choiceOffered ? QStringLiteral("and select one option from below.")
                         : QStringLiteral(
                               "The option below is not needed if current version >= 8.2 AND if the scope is "
                               "not a R8xx");
}

QString AdvancedDialogCaption(const QString& currentVersion) {
    return QStringLiteral("Advanced Dialog (current version: %1)").arg(currentVersion);
}

// The selection counts sorted lines, not candidates, so it must be translated before use.
int ChosenCandidate(const QList<AdvancedVersionLine>& lines, int selectedLine) {
    if (selectedLine < 0 || selectedLine >= lines.size())
        return -1;
    return lines[selectedLine].candidate;
}
