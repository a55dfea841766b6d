#pragma once
// The session list: one item per server instance that has called SetConnectString, holding the state
// of its connection step. Every operation takes the list's lock (the console's server-wide lock), so a
// status read by getError is never torn and an item never disappears under a reader.

#include "rtl/Guid.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace pelmora {

// Status values of a session.
constexpr std::int32_t kStatusReady = 0;
constexpr std::int32_t kStatusConnecting = 1;
constexpr std::int32_t kStatusNotOpened = 100;
constexpr std::int32_t kStatusNoSession = -100;

struct TModul {
    std::int32_t Status = 0;
    rtl::TGUID Key;
    bool Connected = false;
};

class TModuls {
public:
    // `lock` is the server-wide lock that also guards the console's other shared session state; the
    // list makes its own when none is given.
    explicit TModuls(std::recursive_mutex* lock = nullptr);

    // Appends an item with a new key, status 0 and not connected; returns a copy of it.
    TModul Add();
    // Appends an item and sets its status and flag in the same locked step.
    TModul Add(std::int32_t status, bool connected);
    std::optional<TModul> FindByGuid(const rtl::TGUID& key) const;
    // Sets status and flag of the item; false when there is none.
    bool SetState(const rtl::TGUID& key, std::int32_t status, bool connected);
    bool SetStatus(const rtl::TGUID& key, std::int32_t status);
    void DeleteByGuid(const rtl::TGUID& key);
    // Item by position (a copy); rtl::EListError when out of range.
    TModul GetItem(int index) const;
    int Count() const;

    // Called after every change (outside no lock is promised: the console hands it to its thread).
    std::function<void()> OnUpdate;

    std::recursive_mutex& Lock() const { return *lock_; }

private:
    void Changed();
    std::recursive_mutex ownLock_;
    std::recursive_mutex* lock_;
    std::vector<TModul> items_;
};

} // namespace pelmora
