/*
 * Gives the tests a throwaway data root, a desktop that only records, and workbook files made by
 * hand. A Desk installs its own desktop handler and puts the previous one back when it goes.
 * WriteXls packs cells into BIFF records, joins the globals and the sheet into one stream, then
 * wraps that stream in a compound file, so its offsets and sector numbers depend on the order of
 * appending. WriteForeignXlsx takes another way: it stores literal XML parts in a zip.
 */
#include "Fixtures.h"

#include "zip/Zip.h"

#include <cstring>
#include <fstream>
#include <random>
#include <unistd.h>

namespace office::test {

TempDir::TempDir() {
    // The process id and a random number keep test programs that run at the same time in separate
    // folders.
    path = std::filesystem::temp_directory_path() /
           ("office_test_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
}
TempDir::~TempDir() {
    // The error_code overload does not throw on a failed removal; an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

Desk::Desk() {
    // The lambda holds this, so a Desk must stay at its address while installed. It answers true
    // for each target and starts nothing.
    previous = os::SetDesktopHandler([this](const std::string& target) {
        opened.push_back(target);
        return true;
    });
}
Desk::~Desk() {
    // Runs before the members are destroyed, so the handler is replaced while opened still exists.
    os::SetDesktopHandler(previous);
}

std::filesystem::path Desk::LastOpenedFile() const {
    // back() on an empty vector is undefined, so no recorded target gives an empty path.
    return opened.empty() ? std::filesystem::path() : std::filesystem::path(opened.back());
}

com::DispatchPtr Obj(const rtl::Variant& v) {
    auto p = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    // A failed cast gives null; throwing here lets the tests chain calls on the result without
    // checking each step.
    if (!p) throw rtl::Exception("not an automation object");
    return p;
}

namespace {

struct Bytes {
    std::vector<std::uint8_t> b;
    void u8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f64(double d) {
        // The bits are copied, not converted, then written low half first: 1.0 is
        // 0x3FF0000000000000 and ends up as six zero bytes, F0, 3F.
        std::uint64_t x;
        std::memcpy(&x, &d, 8);
        u32(static_cast<std::uint32_t>(x));
        u32(static_cast<std::uint32_t>(x >> 32));
    }
    // Appends id, body length and body. The length field has 16 bits, so a body must stay below 64
    // KB.
    void record(unsigned id, const Bytes& body) {
        u16(id);
        u16(static_cast<unsigned>(body.b.size()));
        b.insert(b.end(), body.b.begin(), body.b.end());
    }
};

// Decodes UTF-8 sequences of one to three bytes, so the input must be well formed and within the
// 16-bit range. "Ц" is D0 A6: 0x10 << 6 | 0x26 gives 0x0426.
std::u16string Utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += c;
            ++i;
        } else if ((c & 0xE0) == 0xC0) {
            out += static_cast<char16_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            i += 2;
        } else {
            out += static_cast<char16_t>(((c & 0x0F) << 12) |
                                         ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                                         (static_cast<unsigned char>(s[i + 2]) & 0x3F));
            i += 3;
        }
    }
    return out;
}

Bytes Bof(unsigned type) {
    Bytes r;
    r.u16(0x0600);
    r.u16(type);
    r.u16(0x0DBB);
    r.u16(0x07CC);
    r.u32(0);
    r.u32(0x06);
    return r;
}

} // namespace

