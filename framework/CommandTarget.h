// Commands by numeric id: the objects that handle them, the state an update pass collects for them, and the
// router that walks a route of targets (active view, its document, its child frame, the main frame, the
// application) to run a command or to ask whether it is enabled, checked or retitled.
//
// A window class maps its ids in its constructor:
//     MapCommand(ID_FILE_NEW_TERMINAL, this, &CMainFrame::OnFileNewTerminal);
//     MapUpdate(ID_FILE_NEW_TERMINAL, this, &CMainFrame::OnUpdateNewWindow);
//     MapCommandRange(ID_MACRO1, ID_MACRO8, this, &CTerminalDoc::OnMacro);      // handler gets the id
// and tests run ids through CommandRouter without any widget.
#pragma once

#include "framework/Types.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

// What an update pass says about one command. A command that some target on the route handles starts
// enabled; the check mark and the text change only when an update handler sets them.
class CommandState {
public:
    explicit CommandState(int id) : m_nID(id) {}

    void Enable(BOOL on = TRUE) { m_enabled = on != FALSE; }
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int check = 1) {
        m_check = check;
        m_checkSet = true;
    }
    void SetText(const QString& text) {
        m_text = text;
        m_textSet = true;
    }
    // Hides the entry altogether (the unused places of the recent-file list).
    void Show(BOOL on) { m_visible = on != FALSE; }

    const int m_nID;

    bool IsEnabled() const { return m_enabled; }
    bool IsVisible() const { return m_visible; }
    bool CheckSet() const { return m_checkSet; }
    int Check() const { return m_check; }
    bool TextSet() const { return m_textSet; }
    const QString& Text() const { return m_text; }
    // True when some target on the route handles the id.
    bool IsHandled() const { return m_handled; }
    void SetHandled() { m_handled = true; }

private:
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checkSet = false;
    int m_check = 0;
    bool m_textSet = false;
    QString m_text;
    bool m_handled = false;
};

class CommandTarget {
public:
    CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;
    virtual ~CommandTarget() = default;

    // With state null: runs the command handler of id; with state: runs the update handler of id into it.
    // FALSE when this target has no handler of that kind. Targets that pass ids on to parts of their own
    // (split panes) override this and HasCommand together.
    virtual BOOL OnCmdMsg(int id, CommandState* state);
    // True when this target has a command handler for id.
    virtual BOOL HasCommand(int id) const;

protected:
    void MapCommand(int id, std::function<void()> handler);
    void MapCommandRange(int first, int last, std::function<void(int id)> handler);
    void MapUpdate(int id, std::function<void(CommandState&)> handler);
    void MapUpdateRange(int first, int last, std::function<void(CommandState&)> handler);

    template <class T> void MapCommand(int id, T* object, void (T::*method)()) {
        MapCommand(id, [object, method] { (object->*method)(); });
    }
    template <class T> void MapCommandRange(int first, int last, T* object, void (T::*method)(int)) {
        MapCommandRange(first, last, [object, method](int id) { (object->*method)(id); });
    }
    template <class T> void MapUpdate(int id, T* object, void (T::*method)(CommandState&)) {
        MapUpdate(id, [object, method](CommandState& s) { (object->*method)(s); });
    }
    template <class T> void MapUpdateRange(int first, int last, T* object, void (T::*method)(CommandState&)) {
        MapUpdateRange(first, last, [object, method](CommandState& s) { (object->*method)(s); });
    }

private:
    struct CommandEntry {
        int first, last;
        std::function<void(int)> handler;
    };
    struct UpdateEntry {
        int first, last;
        std::function<void(CommandState&)> handler;
    };
    // Later mappings of the same id win, so a subclass can replace what its base mapped.
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

// The targets a command passes through, first to last. Null entries are skipped.
using CommandRoute = QList<CommandTarget*>;

namespace CommandRouter {
// The update pass for one id: the first update handler on the route decides; with none, the command is
// enabled exactly when some target on the route has a command handler for it.
CommandState Update(const CommandRoute& route, int id);
// Runs id on the first target that has a command handler for it, unless the update pass finds it disabled
// (a disabled command does nothing, whether it came from a menu, a key or a test). TRUE when a handler ran.
BOOL Execute(const CommandRoute& route, int id);
} // namespace CommandRouter
