#pragma once
// The pictures of the statistics screens' image lists, painted here (16 by 16, transparent around): the
// family's lists hold, at the same places, a list (0), the mark of a dead animal (1), a chart (2) and the
// cards (3); the list of cards' second list a list (0) and the cards (1); the indicators' dialog an export
// (0) and an import (1). A drill-down window takes one of them as its icon.

#include <initializer_list>

namespace vcl {
class TCustomForm;
class TCustomImageList;
} // namespace vcl

namespace common {

enum class TStatPicture { List, DeadMark, Chart, Cards, Export, Import };

// Appends the pictures in the order given.
void AddStatPictures(vcl::TCustomImageList& list, std::initializer_list<TStatPicture> pictures);
// The family's set: list, dead mark, chart, cards.
void AddFamilyPictures(vcl::TCustomImageList& list);
// The form's icon becomes picture index of the list (nothing when the list has none there).
void SetFormIcon(vcl::TCustomForm& form, const vcl::TCustomImageList& list, int index);

} // namespace common
