// The layout editor of second-version kinds: the field list's batch, page filter, hidden fixed fields and
// colours; the fixed fields never edited or deleted; a description edited and a new one written through the
// list's row writers; the pop-up items; the toolbar's commands on the canvas as a table; the kind editor's
// "Формат 2.0"; the side lists each opened by its own button as a table; both screens under the real fonts.

#include "FormsmithFixture.h"

#include "modules/formsmith/catalogs/Elements.h"
#include "modules/formsmith/catalogs/LayoutLists.h"
#include "modules/formsmith/fields/Tfr_inputfield.h"
#include "modules/formsmith/kinds/Tfr_EditD.h"
#include "modules/formsmith/layout2/LayoutEditor.h"
#include "modules/formsmith/props/PropsLists.h"

#include "common/documents/Tmkrt_CatalogEditDocumenta.h"
#include "common/foundation/DocumentMenu.h"
#include "common/foundation/Elements.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <functional>

namespace {

using namespace formsmith;

// Keys of the page tree and of the field descriptions. The section lies under the root and holds
// both pages; the last four identify description rows through IDDDDD. They are written without
// braces here, whereas keys read back through a dataset carry them, hence Braced below.
constexpr const char* kEditorRoot = "E7000000-0000-4000-8000-000000000001";
constexpr const char* kEditorSection = "E7000000-0000-4000-8000-000000000002";
constexpr const char* kEditorPage = "E7000000-0000-4000-8000-000000000003";
constexpr const char* kOtherPage = "E7000000-0000-4000-8000-000000000004";
constexpr const char* kTemperature = "E7000000-0000-4000-8000-0000000000A1";
constexpr const char* kPulse = "E7000000-0000-4000-8000-0000000000A2";
constexpr const char* kBreed = "E7000000-0000-4000-8000-0000000000A3";
constexpr const char* kDocumCode = "E7000000-0000-4000-8000-0000000000A4";

// Sets up one second-version kind with four fields on two pages and offers helpers for the two
// ways of working on it: the field list alone through NewList, or the whole editor through
// NewEditor. Controls are created with the host form as their owner, so the host must outlive the
// raw pointers these helpers return.
class LayoutEditorTest : public formsmith::testing::FormsmithTest {
protected:
    void SetUp() override {
        FormsmithTest::SetUp();
        MakeKind("LV2", "Осмотр", "doc_lv2", kEditorRoot);
        // MakeKind gives an ordinary kind; this column is what turns it into one of the second
        // version.
        Exec("update dbo.cfg_HH_DOC_CODES set idFormVersion = 2 where HH_DOC_CODE = N'LV2'");
        Exec(std::string("insert into dbo.cfg_MKN_NEWMODEL (idf, idf_p, namef, id, isdefault) values ('") +
             kEditorSection + "', '" + kEditorRoot + "', N'Общий', 1, 0), ('" + kEditorPage + "', '" + kEditorSection +
             "', N'Основная', 2, 1), ('" + kOtherPage + "', '" + kEditorSection + "', N'Дополнительная', 3, 0)");
        // The book may already be in the catalogue, so it is added just when its code is absent.
        // BREED refers to it by 7001, which makes that field the one with a reference.
        Exec("if not exists (select 1 from dbo.cfg_AA_SS_TABLES where SPR_CODE = 7001) insert into "
             "dbo.cfg_AA_SS_TABLES "
             "(SPR_CODE, SS_NAME, SS_CAPTION) values (7001, N'cfg_lab_typenorms', N'Типы норм')");
        // TEMPERATURE and PULSE belong to this group and BREED to none, so selecting a group has
        // something to leave out. The canvas rows further down differ from the descriptions on
        // purpose-built points: PULSE has position 3 and width 120 there, but 2 and 60 in its
        // description, so a value tells which table it came from.
        Exec("insert into dbo.cfg_MKUSER_GLOBAL_Elements (id_element, hh_doc_code, tx_caption, "
             "idPageDocument) values "
             "(N'grp-vital', N'LV2', N'Показатели', N'" +
             std::string(kEditorPage) + "')");
        // id order: DOCUM_CODE, TEMPERATURE, PULSE, BREED
        Exec(std::string("insert into dbo.cfg_MKUSER_GLOBAL (IDDDDD, HH_DOC_CODE, HH_NAMEFIELD, "
                         "HH_DISCRFIELD, HH_TYPE, "
                         "HH_LINK, HH_SPR, idPageDocument, id_element, idPosition, xEditWidth) values ('") +
             kDocumCode + "', N'LV2', N'DOCUM_CODE', N'Документ', 36, 1, null, null, null, null, null), ('" +
             kTemperature + "', N'LV2', N'TEMPERATURE', N'Температура', 62, 1, null, N'" + kEditorPage +
             "', N'grp-vital', 1, 60), ('" + kPulse + "', N'LV2', N'PULSE', N'Пульс', 56, 0, null, N'" +
             kEditorPage + "', N'grp-vital', 2, 60), ('" + kBreed +
             "', N'LV2', N'BREED', N'Порода', 36, 1, 7001, N'" + kOtherPage + "', null, 3, 100)");
        // the canvas's rows of the main page
        Exec(std::string(
                 "insert into dbo.cfg_doc_page_elements (id_row, hh_doc_code, idPageDocument, isDivCaption, "
                 "id_element, idTypeElement, hh_discrfield, idPosition, hh_namefield, xLeftElement, "
                 "xTopElement, "
                 "xEditWidth, xEditHeight) values "
                 "(newid(), N'LV2', '") +
             kEditorPage +
             "', 0, null, 1, N'Температура', 1, N'TEMPERATURE', 10, 40, 60, 21), "
             "(newid(), N'LV2', '" +
             kEditorPage + "', 0, null, 1, N'Пульс', 3, N'PULSE', 10, 80, 120, 21)");
    }

