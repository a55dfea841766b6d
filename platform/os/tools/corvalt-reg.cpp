// corvalt-reg: the registry of the system from the command line (what an administrator would do with
// the registry editor).
//
//   corvalt-reg [--root DIR] list   KEY                      subkeys and values of KEY
//   corvalt-reg [--root DIR] get    KEY NAME                 prints the value
//   corvalt-reg [--root DIR] set    KEY NAME TYPE VALUE      TYPE: string, expand, integer, binary (hex)
//   corvalt-reg [--root DIR] delete KEY [NAME]               deletes a value, or the key with its subkeys
//
// KEY starts with its root: HKLM\SOFTWARE\CORVALT\MAIN (or HKEY_LOCAL_MACHINE\..., HKCU, HKCR, HKU).
// Exit codes: 0 done, 1 no such key or value, 2 usage error, 3 other failure.

#include "os/Paths.h"
#include "os/TRegistry.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Returns the exit code for a usage error, so a caller can write return Usage() and end with
// status 2.
int Usage() {
    std::cerr << "usage: corvalt-reg [--root DIR] list KEY\n"
                 "       corvalt-reg [--root DIR] get KEY NAME\n"
                 "       corvalt-reg [--root DIR] set KEY NAME string|expand|integer|binary VALUE\n"
                 "       corvalt-reg [--root DIR] delete KEY [NAME]\n";
    return 2;
}

// Cuts at the first backslash: HKLM\SOFTWARE\T gives the root name HKLM and the key SOFTWARE\T.
// Without a backslash the whole text is the root name and key is empty. key is set even when the
// root name is unknown, so the result has to be tested first.
bool SplitKey(const std::string& full, os::HKEY& root, std::string& key) {
    const auto sep = full.find('\\');
    const std::string rootName = full.substr(0, sep);
    key = sep == std::string::npos ? "" : full.substr(sep + 1);
    return os::RootKeyFromName(rootName, root);
}

// The high half of the byte comes first, so 79 is written as 4f; ParseHex reads the pairs in the
// same order.
std::string Hex(const std::vector<std::uint8_t>& data) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Takes digits of either letter case without separators; empty text succeeds with no bytes. After
// a bad digit out keeps the pairs read so far, so a caller must not use it when the result is
// false.
bool ParseHex(const std::string& text, std::vector<std::uint8_t>& out) {
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// These are the TYPE words that the set command takes, so a type shown by list can be passed back;
// unknown has no counterpart there.
const char* TypeName(os::TRegDataType t) {
    switch (t) {
    case os::TRegDataType::rdString:
        return "string";
    case os::TRegDataType::rdExpandString:
        return "expand";
    case os::TRegDataType::rdInteger:
        return "integer";
    case os::TRegDataType::rdBinary:
        return "binary";
    default:
        return "unknown";
    }
}

// A type that is neither text nor integer is read as bytes and shown in hex, so an unknown type is
// not refused here.
std::string ValueText(os::TRegistry& reg, const std::string& name) {
    switch (reg.GetDataType(name)) {
    case os::TRegDataType::rdString:
    case os::TRegDataType::rdExpandString:
        return reg.ReadString(name);
    case os::TRegDataType::rdInteger:
        return std::to_string(reg.ReadInteger(name));
    default:
        return Hex(reg.ReadBinaryData(name));
    }
}

// Takes args by value because the --root pair is cut off the front; after that args[0] is the
// command and args[1] the key in both forms. Each command also tests its argument count, and a
// wrong count falls through to the usage text at the end.
int Run(std::vector<std::string> args) {
    if (args.size() >= 2 && args[0] == "--root") {
        os::SetDataRoot(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() < 2) return Usage();
    const std::string command = args[0];
    // Has no value yet: SplitKey sets it, and the failure branch returns before it is used.
    os::HKEY root;
    std::string key;
    if (!SplitKey(args[1], root, key)) {
        std::cerr << "corvalt-reg: unknown root key in \"" << args[1] << "\"\n";
        return 2;
    }
    os::TRegistry reg(root);
    if (command == "list" && args.size() == 2) {
        if (!reg.OpenKeyReadOnly(key)) {
            std::cerr << "corvalt-reg: no key " << args[1] << "\n";
            return 1;
        }
        for (const auto& k : reg.GetKeyNames())
            std::cout << "[" << k << "]\n";
        for (const auto& v : reg.GetValueNames()) {
            std::cout << v << "\t" << TypeName(reg.GetDataType(v)) << "\t" << ValueText(reg, v) << "\n";
        }
        return 0;
    }
    if (command == "get" && args.size() == 3) {
        if (!reg.OpenKeyReadOnly(key)) {
            std::cerr << "corvalt-reg: no key " << args[1] << "\n";
            return 1;
        }
        // Asked before reading, so a missing value ends with status 1 and a message of its own.
        if (!reg.ValueExists(args[2])) {
            std::cerr << "corvalt-reg: no value " << args[2] << "\n";
            return 1;
        }
        std::cout << ValueText(reg, args[2]) << "\n";
        return 0;
    }
    if (command == "set" && args.size() == 5) {
        if (!reg.OpenKey(key, true)) return 3;
        const std::string& name = args[2];
        const std::string& type = args[3];
        const std::string& value = args[4];
        if (type == "string") {
            reg.WriteString(name, value);
        } else if (type == "expand") {
            reg.WriteExpandString(name, value);
        } else if (type == "integer") {
            std::size_t used = 0;
            long long n = 0;
            try {
                n = std::stoll(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // used has to reach the end of the text, so 12x is refused: stoll stops after 2 of its
            // 3 characters. The range test must come before the cast to int: 2147483648 fits n but
            // not a 32-bit value.
            if (used != value.size() || n < INT32_MIN || n > INT32_MAX) {
                std::cerr << "corvalt-reg: not an integer: " << value << "\n";
                return 2;
            }
            reg.WriteInteger(name, static_cast<int>(n));
        } else if (type == "binary") {
            std::vector<std::uint8_t> data;
            if (!ParseHex(value, data)) {
                std::cerr << "corvalt-reg: not hexadecimal bytes: " << value << "\n";
                return 2;
            }
            reg.WriteBinaryData(name, data.data(), static_cast<int>(data.size()));
        } else {
            return Usage();
        }
        return 0;
    }
    if (command == "delete" && (args.size() == 2 || args.size() == 3)) {
        // Without a name the key itself is deleted and need not be opened. With a name, a key that
        // does not open gives the same status 1 as a value that cannot be deleted.
        if (args.size() == 2) return reg.DeleteKey(key) ? 0 : 1;
        if (!reg.OpenKey(key, false)) return 1;
        return reg.DeleteValue(args[2]) ? 0 : 1;
    }
    return Usage();
}

} // namespace

// Exceptions thrown by the registry calls end here as status 3. argv[0] is left out, so Run sees
// the arguments alone.
int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "corvalt-reg: " << e.what() << "\n";
        return 3;
    }
}