void WriteXls(const std::filesystem::path& file, const std::string& sheetName,
              const std::vector<XlsCell>& cells) {
    // Shared strings.
    std::vector<std::u16string> strings;
    // Equal texts are not shared: each text cell adds its own entry, in cell order, which the
    // index counter below relies on.
    for (const auto& c : cells)
        if (c.value.IsString()) strings.push_back(Utf16(c.value.AsString()));
    Bytes sst;
    sst.u32(static_cast<std::uint32_t>(strings.size()));
    sst.u32(static_cast<std::uint32_t>(strings.size()));
    for (const auto& s : strings) {
        sst.u16(static_cast<unsigned>(s.size()));
        // The flag 1 marks 16-bit characters, matching the u16 writes that follow; the length
        // before it counts characters, not bytes.
        sst.u8(1);
        for (char16_t ch : s)
            sst.u16(ch);
    }
    auto name = Utf16(sheetName);
    // Globals, with a padding record that keeps the stream above the mini-stream cut-off.
    Bytes globals;
    globals.record(0x0809, Bof(0x0005));
    Bytes cp;
    cp.u16(1200);
    globals.record(0x0042, cp);
    Bytes pad;
    pad.b.assign(4200, 0x20);
    globals.record(0x005C, pad);
    // Remembers where the record starts, because the sheet's offset is known only once the globals
    // are complete. Here that is 20 + 6 + 4204 = 4230.
    std::size_t boundsheetAt = globals.b.size();
    Bytes bs;
    bs.u32(0);
    bs.u16(0);
    // The name length takes one byte and counts UTF-16 units.
    bs.u8(static_cast<unsigned>(name.size()));
    bs.u8(1);
    for (char16_t ch : name)
        bs.u16(ch);
    globals.record(0x0085, bs);
    globals.record(0x00FC, sst);
    globals.record(0x000A, Bytes{});
    // The sheet.
    Bytes sheet;
    sheet.record(0x0809, Bof(0x0010));
    int maxRow = 0, maxCol = 0;
    for (const auto& c : cells) {
        // The dimensions hold one past the last row and column; a single cell at row 0, column 2
        // gives 1 and 3. No cells give 0 and 0.
        maxRow = std::max(maxRow, c.row + 1);
        maxCol = std::max(maxCol, c.col + 1);
    }
    Bytes dim;
    dim.u32(0);
    dim.u32(static_cast<std::uint32_t>(maxRow));
    dim.u16(0);
    dim.u16(static_cast<unsigned>(maxCol));
    dim.u16(0);
    sheet.record(0x0200, dim);
    // Walks the cells in the same order as the string table was filled, so the n-th text cell gets
    // index n.
    std::uint32_t sstIndex = 0;
    for (const auto& c : cells) {
        Bytes r;
        r.u16(static_cast<unsigned>(c.row));
        r.u16(static_cast<unsigned>(c.col));
        r.u16(0);
        if (c.value.IsString()) {
            r.u32(sstIndex++);
            sheet.record(0x00FD, r);
        } else {
            r.f64(c.value.AsDouble());
            sheet.record(0x0203, r);
        }
    }
    sheet.record(0x000A, Bytes{});
    // The sheet's offset in the BOUNDSHEET record.
    auto offset = static_cast<std::uint32_t>(globals.b.size());
    // The 4 skips the record's id and length, landing on the zero written as the first body field.
    // The copy uses the machine's byte order, which matches the file on little-endian hosts.
    std::memcpy(&globals.b[boundsheetAt + 4], &offset, 4);
    std::vector<std::uint8_t> stream = globals.b;
    stream.insert(stream.end(), sheet.b.begin(), sheet.b.end());

    // The compound file: header, FAT in sector 0, directory in sector 1, the stream from sector 2.
    const std::size_t sectors = (stream.size() + 511) / 512;
    Bytes out;
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    out.b.assign(sig, sig + 8);
    out.b.resize(24, 0);
    out.u16(0x003E);
    out.u16(3);
    out.u16(0xFFFE);
    out.u16(9);
    out.u16(6);
    out.b.resize(out.b.size() + 6, 0);
    out.u32(0);          // directory sectors (version 3)
    out.u32(1);          // FAT sectors
    out.u32(1);          // first directory sector
    out.u32(0);          // transaction
    out.u32(4096);       // mini stream cut-off
    out.u32(0xFFFFFFFE); // first mini FAT sector
    out.u32(0);
    out.u32(0xFFFFFFFE); // first DIFAT sector
    out.u32(0);
    out.u32(0); // DIFAT[0]: the FAT is in sector 0
    // The remaining 108 table slots are marked free and bring the header to exactly 512 bytes,
    // where sector 0 begins.
    for (int i = 1; i < 109; ++i)
        out.u32(0xFFFFFFFF);
    // FAT
    Bytes fat;
    // The first two entries describe the FAT sector itself and the one-sector directory chain.
    fat.u32(0xFFFFFFFD);
    fat.u32(0xFFFFFFFE);
    // Entry 2 + i points to sector 3 + i and the last one ends the chain. One FAT sector has 128
    // entries, so the stream may take at most 126 sectors, 64512 bytes.
    for (std::size_t i = 0; i < sectors; ++i)
        fat.u32(i + 1 == sectors ? 0xFFFFFFFEu : static_cast<std::uint32_t>(3 + i));
    while (fat.b.size() < 512)
        fat.u32(0xFFFFFFFF);
    out.b.insert(out.b.end(), fat.b.begin(), fat.b.end());
    // Directory
    auto entry = [&](const std::u16string& n, unsigned type, std::uint32_t child, std::uint32_t start,
                     std::uint32_t size) {
        Bytes e;
        for (char16_t ch : n)
            e.u16(ch);
        // Fixed positions matter here: the name fills 64 bytes, the start sector sits at 116, and
        // the entry totals 128 bytes.
        e.b.resize(64, 0);
        // The name length is in bytes and includes the terminating zero: "Workbook" gives 18.
        e.u16(static_cast<unsigned>((n.size() + 1) * 2));
        e.u8(type);
        e.u8(1);
        e.u32(0xFFFFFFFF);
        e.u32(0xFFFFFFFF);
        e.u32(child);
        e.b.resize(116, 0);
        e.u32(start);
        e.u32(size);
        e.u32(0);
        return e;
    };
    Bytes dir;
    // The root's child is entry 1, the stream below, so the order of the two inserts must stay.
    auto root = entry(u"Root Entry", 5, 1, 0xFFFFFFFE, 0);
    // Takes the stream's true size, so it has to come before the padding to whole sectors.
    auto wb = entry(u"Workbook", 2, 0xFFFFFFFF, 2, static_cast<std::uint32_t>(stream.size()));
    dir.b.insert(dir.b.end(), root.b.begin(), root.b.end());
    dir.b.insert(dir.b.end(), wb.b.begin(), wb.b.end());
    auto empty = entry(u"", 0, 0xFFFFFFFF, 0, 0);
    // Two unused entries fill the directory sector: 4 * 128 = 512.
    for (int i = 0; i < 2; ++i)
        dir.b.insert(dir.b.end(), empty.b.begin(), empty.b.end());
    out.b.insert(out.b.end(), dir.b.begin(), dir.b.end());
    stream.resize(sectors * 512, 0);
    out.b.insert(out.b.end(), stream.begin(), stream.end());
    WriteBytes(file, out.b);
}

