/*
 * Carries out FTP operations through one libcurl session that is kept between calls. Each
 * operation builds a URL, calls Prepare to fill the masker and set the common options, adds its
 * own options and ends in Run, which performs the request, records the reply code and reports a
 * failure. The current directory is kept on this side as a path and goes into the URLs of the
 * operations after login. Data moves through the Source and Sink callbacks, backed by a file or by
 * memory.
 */
#include "net/TIdFTP.h"

#include "net/NetError.h"
#include "net/internal/CurlSession.h"
#include "net/internal/Text.h"

#include <cstdio>
#include <filesystem>

namespace net {

namespace {

// Refuses names before they reach a URL or a command. A CR or LF would end the FTP command line
// and start another one. With allowSlash off the name must be a single component, so separators,
// "." and ".." are refused too; ChangeDir passes true, as it takes paths.
void CheckName(const std::string& name, bool allowSlash) {
    bool bad = name.empty() || name.find_first_of(allowSlash ? "\r\n" : "\r\n/\\") != std::string::npos ||
               name.find('\0') != std::string::npos || (!allowSlash && (name == "." || name == ".."));
    if (bad) throw ENetError("Invalid FTP name \"" + name.substr(0, 80) + "\"");
}

// "a/b" -> "a/b" with every segment percent-encoded; a leading "/" becomes "%2F" (an absolute path).
std::string EncodePath(const std::string& path) {
    std::string out;
    std::size_t i = 0;
    if (!path.empty() && path.front() == '/') {
        out = "%2F";
        i = 1;
    }
    while (i < path.size()) {
        std::size_t slash = path.find('/', i);
        if (slash == std::string::npos) slash = path.size();
        // Each segment gets a closing "/", so that a file name can be appended: "a/b" gives
        // "a/b/", "/x" gives "%2Fx/", and an empty path stays empty. Doubled slashes leave no
        // empty segment.
        if (slash > i) out += detail::PercentEncode(std::string_view(path).substr(i, slash - i)) + "/";
        i = slash + 1;
    }
    return out;
}

// What an upload reads from: the open file if there is one, else the bytes from offset on. It
// borrows both, so they must last until Run returns.
struct Source {
    std::FILE* file = nullptr;
    std::string_view bytes;
    std::size_t offset = 0;
};

size_t FtpReadCallback(char* buffer, size_t size, size_t count, void* user) {
    auto* source = static_cast<Source*>(user);
    if (source->file) return std::fread(buffer, 1, size * count, source->file);
    // Hands out no more than is left; 0 tells libcurl that the upload is complete. Ten bytes
    // through a buffer of four go as 4, 4, 2, 0.
    std::size_t n = std::min(size * count, source->bytes.size() - source->offset);
    std::copy_n(source->bytes.data() + source->offset, n, buffer);
    source->offset += n;
    return n;
}

struct Sink {
    std::FILE* file = nullptr;
    std::string bytes;
};

// An exception must not pass through libcurl's C code, so it is caught here. A count smaller than
// the one offered makes libcurl stop with a write error; a short fwrite, as on a full disk, has
// the same effect.
size_t FtpWriteCallback(char* data, size_t size, size_t count, void* user) try {
    auto* sink = static_cast<Sink*>(user);
    if (sink->file) return std::fwrite(data, 1, size * count, sink->file);
    sink->bytes.append(data, size * count);
    return size * count;
} catch (...) {
    return 0;
}

} // namespace

// CurlSession is only declared in the header, so the constructor, destructor and moves are defined
// here, where it is complete. A moved-from client has no session, and its operations must not be
// called.
TIdFTP::TIdFTP() : session_(std::make_unique<detail::CurlSession>()) {}
TIdFTP::~TIdFTP() = default;
TIdFTP::TIdFTP(TIdFTP&&) noexcept = default;
TIdFTP& TIdFTP::operator=(TIdFTP&&) noexcept = default;

std::string TIdFTP::BaseUrl() const {
    if (Host.empty() || Host.find_first_of("/@?# \r\n") != std::string::npos)
        throw ENetError("Invalid FTP host");
    std::string host = Host.find(':') != std::string::npos && Host.front() != '[' ? "[" + Host + "]" : Host;
    return std::string(UseTLS == TIdUseTLS::utUseImplicitTLS ? "ftps://" : "ftp://") + host + ":" +
           std::to_string(Port) + "/";
}

std::string TIdFTP::DirUrl() const {
    return BaseUrl() + EncodePath(currentDir_);
}

std::string TIdFTP::FileUrl(const std::string& name) const {
    CheckName(name, false);
    return DirUrl() + detail::PercentEncode(name);
}

void TIdFTP::Prepare(const std::string& url) {
    auto& session = *session_;
    session.OnLog = OnLog;
    // Refilled on each call, as Password is a public field and may have changed since the last
    // one.
    session.Masker().Clear();
    session.Masker().Add(Password);
    // Both are sent as command arguments, where a line break would begin a new command.
    if (Username.find_first_of("\r\n") != std::string::npos ||
        Password.find_first_of("\r\n") != std::string::npos)
        throw ENetError("Invalid FTP user name or password");
    detail::TlsSettings tls;
    tls.verifyPeer = VerifyPeer;
    tls.caFile = CaFile;
    session.Prepare(ConnectTimeout, TransferTimeout, tls, "ftp,ftps");
    CURL* easy = session.Easy();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_USERNAME, Username.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, Password.c_str());
    // libcurl tries EPSV first by default; with that off, passive mode goes straight to PASV. The
    // "-" below selects active mode with the machine's default address.
    curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 0L);
    if (!Passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
    if (UseTLS == TIdUseTLS::utUseRequireTLS)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (UseTLS == TIdUseTLS::utUseExplicitTLS)
        curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    // libcurl takes seconds here, so milliseconds are rounded up: 1500 gives 2. Zero and negative
    // values become one second.
    long seconds = (TransferTimeout + 999) / 1000;
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds > 0 ? seconds : 1L);
}

