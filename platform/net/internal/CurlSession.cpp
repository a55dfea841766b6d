/*
 * One libcurl easy handle is driven through a multi handle, so that this code can apply its own
 * idle time-out and keep a connection between transfers. The caller runs Prepare, adds options of
 * its own, calls Perform and, on a failure code, Throw. During the transfer DebugCallback collects
 * the server's lines and notes each sign of activity, which the loop in Perform measures against
 * the time-outs. The lines and time-out flags stay until the next Perform, since Throw chooses the
 * exception type from them.
 */
#include "net/internal/CurlSession.h"

#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>

namespace net::detail {

namespace {
// libcurl's global set-up runs once per process, before the first handle is made. If it throws,
// the flag stays unset and the next session tries again.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw ENetError("The network library cannot start");
    });
}
// TLS writes to a peer that has closed raise SIGPIPE, which would end the process. During a transfer the
// signal is blocked on the calling thread; one raised meanwhile is taken off before the mask is restored.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~SigpipeGuard() {
        // If the caller had already blocked SIGPIPE, the mask needs no restoring, and a pending
        // signal may be the caller's own, so it is left.
        if (sigismember(&old_, SIGPIPE)) return;
        timespec zero{0, 0};
        sigset_t pending;
        // The zero time-out makes sigtimedwait return at once, and the bound keeps the destructor
        // from looping forever if the signal keeps being raised.
        for (int i = 0; i < 16; ++i) {
            sigemptyset(&pending);
            if (sigpending(&pending) != 0 || !sigismember(&pending, SIGPIPE)) break;
            sigtimedwait(&set_, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t set_;
    sigset_t old_;
};

} // namespace

CurlSession::CurlSession() {
    GlobalInit();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    // A constructor that throws gets no destructor call, so whichever handle was made is released
    // here.
    if (!easy_ || !multi_) {
        if (easy_) curl_easy_cleanup(easy_);
        if (multi_) curl_multi_cleanup(multi_);
        throw ENetError("The network library cannot create a connection handle");
    }
}

CurlSession::~CurlSession() {
    SigpipeGuard sigpipe;
    curl_easy_cleanup(easy_);
    curl_multi_cleanup(multi_);
}

void CurlSession::Close() {
    // The multi handle owns the connection cache: a fresh one forgets the kept connection, and the old one
    // says goodbye (QUIT) as it closes it.
    CURLM* fresh = curl_multi_init();
    // The replacement is made first, so multi_ is never null; if that fails, the old handle stays
    // in use with its connection.
    if (!fresh) return;
    SigpipeGuard sigpipe;
    curl_multi_cleanup(multi_);
    multi_ = fresh;
}

void CurlSession::Prepare(int connectTimeoutMs, int readTimeoutMs, const TlsSettings& tls,
                          const char* protocols) {
    // The reset drops every option of the previous transfer but not the connections, which the
    // multi handle holds. Options set before this call are lost.
    curl_easy_reset(easy_);
    // Zero would mean libcurl's long default for the connect time-out, so zero and negative values
    // become 1 ms.
    connectTimeoutMs_ = connectTimeoutMs > 0 ? connectTimeoutMs : 1;
    readTimeoutMs_ = readTimeoutMs > 0 ? readTimeoutMs : 1;
    // Cleared so that ErrorText cannot report the message of an earlier transfer. libcurl writes
    // into this member directly, without a copy.
    errorBuffer_[0] = '\0';
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Keeps libcurl from using signals for its time-outs, which would disturb other threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
    // The asterisk matches every host, so proxy settings from the environment are not used either.
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs_));
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    // Needed even when nobody logs: libcurl calls the debug function only in verbose mode, and the
    // reply lines and the activity clock depend on it.
    curl_easy_setopt(easy_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, &CurlSession::DebugCallback);
    curl_easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CurlSession::PrereqCallback);
    curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
    // The highest protocol version both ends support.
    curl_easy_setopt(easy_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_DEFAULT));
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, tls.verifyPeer ? 1L : 0L);
    // The value 2 demands that the certificate names the host. The check is dropped along with
    // peer verification, whatever verifyHost says.
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, tls.verifyPeer && tls.verifyHost ? 2L : 0L);
    if (!tls.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, tls.caFile.c_str());
}