    // The form is returned unshown, since some callers add and load their controls before showing
    // it. The unique_ptr destroys it at the end of the scope, together with the controls it owns.
    std::unique_ptr<vcl::TForm> Host(int width = 1100, int height = 700) {
        auto host = std::make_unique<vcl::TForm>(nullptr);
        host->SetClientWidth(width);
        host->SetClientHeight(height);
        return host;
    }
    // The list comes back configured but not loaded, so a test can look at the batch built by
    // PrepareLoadSQL before any row is read.
    Tmk_SeeTableFields* NewList(vcl::TForm& host) {
        auto* list = new Tmk_SeeTableFields(&host);
        list->SetParent(&host);
        list->SetAlign(vcl::alClient);
        list->SetServer(&connection);
        list->KindCode = "LV2";
        return list;
    }
    static std::string Braced(const char* id) { return std::string("{") + id + "}"; }
    // The kind's editor loaded, its default page opened as a click on it does.
    Tfr_NewEditorDocsVer2v* NewEditor(vcl::TForm& host) {
        // The order matters: server, kind code and page root are given before Load uses them, and
        // the default page is opened after the host is shown. On return the canvas holds the
        // elements of the main page.
        auto* editor = new Tfr_NewEditorDocsVer2v(&host);
        editor->SetAlign(vcl::alClient);
        editor->SetServer(&connection);
        editor->KindCode = "LV2";
        editor->PageRoot = kEditorRoot;
        editor->Load();
        host.Show();
        editor->Canvas->OpenDefaultPage();
        return editor;
    }
    // Walks the whole dataset and leaves the cursor at the end. A test that wants to act on a
    // certain row afterwards has to call Locate again.
    static std::vector<std::string> Names(data::TClientDataSet& ds) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.FieldByName("HH_NAMEFIELD").AsString());
        return v;
    }
    // The useful result is the cursor, which stays on the row found, because the list's commands
    // act on the current row. If the name is absent the cursor is at the end and false is
    // returned, so callers assert on the result. The comparison is exact, including case.
    static bool Locate(data::TClientDataSet& ds, const std::string& name) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName("HH_NAMEFIELD").AsString() == name) return true;
        return false;
    }
    // Calls the grid's colour handler directly for the dataset's current row, without painting.
    // The colour starts as white, so white in the result means the handler left the cell alone.
    static vcl::TColor Colour(Tmk_SeeTableFields& list, const char* column) {
        vcl::TFont font;
        vcl::TColor colour = vcl::clWhite;
        list.GridGetCellParams(list.DBGridEh1, list.DBGridEh1->FindColumn(column), font, colour, 0);
        return colour;
    }
};

TEST_F(LayoutEditorTest, TheFieldListFiltersByPageHidesTheFixedFieldsAndColoursItsRows) {
    auto host = Host();
    auto* list = NewList(*host);
    list->PrepareLoadSQL();
    EXPECT_EQ(
        list->LoadSQL.ToVector(),
        (std::vector<std::string>{"declare @hh_doc_code nvarchar(10);", "declare @isNotSeeSystemFields bit;",
                                  "declare @idPageDocument uniqueidentifier;", "set @idPageDocument=null;",
                                  "set @hh_doc_code='LV2';", "set @isNotSeeSystemFields=0;",
                                  "exec dbo.prsys_cfg_editor_SeeListFieldsOfDocument @hh_doc_code, "
                                  "@isNotSeeSystemFields, @idPageDocument;"}));
    list->LoadData();
    host->Show();
    EXPECT_EQ(Names(*list->clLoadData),
              (std::vector<std::string>{"DOCUM_CODE", "TEMPERATURE", "PULSE", "BREED"}));
    // the edit frame's look-up lists
    EXPECT_TRUE(list->clTypeElements->Active());
    EXPECT_EQ(list->clTypeElements->RecordCount(), 5);
    // One element was inserted for this kind, so the count is exact. The books are shared by the
    // whole catalogue and may include others, so for them a lower bound has to do.
    EXPECT_EQ(list->clElements->RecordCount(), 1);
    EXPECT_GE(list->clSprTables->RecordCount(), 1);

    // colours: a uniqueidentifier row, the link cell of a book field, a plain row
    ASSERT_TRUE(Locate(*list->clLoadData, "BREED"));
    // BREED shows both rules in one row: its type colours the description cell, while its link to
    // a book gives the HH_LINK cell a colour of its own. PULSE has neither the key type nor a book
    // and stays white.
    EXPECT_EQ(Colour(*list, "HH_DISCRFIELD"), Tmk_SeeTableFields::kKeyTypeColor);
    EXPECT_EQ(Colour(*list, "HH_LINK"), Tmk_SeeTableFields::kReferenceColor);
    ASSERT_TRUE(Locate(*list->clLoadData, "PULSE"));
    EXPECT_EQ(Colour(*list, "HH_LINK"), vcl::clWhite);
    EXPECT_EQ(list->clLoadData->FieldByName("element_caption").AsString(), "Показатели");
    EXPECT_EQ(list->clLoadData->FieldByName("namef").AsString(), "Основная");

    // the row's page becomes the filter; the fixed fields hidden; both undone
    ASSERT_TRUE(Locate(*list->clLoadData, "TEMPERATURE"));
    // The filter is taken from the current row, so TEMPERATURE has to be located first. BREED
    // drops out because it is on the other page, and DOCUM_CODE because it has no page at all.
    list->SetDefaultPage();
    EXPECT_EQ(list->PageFilter, kEditorPage);
    EXPECT_EQ(list->LoadSQL[3], std::string("set @idPageDocument='") + kEditorPage + "';");
    EXPECT_EQ(Names(*list->clLoadData), (std::vector<std::string>{"TEMPERATURE", "PULSE"}));
    // The page filter is lifted before the switch is tried, so that each is checked alone. With
    // just the switch on, three of the four fields remain; toggling again brings DOCUM_CODE back.
    list->ResetDefaultPage();
    list->ToggleSystemFields();
    EXPECT_TRUE(list->HidesSystemFields());
    EXPECT_EQ(list->LoadSQL[5], "set @isNotSeeSystemFields=1;");
    EXPECT_EQ(Names(*list->clLoadData), (std::vector<std::string>{"TEMPERATURE", "PULSE", "BREED"}));
    list->ToggleSystemFields();
    EXPECT_EQ(Names(*list->clLoadData).size(), 4u);

    // the pop-up in its order; "С Выбранными" has nothing behind it
    std::vector<std::string> captions;
    for (int i = 0; i < list->Editor->pmFields->Items()->Count(); ++i)
        captions.push_back(list->Editor->pmFields->Items()->Items(i)->Caption());
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Копировать список отсутствующих полей в буфер", "Показать выбранные",
                                        "Установить ширину", "Выбрать группу", "С Выбранными", "-",
                                        "Не показывать служебные поля", "Установить страницу по умолчанию",
                                        "Сбросить страницу по умолчанию", "-"}));
    // Index 4 is the fifth caption in the list above. The separators are items as well and count
    // towards the index.
    EXPECT_FALSE(list->Editor->pmFields->Items()->Items(4)->Enabled());
    EXPECT_EQ(list->DBGridEh1->PopupMenu(), list->Editor->pmFields);
}

