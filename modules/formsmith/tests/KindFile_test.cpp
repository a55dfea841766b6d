// A document kind's definition file: written from the catalogue tables, read back into them, and refused
// whole when it is damaged or made up.

#include "FormsmithFixture.h"

#include "modules/formsmith/kinds/TTableInfoSee.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"

#include <cstdint>
#include <random>

namespace {

using formsmith::ReadKindFile;
using formsmith::TTableInfoSee;

// Fixed keys let the tests name rows exactly. They form a tree of three levels: the root, the
// section under it, and the two pages under the section. kOtherRoot belongs to the second kind.
// Wipe and Stored reach just these levels, so a deeper tree would need both of them changed.
constexpr const char* kKindFileRoot = "B0000000-0000-4000-8000-000000000001";
constexpr const char* kKindFileSection = "B0000000-0000-4000-8000-000000000002";
constexpr const char* kKindFilePage1 = "B0000000-0000-4000-8000-000000000003";
constexpr const char* kKindFilePage2 = "B0000000-0000-4000-8000-000000000004";
constexpr const char* kOtherRoot = "B0000000-0000-4000-8000-0000000000F1";

class KindFileTest : public formsmith::testing::FormsmithTest {
protected:
    // Kind KF1: a section with two pages (one with a stored layout), three field descriptions, two
    // elements. Kind KF2 only has its root.
    void SetUp() override {
        FormsmithTest::SetUp();
        // MakeKind already adds the root page: the insert below puts three rows into the page
        // table, yet the file of KF1 is expected to hold four.
        MakeKind("KF1", "Осмотр глаз", "doc_kf1", kKindFileRoot);
        MakeKind("KF2", "Другой", "doc_kf2", kOtherRoot);
        Exec("update dbo.cfg_HH_DOC_CODES set HH_DOC_CONTEXT = N'Описание \"глаз\"', H_BILLS = 1, CNTFIELDS = 3, "
             "TypObject = N'Tfr_docSee', realq = 0x53454C454354 where HH_DOC_CODE = N'KF1'");
        Exec("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, havechildren, isgroup, id, isdefault, dfmsee) values "
             "('" + std::string(kKindFileSection) + "', '" + kKindFileRoot + "', N'Раздел', 1, 1, 1, 0, null), "
             "('" + kKindFilePage1 + "', '" + kKindFileSection + "', N'Страница 1', 0, 0, 2, 1, 0x4D4B4B564F0001000000), "
             "('" + kKindFilePage2 + "', '" + kKindFileSection + "', N'Страница 2', 0, 0, 3, 0, null)");
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, HH_SIZE, HH_KIND, "
             "idPosition, idPageDocument, xLeftElement, xTopElement, isNotPrint, IDDDDD) values "
             "(N'KF1', N'VISUS', N'Острота зрения', 1, 20, N'S', 1, N'" + std::string(kKindFilePage1) + "', 10, 20, 0, "
             "'C0000000-0000-4000-8000-000000000001'), "
             "(N'KF1', N'DAVL', N'Давление', 2, 4, N'I', 2, N'" + kKindFilePage1 + "', 10, 50, 1, "
             "'C0000000-0000-4000-8000-000000000002'), "
             "(N'KF1', N'FOTO', N'Снимок', 7, 0, N'P', 3, N'" + kKindFilePage2 + "', 0, 0, 0, "
             "'C0000000-0000-4000-8000-000000000003')");
        Exec("insert into dbo.cfg_MKUSER_GLOBAL_Elements (id_element, hh_doc_code, name_element, tx_caption, "
             "idPageDocument, idPosition, xLeftElement, xTopElement, xWidthElement, xHeightElement, StyleElement) "
             "values ('D0000000-0000-4000-8000-000000000001', N'KF1', N'RzLabel1', N'Глаз', N'" + std::string(kKindFilePage1) +
             "', 1, 5, 5, 100, 17, 0x0102), ('D0000000-0000-4000-8000-000000000002', N'KF1', N'RzPanel1', null, N'" +
             kKindFilePage2 + "', 2, 0, 0, 300, 200, null)");
    }

