#pragma once
// The makers of the administration's settings screens (the system settings window, run code 111007),
// registered like the clinics' screens: a key that already has a maker keeps it.

namespace steward {

void RegisterSettingsScreens();

} // namespace steward