TEST_F(LayoutEditorTest, TheFixedFieldsAreNeverEditedOrDeleted) {
    auto host = Host();
    auto* list = NewList(*host);
    list->LoadData();
    host->Show();
    // The clinic key occurs in two spellings and both must count as fixed. DOCUM_CODE2 makes sure
    // that a name which merely begins like a fixed one is still editable.
    for (const char* fixed : {"DOCUM_CODE", "IDKART", "idglobal_Clinic", "IDGLOBAL_CLINIC"})
        EXPECT_TRUE(Tmk_SeeTableFields::IsFixedField(fixed)) << fixed;
    EXPECT_FALSE(Tmk_SeeTableFields::IsFixedField("DOCUM_CODE2"));

    vcl::TDialogScript script; // any question would come unanswered
    ASSERT_TRUE(Locate(*list->clLoadData, "DOCUM_CODE"));
    // The argument selects the action, as its uses in these tests show: 1 starts a new
    // description, 2 edits the current one, 3 deletes it. For a fixed field, 2 must leave the edit
    // panel closed and 3 must do nothing, without even asking.
    list->EditRecord(2);
    EXPECT_FALSE(list->rzEditPanel->Visible());
    list->EditRecord(3);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'LV2' and HH_NAMEFIELD "
                    "= N'DOCUM_CODE'"),
              1);

    // another field goes after the question, with its places on the pages
    ASSERT_TRUE(Locate(*list->clLoadData, "PULSE"));
    script.Answer("Вы действительно хотите удалить поле?", vcl::mrNo);
    list->EditRecord(3);
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'LV2' and HH_NAMEFIELD "
                    "= N'PULSE'"),
              1);
    // The row is located again so that the second attempt surely acts on PULSE, wherever the
    // cursor stood after the first answer.
    ASSERT_TRUE(Locate(*list->clLoadData, "PULSE"));
    script.Answer("Вы действительно хотите удалить поле?", vcl::mrYes);
    list->EditRecord(3);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'LV2' and HH_NAMEFIELD "
                    "= N'PULSE'"),
              0);
    // SetUp put PULSE on the canvas of the main page. If that row outlived the description, the
    // page would keep an element for a field that no longer exists.
    EXPECT_EQ(Count("select count(*) from dbo.cfg_doc_page_elements where hh_doc_code = N'LV2' and "
                    "hh_namefield = N'PULSE'"),
              0);
    EXPECT_EQ(Names(*list->clLoadData), (std::vector<std::string>{"DOCUM_CODE", "TEMPERATURE", "BREED"}));
}