    // Each call works on a new TTableInfoSee, so nothing left from an earlier export can reach the
    // next one. KindCode has to be set before ExportKind, which leaves the finished bytes in
    // FileBuffer.
    std::string Export(const std::string& code = "KF1") {
        TTableInfoSee info(&connection);
        info.KindCode = code;
        info.ExportKind();
        return info.FileBuffer;
    }
    // Failure shows in two ways. A damaged file makes ImportKind throw rtl::Exception, which
    // passes through to the caller; Refused() is reached after an import that ran to its end, and
    // an empty vector means it refused nothing.
    std::vector<std::string> Import(const std::string& bytes) {
        TTableInfoSee info(&connection);
        info.FileBuffer = bytes;
        info.ImportKind();
        return info.Refused();
    }
    // Everything the file stands for, as stored.
    std::vector<std::string> Stored() {
        // Four queries are flattened into one list, so one comparison covers kinds, pages,
        // descriptions and elements of both KF kinds. Each query is ordered, since SQL Server
        // promises no row order otherwise and equal data could compare as different. Of a stored
        // layout just the length is taken; a layout changed without changing its length would have
        // to show in a comparison of exported files.
        std::vector<std::string> all;
        for (const std::string& q :
             {std::string("select HH_DOC_CODE, HH_DOC_NAME, HH_DOC_CONTEXT, H_BILLS, CNTFIELDS, TypObject, IDGUID, TNN, "
                          "mTableName from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE like N'KF%' order by HH_DOC_CODE"),
              std::string("select idf, idf_p, namef, isgroup, id, isdefault, datalength(dfmsee) from "
                          "dbo.cfg_MKN_NEWMODEL where idf in ('") + kKindFileRoot + "', '" + kKindFileSection + "', '" + kKindFilePage1 +
                  "', '" + kKindFilePage2 + "', '" + kOtherRoot + "') or idf_p in ('" + kKindFileRoot + "', '" + kKindFileSection +
                  "') order by idf",
              std::string("select HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, HH_TYPE, HH_SIZE, idPageDocument, "
                          "isNotPrint, IDDDDD from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE like N'KF%' order by 2"),
              std::string("select id_element, name_element, tx_caption, xWidthElement, StyleElement from "
                          "dbo.cfg_MKUSER_GLOBAL_Elements where hh_doc_code like N'KF%' order by 1")})
            for (auto& r : Rows(q)) all.push_back(std::move(r));
        return all;
    }
    void Wipe(const std::string& code, const std::string& root) {
        // The lowest level goes first: its rows are found through their parents, which the next
        // statement deletes. In the opposite order the two pages would stay behind, because the
        // section that leads to them would be gone.
        Exec("delete from dbo.cfg_MKN_NEWMODEL where idf_p in (select idf from dbo.cfg_MKN_NEWMODEL where idf_p = '" +
             root + "')");
        Exec("delete from dbo.cfg_MKN_NEWMODEL where idf = '" + root + "' or idf_p = '" + root + "'");
        Exec("delete from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'" + code + "'");
        Exec("delete from dbo.cfg_MKUSER_GLOBAL_Elements where hh_doc_code = N'" + code + "'");
        Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = N'" + code + "'");
    }
};

// Keys read from the catalogue come in braces.
std::string Braced(const char* key) {
    return std::string("{") + key + "}";
}