void CurlSession::Touch() {
    lastActivity_ = std::chrono::steady_clock::now();
}

// Runs once the connection is ready, new or reused, just before the request. From here the idle
// limit applies in place of the connect limit.
int CurlSession::PrereqCallback(void* self, char*, char*, int, int) {
    auto* session = static_cast<CurlSession*>(self);
    session->armed_ = true;
    session->Touch();
    return CURL_PREREQFUNC_OK;
}

int CurlSession::DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* selfPtr) try {
    auto* self = static_cast<CurlSession*>(selfPtr);
    std::string_view text(data, size);
    switch (type) {
    case CURLINFO_HEADER_IN: {
        self->armed_ = true;
        self->Touch();
        // A reply may arrive in pieces, so text waits here until its line feed comes: "250 O" and
        // then "K\r\n" are stored as one line, "250 OK".
        self->pendingIn_.append(text);
        std::size_t nl;
        while ((nl = self->pendingIn_.find('\n')) != std::string::npos) {
            std::string line = self->pendingIn_.substr(0, nl);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            self->pendingIn_.erase(0, nl + 1);
            self->received_.push_back(line);
            self->Log("< " + line);
        }
        break;
    }
    case CURLINFO_HEADER_OUT: {
        self->Touch();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t nl = text.find('\n', start);
            std::size_t end = nl == std::string_view::npos ? text.size() : nl;
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty()) self->Log("> " + std::string(line));
            start = end + 1;
        }
        break;
    }
    case CURLINFO_DATA_IN:
    case CURLINFO_SSL_DATA_IN:
        // Raw TLS bytes count as activity but do not arm the read time-out, so a handshake stays
        // under the connect limit.
        if (type == CURLINFO_DATA_IN) self->armed_ = true;
        self->Touch();
        break;
    case CURLINFO_DATA_OUT:
    case CURLINFO_SSL_DATA_OUT:
        self->Touch();
        break;
    case CURLINFO_TEXT: {
        std::string line(text);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        self->Log("* " + line);
        break;
    }
    default:
        break;
    }
    return 0;
} catch (...) {
    return 0;
}

void CurlSession::Log(const std::string& line) const {
    if (!OnLog) return;
    // Called from inside libcurl: nothing may escape through its C frames.
    try {
        OnLog(masker_.Mask(line));
    } catch (...) {
    }
}

