// The settings dialogs of the buses, reached from CDevice::Configure through hooks so that the
// communication code needs no widgets. The program calls this once at start-up.
#pragma once

void InstallCommDialogHooks();
