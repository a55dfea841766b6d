// The steward's library: the price list's classes are linked in from pricelist/. It exports no entry
// point yet; the administration subsystem's entries (common/entry/ModuleEntry.h) are added here.

#include "modules/steward/pricelist/ServiceKeyList.h"

namespace steward {

// Keeps the price list's classes in the library until the entries reference them.
[[maybe_unused]] auto* const kServiceKeys = &CodesServ;

} // namespace steward