TEST_F(LayoutEditorTest, ADescriptionIsEditedAndANewOneWrittenThroughTheRowWriters) {
    auto host = Host();
    auto* list = NewList(*host);
    list->LoadData();
    host->Show();

    ASSERT_TRUE(Locate(*list->clLoadData, "TEMPERATURE"));
    list->EditRecord(2);
    ASSERT_TRUE(list->clEditData->Active());
    // The name box is locked for an existing description but open for a new one, as checked
    // further down. The name is also what links the description to its canvas row in hh_namefield.
    EXPECT_FALSE(list->Editor->edName->Enabled());
    EXPECT_EQ(list->clPages->RecordCount(), 2); // both pages of the kind to choose from
    // "Настроить нормы" opens the norms of the edited field
    vcl::TDialogScript modal;
    std::string normsCaption;
    // The handler has to be registered before the click, because the click does not return until
    // the modal form is closed. The caption is copied out for the check afterwards.
    modal.OnModal("TForm", [&](vcl::TCustomForm& f) {
        normsCaption = f.Caption();
        f.SetModalResult(vcl::mrCancel);
    });
    vcl::FindAs<vcl::TButton>(*list->Editor, "btNorms")->Click();
    EXPECT_EQ(normsCaption, "Настройка референтных значений норм показателя");
    EXPECT_EQ(modal.Problems(), "");
    // The apostrophes are deliberate: put unescaped into SQL text they would end the string
    // literal early. They must come back from the table unchanged.
    list->clEditData->FieldByName("HH_DISCRFIELD").SetAsString("Температура 'тела'");
    list->clEditData->FieldByName("idPageDocument").SetAsString(kOtherPage);
    list->clEditData->FieldByName("isNotPrint").SetAsBoolean(true);
    list->SaveEditData();
    // Errors of the write are collected in SQLWork, so they are checked here, with their text in
    // the message, before the row is compared. The width of 60 in that row was not edited and must
    // survive the save.
    EXPECT_EQ(list->SQLWork->ErrorCount(), 0) << list->SQLWork->Errors().Text();
    EXPECT_EQ(
        Rows("select HH_DISCRFIELD, idPageDocument, isNotPrint, xEditWidth from dbo.cfg_MKUSER_GLOBAL where "
             "IDDDDD = '" +
             std::string(kTemperature) + "'"),
        std::vector<std::string>{std::string("Температура 'тела'|") + kOtherPage + "|True|60"});

    // "Новый" of the list's toolbar: the new-field dialog for the kind, its name box editable
    std::string newCaption;
    bool nameEditable = false;
    // A second handler for the next modal form. The cast yields null for a frame of another class,
    // and nameEditable then stays false, so one flag covers the class, the kind code and the open
    // name box.
    modal.OnModal("TForm", [&](vcl::TCustomForm& f) {
        newCaption = f.Caption();
        auto* input = dynamic_cast<Tfr_inputfield*>(f.Components(0));
        nameEditable = input && input->KindCode == "LV2" && input->edName->Enabled();
        f.SetModalResult(vcl::mrCancel);
    });
    list->RzToolButton1->Click();
    EXPECT_EQ(newCaption, "Ввод нового поля");
    EXPECT_TRUE(nameEditable);
    EXPECT_EQ(modal.Problems(), "");

    // The same list can also start a description in its own edit panel. The new row already
    // carries the kind code and its key at this point, before anything is saved.
    list->EditRecord(1);
    ASSERT_TRUE(list->clEditData->Active());
    EXPECT_TRUE(list->Editor->edName->Enabled());
    EXPECT_EQ(list->clEditData->FieldByName("hh_doc_code").AsString(), "LV2");
    // The key is read before saving, since it is the one certain way to find the written row
    // again.
    const std::string id = list->clEditData->FieldByName("iddddd").AsString();
    list->clEditData->FieldByName("HH_NAMEFIELD").SetAsString("WEIGHT");
    list->clEditData->FieldByName("HH_DISCRFIELD").SetAsString("Вес");
    list->clEditData->FieldByName("xEditWidth").SetAsInteger(80);
    list->SaveEditData();
    EXPECT_EQ(list->SQLWork->ErrorCount(), 0) << list->SQLWork->Errors().Text();
    EXPECT_EQ(Rows("select HH_DOC_CODE, HH_NAMEFIELD, HH_DISCRFIELD, xEditWidth from dbo.cfg_MKUSER_GLOBAL "
                   "where IDDDDD = '" +
                   id + "'"),
              std::vector<std::string>{"LV2|WEIGHT|Вес|80"});
}

TEST_F(LayoutEditorTest, ThePopupItemsCopySelectAndSetWidths) {
    auto host = Host();
    auto* list = NewList(*host);
    list->LoadData();
    host->Show();

    // Of the four rows PULSE alone has HH_LINK = 0, and it is the one expected in the clipboard.
    // The text is a column declaration ending in a comma and a line break, so several could follow
    // one another.
    list->CopyMissingFields();
    EXPECT_EQ(vcl::Clipboard().AsText(), "PULSE nvarchar(50),\r\n");

    ASSERT_TRUE(Locate(*list->clLoadData, "PULSE"));
    // The group is that of the current row. Starting from PULSE, the list collects the rows with
    // the same id_element, which also brings in TEMPERATURE, in the order of the list. The keys
    // come from the dataset and so are in braces.
    list->SelectGroup();
    EXPECT_EQ(list->SelectedKeys.ToVector(),
              (std::vector<std::string>{Braced(kTemperature), Braced(kPulse)}));
    EXPECT_EQ(list->clLoadData->FieldByName("HH_NAMEFIELD").AsString(), "PULSE"); // the current row kept

    vcl::TDialogScript script;
    // ShowSelected reports through a plain message without a question to answer. Allowing such
    // messages lets it pass, and its text is then read from Texts().
    script.SetAcceptPlainMessages(true);
    list->ShowSelected();
    EXPECT_EQ(script.Texts().back(),
              "Выбрано:2\r\n" + Braced(kTemperature) + "\r\n" + Braced(kPulse) + "\r\n");

    const auto widths = [&] {
        return Rows(
            "select HH_NAMEFIELD, xEditWidth from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'LV2' and "
            "HH_NAMEFIELD in (N'TEMPERATURE', N'PULSE', N'BREED') order by id");
    };
    const std::vector<std::string> before{"TEMPERATURE|60", "PULSE|60", "BREED|100"};
    // The answer is null when the question is declined, as no input box follows then; an empty
    // string is a box confirmed without text. Neither these nor "abc" may change a width. With 150
    // the two selected rows change, while BREED is not selected and keeps 100.
    struct Case {
        int question;
        const char* answer;
        std::vector<std::string> expected;
    };
    for (const Case& c :
         {Case{vcl::mrNo, nullptr, before}, Case{vcl::mrYes, "abc", before}, Case{vcl::mrYes, "", before},
          Case{vcl::mrYes, "150", {"TEMPERATURE|150", "PULSE|150", "BREED|100"}}}) {
        script.Answer("Установить всем элементам одну ширину ?", c.question);
        if (c.answer) script.AnswerText(c.answer, "Ширина эдлементов");
        // The selection made by SelectGroup above stays in force for all four passes, so each one
        // starts from the same two rows.
        list->SetSelectedWidth();
        EXPECT_EQ(widths(), c.expected) << (c.answer ? c.answer : "no");
    }
    EXPECT_EQ(script.Problems(), "");
    // The width must reach the canvas rows too. They began at 60 and 120, so a count of two shows
    // that both were written.
    EXPECT_EQ(
        Count(
            "select count(*) from dbo.cfg_doc_page_elements where hh_doc_code = N'LV2' and xEditWidth = 150"),
        2);
}

