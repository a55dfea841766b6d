#pragma once
// The makers of the reception's results grid, journals, hospital stays and laboratory screens
// (common/entry/FrameMakers.h): the catalogue's run codes and its default grid. Registered when the
// library is loaded (ListMakersAtLoad.cpp); tests call it again for their own build of the frames.

namespace frontdesk {

void RegisterListMakers();

} // namespace frontdesk
