/*
 * Keeps one flag pointer per thread, which nested scopes save and restore; a flag must outlive its
 * scope.
 */
#include "rtl/Cancel.h"

namespace rtl {

namespace {
thread_local const CancelFlag* tCurrent = nullptr;
}

const CancelFlag* CurrentCancel() {
    return tCurrent;
}

ScopedCancel::ScopedCancel(const CancelFlag& flag) : saved_(tCurrent) {
    tCurrent = &flag;
}

ScopedCancel::~ScopedCancel() {
    tCurrent = saved_;
}

} // namespace rtl
