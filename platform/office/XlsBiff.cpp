// A small reader of the OLE2 compound file and of the BIFF8 records FreeXL leaves out: FORMULA with its
// cached result (and the STRING record after it), MERGEDCELLS, and BOUNDSHEET to place them.
#include "office/XlsBiff.h"

#include "office/Xml.h"
#include "rtl/Encoding.h"

#include <cstring>
#include <fstream>
#include <map>
#include <set>

namespace office::detail {
namespace {

// Reads a little-endian 16-bit value: the bytes 09 08 give 0x0809. Past the end of s the result is
// 0 instead of an error, so callers can read fields first and judge them afterwards.
std::uint16_t U16(const std::string& s, std::size_t at) {
    if (at + 2 > s.size()) return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t U32(const std::string& s, std::size_t at) {
    return U16(s, at) | static_cast<std::uint32_t>(U16(s, at + 2)) << 16;
}

// Marks in the sector tables: the end of a chain and an unused entry.
constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;

// The bytes of one stream of a compound file, or empty.
std::string WorkbookStream(const std::string& f) {
    static const unsigned char magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (f.size() < 512 || std::memcmp(f.data(), magic, 8) != 0) return {};
    // Sector sizes are stored as powers of two: 9 means 512 bytes and 6 means 64. The bounds below
    // keep the shifts defined and the sector large enough for the divisions by 4 and the 128-byte
    // entries.
    const unsigned shift = U16(f, 0x1E), miniShift = U16(f, 0x20);
    if (shift < 7 || shift > 16 || miniShift > shift) return {};
    const std::size_t sector = std::size_t{1} << shift, mini = std::size_t{1} << miniShift;
    const std::uint32_t miniCutoff = U32(f, 0x38);
    // The header takes the place of one sector, so sector 0 starts one sector into the file: with
    // 512 bytes, sector 3 lies at 2048. The sum is done in size_t so that large numbers do not
    // wrap at 32 bits.
    auto sectorAt = [&](std::uint32_t n) -> std::size_t { return (static_cast<std::size_t>(n) + 1) * sector; };
    // The FAT, from the DIFAT in the header and its chain.
    std::vector<std::uint32_t> fatSectors;
    // The header holds the first 109 FAT sector numbers, from 0x4C up to byte 512.
    for (int i = 0; i < 109; ++i) {
        auto s = U32(f, 0x4C + 4 * static_cast<std::size_t>(i));
        if (s != kFree && s != kEnd) fatSectors.push_back(s);
    }
    std::uint32_t difat = U32(f, 0x44);
    std::set<std::uint32_t> seen;
    // A chain that returns to a sector already seen, or points outside the file, ends the loop;
    // without the set a damaged file could keep it running forever.
    while (difat != kEnd && difat != kFree && seen.insert(difat).second && sectorAt(difat) + sector <= f.size()) {
        // The last four bytes of the sector are the link to the next one and not a FAT sector: of
        // 128 entries in 512 bytes, 127 are used here.
        for (std::size_t i = 0; i + 1 < sector / 4; ++i) {
            auto s = U32(f, sectorAt(difat) + 4 * i);
            if (s != kFree && s != kEnd) fatSectors.push_back(s);
        }
        difat = U32(f, sectorAt(difat) + sector - 4);
    }
    std::vector<std::uint32_t> fat;
    for (auto s : fatSectors) {
        // The FAT is indexed by sector number, so a missing piece would shift all later entries.
        // The scan gives up instead.
        if (sectorAt(s) + sector > f.size()) return {};
        for (std::size_t i = 0; i < sector / 4; ++i)
            fat.push_back(U32(f, sectorAt(s) + 4 * i));
    }
    // Joins the sectors of a chain until its end mark, a repeat, a number outside the FAT or file,
    // or limit bytes. It appends whole sectors, so the result can be longer than limit, and on
    // damage it is shorter.
    auto chain = [&](std::uint32_t start, std::size_t limit) {
        std::string out;
        std::set<std::uint32_t> visited;
        while (start != kEnd && start < fat.size() && visited.insert(start).second && out.size() < limit) {
            if (sectorAt(start) + sector > f.size()) break;
            out.append(f, sectorAt(start), sector);
            start = fat[start];
        }
        return out;
    };
    std::string dir = chain(U32(f, 0x30), f.size());
    std::string rootStream;
    std::uint32_t wbStart = kEnd, wbSize = 0;
    for (std::size_t e = 0; e + 128 <= dir.size(); e += 128) {
        // The stored length is in bytes and counts the closing zero: "Workbook" has 18, and the
        // loop stops after the 8 characters before it. The cap of 64 is the size of the name
        // field.
        std::size_t nameLen = std::min<std::size_t>(U16(dir, e + 64), 64);
        std::u16string name;
        for (std::size_t i = 0; i + 2 < nameLen; i += 2)
            name.push_back(static_cast<char16_t>(U16(dir, e + i)));
        int type = static_cast<unsigned char>(dir[e + 66]);
        // The root entry's own stream is the container of all mini sectors, needed below for small
        // workbooks.
        if (type == 5) rootStream = chain(U32(dir, e + 116), U32(dir, e + 120));
        if (type == 2 && (name == u"Workbook" || name == u"Book") && wbStart == kEnd) {
            wbStart = U32(dir, e + 116);
            wbSize = U32(dir, e + 120);
        }
    }
    if (wbStart == kEnd) return {};
    if (wbSize >= miniCutoff) {
        auto s = chain(wbStart, wbSize);
        // Cuts the padding of the last sector: 5000 bytes occupy ten sectors of 512, or 5120
        // bytes.
        if (s.size() > wbSize) s.resize(wbSize);
        return s;
    }
    // A small stream lives in the mini stream, in mini sectors chained by the mini FAT.
    std::string miniFatBytes = chain(U32(f, 0x3C), f.size());
    std::string out;
    std::set<std::uint32_t> visited;
    std::uint32_t s = wbStart;
    while (s != kEnd && visited.insert(s).second && out.size() < wbSize) {
        // Mini sectors count from the start of the root stream with no header before them, hence s
        // * mini without the + 1 of sectorAt.
        if ((static_cast<std::size_t>(s) + 1) * mini > rootStream.size()) break;
        out.append(rootStream, static_cast<std::size_t>(s) * mini, mini);
        if (4 * static_cast<std::size_t>(s) + 4 > miniFatBytes.size()) break;
        s = U32(miniFatBytes, 4 * static_cast<std::size_t>(s));
    }
    if (out.size() > wbSize) out.resize(wbSize);
    return out;
}

// A BIFF8 unicode string: flags byte (bit 0: 16-bit characters), then the characters.
std::string BiffText(const std::string& data, std::size_t at, std::size_t count) {
    if (at >= data.size()) return {};
    bool wide = data[at] & 1;
    ++at;
    std::u16string u;
    // Stops at count characters or at the end of the record, whichever comes first, so a wrong
    // count yields a shorter text.
    for (std::size_t i = 0; i < count && at + (wide ? 2 : 1) <= data.size(); ++i) {
        u.push_back(wide ? static_cast<char16_t>(U16(data, at)) : static_cast<char16_t>(static_cast<unsigned char>(data[at])));
        at += wide ? 2 : 1;
    }
    return rtl::Utf16ToUtf8(u);
}

const char* ErrorName(int code) {
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#VALUE!";
    }
}

} // namespace

// Makes two passes over the workbook stream. The first collects sheets, formats and cell formats
// from the globals; the second jumps to each sheet's offset and gathers its formulas and merges.
// The first must be complete before the second, because a formula's date flag needs the format
// tables.
std::vector<BiffSheet> ScanBiff(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string wb = WorkbookStream(f);
    std::vector<BiffSheet> sheets;
    // Runs parallel to sheets: both grow in the same branch, and offsets[i] belongs to sheets[i].
    std::vector<std::uint32_t> offsets;
    // Which cell formats show dates: XF -> number format -> built-in date formats or a date format code.
    std::vector<std::uint16_t> xfFormats;
    std::map<std::uint16_t, std::string> formats;
    // The globals: every BOUNDSHEET up to the first EOF.
    std::size_t p = 0;
    // Each record is a 2-byte type, a 2-byte length and the body. A body that reaches past the
    // stream ends the pass and keeps what was found so far.
    while (p + 4 <= wb.size()) {
        auto type = U16(wb, p), len = U16(wb, p + 2);
        std::size_t body = p + 4;
        if (body + len > wb.size()) break;
        std::string rec = wb.substr(body, len);
        if (type == 0x000A) break;
        if (type == 0x041E && len >= 5) formats[U16(rec, 0)] = BiffText(rec, 4, U16(rec, 2)); // FORMAT
        // Cells refer to an XF record by its position, so the order of this list is its meaning.
        if (type == 0x00E0 && len >= 4) xfFormats.push_back(U16(rec, 2));                      // XF
        if (type == 0x0085 && len >= 8 && static_cast<unsigned char>(rec[5]) == 0) { // a worksheet
            offsets.push_back(U32(rec, 0));
            BiffSheet s;
            // The name's length is one byte here, against two in FORMAT and STRING, so the flags
            // byte stands at 7.
            s.name = BiffText(rec, 7, static_cast<unsigned char>(rec[6]));
            sheets.push_back(std::move(s));
        }
        p = body + len;
    }
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        auto& sheet = sheets[i];
        // The offset counts from the start of the workbook stream and leads to the sheet's first
        // record.
        p = offsets[i];
        bool wantString = false;
        while (p + 4 <= wb.size()) {
            auto type = U16(wb, p), len = U16(wb, p + 2);
            std::size_t body = p + 4;
            if (body + len > wb.size()) break;
            std::string rec = wb.substr(body, len);
            p = body + len;
            if (type == 0x000A) break; // EOF of the sheet
            if (type == 0x0006 && len >= 20) { // FORMULA
                BiffFormulaResult r;
                r.row = U16(rec, 0);
                r.col = U16(rec, 2);
                auto xf = U16(rec, 4);
                if (xf < xfFormats.size()) {
                    auto fmt = xfFormats[xf];
                    auto it = formats.find(fmt);
                    // The built-in date and time numbers usually have no FORMAT record, so they
                    // are tested by number; other numbers are judged by their format code.
                    r.date = (fmt >= 14 && fmt <= 22) || (fmt >= 45 && fmt <= 47) ||
                             (it != formats.end() && IsDateFormat(it->second));
                }
                wantString = false;
                // The 8 bytes at 6 are either a double or, when the top two are FF FF, a tagged
                // result with its kind in byte 6 and its value in byte 8. That pattern is a NaN,
                // so it does not collide with an ordinary number.
                if (U16(rec, 12) == 0xFFFF) {
                    int kind = static_cast<unsigned char>(rec[6]);
                    if (kind == 0) {
                        r.kind = BiffFormulaResult::Text;
                        // The text itself comes in a later STRING record. Other record types in
                        // between leave the flag set; the next FORMULA clears it, so a text cannot
                        // land in the wrong cell.
                        wantString = true;
                    } else if (kind == 1) {
                        r.kind = BiffFormulaResult::Boolean;
                        r.number = rec[8] ? 1 : 0;
                    } else if (kind == 2) {
                        r.kind = BiffFormulaResult::Error;
                        r.text = ErrorName(static_cast<unsigned char>(rec[8]));
                    } else {
                        r.kind = BiffFormulaResult::EmptyText;
                    }
                } else {
                    // Takes the bytes as they are, which relies on a little-endian host with IEEE
                    // doubles.
                    std::memcpy(&r.number, rec.data() + 6, 8);
                }
                sheet.formulas.push_back(std::move(r));
            } else if (type == 0x0207 && wantString && len >= 3 && !sheet.formulas.empty()) { // STRING
                sheet.formulas.back().text = BiffText(rec, 2, U16(rec, 0));
                wantString = false;
            } else if (type == 0x00E5 && len >= 2) { // MERGEDCELLS
                std::size_t n = U16(rec, 0);
                for (std::size_t k = 0; k < n && 2 + 8 * k + 8 <= rec.size(); ++k) {
                    std::size_t at = 2 + 8 * k;
                    // The record stores first row, last row, first column, last column, while
                    // BiffMerge wants row1, col1, row2, col2; hence the offsets 0, 4, 2, 6.
                    sheet.merges.push_back({U16(rec, at), U16(rec, at + 4), U16(rec, at + 2), U16(rec, at + 6)});
                }
            }
        }
    }
    return sheets;
}

} // namespace office::detail