// Reads four bytes, lowest first: 10 01 00 00 (hex) gives 0x110, that is 272. The cast to unsigned
// char matters where char is signed, since a byte such as F0 would otherwise be widened to a
// negative number and spoil the higher bits. The caller must make sure that four bytes exist from
// at onwards.
std::uint32_t CountAt(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}
// The inverse of CountAt, in the same byte order: 272 is stored as 10 01 00 00. It overwrites four
// bytes that must already be there and does not lengthen the string.
void PutCount(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Where each of the four sections starts (at its byte count).
std::vector<std::size_t> SectionStarts(const std::string& file) {
    // A section is a four-byte count followed by that many bytes, so the next one starts at start
    // + 4 + count. With counts of 100, 50 and 30 the starts are 0, 104, 158 and 192. The counts
    // are followed unchecked, so this is meant for a file that is known to be whole.
    std::vector<std::size_t> at{0};
    for (int s = 0; s < 3; ++s) at.push_back(at.back() + 4 + CountAt(file, at.back()));
    return at;
}

// The four parts read back as they were written; the file of a kind read into a database that has
// lost it gives the same file again, and reading it twice changes nothing more than once.
TEST_F(KindFileTest, WrittenAndReadBack) {
    const std::string file = Export();
    // ReadKindFile gets the bytes and no connection, so what follows checks the content of the
    // file itself and not the rows in the database.
    const auto parts = ReadKindFile(file);
    EXPECT_EQ(parts.KindCode, "KF1");
    EXPECT_EQ(parts.RootPageId, Braced(kKindFileRoot));
    EXPECT_EQ(parts.Sections[0]->RecordCount(), 1);
    EXPECT_EQ(parts.Sections[1]->RecordCount(), 4); // root, section, two pages
    EXPECT_EQ(parts.Sections[2]->RecordCount(), 3);
    EXPECT_EQ(parts.Sections[3]->RecordCount(), 2);
    parts.Sections[1]->First();
    EXPECT_EQ(parts.Sections[1]->FieldByName("idf").AsString(), Braced(kKindFileRoot)); // the root first, level by level

    // The snapshot has to be taken before Wipe, as it is what the import must bring back.
    // Comparing the new export with the first file then covers the layout bytes too, of which
    // Stored sees just the length.
    const auto before = Stored();
    Wipe("KF1", kKindFileRoot);
    EXPECT_EQ(Import(file), std::vector<std::string>{});
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Export(), file);

    // This time the kind is present. The rows have to be replaced and not added: adding them would
    // make six descriptions instead of three.
    EXPECT_EQ(Import(file), std::vector<std::string>{});
    EXPECT_EQ(Export(), file);
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'KF1'"), 3);
}

// Reading over a kind that exists: its pages, descriptions and elements become the file's, the
// monitoring switches and a table name already given stay, another kind is not touched.
TEST_F(KindFileTest, ReadOverAnExistingKind) {
    // The file is taken before the changes below, so it holds the old state. The changes cover
    // both directions: an extra page, an extra field, an altered description and a new name must
    // give way to the file, while the table name and the monitoring switch must survive it.
    const std::string file = Export();
    const auto other = Rows("select HH_DOC_CODE, IDGUID from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = N'KF2'");
    Exec("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, isgroup) values (newid(), '" + std::string(kKindFileSection) +
         "', N'Лишняя', 0)");
    Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD) values (N'KF1', N'EXTRA')");
    Exec("update dbo.cfg_MKUSER_GLOBAL set HH_DISCRFIELD = N'Изменено' where HH_NAMEFIELD = N'VISUS'");
    Exec("update dbo.cfg_HH_DOC_CODES set HH_DOC_NAME = N'Переименован', mTableName = N'doc_keep', h_monitors = 1 "
         "where HH_DOC_CODE = N'KF1'");
    EXPECT_EQ(Import(file), std::vector<std::string>{});
    // Rows joins the columns with a bar and shows a bit as True. The first value comes from the
    // file, the other two from the database as it was before the import.
    EXPECT_EQ(Rows("select HH_DOC_NAME, mTableName, h_monitors from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = N'KF1'"),
              std::vector<std::string>{"Осмотр глаз|doc_keep|True"});
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKN_NEWMODEL where namef = N'Лишняя'"), 0);
    EXPECT_EQ(Rows("select HH_NAMEFIELD, HH_DISCRFIELD from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'KF1' order by 1"),
              (std::vector<std::string>{"DAVL|Давление", "FOTO|Снимок", "VISUS|Острота зрения"}));
    EXPECT_EQ(Rows("select HH_DOC_CODE, IDGUID from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE = N'KF2'"), other);
}

