#pragma once
// The makers of the reception's money panels (modules/frontdesk/money), registered by the window unless a
// maker already stands for the key.

namespace frontdesk {

void RegisterMoneyScreens();

} // namespace frontdesk
