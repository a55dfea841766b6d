// The card's document commands over the real server in-process, on the journal of the card "K1"
// (JournalFixture.h) in a loaded card window: creating a document by each selector (its window, kind,
// parent, clinic and caption, or nothing, or the refusal), the waiting list, the hospital check, the kind
// dialog, editing in the document panel, deleting and copying, the own-card guard of the toolbar and of the
// journal's pop-up menu, the journal's header and the outside library docexport (the stand-in, and a
// probe library without its export).

#include "JournalFixture.h"

#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/card/Tfr_PanInsrtr.h"
#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/documents/Tfrm_DocumentCheck.h"
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"
#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/entry/ModuleEntry.h"
#include "common/foundation/FormPanel.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TLibrary.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ListView.h"
#include "vcl/Menus.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using clientcards::Tfrm_NewMordaDocumentaEdit;
using clientcards::TnewMorda;
using clientcards::TsHrono;
namespace hrono = clientcards::hrono;

constexpr const char* kForeign = "Это карта не вашей клиники!";

class DocumentCommandsTest : public clientcards::testing::JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("update dbo.cfg_HH_DOC_CODES set mTableName=N'doc_exam', EnableDo=1 where HH_DOC_CODE in "
             "(N'QV', N'QSG', N'QSI', N'QSV', N'LBR', N'LBN', N'OSM')");
        Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, mTableName, idFormVersion) values "
             "(N'QSL', N'Вызов', N'doc_exam', 1)");
        Exec("insert into dbo.sys_code_generators (idglobal_Clinic, idNameTab, prefix, lastValue) values (" + c +
             ", N'hh_history_documents', N'', 100)");
        MakeCentral();
    }
    std::unique_ptr<TnewMorda> Open() {
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        auto w = std::make_unique<TnewMorda>(nullptr);
        w->Login = "Иванова";
        w->Password = "пароль";
        w->SetRemoteServer(&connection);
        w->IdKart = "K1";
        w->RezhimCode = "R002";
        w->IdGlobalClinic = kClinic;
        w->SET_REZHIM_WORK();
        return w;
    }
    // Selects the journal entry of the kind and document code (nullptr: clears the selection).
    static TsHrono* Select(TnewMorda& w, int kind, const std::string& code) {
        auto& entries = w.JournalTree->Hronoces();
        for (int i = 0; i < entries.Count(); ++i)
            if (entries[i].TypeHrono == kind && entries[i].GetDocumCode() == code) {
                w.JournalTree->SetSelected(entries[i].Node);
                return &entries[i];
            }
        w.JournalTree->SetSelected(nullptr);
        return nullptr;
    }
    static TsHrono* SelectKind(TnewMorda& w, int kind) {
        auto& entries = w.JournalTree->Hronoces();
        for (int i = 0; i < entries.Count(); ++i)
            if (entries[i].TypeHrono == kind) {
                w.JournalTree->SetSelected(entries[i].Node);
                return &entries[i];
            }
        return nullptr;
    }
    static void Command(TnewMorda& w, int tag) {
        vcl::TMenuItem sender(nullptr);
        sender.SetTag(tag);
        w.DoCardCommand(&sender);
    }
    // What the new document's modal window held when it was shown.
    struct Shown {
        bool seen = false;
        std::string caption, kind, parent, clinic, card;
    };
    // The new document's window: recorded, then saved when asked, then closed by "Отмена".
    static void OnDocumentWindow(vcl::TDialogScript& script, Shown& shown, bool save = false) {
        script.OnModal("frmNewDocument", [&shown, save](vcl::TCustomForm& form) {
            shown.seen = true;
            shown.caption = form.Caption();
            Tfrm_NewMordaDocumentaEdit* frame = nullptr;
            for (int i = 0; i < form.ComponentCount() && !frame; ++i)
                frame = dynamic_cast<Tfrm_NewMordaDocumentaEdit*>(form.Components(i));
            ASSERT_NE(frame, nullptr);
            const auto& doc = *frame->Document;
            shown.kind = doc.DocKind;
            shown.parent = doc.ParentCode;
            shown.clinic = doc.IdGlobalClinic;
            shown.card = doc.IdKart;
            if (save) frame->rzSaveBtn->Click();
            frame->rzCancelBtn->Click();
        });
    }
    // The kind dialog: the kind chosen by Enter on its tree node, or cancelled.
    static void OnKindDialog(vcl::TDialogScript& script, const std::string& name) {
        script.OnModal("frmDocumentCheck", [name](vcl::TCustomForm& form) {
            auto& dialog = dynamic_cast<clientcards::Tfrm_DocumentCheck&>(form);
            for (auto* n = dialog.tvDocuments->Items().GetFirstNode(); n; n = n->GetNext())
                if (n->Text() == name) {
                    dialog.tvDocuments->SetSelected(n);
                    int key = 13;
                    dialog.tvDocuments->OnKeyDown(dialog.tvDocuments, key, 0);
                    return;
                }
            dialog.btnCancel->Click();
        });
    }
    void KindGroups() {
        Exec("insert into dbo.cfg_HH_DOC_TYPEGROUPS (IDGR_DOC, IDGR_DOC_P, NameGR) values (10, 1, N'Осмотры'), "
             "(11, 10, N'Плановые'), (12, 1, N'Пустая группа')");
        Exec("update dbo.cfg_HH_DOC_CODES set IDGR_DOC=11 where HH_DOC_CODE=N'OSM'");
        Exec("update dbo.cfg_HH_DOC_CODES set IDGR_DOC=10, isus=1 where HH_DOC_CODE=N'LBA'");
        Exec("update dbo.cfg_HH_DOC_CODES set EnableDo=1 where HH_DOC_CODE in (N'OSM', N'LBA')");
        Exec("insert into dbo.cfg_HH_DOC_CODES_HOTLIST (HH_DOC_CODE) values (N'OSM'), (N'LBA')");
    }
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clDocCmdScalar", ds);
        EXPECT_EQ(work->GetErrorText(), "") << sql;
        if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
        return ds.Fields()[0].AsString();
    }
};