void WriteForeignXlsx(const std::filesystem::path& file) {
    zip::ZipWriter z(file);
    z.Add(
        "[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)");
    z.Add(
        "xl/workbook.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Прайс" sheetId="1" r:id="rId7"/><sheet name="Пусто" sheetId="2" r:id="rId8"/></sheets></workbook>)");
    // One target is relative to xl/ and the other is absolute from the package root; a reader must
    // resolve both, and neither part has the usual sheetN name.
    z.Add(
        "xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="x" Target="worksheets/price.xml"/><Relationship Id="rId8" Type="x" Target="/xl/worksheets/empty.xml"/></Relationships>)");
    // The fourth string is split into two formatted runs, which together read "120 руб".
    z.Add(
        "xl/sharedStrings.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5"><si><t>Наименование</t></si><si><t>Цена</t></si><si><t>Вакцина «Нобивак»</t></si><si><r><t>120 </t></r><r><rPr><b/></rPr><t>руб</t></r></si><si><t>Осмотр</t></si></sst>)");
    // Cells refer to cellXfs by position: s="1" is the date format 170, s="2" the solid yellow
    // fill.
    z.Add(
        "xl/styles.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="170" formatCode="dd/mm/yyyy"/></numFmts><fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts><fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill></fills><borders count="1"><border/></borders><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="170" fontId="0" fillId="0" borderId="0"/><xf numFmtId="0" fontId="0" fillId="2" borderId="0"/></cellXfs></styleSheet>)");
    // The first two cells of row 3 have no reference, so their place follows from their order: A3
    // and B3. C2 holds 45292, the serial number of 1 January 2024, and D3 keeps both its formula
    // and the stored result 350.5 * 2 = 701.
    z.Add(
        "xl/worksheets/price.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>Дата</t></is></c></row>)"
        R"(<row r="2"><c r="A2" t="s" s="2"><v>2</v></c><c r="B2" t="s"><v>3</v></c><c r="C2" s="1"><v>45292</v></c></row>)"
        R"(<row r="3"><c t="s"><v>4</v></c><c><v>350.5</v></c><c r="C3" t="b"><v>1</v></c><c r="D3"><f>B3*2</f><v>701</v></c></row>)"
        R"(</sheetData><mergeCells count="1"><mergeCell ref="E1:F2"/></mergeCells></worksheet>)");
    z.Add(
        "xl/worksheets/empty.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)");
    z.Close();
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, with no exception.
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // Replaces what the file held; a failure to open or write throws nothing.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace office::test
