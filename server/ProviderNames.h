#pragma once
#include <string>
#include <vector>

namespace pelmora {

// The prepared dataset names (499, some of them repeated in other letter case; a repeat is skipped).
const std::vector<std::string>& PreparedProviderNames();

} // namespace pelmora
