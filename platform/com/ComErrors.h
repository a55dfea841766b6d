#pragma once
// Error codes (HRESULTs) of late-bound automation and the helpers that raise them as EOleException.

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Exception.h"

namespace com {

// HRESULT values as signed 32-bit integers (the form EOleException::ErrorCode carries).
constexpr int HResult(std::uint32_t value) {
    return static_cast<int>(value);
}

constexpr int S_OK = 0;
constexpr int E_UNEXPECTED = HResult(0x8000FFFFu);
constexpr int E_NOTIMPL = HResult(0x80004001u);
constexpr int E_FAIL = HResult(0x80004005u);
constexpr int E_INVALIDARG = HResult(0x80070057u);
constexpr int E_ACCESSDENIED = HResult(0x80070005u);
constexpr int DISP_E_UNKNOWNNAME = HResult(0x80020006u);
constexpr int DISP_E_MEMBERNOTFOUND = HResult(0x80020003u);
constexpr int DISP_E_BADPARAMCOUNT = HResult(0x8002000Eu);
constexpr int DISP_E_TYPEMISMATCH = HResult(0x80020005u);
constexpr int DISP_E_EXCEPTION = HResult(0x80020009u);
constexpr int CO_E_CLASSSTRING = HResult(0x800401F3u);
constexpr int REGDB_E_CLASSNOTREG = HResult(0x80040154u);
constexpr int CO_E_OBJNOTCONNECTED = HResult(0x800401FDu);
constexpr int RPC_E_DISCONNECTED = HResult(0x80010108u);
constexpr int RPC_S_SERVER_UNAVAILABLE = HResult(0x800706BAu);
constexpr int RPC_S_SERVER_TOO_BUSY = HResult(0x800706BBu);

// The system's message text of a code ("Unknown name.", "Member not found.", ...); a generic text for others.
std::string ErrorText(int code);

// Raises EOleException with the code's own text (or the given text) and the source.
[[noreturn]] void RaiseOleError(int code, std::string_view source = {});
[[noreturn]] void RaiseOleError(int code, std::string message, std::string_view source);

} // namespace com
