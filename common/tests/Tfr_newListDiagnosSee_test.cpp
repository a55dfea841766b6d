// The diagnoses page of a visit document over the real server: diagnoses of each kind added from the
// reference book and shown with their marks, the diagnoses of the card's earlier documents, the filters of
// the reference book, the kind panel, removing and refining a row, and the toolbar's save of a new document.
#include "common/documents/Tfr_Listdiagnos.h"
#include "common/documents/Tfr_newListDiagnosSee.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using common::Tfr_Listdiagnos;
using common::Tfr_newListDiagnosSee;
using common::testing::ExecutorTest;

constexpr const char* kDoc = "DG-2";
constexpr const char* kEarlierDoc = "DG-1";

class DiagnosesTest : public ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_newListDiagnosSee* frame = nullptr;
    data::TClientDataSet header;
    int saves = 0;

    void SetUp() override {
        ExecutorTest::SetUp();
        // two groups (one closed) and their entries; 9105 is closed, 9106 ended
        Exec("insert into dbo.mk_Diagnos (IDDiagnos, iddc, iddc_p, DiagnosName, IsDirectory, isClose, DTEND) values "
             "(9001, 9001, 1, N'Болезни кожи', 1, 0, null), (9002, 9002, 1, N'Болезни уха', 1, null, null), "
             "(9003, 9003, 1, N'Закрытая группа', 1, 1, null), "
             "(9101, 9101, 9001, N'Дерматит', 0, 0, null), (9102, 9102, 9001, N'Экзема O''Brien', null, null, null), "
             "(9103, 9103, 9002, N'Отит', 0, 0, null), (9104, 9104, 9002, N'Отодектоз', 0, 0, null), "
             "(9105, 9105, 9002, N'Отит хронический', 0, 1, null), "
             "(9106, 9106, 9001, N'Дерматофития', 0, 0, '20240101')");
        Exec(std::string("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, HH_DOC_CODE, IDKART, "
                         "IDKart_P, DatDoc) values ('") +
             kClinic + "', N'" + kEarlierDoc + "', N'EXM', 'KD1', 'KD1', '20240301 10:00:00'), ('" + kClinic + "', N'" +
             kDoc + "', N'EXM', 'KD1', 'KD1', '20240315 10:00:00'), ('" + kClinic +
             "', N'DG-X', N'EXM', 'KD9', 'KD9', '20240310 10:00:00')");
        Exec(std::string("insert into dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, idglobal_clinic, IDTYPE, IDDIAGNOS) values (N'") +
             kEarlierDoc + "', '" + kClinic + "', 1, 9103), (N'" + kEarlierDoc + "', '" + kClinic +
             "', 2, 9104), (N'DG-X', '" + kClinic + "', 0, 9101)");
        header.FieldDefs().Add("DOCUM_CODE", data::TFieldType::ftString, 50);
        header.FieldDefs().Add("idglobal_clinic", data::TFieldType::ftString, 38);
        header.CreateDataSet();
        header.Append();
        header.FieldByName("DOCUM_CODE").SetAsString(kDoc);
        header.FieldByName("idglobal_clinic").SetAsString(kClinic);
        header.Post();
        form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 900, 700);
        frame = new Tfr_newListDiagnosSee(form.get());
        frame->SetParent(form.get());
        frame->SetRemoteServer(&connection);
        frame->dsclPervPriem()->SetDataSet(&header);
        frame->rztbSave->OnClick = [this](vcl::TObject*) { ++saves; };
        form->Show();
        frame->LoadAll_new_Diagnos();
        frame->LoadOldDiagnoses();
    }
    void TearDown() override {
        form.reset();
        ExecutorTest::TearDown();
    }
    static bool Select(Tfr_Listdiagnos& dialog, const std::string& name) {
        return dialog.clListDiagosoff().Locate("DiagnosName", rtl::Variant(name));
    }
    static std::vector<std::string> Names(data::TClientDataSet& ds) {
        std::vector<std::string> names;
        for (ds.First(); !ds.Eof(); ds.Next())
            names.push_back(ds.FieldByName("DiagnosName").AsString());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The document's rows as "name flags" with the flags d0..d3.
    std::vector<std::string> DocumentRows() {
        std::vector<std::string> rows;
        data::TClientDataSet& ds = frame->clListDNewSe();
        for (ds.First(); !ds.Eof(); ds.Next()) {
            std::string flags;
            for (const char* f : {"d0", "d1", "d2", "d3"})
                flags += std::to_string(ds.FieldByName(f).AsInteger());
            rows.push_back(ds.FieldByName("DiagnosName").AsString() + " " + flags);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    int RowsOf(const std::string& doc) {
        data::TClientDataSet ds;
        work->OpenQuery("select count(*) from dbo.HH_DIAGNOS_DOCUMS where DOCUM_CODE=N'" + doc + "'", "clDgTestCount", ds);
        return ds.Fields()[0].AsInteger();
    }
};

// One diagnosis of each kind added through the dialog reaches the document with the flag of its kind, and
// the upper grid paints a mark at the top-left of the kind's column and nowhere else; the earlier document
// of the same card shows its diagnoses with their letters, another card's document does not.
TEST_F(DiagnosesTest, DiagnosesOfEachKindAreAddedAndMarkedInTheirColumn) {
    vcl::TDialogScript script;
    script.OnModal("fr_Listdiagnos", [](vcl::TCustomForm& f) {
        auto& dialog = static_cast<Tfr_Listdiagnos&>(f);
        const std::pair<const char*, int> adds[] = {{"Дерматит", 3}, {"Отит", 1}, {"Отодектоз", 0}, {"Экзема O'Brien", 2}};
        for (auto [name, kind] : adds) {
            ASSERT_TRUE(Select(dialog, name)) << name;
            dialog.AddDiagnosis(kind);
        }
        dialog.SetModalResult(vcl::mrOk);
    });
    frame->btnAdd->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(saves, 0); // the document was not new
    EXPECT_EQ(DocumentRows(), (std::vector<std::string>{"Дерматит 1000", "Отит 0100", "Отодектоз 0010",
                                                         "Экзема O'Brien 0001"}));
    data::TClientDataSet header2;
    work->OpenQuery(std::string("select IDTYPE, idglobal_clinic from dbo.HH_DIAGNOS_DOCUMS where DOCUM_CODE=N'") + kDoc +
                        "' order by IDTYPE",
                    "clDgTestRows", header2);
    std::vector<int> kinds;
    for (header2.First(); !header2.Eof(); header2.Next()) {
        kinds.push_back(header2.FieldByName("IDTYPE").AsInteger());
        EXPECT_EQ(rtl::UpperCase(header2.FieldByName("idglobal_clinic").AsString()), rtl::UpperCase(kClinic));
    }
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3}));

    // marks: one picture per row, at the top-left corner of the cell of the row's kind
    vcl::TDBGridEh& grid = *frame->DBGridEh1;
    grid.SetBounds(0, 0, 800, 300);
    std::set<std::pair<int, int>> corners;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const vcl::TRect r = grid.CellRect(col, row);
            corners.insert({r.Left, r.Top});
        }
    std::vector<std::pair<int, int>> marks;
    for (const auto& op : grid.PaintToOps())
        if (op.Kind == vcl::TDrawKind::Picture) marks.push_back({op.Rect.Left, op.Rect.Top});
    ASSERT_EQ(marks.size(), 4u);
    std::set<std::pair<int, int>> expected;
    data::TClientDataSet& ds = frame->clListDNewSe();
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++row) {
        int kindColumn = 0;
        for (int c = 0; c < 4; ++c)
            if (ds.FieldByName(std::string("d") + std::to_string(c)).AsInteger() == 1) kindColumn = c;
        const vcl::TRect r = grid.CellRect(kindColumn, row);
        expected.insert({r.Left, r.Top});
    }
    EXPECT_EQ((std::set<std::pair<int, int>>(marks.begin(), marks.end())), expected);

    // the earlier document of the card, newest first, with the letters of its kinds
    data::TClientDataSet& old = frame->clVLDInPriem();
    std::vector<std::string> earlier;
    for (old.First(); !old.Eof(); old.Next())
        earlier.push_back(old.FieldByName("IDTYPE").AsString() + " " + old.FieldByName("DiagnosName").AsString() + " " +
                          old.FieldByName("DOCUM_CODE").AsString());
    EXPECT_EQ(earlier, (std::vector<std::string>{"О Отит DG-1", "С Отодектоз DG-1"}));
}

