/*
 * Stores each root key as one text file in the "registry" folder and serves reads from parsed
 * copies in memory. A read takes a Snapshot, an unchanging tree that is parsed again only when the
 * file's stamp differs. A write goes through Modify, which copies the current tree, changes the
 * copy, replaces the file and then puts the new tree in the cache, holding a lock file against
 * other programs and g_storeMutex against other threads. Keys and values are looked up by folded
 * name, while the spelling they were created with is kept beside it for display. TRegistry itself
 * holds only a root, a current path and two flags, so each call sees the latest stored state.
 */
#include "os/TRegistry.h"

#include "os/Paths.h"
#include "os/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

// One value; type tells which of text, integer and data counts, and the others stay at their
// defaults.
struct RegValue {
    std::string name;
    TRegDataType type = TRegDataType::rdUnknown;
    std::string text;               // rdString, rdExpandString
    std::int32_t integer = 0;       // rdInteger
    std::vector<std::uint8_t> data; // rdBinary

    int DataSize() const {
        switch (type) {
        case TRegDataType::rdString:
        case TRegDataType::rdExpandString:
            // Counts the terminating null as Windows does, so "abc" has size 4 and an empty string
            // size 1.
            return static_cast<int>(text.size()) + 1;
        case TRegDataType::rdInteger:
            return 4;
        default:
            return static_cast<int>(data.size());
        }
    }
};

struct RegKey {
    std::string path;                       // as created
    std::map<std::string, RegValue> values; // by folded name
};

// Keys by folded path; "" is the root key and always exists.
using RegTree = std::map<std::string, RegKey>;

