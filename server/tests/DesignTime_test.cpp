/*
 * Checks the server's built-in providers, above all those that keep pictures as files in the image
 * folder instead of in the table's blob column. A typical test fills a table, opens a client
 * dataset through a provider, edits it and calls ApplyUpdates, then looks at both sides: the files
 * on disk and the stored column. The column is read back through dsclExe, which returns it as the
 * database holds it. Failed updates get as much attention as good ones, since files and rows must
 * not drift apart.
 */
#include "server/DesignTime.h"
#include "server/tests/BlobFixture.h"

namespace {

namespace fs = std::filesystem;

// Adds two tables to the session fixture. In t_scans the key DOCUM_CODE gives the file name, so D5
// belongs to D5.jpg; in t_graphs the column PTT holds the file name itself.
class DesignTimeTest : public pelmora::testing::BlobSessionTest {
protected:
    void SetUp() override {
        BlobSessionTest::SetUp();
        Exec(
            "create table dbo.t_scans (DOCUM_CODE nvarchar(20) not null primary key, note nvarchar(20) null, "
            "IsNew bit null, GDG varbinary(max) null);\n"
            "create table dbo.t_graphs (ID int not null primary key, PTT nvarchar(50) null, IsNew bit null, "
            "GRF varbinary(max) null)");
    }
    // Fetches through a provider with owner data, as a client dataset does.
    std::unique_ptr<data::TClientDataSet> OpenWith(const std::string& provider, const std::string& sql,
                                                   const std::string& owner,
                                                   rtl::Variant* ownerBack = nullptr) {
        // The dataset holds a plain pointer to the server and must be gone before it. Both
        // handlers are set before Open, because Open does the fetch that calls them.
        auto ds = std::make_unique<data::TClientDataSet>();
        ds->SetAppServer(server.get());
        ds->SetProviderName(provider);
        ds->SetCommandText(sql);
        // The owner text is captured by value, since the handler stays with the dataset after this
        // function has returned.
        ds->BeforeGetRecords = [owner](data::TClientDataSet&, rtl::Variant& o) { o = rtl::Variant(owner); };
        ds->AfterGetRecords = [ownerBack](data::TClientDataSet&, rtl::Variant& o) {
            // A null pointer means the caller does not want the returned owner data. Otherwise the
            // variable must live as long as the dataset, which may fetch again.
            if (ownerBack) *ownerBack = o;
        };
        ds->Open();
        return ds;
    }
};

TEST_F(DesignTimeTest, MakeProviderOfDesignTimeNames) {
    // Names are matched without regard to case, as qClients and QCLIENTS show. The last entry has
    // no query yet, so the call makes one and returns -1.
    struct Case {
        const char* name;
        int result; // 0 existing query, 1 failure, -1 made
    } cases[] = {
        {"qClients", 0},       {"QCLIENTS", 0},      {"sqllist", 0},   {"grf_small", 0},
        {"_dsKart_Perem", 0},  {"tabtest", 1},       {"ADOTable1", 1}, {"dsqClients", 1},
        {"clRentDocum", 1},    {"clUzi", 1},         {"ST_client", 1}, {"dsST_client", 1},
        {"clRentDocumMKV", 0}, {"clNothingYet", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(server->MakeProvider(c.name), c.result) << c.name;
    // Counted after clNothingYet was made, so a provider made at run time does not add to this
    // list.
    EXPECT_EQ(pelmora::DesignTimeProviderNames().size(), 39u);
    for (const auto& name : pelmora::DesignTimeProviderNames())
        EXPECT_NE(server->FindProvider(name), nullptr) << name;
}

TEST_F(DesignTimeTest, DesignTimeQueriesAndTablesServeData) {
    Exec("insert into dbo.mk_docshab (NAME) values (N'Договор')");
    auto templates = Open("dsDocShablone", "");
    EXPECT_EQ(templates->FieldByName("NAME").AsString(), "Договор") << "the table mk_docshab whole";
    // A provider for a whole table takes an empty command text only; dssqllist below runs the text
    // it is given.
    EXPECT_THROW(Open("dsDocShablone", "select 1"), rtl::Exception) << "no command text from the client";
    auto sql = Open("dssqllist", "select 2 as two");
    EXPECT_EQ(sql->Fields()[0].AsInteger(), 2);
    // KP removes a design-time pair like any other, the provider of another name too
    EXPECT_EQ(server->KP("grf_small"), 0);
    EXPECT_EQ(server->FindProvider("dsclRentDocum"), nullptr);
    // The same name gave 0 while the built-in query existed. After KP it is free, so the call
    // makes a new one and returns -1.
    EXPECT_EQ(server->MakeProvider("grf_small"), -1);
}

TEST_F(DesignTimeTest, DocumentScanMissingFileAndOwnerData) {
    Exec("insert into dbo.t_scans values (N'77', N'a', 1, 0x010203)");
    rtl::Variant owner;
    // No file 77.jpg exists, so the three bytes stored in the row come through. The owner data
    // names the wanted document and comes back with three exclamation marks added.
    auto ds = OpenWith("dsclRentDocum", "select DOCUM_CODE, note, IsNew, GDG from dbo.t_scans", "77", &owner);
    EXPECT_EQ(ds->FieldByName("GDG").AsBytes(), std::string("\x01\x02\x03", 3)) << "the database's value";
    EXPECT_EQ(owner.AsString(), "77!!!");
    EXPECT_EQ(server->LastRequestedDocument, "77");
    EXPECT_TRUE(HasEvent("Запрос на документ:77"));
}

TEST_F(DesignTimeTest, ChangedScanWritesOldNewAndThumbnail) {
    Exec("insert into dbo.t_scans values (N'D5', N'a', 1, null)");
    std::string before = Jpeg(80, 60, vcl::clBlue), after = Jpeg(120, 90, vcl::clYellow);
    Write(images / "D5.jpg", before);
    auto ds = OpenWith("dsclRentDocum", "select DOCUM_CODE, note, IsNew, GDG from dbo.t_scans", "D5");
    // The column is null in the database, so these bytes can only come from D5.jpg.
    ASSERT_EQ(ds->FieldByName("GDG").AsBytes(), before);
    EXPECT_TRUE(ds->FieldByName("IsNew").IsNull()) << "a loaded picture is not new";
    EXPECT_NE(std::find(connectionLines.begin(), connectionLines.end(), "Загружаем..."),
              connectionLines.end());
    ds->Edit();
    ds->FieldByName("GDG").SetAsBytes(after);
    // An ordinary column is changed together with the picture to show that it still reaches the
    // table while the picture goes to disk.
    ds->FieldByName("note").SetAsString("b");
    ds->Post();
    ASSERT_EQ(ds->ApplyUpdates(0), 0);

    // One applied change leaves three files: the previous picture under OLD with an underscore
    // before its name, the new one in its place, and a thumbnail. The thumbnail is 50 by 50 even
    // though the picture is 120 by 90, so the proportions are not kept.
    EXPECT_EQ(Read(images / "OLD" / "_D5.jpg"), before);
    EXPECT_EQ(Read(images / "D5.jpg"), after);
    EXPECT_EQ(SizeOf(Read(images / "SMALL" / "sm_D5.jpg")), std::make_pair(50, 50));
    auto raw = Open("dsclExe", "select note, GDG from dbo.t_scans");
    EXPECT_EQ(raw->Fields()[0].AsString(), "b");
    // The blob is taken out of the update, so the table keeps null and the file is the only copy.
    EXPECT_TRUE(raw->Fields()[1].IsNull());

    // the thumbnail provider redraws it; a document without one gets null
    Exec("insert into dbo.t_scans values (N'D6', null, null, 0x01)");
    auto small = Open("dsmkts_small", "select DOCUM_CODE, GDG from dbo.t_scans order by DOCUM_CODE");
    EXPECT_EQ(SizeOf(small->FieldByName("GDG").AsBytes()), std::make_pair(50, 50));
    small->Next();
    // D6 has a byte in its column but no picture file; the thumbnail provider answers null and
    // does not pass on the stored byte.
    EXPECT_TRUE(small->FieldByName("GDG").IsNull());
}

TEST_F(DesignTimeTest, FailedScanUpdateIsReportedAndWritesNothing) {
    Exec("insert into dbo.t_scans values (N'E1', N'a', null, null)");
    auto ds = OpenWith("dsclRentDocum", "select DOCUM_CODE, note, GDG from dbo.t_scans", "E1");
    Exec("delete from dbo.t_scans"); // the row went away: error code 1
    ds->Edit();
    ds->FieldByName("note").SetAsString("b");
    ds->FieldByName("GDG").SetAsBytes(Jpeg(30, 30));
    ds->Post();
    // The return value is the number of failed rows. The row is gone, so the update finds nothing
    // to change, and neither the picture nor its thumbnail may be written.
    EXPECT_EQ(ds->ApplyUpdates(0), 1);
    EXPECT_TRUE(HasEvent("Оригинальная запись была изменена первоначально !!!"));
    // One edited row makes two records in the delta, the old values and the changed ones.
    EXPECT_TRUE(HasEvent("Число записей: 2"));
    EXPECT_TRUE(HasEvent("Ошибка обновления Blob-полей "));
    EXPECT_TRUE(FilesIn(images).empty());
    EXPECT_TRUE(FilesIn(images / "SMALL").empty());
}

TEST_F(DesignTimeTest, ThreeRecordDeltaChangesNoFile) {
    Exec("insert into dbo.t_scans values (N'A', null, null, null), (N'B', null, null, null)");
    auto ds =
        OpenWith("dsclRentDocum", "select DOCUM_CODE, note, GDG from dbo.t_scans order by DOCUM_CODE", "A");
    // The edit of A adds two records to the delta and the new row C adds one, which makes three; B
    // is untouched and adds none. With this delta the picture step is left out and the blobs go
    // into the table.
    ds->Edit();
    ds->FieldByName("GDG").SetAsBytes("first");
    ds->Post();
    ds->Append();
    ds->FieldByName("DOCUM_CODE").SetAsString("C");
    ds->FieldByName("GDG").SetAsBytes("third");
    ds->Post();
    ASSERT_EQ(ds->ApplyUpdates(0), 0);
    EXPECT_TRUE(FilesIn(images).empty());
    auto raw = Open("dsclExe", "select GDG from dbo.t_scans where DOCUM_CODE = N'C'");
    EXPECT_EQ(raw->Fields()[0].AsBytes(), "third") << "the delta reaches the database unchanged";
}

TEST_F(DesignTimeTest, GraphPicturesReadAsThumbnailsAndWrittenWhenNew) {
    Write(images / "g1.jpg", Jpeg(300, 200));
    Exec("insert into dbo.t_graphs values (1, N'g1.jpg', 1, null), (2, N'g2.jpg', 1, null), "
         "(3, N'../x.jpg', 1, null)");
    auto small = Open("dsReadGRF", "select ID, PTT, IsNew, GRF from dbo.t_graphs order by ID");
    // Only the first row, ID 1, has a file. This provider shrinks its 300 by 200 picture, while
    // dsReadBigGRF returns the file byte for byte.
    EXPECT_EQ(SizeOf(small->FieldByName("GRF").AsBytes()), std::make_pair(50, 50));
    EXPECT_TRUE(small->FieldByName("IsNew").IsNull());
    auto big = Open("dsReadBigGRF", "select ID, PTT, GRF from dbo.t_graphs order by ID");
    EXPECT_EQ(big->FieldByName("GRF").AsBytes(), Read(images / "g1.jpg"));

    auto ds = Open("dsReadGRF", "select ID, PTT, IsNew, GRF from dbo.t_graphs where ID = 2");
    ds->Edit();
    ds->FieldByName("GRF").SetAsBytes("graph two");
    // Loading clears IsNew, so it has to be set again to mark the picture as one to write. The
    // bytes are stored as they are and need not be a real JPEG.
    ds->FieldByName("IsNew").SetAsBoolean(true);
    ds->Post();
    ASSERT_EQ(ds->ApplyUpdates(0), 0);
    EXPECT_EQ(Read(images / "g2.jpg"), "graph two");

    auto bad = Open("dsReadGRF", "select ID, PTT, IsNew, GRF from dbo.t_graphs where ID = 3");
    bad->Edit();
    bad->FieldByName("GRF").SetAsBytes("escape");
    bad->FieldByName("IsNew").SetAsBoolean(true);
    bad->Post();
    // The name in row 3 leads out of the image folder. Reading the row works, but writing it
    // throws instead of counting a failed row, and no file appears in the parent folder.
    EXPECT_THROW(bad->ApplyUpdates(0), rtl::Exception);
    EXPECT_FALSE(fs::exists(images.parent_path() / "x.jpg"));

    // the table AA_GRF keeps its pictures as files named by PATH
    auto temp = Open("dstempGRF", "");
    temp->Append();
    temp->FieldByName("PATH").SetAsString("t1.jpg");
    temp->FieldByName("GRF").SetAsBytes("temp graph");
    temp->Post();
    ASSERT_EQ(temp->ApplyUpdates(0), 0);
    EXPECT_EQ(Read(images / "t1.jpg"), "temp graph");
    auto raw = Open("dsclExe", "select PATH, GRF from dbo.AA_GRF");
    EXPECT_EQ(raw->Fields()[0].AsString(), "t1.jpg");
    EXPECT_TRUE(raw->Fields()[1].IsNull());
}

// A partial apply (any number of failures allowed) commits the good rows: their pictures are written,
// only the failed rows' files are dropped.
TEST_F(DesignTimeTest, PartialApplyWritesTheGraphsOfTheAppliedRows) {
    Exec("insert into dbo.t_graphs values (1, N'g1.jpg', 0, null)");
    // Both orders are tried, because the failing row must not disturb a good one that comes before
    // it or after it.
    for (bool goodFirst : {true, false}) {
        // The first pass leaves the file and the row with ID 10 behind; without clearing both, the
        // second pass would fail on the key or find the old file. Removing a file that does not
        // exist is no error.
        fs::remove(images / "g10.jpg");
        Exec("delete from dbo.t_graphs where ID = 10");
        // The condition is never true, so the dataset opens empty but with its columns, ready for
        // appended rows only.
        auto ds = Open("dsReadGRF", "select ID, PTT, IsNew, GRF from dbo.t_graphs where 1 = 0");
        auto add = [&](int id, const char* name, const char* bytes) {
            ds->Append();
            ds->FieldByName("ID").SetAsInteger(id);
            ds->FieldByName("PTT").SetAsString(name);
            ds->FieldByName("IsNew").SetAsBoolean(true);
            ds->FieldByName("GRF").SetAsBytes(bytes);
            ds->Post();
        };
        if (goodFirst) add(10, "g10.jpg", "graph ten");
        // ID 1 was inserted at the top of the test, so the primary key rejects this row.
        add(1, "g1x.jpg", "taken key"); // the insert fails
        if (!goodFirst) add(10, "g10.jpg", "graph ten");
        // With -1 any number of errors is accepted; the result 1 is the one rejected row.
        EXPECT_EQ(ds->ApplyUpdates(-1), 1);
        EXPECT_EQ(Read(images / "g10.jpg"), "graph ten") << goodFirst;
        EXPECT_FALSE(fs::exists(images / "g1x.jpg")) << goodFirst;
        auto raw = Open("dsclExe", "select count(*) from dbo.t_graphs where ID = 10");
        EXPECT_EQ(raw->Fields()[0].AsInteger(), 1) << goodFirst;
    }
    EXPECT_EQ(FilesIn(images), std::vector<std::string>{"g10.jpg"}) << "no temporary file is left";

    // allowed no failure, the provider rolls back: no file at all
    fs::remove(images / "g10.jpg");
    Exec("delete from dbo.t_graphs where ID = 10");
    auto ds = Open("dsReadGRF", "select ID, PTT, IsNew, GRF from dbo.t_graphs where 1 = 0");
    // The good row goes first, so it has already been accepted when ID 1 fails. The rollback must
    // take back its row and leave no g10y.jpg.
    for (int id : {10, 1}) {
        ds->Append();
        ds->FieldByName("ID").SetAsInteger(id);
        ds->FieldByName("PTT").SetAsString("g" + std::to_string(id) + "y.jpg");
        ds->FieldByName("IsNew").SetAsBoolean(true);
        ds->FieldByName("GRF").SetAsBytes("x");
        ds->Post();
    }
    EXPECT_EQ(ds->ApplyUpdates(0), 1);
    EXPECT_TRUE(FilesIn(images).empty());
}

} // namespace