// The toolbar's commands on the canvas of the main page (opened as the kind's default page).
TEST_F(LayoutEditorTest, TheToolbarCommandsActOnTheCurrentPage) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>>
            answers; // a question's match and a typed text ("yes"/"no")
        std::function<void(Tfr_NewEditorDocsVer2v&)> run;
        // Left, Top, EditWidth of the two panels after the command; empty: as loaded
        std::vector<std::string> expected;
    };
    // Puts a panel's position and edit width into one string, for instance "20,10,90", so that an
    // unchanged layout can be checked with a single comparison and a difference is readable in the
    // failure message.
    const auto place = [](common::TDocComponent* c) {
        return std::to_string(c->Editor->Left()) + "," + std::to_string(c->Editor->Top()) + "," +
               std::to_string(c->EditWidth());
    };
    const std::vector<Case> cases{
        {"right edge at 100",
         {{"Введите смещение слева", "100"}},
         [](auto& f) { f.AlignRight(); },
         {"right:100"}},
        {"right edge: empty", {{"Введите смещение слева", ""}}, [](auto& f) { f.AlignRight(); }, {}},
        {"right edge: text", {{"Введите смещение слева", "x1"}}, [](auto& f) { f.AlignRight(); }, {}},
        {"one column", {}, [](auto& f) { f.StackColumn(); }, {"column"}},
        {"editor width 90",
         {{"Введите ширину поля ввода", "90"}},
         [](auto& f) { f.SetEditWidth(); },
         {"width:90"}},
        {"editor width 0", {{"Введите ширину поля ввода", "0"}}, [](auto& f) { f.SetEditWidth(); }, {}},
        {"editor width empty", {{"Введите ширину поля ввода", ""}}, [](auto& f) { f.SetEditWidth(); }, {}},
        {"by position, no",
         {{"Установить согласно порядковому номеру элемента?", "no"}},
         [](auto& f) { f.ArrangeVertically(); },
         {}},
        {"by position",
         {{"Установить согласно порядковому номеру элемента?", "yes"}},
         [](auto& f) { f.ArrangeVertically(); },
         {"position"}},
    };
    // Each command gets a host and an editor of its own, so it starts from the stored layout and
    // not from what the previous command left on the canvas.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto host = Host();
        auto* editor = NewEditor(*host);
        auto& items = editor->Canvas->Components();
        ASSERT_EQ(editor->Canvas->CurrentPageId(),
                  editor->Canvas->PageOfSheet(editor->Canvas->RzPageControl1->ActivePage()));
        ASSERT_FALSE(editor->Canvas->CurrentPageId().empty());
        // Two elements are expected because SetUp wrote canvas rows for the main page alone. BREED
        // has a description on the other page and does not appear here.
        ASSERT_EQ(items.Count(), 2);
        common::TDocComponent* temperature = items.GetItem(0);
        common::TDocComponent* pulse = items.GetItem(1);
        // The positions are recorded before the command runs, as cases without an expected change
        // are compared with them. Reading them from the panels avoids any assumption about how the
        // stored numbers are placed.
        const std::vector<std::string> loaded{place(temperature), place(pulse)};
        vcl::TDialogScript script;
        // "yes" and "no" answer a question; any other text is typed into an input box. The two
        // calls take their arguments in opposite order: Answer wants the text to match first,
        // AnswerText the typed value first.
        for (const auto& [match, answer] : c.answers) {
            if (answer == "yes" || answer == "no")
                script.Answer(match, answer == "yes" ? vcl::mrYes : vcl::mrNo);
            else
                script.AnswerText(answer, match);
        }
        c.run(*editor);
        EXPECT_EQ(script.Problems(), "");
        const std::vector<std::string> now{place(temperature), place(pulse)};
        if (c.expected.empty()) {
            EXPECT_EQ(now, loaded);
        } else if (c.expected[0] == "right:100") {
            // The number entered is the left edge of the widest panel, and the others move right
            // until the right edges meet. With widths of 200 and 260 the common edge is at 360, so
            // the panels start at 160 and 100.
            const int widest = std::max(temperature->Width(), pulse->Width());
            EXPECT_EQ(temperature->Editor->Left() + temperature->Width(), 100 + widest);
            EXPECT_EQ(pulse->Editor->Left() + pulse->Width(), 100 + widest);
        } else if (c.expected[0] == "column") {
            // The column starts at 20, 10, and the second panel begins exactly where the first one
            // ends, without a gap.
            EXPECT_EQ(temperature->Editor->Left(), 20);
            EXPECT_EQ(temperature->Editor->Top(), 10);
            EXPECT_EQ(pulse->Editor->Left(), 20);
            EXPECT_EQ(pulse->Editor->Top(), 10 + temperature->Height());
        } else if (c.expected[0] == "width:90") {
            EXPECT_EQ(temperature->EditWidth(), 90);
            EXPECT_EQ(pulse->EditWidth(), 90);
        } else if (c.expected[0] == "position") {
            // The top follows from the position number and not from the rank on the page: 10 for
            // position 1 and 60 for position 3 is a step of 25 for each position. The place of
            // position 2 stays empty. The 3 comes from the canvas row; the description of PULSE
            // says 2.
            EXPECT_EQ(temperature->Editor->Top(), 10); // position 1
            EXPECT_EQ(pulse->Editor->Top(), 60);       // position 3
        }
    }
}