void TIdFTP::Run(const std::string& what, const std::string& url) {
    CURLcode code = session_->Perform();
    // Stored before the error test, so the server's code can also be read after a failure.
    lastReplyCode_ = session_->LastReplyCode();
    if (code != CURLE_OK) {
        if (session_->ReadTimedOut() || session_->ConnectTimedOut()) {
            // A connection left in the middle of a command cannot be used again.
            session_->Close();
            connected_ = false;
        }
        session_->Throw(code, session_->Masker().Mask(url), what);
    }
}

void TIdFTP::Connect() {
    std::string url = BaseUrl();
    Prepare(url);
    // Without a body there is no transfer: libcurl connects, logs in and stops.
    curl_easy_setopt(session_->Easy(), CURLOPT_NOBODY, 1L);
    Run("FTP connect", url);
    connected_ = true;
    currentDir_.clear();
}

void TIdFTP::Disconnect() {
    session_->Close();
    connected_ = false;
    currentDir_.clear();
}

// Works out the new path as text, then has the server confirm it. From "a/b", "../c" becomes
// "a/c"; "/x/./y/" becomes "/x/y"; a ".." with nothing left to drop is ignored. An empty result
// means the login directory.
void TIdFTP::ChangeDir(const std::string& directory) {
    CheckName(directory, true);
    std::string target;
    std::vector<std::string> segments;
    bool absolute = directory.front() == '/';
    auto push = [&](const std::string& path) {
        std::size_t i = 0;
        while (i <= path.size()) {
            std::size_t slash = path.find('/', i);
            if (slash == std::string::npos) slash = path.size();
            std::string seg = path.substr(i, slash - i);
            if (seg == "..") {
                if (!segments.empty()) segments.pop_back();
            } else if (!seg.empty() && seg != ".") {
                segments.push_back(seg);
            }
            i = slash + 1;
        }
    };
    // The result is absolute if the argument is, or if a relative argument starts from an absolute
    // directory; without this the leading "/" would be lost when the segments are joined.
    bool base = absolute || (!currentDir_.empty() && currentDir_.front() == '/');
    if (!absolute) push(currentDir_);
    push(directory);
    for (const auto& s : segments)
        target += (target.empty() && !base ? "" : "/") + s;
    if (base && target.empty()) target = "/";
    std::string previous = currentDir_;
    // DirUrl reads currentDir_, so it is set before the request and put back if anything throws.
    currentDir_ = target;
    std::string url = DirUrl();
    try {
        Prepare(url);
        curl_easy_setopt(session_->Easy(), CURLOPT_NOBODY, 1L);
        Run("FTP change directory", url);
    } catch (...) {
        currentDir_ = previous;
        throw;
    }
}

