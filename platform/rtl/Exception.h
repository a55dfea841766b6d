#pragma once
// The exception classes of the run-time library. Every error the system raises derives from rtl::Exception.

#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    ~Exception() override;

    const std::string& Message() const noexcept { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Conversions of text to numbers and dates that fail.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Variant operations that fail.
class EVariantError : public Exception {
public:
    using Exception::Exception;
};

// A variant that cannot be converted to the requested type.
class EVariantTypeCastError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

// A variant value that does not fit the requested type (a double too large for an integer).
class EVariantOverflowError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

// An operation that variants of these kinds do not support (adding an array).
class EVariantInvalidOpError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

// Arithmetic errors: integer and currency overflow, division by zero.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

class EOverflow : public EMathError {
public:
    using EMathError::EMathError;
};

class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
};

class EInvalidOp : public EMathError {
public:
    using EMathError::EMathError;
};

// Failures of data access: connections, queries, datasets, fields.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// An error raised by an automation object, with its source and error code (an HRESULT).
class EOleException : public Exception {
public:
    EOleException(std::string message, int errorCode, std::string source = {}, std::string helpFile = {},
                  int helpContext = 0);

    int ErrorCode() const noexcept { return errorCode_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& HelpFile() const noexcept { return helpFile_; }
    int HelpContext() const noexcept { return helpContext_; }

private:
    int errorCode_;
    std::string source_;
    std::string helpFile_;
    int helpContext_;
};

// The silent exception: breaks off an operation without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    using Exception::Exception;
};

// Index and argument errors of lists and strings.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// String lists: index out of bounds, duplicates, changes of a sorted list.
class EStringListError : public EListError {
public:
    using EListError::EListError;
};

class EArgumentException : public Exception {
public:
    using Exception::Exception;
};

// Streams and files.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A failed call of the operating system, with its error code (errno on Linux).
class EOSError : public Exception {
public:
    EOSError(std::string message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    int ErrorCode() const noexcept { return errorCode_; }

private:
    int errorCode_;
};

// Input and output errors of files, with the system's error code.
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    int ErrorCode() const noexcept { return errorCode_; }

private:
    int errorCode_;
};

// Integer range errors.
class EIntError : public Exception {
public:
    using Exception::Exception;
};

class ERangeError : public EIntError {
public:
    using EIntError::EIntError;
};

class EIntOverflow : public EIntError {
public:
    using EIntError::EIntError;
};

// A cast of an object or interface to a type it does not have.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};

// Text that is not valid in the expected encoding.
class EEncodingError : public Exception {
public:
    using Exception::Exception;
};

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

class ENotImplemented : public Exception {
public:
    using Exception::Exception;
};

} // namespace rtl
