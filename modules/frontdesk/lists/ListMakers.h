#pragma once
// The makers of the catalogue's tabs that the reception library builds (family "frontdesk.catalogue",
// key the run code): 1 the search (common::Tfr_seachfr), 1010101 the cards in cabinets, 135, 141 and
// 700017 the journals, and the default results grid (Tfr_GridSeeResults). The library registers them
// when it is loaded; tests call it again for their own build of the frames.

namespace frontdesk {

void RegisterListMakers();

} // namespace frontdesk
