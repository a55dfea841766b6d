/*
 * Checks how binary fields travel between a client dataset, files on disk and the database.
 * Datasets opened through "dsclBlob" have selected fields written to files on ApplyUpdates and
 * filled from those files on opening, while "dsclExe" shows what the table itself holds. The plain
 * tests at the top cover the helpers for names, pictures and compression. BlobFilesTest builds the
 * tables and the provider that the later tests share, and BlobMirrorTest adds an FTP mirror for
 * the data files. Much of the checking concerns failures: a refused row must leave files, mirror
 * and database consistent.
 */
#include "server/tests/BlobFixture.h"

#include "net/FtpPeer.h"
#include "os/Secrets.h"
#include "remote/Connections.h"
#include "remote/RemoteHost.h"
#include "rtl/Exception.h"

namespace {

using pelmora::testing::BlobSessionTest;
namespace fs = std::filesystem;

// A plain name is a single path component: separators of either kind, a drive colon, an empty name
// and the two dot names are refused. "..jpg" passes, because its dots are just part of an ordinary
// name.
TEST(BlobNames, OnlyPlainNamesStayInTheirFolder) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"PCJPG12.jpg", true},  {"JPGDOC1Д-15.jpg", true},
        {"..jpg", true},        {"", false},
        {".", false},           {"..", false},
        {"../x.jpg", false},    {"a/b.jpg", false},
        {"a\\b.jpg", false},    {"C:x.jpg", false},
        {"/etc/passwd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pelmora::IsPlainFileName(c.name), c.plain) << c.name;
        if (!c.plain) {
            // CheckedFileName applies the same rule but throws where IsPlainFileName returns
            // false.
            EXPECT_THROW(pelmora::CheckedFileName(c.name), pelmora::EBlobFileName) << c.name;
        }
    }
    // The explicit length keeps the zero byte in the string; built from the literal alone, it
    // would be "a" and count as plain.
    EXPECT_FALSE(pelmora::IsPlainFileName(std::string("a\0b", 3)));
}

// The longer side is brought down to 300 and the other follows in proportion: 400x1000 is scaled
// by 0.3 to 120x300, and 301x100 gives 99.67, rounded to 100.
TEST(BlobPictures, CardPicturesAreLimitedTo300Pixels) {
    struct Case {
        int w, h, ew, eh;
        bool same;
    } cases[] = {
        {1200, 800, 300, 200, false}, {300, 300, 300, 300, true},
        {100, 40, 100, 40, true},     {301, 100, 300, 100, false},
        {400, 1000, 120, 300, false}, {600, 5, 300, 2, false}, // 2.5 rounds to even
    };
    for (const auto& c : cases) {
        std::string in = BlobSessionTest::Jpeg(c.w, c.h);
        std::string out = pelmora::LimitCardPicture(in);
        // A picture within the limit must come back byte for byte, so it is not encoded again and
        // loses no quality. 300x300 is still within the limit.
        EXPECT_EQ(out == in, c.same) << c.w << "x" << c.h;
        EXPECT_EQ(BlobSessionTest::SizeOf(out), std::make_pair(c.ew, c.eh)) << c.w << "x" << c.h;
    }
    // Bytes that are not a picture pass through the limiter untouched, whereas Thumbnail throws on
    // them.
    EXPECT_EQ(pelmora::LimitCardPicture("not a picture"), "not a picture");
    // A thumbnail is 50x50 even for a 4:3 source, unlike the card limit, which keeps the
    // proportions.
    EXPECT_EQ(BlobSessionTest::SizeOf(pelmora::Thumbnail(BlobSessionTest::Jpeg(640, 480))),
              std::make_pair(50, 50));
    EXPECT_ANY_THROW(pelmora::Thumbnail("not a picture"));
}

