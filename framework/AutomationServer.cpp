// The automation class records.
#include "framework/AutomationServer.h"

#include "framework/Profile.h"

#include <QCoreApplication>

namespace {
// Keeps which class id stands for which document template and, once a class id is set, records it
// in the profile as three entries of one section.
const QString kSection = QStringLiteral("Automation");
}

void AutomationServer::ConnectTemplate(const QString& classId, DocTemplate* tmpl, BOOL multiInstance) {
    m_classId = classId;
    m_pTemplate = tmpl;
    m_bMultiInstance = multiInstance;
}

void AutomationServer::UpdateRegistry(const QString& typeId) {
    if (!IsConnected())
        return;
    // applicationFilePath needs a live application object; without one, Server becomes just "
    // /Automation".
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    Profile::WriteString(kSection, QStringLiteral("TypeId"), typeId);
    Profile::WriteString(kSection, QStringLiteral("ClassId"), m_classId);
    Profile::WriteString(kSection, QStringLiteral("Server"), program + QStringLiteral(" /Automation"));
}