// Empty parts are dropped, so leading, trailing and doubled backslashes don't matter: "\A\\B\"
// gives A and B, and "" gives no parts, which stands for the root key.
std::vector<std::string> SplitKey(const std::string& key) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : key) {
        if (c == '\\') {
            if (!current.empty()) parts.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before the next part
            // is collected.
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

// Together with SplitKey this brings a path to its one normal form, which the folded map keys rely
// on.
std::string JoinKey(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out.push_back('\\');
        out += p;
    }
    return out;
}

// ---- the file format -----------------------------------------------------------------------------------

std::string Quote(const std::string& s) {
    return "\"" + EscapeLine(s, true) + "\"";
}

// Gives 0 to 15, or -1 for any other character, which the callers turn into a "damaged" error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Cuts one line of the file into words and quoted strings. Every method moves pos_ forward, so
// they have to be called in the order in which the fields stand in the line. The line is held by
// reference and must outlive the reader.
class LineReader {
public:
    LineReader(const std::string& line, const std::string& file, int number)
        : line_(line), file_(file), number_(number) {}

    [[noreturn]] void Fail() const {
        throw ERegistryException("The registry file " + file_ + " is damaged at line " +
                                 std::to_string(number_));
    }
    void SkipBlanks() {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
            ++pos_;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ >= line_.size();
    }
    // Never returns an empty word: at the end of the line it fails, so callers may look at the
    // first character without a check.
    std::string Word() {
        SkipBlanks();
        const std::size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t')
            ++pos_;
        if (start == pos_) Fail();
        return line_.substr(start, pos_ - start);
    }
    // Reads back what Quote wrote. Both the opening and the closing quotation mark are required,
    // and a line that ends inside the string or within an escape is damaged.
    std::string Quoted() {
        SkipBlanks();
        if (pos_ >= line_.size() || line_[pos_] != '"') Fail();
        ++pos_;
        std::string out;
        while (pos_ < line_.size() && line_[pos_] != '"') {
            char c = line_[pos_++];
            if (c == '\\') {
                if (pos_ >= line_.size()) Fail();
                const char e = line_[pos_++];
                switch (e) {
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'x': {
                    // Both digits must still be in the line. For "\x1f" hi is 1 and lo is 15,
                    // which gives 31.
                    if (pos_ + 2 > line_.size()) Fail();
                    const int hi = HexDigit(line_[pos_]), lo = HexDigit(line_[pos_ + 1]);
                    if (hi < 0 || lo < 0) Fail();
                    out.push_back(static_cast<char>(hi * 16 + lo));
                    pos_ += 2;
                    break;
                }
                default:
                    // An escaped backslash or quotation mark stands for itself, as does any other
                    // character without a meaning of its own.
                    out.push_back(e);
                }
            } else {
                out.push_back(c);
            }
        }
        if (pos_ >= line_.size()) Fail();
        ++pos_;
        return out;
    }

private:
    const std::string& line_;
    std::string file_;
    int number_;
    std::size_t pos_ = 0;
};

// Builds the tree line by line: a "key" line chooses the current key, and the value lines after it
// go into that key. Values before the first "key" line belong to the root key. A line that can't
// be read raises an exception with its number, so a damaged file is never loaded in part.
RegTree ParseTree(const std::string& text, const std::string& file) {
    RegTree tree;
    tree[""].path = "";
    // The pointer stays valid while further keys are added, because a std::map doesn't move its
    // elements.
    RegKey* current = &tree[""];
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        LineReader r(line, file, number);
        if (r.AtEnd()) continue;
        const std::string kind = r.Word();
        if (kind[0] == '#') continue;
        if (kind == "key") {
            const std::string path = JoinKey(SplitKey(r.Quoted()));
            // A key that appears twice is merged into one entry; the later line sets the spelling.
            RegKey& k = tree[detail::FoldCase(path)];
            k.path = path;
            current = &k;
        } else if (kind == "string" || kind == "expand" || kind == "integer" || kind == "binary") {
            RegValue v;
            v.name = r.Quoted();
            if (kind == "string" || kind == "expand") {
                v.type = kind == "string" ? TRegDataType::rdString : TRegDataType::rdExpandString;
                v.text = r.Quoted();
            } else if (kind == "integer") {
                v.type = TRegDataType::rdInteger;
                const std::string w = r.Word();
                char* end = nullptr;
                errno = 0;
                const long long n = std::strtoll(w.c_str(), &end, 10);
                // Refuses overflow, trailing characters ("12x") and numbers outside 32 bits, so
                // the cast below loses nothing.
                if (errno || *end || n < INT32_MIN || n > INT32_MAX) r.Fail();
                v.integer = static_cast<std::int32_t>(n);
            } else {
                v.type = TRegDataType::rdBinary;
                // Empty binary data is written with no digits after the name, so the end of the
                // line is valid here.
                if (!r.AtEnd()) {
                    const std::string w = r.Word();
                    // Each byte takes two digits: "0aff" gives 10 and 255.
                    if (w.size() % 2) r.Fail();
                    for (std::size_t i = 0; i < w.size(); i += 2) {
                        const int hi = HexDigit(w[i]), lo = HexDigit(w[i + 1]);
                        if (hi < 0 || lo < 0) r.Fail();
                        v.data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
                    }
                }
            }
            if (!r.AtEnd()) r.Fail();
            current->values[detail::FoldCase(v.name)] = std::move(v);
        } else {
            r.Fail();
        }
    }
    // Every key's parents exist.
    std::vector<std::pair<std::string, std::string>> missing;
    // For a lone key "A\B\C" this notes "A\B" and then "A". They are collected first and added
    // afterwards, so the tree isn't changed while it is walked. A parent noted twice does no harm,
    // as the second pass sets the same entry again.
    for (const auto& [folded, key] : tree) {
        auto parts = SplitKey(key.path);
        while (parts.size() > 1) {
            parts.pop_back();
            const std::string p = JoinKey(parts);
            if (!tree.count(detail::FoldCase(p))) missing.emplace_back(detail::FoldCase(p), p);
        }
    }
    for (auto& [folded, path] : missing)
        tree[folded].path = path;
    return tree;
}