TEST(BlobData, ZlibStreamsRoundTripAndDamageIsReported) {
    std::string big(200000, 'x');
    // Every seventh byte takes the low eight bits of its index, so the data is more than one long
    // run of the same character.
    for (std::size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>(i);
    for (const std::string& bytes : {std::string(), std::string("короткий"), big}) {
        std::string z = pelmora::CompressData(bytes);
        // The header is checked for non-empty input only, since z[0] needs a compressed result
        // with at least one byte.
        if (!bytes.empty()) {
            EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x78) << "a zlib header";
        }
        EXPECT_EQ(pelmora::DecompressData(z), bytes);
    }
    std::string z = pelmora::CompressData(big);
    // A stream cut in half must raise an error and not return the part that could be unpacked.
    EXPECT_THROW(pelmora::DecompressData(z.substr(0, z.size() / 2)), pelmora::EBlobData);
    EXPECT_THROW(pelmora::DecompressData("garbage!"), pelmora::EBlobData);
    // The stream is intact but unpacks to 200000 bytes, well above the 1000 allowed here.
    EXPECT_THROW(pelmora::DecompressData(z, 1000), pelmora::EBlobData) << "the size limit";
    EXPECT_EQ(pelmora::DecompressData(""), "") << "a missing file decompresses to nothing";
}

// Supplies one table for each kind of file field: card pictures with an integer key, document
// pictures with a text key, and data files.
class BlobFilesTest : public BlobSessionTest {
protected:
    void SetUp() override {
        BlobSessionTest::SetUp();
        Exec("create table dbo.t_cards (IDKART int not null primary key, name nvarchar(20) null, "
             "PCJPG varbinary(max) null);\n"
             "create table dbo.t_docs (DOCUM_CODE nvarchar(20) not null primary key, note nvarchar(20) null, "
             "JPGDOC1 varbinary(max) null, PFFFJPG varbinary(max) null);\n"
             "create table dbo.t_files (IDFL nvarchar(20) not null primary key, FFFL01 varbinary(max) null)");
        // A result of -1 means the provider was made. Datasets then reach it under the name with
        // "ds" in front, so "clBlob" becomes "dsclBlob".
        ASSERT_EQ(server->MakeProvider("clBlob"), -1);
    }
};

TEST_F(BlobFilesTest, CardPictureIsStoredResizedAndReadBack) {
    auto ds = Open("dsclBlob", "select IDKART, name, PCJPG from dbo.t_cards");
    ds->Append();
    ds->FieldByName("IDKART").SetAsInteger(7);
    ds->FieldByName("name").SetAsString("Барсик");
    ds->FieldByName("PCJPG").SetAsBytes(Jpeg(1200, 800));
    ds->Post();
    // ApplyUpdates returns the number of rows that failed, so 0 means that the whole delta was
    // accepted.
    ASSERT_EQ(ds->ApplyUpdates(0), 0);

    // The file name is the field name followed by the key value: PCJPG and 7 give PCJPG7.jpg.
    ASSERT_TRUE(fs::exists(images / "PCJPG7.jpg"));
    EXPECT_EQ(SizeOf(Read(images / "PCJPG7.jpg")), std::make_pair(300, 200));
    EXPECT_TRUE(HasEvent("Записей в обновлении 1"));
    // Read through the other provider, which does not fill the field from the file, so the NULL in
    // the column shows.
    auto raw = Open("dsclExe", "select PCJPG from dbo.t_cards where IDKART = 7");
    EXPECT_TRUE(raw->Fields()[0].IsNull()) << "the database keeps no picture";

    auto back = Open("dsclBlob", "select IDKART, name, PCJPG from dbo.t_cards");
    // The client gets back the reduced picture from the file, not the 1200x800 bytes it sent.
    EXPECT_EQ(back->FieldByName("PCJPG").AsBytes(), Read(images / "PCJPG7.jpg"));
    EXPECT_EQ(back->FieldByName("name").AsString(), "Барсик");
}

TEST_F(BlobFilesTest, OnlyFieldsNamedByTheRulesAreFiles) {
    // Three binary columns in one row, of which only JPGDOC2 becomes a file. The others go to the
    // database as ordinary values.
    Exec("create table dbo.t_names (DOCUM_CODE nvarchar(20) not null primary key, JPGDOC2 varbinary(max) "
         "null, "
         "pcjpg_small varbinary(max) null, CLJPG varbinary(max) null)");
    auto ds = Open("dsclBlob", "select DOCUM_CODE, JPGDOC2, pcjpg_small, CLJPG from dbo.t_names");
    ds->Append();
    ds->FieldByName("DOCUM_CODE").SetAsString("N1");
    for (const char* f : {"JPGDOC2", "pcjpg_small", "CLJPG"})
        ds->FieldByName(f).SetAsBytes(std::string("bytes of ") + f);
    ds->Post();
    ASSERT_EQ(ds->ApplyUpdates(0), 0);
    EXPECT_EQ(FilesIn(images), std::vector<std::string>{"JPGDOC2N1.jpg"});
    auto raw = Open("dsclExe", "select JPGDOC2, pcjpg_small, CLJPG from dbo.t_names");
    EXPECT_TRUE(raw->Fields()[0].IsNull());
    EXPECT_EQ(raw->Fields()[1].AsBytes(), "bytes of pcjpg_small") << "letter case counts";
    EXPECT_EQ(raw->Fields()[2].AsBytes(), "bytes of CLJPG") << "no rule selects CLJPG";
}