// Each selector of a new document: the window with its kind, parent, clinic and caption when its condition
// holds; nothing at all, or its refusal, otherwise.
TEST_F(DocumentCommandsTest, EachSelectorCreatesItsKindOrNothing) {
    KindGroups();
    auto w = Open();
    struct Case {
        int selector;
        int kind;          // the selected entry's kind, -1 none
        const char* code;  // and its document code
        const char* shownKind;  // nullptr: no window
        const char* parent, *clinic, *caption;
        const char* refusal;    // the warning instead of a window
    } cases[] = {
        {0, -1, "", "QV", "XX", kClinic, "Новый первичный визит", nullptr},
        {1, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr},
        {1, hrono::SecondaryVisit, "V2", nullptr, nullptr, nullptr, nullptr, nullptr},
        {2, -1, "", "QSL", "XX", kClinic, "Новый вызов", nullptr},
        {10, hrono::HomeVisit, "H1", "OSM", "H1", kClinic, "Новый документ", nullptr},
        {10, hrono::HospitalStay, "S1", "OSM", "S1", kClinic, "Новый документ в гостинице", nullptr},
        {10, hrono::LabDirection, "N1", nullptr, nullptr, nullptr, nullptr,
         "Добавление документов к лабораторному направлению в данном режиме работы запрещено!"},
        {10, hrono::LabRegister, "R1", nullptr, nullptr, nullptr, nullptr, nullptr},
        {10, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr},
        {11, -1, "", "QSG", "XX", kClinic, "Новый Помещение в стационар - гостиницу", nullptr},
        {12, -1, "", "QSI", "XX", kClinic, "Новый Помещение в изолятор стационар", nullptr},
        {13, hrono::HospitalStay, "S1", "QSV", "S1", kClinic, "Новый Выписка из стационара", nullptr},
        {13, hrono::HomeVisit, "H1", nullptr, nullptr, nullptr, nullptr, nullptr},
        {14, -1, "", "LBR", "XX", kClinic, "Новый Реестр лаборатории", nullptr},
        {15, hrono::LabRegister, "R1", "LBN", "R1", kClinic, "Новый Направление на исследования", nullptr},
        {3, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr},
        {9, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr},
        {16, -1, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selector) + " " + c.code);
        if (c.kind >= 0)
            ASSERT_NE(Select(*w, c.kind, c.code), nullptr);
        else
            w->JournalTree->SetSelected(nullptr);
        vcl::TDialogScript script;
        Shown shown;
        OnDocumentWindow(script, shown);
        if (c.selector == 10 && c.shownKind) OnKindDialog(script, "Осмотр");
        if (c.refusal) script.Answer(c.refusal, vcl::mrOk);
        w->AddDocument(1, static_cast<std::uint8_t>(c.selector));
        EXPECT_EQ(shown.seen, c.shownKind != nullptr);
        if (c.shownKind) {
            EXPECT_EQ(shown.kind, c.shownKind);
            EXPECT_EQ(shown.parent, c.parent);
            EXPECT_TRUE(w->JournalTree->IsOwnClinic(shown.clinic)) << shown.clinic;
            EXPECT_EQ(shown.caption, c.caption);
            EXPECT_EQ(shown.card, "K1");
        }
        // every box was expected; the window's "Отмена" wrote nothing
        std::vector<std::string> boxes;
        for (const auto& r : script.Shown())
            if (r.Request.Text != "frmNewDocument" && r.Request.Text != "frmDocumentCheck") boxes.push_back(r.Request.Text);
        EXPECT_EQ(boxes, c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
        EXPECT_EQ(Scalar("select count(*) from dbo.repl_hh_history_documents where docum_code like N'1__'"), "0");
        // the window is freed when it closes
        for (int i = 0; i < w->ComponentCount(); ++i) EXPECT_NE(w->Components(i)->Name(), "frmNewDocument");
    }
}

