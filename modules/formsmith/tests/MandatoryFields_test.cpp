// The e-mail templates' list (by date and name; New, Edit and Delete disabled, by button and by key,
// nothing opened or written), and the mandatory-field objects: an object made through the list's row writer,
// its fields put under control from the table's columns not yet controlled (a field picked twice kept once,
// the available list keeping its rows until loaded again), the control removed after the question, a row
// without idCfgField asking nothing.

#include "FormsmithFixture.h"

#include "modules/formsmith/catalogs/MandatoryFields.h"

#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace {

using namespace formsmith;

// Runs the e-mail template list and the mandatory-field lists on hosted forms against freshly
// emptied tables, then measures the captions of their panels. The field test follows one chain: an
// object row opens its list of controlled fields, whose insert mode opens the list of available
// columns, and a double click there adds a row to the former. Each step acts on the current row of
// a dataset, so Locate comes before the steps that need a particular one. Results are checked in
// the datasets and again by counts in the database.
constexpr const char* kObject = "E7000000-0000-4000-8000-000000000001";

class MandatoryFieldsTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        // Dropped and made again so that its columns are exactly these three; they are what the
        // available list must offer for the seeded object.
        Exec("if object_id(N'dbo.t_mf_pets') is not null drop table dbo.t_mf_pets");
        Exec("create table dbo.t_mf_pets (IDP int not null, NickName nvarchar(50) null, Breed nvarchar(50) null)");
        // Control rows go before the objects they belong to. With both tables emptied, the counts
        // in the tests can be exact numbers.
        Exec("delete from dbo.cfg_CfgObjectFields");
        Exec("delete from dbo.cfg_CfgObjects");
        Exec(std::string("insert into dbo.cfg_CfgObjects (idCfgObject, name_CfgObject, name_CfgTable) values ('") + kObject +
             "', N'Питомец', N't_mf_pets')");
        Exec("delete from dbo.adkvo_ShablonesEmail");
        // The older template is inserted first and also comes first by name, so a list that
        // ignored the date, or sorted it upwards, would fail the order check.
        Exec("insert into dbo.adkvo_ShablonesEmail (id_adkvo, dt_adkvo, name_adkvo) values (newid(), '20260105', "
             "N'Напоминание о прививке'), (newid(), '20260301', N'Приглашение на осмотр')");
    }
    std::vector<std::string> Values(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(field).AsString());
        return v;
    }
    // Leaves the cursor on the first match, which the following call then works on; without a
    // match the cursor ends at the last row and the result is false.
    bool Locate(data::TClientDataSet& ds, const char* field, const std::string& value) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(field).AsString() == value) return true;
        return false;
    }
    // A template because the lists are different classes that share these two members. Both need
    // the connection before LoadData is called.
    template <typename L> void Attach(L& list) {
        list.RemoteServer = &connection;
        list.SQLWork->SetRemoteServer(&connection);
    }
};

TEST_F(MandatoryFieldsTest, TheEmailTemplatesAreListedAndNeverEdited) {
    vcl::TForm host(nullptr);
    host.SetClientWidth(600);
    host.SetClientHeight(400);
    // The host owns the frame and deletes it when it goes out of scope.
    auto* list = new Tmk_ListEmailShablones(&host);
    list->SetParent(&host);
    list->SetAlign(vcl::alClient);
    Attach(*list);
    list->LoadData();
    host.Show();
    // 1 March comes before 5 January, so the newest template is on top.
    EXPECT_EQ(Values(*list->clLoadData, "name_adkvo"),
              (std::vector<std::string>{"Приглашение на осмотр", "Напоминание о прививке"}));
    EXPECT_EQ(list->DBGridEh1->Columns(0).FieldName(), "dt_adkvo");
    EXPECT_EQ(list->DBGridEh1->Columns(0).TitleCaption(), "Дата шаблона");
    EXPECT_EQ(list->DBGridEh1->Columns(1).TitleCaption(), "Наименование шаблона");
    vcl::TDialogScript none; // nothing asked
    for (vcl::TRzToolButton* button : {list->RzToolButton1, list->RzToolButton2, list->RzToolButton3}) {
        EXPECT_FALSE(button->Enabled()) << button->Caption();
        button->Click();
    }
    // The key handler is called directly, so the keys are tried even though the buttons for the
    // same commands are disabled.
    for (int key : {vcl::VK_INSERT, vcl::VK_F2, vcl::VK_DELETE}) {
        int pressed = key;
        list->GridKeyUp(list->DBGridEh1, pressed, 0);
    }
    // Goes past both buttons and keys to the common entry point; here too none of the three modes
    // may open the panel or write.
    for (int mode : {1, 2, 3}) list->EditRecord(mode);
    EXPECT_EQ(none.Problems(), "");
    EXPECT_FALSE(list->rzEditPanel->Visible()) << "the edit panel is never opened";
    EXPECT_EQ(Count("select count(*) from dbo.adkvo_ShablonesEmail"), 2);
}