// A modification is sent as two delta records, the old values and the new ones. Two inserted rows
// also make two records, so a test on the record count alone would take K1 for the previous
// version of K2.
TEST_F(BlobFilesTest, TwoInsertedRowsAreNotTakenForAModification) {
    ASSERT_EQ(server->MakeProvider("clBlobFiles"), -1);
    auto docs = Open("dsclBlob", "select DOCUM_CODE, JPGDOC1 from dbo.t_docs");
    auto files = Open("dsclBlobFiles", "select IDFL, FFFL01 from dbo.t_files");
    for (const char* key : {"K1", "K2"}) {
        docs->Append();
        docs->FieldByName("DOCUM_CODE").SetAsString(key);
        docs->FieldByName("JPGDOC1").SetAsBytes(std::string("picture ") + key);
        docs->Post();
        files->Append();
        files->FieldByName("IDFL").SetAsString(key);
        files->FieldByName("FFFL01").SetAsBytes(std::string("data ") + key);
        files->Post();
    }
    // Both inserts are applied as ordinary rows. The pictures stay in the database and no previous
    // version is archived in OLD.
    ASSERT_EQ(docs->ApplyUpdates(0), 0);
    ASSERT_EQ(files->ApplyUpdates(0), 0);
    EXPECT_TRUE(FilesIn(images).empty()) << "no picture is written under another row's name";
    EXPECT_TRUE(FilesIn(images / "OLD").empty());
    auto pictures = Open("dsclExe", "select JPGDOC1 from dbo.t_docs order by DOCUM_CODE");
    EXPECT_EQ(pictures->Fields()[0].AsBytes(), "picture K1") << "they reach the database as they are";
    // the data file of the current (first) record is written; the second keeps its value
    EXPECT_EQ(pelmora::DecompressData(Read(datafiles / "K1.mkn")), "data K1");
    auto data = Open("dsclExe", "select FFFL01 from dbo.t_files where IDFL = N'K2'");
    EXPECT_EQ(data->Fields()[0].AsBytes(), "data K2");
}

// On a modification the existing file is copied to OLD with an underscore before its name, and the
// new bytes take its place.
TEST_F(BlobFilesTest, ChangedDocumentPictureKeepsThePreviousVersion) {
    Exec("insert into dbo.t_docs (DOCUM_CODE, note) values (N'D-1', N'a')");
    std::string first = Jpeg(40, 30, vcl::clBlue), second = Jpeg(60, 20, vcl::clGreen);
    Write(images / "JPGDOC1D-1.jpg", first);

    auto ds = Open("dsclBlob", "select DOCUM_CODE, note, JPGDOC1 from dbo.t_docs");
    // The row was inserted without a picture, so these bytes can come only from the file written
    // above.
    ASSERT_EQ(ds->FieldByName("JPGDOC1").AsBytes(), first);
    ds->Edit();
    ds->FieldByName("JPGDOC1").SetAsBytes(second);
    ds->FieldByName("note").SetAsString("b");
    ds->Post();
    ASSERT_EQ(ds->ApplyUpdates(0), 0);

    EXPECT_EQ(Read(images / "OLD" / "_JPGDOC1D-1.jpg"), first);
    EXPECT_EQ(Read(images / "JPGDOC1D-1.jpg"), second) << "pictures other than PCJPG are stored as sent";
    // The event names the key and gives the size of the second delta record, which holds the new
    // value.
    EXPECT_TRUE(HasEvent("Произвели запись нового файла \"D-1\" на диск Размер 2 записи " +
                         std::to_string(second.size()) + " байт"));
    auto raw = Open("dsclExe", "select note, JPGDOC1 from dbo.t_docs");
    EXPECT_EQ(raw->Fields()[0].AsString(), "b");
    EXPECT_TRUE(raw->Fields()[1].IsNull());
}

