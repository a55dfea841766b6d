#pragma once
// Private: one libcurl easy handle driven through a multi handle, so that the read time-out is an
// inactivity limit in milliseconds (libcurl's own limits are whole seconds). Included by .cpp files only.

#include "net/NetError.h"
#include "net/SecretMask.h"

#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <string>
#include <vector>

namespace net::detail {

// TLS settings shared by the clients.
struct TlsSettings {
    bool verifyPeer = true;
    bool verifyHost = true;
    std::string caFile;
};

class CurlSession {
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    // Resets every option and sets the common ones: no proxy, no signals, time-outs, logging, TLS.
    void Prepare(int connectTimeoutMs, int readTimeoutMs, const TlsSettings& tls, const char* protocols);
    CURL* Easy() const { return easy_; }
    // Runs the prepared transfer. A time-out of ours aborts it and gives CURLE_OPERATION_TIMEDOUT with
    // ReadTimedOut() or ConnectTimedOut() set.
    CURLcode Perform();
    bool ReadTimedOut() const { return readTimedOut_; }
    bool ConnectTimedOut() const { return connectTimedOut_; }
    // libcurl's detailed error text of the last transfer (masked), or its generic text for the code.
    std::string ErrorText(CURLcode code) const;
    // Throws the error that matches a failed transfer; replyCode is the peer's last reply code, if any.
    [[noreturn]] void Throw(CURLcode code, const std::string& maskedUrl, const std::string& what,
                            int replyCode = -1);
    // Drops the connection that the handle keeps (the next transfer connects anew).
    void Close();

    // Protocol reply lines received during the last transfer (SMTP, POP3, FTP replies; HTTP header lines).
    const std::vector<std::string>& ReceivedLines() const { return received_; }
    // The code of the last numeric reply line (SMTP, FTP), 0 when none.
    int LastReplyCode() const;
    // The code of the last reply line whose code is at least atLeast, 0 when none.
    int ReplyCode(int atLeast) const;
    std::string LastReplyLine() const;

    TSecretMasker& Masker() { return masker_; }
    std::function<void(const std::string&)> OnLog;
    void Log(const std::string& line) const;

private:
    static int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* self);
    static int PrereqCallback(void* self, char*, char*, int, int);
    void Touch();

    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    TSecretMasker masker_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    int connectTimeoutMs_ = 0;
    int readTimeoutMs_ = 0;
    bool armed_ = false;
    bool readTimedOut_ = false;
    bool connectTimedOut_ = false;
    std::chrono::steady_clock::time_point lastActivity_;
    std::vector<std::string> received_;
    std::string pendingIn_;
};

} // namespace net::detail
