#pragma once
// A step whose failure of the platform (a missing field, a closed set) is of no consequence to the
// screen: the money lists' refreshes after their main work.

#include "rtl/Exception.h"

namespace frontdesk {

// Runs fn; a failure of the platform is ignored.
template <class F> void Ignoring(F&& fn) {
    try {
        fn();
    } catch (const rtl::Exception&) {
    }
}

} // namespace frontdesk
