#pragma once
// Where the emulated registers live, which clock they read and which drivers are "installed".
//
// Registers are folders under the registers folder (<data root>/fiscal, see os/Paths.h); the driver
// settings file settings.ini there says which driver objects can be created and the driver-8 access
// password:
//   fptr10_installed=1     0 makes "AddIn.Fptr10" unavailable, so that callers fall back to driver 8
//   fprnm8_installed=1     0 makes "AddIn.FprnM8" unavailable
//   password=30            the access password that driver 8 expects before SetMode
// Tests point the folder and the clock at their own.

#include "fiscal/Register.h"

#include <filesystem>
#include <memory>
#include <string>

namespace fiscal {

// <os::DataRoot()>/fiscal unless set for the process (tests, tools); empty: back to the default.
std::filesystem::path RegistersFolder();
void SetRegistersFolder(std::filesystem::path folder);

ClockFunction RegisterClock();
// Empty: back to the process clock (os::CurrentClock(), so an installed fake clock moves the registers too).
void SetRegisterClock(ClockFunction clock);

// Whether registers sync their state file to disk after each command (on by default; tests turn it off).
void SetDurableWrites(bool durable);

struct DriverSettings {
    bool fptr10Installed = true;
    bool fprnM8Installed = true;
    std::string password = "30";
};
DriverSettings LoadDriverSettings();
void SaveDriverSettings(const DriverSettings& settings);

// The name of the register a driver settings string selects: the value of "Register" in either a JSON
// object ({"Register": "kkm2", ...}) or a key=value list (Register=kkm2;Port=...); throws
// EFiscalError(InvalidParam) for a name that is not a plain folder name. Without it, the connection
// address names the register ("IPAddress"/"IPPort" -> ip_192.168.0.5_5555, "ComFile" -> ComFile_COM5,
// "UsbDevicePath", "MACAddress"; other characters become "_"), so registers on different connections
// stay apart; "default" when the string gives none of these.
std::string RegisterNameFromSettings(const std::string& settings);

// The register of that name, in the registers folder, on the register clock.
std::unique_ptr<Register> OpenRegister(const std::string& name);

} // namespace fiscal
