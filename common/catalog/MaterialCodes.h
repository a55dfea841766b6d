#pragma once
// The key list that the materials catalogue's commands over a selection hand to the database: a JSON
// object whose member "codes" is an array of the keys as strings ("{" and "}" taken out), one key a
// line, every key but the first preceded by a comma, encoded in Base64 in the MIME layout (CR LF after
// every 76 characters). The procedures decode it with fn_base64_decode and read it with OPENJSON.

#include <string>
#include <vector>

namespace common {

// {"codes" : [ "k1" CR LF ,"k2" CR LF ]} CR LF
std::string MaterialCodesJson(const std::vector<std::string>& keys);
// The line "set @q_JSON='<Base64>';" of a batch.
std::string MaterialCodesLine(const std::vector<std::string>& keys);
// The keys of the group picker: one per line, each followed by CR LF, every one but the first
// preceded by a comma.
std::string MaterialIdLines(const std::vector<std::string>& keys);

} // namespace common