// A text longer than the file's column is not cut: the export is refused.
TEST_F(KindFileTest, ALongTextRefusesTheExport) {
    // The column is widened so that the database can hold 31 characters, one more than the 30 the
    // file allows. The refusal then has to come from the export, and its message must name both
    // the field and the limit.
    Exec("alter table dbo.cfg_MKUSER_GLOBAL alter column HH_NAMEFIELD nvarchar(60) null");
    Exec("update dbo.cfg_MKUSER_GLOBAL set HH_NAMEFIELD = N'" + std::string(31, 'N') + "' where HH_NAMEFIELD = N'DAVL'");
    try {
        Export();
        FAIL() << "exported";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(e.Message().find("HH_NAMEFIELD"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("длиннее 30"), std::string::npos) << e.Message();
    }
}

// Damaged or made-up files are refused before anything is written.
TEST_F(KindFileTest, DamagedFilesWriteNothing) {
    const std::string good = Export();
    const auto at = SectionStarts(good);
    // KF2 needs a description of its own before its file is written. With an empty section there
    // would be no row in it carrying the foreign kind code, and the case of another kind's
    // descriptions would have nothing to detect.
    Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD) values (N'KF2', N'OTHER')");
    const std::string otherKind = Export("KF2");
    const auto otherAt = SectionStarts(otherKind);
    // Returns a section together with its count, so pieces can be joined into a file whose framing
    // is correct even when the contents do not belong together.
    auto section = [](const std::string& f, const std::vector<std::size_t>& starts, int s) {
        return f.substr(starts[static_cast<std::size_t>(s)], 4 + CountAt(f, starts[static_cast<std::size_t>(s)]));
    };
    // a file with KF1's parts, but section s taken from KF2's file
    auto mixed = [&](int s) {
        std::string f;
        for (int i = 0; i < 4; ++i) f += section(i == s ? otherKind : good, i == s ? otherAt : at, i);
        return f;
    };
    // section 1's rows under a root of their own: KF1's pages with KF2's root in the kind row
    std::string stolenRoot = good;
    {
        auto parts = ReadKindFile(good);
        parts.Sections[0]->First();
        parts.Sections[0]->Edit();
        parts.Sections[0]->FieldByName("IDGUID").SetAsString(kOtherRoot);
        parts.Sections[0]->Post();
        parts.Sections[1]->First();
        parts.Sections[1]->Edit();
        parts.Sections[1]->FieldByName("idf").SetAsString(kOtherRoot);
        parts.Sections[1]->Post();
        // The root row is already changed, so the loop starts at the row after it. Rows directly
        // under the old root move to the new key; deeper pages keep the section as their parent.
        // The tree stays consistent in itself, which leaves the clash with KF2 in the database as
        // the reason to refuse.
        for (parts.Sections[1]->Next(); !parts.Sections[1]->Eof(); parts.Sections[1]->Next()) {
            if (parts.Sections[1]->FieldByName("idf_p").AsString() != Braced(kKindFileRoot)) continue;
            parts.Sections[1]->Edit();
            parts.Sections[1]->FieldByName("idf_p").SetAsString(kOtherRoot);
            parts.Sections[1]->Post();
        }
        stolenRoot.clear();
        for (auto& ds : parts.Sections) {
            // A client dataset keeps edits in a change log beside the original rows. Merging the
            // log makes the saved packet hold the edited rows as plain data.
            ds->MergeChangeLog();
            const std::string packet = ds->SaveToBytes();
            std::string count(4, '\0');
            PutCount(count, 0, static_cast<std::uint32_t>(packet.size()));
            stolenRoot += count + packet;
        }
    }
    std::string negative = good;
    // As a signed 32-bit number this is -16, as an unsigned one 4294967280. Either reading must
    // end in a refusal and not in a small or wrapped length.
    PutCount(negative, at[2], 0xFFFFFFF0u);
    std::string tooLong = good;
    // The last section ends where the file ends, so a count larger by one reaches exactly one byte
    // too far.
    PutCount(tooLong, at[3], CountAt(good, at[3]) + 1);
    std::string swapped = section(good, at, 1) + section(good, at, 0) + section(good, at, 2) + section(good, at, 3);

    // Each case pairs the bytes with a part of the expected message, so a refusal for a different
    // reason fails too. Three bytes cannot hold a count; at[1] - 7 leaves the count whole but its
    // packet seven bytes short; at[3] leaves three complete sections. Adding '\0' as a char really
    // appends a zero byte.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut inside the first count", good.substr(0, 3), "нет раздела"},
        {"cut inside the kind row", good.substr(0, at[1] - 7), "длиннее файла"},
        {"cut before the elements", good.substr(0, at[3]), "нет раздела «элементы»"},
        {"cut inside the elements", good.substr(0, good.size() - 1), "длиннее файла"},
        {"a byte after the last section", good + '\0', "лишние данные"},
        {"a negative count", negative, "длиннее файла"},
        {"a count past the end", tooLong, "длиннее файла"},
        {"sections in the wrong order", swapped, "не те колонки"},
        {"another kind's descriptions", mixed(2), "другого документа"},
        {"pages of another tree", mixed(1), "не принадлежит дереву"},
        {"another kind's page root", stolenRoot, "принадлежит документу KF2"},
    };
    const auto before = Stored();
    for (const auto& c : cases) {
        connection.proxy->commandTexts.clear();
        try {
            Import(c.bytes);
            ADD_FAILURE() << c.what << ": read";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << c.what << ": " << e.Message();
        }
        // Comparing stored rows would miss a deletion that was rolled back afterwards, so the
        // commands sent are searched too. The log is cleared before each case, and the search is
        // case-sensitive.
        for (const auto& text : connection.proxy->commandTexts)
            EXPECT_EQ(text.find("DELETE"), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(Stored(), before) << c.what;
    }
}