void TIdFTP::Put(const std::string& localFile, const std::string& remoteName) {
    std::FILE* file = std::fopen(localFile.c_str(), "rb");
    if (!file) throw ENetError("Cannot open file \"" + localFile + "\" for upload");
    Source source{file, {}, 0};
    // FileUrl is called inside the block so that a refused name also closes the file. No size is
    // set here, so the upload runs until the callback returns 0.
    try {
        std::string url = FileUrl(remoteName);
        Prepare(url);
        CURL* easy = session_->Easy();
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &FtpReadCallback);
        curl_easy_setopt(easy, CURLOPT_READDATA, &source);
        Run("FTP upload", url);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
}

void TIdFTP::PutBytes(std::string_view bytes, const std::string& remoteName) {
    Source source{nullptr, bytes, 0};
    std::string url = FileUrl(remoteName);
    Prepare(url);
    CURL* easy = session_->Easy();
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &FtpReadCallback);
    curl_easy_setopt(easy, CURLOPT_READDATA, &source);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    Run("FTP upload", url);
}

void TIdFTP::Get(const std::string& remoteName, const std::string& localFile) {
    // Built before the file is opened, so that a refused name creates nothing on disk.
    std::string url = FileUrl(remoteName);
    std::string partial = localFile + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) throw ENetError("Cannot create file \"" + localFile + "\" for download");
    Sink sink{file, {}};
    try {
        Prepare(url);
        CURL* easy = session_->Easy();
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpWriteCallback);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
        Run("FTP download", url);
    } catch (...) {
        std::fclose(file);
        std::remove(partial.c_str());
        throw;
    }
    // Closing flushes what stdio still buffers, so a full disk may show up only here.
    if (std::fclose(file) != 0) {
        std::remove(partial.c_str());
        throw ENetError("Cannot write file \"" + localFile + "\"");
    }
    std::error_code ec;
    // The ".part" file lies beside the target, so the rename stays in one directory; it replaces
    // an existing file.
    std::filesystem::rename(partial, localFile, ec);
    if (ec) {
        std::remove(partial.c_str());
        throw ENetError("Cannot write file \"" + localFile + "\": " + ec.message());
    }
}

std::string TIdFTP::GetBytes(const std::string& remoteName) {
    std::string url = FileUrl(remoteName);
    Sink sink;
    Prepare(url);
    CURL* easy = session_->Easy();
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpWriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    Run("FTP download", url);
    // bytes is a member, so without std::move it would be copied.
    return std::move(sink.bytes);
}

void TIdFTP::MakeDir(const std::string& name) {
    CheckName(name, false);
    std::string url = DirUrl();
    Prepare(url);
    CURL* easy = session_->Easy();
    // The name goes into the command unencoded, so CheckName above is what keeps line breaks out.
    // libcurl keeps only a pointer to the list: it must live until Run returns, and the option is
    // cleared before the list is freed so that the session holds no stale pointer.
    curl_slist* commands = curl_slist_append(nullptr, ("MKD " + name).c_str());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_QUOTE, commands);
    try {
        Run("FTP make directory", url);
    } catch (...) {
        curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(commands);
        throw;
    }
    curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
}

void TIdFTP::Delete(const std::string& name) {
    CheckName(name, false);
    std::string url = DirUrl();
    Prepare(url);
    CURL* easy = session_->Easy();
    // Same ownership as in MakeDir: the list is freed on both paths, after the option is cleared.
    curl_slist* commands = curl_slist_append(nullptr, ("DELE " + name).c_str());
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_QUOTE, commands);
    try {
        Run("FTP delete", url);
    } catch (...) {
        curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(commands);
        throw;
    }
    curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
}

std::vector<std::string> TIdFTP::List() {
    std::string url = DirUrl();
    Sink sink;
    Prepare(url);
    CURL* easy = session_->Easy();
    curl_easy_setopt(easy, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FtpWriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    Run("FTP list", url);
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < sink.bytes.size()) {
        // Takes lines ending in LF or CRLF, and a last one without an end: "a\r\nb" gives "a" and
        // "b". An empty reply gives an empty vector.
        std::size_t nl = sink.bytes.find('\n', i);
        if (nl == std::string::npos) nl = sink.bytes.size();
        std::string line = sink.bytes.substr(i, nl - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
        i = nl + 1;
    }
    return names;
}

} // namespace net
