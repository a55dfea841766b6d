// The synchronisation configuration over the real server: code 600 opens the frame with the central
// tables and the fields of the current one (following the current table); a database without the central
// lists warned of and still loading a file; a source table's columns offered and the ticked ones written
// with their type names and sizes (none ticked writing nothing); a source that is no table of the
// database refused before it is read; a field deleted without a question; a new field row taking its
// table; the configuration written as XML or binary by the file's name and loaded into the local lists,
// a file of the field list alone leaving the local tables as they were; the captions under the real fonts.
#include "modules/steward/tools/Tfr_sinhron_modul.h"
#include "StewardFixture.h"

#include "common/tests/DataSetRows.h"

#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using common::testing::Rows;
using steward::Tfr_sinhron_modul;

constexpr const char* kClients = "11111111-0000-0000-0000-000000000001";
constexpr const char* kPets = "11111111-0000-0000-0000-000000000002";

class SyncConfigurationTest : public steward::testing::StewardTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_sinhron_modul* frame = nullptr;
    void SetUp() override {
        StewardTest::SetUp();
        Exec("create table dbo.sync_probe (code varchar(50) null, n int null, dt datetime null, note nvarchar(40) null)");
        Exec(std::string("insert into dbo.glob_tablelist (gl_idtable, nametable, table_source, table_tag, fil_ins, "
                         "fil_edit, fil_del) values ('") + kClients + "', N'Клиенты', N'Clients', N'Clients', 1, 1, 0), ('" +
             kPets + "', N'Пробная', N'dbo.sync_probe', N'sync_probe', 0, 0, 0)");
        Exec(std::string("insert into dbo.glob_fieldlist (gl_idtable, recn, sfiledname, sfieldtype, sfieldsize, "
                         "tgfieldname) values ('") + kClients + "', 2, N'FAMIL', 'ftWideString', 0, N'FAMIL'), ('" +
             kClients + "', 1, N'ID_Client', 'ftString', 13, N'ID_Client'), ('" + kPets +
             "', 1, N'code', 'ftString', 50, N'code')");
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1100, 700);
    }
    void TearDown() override {
        frame = nullptr;
        form.reset();
        StewardTest::TearDown();
    }
    void Make() {
        frame = new Tfr_sinhron_modul(form.get());
        frame->RemoteServer = &connection;
        frame->LoadTables();
    }
    void Current(const char* table) {
        ASSERT_TRUE(frame->clListTabDs->Locate("nametable", rtl::Variant(std::string(table == kClients ? "Клиенты" : "Пробная"))));
    }
    std::vector<std::string> Query(const std::string& sql, const std::vector<std::string>& fields) {
        data::TClientDataSet ds;
        ds.SetRemoteServer(&connection);
        ds.SetProviderName("dsclExe");
        ds.SetCommandText(sql);
        ds.Open();
        return Rows(ds, fields);
    }
    std::vector<std::string> Sent(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find(part) != std::string::npos) out.push_back(t);
        return out;
    }
};

TEST_F(SyncConfigurationTest, Code600OpensTheTablesAndTheFieldsFollowTheCurrentTable) {
    steward::RegisterSyncConfiguration();
    LoadNM("admin");
    ClickCode(600);
    auto* place = dynamic_cast<vcl::TWinControl*>(Window()->FindComponent("RzPlaceFraim"));
    ASSERT_EQ(place->ControlCount(), 2);
    auto* shown = dynamic_cast<Tfr_sinhron_modul*>(place->Controls(1));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->Attached());
    ASSERT_TRUE(shown->clListTabDs->Locate("nametable", rtl::Variant(std::string("Клиенты"))));
    EXPECT_EQ(Rows(*shown->clListFldsTabs, {"recn", "sfiledname"}), (std::vector<std::string>{"1|ID_Client", "2|FAMIL"}));
    ASSERT_TRUE(shown->clListTabDs->Locate("nametable", rtl::Variant(std::string("Пробная"))));
    EXPECT_EQ(Rows(*shown->clListFldsTabs, {"sfiledname"}), (std::vector<std::string>{"code"}));
}

TEST_F(SyncConfigurationTest, TheTickedSourceColumnsAreWrittenWithTheirTypesAndSizes) {
    Make();
    Current(kPets);
    frame->N00001->Click();
    ASSERT_EQ(frame->clbSource->Items().ToVector(), (std::vector<std::string>{"code", "n", "dt", "note"}));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(frame->clbSource->Checked(i));

    // none ticked: only the list is read again
    connection.proxy->commandTexts.clear();
    frame->RzButton1->Click();
    EXPECT_TRUE(Sent("pr_ins_globalfields").empty());
    EXPECT_EQ(Rows(*frame->clListFldsTabs, {"sfiledname"}), (std::vector<std::string>{"code"}));

    for (int i : {0, 1, 2}) frame->clbSource->SetChecked(i, true);
    frame->RzButton1->Click();
    EXPECT_EQ(Rows(*frame->clListFldsTabs, {"recn", "sfiledname", "sfieldtype", "sfieldsize", "tgfieldname"}),
              (std::vector<std::string>{"1|code|ftString|50|code", "2|code|ftString|50|code", "3|n|ftInteger|0|n",
                                        "4|dt|ftDateTime|0|dt"}));
    EXPECT_EQ(Sent("pr_ins_globalfields").front(),
              std::string("EXEC dbo.pr_ins_globalfields '{") + kPets + "}', N'code', 'ftString', 50");
}

