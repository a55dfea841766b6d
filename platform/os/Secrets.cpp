/*
 * Encrypts and decrypts short texts with a key kept in a file under the data root. Protect and
 * Unprotect share one byte layout (nonce, cipher text, tag) and one associated text, so a change
 * to either side must be matched in the other and makes stored texts unreadable. Both fetch the
 * key through MachineKey on each call, with nothing cached, so switching the data root also
 * switches the key.
 */
#include "os/Secrets.h"

#include "os/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr std::string_view kPrefix = "CVS1:";
constexpr std::size_t kKeySize = 32;
// Nonce and tag add 28 bytes: a 5-byte text becomes 33 bytes, 44 Base64 characters, and 49 with
// the prefix.
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// Covered by the tag but not stored in the output. The calls pass sizeof minus one to leave out
// the closing zero.
constexpr unsigned char kAad[] = "corvalt secret v1";

// Returns false only when the file cannot be opened, which MachineKey takes as a sign to make a
// key. A file of the wrong length throws instead, so a damaged key is not silently replaced.
bool ReadExactly(const fs::path& file, std::vector<unsigned char>& out, std::size_t size) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // One byte more than wanted, so that a file that is too long shows up: for size 32, a longer
    // file brings done to 33.
    out.assign(size + 1, 0);
    std::size_t done = 0;
    for (;;) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
        if (done == out.size()) break;
    }
    ::close(fd);
    if (done != size) throw ESecretError("The machine key " + file.string() + " is damaged");
    out.resize(size);
    return true;
}

std::vector<unsigned char> MachineKey() {
    const fs::path file = MachineKeyFile();
    std::vector<unsigned char> key;
    if (ReadExactly(file, key, kKeySize)) return key;

    key.assign(kKeySize, 0);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        throw ESecretError("No random numbers for the machine key");
    // Written to a private temporary file, then linked in place: of two programs that make a key at once,
    // one wins and the other takes the winner's key.
    const std::string temp = file.string() + ".new." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw rtl::EOSError("Cannot create the machine key: " + std::string(std::strerror(errno)), errno);
    // The data is flushed before the link below, so the final name does not appear on a
    // half-written key.
    const bool written =
        ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        throw ESecretError("Cannot write the machine key");
    }
    // link fails with EEXIST when the name is taken, whereas a rename would replace a key that may
    // already have encrypted something.
    const int linked = ::link(temp.c_str(), file.c_str());
    // Kept now because the unlink that follows may change errno.
    const int linkError = errno;
    ::unlink(temp.c_str());
    if (linked != 0) {
        if (linkError != EEXIST) {
            throw rtl::EOSError("Cannot create the machine key: " + std::string(std::strerror(linkError)),
                                linkError);
        }
        // Another program was first: the key made here is dropped and the stored one is read into
        // its place.
        if (!ReadExactly(file, key, kKeySize)) throw ESecretError("The machine key cannot be read");
    }
    return key;
}

// Frees the context on every way out, including the throws. A failed allocation leaves null, which
// the callers test first.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

std::string Base64Encode(const std::vector<unsigned char>& data) {
    // Four characters for each started group of three bytes, plus one for the closing zero that
    // EVP_EncodeBlock writes; the resize cuts that off again.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                  static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

bool Base64Decode(std::string_view text, std::vector<unsigned char>& out) {
    if (text.size() % 4 != 0) return false;
    // Checked here because EVP_DecodeBlock itself skips white space around the text.
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return false;
    }
    out.assign(text.size() / 4 * 3 + 1, 0);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return false;
    std::size_t size = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (!text.empty() && text.back() == '=') --size;
    // "QQ==" decodes to three bytes, and the two padding signs bring the size down to one.
    if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
    out.resize(size);
    return true;
}

} // namespace

// Creates the folder and sets its mode on each call, but not the key file, which may not exist
// yet.
fs::path MachineKeyFile() {
    const fs::path folder = DataRoot() / "keys";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) throw rtl::EOSError("Cannot create " + folder.string() + ": " + ec.message(), ec.value());
    }
    ::chmod(folder.c_str(), 0700);
    return folder / "machine.key";
}

bool IsProtected(std::string_view text) {
    return text.substr(0, kPrefix.size()) == kPrefix;
}

std::string Protect(std::string_view plainText) {
    const std::vector<unsigned char> key = MachineKey();
    // One buffer for the whole result: the nonce is drawn into its start, and the cipher text and
    // tag are written behind it.
    std::vector<unsigned char> out(kNonceSize + plainText.size() + kTagSize);
    if (RAND_bytes(out.data(), kNonceSize) != 1) throw ESecretError("No random numbers for the nonce");
    CipherCtx c;
    int len = 0;
    // The cipher is chosen first without key or nonce, because the nonce length must be set before
    // the nonce is given.
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), out.data()) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &len, kAad, sizeof kAad - 1) == 1;
    // An empty text skips this step and still gets a nonce and a tag.
    if (ok && !plainText.empty()) {
        ok = EVP_EncryptUpdate(c.ctx, out.data() + kNonceSize, &len,
                               reinterpret_cast<const unsigned char*>(plainText.data()),
                               static_cast<int>(plainText.size())) == 1;
    }
    // The tag can be fetched only after the final step has completed it.
    ok = ok && EVP_EncryptFinal_ex(c.ctx, out.data() + kNonceSize + plainText.size(), &len) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize,
                             out.data() + kNonceSize + plainText.size()) == 1;
    if (!ok) throw ESecretError("Encryption failed");
    return std::string(kPrefix) + Base64Encode(out);
}

std::string Unprotect(std::string_view protectedText) {
    std::vector<unsigned char> in;
    // The length test also keeps the subtraction for size below from wrapping around.
    if (!IsProtected(protectedText) || !Base64Decode(protectedText.substr(kPrefix.size()), in) ||
        in.size() < kNonceSize + kTagSize) {
        throw ESecretError("The protected text is not valid");
    }
    const std::vector<unsigned char> key = MachineKey();
    const std::size_t size = in.size() - kNonceSize - kTagSize;
    std::string plain(size, '\0');
    CipherCtx c;
    int len = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), in.data()) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &len, kAad, sizeof kAad - 1) == 1;
    if (ok && size > 0) {
        ok = EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                               in.data() + kNonceSize, static_cast<int>(size)) == 1;
    }
    // The final step compares the tag, so it must be set before. Until that succeeds the contents
    // of plain are unverified, which is why they are returned only after the check.
    ok = ok &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, in.data() + kNonceSize + size) == 1 &&
         EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + size, &len) == 1;
    if (!ok) throw ESecretError("The protected text was changed or belongs to another machine");
    return plain;
}

} // namespace os