TEST_F(MandatoryFieldsTest, FieldsArePutUnderControlAndReleased) {
    vcl::TForm host(nullptr);
    host.SetClientWidth(1000);
    host.SetClientHeight(700);
    auto* objects = new Tmk_CfgObjects(&host);
    objects->SetParent(&host);
    objects->SetAlign(vcl::alClient);
    Attach(*objects);
    objects->LoadData();
    host.Show();
    // OpenFields works for the current object, so the seeded one is made current first.
    ASSERT_TRUE(Locate(*objects->clLoadData, "name_CfgObject", "Питомец"));
    EXPECT_EQ(objects->clLoadData->FieldByName("countCfgObjectFields").AsInteger(), 0);

    objects->OpenFields();
    auto& fields = *objects->Fields->List;
    EXPECT_EQ(objects->Fields->Caption(), "Список полей, обязательных к заполнению");
    EXPECT_TRUE(fields.clLoadData->IsEmpty());
    {
        vcl::TDialogScript none; // a row without idCfgField: nothing asked, nothing done
        // Mode 3 is the removal. The list is still empty, so there is no idCfgField and the call
        // must end before its question.
        fields.EditRecord(3);
        EXPECT_EQ(none.Problems(), "");
    }
    // Mode 1 opens the list of available columns here instead of an edit panel.
    fields.EditRecord(1);
    auto& available = *fields.Available->List;
    EXPECT_TRUE(fields.Available->Visible());
    EXPECT_EQ(fields.Available->Caption(), "Список доступных полей");
    // The order is that of the table's definition; by name Breed would come first.
    EXPECT_EQ(Values(*available.clLoadData, "COLUMN_NAME"), (std::vector<std::string>{"IDP", "NickName", "Breed"}));
    ASSERT_TRUE(Locate(*available.clLoadData, "COLUMN_NAME", "NickName"));
    available.DBGridEh1->OnDblClick(available.DBGridEh1);
    // The row is still there and still current, because picking does not reload this list; the
    // second pick must therefore find the field already controlled and add nothing.
    available.DBGridEh1->OnDblClick(available.DBGridEh1); // picked twice
    EXPECT_EQ(Values(*fields.clLoadData, "nameField"), std::vector<std::string>{"NickName"});
    EXPECT_EQ(Values(*available.clLoadData, "COLUMN_NAME"), (std::vector<std::string>{"IDP", "NickName", "Breed"}))
        << "kept until loaded again";
    available.LoadData();
    // The reload leaves out columns already under control, so NickName goes and the other two
    // stay.
    EXPECT_EQ(Values(*available.clLoadData, "COLUMN_NAME"), (std::vector<std::string>{"IDP", "Breed"}));

    {
        // The script lives in its own block, so its answer ends with it and the next block starts
        // with a fresh one.
        vcl::TDialogScript dialogs;
        dialogs.Answer("Убрать контроль заполнения поля?", vcl::mrNo);
        // Values moved the cursor through the dataset, so the row to release has to be made
        // current again.
        ASSERT_TRUE(Locate(*fields.clLoadData, "nameField", "NickName"));
        fields.EditRecord(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // Answering No must leave the row in the database, which the next block then removes with Yes.
    EXPECT_EQ(Count("select count(*) from dbo.cfg_CfgObjectFields"), 1);
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Убрать контроль заполнения поля?", vcl::mrYes);
        ASSERT_TRUE(Locate(*fields.clLoadData, "nameField", "NickName"));
        fields.EditRecord(3);
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Count("select count(*) from dbo.cfg_CfgObjectFields"), 0);

    // a new object through the row writer; delete does nothing
    objects->EditRecord(1);
    // Insert mode on the objects opens clEditData with a row to fill; SaveEditData then writes it
    // to the table.
    ASSERT_TRUE(objects->clEditData->Active());
    objects->clEditData->FieldByName("name_CfgObject").SetAsString("Карта");
    objects->clEditData->FieldByName("name_CfgTable").SetAsString("t_mf_pets");
    objects->SaveEditData();
    EXPECT_EQ(Count("select count(*) from dbo.cfg_CfgObjects where name_CfgObject = N'Карта' and name_CfgTable = N't_mf_pets'"), 1);
    vcl::TDialogScript none;
    objects->EditRecord(3);
    EXPECT_EQ(none.Problems(), "");
    // The seeded object and Карта: mode 3 removed neither.
    EXPECT_EQ(Count("select count(*) from dbo.cfg_CfgObjects"), 2);
}

TEST_F(MandatoryFieldsTest, TheEditPanelsFitTheirTextsUnderTheRealFonts) {
    // Declared before the forms so that it is in force when they are built and is destroyed after
    // them.
    textfit::RealFonts fonts;
    {
        vcl::TForm host(nullptr);
        host.SetClientWidth(600);
        host.SetClientHeight(400);
        auto* list = new Tmk_ListEmailShablones(&host);
        list->SetParent(&host);
        list->SetAlign(vcl::alClient);
        Attach(*list);
        list->LoadData();
        host.Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(host).cut), "") << "the e-mail templates";
    }
    for (int which : {0, 1}) {
        vcl::TForm host(nullptr);
        // The casts give both branches one type; two unrelated frame pointers could not stand in
        // the same conditional expression.
        vcl::TFrame* frame = which == 0 ? static_cast<vcl::TFrame*>(new Tfr_EditAdkvo_Shablon(&host))
                                        : static_cast<vcl::TFrame*>(new Tfr_edit_CfgObject(&host));
        frame->SetParent(&host);
        // The host takes the frame's own size, so a cut caption is due to the frame and not to a
        // window too small for it.
        host.SetClientWidth(frame->Width());
        host.SetClientHeight(frame->Height());
        host.Show();
        const auto report = textfit::CutCaptions(host);
        // The number in a failure tells the frame: 0 is Tfr_EditAdkvo_Shablon, 1 is
        // Tfr_edit_CfgObject.
        EXPECT_EQ(textfit::Describe(report.cut), "") << which;
    }
}

} // namespace
