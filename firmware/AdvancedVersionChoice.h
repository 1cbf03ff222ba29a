// The rules of the advanced version dialog, without its window: the order of the versions it offers,
// the texts it shows, and what its OK means.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CFirmwareDatabase;

struct AdvancedVersionLine {
    QString version; // the update's "curVer"
    int candidate;   // its index among the candidates
};

// The candidates' versions, highest first; equal versions keep the candidates' order.
QList<AdvancedVersionLine> SortCandidateVersions(const QStringList& candidates, const CFirmwareDatabase& db);
// The explanation under the warning, by whether the flash/boot-disk choice is offered.
QString AdvancedChoiceExplanation(bool choiceOffered);
// "Advanced Dialog (current version: ...)".
QString AdvancedDialogCaption(const QString& currentVersion);
// The candidate index OK hands back for the selected line, or -1 when no line is selected (OK then
// counts as Cancel and the caller's record stays as it is).
int ChosenCandidate(const QList<AdvancedVersionLine>& lines, int selectedLine);
