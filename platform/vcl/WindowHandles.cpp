/*
 * Keeps one process-wide table that pairs numbers with forms, so code holding only a number can
 * reach a form. HandleOf fills the table on demand, and the commands look their form up through
 * FindWindowByHandle, so an unknown number and a form that is gone both end as nullptr and false.
 */
#include "vcl/WindowHandles.h"

#include "vcl/Forms.h"

#include <map>

namespace vcl {

namespace {

struct THandleTable {
    std::map<std::intptr_t, TRef<TCustomForm>> forms;
    std::intptr_t next = 0x10000;
    std::intptr_t foreground = 0;
};

THandleTable& Handles() {
    static THandleTable table;
    return table;
}

} // namespace

// Walks the table for the form and drops entries whose reference has become null on the way,
// stopping at a match. Numbers start at 0x10000 and grow by 4, so the second form gets 0x10004 and
// a dropped number is not handed out again.
std::intptr_t HandleOf(TCustomForm& form) {
    auto& table = Handles();
    for (auto it = table.forms.begin(); it != table.forms.end();) {
        if (!it->second.get()) {
            it = table.forms.erase(it);
            continue;
        }
        if (it->second.get() == &form) return it->first;
        ++it;
    }
    const std::intptr_t handle = table.next;
    table.next += 4;
    table.forms.emplace(handle, TRef<TCustomForm>(&form));
    return handle;
}

TCustomForm* FindWindowByHandle(std::intptr_t handle) {
    auto& table = Handles();
    auto it = table.forms.find(handle);
    return it == table.forms.end() ? nullptr : it->second.get();
}

bool IsIconic(std::intptr_t handle) {
    auto* form = FindWindowByHandle(handle);
    return form && form->WindowState() == wsMinimized;
}

// True means the form was found, not that its state changed: only a minimised form is set to
// normal.
bool RestoreWindow(std::intptr_t handle) {
    auto* form = FindWindowByHandle(handle);
    if (!form) return false;
    if (form->WindowState() == wsMinimized) form->SetWindowState(wsNormal);
    return true;
}

bool SetForegroundWindow(std::intptr_t handle) {
    auto* form = FindWindowByHandle(handle);
    if (!form) return false;
    Handles().foreground = handle;
    form->Show();
    form->BringToFront();
    return true;
}

std::intptr_t ForegroundWindow() {
    return Handles().foreground;
}

} // namespace vcl
