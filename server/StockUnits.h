#pragma once
// Units of measure of the stock (AA_D_EDISMLIST): each unit names its parent unit (0 for a base unit)
// and its factor KT to the parent.

namespace pelmora {

class TPelmoServer;

struct UnitOfMeasure {
    int base = 0;      // the base unit
    double factor = 1; // how many base units one unit holds
};

// The base unit and factor of a unit: without a row the unit itself and 1; with a parent KT times the
// parent's factor and the parent's base unit; without one KT and the unit. Every step that has a parent
// writes its factor at the top of the console's information pane. A chain of parents that comes back
// to a unit raises rtl::Exception.
UnitOfMeasure UnitFactor(TPelmoServer& server, int unit);

} // namespace pelmora
