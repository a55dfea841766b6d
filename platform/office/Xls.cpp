// The .xls and .xlt reader (BIFF through FreeXL): sheet names and cell values; the cached results of
// formula cells and the merges from the records FreeXL leaves out.
#include "office/Workbook.h"
#include "office/XlsBiff.h"

#include "rtl/DateTime.h"

#include <freexl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace office {

namespace {

// Owns the FreeXL handle. freexl_open writes straight into h, so h stays null until a file is open
// and the destructor then has nothing to close. The child leaves through _exit, which runs no
// destructors; there the kernel frees the memory.
struct XlsHandle {
    const void* h = nullptr;
    ~XlsHandle() {
        if (h) freexl_close(h);
    }
};

// Turns FreeXL's date text back into a date value. The form follows type: "13:45:10" for a time,
// "2024-03-15" for a date, both joined by a space for anything else. sscanf must fill all fields
// and the TryEncode call must accept the numbers.
rtl::Variant DateValue(const char* text, int type) {
    int y = 0, mo = 0, d = 0, hh = 0, mi = 0, ss = 0;
    rtl::TDateTime result;
    if (type == FREEXL_CELL_TIME) {
        if (std::sscanf(text, "%d:%d:%d", &hh, &mi, &ss) == 3 && rtl::TryEncodeTime(hh, mi, ss, 0, result))
            return rtl::Variant(result);
    } else if (type == FREEXL_CELL_DATE) {
        if (std::sscanf(text, "%d-%d-%d", &y, &mo, &d) == 3 && rtl::TryEncodeDate(y, mo, d, result))
            return rtl::Variant(result);
    } else if (std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &hh, &mi, &ss) == 6 &&
               rtl::TryEncodeDateTime(y, mo, d, hh, mi, ss, 0, result)) {
        return rtl::Variant(result);
    }
    // Text that fails either test stays a string, so the cell keeps what FreeXL delivered.
    return std::string(text);
}

} // namespace