TEST_F(BlobFilesTest, DataFilesRoundTripCompressed) {
    std::string content = "строка данных\n";
    // Each pass doubles the text, so ten passes give 1024 copies of the line, and the compressed
    // file is bound to be smaller.
    for (int i = 0; i < 10; ++i)
        content += content;
    auto ds = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files");
    ds->Append();
    ds->FieldByName("IDFL").SetAsString("F17");
    ds->FieldByName("FFFL01").SetAsBytes(content);
    ds->Post();
    ASSERT_EQ(ds->ApplyUpdates(0), 0);

    // Data files are named by the key alone, without the field name: F17 gives F17.mkn.
    std::string stored = Read(datafiles / "F17.mkn");
    EXPECT_LT(stored.size(), content.size());
    EXPECT_EQ(pelmora::DecompressData(stored), content);
    auto back = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where IDFL = N'F17'");
    EXPECT_EQ(back->FieldByName("FFFL01").AsBytes(), content);

    // a changed content replaces the file (the new value, not the original one)
    back->Edit();
    back->FieldByName("FFFL01").SetAsBytes("новое");
    back->Post();
    ASSERT_EQ(back->ApplyUpdates(0), 0);
    EXPECT_EQ(pelmora::DecompressData(Read(datafiles / "F17.mkn")), "новое");

    // a missing file and no mirror: the field arrives empty
    Exec("insert into dbo.t_files values (N'F18', 0x0102)");
    // The column does hold two bytes, yet the field arrives empty: for a file field the file
    // decides, and the database value is not used as a substitute.
    auto missing = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where IDFL = N'F18'");
    EXPECT_EQ(missing->FieldByName("FFFL01").AsBytes(), "");
}

TEST_F(BlobFilesTest, NamesThatLeaveTheFolderAreRefused) {
    // The keys cover a relative climb, one written with backslashes, and an absolute path. Each
    // would become part of a file name if it were accepted.
    struct Case {
        const char* sql;
        const char* field;
        const char* keyField;
        const char* key;
    } cases[] = {
        {"select DOCUM_CODE, JPGDOC1 from dbo.t_docs", "JPGDOC1", "DOCUM_CODE", "../../escaped"},
        {"select DOCUM_CODE, PFFFJPG from dbo.t_docs", "PFFFJPG", "DOCUM_CODE", "..\\up"},
        {"select IDFL, FFFL01 from dbo.t_files", "FFFL01", "IDFL", "/tmp/abs"},
    };
    for (const auto& c : cases) {
        auto ds = Open("dsclBlob", c.sql);
        ds->Append();
        ds->FieldByName(c.keyField).SetAsString(c.key);
        ds->FieldByName(c.field).SetAsBytes(Jpeg(10, 10));
        ds->Post();
        // A refused name raises an exception for the whole apply, unlike a row that the database
        // rejects, which is only counted in the result.
        EXPECT_THROW(ds->ApplyUpdates(0), rtl::Exception) << c.key;
    }
    auto docs = Open("dsclExe", "select count(*) from dbo.t_docs");
    EXPECT_EQ(docs->Fields()[0].AsInteger(), 0) << "nothing reached the database";
    EXPECT_TRUE(FilesIn(images).empty());
    EXPECT_TRUE(FilesIn(images.parent_path()).empty());
    EXPECT_FALSE(fs::exists(root / "escaped.jpg"));
    EXPECT_FALSE(fs::exists("/tmp/abs.mkn"));
}