// A secondary visit needs a primary visit of the user's clinic; under one of another clinic nothing is said.
TEST_F(DocumentCommandsTest, ASecondaryVisitUnderAPrimaryVisitOfAnotherClinicIsSilent) {
    Exec(std::string("update dbo.repl_hh_history_documents set idglobal_clinic='") + kOther + "' where docum_code='V1'");
    auto w = Open();
    ASSERT_NE(Select(*w, hrono::PrimaryVisit, "V1"), nullptr);
    vcl::TDialogScript script; // the waiting question comes first
    script.Answer("Вы хотите убрать карту из листа Ожидания?", vcl::mrNo);
    w->AddDocument(1, 1);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(script.Shown().size(), 1u);
}

// Under a hospital stay of another clinic a document goes to the stay's clinic, while its discharge is the
// user's clinic's; both take the stay as their parent.
TEST_F(DocumentCommandsTest, UnderAStayOfAnotherClinicADocumentTakesItsClinicAndADischargeTheUsers) {
    KindGroups();
    Exec(std::string("update dbo.repl_hh_history_documents set idglobal_clinic='") + kOther + "' where docum_code='S1'");
    Exec(std::string("insert into dbo.sys_code_generators (idglobal_Clinic, idNameTab, prefix, lastValue) values ('") +
         kOther + "', N'hh_history_documents', N'', 200)");
    auto w = Open();
    struct Case {
        int selector;
        const char* kind;
        bool ownClinic; // the new document's clinic: the user's, or else the stay's
        const char* caption;
    } cases[] = {
        {10, "OSM", false, "Новый документ в гостинице"},
        {13, "QSV", true, "Новый Выписка из стационара"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        TsHrono* stay = Select(*w, hrono::HospitalStay, "S1");
        ASSERT_NE(stay, nullptr);
        ASSERT_FALSE(w->JournalTree->IsOwnClinic(stay->GetClinicId()));
        vcl::TDialogScript script;
        Shown shown;
        OnDocumentWindow(script, shown);
        if (c.selector == 10) OnKindDialog(script, "Осмотр");
        w->AddDocument(1, static_cast<std::uint8_t>(c.selector));
        EXPECT_EQ(script.Problems(), "");
        ASSERT_TRUE(shown.seen);
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.parent, "S1");
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(w->JournalTree->IsOwnClinic(shown.clinic), c.ownClinic) << shown.clinic;
        if (!c.ownClinic) {
            EXPECT_TRUE(rtl::SameText(shown.clinic, kOther)) << shown.clinic;
        }
        std::vector<std::string> boxes;
        for (const auto& r : script.Shown())
            if (r.Request.Text != "frmNewDocument" && r.Request.Text != "frmDocumentCheck") boxes.push_back(r.Request.Text);
        EXPECT_EQ(boxes, std::vector<std::string>{});
    }
}

// A waiting primary visit selected: any creation asks about the waiting list first; Yes takes the visit off
// it, No leaves it; the document is created either way. A secondary visit under it gets its code.
TEST_F(DocumentCommandsTest, AWaitingVisitIsOfferedToLeaveTheWaitingListFirst) {
    for (int answer : {vcl::mrNo, vcl::mrYes}) {
        SCOPED_TRACE(answer);
        Exec("update dbo.repl_hh_history_documents set rsp_isSet=1 where docum_code='V1'");
        auto w = Open();
        ASSERT_NE(Select(*w, hrono::PrimaryVisit, "V1"), nullptr);
        vcl::TDialogScript script;
        script.Answer("Вы хотите убрать карту из листа Ожидания?", answer);
        Shown shown;
        OnDocumentWindow(script, shown);
        w->AddDocument(1, 1);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_TRUE(shown.seen);
        EXPECT_EQ(shown.parent, "V1");
        EXPECT_EQ(shown.caption, "Новый вторичный визит");
        EXPECT_EQ(Scalar("select rsp_isSet from dbo.repl_hh_history_documents where docum_code='V1'"),
                  answer == vcl::mrYes ? "False" : "True");
    }
}

