/*
 * Stores receipts whose database record is still owed as small text files, and runs their stored
 * SQL batches again. Add turns an entry into text through Format and puts it on disk. Pending
 * reads the folder back through Parse, and Find and Where filter what Pending returns, so the
 * folder is the journal's whole state and nothing is cached. RecordPendingReceipt joins the
 * journal to the database: it may ask ReceiptRecorded first, then runs the batch, and calls Remove
 * with the entry's id once the record exists.
 */
#include "common/kassa/ReceiptJournal.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/Guid.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace common {

namespace {

constexpr const char* kFolder = "C:\\CORVALT\\KKM\\UNRECORDED";
constexpr const char* kExtension = ".rcpt";

// Parse splits the text into lines, so a line break inside a batch has to become the two
// characters \n. The backslash is doubled so that a literal \n in a value does not come back as a
// line break.
std::string Escaped(const std::string& v) {
    std::string out;
    for (char c : v) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// An escape it does not know gives the second character itself, which is also how a doubled
// backslash becomes one. A lone backslash at the end is kept.
std::string Unescaped(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const char c = v[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

// The fields in the order they are written.
template <class Entry, class F>
void EachField(Entry& e, F f) {
    // Format and Parse share this list, so a new text field added here is both written and read.
    // The names are the keys in files already on disk: after renaming one, Parse would leave that
    // field empty for older entries.
    f("id", e.Id);
    f("source", e.Source);
    f("key", e.Key);
    f("what", e.What);
    f("kkm", e.IdKKM);
    f("serial", e.SNKKM);
    f("session", e.IdSession);
    f("number", e.Number);
    f("datetime", e.DateTime);
    f("paykinds", e.PayKinds);
    f("client", e.IdClient);
    f("document", e.DocumCode);
    f("batch", e.Batch);
}

// Takes over the descriptor and closes it on both paths, so the caller must not close it again.
// errno is copied first because close can overwrite it.
void SyncFd(int fd, const std::filesystem::path& what) {
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        throw rtl::Exception("Не удалось записать на диск " + what.string() + ": " + std::strerror(err));
    }
    ::close(fd);
}

// Makes a rename or a removal in the folder itself durable. It is best effort: a failure is not
// reported.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

TReceiptJournal::TReceiptJournal() : TReceiptJournal(os::MapPath(kFolder)) {}

TReceiptJournal::TReceiptJournal(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string TReceiptJournal::Format(const TUnrecordedReceipt& entry) {
    std::string out;
    EachField(entry, [&](const char* name, const std::string& value) { out += std::string(name) + "=" + Escaped(value) + "\n"; });
    // Must stay the last line. Parse takes a missing sum as the sign of an incomplete text, and a
    // field written after it would not be covered by that check.
    out += "sum=" + entry.Sum.ToString() + "\n";
    return out;
}

std::optional<TUnrecordedReceipt> TReceiptJournal::Parse(const std::string& text) {
    TUnrecordedReceipt e;
    std::istringstream in(text);
    std::string line;
    bool any = false, sum = false;
    while (std::getline(in, line)) {
        // Only the first equals sign separates, so "batch=set x=1" gives the name "batch" and the
        // value "set x=1".
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq);
        const std::string value = Unescaped(line.substr(eq + 1));
        if (name == "sum") {
            try {
                e.Sum = rtl::Currency::FromString(value);
                sum = true;
            } catch (const std::exception&) {
                return std::nullopt;
            }
            continue;
        }
        EachField(e, [&](const char* field, std::string& target) {
            if (name == field) {
                target = value;
                any = true;
            }
        });
    }
    // a file cut short (a crash while it was written under its temporary name) lacks its last line
    if (!any || !sum || e.Id.empty()) return std::nullopt;
    return e;
}

std::string TReceiptJournal::Add(TUnrecordedReceipt entry) {
    if (entry.Id.empty()) entry.Id = rtl::GUIDToStringNoBraces(rtl::CreateGUID());
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    // Both names lie in one folder, so the rename replaces the file in one step, and Pending
    // passes over the .tmp extension. An entry added with an id already in use replaces the older
    // file.
    const auto final = folder_ / (entry.Id + kExtension);
    const auto temporary = folder_ / (entry.Id + ".tmp");
    const std::string text = Format(entry);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
    if (fd < 0)
        throw rtl::Exception("Не удалось записать журнал незаписанных чеков " + temporary.string() + ": " +
                             std::strerror(errno));
    std::size_t done = 0;
    // write may take fewer bytes than asked or be interrupted by a signal, so it goes on from what
    // is done.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            throw rtl::Exception("Не удалось записать журнал незаписанных чеков: " + std::string(std::strerror(err)));
        }
        done += static_cast<std::size_t>(n);
    }
    // The content has to reach the disk before the rename, or a crash could leave the final name
    // on an incomplete file.
    SyncFd(fd, temporary);
    if (::rename(temporary.c_str(), final.c_str()) != 0)
        throw rtl::Exception("Не удалось записать журнал незаписанных чеков: " + std::string(std::strerror(errno)));
    SyncFolder(folder_);
    // The entry came by value, so an id created here is missing from the caller's copy; Remove
    // needs the returned one.
    return entry.Id;
}

bool TReceiptJournal::Remove(const std::string& id) {
    if (id.empty()) return false;
    const auto file = folder_ / (id + kExtension);
    if (::unlink(file.c_str()) != 0) return false;
    SyncFolder(folder_);
    return true;
}

// A missing folder sets ec and gives an empty list. Each call reads the files again.
std::vector<TUnrecordedReceipt> TReceiptJournal::Pending() const {
    std::vector<std::pair<std::filesystem::file_time_type, TUnrecordedReceipt>> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != kExtension) continue;
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) continue; // removed meanwhile
        std::ostringstream text;
        text << in.rdbuf();
        auto entry = Parse(text.str());
        if (!entry) continue;
        std::error_code tec;
        found.emplace_back(std::filesystem::last_write_time(it->path(), tec), std::move(*entry));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.Id < b.second.Id;
    });
    std::vector<TUnrecordedReceipt> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

