// The automation class factory of a document template. There is no automation service on this platform:
// registering a class records it in the profile ("Automation" section), so that the start-up's steps and
// their order stay visible and testable, and nothing else happens.
#pragma once

#include "framework/Types.h"

#include <QString>

class DocTemplate;

class AutomationServer {
public:
    // Binds the class id to the template whose documents the class creates.
    void ConnectTemplate(const QString& classId, DocTemplate* tmpl, BOOL multiInstance);
    // Writes the class's entries (type id, class id, the command that starts the server) to the profile.
    void UpdateRegistry(const QString& typeId);

    const QString& ClassId() const { return m_classId; }
    DocTemplate* Template() const { return m_pTemplate; }
    BOOL IsConnected() const { return !m_classId.isEmpty(); }
    BOOL IsMultiInstance() const { return m_bMultiInstance; }

private:
    QString m_classId;
    DocTemplate* m_pTemplate = nullptr;
    BOOL m_bMultiInstance = FALSE;
};
