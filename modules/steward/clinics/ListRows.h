#pragma once
// What the clinics' in-place lists share: the current row's text of a field and a procedure batch run
// with its errors offered.

#include <string>

namespace common {
class Tfr_listSystemModuls;
}

namespace steward {

// The current row's text of a field, empty when the list has no row or the field is null.
std::string CurrentText(common::Tfr_listSystemModuls& list, const std::string& field);
// Runs a procedure batch on the list's server, offers its errors.
void RunBatch(common::Tfr_listSystemModuls& list, const std::string& batch);

} // namespace steward