std::optional<TUnrecordedReceipt> TReceiptJournal::Find(const std::string& id) const {
    for (auto& e : Pending())
        if (e.Id == id) return e;
    return std::nullopt;
}

std::vector<TUnrecordedReceipt> TReceiptJournal::Where(const std::function<bool(const TUnrecordedReceipt&)>& match) const {
    std::vector<TUnrecordedReceipt> out;
    for (auto& e : Pending())
        if (match(e)) out.push_back(std::move(e));
    return out;
}

std::string DescribeReceipt(const TUnrecordedReceipt& entry) {
    std::string text = "Чек №" + entry.Number;
    if (!entry.DateTime.empty()) text += " от " + entry.DateTime;
    text += " на сумму " + rtl::CurrToStrF(entry.Sum, 2, false, rtl::TFormatSettings::Russian());
    if (!entry.What.empty()) text += " (" + entry.What + ")";
    return text;
}

bool ReceiptRecorded(TmySQL_Work& sql, const TUnrecordedReceipt& entry) {
    // The session text "NULL" means no shift, and quoting it would only compare with that word.
    if (entry.Number.empty() || entry.IdSession.empty() || rtl::SameText(entry.IdSession, "NULL")) return false;
    data::TClientDataSet ds;
    sql.Errors().Clear();
    sql.OpenQuery("select count(*) from dbo.AA_MKASSA where idSession=" + rtl::QuotedStr(entry.IdSession) +
                      " and ncheck=" + rtl::QuotedStr(entry.Number),
                  "clReceiptRecorded", ds);
    // The count may be read only when the query succeeded and gave a row with a value.
    const bool known = sql.ErrorCount() == 0 && ds.Active() && !ds.Eof() && !ds.Fields()[0].IsNull();
    sql.Errors().Clear();
    return known && ds.Fields()[0].AsInteger() > 0;
}

bool RecordPendingReceipt(TmySQL_Work& sql, TReceiptJournal& journal, const TUnrecordedReceipt& entry,
                          const std::function<void(const std::string&)>& log, bool probeFirst) {
    // If another process has removed the entry meanwhile, nothing is logged, but the receipt still
    // counts as recorded.
    if (probeFirst && ReceiptRecorded(sql, entry)) {
        if (journal.Remove(entry.Id)) log(DescribeReceipt(entry) + " уже записан в базу");
        return true;
    }
    for (;;) {
        // Errors left from the previous attempt would make a successful one look failed.
        sql.Errors().Clear();
        sql.ExecSQL(entry.Batch);
        if (sql.ErrorCount() == 0) {
            journal.Remove(entry.Id);
            return true;
        }
        const std::string error = sql.GetErrorText();
        if (vcl::MessageDlg("Чек №" + entry.Number + " напечатан, но не записан в базу (" + entry.What + "): " +
                                error + " Повторить запись?",
                            vcl::mtError, vcl::mbYesNo) != vcl::mrYes) {
            // The entry stays in the journal, so it can be offered again later.
            log("Чек №" + entry.Number + " не записан в базу, запрос: " + entry.Batch);
            return false;
        }
    }
}

} // namespace common