// Writes the form that ParseTree reads. The map order puts the root key first and makes the output
// the same for the same tree.
std::string FormatTree(const RegTree& tree, HKEY root) {
    std::string out = "# corvalt registry: " + RootKeyName(root) + "\n";
    static const char* hex = "0123456789abcdef";
    for (const auto& [folded, key] : tree) {
        // The root key gets a line of its own only when it has values; ParseTree creates it in any
        // case.
        if (!folded.empty() || !key.values.empty()) out += "key " + Quote(key.path) + "\n";
        for (const auto& [vf, v] : key.values) {
            switch (v.type) {
            case TRegDataType::rdString:
                out += "  string " + Quote(v.name) + " " + Quote(v.text);
                break;
            case TRegDataType::rdExpandString:
                out += "  expand " + Quote(v.name) + " " + Quote(v.text);
                break;
            case TRegDataType::rdInteger:
                out += "  integer " + Quote(v.name) + " " + std::to_string(v.integer);
                break;
            default:
                out += "  binary " + Quote(v.name);
                if (!v.data.empty()) {
                    out.push_back(' ');
                    for (std::uint8_t b : v.data) {
                        out.push_back(hex[b >> 4]);
                        out.push_back(hex[b & 15]);
                    }
                }
            }
            out.push_back('\n');
        }
    }
    return out;
}

// ---- the store ------------------------------------------------------------------------------------------

struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    long long mtime = 0;
    bool exists = false;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const fs::path& file) {
    struct stat st {};
    FileStamp s;
    if (::stat(file.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    // Whole nanoseconds, so that two writes within one second can be told apart where the file
    // system records them.
    s.mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<const RegTree> tree;
};

// Guards the map from Cache and its entries. The trees are never changed once they are in there,
// so a reader needs the mutex only to fetch the pointer.
std::mutex g_storeMutex;
std::map<std::string, CacheEntry>& Cache() {
    static std::map<std::string, CacheEntry> cache;
    return cache;
}

fs::path RegistryFolder() {
    const fs::path folder = DataRoot() / "registry";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        // An error isn't reported here; it comes up when a file in the folder is opened.
        fs::create_directories(folder, ec);
        ::chmod(folder.c_str(), 0750);
    }
    return folder;
}

fs::path FileOf(HKEY root) {
    return RegistryFolder() / (RootKeyName(root) + ".reg");
}

// The caller must hold g_storeMutex. Returns the cached tree while the stamp still matches,
// otherwise reads the file again. If reading or parsing throws, the entry keeps its former stamp
// and tree, so the next call tries again.
std::shared_ptr<const RegTree> LoadLocked(const fs::path& file) {
    auto& entry = Cache()[file.string()];
    // Taken before the file is read. If another program replaces the file in between, the entry
    // carries the older stamp and the next call reads once more, instead of keeping old contents
    // under a new stamp.
    const FileStamp stamp = StampOf(file);
    if (entry.tree && entry.stamp == stamp) return entry.tree;
    std::shared_ptr<RegTree> tree;
    if (!stamp.exists) {
        tree = std::make_shared<RegTree>();
        (*tree)[""].path = "";
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw ERegistryException("Cannot read the registry file " + file.string());
        std::ostringstream text;
        text << in.rdbuf();
        tree = std::make_shared<RegTree>(ParseTree(text.str(), file.string()));
    }
    entry.stamp = stamp;
    entry.tree = tree;
    return tree;
}

// Takes no file lock: the file is only ever replaced as a whole by a rename, so a reader finds
// either the old contents or the new. The result stays valid and unchanged for as long as the
// caller keeps the pointer, even if Modify stores a newer tree meanwhile.
std::shared_ptr<const RegTree> Snapshot(HKEY root) {
    const fs::path file = FileOf(root);
    std::lock_guard lock(g_storeMutex);
    return LoadLocked(file);
}

// Holds an exclusive lock on a file for the life of the object and, unlike TNamedMutex, waits
// until it is free. Each object opens the file itself, so flock also keeps two threads of one
// program apart.
class FileLock {
public:
    explicit FileLock(const fs::path& file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        if (fd_ < 0) throw rtl::EOSError("Cannot open " + file.string() + ": " + std::strerror(errno), errno);
        while (::flock(fd_, LOCK_EX) != 0) {
            // A signal may interrupt the wait, which is then simply taken up again.
            if (errno != EINTR) {
                const int e = errno;
                ::close(fd_);
                throw rtl::EOSError("Cannot lock " + file.string() + ": " + std::strerror(e), e);
            }
        }
    }
    ~FileLock() {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Writes a temporary file beside the target, flushes it and renames it over the target. The flush
// comes before the rename so that the name isn't given to data still waiting to be written. When a
// write or the rename fails, the temporary file is removed, the old file stays and an exception is
// thrown.
void WriteAtomically(const fs::path& file, const std::string& text) {
    std::ostringstream name;
    name << file.string() << ".tmp." << ::getpid() << "."
         << std::hash<std::thread::id>{}(std::this_thread::get_id());
    const std::string temp = name.str();
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    if (fd < 0) throw rtl::EOSError("Cannot write " + temp + ": " + std::strerror(errno), errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            throw rtl::EOSError("Cannot write " + temp + ": " + std::strerror(e), e);
        }
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        throw rtl::EOSError("Cannot replace " + file.string() + ": " + std::strerror(e), e);
    }
}

// Applies change to the current contents under the lock of the store and writes the result; change
// returns false when it changed nothing.
bool Modify(HKEY root, const std::function<bool(RegTree&)>& change) {
    const fs::path file = FileOf(root);
    // One lock file serves all roots. It is separate from the data files because those are
    // replaced: a lock on a data file would stay with the old inode and not stop a program that
    // opens the new one. It is taken before the mutex, so that waiting for another program doesn't
    // hold up readers in this one.
    FileLock lock(RegistryFolder() / ".lock");
    std::lock_guard guard(g_storeMutex);
    // Loaded under both locks, so changes that other programs have written are included and not
    // overwritten.
    RegTree tree = *LoadLocked(file);
    if (!change(tree)) return false;
    WriteAtomically(file, FormatTree(tree, root));
    auto& entry = Cache()[file.string()];
    // Still under the file lock, so the stamp belongs to the file just written and the next read
    // needs no parsing.
    entry.stamp = StampOf(file);
    entry.tree = std::make_shared<const RegTree>(std::move(tree));
    return true;
}

// Walks the path from the top and adds each level that isn't there. An empty path adds nothing, as
// the root key exists in every tree.
void EnsureKey(RegTree& tree, const std::string& path) {
    std::vector<std::string> parts = SplitKey(path);
    std::string display;
    std::vector<std::string> prefix;
    for (const std::string& part : parts) {
        prefix.push_back(part);
        const std::string folded = detail::FoldCase(JoinKey(prefix));
        auto it = tree.find(folded);
        if (it == tree.end()) {
            RegKey k;
            k.path = display.empty() ? part : display + "\\" + part;
            it = tree.emplace(folded, std::move(k)).first;
        }
        // Carries the stored spelling down. If "Software" exists, then "SOFTWARE\App" creates
        // "Software\App", so children show their parent as it was first written.
        display = it->second.path;
    }
}

// Creates the key (and the keys above it) in the store unless it is there.
void StoreKey(HKEY root, const std::string& path) {
    Modify(root, [&](RegTree& t) {
        // Returning false spares rewriting the file for a key that exists.
        if (t.count(detail::FoldCase(path))) return false;
        EnsureKey(t, path);
        return true;
    });
}

// Null when the key or the value is missing. The pointer leads into the tree, so callers keep
// their snapshot in a variable for as long as they use it.
const RegValue* FindValue(const RegTree& tree, const std::string& path, const std::string& name) {
    auto k = tree.find(detail::FoldCase(path));
    if (k == tree.end()) return nullptr;
    auto v = k->second.values.find(detail::FoldCase(name));
    return v == k->second.values.end() ? nullptr : &v->second;
}

[[noreturn]] void ValueMissing(const std::string& name) {
    throw ERegistryValueMissing("Failed to get data for '" + name + "'");
}
[[noreturn]] void WrongType(const std::string& name) {
    throw ERegistryTypeError("Invalid data type for '" + name + "'");
}

} // namespace

// Keeps a text on one line. The quoted form is the one LineReader::Quoted reverses; the unquoted
// form leaves quotation marks and the remaining control characters as they are.
std::string EscapeLine(std::string_view text, bool quoted) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned, so bytes from 0x80 up aren't taken for control characters and UTF-8 text
    // passes through unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            if (quoted) {
                out += "\\\"";
                break;
            }
            out.push_back(static_cast<char>(c));
            break;
        default:
            if (quoted && (c < 0x20 || c == 0x7F)) {
                static const char* hex = "0123456789abcdef";
                out += "\\x";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out;
}

