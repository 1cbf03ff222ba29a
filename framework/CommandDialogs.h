// The dialogs of the framework's own commands, as a service: the document-type chooser of New and the
// printer set-up of Print Setup. The program installs the Qt ones at start-up (framework/ui/QtServices.h);
// tests install tests/support/ScriptedServices.h's ScriptedCommandDialogs.
#pragma once

#include "framework/Service.h"

#include <QList>

class DocTemplate;

class CommandDialogs : public Service<CommandDialogs> {
public:
    // The template the user chose among offered (at least two), or null when the user cancelled.
    virtual DocTemplate* ChooseNewTemplate(const QList<DocTemplate*>& offered) = 0;
    // Lets the user set up the program's printer.
    virtual void PrintSetup() = 0;

    // Without a window system New chooses nothing and Print Setup shows nothing.
    static CommandDialogs& Fallback();
};