// A visit is refused while the animal is in hospital; a call or a document is still made.
TEST_F(DocumentCommandsTest, AVisitWaitsForTheDischargeOfAStay) {
    const std::string c = std::string("'") + kClinic + "'";
    Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, docum_code_p, HH_DOC_CODE, IDKART, "
         "DatDoc, isDell, gl_docum_code, TDOC) values (" + c + ", 'S3', null, 'QSI', 'K1', '20250301 10:00', 0, newid(), 7)");
    auto w = Open();
    for (int selector : {0, 1, 2}) {
        SCOPED_TRACE(selector);
        w->JournalTree->SetSelected(nullptr);
        vcl::TDialogScript script;
        Shown shown;
        if (selector == 2) OnDocumentWindow(script, shown);
        else script.Answer("Питомец находится в стационаре. Вначале закройте документ стационара выпиской!", vcl::mrOk);
        w->AddDocument(1, static_cast<std::uint8_t>(selector));
        EXPECT_EQ(shown.seen, selector == 2);
        EXPECT_EQ(script.Problems(), "");
    }
    // the discharge ends the stay
    Exec("insert into dbo.repl_hh_history_documents (idglobal_clinic, docum_code, docum_code_p, HH_DOC_CODE, IDKART, "
         "DatDoc, isDell, gl_docum_code) values (" + c + ", 'S31', 'S3', 'QSV', 'K1', '20250302 10:00', 0, newid())");
    EXPECT_FALSE(w->IsPetInPit());
}

// A new visit saved in its window is a row of the journal after the toolbar's command.
TEST_F(DocumentCommandsTest, ANewVisitSavedInItsWindowReachesTheJournal) {
    auto w = Open();
    w->JournalTree->SetSelected(nullptr);
    vcl::TDialogScript script;
    Shown shown;
    OnDocumentWindow(script, shown, true);
    Command(*w, 501);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(Scalar("select HH_DOC_CODE from dbo.repl_hh_history_documents where docum_code='101'"), "QV");
    EXPECT_EQ(Scalar("select IDKART from dbo.repl_hh_history_documents where docum_code='101'"), "K1");
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_doc_exam where DOCUM_CODE='101'"), "1");
}

// The kind dialog: the groups as a tree with the kinds under them, the hot list; Enter on a group does
// nothing, on a kind it closes with that kind; a kind flagged isus shows image 10 in the tree and 4 in the hot
// list; a group under itself is not entered again.
TEST_F(DocumentCommandsTest, TheKindDialogOffersTheGroupsAndTheHotList) {
    KindGroups();
    Exec("insert into dbo.cfg_HH_DOC_TYPEGROUPS (IDGR_DOC, IDGR_DOC_P, NameGR) values (13, 13, N'Сама в себе')");
    vcl::TDialogScript script;
    clientcards::Tfrm_DocumentCheck dialog(nullptr);
    dialog.RemoteServer = &connection;
    dialog.SqlWork().SetRemoteServer(&connection);
    dialog.LoadLists();
    std::vector<std::string> outline;
    for (auto* n = dialog.tvDocuments->Items().GetFirstNode(); n; n = n->GetNext()) {
        const auto& lines = clientcards::Tfrm_DocumentCheck::NodeLines(n);
        outline.push_back(std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + n->Text() + " " + lines.at(0) +
                          "/" + lines.at(1) + " " + std::to_string(n->ImageIndex()));
    }
    EXPECT_EQ(outline, (std::vector<std::string>{"Осмотры 10/1 -1", "  Анализ крови LBA/2 10", "  Плановые 11/1 -1",
                                                 "    Осмотр OSM/2 11", "Пустая группа 12/1 -1"}));
    ASSERT_EQ(dialog.lvHotList->ItemCount(), 2);
    EXPECT_EQ(dialog.lvHotList->Items(0)->Caption(), "Анализ крови");
    EXPECT_EQ(dialog.lvHotList->Items(0)->ImageIndex(), 4);
    EXPECT_EQ(dialog.lvHotList->Items(1)->ImageIndex(), 1);
    EXPECT_EQ(dialog.ClientWidth(), 551);
    EXPECT_EQ(dialog.ClientHeight(), 382);
    // a group is not chosen, a kind is
    dialog.ChooseNode(dialog.tvDocuments->Items().GetFirstNode());
    EXPECT_EQ(dialog.ModalResult(), vcl::mrNone);
    EXPECT_EQ(dialog.ChosenCode, "");
    dialog.ChooseItem(dialog.lvHotList->Items(1));
    EXPECT_EQ(dialog.ModalResult(), vcl::mrOk);
    EXPECT_EQ(dialog.ChosenCode, "OSM");
    EXPECT_EQ(dialog.ChosenName, "Осмотр");
    EXPECT_EQ(script.Problems(), "");
    // without the groups' table the tree cannot load: its message, and the dialog still cancels
    Exec("drop table dbo.cfg_HH_DOC_TYPEGROUPS");
    clientcards::Tfrm_DocumentCheck broken(nullptr);
    broken.RemoteServer = &connection;
    broken.SqlWork().SetRemoteServer(&connection);
    vcl::TDialogScript failed;
    failed.Answer("Ошибка в запросе SELECT * FROM cfg_HH_DOC_TYPEGROUPS WHERE IDGR_DOC_P=1", vcl::mrOk);
    broken.LoadLists();
    EXPECT_EQ(failed.Problems(), "");
    EXPECT_EQ(broken.lvHotList->ItemCount(), 2);
    // ChooseDocumentType: cancelled gives an empty kind
    Exec("create table dbo.cfg_HH_DOC_TYPEGROUPS (IDGR_DOC int NOT NULL PRIMARY KEY, IDGR_DOC_P int NULL, "
         "NameGR nvarchar(255) NULL)");
    clientcards::Tmkrt_Document doc(nullptr);
    doc.SetRemoteServer(&connection);
    vcl::TDialogScript cancel;
    OnKindDialog(cancel, "нет такого");
    EXPECT_EQ(doc.ChooseDocumentType(), "");
}

