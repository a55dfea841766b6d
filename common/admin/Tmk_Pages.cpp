// The pages of a page menu.

#include "common/admin/Tmk_Pages.h"

namespace common {

// Keeps the pages in the order they were added, each in its own heap object, so a reference from
// Add survives growth of the list; callers fill the fields and then call Changed.
Tmk_Page& Tmk_Pages::Add() {
    items_.push_back(std::make_unique<Tmk_Page>());
    Changed(*items_.back());
    return *items_.back();
}

Tmk_Page* Tmk_Pages::FindById(const std::string& key) const {
    if (key.empty()) return nullptr;
    Tmk_Page* found = nullptr;
    for (const auto& p : items_)
        if (p->PageId == key) found = p.get();
    return found;
}

void Tmk_Pages::Changed(Tmk_Page& page) {
    if (OnItemChange) OnItemChange(page);
}

} // namespace common