TEST_F(LayoutEditorTest, SaveLayoutAndTheServerCommandsRunTheirBatches) {
    auto host = Host();
    auto* editor = NewEditor(*host);
    auto& items = editor->Canvas->Components();
    ASSERT_EQ(items.Count(), 2);
    EXPECT_TRUE(items.GetItem(0)->Movable());
    EXPECT_FALSE(editor->FieldsPanel->Visible());
    editor->ShowFieldList();
    EXPECT_TRUE(editor->FieldsPanel->Visible());
    // The hidden panel's list is filled when it is shown. The four rows are all the descriptions
    // of the kind, with no page filter, unlike the two elements on the canvas.
    EXPECT_EQ(editor->FieldList->clLoadData->RecordCount(), 4);
    // Nothing is being edited yet, so there is nothing to apply or to cancel.
    EXPECT_FALSE(vcl::FindAs<vcl::TRzButton>(*editor, "btApply")->Enabled());
    EXPECT_FALSE(vcl::FindAs<vcl::TRzButton>(*editor, "btCancel")->Enabled());

    // dropped elsewhere: nothing written until saved
    items.GetItem(0)->Editor->SetBounds(150, 70, items.GetItem(0)->Editor->Width(),
                                        items.GetItem(0)->Editor->Height());
    // These are still the numbers written by SetUp: moving a panel changes the control and not the
    // table.
    EXPECT_EQ(Rows("select xLeftElement, xTopElement from dbo.cfg_doc_page_elements where hh_namefield = "
                   "N'TEMPERATURE'"),
              std::vector<std::string>{"10|40"});
    // The log is cleared so that just the commands of the save are examined. The loop below then
    // picks out the position batches, since the click may send other commands as well.
    connection.proxy->commandTexts.clear();
    vcl::FindAs<vcl::TRzToolButton>(*editor, "btSaveLayout")->Click();
    // one batch per element in collection order, the dropped one where it stands now
    std::vector<std::string> saves;
    for (const auto& text : connection.proxy->commandTexts)
        if (text.find("prsys_editor_SetXYOfElementInDocument") != std::string::npos) saves.push_back(text);
    // Builds the exact text of one batch. The height is fixed at 21 because both canvas rows have
    // it, and the left edge, top and width are parameters because the two elements differ in them.
    const auto batch = [](const char* field, int left, int top, int width) {
        return std::string(
                   "declare @hh_doc_code nvarchar(50);\r\ndeclare @FieldName nvarchar(150);\r\n"
                   "declare @xLeftElement int;\r\ndeclare @xTopElement int;\r\ndeclare @xEditWidth int;\r\n"
                   "declare @xEditHeight int;\r\nset @hh_doc_code='LV2';\r\nset @FieldName='") +
               field + "';\r\nset @xLeftElement=" + std::to_string(left) +
               ";\r\nset @xTopElement=" + std::to_string(top) +
               ";\r\nset @xEditWidth=" + std::to_string(width) +
               ";\r\nset @xEditHeight=21;\r\nexec dbo.prsys_editor_SetXYOfElementInDocument "
               "@hh_doc_code,@FieldName,@xLeftElement,@xTopElement,@xEditWidth,@xEditHeight;";
    };
    // Unmoved elements are saved as well. TEMPERATURE must appear with its new place, 150 and 70,
    // and PULSE with its stored top and width; the left edge of PULSE is taken from the control
    // itself.
    EXPECT_EQ(saves, (std::vector<std::string>{batch("TEMPERATURE", 150, 70, 60),
                                               batch("PULSE", items.GetItem(1)->Editor->Left(), 80, 120)}));
    EXPECT_EQ(Rows("select xLeftElement, xTopElement, xEditWidth from dbo.cfg_doc_page_elements where "
                   "hh_namefield = "
                   "N'TEMPERATURE'"),
              std::vector<std::string>{"150|70|60"});
    // The procedure also carries the position into the field's description, so both tables must
    // agree after a save.
    EXPECT_EQ(Rows("select xLeftElement, xTopElement from dbo.cfg_MKUSER_GLOBAL where IDDDDD = '" +
                   std::string(kTemperature) + "'"),
              std::vector<std::string>{"150|70"});

    // the kind's table, with a column not yet described
    Exec("create table dbo.repl_doc_lv2 (DOCUM_CODE uniqueidentifier not null, idglobal_clinic "
         "uniqueidentifier not null, "
         "TEMPERATURE float null, PULSE int null, BREED uniqueidentifier null, WEIGHT float null, "
         "primary key (DOCUM_CODE, idglobal_clinic))");
    vcl::TDialogScript script;
    // The first run is declined and the second confirmed. The log is cleared between them, so the
    // batches examined below come from the confirmed run and from RefreshStructure.
    script.Answer("Вы собираетесь переформировать все служебные процедуры", vcl::mrNo);
    editor->RunSystemQueries();
    script.Answer("Вы собираетесь переформировать все служебные процедуры", vcl::mrYes);
    connection.proxy->commandTexts.clear();
    editor->RunSystemQueries();
    editor->RefreshStructure();
    EXPECT_EQ(script.Problems(), "");
    std::string batches;
    for (const auto& text : connection.proxy->commandTexts)
        batches += text + "\n";
    // One search for the whole text checks the order too: the select, update and insert procedures
    // are made first, and the JSON function after them.
    EXPECT_NE(batches.find(
                  "set  @hh_doc_code='LV2';\r\nexec [dbo].[pr_cl_editor_select_procedures_hh_doc_code] "
                  "@hh_doc_code;\r\nexec [dbo].[pr_cl_editor_update_procedures_hh_doc_code] @hh_doc_code;\r\n"
                  "exec  [dbo].[pr_cl_editor_insert_procedures_hh_doc_code] @hh_doc_code;\r\n"
                  "exec [dbo].[prsys_editor_create_Format2Function_JSON] @hh_doc_code;"),
              std::string::npos)
        << batches;
    EXPECT_NE(batches.find("exec [dbo].[pr_InsertNewFieldOfTableDocument] @hh_doc_code;"), std::string::npos);
    // WEIGHT exists as a column of the table but had no description, so RefreshStructure has to
    // add one. The count must be exactly one.
    EXPECT_EQ(Count("select count(*) from dbo.cfg_MKUSER_GLOBAL where HH_DOC_CODE = N'LV2' and HH_NAMEFIELD "
                    "= N'WEIGHT'"),
              1);
    // The name is made of a fixed prefix and the table's name, so finding it shows that the
    // procedures were really created and not just requested.
    EXPECT_EQ(Count("select count(*) from dbo.sysobjects where name = N'pr_cl_tab_upd_repl_doc_lv2'"), 1);
}

