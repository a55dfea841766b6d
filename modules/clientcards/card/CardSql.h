#pragma once
// A text of the card's queries as an SQL literal (quoted, its quotes doubled), for the card's sources
// that build their statements as text.

#include "common/foundation/TmySQL_Work.h"

#include <string>
#include <string_view>

namespace clientcards {

inline std::string Q(std::string_view text) { return common::TmySQL_Work::Quoted(text); }

} // namespace clientcards
