// The stand-in of the reference-book library: it edits no book, it only records each call as one line
// "LoadSpravN_User|<book>|<flag 0/1>|<user id>|<server: 1 given, 0 none>" (the book name as given, in
// Windows-1251). RefbooksCalls gives the lines recorded since the library was loaded, each followed by
// "\n"; RefbooksClear empties the record.

#include "common/entry/ModuleEntry.h"

#include <mutex>
#include <string>

namespace {

std::mutex mutex;
std::string calls;

} // namespace

CORVALT_MODULE_ENTRY void LoadSpravN_User(common::AppHandle, common::Text book, bool flag,
                                          common::Server server, int userId) {
    std::lock_guard lock(mutex);
    calls += std::string("LoadSpravN_User|") + (book ? book : "") + "|" + (flag ? "1" : "0") + "|" +
             std::to_string(userId) + "|" + (server ? "1" : "0") + "\n";
}

CORVALT_MODULE_ENTRY const char* RefbooksCalls() {
    std::lock_guard lock(mutex);
    return calls.c_str();
}

CORVALT_MODULE_ENTRY void RefbooksClear() {
    std::lock_guard lock(mutex);
    calls.clear();
}
