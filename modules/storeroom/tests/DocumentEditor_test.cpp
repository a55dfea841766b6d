// The stock document editor, linked from the internal libraries over the server in-process (standing for
// the stock server): the new documents of each kind with their numbers, the three open modes, the set-up
// steps that fail one by one, the codes drawn for this database's branch and the reference books.

#include "StoreroomFixture.h"

#include "modules/storeroom/editor/Tfrm_mkdocum.h"

#include "common/entry/RefBooks.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TLibrary.h"
#include "os/TRegistry.h"
#include "vcl/DBGridEh.h"
#include "vcl/VendorClasses.h"

namespace {

using storeroom::Tfrm_mkdocum;

class DocumentEditorTest : public storeroom::testing::StoreroomTest {
protected:
    void SetUp() override {
        StoreroomTest::SetUp();
        common::ReleaseRefBooks();
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, OSNOVANIE, TYPE_DOC, "
             "SUBTYPE_DOC, ID_PSTOCK, TAG_STOCK, SOST_DOCUM) values (N'РС-1', '{0F0E0D0C-0B0A-4909-8807-060504030201}', '" +
             std::string(kClinic) + "', '20260111 11:00:00', N'РС-1', N'по заявке', 2, 6, 2, 3, 0)");
        Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, "
             "ID_PSTOCK, REST, idglobal_clinic) select 0, ID_DOCUM, 1, 1, 5, 0, 2, 5, idglobal_clinic "
             "from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'РС-1'");
    }
    void TearDown() override {
        editor.reset();
        common::ReleaseRefBooks();
        StoreroomTest::TearDown();
    }
    // An editor as the documents grid opens one.
    Tfrm_mkdocum& Open(int typeDoc, int kind, int mode, const std::string& documId = {},
                       const std::string& documCode = {}) {
        editor = std::make_unique<Tfrm_mkdocum>(nullptr);
        editor->SetConnection(&connection);
        editor->TypeDoc = typeDoc;
        editor->SubTypeDoc = kind;
        editor->OpenMode = mode;
        editor->StockId = 2;
        editor->ClinicId = kClinic;
        editor->LinesClinicId = kClinic;
        editor->CurrentClinicId = kClinic;
        editor->DocumId = documId;
        editor->DocumCode = documCode;
        editor->Login = "admin";
        editor->SET_MAIN_PROPERTES_OF_DOCUMENT();
        return *editor;
    }
    static std::string Field(Tfrm_mkdocum& e, const char* name) {
        const auto& f = e.clDocumHist->FieldByName(name);
        return f.IsNull() ? "NULL" : f.AsString();
    }
    static std::vector<std::string> Problems(Tfrm_mkdocum& e) {
        std::vector<std::string> out;
        for (const auto& line : e.LogLines()) {
            const auto at = line.find(" > ");
            out.push_back(at == std::string::npos ? line : line.substr(at + 3));
        }
        return out;
    }
    std::unique_ptr<Tfrm_mkdocum> editor;
};