// Also serves as the check of a root key, since it throws for an unknown one.
std::string RootKeyName(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS:
        return "HKEY_USERS";
    default:
        throw ERegistryException("Unknown root key " + std::to_string(root));
    }
}

// Takes the full name or the short form in any case, such as "HKLM". root is left alone when the
// name is unknown.
bool RootKeyFromName(const std::string& name, HKEY& root) {
    const std::string n = detail::FoldCase(name);
    if (n == "hkey_classes_root" || n == "hkcr")
        root = HKEY_CLASSES_ROOT;
    else if (n == "hkey_current_user" || n == "hkcu")
        root = HKEY_CURRENT_USER;
    else if (n == "hkey_local_machine" || n == "hklm")
        root = HKEY_LOCAL_MACHINE;
    else if (n == "hkey_users" || n == "hku")
        root = HKEY_USERS;
    else
        return false;
    return true;
}

TRegistry::TRegistry() : root_(HKEY_CURRENT_USER) {}
TRegistry::TRegistry(HKEY root) : root_(root) {
    // Called only for its exception on an unknown root.
    RootKeyName(root);
}
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
    // Checked first, so an unknown root leaves the object with its old root and open key.
    RootKeyName(root);
    // The current path belongs to the old root and would mean another key under the new one.
    CloseKey();
    root_ = root;
}

// A leading backslash starts at the root key; any other name is taken below the open key. With
// "Software" open, "App" gives "Software\App" and "\App" gives "App". Opening one key after
// another without CloseKey therefore goes deeper each time.
std::string TRegistry::Resolve(const std::string& key) const {
    const bool absolute = !key.empty() && key[0] == '\\';
    std::vector<std::string> parts;
    if (!absolute && open_) parts = SplitKey(path_);
    for (auto& p : SplitKey(key))
        parts.push_back(std::move(p));
    return JoinKey(parts);
}

// On failure the key that was open before stays open. On success path_ takes the stored spelling,
// which may differ in case from the one asked for.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    const std::string path = Resolve(key);
    auto tree = Snapshot(root_);
    auto it = tree->find(detail::FoldCase(path));
    if (it == tree->end()) {
        if (!canCreate) return false;
        StoreKey(root_, path);
        tree = Snapshot(root_);
        it = tree->find(detail::FoldCase(path));
        // Another program may have deleted the key between the two steps.
        if (it == tree->end()) return false;
    }
    path_ = it->second.path;
    open_ = true;
    readOnly_ = false;
    return true;
}

// Sets the flag that RequireWritable tests, so writing and deleting values is refused until the
// key is closed or opened again with OpenKey.
bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    const std::string path = Resolve(key);
    auto tree = Snapshot(root_);
    auto it = tree->find(detail::FoldCase(path));
    if (it == tree->end()) return false;
    path_ = it->second.path;
    open_ = true;
    readOnly_ = true;
    return true;
}

bool TRegistry::CreateKey(const std::string& key) {
    const std::string path = Resolve(key);
    // The root key is always there.
    if (path.empty()) return true;
    StoreKey(root_, path);
    return true;
}

bool TRegistry::KeyExists(const std::string& key) {
    return Snapshot(root_)->count(detail::FoldCase(Resolve(key))) > 0;
}

