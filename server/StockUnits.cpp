/*
 * Climbs the parent links of a unit with one query per level, then multiplies the factors on the
 * way back from the base. The climb ends before any factor is logged, so a loop raises its
 * exception with no step written.
 */
#include "server/StockUnits.h"

#include "ado/TADOQuery.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "server/MethodSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pelmora {

UnitOfMeasure UnitFactor(TPelmoServer& server, int unit) {
    auto q = SessionQuery(server, "select ID_PARENTE, KT from AA_D_EDISMLIST where ID_E = :ID_E");
    struct Step {
        int unit;
        double kt;
        bool hasParent;
    };
    std::vector<Step> chain; // from the unit asked for towards its base
    int current = unit;
    for (;;) {
        // Tested before each query, or a loop such as 5 to 7 to 5 would never end.
        if (std::any_of(chain.begin(), chain.end(), [&](const Step& s) { return s.unit == current; }))
            throw rtl::Exception("The unit of measure " + std::to_string(unit) +
                                 " has a chain of parents that comes back to unit " +
                                 std::to_string(current));
        q->Close();
        q->Parameters().ParamByName("ID_E").SetAsInteger(current);
        q->Open();
        if (q->Eof()) {
            // a unit without a row counts as a base unit with factor 1
            if (chain.empty()) return {unit, 1.0};
            chain.push_back({current, 1.0, false});
            break;
        }
        const int parent =
            q->FieldByName("ID_PARENTE").IsNull() ? 0 : q->FieldByName("ID_PARENTE").AsInteger();
        // A null KT counts as 0, which makes the whole product 0.
        const double kt = q->FieldByName("KT").IsNull() ? 0.0 : q->FieldByName("KT").AsFloat();
        chain.push_back({current, kt, parent != 0});
        if (parent == 0) break;
        current = parent;
    }
    // Starts with the base's own KT. For KT 10 under KT 5 under a base of KT 1, the factor goes 1,
    // 5, 50, and the pane gets 5 and 50.
    UnitOfMeasure result{chain.back().unit, chain.back().kt};
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        result.factor *= it->kt;
        InfoLine(server, rtl::FloatToStr(result.factor));
    }
    return result;
}

} // namespace pelmora
