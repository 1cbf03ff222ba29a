// The mass-storage window's kind and menus.
#include "storage/ui/FileWindow.h"

#include "framework/Menu.h"
#include "framework/ui/WindowKinds.h"
#include "resources/ResourceIds.h"
#include "shell/QuorvexApp.h"
#include "shell/ui/MainMenu.h"
#include "storage/ui/ConfirmFileReplaceDialog.h"
#include "storage/ui/FileTreeView.h"

// Builds the window's own menu and plugs the window into the program. RegisterFileWindow installs
// the replace-file dialog, then registers a menu bar with this popup placed third, and last the
// window kind. The menu bar, the window kind and the document template share the key
// IDR_MASS_STORAGE, so they must change together.
MenuEntry MassStoragePopup() {
    return {"Mass &Storage",
            {{"&Refresh window\tF5", ID_REFRESH},
             {},
             {"Transfer files from DS&O to PC...", ID_FILES_TO_PC},
             {"Transfer files from &PC to DSO...", ID_FILES_TO_DSO},
             {},
             {"&View/Open", ID_FILES_VIEW_OPEN},
             {"&Delete\tDel", ID_FILES_DELETE},
             {"Select &All\tCtrl+A", ID_FILES_SELECT_ALL},
             {"Create a SubDirector&y", ID_FILES_CREATE_DIRECTORY},
             {"&Delete this Directory", ID_FILES_DELETE_DIRECTORY},
             {},
             {"&Format media ...", ID_FILES_FORMAT},
             {"Media &Properties\tAlt+Enter", ID_FILES_PROPERTIES}}};
}

void RegisterFileWindow(CQuorvexApp& app) {
    InstallConfirmFileReplaceDialog();
    Menus::Register(IDR_MASS_STORAGE,
                    {MainMenu::FilePopup(), MainMenu::ScopePopup(), MassStoragePopup(),
                     MainMenu::ToolsPopup(), MainMenu::WindowPopup(), MainMenu::HelpPopup()});
    // The lambda captures nothing, so it can outlive this call; each time it runs it makes a
    // template tying document, frame and tree view together.
    app.RegisterWindowKind(IDR_MASS_STORAGE, [] {
        return MakeDocTemplate<CFileTreeDoc, CFileChildFrm, CFileTreeView>(IDR_MASS_STORAGE);
    });
}
