#pragma once
// Runs one step that touches another control (an owner, a blocked screen, an embedded frame) and
// swallows its failure, as the element classes and the pop-up panel do for each such step.

#include <exception>

namespace common {

template <class F>
void Quietly(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace common
