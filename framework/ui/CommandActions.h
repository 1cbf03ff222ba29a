// Actions that carry a command id: a menu entry, a toolbar button or a shortcut that runs the command
// through the application's command route, and the update pass that sets their enabled, checked,
// visible and text states from the route's update handlers.
#pragma once

#include <QList>
#include <QString>

class QAction;
class QIcon;
class QMenu;
class QObject;
class QWidget;
struct MenuEntry;

// An action for command id; its status-bar prompt and tool tip come from the string table entry of the
// id ("prompt\ntip").
QAction* MakeCommandAction(int id, const QString& text, QObject* parent);
// The command id an action carries; 0 for other actions.
int CommandIdOf(const QAction* action);
// The update pass over actions: one route, one update per action that carries an id.
void UpdateCommandActions(const QList<QAction*>& actions);
// A menu built from entries; its actions are updated each time it is about to show.
QMenu* BuildCommandMenu(const QString& title, const QList<MenuEntry>& entries, QWidget* parent);
