// Command actions and their update pass.
#include "framework/ui/CommandActions.h"

#include "framework/Application.h"
#include "framework/Menu.h"
#include "resources/Strings.h"

#include <QAction>
#include <QMenu>

namespace {
// Actions here hold no behaviour of their own: each carries a numeric command id in a Qt property.
// Triggering one hands that id to the running Application, while UpdateCommandActions asks the
// application's command route how the same id should look now. Menus refresh themselves just
// before they open; other holders of actions have to call the update pass.
const char* const kCommandId = "quorvexCommandId";
}

QAction* MakeCommandAction(int id, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setProperty(kCommandId, id);
    const QString tips = LoadResString(id);
    if (!tips.isEmpty()) {
        // With "Save the file\nSave" the status bar shows "Save the file" and the tool tip "Save";
        // text without a newline serves as both.
        const qsizetype nl = tips.indexOf(QLatin1Char('\n'));
        action->setStatusTip(nl < 0 ? tips : tips.left(nl));
        action->setToolTip(nl < 0 ? tips : tips.mid(nl + 1));
    }
    QObject::connect(action, &QAction::triggered, action, [id] {
        if (Application* app = Application::Current())
            app->ExecuteCommand(id);
    });
    return action;
}

int CommandIdOf(const QAction* action) {
    return action ? action->property(kCommandId).toInt() : 0;
}

void UpdateCommandActions(const QList<QAction*>& actions) {
    Application* app = Application::Current();
    if (!app)
        return;
    const CommandRoute route = app->GetCommandRoute();
    for (QAction* a : actions) {
        const int id = CommandIdOf(a);
        // Separators and submenu titles carry no id, so the pass leaves them alone.
        if (id == 0)
            continue;
        const CommandState state = CommandRouter::Update(route, id);
        a->setEnabled(state.IsEnabled());
        a->setVisible(state.IsVisible());
        // An action must be checkable before setChecked has any effect. Setting the mark does not
        // emit triggered, so the update never runs the command.
        if (state.CheckSet()) {
            a->setCheckable(true);
            a->setChecked(state.Check() != 0);
        }
        if (state.TextSet())
            a->setText(state.Text());
    }
}

QMenu* BuildCommandMenu(const QString& title, const QList<MenuEntry>& entries, QWidget* parent) {
    auto* menu = new QMenu(title, parent);
    for (const MenuEntry& e : entries) {
        if (e.IsPopup())
            menu->addMenu(BuildCommandMenu(e.text, e.items, menu));
        else if (e.IsSeparator())
            menu->addSeparator();
        else
            menu->addAction(MakeCommandAction(e.id, e.text, menu));
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { UpdateCommandActions(menu->actions()); });
    return menu;
}