// The database has the last word: when the insert fails, the files must be as they were before the
// apply.
TEST_F(BlobFilesTest, FailedResolveLeavesNoFile) {
    Exec("insert into dbo.t_cards (IDKART, name) values (5, N'есть')");
    Write(images / "PCJPG5.jpg", "the picture as it was");
    // The condition is false for each row, so the dataset has the columns but no rows, and the
    // client does not see that key 5 is already taken.
    auto ds = Open("dsclBlob", "select IDKART, name, PCJPG from dbo.t_cards where 1 = 0");
    ds->Append();
    ds->FieldByName("IDKART").SetAsInteger(5); // the key is taken: the insert fails
    ds->FieldByName("PCJPG").SetAsBytes(Jpeg(20, 20));
    ds->Post();
    EXPECT_EQ(ds->ApplyUpdates(0), 1);
    // The rejected row maps to the same file name as the existing one, so writing before the
    // outcome is known would destroy that picture.
    EXPECT_EQ(Read(images / "PCJPG5.jpg"), "the picture as it was");
    EXPECT_EQ(FilesIn(images), std::vector<std::string>{"PCJPG5.jpg"}) << "no temporary file is left";

    // the dump of the failed change goes to the end of the event history
    ASSERT_GE(appended.size(), 5u);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the text.
    EXPECT_EQ(appended[0].rfind("!!! Ошибка > clBlobThe update is the insertion of a new record.", 0), 0u)
        << appended[0];
    EXPECT_EQ(appended.back(), "=========================");
    EXPECT_NE(std::find(appended.begin(), appended.end(), "Число записей: 1"), appended.end());

    // a data file of a failed change is not written either
    Exec("insert into dbo.t_files (IDFL) values (N'F1')");
    auto files = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where 1 = 0");
    files->Append();
    files->FieldByName("IDFL").SetAsString("F1");
    files->FieldByName("FFFL01").SetAsBytes("x");
    files->Post();
    EXPECT_EQ(files->ApplyUpdates(0), 1);
    EXPECT_TRUE(FilesIn(datafiles).empty());

    // a modification whose row went away: both records of the delta are dumped, numbered from 1
    Exec("insert into dbo.t_docs (DOCUM_CODE, note) values (N'G', N'a')");
    // The dataset loads the row before it is deleted on the server, so the later update finds
    // nothing to change.
    auto docs = Open("dsclBlob", "select DOCUM_CODE, note, JPGDOC1 from dbo.t_docs");
    Exec("delete from dbo.t_docs");
    // Clears the dumps of the earlier failures, so the search below sees only this one.
    appended.clear();
    docs->Edit();
    docs->FieldByName("note").SetAsString("b");
    docs->FieldByName("JPGDOC1").SetAsBytes("new picture");
    docs->Post();
    EXPECT_EQ(docs->ApplyUpdates(0), 1);
    auto at = std::find(appended.begin(), appended.end(), "Число записей: 2");
    ASSERT_NE(at, appended.end());
    // Ensures that the two record lines can be read through at[1] and at[2] and that at least one
    // more line follows them.
    ASSERT_GE(appended.end() - at, 4);
    // The first record carries the old values, so it still shows note=a although the client
    // changed it to b.
    EXPECT_EQ(at[1].rfind("1>>DOCUM_CODE=G, note=a, ", 0), 0u) << at[1];
    EXPECT_EQ(at[2].rfind("2>>", 0), 0u) << at[2];
    EXPECT_FALSE(fs::exists(images / "JPGDOC1G.jpg"));
    EXPECT_FALSE(fs::exists(images / "OLD" / "_JPGDOC1G.jpg"));
}

// ApplyUpdates(-1) commits the rows that succeed: the data file of an applied row is written, the one of
// a failed row is not.
TEST_F(BlobFilesTest, PartialApplyKeepsTheDataFilesOfTheAppliedRows) {
    Exec("insert into dbo.t_files (IDFL) values (N'F1')");
    auto files = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where 1 = 0");
    files->Append();
    files->FieldByName("IDFL").SetAsString("F2");
    files->FieldByName("FFFL01").SetAsBytes("applied");
    files->Post();
    files->Append();
    files->FieldByName("IDFL").SetAsString("F1"); // the key is taken: this insert fails
    files->Post();
    // With -1 the number of errors is not limited: F2 is stored, F1 is rejected, and the result is
    // 1.
    EXPECT_EQ(files->ApplyUpdates(-1), 1);
    EXPECT_EQ(FilesIn(datafiles), std::vector<std::string>{"F2.mkn"});
    EXPECT_EQ(pelmora::DecompressData(Read(datafiles / "F2.mkn")), "applied");
    auto back = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where IDFL = N'F2'");
    EXPECT_EQ(back->FieldByName("FFFL01").AsBytes(), "applied") << "the field comes back from its file";

    // the failing row first: its file is dropped, the applied row stays
    auto again = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where 1 = 0");
    again->Append();
    again->FieldByName("IDFL").SetAsString("F1");
    again->FieldByName("FFFL01").SetAsBytes("refused");
    again->Post();
    again->Append();
    again->FieldByName("IDFL").SetAsString("F3");
    again->Post();
    EXPECT_EQ(again->ApplyUpdates(-1), 1);
    // F1 was refused, so its content is dropped; F3 was applied but had no content to write. Only
    // the file of the earlier apply remains.
    EXPECT_EQ(FilesIn(datafiles), std::vector<std::string>{"F2.mkn"});
    auto raw = Open("dsclExe", "select count(*) from dbo.t_files where IDFL = N'F3'");
    EXPECT_EQ(raw->Fields()[0].AsInteger(), 1);
}

