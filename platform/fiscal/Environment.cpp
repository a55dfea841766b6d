/*
 * Keeps the process-wide choices that emulated registers are opened with, and turns a connection
 * string into a register's folder name. Folder and clock overrides sit behind one mutex; the
 * durability flag is a separate atomic. OpenRegister combines the three when it is called, so
 * changing an override afterwards does not replace what an opened register was handed. The name
 * normally comes from RegisterNameFromSettings, which searches the text with cached regular
 * expressions. Driver settings are read from disk on every load and are not cached.
 */
#include "fiscal/Environment.h"

#include "os/Clock.h"
#include "os/Paths.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>

namespace fiscal {

namespace {

// Function-local statics are built on first use, so these accessors also work when called during
// another file's static initialisation.
std::mutex& Guard() {
    static std::mutex m;
    return m;
}
std::filesystem::path& FolderOverride() {
    static std::filesystem::path folder;
    return folder;
}
ClockFunction& ClockOverride() {
    static ClockFunction clock;
    return clock;
}

std::atomic<bool>& Durable() {
    static std::atomic<bool> durable{true};
    return durable;
}

// The name becomes one path component under the registers folder, so separators are refused, and
// so are "." and "..", which would select the folder itself or its parent. The unsigned char loop
// variable matters: isalnum is undefined for negative values.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

} // namespace

std::filesystem::path RegistersFolder() {
    {
        // The inner block releases the mutex before os::DataRoot() runs, so the non-recursive lock
        // covers only the override.
        std::lock_guard lock(Guard());
        if (!FolderOverride().empty()) return FolderOverride();
    }
    return os::DataRoot() / "fiscal";
}

void SetRegistersFolder(std::filesystem::path folder) {
    std::lock_guard lock(Guard());
    FolderOverride() = std::move(folder);
}

ClockFunction RegisterClock() {
    std::lock_guard lock(Guard());
    if (ClockOverride()) return ClockOverride();
    // the process's clock (a test's fake clock when one is installed), as local date and time
    return []() -> WallSeconds {
        // floor goes to the earlier second even before 1970: -0.5 s becomes -1, where truncation
        // would give 0.
        const auto since = os::SystemNow().time_since_epoch();
        const std::time_t t =
            static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(since).count());
        std::tm local{};
        localtime_r(&t, &local);
        // Local time is encoded as if it were UTC: at UTC+3 the offset adds 10800. Readers must
        // split the result with gmtime_r, because localtime_r would add the offset twice.
        return static_cast<WallSeconds>(t) + local.tm_gmtoff;
    };
}

void SetDurableWrites(bool durable) {
    Durable() = durable;
}

void SetRegisterClock(ClockFunction clock) {
    std::lock_guard lock(Guard());
    ClockOverride() = std::move(clock);
}

// A missing file yields no lines and leaves the defaults. Unknown keys are skipped, and the last
// of several equal keys wins.
DriverSettings LoadDriverSettings() {
    DriverSettings s;
    std::ifstream in(RegistersFolder() / "settings.ini");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first "=" separates, so "password=a=b" gives the value "a=b".
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        auto trim = [](std::string v) {
            const auto b = v.find_first_not_of(" \t");
            const auto e = v.find_last_not_of(" \t");
            return b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
        };
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "fptr10_installed")
            s.fptr10Installed = value != "0";
        else if (key == "fprnm8_installed")
            s.fprnM8Installed = value != "0";
        else if (key == "password")
            s.password = value;
    }
    return s;
}

// The file is rewritten whole: comments and unknown keys in an existing settings.ini are lost.
void SaveDriverSettings(const DriverSettings& settings) {
    const auto folder = RegistersFolder();
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "settings.ini", std::ios::trunc);
    out << "fptr10_installed=" << (settings.fptr10Installed ? 1 : 0) << "\n"
        << "fprnm8_installed=" << (settings.fprnM8Installed ? 1 : 0) << "\n"
        << "password=" << settings.password << "\n";
    if (!out) throw rtl::EWriteError("Не удалось записать " + (folder / "settings.ini").string());
}

namespace {

// The value of a key in a JSON object ("Key": "value" or "Key": 5) or a key=value list; empty when absent.
// The keys are the few names below; each key's two patterns are compiled once (compiling them is most of
// the cost of a register's every call that reads its settings).
struct KeyPatterns {
    std::regex json;
    std::regex pairs;
};

const KeyPatterns& PatternsOf(const std::string& key) {
    static std::mutex m;
    static std::map<std::string, const KeyPatterns> compiled; // a map's entries stay where they are
    std::lock_guard<std::mutex> lock(m);
    auto it = compiled.find(key);
    // The key goes into the patterns unescaped, so it must contain no regex metacharacters. In the
    // JSON pattern group 1 is quoted text and group 2 bare digits; a pair's value runs to ";" or
    // the end of the line.
    if (it == compiled.end())
        it = compiled.emplace(key, KeyPatterns{
            std::regex("\"" + key + "\"\\s*:\\s*(?:\"([^\"]*)\"|([0-9]+))", std::regex::icase),
            std::regex("(?:^|[;\\s{,])" + key + "\\s*=\\s*([^;\\r\\n]*)", std::regex::icase)}).first;
    return it->second;
}

// JSON is tried first: "IPPort": 5555 matches group 2 and gives "5555". An empty quoted value
// counts as a match, so the pair form is not tried, and callers treat the result as absent.
std::string SettingValue(const std::string& settings, const std::string& key) {
    const KeyPatterns& patterns = PatternsOf(key);
    const std::regex& json = patterns.json;
    const std::regex& pairs = patterns.pairs;
    std::smatch m;
    std::string value;
    if (std::regex_search(settings, m, json))
        value = m[1].matched ? m[1].str() : m[2].str();
    else if (std::regex_search(settings, m, pairs))
        value = m[1].str();
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.pop_back();
    return value;
}

// A folder name made of a connection address: other characters become "_".
std::string NameOfAddress(std::string text) {
    for (char& c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) c = '_';
    // 64 is the longest name that ValidName accepts in OpenRegister.
    if (text.size() > 64) text.resize(64);
    if (text.find_first_not_of('.') == std::string::npos) text = "_" + text;
    return text;
}

} // namespace

// An explicit name is refused when invalid, not rewritten, while an address is converted. The
// first non-empty source decides.
std::string RegisterNameFromSettings(const std::string& settings) {
    const std::string name = SettingValue(settings, "Register");
    if (!name.empty()) {
        if (!ValidName(name)) throw EFiscalError(ErrorCode::InvalidParam, "имя ККТ");
        return name;
    }
    // no name given: registers on different connections are different registers
    if (const auto ip = SettingValue(settings, "IPAddress"); !ip.empty()) {
        const auto port = SettingValue(settings, "IPPort");
        return NameOfAddress("ip_" + ip + (port.empty() ? "" : "_" + port));
    }
    for (const char* key : {"ComFile", "UsbDevicePath", "MACAddress"})
        if (const auto v = SettingValue(settings, key); !v.empty())
            return NameOfAddress(std::string(key) + "_" + v);
    return "default";
}

// Builds a new Register on every call, and the caller owns it. The name is checked again because
// it may not have come from RegisterNameFromSettings.
std::unique_ptr<Register> OpenRegister(const std::string& name) {
    if (!ValidName(name)) throw EFiscalError(ErrorCode::InvalidParam, "имя ККТ");
    return std::make_unique<Register>(
        Register::Options{RegistersFolder() / name, RegisterClock(), Durable().load()});
}

} // namespace fiscal
