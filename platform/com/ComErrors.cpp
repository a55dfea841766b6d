/*
 * Supplies the message text for automation error codes and throws them as EOleException. Both
 * raising functions end in the same exception type; the shorter one takes its message from
 * ErrorText.
 */
#include "com/ComErrors.h"

#include <cstdio>

namespace com {

std::string ErrorText(int code) {
    switch (code) {
    case S_OK:
        return "The operation completed successfully.";
    case DISP_E_UNKNOWNNAME:
        return "Unknown name.";
    case DISP_E_MEMBERNOTFOUND:
        return "Member not found.";
    case DISP_E_BADPARAMCOUNT:
        return "Invalid number of parameters.";
    case DISP_E_TYPEMISMATCH:
        return "Type mismatch.";
    case DISP_E_EXCEPTION:
        return "Exception occurred.";
    case CO_E_CLASSSTRING:
        return "Invalid class string";
    case REGDB_E_CLASSNOTREG:
        return "Class not registered";
    case E_UNEXPECTED:
        return "Catastrophic failure";
    case E_NOTIMPL:
        return "Not implemented";
    case E_FAIL:
        return "Unspecified error";
    case E_INVALIDARG:
        return "The parameter is incorrect.";
    case E_ACCESSDENIED:
        return "Access is denied.";
    case CO_E_OBJNOTCONNECTED:
        return "Object is not connected to server";
    case RPC_E_DISCONNECTED:
        return "The object invoked has disconnected from its clients.";
    case RPC_S_SERVER_UNAVAILABLE:
        return "The RPC server is unavailable.";
    case RPC_S_SERVER_TOO_BUSY:
        return "The RPC server is too busy to complete this operation.";
    default: {
        char buf[48];
        // The cast gives %X the unsigned argument it requires. For example, 0x80004002 has no case
        // above and becomes "OLE error 80004002".
        std::snprintf(buf, sizeof buf, "OLE error %08X", static_cast<unsigned>(code));
        return buf;
    }
    }
}

// With two arguments the second is the source, and the message comes from the code; a custom
// message needs the three-argument form, even if its source is empty.
void RaiseOleError(int code, std::string_view source) {
    throw rtl::EOleException(ErrorText(code), code, std::string(source));
}

void RaiseOleError(int code, std::string message, std::string_view source) {
    throw rtl::EOleException(std::move(message), code, std::string(source));
}

} // namespace com