// Removes the key with everything below it. The root key can't be deleted, and the file isn't
// rewritten when nothing matched.
bool TRegistry::DeleteKey(const std::string& key) {
    const std::string folded = detail::FoldCase(Resolve(key));
    if (folded.empty()) return false;
    bool found = false;
    Modify(root_, [&](RegTree& t) {
        for (auto it = t.begin(); it != t.end();) {
            // The added backslash limits the match to real subkeys: deleting "soft" removes
            // "soft\a" but not "software".
            if (it->first == folded || it->first.rfind(folded + "\\", 0) == 0) {
                it = t.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        return found;
    });
    // The open key was the deleted one or lay below it, so the object goes back to having no key
    // open.
    if (found && open_ &&
        (detail::FoldCase(path_) == folded || detail::FoldCase(path_).rfind(folded + "\\", 0) == 0)) {
        CloseKey();
    }
    return found;
}

void TRegistry::CloseKey() {
    path_.clear();
    open_ = false;
    readOnly_ = false;
}

bool TRegistry::ValueExists(const std::string& name) {
    return FindValue(*Snapshot(root_), path_, name) != nullptr;
}

// False when the key or the value doesn't exist; the file is then left untouched.
bool TRegistry::DeleteValue(const std::string& name) {
    RequireWritable(name);
    const std::string key = detail::FoldCase(path_);
    return Modify(root_, [&](RegTree& t) {
        auto k = t.find(key);
        return k != t.end() && k->second.values.erase(detail::FoldCase(name)) > 0;
    });
}

bool TRegistry::GetDataInfo(const std::string& name, TRegDataInfo& info) {
    auto tree = Snapshot(root_);
    const RegValue* v = FindValue(*tree, path_, name);
    if (!v) {
        info = TRegDataInfo{};
        return false;
    }
    info.RegData = v->type;
    info.DataSize = v->DataSize();
    return true;
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
    TRegDataInfo info;
    GetDataInfo(name, info);
    return info.RegData;
}

// Gives -1 for a missing value, which sets it apart from empty binary data with size 0.
int TRegistry::GetDataSize(const std::string& name) {
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.DataSize : -1;
}

// A missing value reads as an empty string here, whereas ReadInteger, ReadFloat and ReadBinaryData
// throw. Use ValueExists to tell missing from empty.
std::string TRegistry::ReadString(const std::string& name) {
    auto tree = Snapshot(root_);
    const RegValue* v = FindValue(*tree, path_, name);
    if (!v) return {};
    if (v->type != TRegDataType::rdString && v->type != TRegDataType::rdExpandString) WrongType(name);
    return v->text;
}

int TRegistry::ReadInteger(const std::string& name) {
    auto tree = Snapshot(root_);
    const RegValue* v = FindValue(*tree, path_, name);
    if (!v) ValueMissing(name);
    if (v->type != TRegDataType::rdInteger) WrongType(name);
    return v->integer;
}

bool TRegistry::ReadBool(const std::string& name) {
    return ReadInteger(name) != 0;
}

double TRegistry::ReadFloat(const std::string& name) {
    double d = 0;
    auto tree = Snapshot(root_);
    const RegValue* v = FindValue(*tree, path_, name);
    if (!v) ValueMissing(name);
    // A float is stored as the raw bytes of a double, so binary data of any other length is
    // refused.
    if (v->type != TRegDataType::rdBinary || v->data.size() != sizeof d) WrongType(name);
    std::memcpy(&d, v->data.data(), sizeof d);
    return d;
}

rtl::TDateTime TRegistry::ReadDateTime(const std::string& name) {
    return rtl::TDateTime(ReadFloat(name));
}

std::vector<std::uint8_t> TRegistry::ReadBinaryData(const std::string& name) {
    auto tree = Snapshot(root_);
    const RegValue* v = FindValue(*tree, path_, name);
    if (!v) ValueMissing(name);
    if (v->type != TRegDataType::rdBinary && v->type != TRegDataType::rdUnknown) WrongType(name);
    return v->data;
}

// Copies all or nothing: a buffer that is too small raises the type error before anything is
// written to it. Returns the number of bytes copied.
int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufferSize) {
    const std::vector<std::uint8_t> data = ReadBinaryData(name);
    if (bufferSize < 0 || data.size() > static_cast<std::size_t>(bufferSize)) WrongType(name);
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return static_cast<int>(data.size());
}

void TRegistry::RequireWritable(const std::string& name) const {
    if (readOnly_) throw ERegistryException("Failed to set data for '" + name + "'");
}

namespace {
// Stores one value for the write methods, replacing its type and contents if the name exists. The
// key is created again if another program has deleted it since it was opened.
void Put(HKEY root, const std::string& path, RegValue value) {
    Modify(root, [&](RegTree& t) {
        EnsureKey(t, path);
        RegKey& k = t[detail::FoldCase(path)];
        const std::string folded = detail::FoldCase(value.name);
        auto existing = k.values.find(folded);
        if (existing != k.values.end()) value.name = existing->second.name; // keeps its first spelling
        // The name had to be settled before this move, which takes the value's contents.
        k.values[folded] = std::move(value);
        return true;
    });
}
} // namespace

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    RequireWritable(name);
    RegValue v;
    v.name = name;
    v.type = TRegDataType::rdString;
    v.text = value;
    Put(root_, path_, std::move(v));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
    RequireWritable(name);
    RegValue v;
    v.name = name;
    v.type = TRegDataType::rdExpandString;
    v.text = value;
    Put(root_, path_, std::move(v));
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    RequireWritable(name);
    RegValue v;
    v.name = name;
    v.type = TRegDataType::rdInteger;
    v.integer = value;
    Put(root_, path_, std::move(v));
}

void TRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteFloat(const std::string& name, double value) {
    // Goes in as binary data in the machine's own byte order, the form ReadFloat expects.
    WriteBinaryData(name, &value, sizeof value);
}

void TRegistry::WriteDateTime(const std::string& name, rtl::TDateTime value) {
    WriteFloat(name, value.Value());
}

void TRegistry::WriteBinaryData(const std::string& name, const void* data, int size) {
    RequireWritable(name);
    // Null is accepted only together with size 0, which stores an empty value.
    if (size < 0 || (size > 0 && !data)) throw ERegistryException("Failed to set data for '" + name + "'");
    RegValue v;
    v.name = name;
    v.type = TRegDataType::rdBinary;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    v.data.assign(bytes, bytes + size);
    Put(root_, path_, std::move(v));
}

// Lists the direct subkeys only, ordered by folded name, each with its last part in the stored
// spelling.
std::vector<std::string> TRegistry::GetKeyNames() {
    auto tree = Snapshot(root_);
    const std::string folded = detail::FoldCase(path_);
    const std::string prefix = folded.empty() ? "" : folded + "\\";
    std::vector<std::string> names;
    for (const auto& [f, key] : *tree) {
        // With "Software" open the prefix is "software\", 9 characters, and shorter or unrelated
        // names are passed over. With no key open it is empty, so only the root key itself is left
        // out.
        if (f.empty() || f.size() <= prefix.size() || f.compare(0, prefix.size(), prefix) != 0) continue;
        if (f.find('\\', prefix.size()) != std::string::npos) continue;
        const auto parts = SplitKey(key.path);
        names.push_back(parts.back());
    }
    return names;
}

// Gives the names as first written, in the order of their folded forms; the list is empty if the
// key has since been deleted.
std::vector<std::string> TRegistry::GetValueNames() {
    auto tree = Snapshot(root_);
    std::vector<std::string> names;
    auto k = tree->find(detail::FoldCase(path_));
    if (k != tree->end()) {
        for (const auto& [f, v] : k->second.values)
            names.push_back(v.name);
    }
    return names;
}

bool TRegistry::HasSubKeys() {
    return !GetKeyNames().empty();
}

} // namespace os
