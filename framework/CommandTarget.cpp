// Command maps and the routing of ids along a route of targets.
#include "framework/CommandTarget.h"

#include <algorithm>

// Keeps id ranges with their handlers in two lists and looks an id up from the newest entry back.
// The router first walks the route for an update handler; the one found fills in the state, and
// Execute runs a command only if that state comes back enabled. Both walks stop at the first
// target that answers TRUE.
BOOL CommandTarget::OnCmdMsg(int id, CommandState* state) {
    if (state) {
        for (auto it = m_updates.rbegin(); it != m_updates.rend(); ++it) {
            if (id >= it->first && id <= it->last) {
                it->handler(*state);
                return TRUE;
            }
        }
        return FALSE;
    }
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it) {
        if (id >= it->first && id <= it->last) {
            // Copied: the handler may close the window that owns this map.
            const std::function<void(int)> handler = it->handler;
            handler(id);
            return TRUE;
        }
    }
    return FALSE;
}

// Looks without running anything, so the update pass can ask it freely; the order of entries does
// not matter here.
BOOL CommandTarget::HasCommand(int id) const {
    return std::any_of(m_commands.begin(), m_commands.end(),
                       [id](const CommandEntry& e) { return id >= e.first && id <= e.last; });
}

void CommandTarget::MapCommand(int id, std::function<void()> handler) {
    // The wrapper drops the id, so that single commands and ranges share one list.
    m_commands.push_back({id, id, [h = std::move(handler)](int) { h(); }});
}

void CommandTarget::MapCommandRange(int first, int last, std::function<void(int)> handler) {
    m_commands.push_back({first, last, std::move(handler)});
}

void CommandTarget::MapUpdate(int id, std::function<void(CommandState&)> handler) {
    m_updates.push_back({id, id, std::move(handler)});
}

void CommandTarget::MapUpdateRange(int first, int last, std::function<void(CommandState&)> handler) {
    m_updates.push_back({first, last, std::move(handler)});
}

namespace CommandRouter {

CommandState Update(const CommandRoute& route, int id) {
    CommandState state(id);
    for (CommandTarget* target : route) {
        if (target && target->OnCmdMsg(id, &state)) {
            state.SetHandled();
            return state;
        }
    }
    for (CommandTarget* target : route) {
        if (target && target->HasCommand(id)) {
            state.SetHandled();
            return state;
        }
    }
    state.Enable(FALSE);
    return state;
}

BOOL Execute(const CommandRoute& route, int id) {
    // Update handlers run here too, so the state is worked out afresh for each run, not taken from
    // an earlier update pass.
    if (!Update(route, id).IsEnabled())
        return FALSE;
    for (CommandTarget* target : route) {
        if (target && target->OnCmdMsg(id, nullptr))
            return TRUE;
    }
    return FALSE;
}

} // namespace CommandRouter