// Editing opens the entry's document in the card's panel with the journal's mode; an entry of another clinic
// is refused; the toolbar ignores registers and directions, the pop-up item opens them.
TEST_F(DocumentCommandsTest, EditingOpensTheEntryInTheDocumentPanel) {
    auto w = Open();
    ASSERT_NE(Select(*w, hrono::Document, "D11"), nullptr);
    {
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true); // the document has no data row
        Command(*w, 504);
        ASSERT_NE(w->DocumentFrame.get(), nullptr);
        EXPECT_TRUE(w->DocumentPanel->Visible());
        EXPECT_EQ(w->DocumentPanel->Caption(), "Редактирование документа: D11 /Логин: Иванова");
        const auto& doc = *w->DocumentFrame->Document;
        EXPECT_EQ(doc.DocKind, "OSM");
        EXPECT_EQ(doc.DocumCode, "D11");
        EXPECT_EQ(doc.IdKart, "K1");
        EXPECT_EQ(doc.WebForm, w->CardPrintForm);
        EXPECT_EQ(w->DocumentFrame->Login, "Иванова");
    }
    // another clinic's entry
    ASSERT_NE(Select(*w, hrono::SecondaryVisit, "V2"), nullptr);
    auto* before = w->DocumentFrame.get();
    {
        vcl::TDialogScript script;
        script.Answer("Вы не можете редактировать объект из другой клиники!", vcl::mrOk);
        Command(*w, 504);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(w->DocumentFrame.get(), before);
    }
    // a register: the toolbar does nothing, the pop-up item opens it
    ASSERT_NE(Select(*w, hrono::LabRegister, "R1"), nullptr);
    {
        vcl::TDialogScript script;
        script.SetAcceptPlainMessages(true);
        Command(*w, 504);
        EXPECT_EQ(w->DocumentFrame.get(), before);
        w->JournalMenuItem("Редактировать документ")->Click();
        ASSERT_NE(w->DocumentFrame.get(), nullptr);
        EXPECT_EQ(w->DocumentFrame->Document->DocumCode, "R1");
    }
    // no node at all
    w->JournalTree->SetSelected(nullptr);
    vcl::TDialogScript script;
    script.Answer("Вначале выберите элемент!", vcl::mrOk);
    w->AddDocument(2, 0);
    EXPECT_EQ(script.Problems(), "");
}

// The services tab of a document the card opens: its calculate-balance button recalculates the card's
// balance (here a document opened in the document panel; a new document's window binds it alike).
class BalanceServices : public clientcards::IDocumentServices {
public:
    explicit BalanceServices(vcl::TComponent* owner) : button(new vcl::TRzToolButton(owner)) {}
    vcl::TRzToolButton* button;
    vcl::TControl* Control() override { return nullptr; }
    void SetRemoteServer(remote::TCustomRemoteServer*) override {}
    void SetDocumentSource(data::TDataSource*) override {}
    void SetLogin(const std::string&) override {}
    void SetIdGlobalClinic(const std::string&) override {}
    void SetBalanceButton(vcl::TToolButton*) override {}
    vcl::TControl* CalcBalanceButton() override { return button; }
    void SetBillsRefreshButton(vcl::TControl*) override {}
    vcl::TControl* RefreshButton() override { return nullptr; }
    void LoadClientServices() override {}
    void LoadAllMaterials() override {}
    int GetUserIdByLogin(const std::string&) override { return 0; }
    void ApplyRights() override {}
};

class BalanceTabs : public clientcards::IDocumentTabsFactory {
public:
    std::vector<vcl::TRzToolButton*> buttons;
    std::unique_ptr<clientcards::IDocumentServices> CreateServices(vcl::TComponent* owner) override {
        auto services = std::make_unique<BalanceServices>(owner);
        buttons.push_back(services->button);
        return services;
    }
    std::unique_ptr<clientcards::IDocumentBills> CreateBills(vcl::TComponent*) override { return nullptr; }
};