TEST_F(LayoutEditorTest, TheSideListsOpenFromTheirOwnButtons) {
    Exec("delete from dbo.xum_sp_petsages");
    Exec("delete from dbo.cfg_lab_normpokprim");
    Exec("delete from dbo.xum_sp_Pets_vid");
    Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name, gl_isdell) values (1, N'Кошка', 0)");
    Exec("insert into dbo.xum_sp_petsages (idage, id_vid, NameAge, StartDays, StopDays) values "
         "(newid(), 1, N'Котёнок', 0, 365)");
    // Two notes for the same kind and species but for different fields. The second is there to be
    // left out: if a list opened for TEMPERATURE showed it, the filter by field name would not be
    // working.
    Exec("insert into dbo.cfg_lab_normpokprim (idnormpokprim, hh_doc_Code, hh_namefield, gl_id_vid, textprim) "
         "values (newid(), N'LV2', N'TEMPERATURE', 1, N'Выше у котят'), "
         "(newid(), N'LV2', N'PULSE', 1, N'Чужое')");
    // Returns the click as a function to be run later. The button's name is captured by value,
    // since the parameter is gone by the time the returned function is called.
    const auto toolbar = [](const char* button) {
        return [button](Tfr_NewEditorDocsVer2v& f) { vcl::FindAs<vcl::TRzToolButton>(f, button)->Click(); };
    };
    // the field editor's buttons act on the edited row: TEMPERATURE
    const auto fieldEditor = [](const char* button) {
        return [button](Tfr_NewEditorDocsVer2v& f) {
            ASSERT_TRUE(Locate(*f.FieldList->clLoadData, "TEMPERATURE"));
            f.FieldList->EditRecord(2);
            vcl::FindAs<vcl::TButton>(*f.FieldList->Editor, button)->Click();
        };
    };
    // One table describes two kinds of window. An empty panel function means a modal form,
    // otherwise it returns the panel to look at. The columns identify the list, and a null column
    // and value mean that its rows are not examined, as for the norms, where SetUp and this test
    // insert none.
    struct Case {
        const char* command;
        std::function<void(Tfr_NewEditorDocsVer2v&)> click;
        const char* caption; // of the modal form or of the pop-up panel
        // the pop-up panel the list is docked in; none: a modal form of its own
        std::function<common::TmkS_CustomFormPanel*(Tfr_NewEditorDocsVer2v&)> panel;
        std::string gridFields; // the list's columns, telling which list it is
        const char* column;     // a column of its loaded rows, and a value among them
        const char* value;
    };
    const std::vector<Case> cases{
        {"Справочники", toolbar("btBooks"), "Список конфигурационных справочников", {},
         "SS_DISCR SS_NAME SPR_CODE IDPR", "SS_NAME", "cfg_lab_typenorms"},
        {"Редактор доп", toolbar("btAges"), "Справочник вид - возраст",
         [](Tfr_NewEditorDocsVer2v& f) -> common::TmkS_CustomFormPanel* { return f.AgesPanel; },
         "Vid_name NameAge startDays stopDays", "NameAge", "Котёнок"},
        {"Список элементов", toolbar("btElements"), "Справочник список  элементов",
         [](Tfr_NewEditorDocsVer2v& f) -> common::TmkS_CustomFormPanel* { return f.ElementsPanel; },
         "idPosition name_element tx_caption namef xLeftElement xTopElement xWidthElement xHeightElement "
         "count_details count_childs is_have_parent",
         "tx_caption", "Показатели"},
        {"Примечания к показателю", fieldEditor("btNotes"), "Настройка примечаний к показателю", {},
         "Vid_name textprim", "textprim", "Выше у котят"},
        {"Настроить нормы", fieldEditor("btNorms"), "Настройка референтных значений норм показателя", {},
         "Vid_name NameAge isBerem minValue maxValue", nullptr, nullptr},
    };
    // Joins the field names with single spaces in grid order, so a column that is missing, added
    // or moved changes the string.
    const auto gridFields = [](common::Tfr_listSystemModuls& list) {
        std::string names;
        for (int i = 0; i < list.DBGridEh1->ColumnCount(); ++i)
            names += (i ? " " : "") + list.DBGridEh1->Columns(i).FieldName();
        return names;
    };
    const auto values = [](common::Tfr_listSystemModuls& list, const char* column) {
        std::vector<std::string> v;
        for (list.clLoadData->First(); !list.clLoadData->Eof(); list.clLoadData->Next())
            v.push_back(list.clLoadData->FieldByName(column).AsString());
        return v;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto host = Host();
        auto* editor = NewEditor(*host);
        vcl::TDialogScript script; // a modal form no case expects fails the case
        common::Tfr_listSystemModuls* shown = nullptr;
        std::string fields, modalCaption;
        std::vector<std::string> rows;
        bool centred = false, loaded = false;
        if (!c.panel) {
            // What is needed is copied while the form is open. The search takes the first
            // component that is a list, and the two casts look further at norms and notes, which
            // must have received the name of the edited field. The modal result is set whether or
            // not a list was found, so the click can return.
            script.OnModal("TForm", [&](vcl::TCustomForm& f) {
                modalCaption = f.Caption();
                centred = f.Position() == vcl::poMainFormCenter;
                for (int i = 0; i < f.ComponentCount() && !shown; ++i)
                    shown = dynamic_cast<common::Tfr_listSystemModuls*>(f.Components(i));
                if (shown) {
                    fields = gridFields(*shown);
                    loaded = shown->clLoadData->Active();
                    if (c.column && loaded) rows = values(*shown, c.column);
                    if (auto* norms = dynamic_cast<Tmk_ListNormsTypeA*>(shown)) {
                        EXPECT_TRUE(norms->WithAges);
                        EXPECT_EQ(norms->FieldName, "TEMPERATURE");
                    }
                    if (auto* notes = dynamic_cast<Tmk_ListPrimech*>(shown)) {
                        EXPECT_EQ(notes->FieldName, "TEMPERATURE");
                    }
                }
                f.SetModalResult(vcl::mrCancel);
            });
        } else {
            common::TmkS_CustomFormPanel* panel = c.panel(*editor);
            ASSERT_NE(panel, nullptr);
            // The panel must exist but stay hidden before the click. Without this check, a panel
            // that was visible from the start would pass as opened by its button.
            EXPECT_FALSE(panel->Visible()) << "made hidden";
            EXPECT_EQ(panel->Caption(), c.caption);
            EXPECT_EQ(panel->Width(), 480);
            EXPECT_EQ(panel->Height(), 300);
        }
        c.click(*editor);
        EXPECT_EQ(script.Problems(), "");
        if (!c.panel) {
            EXPECT_EQ(modalCaption, c.caption);
            EXPECT_TRUE(centred);
            ASSERT_NE(shown, nullptr) << "no list in the modal form";
        } else {
            common::TmkS_CustomFormPanel* panel = c.panel(*editor);
            EXPECT_TRUE(panel->Visible());
            // The panel is centred across the editor: with a width of 1100 its left edge is at
            // (1100 - 480) / 2 = 310.
            EXPECT_EQ(panel->Left(), (editor->Width() - 480) / 2);
            // The two panels hold lists of different classes. One branch is cast to the common
            // base so that both sides of the conditional have a common pointer type.
            auto* list = c.panel(*editor) == editor->AgesPanel
                             ? static_cast<common::Tfr_listSystemModuls*>(editor->AgesPanel->List)
                             : editor->ElementsPanel->List;
            EXPECT_EQ(list->RemoteServer, &connection);
            fields = gridFields(*list);
            loaded = list->clLoadData->Active();
            if (loaded) rows = values(*list, c.column);
        }
        EXPECT_EQ(fields, c.gridFields);
        EXPECT_TRUE(loaded);
        if (c.value) {
            EXPECT_NE(std::find(rows.begin(), rows.end(), c.value), rows.end()) << ::testing::PrintToString(rows);
            EXPECT_EQ(std::find(rows.begin(), rows.end(), "Чужое"), rows.end()) << "another field's notes";
        }
    }
    // the elements' list is the kind's
    auto host = Host();
    auto* editor = NewEditor(*host);
    vcl::FindAs<vcl::TRzToolButton>(*editor, "btElements")->Click();
    EXPECT_EQ(editor->ElementsPanel->List->KindCode, "LV2");
}

