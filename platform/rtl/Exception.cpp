/*
 * Defines the base exception's constructor and destructor and the automation error's constructor;
 * texts arrive by value and are moved into the members.
 */
#include "rtl/Exception.h"

namespace rtl {

Exception::Exception(std::string message) : message_(std::move(message)) {}
Exception::~Exception() = default;

EOleException::EOleException(std::string message, int errorCode, std::string source, std::string helpFile,
                             int helpContext)
    : Exception(std::move(message)), errorCode_(errorCode), source_(std::move(source)),
      helpFile_(std::move(helpFile)), helpContext_(helpContext) {}

} // namespace rtl
