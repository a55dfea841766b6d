#pragma once
// The makers of the catalogue's tabs that the reception library builds (family "frontdesk.catalogue",
// key the run code): 1 the search (common::Tfr_seachfr), 1010101 the cards in cabinets, 70011 the
// waiting list, 70009 the planned events,
// 70008 the schedule; and the main window's "Tfr_seeRasp" (family "frontdesk"). The library registers them when it is loaded.

namespace frontdesk {

void RegisterListMakers();
// The results grid (Tfr_GridSeeResults), the journals 135, 141 and 700017, the hospital stays and the
// laboratory's screens (ResultListMakers.cpp); RegisterListMakers registers them too.
void RegisterResultListMakers();

} // namespace frontdesk