// Any bytes either read or are refused with a reason; nothing is read out of bounds (the sanitizer
// build runs this).
TEST_F(KindFileTest, FuzzedFilesNeverCrash) {
    const std::string good = Export();
    // The seed is fixed and the raw generator output is used, which the C++ standard defines
    // exactly, so a failing round can be repeated.
    std::mt19937 rng(20261217);
    int read = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string s = good;
        switch (round % 5) {
        case 0: s.resize(rng() % s.size()); break;
        case 1:
            // The bound is drawn again on each pass, so between one and four bytes are
            // overwritten; the first pass is certain because the bound is at least 1.
            for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) s[rng() % s.size()] = static_cast<char>(rng());
            break;
        case 2: s[rng() % s.size()] ^= static_cast<char>(1 << (rng() % 8)); break;
        case 3: s.insert(s.begin() + static_cast<long>(rng() % s.size()), static_cast<char>(rng())); break;
        default: {
            // The offsets come from the good file, and s is still an unchanged copy of it in this
            // branch, so they point at real counts.
            const auto at = SectionStarts(good);
            PutCount(s, at[rng() % 4], static_cast<std::uint32_t>(rng()));
        }
        }
        try {
            ReadKindFile(s);
            ++read;
        } catch (const rtl::Exception&) {
            ++refused;
        }
    }
    // Cutting, inserting and replaced counts make up 600 rounds each, 1800 together. More than
    // 2000 refusals therefore also requires over 200 from the rounds that just alter bytes or
    // bits.
    EXPECT_GT(refused, 2000);
    EXPECT_EQ(read + refused, 3000);
}

} // namespace
