#pragma once
// The tooth list of a client's service. The coded form (IDZ_WIDTH) is one leading character of any kind
// followed by items, each written as its length in decimal digits, ":" and that many characters; the
// readable form (IDZ_WSS) is the items joined with ", ".

#include <string>

namespace pelmora {

// The readable form of a coded list (UTF-8, lengths in characters). A missing ":", a length that is not
// a number or a negative length gives "???"; an item longer than the rest takes the rest.
std::string ReadableTeeth(const std::string& coded);

} // namespace pelmora
