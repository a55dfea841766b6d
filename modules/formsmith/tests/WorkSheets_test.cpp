// The laboratory worksheets: a new worksheet switched off and created now, delete doing nothing; its
// parameters: the kind's fields added after the question (No runs nothing), a parameter's place edited and
// deleted after the question; a second worksheet reloads the same panel.

#include "FormsmithFixture.h"

#include "modules/formsmith/catalogs/WorkSheets.h"

#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/Dialogs.h"

namespace {

using namespace formsmith;

// Both worksheets are of the kind LB1, so what differs between them later is their parameters and
// not their fields.
constexpr const char* kSheet = "E8000000-0000-4000-8000-000000000001";
constexpr const char* kOther = "E8000000-0000-4000-8000-000000000002";

class WorkSheetsTest : public formsmith::testing::FormsmithTest {
protected:
    // Both tables are emptied so that the exact counts and lists in the tests hold. The two rows
    // of cfg_MKUSER_GLOBAL are the fields of the kind LB1: HGB and WBC later come back as
    // nameField, and their descriptions as CaptionParam.
    void SetUp() override {
        FormsmithTest::SetUp();
        Exec("delete from dbo.mklab_workSheetParams");
        Exec("delete from dbo.mklab_workSheets");
        MakeKind("LB1", "Анализ крови", "doc_lb1", "E8000000-0000-4000-8000-000000000011");
        Exec("insert into dbo.cfg_MKUSER_GLOBAL (HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD) values "
             "(N'LB1', N'HGB', N'Гемоглобин'), (N'LB1', N'WBC', N'Лейкоциты')");
        Exec(std::string("insert into dbo.mklab_workSheets (idWorkSheet, NameWorkSheet, isActive, hh_doc_code, dtCreate) "
                         "values ('") + kSheet + "', N'Общий анализ', 1, N'LB1', getdate()), ('" + kOther +
             "', N'Биохимия', 1, N'LB1', getdate())");
    }
    // The walk leaves the cursor behind the last row, so a test has to call Locate again before it
    // does anything with the current row.
    std::vector<std::string> Values(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(field).AsString());
        return v;
    }
    // On success the cursor stays on the first match, and that is the row OpenParams and
    // EditRecord then work on. Without a match it ends at Eof.
    bool Locate(data::TClientDataSet& ds, const char* field, const std::string& value) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(field).AsString() == value) return true;
        return false;
    }
};