TEST_F(SyncConfigurationTest, TheTypeNamesKeepTheSizeOfTheSizedTypesOnly) {
    data::TClientDataSet ds;
    ds.FieldDefs().Add("s", data::TFieldType::ftString, 50);
    ds.FieldDefs().Add("w", data::TFieldType::ftWideString, 40);
    ds.FieldDefs().Add("i", data::TFieldType::ftInteger);
    ds.FieldDefs().Add("d", data::TFieldType::ftDateTime);
    ds.FieldDefs().Add("m", data::TFieldType::ftMemo);
    ds.FieldDefs().Add("b", data::TFieldType::ftBlob);
    ds.FieldDefs().Add("g", data::TFieldType::ftGuid, 38);
    ds.FieldDefs().Add("c", data::TFieldType::ftCurrency);
    ds.CreateDataSet();
    std::vector<std::string> got;
    for (const char* f : {"s", "w", "i", "d", "m", "b", "g", "c"}) {
        std::string type;
        int size = -1;
        Tfr_sinhron_modul::FieldTypeName(ds.FieldByName(f), type, size);
        got.push_back(type + " " + std::to_string(size));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ftString 50", "ftWideString 0", "ftInteger 0", "ftDateTime 0",
                                             "ftMemo " + std::to_string(ds.FieldByName("m").Size()),
                                             "ftBlob " + std::to_string(ds.FieldByName("b").Size()), "ftGuid 0",
                                             "ftCurrency 0"}));
}

TEST_F(SyncConfigurationTest, ASourceThatIsNoTableOfTheDatabaseIsRefusedBeforeItIsRead) {
    Exec(std::string("update dbo.glob_tablelist set table_source = N'sync_probe; DROP TABLE dbo.glob_fieldlist' "
                     "where gl_idtable = '") + kPets + "'");
    Make();
    Current(kPets);
    const std::string box = "Таблица источника \"sync_probe; DROP TABLE dbo.glob_fieldlist\" не найдена в базе данных";
    auto refused = [&](const std::function<void()>& run) {
        connection.proxy->commandTexts.clear();
        vcl::TDialogScript script;
        script.Answer(box, vcl::mrOk);
        run();
        EXPECT_EQ(script.Problems(), "");
        for (const auto& t : Sent("sync_probe")) EXPECT_EQ(t.find("select top"), std::string::npos) << t;
    };
    refused([&] { frame->N00001->Click(); });
    EXPECT_EQ(frame->clbSource->Items().Count(), 0);
    frame->clbSource->Items().Add("code");
    frame->clbSource->SetChecked(0, true);
    refused([&] { frame->RzButton1->Click(); });
    EXPECT_TRUE(Sent("pr_ins_globalfields").empty());
    EXPECT_EQ(Query("select count(*) as n from glob_fieldlist", {"n"}), std::vector<std::string>{"3"});
}

TEST_F(SyncConfigurationTest, AFieldIsDeletedWithoutAQuestionAndANewOneTakesItsTable) {
    Make();
    Current(kClients);
    ASSERT_TRUE(frame->clListFldsTabs->Locate("sfiledname", rtl::Variant(std::string("FAMIL"))));
    vcl::TDialogScript script; // no box
    frame->N2->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Rows(*frame->clListFldsTabs, {"sfiledname"}), std::vector<std::string>{"ID_Client"});
    EXPECT_EQ(Query(std::string("select sfiledname from glob_fieldlist where gl_idtable = '") + kClients + "'",
                    {"sfiledname"}),
              std::vector<std::string>{"ID_Client"});

    frame->clListFldsTabs->Append();
    frame->clListFldsTabs->FieldByName("gl_idfield").SetAsString("{22222222-0000-0000-0000-000000000009}");
    frame->clListFldsTabs->FieldByName("recn").SetAsInteger(5);
    frame->clListFldsTabs->FieldByName("sfiledname").SetAsString("Adress");
    frame->clListFldsTabs->Post();
    EXPECT_EQ(Query("select cast(gl_idtable as nvarchar(50)) as t from glob_fieldlist where sfiledname = N'Adress'", {"t"}),
              std::vector<std::string>{kClients});
}