namespace {

// The parse runs in a child process: the BIFF parser is not safe against every damaged file, and a file
// must never take the program down. The child sends the sheets over a pipe:
//   'S' u32 length, name | 'C' u32 row, u16 col, u8 type, payload ('D' double | 'N' double shown as a date |
//   'B' u8 | 'T'/'d'/'t'/'m' u32 length, text) | 'M' u32 row1, u16 col1, u32 row2, u16 col2 | 'E' u32 error
void Put(std::string& out, const void* p, std::size_t n) {
    out.append(static_cast<const char*>(p), n);
}
void PutText(std::string& out, char tag, const std::string& s) {
    out += tag;
    // The length goes out as four raw bytes in host order. Both ends of the pipe run on the same
    // machine, so no byte order has to be agreed.
    auto n = static_cast<std::uint32_t>(s.size());
    Put(out, &n, 4);
    out += s;
}

// A pipe may take only part of the data per write, so the loop resumes at done until all of it is
// out. An interrupted call is repeated; other errors return false.
bool WriteAll(int fd, const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Runs in the forked child and leaves only through _exit, so the parent's exit handlers and copied
// stdio buffers are not run or flushed a second time. For each sheet it sends the name, FreeXL's
// cells, then the formula results and merges from ScanBiff.
[[noreturn]] void ParseInChild(const std::filesystem::path& file, int fd) {
    std::string out;
    // Reports an error as the last record and still exits with 0: a non-zero status would make the
    // parent throw the general message before it reads the code. Sheets already sent are lost,
    // because the parent throws when it meets the 'E'.
    auto fail = [&](std::uint32_t code) {
        out += 'E';
        Put(out, &code, 4);
        WriteAll(fd, out);
        ::_exit(0);
    };
    XlsHandle x;
    int rc = freexl_open(file.c_str(), &x.h);
    if (rc != FREEXL_OK) {
        x.h = nullptr;
        // FreeXL's error codes are negative, so they are negated for the unsigned field. The codes
        // from 1000 up are this function's own.
        fail(static_cast<std::uint32_t>(-rc));
    }
    unsigned int count = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) fail(1000);
    auto extras = detail::ScanBiff(file);
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(x.h, i, &name) != FREEXL_OK) fail(1001);
        PutText(out, 'S', name ? name : "");
        if (freexl_select_active_worksheet(x.h, i) != FREEXL_OK) fail(1002);
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK) fail(1003);
        if (rows > static_cast<unsigned>(MaxRows)) fail(1004);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) continue;
                char tag = 0;
                double d = 0;
                switch (v.type) {
                case FREEXL_CELL_INT:
                    tag = 'D', d = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    tag = 'D', d = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    tag = 'T';
                    break;
                case FREEXL_CELL_DATE:
                    tag = 'd';
                    break;
                case FREEXL_CELL_DATETIME:
                    tag = 'm';
                    break;
                case FREEXL_CELL_TIME:
                    tag = 't';
                    break;
                default:
                    continue;
                }
                // Text and date cells carry a pointer; a null one is skipped before any byte of
                // the record is written, which keeps the stream well formed.
                if (tag != 'D' && !v.value.text_value) continue;
                out += 'C';
                Put(out, &r, 4);
                Put(out, &c, 2);
                if (tag == 'D') {
                    out += 'D';
                    Put(out, &d, 8);
                } else {
                    PutText(out, tag, v.value.text_value);
                }
            }
            // Checked once per row: past 1 MiB the buffer is sent and emptied, so memory does not
            // grow with the sheet and the parent sees progress.
            if (out.size() > (1u << 20)) {
                if (!WriteAll(fd, out)) ::_exit(1);
                out.clear();
            }
        }
        // Sheets are matched by name, not by position, because ScanBiff lists only the entries
        // marked as worksheets and its indexes may differ from FreeXL's.
        for (const auto& sheet : extras) {
            if (sheet.name != (name ? name : "")) continue;
            for (const auto& f : sheet.formulas) {
                if (f.row >= MaxRows || f.col >= MaxColumns) continue;
                auto r = static_cast<std::uint32_t>(f.row);
                auto c = static_cast<std::uint16_t>(f.col);
                // Formula cells follow FreeXL's cells of the same sheet, so for a cell sent twice
                // the parent's later assignment, the cached result, wins.
                out += 'C';
                Put(out, &r, 4);
                Put(out, &c, 2);
                if (f.kind == detail::BiffFormulaResult::Number && f.date) {
                    out += 'N';
                    Put(out, &f.number, 8);
                } else if (f.kind == detail::BiffFormulaResult::Number) {
                    out += 'D';
                    Put(out, &f.number, 8);
                } else if (f.kind == detail::BiffFormulaResult::Boolean) {
                    out += 'B';
                    out += static_cast<char>(f.number != 0);
                } else {
                    // Text, error names and empty text all go as 'T'. Empty text has length 0.
                    PutText(out, 'T', f.text);
                }
            }
            for (const auto& m : sheet.merges) {
                // Copies in the exact widths of the wire format: 4 + 2 + 4 + 2 gives the 12 bytes
                // the parent asks for.
                std::uint32_t r1 = static_cast<std::uint32_t>(m.row1), r2 = static_cast<std::uint32_t>(m.row2);
                std::uint16_t c1 = static_cast<std::uint16_t>(m.col1), c2 = static_cast<std::uint16_t>(m.col2);
                out += 'M';
                Put(out, &r1, 4);
                Put(out, &c1, 2);
                Put(out, &r2, 4);
                Put(out, &c2, 2);
            }
            break;
        }
    }
    WriteAll(fd, out);
    ::_exit(0);
}

} // namespace