// Runs the prepared transfer to its end on the calling thread and returns libcurl's result, or a
// time-out found here. Each round lets libcurl work, looks for the final result, checks the limit
// in force and then sleeps until there is traffic or the wait is over.
CURLcode CurlSession::Perform() {
    using clock = std::chrono::steady_clock;
    SigpipeGuard sigpipe;
    received_.clear();
    pendingIn_.clear();
    armed_ = false;
    readTimedOut_ = false;
    connectTimedOut_ = false;
    auto start = clock::now();
    lastActivity_ = start;
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    bool finished = false;
    for (;;) {
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi_, &running);
        if (mc != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        // The outcome of a transfer comes only through this queue; curl_multi_perform itself
        // reports just the state of the multi handle.
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_) {
                result = msg->data.result;
                finished = true;
            }
        }
        if (finished || running == 0) break;
        auto now = clock::now();
        long long remaining;
        if (armed_) {
            // The limit is on silence, not on total time, so a long transfer may go on while data
            // flows. With 60000 ms allowed and the last activity 59950 ms ago, 50 ms remain.
            remaining = readTimeoutMs_ -
                        std::chrono::duration_cast<std::chrono::milliseconds>(now - lastActivity_).count();
            if (remaining <= 0) {
                readTimedOut_ = true;
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        } else {
            // Before the peer answers, libcurl's connect time-out rules; this guards the protocol greeting.
            remaining = static_cast<long long>(connectTimeoutMs_) + readTimeoutMs_ -
                        std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
            if (remaining <= 0) {
                connectTimedOut_ = true;
                result = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        }
        // Waits of at most 100 ms bring the loop back to its time checks regularly; network
        // activity ends a wait sooner.
        int wait = static_cast<int>(remaining < 100 ? remaining : 100);
        if (wait < 1) wait = 1;
        curl_multi_poll(multi_, nullptr, 0, wait, nullptr);
    }
    // Done on every way out of the loop, as the handle must be free before the next Perform can
    // add it again.
    curl_multi_remove_handle(multi_, easy_);
    // A last line that came without a line feed is still kept as a reply.
    if (!pendingIn_.empty()) {
        received_.push_back(pendingIn_);
        pendingIn_.clear();
    }
    // A time-out reported by libcurl itself is counted as a connect time-out, so that Throw raises
    // the matching type.
    if (result == CURLE_OPERATION_TIMEDOUT && !readTimedOut_) connectTimedOut_ = true;
    return result;
}

std::string CurlSession::ErrorText(CURLcode code) const {
    // The buffer holds the detailed message of this transfer; when libcurl left it empty, the
    // general text for the code is used.
    std::string text = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return masker_.Mask(text);
}

int CurlSession::LastReplyCode() const {
    return ReplyCode(0);
}

// Searches from the newest line back. With "550 No such user" followed by "221 Bye", a minimum of
// 400 gives 550 and a minimum of 0 gives 221. POP3 answers such as "+OK" have no code, so they
// lead to 0.
int CurlSession::ReplyCode(int atLeast) const {
    for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
        const std::string& line = *it;
        if (line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && line[1] >= '0' && line[1] <= '9' &&
            line[2] >= '0' && line[2] <= '9') {
            int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            if (code >= atLeast) return code;
        }
    }
    return 0;
}

std::string CurlSession::LastReplyLine() const {
    return received_.empty() ? std::string() : masker_.Mask(received_.back());
}

// Does not return. Time-outs come first because the flags tell the two kinds apart, while the code
// is the same for both. The other types follow from the code, and the reply is looked at last, so
// a refused login is an EAuthenticationError even when the server gave a number.
void CurlSession::Throw(CURLcode code, const std::string& maskedUrl, const std::string& what, int replyCode) {
    std::string prefix = what.empty() ? std::string() : what + ": ";
    std::string where = maskedUrl.empty() ? std::string() : " (" + maskedUrl + ")";
    if (readTimedOut_)
        throw EIdReadTimeout(
            prefix + "Read timed out after " + std::to_string(readTimeoutMs_) + " ms" + where, maskedUrl);
    if (connectTimedOut_ || code == CURLE_OPERATION_TIMEDOUT)
        throw EIdConnectTimeout(prefix + "Connect timed out after " + std::to_string(connectTimeoutMs_) +
                                    " ms" + where,
                                maskedUrl);
    std::string reason = ErrorText(code);
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_USE_SSL_FAILED:
        throw ETlsError(prefix + "TLS failed: " + reason + where, maskedUrl);
    case CURLE_LOGIN_DENIED:
        throw EAuthenticationError(prefix + "Authentication failed: " + reason + where, maskedUrl);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        throw ENetError(prefix + "Could not connect: " + reason + where, maskedUrl);
    default:
        break;
    }
    // The refusing reply: the last one of 400 or more (a QUIT after the failure answers 221).
    int reply = replyCode >= 0 ? replyCode : ReplyCode(400);
    if (reply >= 400) throw EReplyError(prefix + reason + where, maskedUrl, reply);
    throw ENetError(prefix + reason + where, maskedUrl);
}

} // namespace net::detail