TEST_F(LayoutEditorTest, TheKindEditorOpensItAsFormatTwo) {
    vcl::TForm form(nullptr);
    auto* kind = new Tfr_EditD(&form);
    kind->RemoteServer = &connection;
    kind->KindCode = "LV2";
    kind->LoadKind();
    form.Show();
    vcl::FindAs<vcl::TButton>(*kind, "btFormat2")->Click();
    // Content() returns a general type, so the cast also checks that the button put this very
    // editor into the frame. Its page root comes from the catalogue and is therefore in braces,
    // unlike the one NewEditor passes.
    auto* editor = dynamic_cast<Tfr_NewEditorDocsVer2v*>(kind->Content());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->KindCode, "LV2");
    EXPECT_EQ(editor->PageRoot, Braced(kEditorRoot));
    EXPECT_TRUE(editor->Canvas->DesignMode);
    // The field list is loaded and the canvas is in design mode without any further call, so the
    // kind editor has done the whole preparation that NewEditor does by hand.
    EXPECT_EQ(editor->FieldList->clLoadData->RecordCount(), 4);
    EXPECT_TRUE(editor->Canvas->DocumentMenu->DataItems().FindByCode(kEditorPage)) << "the kind's page in the menu";
}

TEST_F(LayoutEditorTest, ItsScreensFitTheirTextUnderTheRealFonts) {
    // Kept alive for the whole test, so that each screen below is built and measured with the real
    // fonts. The hosts are 1000 by 640, smaller than the default, which leaves captions less room.
    textfit::RealFonts fonts;
    {
        auto host = Host(1000, 640);
        Tfr_NewEditorDocsVer2v* editor = NewEditor(*host);
        editor->ShowFieldList();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*host).cut), "");
    }
    // the two pop-up panels over the editor, one at a time
    for (auto show : {&Tfr_NewEditorDocsVer2v::ShowAgesEditor, &Tfr_NewEditorDocsVer2v::ShowElements}) {
        auto host = Host(1000, 640);
        Tfr_NewEditorDocsVer2v* editor = NewEditor(*host);
        (editor->*show)();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*host).cut), "");
    }
    // the modal forms of "Справочники" and of the field editor's "Примечания к показателю"
    for (bool books : {true, false}) {
        auto host = Host(1000, 640);
        Tfr_NewEditorDocsVer2v* editor = NewEditor(*host);
        vcl::TDialogScript script;
        // The starting text is not empty on purpose: if the modal form did not open, the
        // comparison with an empty string at the end would fail and not pass by accident.
        std::string cut = "not shown";
        script.OnModal("TForm", [&](vcl::TCustomForm& f) {
            f.Show();
            cut = textfit::Describe(textfit::CutCaptions(f).cut);
            f.SetModalResult(vcl::mrCancel);
        });
        if (books) {
            editor->ShowBooks();
        } else {
            // The notes belong to the field being edited, so a row has to be located and opened
            // for editing first. The books need no such preparation.
            ASSERT_TRUE(Locate(*editor->FieldList->clLoadData, "TEMPERATURE"));
            editor->FieldList->EditRecord(2);
            editor->FieldList->OpenNotes();
        }
        EXPECT_EQ(cut, "") << books;
        EXPECT_EQ(script.Problems(), "");
    }
    {
        vcl::TForm host(nullptr);
        auto* frame = new TfrEditorFieldNew(&host);
        frame->SetParent(&host);
        // The host is given exactly the frame's own size, so a caption that is cut off is due to
        // the frame's layout and not to a host that is too small.
        host.SetClientWidth(frame->Width());
        host.SetClientHeight(frame->Height());
        host.Show();
        EXPECT_EQ(textfit::Describe(textfit::CutCaptions(host).cut), "");
    }
}

} // namespace