TEST_F(DocumentCommandsTest, TheServicesTabRecalculatesTheCardsBalance) {
    BalanceTabs tabs;
    clientcards::RegisterDocumentTabsFactory(&tabs);
    struct Unregister {
        ~Unregister() { clientcards::RegisterDocumentTabsFactory(nullptr); }
    } unregister;
    auto w = Open();
    ASSERT_NE(Select(*w, hrono::Document, "D11"), nullptr);
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    Command(*w, 504);
    ASSERT_EQ(tabs.buttons.size(), 1u);
    TakeTexts();
    tabs.buttons[0]->Click();
    EXPECT_NE(IndexOf(TakeTexts(), "CVT_GLOBAL_RECALC_REST 'CL1'"), -1);
}

// Deleting asks the fixed question; Yes marks the document deleted, No keeps it; another clinic's entry is
// refused; an entry without a document deletes nothing; the journal is reloaded every time.
TEST_F(DocumentCommandsTest, DeletingAsksAndRefusesAnotherClinicsEntry) {
    auto w = Open();
    struct Case {
        int kind;
        const char* code;
        const char* box;
        int answer;
        const char* deleted; // the document's isDell afterwards ("" when there is none)
        const char* table;
    } cases[] = {
        {hrono::Document, "D11", "Вы действительно хотите удалить документ ", vcl::mrNo, "False", "D11"},
        {hrono::Document, "D11", "Вы действительно хотите удалить документ ", vcl::mrYes, "True", "D11"},
        {hrono::HomeVisit, "H1", "Вы действительно хотите удалить документ ", vcl::mrYes, "True", "H1"},
        {hrono::SecondaryVisit, "V2", "Вы не можете удалить объект из другой клиники!", vcl::mrOk, "False", "V2"},
        {hrono::WorkPlan, "", nullptr, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.answer));
        ASSERT_NE(c.kind == hrono::WorkPlan ? SelectKind(*w, c.kind) : Select(*w, c.kind, c.code), nullptr);
        vcl::TDialogScript script;
        if (c.box) script.Answer(c.box, c.answer);
        Command(*w, 505);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Shown().size(), c.box ? 1u : 0u);
        if (*c.table)
            EXPECT_EQ(Scalar(std::string("select isDell from dbo.repl_hh_history_documents where docum_code='") +
                             c.table + "'"),
                      c.deleted);
        else
            EXPECT_EQ(Scalar("select count(*) from dbo.repl_hh_history_documents where isDell=1"), "2");
        // the journal was loaded again: a new tree of entries
        EXPECT_GT(w->JournalTree->Hronoces().Count(), 0);
    }
}

