#pragma once
// Key lists of the price list's bulk commands. The marked services go to the database as one text,
// `@codesServ`: for each service in row order a single quote, its global key, a single quote and a comma,
// Base64-encoded in MIME form (CR LF after every 76 characters). The procedures decode it with
// dbo.fn_base64_decode and split it with STRING_SPLIT.

#include <string>
#include <vector>

namespace steward {

// "'k1','k2'," for the keys in order; empty for none.
std::string ServiceKeyList(const std::vector<std::string>& keys);
// The key list Base64-encoded (MIME form), ready to go into a batch as a quoted literal.
std::string CodesServ(const std::vector<std::string>& keys);
// A key list already built ("'k1','k2',") encoded the same way.
std::string CodesServOfList(const std::string& keyList);

} // namespace steward
