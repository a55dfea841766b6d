#pragma once
// The two fiscal register drivers as automation objects:
//   "AddIn.Fptr10"  driver 10: setParam/queryData/getParam... protocol, LIBFPTR_ constants as properties;
//   "AddIn.FprnM8"  driver 8: the property protocol (Password, Mode, SetMode, CheckType, ... GetRegister).
// Both drive the emulated registers of fiscal/Register.h. Linking the library registers both ProgIDs in
// the process's class registry; RegisterDrivers does it again explicitly (idempotent). The driver
// settings file (fiscal/Environment.h) can make either ProgID unavailable: creating it then fails as for
// a driver that is not installed ("Invalid class string").

#include "com/Dispatch.h"

namespace com {
class ClassRegistry;
}

namespace fiscal {

class Fptr10Driver;
class FprnM8Driver;

inline constexpr const char* kFptr10ProgId = "AddIn.Fptr10";
inline constexpr const char* kFprnM8ProgId = "AddIn.FprnM8";

void RegisterDrivers();
void RegisterDrivers(com::ClassRegistry& registry);

// New objects, whatever the settings say (tests and tools).
com::DispatchPtr CreateFptr10Object();
com::DispatchPtr CreateFprnM8Object();

// The working part behind an object made here (nullptr for another object).
Fptr10Driver* Fptr10Of(const com::DispatchPtr& object);
FprnM8Driver* FprnM8Of(const com::DispatchPtr& object);

} // namespace fiscal
