// Plugging the mass-storage window into the program: its window kind (IDR_MASS_STORAGE), which enables
// New Mass Storage Explorer, and its menu bar.
#pragma once

class CQuorvexApp;
struct MenuEntry;

void RegisterFileWindow(CQuorvexApp& app);
// The window's own menu, "Mass &Storage".
MenuEntry MassStoragePopup();
