#pragma once
// The makers of the administration's clinic screens (the staff schedule's container, the clinics'
// requisites, organisations, terminals, cabinets and the structure window), registered under the
// window's families ("steward" by class name, "steward.menu" by run code). A key that already has a
// maker keeps it, so that a host or a test that put its own there is not overridden.

namespace steward {

void RegisterClinicScreens();

} // namespace steward