// The steps build on each other's rows: the fields added by Yes are the ones edited and deleted
// below, and the final count includes the worksheet made near the end. A step moved or dropped
// changes what the later ones expect.
TEST_F(WorkSheetsTest, WorksheetsAndTheirParameters) {
    vcl::TForm host(nullptr);
    host.SetClientWidth(1000);
    host.SetClientHeight(700);
    auto* sheets = new Tmk_WorkSheets(&host);
    sheets->SetParent(&host);
    sheets->SetAlign(vcl::alClient);
    // The frame and its SQLWork each hold the connection, so both are set before LoadData.
    sheets->RemoteServer = &connection;
    sheets->SQLWork->SetRemoteServer(&connection);
    sheets->LoadData();
    host.Show();
    // The rows were inserted the other way round, so this also checks the order by name.
    EXPECT_EQ(Values(*sheets->clLoadData, "NameWorkSheet"), (std::vector<std::string>{"Биохимия", "Общий анализ"}));

    ASSERT_TRUE(Locate(*sheets->clLoadData, "NameWorkSheet", "Общий анализ"));
    sheets->OpenParams();
    // The reference is kept for the whole test; its address is compared after the second
    // OpenParams to show that the panel was reused and not built anew.
    auto& params = *sheets->Params->List;
    EXPECT_EQ(sheets->Params->Caption(), "Данные по рабочему листу");
    EXPECT_EQ(params.DocCode(), "LB1");
    EXPECT_TRUE(params.clLoadData->IsEmpty());
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Добавить поля документа в рабочий лист?", vcl::mrNo);
        // The number picks the action: 1 adds, 2 opens the current row for editing and 3 deletes
        // it.
        params.EditRecord(1);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // The count is taken from the database, so it would show rows even if the list had not been
    // reloaded.
    EXPECT_EQ(Count("select count(*) from dbo.mklab_workSheetParams"), 0);
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Добавить поля документа в рабочий лист?", vcl::mrYes);
        params.EditRecord(1);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Values(*params.clLoadData, "nameField"), (std::vector<std::string>{"HGB", "WBC"}));
    EXPECT_EQ(Values(*params.clLoadData, "CaptionParam"), (std::vector<std::string>{"Гемоглобин", "Лейкоциты"}));

    // a parameter's place and caption
    ASSERT_TRUE(Locate(*params.clLoadData, "nameField", "WBC"));
    // Editing goes through a set of its own: EditRecord(2) fills clEditData from the current row,
    // and the changes reach the table with SaveEditData.
    params.EditRecord(2);
    ASSERT_TRUE(params.clEditData->Active());
    params.clEditData->FieldByName("nCol").SetAsInteger(2);
    params.clEditData->FieldByName("CaptionParam").SetAsString("WBC, 10^9/л");
    params.SaveEditData();
    // Rows joins the columns of a row with "|", so column 2 and the new caption read as one text.
    EXPECT_EQ(Rows("select nCol, CaptionParam from dbo.mklab_workSheetParams where nameField = N'WBC'"),
              std::vector<std::string>{"2|WBC, 10^9/л"});
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Удалить запись?", vcl::mrYes);
        // Adding, saving and Values have moved the cursor, so HGB is made current again; otherwise
        // another row could be deleted.
        ASSERT_TRUE(Locate(*params.clLoadData, "nameField", "HGB"));
        params.EditRecord(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Values(*params.clLoadData, "nameField"), std::vector<std::string>{"WBC"});

    // the second worksheet in the same panel
    ASSERT_TRUE(Locate(*sheets->clLoadData, "NameWorkSheet", "Биохимия"));
    sheets->OpenParams();
    EXPECT_EQ(&params, sheets->Params->List);
    // WBC still belongs to the first worksheet, so an empty list proves that the panel was
    // reloaded for the second one.
    EXPECT_TRUE(params.clLoadData->IsEmpty());

    // a new worksheet is switched off; delete does nothing
    sheets->EditRecord(1);
    ASSERT_TRUE(sheets->clEditData->Active());
    sheets->clEditData->FieldByName("NameWorkSheet").SetAsString("Моча");
    sheets->SaveEditData();
    // The creation time differs from run to run, so the query turns it into 1 when it is set. A
    // bit column reads as "False" or "True".
    EXPECT_EQ(Rows("select isActive, case when dtCreate is null then 0 else 1 end from dbo.mklab_workSheets where "
                   "NameWorkSheet = N'Моча'"),
              std::vector<std::string>{"False|1"});
    vcl::TDialogScript none;
    sheets->EditRecord(3);
    EXPECT_EQ(none.Problems(), "");
    // Two worksheets from SetUp and the one just made give 3, so EditRecord(3) removed nothing.
    EXPECT_EQ(Count("select count(*) from dbo.mklab_workSheets"), 3);
}

// RealFonts is made before the forms and lives to the end, so both panels are measured with it.
// Each host takes the size of its frame, so a cut caption is the fault of the panel's own layout
// and not of a window that is too small.
TEST_F(WorkSheetsTest, TheEditPanelsFitTheirTextsUnderTheRealFonts) {
    textfit::RealFonts fonts;
    for (int which : {0, 1}) {
        vcl::TForm host(nullptr);
        vcl::TFrame* frame = which == 0 ? static_cast<vcl::TFrame*>(new Tfrlab_EditWorkSheet(&host))
                                        : static_cast<vcl::TFrame*>(new Tfrlab_EditElement(&host));
        frame->SetParent(&host);
        host.SetClientWidth(frame->Width());
        host.SetClientHeight(frame->Height());
        host.Show();
        const auto report = textfit::CutCaptions(host);
        // An empty description means no caption is cut; on failure the number tells which of the
        // two panels it was.
        EXPECT_EQ(textfit::Describe(report.cut), "") << which;
    }
}

} // namespace
