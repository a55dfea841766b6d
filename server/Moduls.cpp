/*
 * Keeps the list of sessions under one recursive lock and reports changes through OnUpdate.
 * Callers get copies of items and change the stored ones by key through the setters. Each changing
 * method releases its own guard before it calls Changed.
 */
#include "server/Moduls.h"

#include "rtl/Exception.h"

#include <algorithm>

namespace pelmora {

// A lock passed in is not owned and must outlive the list.
TModuls::TModuls(std::recursive_mutex* lock) : lock_(lock ? lock : &ownLock_) {}

TModul TModuls::Add() {
    return Add(0, false);
}

TModul TModuls::Add(std::int32_t status, bool connected) {
    TModul item;
    {
        std::lock_guard guard(*lock_);
        // The key is checked and the item appended under the same guard, so no two items can share
        // a key.
        do
            item.Key = rtl::CreateGUID();
        while (std::any_of(items_.begin(), items_.end(), [&](const TModul& m) { return m.Key == item.Key; }));
        item.Status = status;
        item.Connected = connected;
        items_.push_back(item);
    }
    Changed();
    return item;
}

std::optional<TModul> TModuls::FindByGuid(const rtl::TGUID& key) const {
    std::lock_guard guard(*lock_);
    for (const auto& m : items_)
        if (m.Key == key) return m;
    return std::nullopt;
}

bool TModuls::SetState(const rtl::TGUID& key, std::int32_t status, bool connected) {
    {
        std::lock_guard guard(*lock_);
        auto it = std::find_if(items_.begin(), items_.end(), [&](const TModul& m) { return m.Key == key; });
        // An unknown key returns here without a notification; a found item notifies even if its
        // values stay the same.
        if (it == items_.end()) return false;
        it->Status = status;
        it->Connected = connected;
    }
    Changed();
    return true;
}

bool TModuls::SetStatus(const rtl::TGUID& key, std::int32_t status) {
    {
        std::lock_guard guard(*lock_);
        auto it = std::find_if(items_.begin(), items_.end(), [&](const TModul& m) { return m.Key == key; });
        if (it == items_.end()) return false;
        it->Status = status;
    }
    Changed();
    return true;
}

void TModuls::DeleteByGuid(const rtl::TGUID& key) {
    bool removed = false;
    {
        std::lock_guard guard(*lock_);
        auto it = std::find_if(items_.begin(), items_.end(), [&](const TModul& m) { return m.Key == key; });
        if (it != items_.end()) {
            items_.erase(it);
            removed = true;
        }
    }
    // Deleting an unknown key is silent and calls no callback.
    if (removed) Changed();
}

TModul TModuls::GetItem(int index) const {
    std::lock_guard guard(*lock_);
    // Another thread may delete items between Count and GetItem, so a loop over positions must
    // hold Lock() throughout; the recursive mutex lets these methods lock it again.
    if (index < 0 || index >= static_cast<int>(items_.size()))
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<std::size_t>(index)];
}

int TModuls::Count() const {
    std::lock_guard guard(*lock_);
    return static_cast<int>(items_.size());
}

void TModuls::Changed() {
    // OnUpdate is read without the list's own guard, so assign it before other threads use the
    // list.
    if (OnUpdate) OnUpdate();
}

} // namespace pelmora