// A file that cannot be written fails the apply with the file's name only; the console's events keep
// the whole path.
TEST_F(BlobFilesTest, AFailedWriteDoesNotShowTheServersFolder) {
    // Without the folder the file cannot be created, which makes the write itself fail while the
    // row is valid.
    fs::remove_all(datafiles);
    auto files = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where 1 = 0");
    files->Append();
    files->FieldByName("IDFL").SetAsString("F9");
    files->FieldByName("FFFL01").SetAsBytes("x");
    files->Post();
    try {
        files->ApplyUpdates(0);
        ADD_FAILURE() << "the write fails";
    } catch (const rtl::Exception& e) {
        const std::string text = e.what();
        // The client is told which file failed, but neither the data root nor the data folder may
        // appear in the text it receives.
        EXPECT_NE(text.find("F9.mkn"), std::string::npos) << text;
        EXPECT_EQ(text.find(root.string()), std::string::npos) << text;
        EXPECT_EQ(text.find(datafiles.string()), std::string::npos) << text;
    }
    EXPECT_TRUE(HasEvent("Не удалось записать файл " + (datafiles / "F9.mkn").string()));
}

TEST_F(BlobFilesTest, MissingFolderFailsTheApplyBeforeTheDatabase) {
    // Without OLD the previous picture cannot be set aside, so the change has to stop before the
    // current file is replaced.
    fs::remove_all(images / "OLD");
    Exec("insert into dbo.t_docs (DOCUM_CODE) values (N'D-2')");
    // A file has to exist already, otherwise there would be no previous version to keep and OLD
    // would not be needed.
    Write(images / "JPGDOC1D-2.jpg", Jpeg(8, 8));
    auto ds = Open("dsclBlob", "select DOCUM_CODE, note, JPGDOC1 from dbo.t_docs");
    ds->Edit();
    ds->FieldByName("note").SetAsString("changed");
    ds->FieldByName("JPGDOC1").SetAsBytes(Jpeg(9, 9));
    ds->Post();
    EXPECT_THROW(ds->ApplyUpdates(0), rtl::Exception);
    auto raw = Open("dsclExe", "select note from dbo.t_docs");
    EXPECT_TRUE(raw->Fields()[0].IsNull()) << "the database is not changed";
    // The old 8x8 picture is still in place, not the 9x9 one that was sent.
    EXPECT_EQ(SizeOf(Read(images / "JPGDOC1D-2.jpg")), std::make_pair(8, 8));
}

// The same round trip as a module makes it, over a loopback socket.
TEST_F(BlobFilesTest, PictureRoundTripOverTheSocket) {
    remote::HostOptions o;
    // The endpoint is left at its defaults, and the port is therefore read back from Bound() after
    // Start.
    o.listen = {remote::Endpoint{}};
    o.installationKey = "blob-key";
    o.timerThread = false;
    remote::RemoteHost host(o);
    host.AddClass(pelmora::TPelmoServer::ClassInfoFor(state));
    host.Start();
    // The key given to the client matches o.installationKey, which is the one the host accepts.
    remote::SetClientSettings({"blob-key", {}, 64u * 1024u * 1024u});
    remote::TSocketConnection con;
    con.SetPort(host.Bound().at(0).port);
    con.SetServerName(pelmora::kPelmoProgId);
    con.Open();
    rtl::Variant err, made;
    // The remote calls hand their results back through by-reference variants. This server object
    // needs a provider of its own, so "clWire" is made here and reached as "dsclWire".
    con.AppServer()->Call("SetConnectString", {0, com::ByRef(err)});
    con.AppServer()->Call("MakeProvider", {"clWire", com::ByRef(made)});

    data::TClientDataSet ds;
    ds.SetRemoteServer(&con);
    ds.SetProviderName("dsclWire");
    ds.SetCommandText("select IDKART, name, PCJPG from dbo.t_cards");
    ds.Open();
    ds.Append();
    ds.FieldByName("IDKART").SetAsInteger(9);
    ds.FieldByName("PCJPG").SetAsBytes(Jpeg(200, 100));
    ds.Post();
    ASSERT_EQ(ds.ApplyUpdates(0), 0);
    // Closing and reopening fetches the row again, so the picture compared below has come back
    // over the socket and is not the client's own copy.
    ds.Close();
    ds.Open();
    EXPECT_EQ(ds.FieldByName("PCJPG").AsBytes(), Read(images / "PCJPG9.jpg"));
    // 200x100 is under the 300 pixel limit, so the size does not change.
    EXPECT_EQ(SizeOf(ds.FieldByName("PCJPG").AsBytes()), std::make_pair(200, 100));
    con.Close();
}