// The filters of the reference book, each applied to a fresh dialog: the group combo's text and the search
// text as the user leaves them, in that order.
TEST_F(DiagnosesTest, TheReferenceBookFiltersByGroupAndSearchText) {
    struct Case {
        const char* what;
        int group; // combo item, -1 none
        const char* groupText;
        const char* search; // nullptr: not typed
        std::vector<std::string> names;
    };
    const std::vector<std::string> all = {"Дерматит", "Дерматофития", "Отит", "Отит хронический", "Отодектоз",
                                          "Экзема O'Brien"};
    const std::vector<std::string> open = {"Дерматит", "Отит", "Отодектоз", "Экзема O'Brien"};
    const Case cases[] = {
        {"the first list shows closed and ended entries", -1, "", nullptr, all},
        {"a group chosen", 0, nullptr, nullptr, {"Дерматит", "Дерматофития", "Экзема O'Brien"}},
        {"an empty search shows the open entries", -1, "", "", open},
        {"an empty search in a group", 1, nullptr, "", {"Отит", "Отодектоз"}},
        {"a search text", -1, "", "Отит", {"Отит"}},
        {"a search text with a quote", -1, "", "O'B", {"Экзема O'Brien"}},
        {"a search text in a group", 0, nullptr, "Дерм", {"Дерматит"}},
        {"a free group text leaves the list as it was", -1, "кожа", "Отит", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tfr_Listdiagnos dialog(nullptr);
        dialog.SetRemoteServer(&connection);
        dialog.ds_diag_main->SetDataSet(&header);
        dialog.LoadLists();
        // the open groups with a parent, by name
        ASSERT_EQ(dialog.cbGroups->Items().Count(), 2);
        EXPECT_EQ(dialog.cbGroups->Items()[0], "Болезни кожи");
        if (c.group >= 0) {
            dialog.cbGroups->SetItemIndex(c.group);
            dialog.GroupChanged();
        } else {
            dialog.cbGroups->SetText(c.groupText);
        }
        if (c.search) {
            dialog.edSearch->SetText(c.search);
            dialog.SearchChanged();
        }
        EXPECT_EQ(Names(dialog.clListDiagosoff()), c.names);
    }
}

// Enter in the grid shows the kind panel with the search and the grid disabled, focusing the button of the
// kind chosen last ("Предварительный (П)" before any); "Отмена" hides it again; Esc closes the dialog.
TEST_F(DiagnosesTest, TheKindPanelFocusesTheKindChosenLast) {
    vcl::TDialogScript script;
    script.OnModal("fr_Listdiagnos", [](vcl::TCustomForm& f) {
        auto& dialog = static_cast<Tfr_Listdiagnos&>(f);
        auto enter = [&] {
            dialog.DBGridEh1->SetFocus();
            dialog.DispatchKeyDown(vcl::VK_RETURN, 0);
        };
        ASSERT_TRUE(Select(dialog, "Отит"));
        enter();
        EXPECT_TRUE(dialog.pnlKind->Visible());
        EXPECT_FALSE(dialog.DBGridEh1->Enabled());
        EXPECT_FALSE(dialog.pnlSearch->Enabled());
        EXPECT_EQ(dialog.ActiveControl(), dialog.KindButtons[0]);
        dialog.KindButtons[1]->Click(); // "Основной"
        EXPECT_FALSE(dialog.pnlKind->Visible());
        EXPECT_TRUE(dialog.DBGridEh1->Enabled());
        ASSERT_TRUE(Select(dialog, "Отодектоз"));
        enter();
        EXPECT_EQ(dialog.ActiveControl(), dialog.KindButtons[1]);
        dialog.btnKindCancel->Click();
        EXPECT_FALSE(dialog.pnlKind->Visible());
        EXPECT_EQ(dialog.ActiveControl(), dialog.edSearch);
        dialog.DispatchKeyDown(vcl::VK_ESCAPE, 0);
        EXPECT_EQ(dialog.ModalResult(), vcl::mrOk);
    });
    frame->btnAdd->Click();
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(DocumentRows(), std::vector<std::string>{"Отит 0100"});
}

// A new document: the toolbar's button saves it through the host first, the Insert key opens the list
// without saving, removing from the toolbar is refused; a header without a code refuses adding.
TEST_F(DiagnosesTest, TheToolbarSavesANewDocumentFirstAndTheInsertKeyDoesNot) {
    header.Edit();
    header.Cancel();
    header.Insert();
    header.FieldByName("DOCUM_CODE").SetAsString(kDoc);
    header.FieldByName("idglobal_clinic").SetAsString(kClinic);
    {
        vcl::TDialogScript script;
        script.OnModal("fr_Listdiagnos", [](vcl::TCustomForm& f) { f.SetModalResult(vcl::mrOk); });
        script.OnModal("fr_Listdiagnos", [](vcl::TCustomForm& f) { f.SetModalResult(vcl::mrOk); });
        script.Answer("Вначале сохраните документ!", vcl::mrOk);
        frame->btnAdd->Click();
        EXPECT_EQ(saves, 1);
        frame->DBGridEh1->SetFocus();
        form->DispatchKeyDown(vcl::VK_INSERT, 0);
        EXPECT_EQ(saves, 1);
        frame->btnRemove->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    header.Cancel();
    header.Append();
    header.Post();
    header.Last();
    vcl::TDialogScript script;
    script.Answer("Вначале сохраните новый документ, затем вводите диагнозы!", vcl::mrOk);
    frame->btnAdd->Click();
    EXPECT_EQ(script.Problems(), "");
}

// Removing asks first: No keeps the row, Yes deletes it; the refinement is written to the row, and a
// refinement the server refuses is undone in the edit row.
TEST_F(DiagnosesTest, RemovingAsksAndARefusedRefinementIsUndone) {
    Exec(std::string("insert into dbo.HH_DIAGNOS_DOCUMS (DOCUM_CODE, idglobal_clinic, IDTYPE, IDDIAGNOS) values (N'") +
         kDoc + "', '" + kClinic + "', 1, 9101), (N'" + kDoc + "', '" + kClinic + "', 0, 9103)");
    frame->LoadAll_new_Diagnos();
    data::TClientDataSet& list = frame->clListDNewSe();
    ASSERT_TRUE(list.Locate("DiagnosName", rtl::Variant("Отит")));
    {
        vcl::TDialogScript script;
        script.Answer("Внимание! Удаление диагноза! Вы уверены?", vcl::mrNo);
        script.Answer("Внимание! Удаление диагноза! Вы уверены?", vcl::mrYes);
        frame->btnRemove->Click();
        EXPECT_EQ(RowsOf(kDoc), 2);
        frame->btnRemove->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(RowsOf(kDoc), 1);
    EXPECT_EQ(DocumentRows(), std::vector<std::string>{"Дерматит 0100"});

    // a refinement with a quote reaches the row and the grid
    const int key = list.FieldByName("IDDD").AsInteger();
    auto refine = [&](const std::string& text, const std::function<void()>& beforeSave) {
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        std::string shown;
        script.OnModal("frmUtochDiagnos", [&](vcl::TCustomForm& f) {
            auto* refinement = vcl::FindAs<common::Tfr_UtochDiagnos>(f, "fr_UtochDiagnos");
            shown = refinement->lbDiagnos->Caption();
            data::TClientDataSet& edit = refinement->cleditUtooo();
            edit.Edit();
            edit.FieldByName("utochnenie").SetAsString(text);
            if (beforeSave) beforeSave();
            refinement->btnSave->Click();
            EXPECT_EQ(f.ModalResult(), vcl::mrOk);
            EXPECT_EQ(edit.FieldByName("utochnenie").AsString(), beforeSave ? "" : text);
        });
        frame->RefineDiagnosis(key);
        EXPECT_EQ(shown, "Дерматит");
    };
    refine("слева, O'Brien", nullptr);
    data::TClientDataSet stored;
    work->OpenQuery("select utochnenie from dbo.HH_DIAGNOS_DOCUMS where ID=" + std::to_string(key), "clDgTestRef", stored);
    EXPECT_EQ(stored.Fields()[0].AsString(), "слева, O'Brien");
    ASSERT_TRUE(list.Locate("IDDD", rtl::Variant(key)));
    EXPECT_EQ(list.FieldByName("utochnenie").AsString(), "слева, O'Brien");

    // the row was removed meanwhile: the apply fails and the edit is undone
    Exec("update dbo.HH_DIAGNOS_DOCUMS set utochnenie=null where ID=" + std::to_string(key));
    refine("справа", [&] { Exec("delete from dbo.HH_DIAGNOS_DOCUMS where ID=" + std::to_string(key)); });
}

} // namespace