// A new document of each kind draws the next code of its clinic, class and kind and is numbered by its
// kind: a supplier receipt "Пр-" + its code, an expense to a client "Кл-" + the opener's document or its
// own code; the others wait for the user's number. Nothing is stored until "Сохранить".
TEST_F(DocumentEditorTest, NewDocumentsAreNumberedByTheirKindAndStoredOnlyOnSave) {
    const struct {
        int typeDoc, kind;
        std::string caller, number, stock;
    } cases[] = {
        {1, 1, "", "Пр-11-20261217-000001", "2"},
        {1, 1, "", "Пр-11-20261217-000002", "2"},
        {2, 5, "В-17", "Кл-В-17", "2"},
        {2, 5, "", "Кл-25-20261217-000002", "2"},
        {2, 6, "", "NULL", "2"},
        {2, 7, "", "NULL", "2"},
        {1, 2, "", "NULL", "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.caller);
        editor = std::make_unique<Tfrm_mkdocum>(nullptr);
        editor->SetConnection(&connection);
        editor->TypeDoc = c.typeDoc;
        editor->SubTypeDoc = c.kind;
        editor->OpenMode = 1;
        editor->StockId = 2;
        editor->ClinicId = editor->CurrentClinicId = kClinic;
        editor->CallerDocumCode = c.caller;
        editor->TagDocument = c.caller;
        editor->SET_MAIN_PROPERTES_OF_DOCUMENT();
        auto& e = *editor;
        EXPECT_EQ(Problems(e), std::vector<std::string>{});
        EXPECT_EQ(e.Caption(), "Режим ввода (новый)");
        EXPECT_EQ(e.clDocumHist->State(), data::TDataSetState::dsInsert);
        EXPECT_EQ(Field(e, "NB"), c.number);
        EXPECT_EQ(Field(e, "ID_PSTOCK"), c.stock);
        EXPECT_EQ(Field(e, "DOCUM_CODE"), e.DocumCode);
        EXPECT_EQ(Field(e, "gl_ID_DOCUM"), e.DocumId);
        EXPECT_EQ(Select("select count(*) n from dbo.AA_D_STOCKDOCUMS where gl_ID_DOCUM='" + e.DocumId + "'", {"n"}),
                  std::vector<std::string>{"0"});
    }
    // the last one is stored on save, with the user's number, and listed again in edit mode
    auto& e = *editor;
    e.clDocumHist->FieldByName("NB").SetAsString("ПС-4");
    e.clDocumHist->FieldByName("TAG_STOCK").SetAsInteger(3);
    vcl::TDialogScript script;
    e.btnSave->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Select("select DOCUM_CODE, NB, TYPE_DOC, SUBTYPE_DOC, TAG_STOCK, idglobal_clinic from dbo.AA_D_STOCKDOCUMS "
                     "where gl_ID_DOCUM='" + e.DocumId + "'",
                     {"DOCUM_CODE", "NB", "TYPE_DOC", "SUBTYPE_DOC", "TAG_STOCK", "idglobal_clinic"}),
              std::vector<std::string>{"12-20261217-000001|ПС-4|1|2|3|" + std::string(kClinic)});
    EXPECT_EQ(Problems(e), (std::vector<std::string>{"Кодим... ", "Запостили.", "Постим..."}));
}

// The three modes: a new document, an edit of the stored header (saved by update) and a view that changes
// nothing but keeps the reference books at hand; a stored class other than the opener's shows the line
// columns of the stored class while the captions follow the opener's kind.
TEST_F(DocumentEditorTest, TheOpenModesAndTheStoredClass) {
    const std::string key = "{0F0E0D0C-0B0A-4909-8807-060504030201}";
    auto& edit = Open(2, 6, 2, key, "РС-1");
    EXPECT_EQ(edit.Caption(), "Режим ввода (редактирование)");
    EXPECT_EQ(edit.RzKindTitle->Caption(), "Документ Расхода Материалов На Др.Склад");
    EXPECT_EQ(Field(edit, "OSNOVANIE"), "по заявке");
    EXPECT_EQ(edit.clMatersInDocum->RecordCount(), 1);
    EXPECT_TRUE(edit.DBGridEh1->Columns(13).Visible());
    EXPECT_EQ(edit.lbParty2->Caption(), "Грузополучатель:");
    EXPECT_TRUE(edit.cbParty2->Enabled());
    EXPECT_FALSE(edit.cbParty1->Enabled());
    edit.clDocumHist->Edit();
    edit.clDocumHist->FieldByName("OSNOVANIE").SetAsString("по заявке аптеки");
    vcl::TDialogScript script;
    edit.btnSave->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Select("select OSNOVANIE from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'РС-1'", {"OSNOVANIE"}),
              std::vector<std::string>{"по заявке аптеки"});

    // the opener's receipt class is replaced by the stored expense class: the expense columns show
    auto& stored = Open(1, 7, 2, key, "РС-1");
    EXPECT_EQ(stored.TypeDoc, 2);
    EXPECT_TRUE(stored.DBGridEh1->Columns(14).Visible());
    EXPECT_EQ(stored.RzKindTitle->Caption(), "Документ Списания Материалов по причине");
    EXPECT_TRUE(stored.btnBook2->Visible());

    auto& view = Open(2, 7, 3, key, "РС-1");
    EXPECT_EQ(view.Caption(), "Режим просмотра");
    EXPECT_FALSE(view.btnAddLine->Enabled());
    EXPECT_FALSE(view.btnDeleteLine->Enabled());
    EXPECT_FALSE(view.btnSave->Enabled());
    EXPECT_TRUE(view.DBGridEh1->ReadOnly());
    EXPECT_TRUE(view.clDocumHist->ReadOnly());
    EXPECT_TRUE(view.btnBook2->Visible());
    EXPECT_TRUE(view.btnBook2->Enabled());
    EXPECT_EQ(view.btnBook2->Hint(), "Открыть справочник ");

    // a receipt from a supplier hides the expense columns and shows the 1C flag; its lines are read-only
    auto& receipt = Open(1, 1, 1);
    EXPECT_FALSE(receipt.DBGridEh1->Columns(13).Visible());
    EXPECT_FALSE(receipt.DBGridEh1->Columns(15).Visible());
    EXPECT_TRUE(receipt.cbSeeUchet->Visible());
    EXPECT_TRUE(receipt.DBGridEh1->ReadOnly());
    EXPECT_FALSE(receipt.lbParty2->Visible());
    EXPECT_EQ(receipt.btnBook1->Tag(), 10001);

    // the trays open with the default title and both look-ups unbound
    auto& tray = Open(2, 9, 2, key, "РС-1");
    EXPECT_EQ(tray.RzKindTitle->Caption(), "Склад");
    EXPECT_EQ(tray.cbParty1->ListSource(), nullptr);
    EXPECT_EQ(tray.cbParty2->ListSource(), nullptr);
    EXPECT_EQ(tray.ReferenceSet("SP_SCLADTREE"), nullptr);
    EXPECT_EQ(tray.clMatersInDocum->RecordCount(), 1);
    EXPECT_EQ(Problems(tray), std::vector<std::string>{});
}

