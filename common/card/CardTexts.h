#pragma once
// Small helpers of the card frames: a T-SQL string literal (quotes doubled) and the call of the outside
// reference-book library refbooks.

#include <string>

namespace remote {
class TCustomRemoteServer;
}

namespace common {

// 'text' with every single quote doubled.
std::string CardQuoted(const std::string& text);

// refbooks.dll's LoadSpravN_User(application, table, flag, server, user) through CallRefBook
// (common/entry/RefBooks.h): modal, returns when the user closes the editor. A missing library or export
// does nothing visible; an exception inside the call is shown as "Exception error: " + its message. The
// library stays loaded once it was used.
void EditCardReferenceBook(const std::string& table, bool flag, remote::TCustomRemoteServer* server, int userId);

} // namespace common