// Copying makes a new document of the entry's kind, parent and card with its data row, numbered by the
// generator; only documents are copied; the question's No copies nothing.
TEST_F(DocumentCommandsTest, CopyingTheCurrentDocumentMakesANewOneWithItsData) {
    const std::string c = std::string("'") + kClinic + "'";
    Exec("insert into dbo.repl_doc_exam (DOCUM_CODE, idglobal_clinic, IDKART, TEMPERATURE, ANAMNESIS) values ('D11', " +
         c + ", 'K1', 38.5, N'кашель')");
    auto w = Open();
    auto* copy = w->JournalMenuItem("Создать документ на основании текущего");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(Select(*w, hrono::Document, "D11"), nullptr);
    {
        vcl::TDialogScript script;
        script.Answer("Создать новый документ копированием текущего?", vcl::mrNo);
        copy->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(Scalar("select count(*) from dbo.repl_hh_history_documents where docum_code='101'"), "0");
    }
    ASSERT_NE(Select(*w, hrono::Document, "D11"), nullptr);
    {
        vcl::TDialogScript script;
        script.Answer("Создать новый документ копированием текущего?", vcl::mrYes);
        copy->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    EXPECT_EQ(Scalar("select HH_DOC_CODE + '/' + docum_code_p + '/' + IDKART from dbo.repl_hh_history_documents "
                     "where docum_code='101'"),
              "OSM/V1/K1");
    EXPECT_EQ(Scalar("select idOperator from dbo.repl_hh_history_documents where docum_code='101'"), "42");
    EXPECT_EQ(Scalar("select TEMPERATURE from dbo.repl_doc_exam where DOCUM_CODE='101'"), "38.5");
    EXPECT_EQ(Scalar("select cast(ANAMNESIS as nvarchar(100)) from dbo.repl_doc_exam where DOCUM_CODE='101'"), "кашель");
    EXPECT_NE(Scalar("select gl_docum_code from dbo.repl_hh_history_documents where docum_code='101'"),
              Scalar("select gl_docum_code from dbo.repl_hh_history_documents where docum_code='D11'"));
    // a visit is not a document: asked, then nothing
    ASSERT_NE(Select(*w, hrono::HomeVisit, "H1"), nullptr);
    vcl::TDialogScript script;
    script.Answer("Создать новый документ копированием текущего?", vcl::mrYes);
    copy->Click();
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_hh_history_documents where docum_code='102'"), "0");
}

// A card of another clinic: every command that creates, edits, deletes or copies a document - the toolbar's
// buttons and menu items and the journal's pop-up items alike - stops at the guard's message.
TEST_F(DocumentCommandsTest, TheOwnCardGuardCoversTheToolbarAndTheJournalMenu) {
    auto w = Open();
    w->IdGlobalClinic = kOther;
    ASSERT_NE(Select(*w, hrono::Document, "D11"), nullptr);
    for (int tag : {501, 502, 503, 504, 505, 507, 510, 511, 512, 515, 516}) {
        SCOPED_TRACE(tag);
        vcl::TDialogScript script;
        script.Answer(kForeign, vcl::mrOk);
        Command(*w, tag);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    // the toolbar's own controls are bound to the dispatcher
    for (int tag : {501, 503, 505}) {
        SCOPED_TRACE(tag);
        vcl::TDialogScript script;
        script.Answer(kForeign, vcl::mrOk);
        w->Toolbar->ButtonOfTag(tag)->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    {
        auto* item = dynamic_cast<vcl::TMenuItem*>(w->Toolbar->FindComponent("miStac1"));
        ASSERT_NE(item, nullptr);
        vcl::TDialogScript script;
        script.Answer(kForeign, vcl::mrOk);
        item->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    for (const char* caption : {"Добавить Первичный визит", "Добавить повторный визит", "Поместить в стационар/гостиницу",
                                "Поместить в изолятор/инфекционный стационар", "Выписать из стационара",
                                "Добавить реестр", "Создать Лабораторное направление", "Добавить документ",
                                "Создать документ на основании текущего", "Редактировать документ", "Удалить документ"}) {
        SCOPED_TRACE(caption);
        auto* item = w->JournalMenuItem(caption);
        ASSERT_NE(item, nullptr);
        vcl::TDialogScript script;
        script.Answer(kForeign, vcl::mrOk);
        item->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    EXPECT_EQ(Scalar("select count(*) from dbo.repl_hh_history_documents where isDell=1"), "0");
    EXPECT_EQ(w->DocumentFrame.get(), nullptr);
}

// The toolbar's refusals and their selectors: a secondary visit without a node, a laboratory direction
// without a register; the pop-up's laboratory and hospital items ask first.
TEST_F(DocumentCommandsTest, ToolbarAndMenuRefusalsAndConfirmations) {
    auto w = Open();
    w->JournalTree->SetSelected(nullptr);
    {
        vcl::TDialogScript script;
        script.Answer("Не указан первичный визит!", vcl::mrOk);
        Command(*w, 502);
        script.Answer("Для добавления документа вначале укажите или создайте узел \"Реестр направлений\"", vcl::mrOk);
        Command(*w, 516);
        script.Answer("Не указан первичный визит!", vcl::mrOk);
        w->JournalMenuItem("Добавить повторный визит")->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    {
        vcl::TDialogScript script;
        script.Answer("Стационар (1.0) Модуль в разработке, режим теста! Продолжить?", vcl::mrNo);
        w->JournalMenuItem("Поместить в стационар/гостиницу")->Click();
        script.Answer("Лаборатория (1.0) Модуль в разработке, режим теста! Продолжить?", vcl::mrYes);
        script.Answer("Для добавления документа вначале укажите или создайте узел \"Реестр направлений\"", vcl::mrOk);
        w->JournalMenuItem("Создать Лабораторное направление")->Click();
        EXPECT_EQ(script.Problems(), "");
    }
    {
        vcl::TDialogScript script;
        Shown shown;
        OnDocumentWindow(script, shown);
        script.Answer("Лаборатория (1.0) Модуль в разработке, режим теста! Продолжить?", vcl::mrYes);
        w->JournalMenuItem("Добавить реестр")->Click();
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(shown.kind, "LBR");
    }
    // the hidden item only says it is reserved
    auto* reserved = w->JournalMenuItem("Убрать карту/визит из листа ожидания");
    ASSERT_NE(reserved, nullptr);
    EXPECT_FALSE(reserved->Visible());
}

// The journal's header: the list link switches between the short and the full list with its captions, the
// pictures collapse and expand the tree, the sort link flips the sort.
// "Спрятать меню" collapses the journal to its strip with the selected node's caption (empty without
// one); the strip's own picture does nothing, a click on the strip shows the journal again.
TEST_F(DocumentCommandsTest, TheJournalCollapsesToItsStripAndComesBack) {
    auto w = Open();
    auto* node = Select(*w, hrono::Document, "D11");
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(w->rzJournalStrip->Visible());
    w->rzJournalHide->Click();
    EXPECT_FALSE(w->RzPanel54->Visible());
    EXPECT_TRUE(w->rzJournalStrip->Visible());
    EXPECT_EQ(w->rzLabCaptionMenu->Caption(), w->JournalTree->Selected()->Text());
    EXPECT_NE(w->rzLabCaptionMenu->Caption(), "");
    static_cast<vcl::TControl*>(w->FindComponent("rzJournalShow"))->Click();
    EXPECT_TRUE(w->rzJournalStrip->Visible());
    w->rzJournalStrip->Click();
    EXPECT_TRUE(w->RzPanel54->Visible());
    EXPECT_FALSE(w->rzJournalStrip->Visible());
    w->JournalTree->SetSelected(nullptr);
    w->rzJournalHide->Click();
    EXPECT_EQ(w->rzLabCaptionMenu->Caption(), "");
    w->rzLabCaptionMenu->Click();
    EXPECT_TRUE(w->RzPanel54->Visible());
}

TEST_F(DocumentCommandsTest, TheJournalHeaderSwitchesTheListAndTheSort) {
    Setting(1300, 3);
    auto w = Open();
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    auto& tree = *w->JournalTree;
    ASSERT_TRUE(tree.isTopOnly);
    const int shortCount = tree.Items().Count();
    w->rzJournalListLink->Click();
    EXPECT_FALSE(tree.isTopOnly);
    EXPECT_EQ(w->rzJournalListLink->Caption(), "Краткий список");
    EXPECT_GT(tree.Items().Count(), shortCount);
    w->rzJournalListLink->Click();
    EXPECT_TRUE(tree.isTopOnly);
    EXPECT_EQ(w->rzJournalListLink->Caption(), "Весь список");
    EXPECT_EQ(tree.Items().Count(), shortCount);
    w->rzJournalCollapse->Click();
    for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNext()) EXPECT_FALSE(n->Expanded()) << n->Text();
    w->rzJournalExpand->Click();
    for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
        if (n->HasChildren()) {
            EXPECT_TRUE(n->Expanded()) << n->Text();
        }
    const int sort = tree.Settings().KindSort;
    w->rzJournalSort->Click();
    EXPECT_EQ(tree.Settings().KindSort, sort == 1 ? 2 : 1);
}

// The outside library: the stand-in receives the call with the mode's name and code in order; a raising
// library is one error box; a library without the export and a missing library are each one error box.
class OutsideDocumentTest : public DocumentCommandsTest {
protected:
    void SetUp() override {
        DocumentCommandsTest::SetUp();
        os::SetModuleFolder(std::filesystem::path(DOCEXPORT_FILE).parent_path());
    }
    void TearDown() override {
        os::SetModuleFolder({});
        DocumentCommandsTest::TearDown();
    }
    static std::string Calls() {
        std::ifstream in(os::DataRoot() / "docexport.log", std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

TEST_F(OutsideDocumentTest, TheDocumentLibraryIsCalledWithTheModeAndItsCode) {
    TnewMorda w(nullptr);
    vcl::TDialogScript script;
    w.OpenDocumentInOutsideModule(1, "D11", &connection, "Иванова", 7, "K1", 5);
    w.OpenDocumentInOutsideModule(2, "D11", &connection, "Иванова", 7, "K1", 5);
    w.OpenDocumentInOutsideModule(3, "D12", nullptr, "Иванова", 7, "K1", 5);
    w.OpenDocumentInOutsideModule(4, "D12", &connection, "Иванова", 7, "K1", 5);
    const std::string login = common::ToEntryText("Иванова");
    EXPECT_EQ(Calls(), "DocumBegin|K1|XX-XXX-XXXXXX|DOCUMENT_NEW_CHECK|7|" + login + "|1|5\n"
                       "DocumBegin|K1|D11|DOCUMENT_EDIT|7|" + login + "|1|5\n"
                       "DocumBegin|K1|D12|DOCUMENT_VIEW|7|" + login + "|0|5\n");
    script.Answer("Ошибка.", vcl::mrOk);
    w.OpenDocumentInOutsideModule(2, "raise", &connection, "Иванова", 7, "K1", 5);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(OutsideDocumentTest, AMissingLibraryOrExportIsOneErrorBox) {
    // a probe library: a module of another name copied in as docexport, without DocumBegin
    const auto probe = os::DataRoot() / "docexport-probe";
    std::filesystem::create_directories(probe);
    std::filesystem::copy_file(PRINTKIT_FILE, probe / os::LibraryFileName("docexport"));
    os::SetModuleFolder(probe);
    TnewMorda w(nullptr);
    {
        vcl::TDialogScript script;
        script.Answer("Функция DocumBegin отсутствует!.", vcl::mrOk);
        w.OpenDocumentInOutsideModule(2, "D11", &connection, "Иванова", 7, "K1", 5);
        EXPECT_EQ(script.Problems(), "");
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    const auto empty = os::DataRoot() / "docexport-none";
    std::filesystem::create_directories(empty);
    os::SetModuleFolder(empty);
    vcl::TDialogScript script;
    script.Answer("Библиотека docexport.dll не найдена!.", vcl::mrOk);
    w.OpenDocumentInOutsideModule(2, "D11", &connection, "Иванова", 7, "K1", 5);
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(Calls(), "");
}

} // namespace