// Each set-up step fails on its own: the step's name and the error go to the log, newest first, no box is
// shown and the next steps still run.
TEST_F(DocumentEditorTest, AFailingStepIsLoggedAndTheNextStepsRun) {
    vcl::TDialogScript script;
    Exec("drop table dbo.AA_D_PRICHLIST");
    auto& e = Open(2, 7, 1);
    const auto problems = Problems(e);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("Open_All_Sprovochniks -> ", 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find("AA_D_PRICHLIST"), std::string::npos) << problems[0];
    // the document is still made after the failed step
    EXPECT_EQ(e.clDocumHist->State(), data::TDataSetState::dsInsert);
    EXPECT_EQ(Field(e, "DOCUM_CODE"), "27-20261217-000001");
    EXPECT_EQ(script.Problems(), "");
    // each line: "yyyymmdd hh:nn:ss.zzz > "
    const std::string line = e.LogLines().at(0);
    EXPECT_EQ(line.substr(0, 8), "20261217");
    EXPECT_EQ(line.substr(21, 3), " > ");
}

// A code drawn for this database is led by the branch number of the workstation settings: 0 without the
// key, 1 when the number cannot be read.
TEST_F(DocumentEditorTest, DrawnCodesCarryTheBranchNumber) {
    auto& e = Open(1, 2, 3);
    const struct {
        const char* setup;
        std::string code;
    } cases[] = {
        {"no key", "0-12-20261217-000001"},
        {"branch 7", "7-12-20261217-000002"},
        {"no value", "1-12-20261217-000003"},
        {"text value", "1-12-20261217-000004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        registry.DeleteKey("\\Software\\Corvalt\\Main");
        const std::string setup = c.setup;
        if (setup != "no key") {
            registry.OpenKey("\\Software\\Corvalt\\Main", true);
            if (setup == "branch 7") registry.WriteInteger("IDF", 7);
            if (setup == "text value") registry.WriteString("IDF", "седьмой");
            registry.WriteString("Other", "x");
        }
        EXPECT_EQ(e.GenerateStockDocumCode(), c.code);
    }
}

// The reference-book buttons open the book of their table in refbooks with the user's id, and the
// look-up reads the book again when it closes.
TEST_F(DocumentEditorTest, TheReferenceBookButtonsOpenTheirBookAndReadItAgain) {
    Install(REFBOOKS_FILE, "refbooks");
    auto& e = Open(2, 7, 1);
    auto* reasons = e.ReferenceSet("SP_PRICHLIST");
    ASSERT_TRUE(reasons);
    const int before = reasons->RecordCount();
    os::TLibrary::Load("refbooks")->Function<void (*)()>("RefbooksClear")();
    vcl::TDialogScript script;
    std::string caption;
    script.OnModal("frmRefBook", [&](vcl::TCustomForm& form) {
        caption = form.Caption();
        Exec("insert into dbo.AA_D_PRICHLIST (N_PRICH) values (N'Бой')");
        form.SetModalResult(vcl::mrCancel);
    });
    e.btnBook2->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(caption, "AA_D_PRICHLIST");
    EXPECT_EQ(std::string(os::TLibrary::Load("refbooks")->Function<const char* (*)()>("RefbooksCalls")()),
              "LoadSpravN|AA_D_PRICHLIST|0|1|1\n");
    EXPECT_EQ(reasons->RecordCount(), before + 1);
}

} // namespace
