// Small helpers of the card frames.

#include "common/card/CardTexts.h"

#include "common/entry/RefBooks.h"

namespace common {

// Builds T-SQL literals, so that O'Neil becomes 'O''Neil', and forwards the editing of a reference
// table to CallRefBook with the card frames' error prefix.
std::string CardQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

void EditCardReferenceBook(const std::string& table, bool flag, remote::TCustomRemoteServer* server, int userId) {
    CallRefBook(RefBookEntry::LoadSpravN_User, table, server, userId, "Exception error: ", flag);
}

} // namespace common
