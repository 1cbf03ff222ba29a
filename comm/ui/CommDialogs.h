// The buses' settings dialogs as the BusDialogs service (comm/BusDialogs.h) that their Configure
// operations ask, so that the communication code needs no widgets. The program installs it once at
// start-up.
#pragma once

void InstallCommDialogs();