class SyncFilesTest : public SyncConfigurationTest {
protected:
    std::string Export(const std::string& name) {
        const std::string file = (root / name).string();
        vcl::TDialogScript script;
        script.AnswerFiles({file});
        frame->RzToolButton3->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Shown().at(0).Request.Value, "config_gldata.xml");
        return file;
    }
    void Load(const std::string& file) {
        vcl::TDialogScript script;
        script.AnswerFiles({file});
        frame->RzToolButton4->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Shown().at(0).Request.Value, "config_gldata.xml");
    }
    static std::string Head(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::string s(5, '\0');
        in.read(s.data(), 5);
        return s;
    }
    std::vector<std::string> Local(const char* list) {
        return Query(std::string("select * from ") + list + " order by nametable",
                     {"gl_idtable", "nametable", "table_source", "table_tag", "fil_ins", "fil_edit", "fil_del"});
    }
    std::vector<std::string> LocalFields() {
        return Query("select * from loc_fieldlist order by sfiledname",
                     {"gl_idfield", "gl_idtable", "recn", "sfiledname", "sfieldtype", "sfieldsize", "tgfieldname"});
    }
    std::vector<std::string> GlobalFields() {
        return Query("select * from glob_fieldlist order by sfiledname",
                     {"gl_idfield", "gl_idtable", "recn", "sfiledname", "sfieldtype", "sfieldsize", "tgfieldname"});
    }
    void OldLocalRows() {
        Exec("insert into dbo.loc_tablelist (nametable) values (N'Старая')");
        Exec("insert into dbo.loc_fieldlist (sfiledname) values (N'old_field')");
    }
};

TEST_F(SyncFilesTest, TheConfigurationIsWrittenAsXmlOrBinaryAndLoadedIntoTheLocalLists) {
    Make();
    for (const char* name : {"config_gldata.xml", "config.dat"}) {
        SCOPED_TRACE(name);
        const std::string file = Export(name);
        if (std::string(name).ends_with(".xml")) EXPECT_EQ(Head(file), "<?xml");
        else EXPECT_NE(Head(file).substr(0, 1), "<");
        data::TClientDataSet read;
        read.LoadFromFile(file);
        EXPECT_EQ(Rows(read, {"iddata", "namedata"}), (std::vector<std::string>{"1|Список таблиц", "2|Список полей"}));

        Exec("delete from dbo.loc_tablelist");
        Exec("delete from dbo.loc_fieldlist");
        OldLocalRows();
        Load(file);
        EXPECT_EQ(Local("loc_tablelist"), Local("glob_tablelist"));
        EXPECT_EQ(LocalFields(), GlobalFields());
    }
}

TEST_F(SyncFilesTest, AFileOfTheFieldListAloneLeavesTheLocalTables) {
    Make();
    const std::string whole = Export("whole.xml");
    data::TClientDataSet file;
    file.LoadFromFile(whole);
    ASSERT_TRUE(file.Locate("iddata", rtl::Variant(1)));
    file.Delete();
    const std::string fieldsOnly = (root / "fields.xml").string();
    file.SaveToFile(fieldsOnly);

    OldLocalRows();
    Load(fieldsOnly);
    EXPECT_EQ(Query("select nametable from loc_tablelist", {"nametable"}), std::vector<std::string>{"Старая"});
    EXPECT_EQ(LocalFields(), GlobalFields());
}

TEST_F(SyncFilesTest, ABranchIsWarnedAndStillLoadsACancelledLoadChangesNothing) {
    Make();
    const std::string file = Export("config_gldata.xml");
    frame = nullptr;
    form = std::make_unique<vcl::TForm>(nullptr);
    Exec("drop table dbo.glob_fieldlist");
    Exec("drop table dbo.glob_tablelist");
    OldLocalRows();
    vcl::TDialogScript script;
    script.Answer("Внимание! Это не глобальная конфигурация!", vcl::mrOk);
    Make();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_FALSE(frame->Attached());
    EXPECT_FALSE(frame->clListFldsTabs->Active());

    vcl::TDialogScript cancel;
    cancel.AnswerFiles({});
    frame->RzToolButton4->Click();
    EXPECT_EQ(Query("select nametable from loc_tablelist", {"nametable"}), std::vector<std::string>{"Старая"});

    Load(file);
    EXPECT_EQ(Query("select nametable from loc_tablelist order by nametable", {"nametable"}),
              (std::vector<std::string>{"Клиенты", "Пробная"}));
    EXPECT_EQ(Query("select count(*) as n from loc_fieldlist", {"n"}), std::vector<std::string>{"3"});

    // the export of a branch fails on its read and writes no file
    const std::string none = (root / "none.xml").string();
    EXPECT_ANY_THROW(frame->RzToolButton3->Click());
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST_F(SyncConfigurationTest, TheCaptionsShowWholeUnderTheRealFonts) {
    Make();
    textfit::RealFonts fonts;
    form->Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*form).cut), "");
}

} // namespace
