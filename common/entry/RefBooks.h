#pragma once
// The calls of the outside reference book library `refbooks` ("refbooks.dll") from the card's frames:
// the library is loaded by name from the module folder and kept loaded; a missing library or a missing
// export costs only the command, with no message; the call is modal (it returns when the user closed
// the editor); an exception out of it is shown as the caller's prefix ("Exception error: " or
// "! Exception error: ") followed by its message. True when the editor ran. A caller that tells the user
// of a missing library gives missingLibraryMessage (shown once per call when the library cannot be
// loaded).

#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

enum class RefBookEntry {
    LoadSpravN_User, // per user: book, flag, connection, user id
    LoadSpravN,      // the same five arguments, books not kept per user
    LoadSprav,       // the older four-argument form
};

// Frees the kept library; the next call loads it again from the module folder.
void ReleaseRefBooks();

bool CallRefBook(RefBookEntry entry, const std::string& book, remote::TCustomRemoteServer* server, int userId,
                 const std::string& exceptionPrefix = "Exception error: ", bool flag = false,
                 const std::string& missingLibraryMessage = {});

} // namespace common
