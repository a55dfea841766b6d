#pragma once
// The registry of the system: keys and values kept in a file store under the data root.
//
// Each root key is one text file "<root>/registry/<ROOT NAME>.reg", read again whenever another process
// has replaced it and written atomically (a new file renamed over the old one) under an exclusive lock,
// so that programs running side by side share it safely. Key and value names compare without regard to
// case and keep the case they were created with.
//
// Reads behave as the class library's TRegistry, because callers tell the cases apart:
//   - a key that does not exist: OpenKey / OpenKeyReadOnly return false;
//   - a value that does not exist: ReadInteger, ReadBool, ReadFloat, ReadDateTime and ReadBinaryData raise
//     ERegistryValueMissing "Failed to get data for 'NAME'"; ReadString returns an empty text;
//   - a value of another type: ERegistryTypeError "Invalid data type for 'NAME'".
// Writes to a key opened read-only raise ERegistryException "Failed to set data for 'NAME'".
// Without an open key, values are read and written on the root key itself.

#include "rtl/DateTime.h"
#include "rtl/Exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace os {

using HKEY = std::uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

// "HKEY_LOCAL_MACHINE" for HKEY_LOCAL_MACHINE; the root key of a name ("HKLM" and the long form).
std::string RootKeyName(HKEY root);
bool RootKeyFromName(const std::string& name, HKEY& root);

// Backslash escapes that keep a text on one line of a text file: \\ \n \r \t; with `quoted` also \" and
// the other control characters as \xHH (the quoted texts of the registry file). Other bytes (UTF-8) stay.
std::string EscapeLine(std::string_view text, bool quoted = false);

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
    TRegDataType RegData = TRegDataType::rdUnknown;
    int DataSize = 0;
};

class ERegistryException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Reading a value that does not exist.
class ERegistryValueMissing : public ERegistryException {
public:
    using ERegistryException::ERegistryException;
};

// Reading a value as a type it does not have.
class ERegistryTypeError : public ERegistryException {
public:
    using ERegistryException::ERegistryException;
};

class TRegistry {
public:
    // Root key HKEY_CURRENT_USER, as the class library's registry object starts.
    TRegistry();
    explicit TRegistry(HKEY root);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return root_; }
    // Changing the root closes the open key.
    void SetRootKey(HKEY root);

    // Key paths are relative to the open key unless they start with "\".
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    bool CreateKey(const std::string& key);
    bool KeyExists(const std::string& key);
    // Deletes the key with everything under it; false when it does not exist.
    bool DeleteKey(const std::string& key);
    void CloseKey();

    // The open key's path from the root ("SOFTWARE\CORVALT\MAIN"), empty when none is open.
    const std::string& CurrentPath() const { return path_; }
    bool HasCurrentKey() const { return open_; }
    bool ReadOnly() const { return readOnly_; }

    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);
    bool GetDataInfo(const std::string& name, TRegDataInfo& info);
    TRegDataType GetDataType(const std::string& name);
    // -1 when the value does not exist.
    int GetDataSize(const std::string& name);

    std::string ReadString(const std::string& name);
    int ReadInteger(const std::string& name);
    bool ReadBool(const std::string& name);
    double ReadFloat(const std::string& name);
    // A date-time as the class library stores it: the 8-byte double of days since 30.12.1899, binary.
    rtl::TDateTime ReadDateTime(const std::string& name);
    std::vector<std::uint8_t> ReadBinaryData(const std::string& name);
    // Copies at most bufferSize bytes; a value larger than the buffer is a type error, as in the class
    // library. Returns the number of bytes copied.
    int ReadBinaryData(const std::string& name, void* buffer, int bufferSize);

    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteBool(const std::string& name, bool value);
    void WriteFloat(const std::string& name, double value);
    void WriteDateTime(const std::string& name, rtl::TDateTime value);
    void WriteBinaryData(const std::string& name, const void* data, int size);

    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();
    bool HasSubKeys();

private:
    std::string Resolve(const std::string& key) const;
    void RequireWritable(const std::string& name) const;

    HKEY root_;
    std::string path_;
    bool open_ = false;
    bool readOnly_ = false;
};

} // namespace os
