/*
 * Builds the network exceptions in layers: the message goes down to rtl::Exception, ENetError
 * keeps the URL, and the derived types add a numeric code and, for HTTP, the response texts.
 */
#include "net/NetError.h"

namespace net {

ENetError::ENetError(std::string message, std::string url)
    : rtl::Exception(std::move(message)), url_(std::move(url)) {}
ENetError::~ENetError() = default;

// Strings are taken by value and moved on, so temporaries are not copied.
EIdHTTPProtocolException::EIdHTTPProtocolException(std::string message, std::string url, int errorCode,
                                                   std::string responseText, std::string errorMessage)
    : ENetError(std::move(message), std::move(url)), errorCode_(errorCode),
      responseText_(std::move(responseText)), errorMessage_(std::move(errorMessage)) {}
EIdHTTPProtocolException::~EIdHTTPProtocolException() = default;

EReplyError::EReplyError(std::string message, std::string url, int replyCode)
    : ENetError(std::move(message), std::move(url)), replyCode_(replyCode) {}

} // namespace net