// Forks a child that parses, gathers its records until the pipe closes, checks how the child ended
// and only then builds the workbook. The parent has to close its own write end first, or read
// would never report the end of the data.
std::unique_ptr<Workbook> Workbook::LoadXls(const std::filesystem::path& file) {
    const std::string shown = file.filename().string();
    if (!std::filesystem::is_regular_file(file)) throw EOfficeError("Cannot open " + file.string());
    int fds[2];
    if (::pipe(fds) != 0) throw EOfficeError("Cannot read " + shown + ": no pipe");
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw EOfficeError("Cannot read " + shown + ": no process");
    }
    if (pid == 0) {
        ::close(fds[0]);
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) ::dup2(devnull, 2); // a crash report of the parser is not the program's output
        ParseInChild(file, fds[1]);
    }
    ::close(fds[1]);
    std::string data;
    char buf[65536];
    bool tooLarge = false;
    bool hung = false;
    for (;;) {
        // A parse that stops making progress for two minutes is ended.
        pollfd p{fds[0], POLLIN, 0};
        // The timeout starts anew with each wait, so it measures silence and not total time. The
        // child writes only after a megabyte or at the end, so a long parse with little output
        // counts as silence too.
        int ready = ::poll(&p, 1, 120000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            hung = true;
            ::kill(pid, SIGKILL);
            break;
        }
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that the child has closed its end, normally by exiting. A read error also
        // ends the loop, and the exit status below decides what the data is worth.
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > (1u << 30)) {
            tooLarge = true;
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    // Reaps the child in all cases, also after a kill, so that no zombie process remains.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // These two tests come before the status test: a child killed here did not exit normally and
    // would otherwise be reported as merely damaged.
    if (hung) throw EOfficeError("Damaged workbook " + shown + ": reading does not end");
    if (tooLarge) throw EOfficeError("Workbook " + shown + " is too large");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw EOfficeError("Damaged workbook " + shown);

    auto book = std::make_unique<Workbook>();
    Worksheet* sheet = nullptr;
    std::size_t pos = 0;
    // pos never exceeds the size, so the subtraction cannot wrap, while pos + n could for a huge
    // n.
    auto need = [&](std::size_t n) {
        if (data.size() - pos < n) throw EOfficeError("Damaged workbook " + shown);
    };
    auto u32 = [&] {
        need(4);
        std::uint32_t v;
        std::memcpy(&v, data.data() + pos, 4);
        pos += 4;
        return v;
    };
    auto text = [&] {
        auto n = u32();
        need(n);
        std::string s = data.substr(pos, n);
        pos += n;
        return s;
    };
    while (pos < data.size()) {
        char tag = data[pos++];
        if (tag == 'E')
            throw EOfficeError("Damaged workbook " + shown + " (error " + std::to_string(u32()) + ")");
        if (tag == 'S') {
            std::string n = text();
            // An empty or repeated name is replaced by an empty string, and a name that AddSheet
            // refuses leads to the call without a name. An odd name therefore does not cost the
            // sheet its cells.
            try {
                sheet = &book->AddSheet(n.empty() || book->FindSheet(n) ? std::string() : n);
            } catch (const EOfficeError&) {
                sheet = &book->AddSheet();
            }
            continue;
        }
        if (tag == 'M' && sheet) {
            need(12);
            std::uint32_t r1, r2;
            std::uint16_t c1, c2;
            std::memcpy(&r1, data.data() + pos, 4);
            std::memcpy(&c1, data.data() + pos + 4, 2);
            std::memcpy(&r2, data.data() + pos + 6, 4);
            std::memcpy(&c2, data.data() + pos + 10, 2);
            pos += 12;
            // Inverted or out-of-range merges are dropped without an error. The records count from
            // 0 and the sheet from 1: rows 0 to 1 and columns 0 to 2 become {1, 1, 2, 3}, which is
            // A1:C2.
            if (r1 <= r2 && c1 <= c2 && r2 < static_cast<std::uint32_t>(MaxRows) && c2 < MaxColumns)
                sheet->Merge({static_cast<int>(r1) + 1, c1 + 1, static_cast<int>(r2) + 1, c2 + 1});
            continue;
        }
        // A cell or merge before the first sheet record has nowhere to go, so it ends the load
        // just like an unknown tag.
        if (tag != 'C' || !sheet) throw EOfficeError("Damaged workbook " + shown);
        int row = static_cast<int>(u32()) + 1;
        // Two bytes of column and one of kind.
        need(3);
        std::uint16_t col;
        std::memcpy(&col, data.data() + pos, 2);
        pos += 2;
        char kind = data[pos++];
        rtl::Variant value;
        if (kind == 'D' || kind == 'N') {
            need(8);
            double d;
            std::memcpy(&d, data.data() + pos, 8);
            pos += 8;
            value = kind == 'N' ? rtl::Variant(rtl::TDateTime(d)) : rtl::Variant(d);
        } else if (kind == 'B') {
            need(1);
            value = data[pos++] != 0;
        } else {
            auto s = text();
            value = kind == 'T' ? rtl::Variant(s)
                                : DateValue(s.c_str(), kind == 'd'   ? FREEXL_CELL_DATE
                                                       : kind == 't' ? FREEXL_CELL_TIME
                                                                     : FREEXL_CELL_DATETIME);
        }
        if (value.VarType() == rtl::varDate)
            sheet->SetValue(row, col + 1, value);
        else
            sheet->At(row, col + 1).value = std::move(value);
    }
    // A file without sheets still yields a workbook with one.
    if (book->SheetCount() == 0) book->AddSheet();
    return book;
}

} // namespace office