// The data-file mirror on a loopback FTP server.
class BlobMirrorTest : public BlobFilesTest {
protected:
    // Kept as a member so that the mirror stays up for the whole test, including the fetch of a
    // missing file.
    std::unique_ptr<netpeer::FtpPeer> peer;
    void SetUp() override {
        // The base goes first, because it provides the data root and the `state` that are used
        // below.
        BlobFilesTest::SetUp();
        peer = std::make_unique<netpeer::FtpPeer>("clinic", "ftp-secret");
        peer->AddDirectory("/ALL_DATAFILES");
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\CORVALT\\MAIN", true));
        reg.WriteBool("useFTP", true);
        reg.WriteString("FTPHost", "127.0.0.1");
        // The port comes from the running peer, so the peer has to be created before the settings
        // are written.
        reg.WriteInteger("FTPPort", peer->Port());
        reg.WriteString("FTPUser", "clinic");
        reg.WriteString("FTPPassword", os::Protect("ftp-secret"));
        // Comes last: the settings are read from the registry as it stands at this moment, so
        // values written later would not reach the state.
        state->SetBlobs(pelmora::BlobSettings::ReadDataFolders());
    }
};

TEST_F(BlobMirrorTest, DataFilesAreMirroredAndFetchedWhenMissing) {
    auto settings = state->Blobs();
    EXPECT_TRUE(settings.MirrorConfigured());
    EXPECT_EQ(settings.ftpPassword, "ftp-secret") << "the protected password is read back";

    auto ds = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files");
    ds->Append();
    ds->FieldByName("IDFL").SetAsString("M1");
    ds->FieldByName("FFFL01").SetAsBytes("mirrored content");
    ds->Post();
    ASSERT_EQ(ds->ApplyUpdates(0), 0);
    ASSERT_TRUE(peer->HasFile("/ALL_DATAFILES/M1.mkn"));
    // The mirror holds the same compressed bytes as the local file, so a fetched copy can be
    // stored as it is.
    EXPECT_EQ(peer->File("/ALL_DATAFILES/M1.mkn"), Read(datafiles / "M1.mkn"));

    // a file missing here comes from the mirror and stays
    fs::remove(datafiles / "M1.mkn");
    auto back = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files");
    EXPECT_EQ(back->FieldByName("FFFL01").AsBytes(), "mirrored content");
    EXPECT_TRUE(fs::exists(datafiles / "M1.mkn"));

    // a failed change uploads nothing; a mirror without the file leaves the field empty
    auto again = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where 1 = 0");
    again->Append();
    again->FieldByName("IDFL").SetAsString("M1");
    again->FieldByName("FFFL01").SetAsBytes("duplicate key");
    again->Post();
    // The key is taken, so the row fails. An upload before the outcome was known would have
    // replaced the good copy on the mirror.
    EXPECT_EQ(again->ApplyUpdates(0), 1);
    EXPECT_EQ(pelmora::DecompressData(peer->File("/ALL_DATAFILES/M1.mkn")), "mirrored content");
    Exec("insert into dbo.t_files (IDFL) values (N'M2')");
    auto none = Open("dsclBlob", "select IDFL, FFFL01 from dbo.t_files where IDFL = N'M2'");
    // M2 has a row but no file, neither here nor on the mirror; opening still succeeds and gives
    // an empty value.
    EXPECT_EQ(none->FieldByName("FFFL01").AsBytes(), "");
}

} // namespace
