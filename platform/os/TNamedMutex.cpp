/*
 * Maps a mutex name to a file in the "locks" folder and tries once, without waiting, to take an
 * exclusive flock on it. The constructor settles ownership for the life of the object: a loser
 * stays a loser even after the holder has gone, and must build a new object to try again.
 */
#include "os/TNamedMutex.h"

#include "os/Paths.h"
#include "rtl/Exception.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

// "Global\App" becomes "Global%5CApp.lock". The percent sign is itself encoded, so two different
// names never share a file.
std::string TNamedMutex::FileNameOf(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out + ".lock";
}

TNamedMutex::TNamedMutex(const std::string& name) : name_(name) {
    const auto folder = DataRoot() / "locks";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto file = folder / FileNameOf(name);
    // Close-on-exec keeps a program started from this one from inheriting the descriptor and
    // holding the lock on.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    if (fd_ < 0)
        throw rtl::EOSError("Cannot open the lock " + file.string() + ": " + std::strerror(errno), errno);
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        owned_ = true;
        // The holder's process id, for an administrator who looks.
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) == 0) {
            [[maybe_unused]] const ssize_t n = ::pwrite(fd_, pid.data(), pid.size(), 0);
        }
    } else if (errno != EWOULDBLOCK) {
        // Saved first, since close may change errno.
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        throw rtl::EOSError("Cannot lock " + file.string() + ": " + std::strerror(e), e);
    }
}

TNamedMutex::~TNamedMutex() {
    if (fd_ >= 0) {
        if (owned_) ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace os
