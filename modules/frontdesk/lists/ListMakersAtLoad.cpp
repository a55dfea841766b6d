// The library's lists are registered when it is loaded (ListMakers.h).

#include "modules/frontdesk/lists/ListMakers.h"

namespace {

const bool registered = [] {
    frontdesk::RegisterListMakers();
    return true;
}();

} // namespace
