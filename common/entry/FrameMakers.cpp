/*
 * Keeps a mutex-guarded map from family and key to frame maker, filled by registration and read by
 * lookup.
 */
#include "common/entry/FrameMakers.h"

#include <map>
#include <mutex>
#include <utility>

namespace common {

namespace {

std::mutex g_mutex;

std::map<std::pair<std::string, std::string>, TFrameMaker>& Makers() {
    static std::map<std::pair<std::string, std::string>, TFrameMaker> makers;
    return makers;
}

} // namespace

void RegisterFrameMaker(const std::string& family, const std::string& key, TFrameMaker maker) {
    std::lock_guard lock(g_mutex);
    if (maker)
        Makers()[{family, key}] = std::move(maker);
    else
        Makers().erase({family, key});
}

TFrameMaker FindFrameMaker(const std::string& family, const std::string& key) {
    std::lock_guard lock(g_mutex);
    auto it = Makers().find({family, key});
    // The maker is returned as a copy, so the caller runs it after the lock is released and it may
    // itself use the table.
    return it == Makers().end() ? TFrameMaker() : it->second;
}

} // namespace common
