#pragma once
// The windows of other modules that the price list opens without linking them: the administration
// module registers the import of clients' data here ("Импорт данных"); without a registration the item
// stays disabled.

#include <functional>

namespace remote {
class TCustomRemoteServer;
}

namespace steward {

// Opens the import of data over the server, shown modally.
using ImportDataHook = std::function<void(remote::TCustomRemoteServer* server)>;
// Replaces the registered hook; an empty one removes it.
void RegisterImportDataHook(ImportDataHook hook);
const ImportDataHook& RegisteredImportDataHook();

} // namespace steward
