// The panel list's commands on files and on the active instrument, with their questions and messages:
// get the instrument's setup into a new file, send a file's setup back, delete, rename, edit, explore.
// Each takes the row's real file name in the Panels folder and tells the list whether to rebuild.
#pragma once

#include "framework/Types.h"

#include <QString>

// Reads the active instrument's setup and saves it through the save dialog (header and extension of
// the instrument's family). TRUE when a setup was read (the list rebuilds, whatever the dialog did).
BOOL GetPanelFromScope();
// Sends the panel file fileName to the active instrument, then refreshes the display window. TRUE when
// the instrument took it.
BOOL SendPanelToScope(const QString& fileName);
// Asks, then deletes fileName. TRUE when it is gone.
BOOL DeletePanelFile(const QString& fileName);
// Renames fileName to newName and fileName's own extension. TRUE when renamed.
BOOL RenamePanelFile(const QString& fileName, const QString& newName);
// Opens fileName in a text editor.
void EditPanelFile(const QString& fileName);
// Shows the Panels folder in a file-manager window.
void ExplorePanelsFolder();
