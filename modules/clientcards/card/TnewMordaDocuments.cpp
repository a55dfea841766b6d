// The card's document commands: the dispatcher of the toolbar's document buttons and menu items, the
// journal's pop-up menu and header, creating a document in a modal window, opening the selected one in the
// document panel, deleting and copying documents, taking a visit off the waiting list, and the outside
// library "docexport".
//
// Every command that creates, edits, deletes or copies a document first checks that the card is of the
// current clinic, from the toolbar and from the journal's pop-up menu alike: a document of another clinic's
// card is never changed from here.

#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardJournal.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/Tfr_PanInsrtr.h"
#include "modules/clientcards/card/TmkTreeHistory.h"
#include "modules/clientcards/card/TmkTreeSettings.h"
#include "modules/clientcards/documents/DocumentHooks.h"
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"
#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/entry/ModuleEntry.h"
#include "common/foundation/FormPanel.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "os/TLibrary.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <exception>
#include <initializer_list>
#include <memory>

namespace clientcards {

namespace {

using common::TmySQL_Work;

constexpr const char* kForeignCard = "Это карта не вашей клиники!";
constexpr const char* kJournalFailed = "Err Load_JurnalDocumentov_NewVersion()";
constexpr const char* kNoPrimaryVisit = "Не указан первичный визит!";
constexpr const char* kNewDocumentPattern = "XX-XXX-XXXXXX"; // the code of a new document in docexport
constexpr const char* kNoRegister = "Для добавления документа вначале укажите или создайте узел \"Реестр направлений\"";

void WarningBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK); }
void ErrorBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtError, vcl::mbOK); }

// Swallows any exception, of whatever type, with no message. It wraps secondary steps, such as
// refreshing after a command, so that their failure doesn't stop the steps that follow.
template <typename F> void Quiet(F step) {
    try {
        step();
    } catch (...) {
    }
}

// A null entry is of no kind. Callers rely on this: once KindIn has returned true they use the
// entry without another null check.
bool KindIn(const TsHrono* entry, std::initializer_list<int> kinds) {
    if (!entry) return false;
    for (int k : kinds)
        if (entry->TypeHrono == k) return true;
    return false;
}

// What a new document of a selector gets: its kind, parent, clinic and the caption of its window.
struct NewDocumentPlan {
    // The parent is either the code of the selected entry or "XX", which the plans use for
    // documents that aren't attached to an entry.
    std::string kind, parent, clinic, caption;
};

} // namespace

// ---- the journal's pop-up menu and header

void TnewMorda::CreateJournalCommands() {
    // The menu is built from a table whose row order is the order on screen. JournalMenuItem finds
    // items by caption, so changing a caption here also means changing the lookups that use it.
    popMenTree = new vcl::TPopupMenu(this);
    popMenTree->SetName("popMenTree");
    JournalTree->SetPopupMenu(popMenTree);
    using Handler = std::function<void()>;
    // A confirmation of the modules in test mode, then the guarded creation.
    auto testModule = [this](const char* module, std::uint8_t selector) -> Handler {
        // The handler keeps the module pointer, not a copy of the text, so the argument must be a
        // string literal or something else that outlives the menu. The clinic check comes before
        // the question, so a foreign card is refused without asking.
        return [this, module, selector] {
            if (!CheckOwnCard()) return;
            if (vcl::MessageDlg(std::string(module) + " Модуль в разработке, режим теста! Продолжить?",
                                vcl::mtInformation, vcl::mbYesNo) != vcl::mrYes)
                return;
            AddDocument(1, selector);
            ReloadJournalWarning();
            RefreshOwnerRow();
        };
    };
    // Wraps a journal method as a menu action. Journal is tested at the click and not when the
    // menu is built, so it may be set later, and without it the click does nothing.
    auto journal = [this](void (ICardJournal::*call)()) -> Handler {
        return [this, call] {
            if (Journal) (Journal->*call)();
        };
    };
    // A row with neither an action nor a tag gets no click handler in this method.
    struct Item {
        const char* caption;
        Handler action; // none: the item's own part binds it (or the dispatcher, by the tag)
        bool visible = true;
        int tag = 0;
    };
    const Item items[] = {
        {"Тест требования", {}},
        {"Требования", {}},
        {"Убрать карту/визит из листа ожидания", [] { vcl::ShowMessage("Зарезервировано"); }, false},
        {"Добавить Первичный визит",
         [this] {
             if (!CheckOwnCard()) return;
             // In creation mode AddDocument returns after its modal window has closed, so the
             // reload that follows reads the journal as the user left it.
             AddDocument(1, 0);
             ReloadJournalWarning();
             RefreshOwnerRow();
         }},
        {"Добавить повторный визит",
         [this] {
             if (!CheckOwnCard()) return;
             // Checks just that something is selected. AddDocument then requires it to be a
             // primary visit of the own clinic and otherwise returns without a message.
             if (!JournalTree->Selected()) {
                 WarningBox(kNoPrimaryVisit);
                 return;
             }
             WarningBox("Добавляем вторичный визит");
             AddDocument(1, 1);
             RefreshOwnerRow();
         }},
        {"Поместить в стационар/гостиницу", testModule("Стационар (1.0)", 11)},
        {"Поместить в изолятор/инфекционный стационар", testModule("Стационар (1.0)", 12)},
        {"Выписать из стационара", testModule("Стационар (1.0)", 13)},
        {"Активные направления", {}, true, 517},
        {"План работы", {}, true, 523},
        {"Добавить реестр", testModule("Лаборатория (1.0)", 14)},
        {"Создать Лабораторное направление",
         [this] {
             if (!CheckOwnCard()) return;
             if (vcl::MessageDlg("Лаборатория (1.0) Модуль в разработке, режим теста! Продолжить?", vcl::mtInformation,
                                 vcl::mbYesNo) != vcl::mrYes)
                 return;
             // This check has to stay in front of AddDocument, which takes the selected entry as
             // the parent of selector 15 without looking at its kind.
             if (!KindIn(JournalTree->sHronoSelected(), {hrono::LabRegister})) {
                 WarningBox(kNoRegister);
                 return;
             }
             AddDocument(1, 15);
             ReloadJournalWarning();
             RefreshOwnerRow();
         }},
        {"Отчет по лабораторным реестрам за период", [this] { ShowLabRegistersReport(); }},
        {"Добавить документ",
         [this] {
             if (!CheckOwnCard()) return;
             AddDocument(1, 10);
             RefreshOwnerRow();
         }},
        {"Создать документ на основании текущего",
         [this] {
             if (!CheckOwnCard()) return;
             if (vcl::MessageDlg("Создать новый документ копированием текущего?", vcl::mtWarning, vcl::mbYesNo) !=
                 vcl::mrYes)
                 return;
             // CopyDocument shows its own errors; the refresh after it runs whether or not a copy
             // was made.
             CopyDocument();
             RefreshAfterCommand();
         }},
        {"Редактировать документ",
         [this] {
             if (!CheckOwnCard()) return;
             vcl::TScreenCursorScope hourglass(vcl::crHourGlass);
             TsHrono* entry = JournalTree->sHronoSelected();
             // Kinds 14 and 15 can be edited from this menu as well, while the toolbar's edit
             // command, tag 504, stops at 12. AddDocument accepts the same list as here.
             if (KindIn(entry, {0, 1, 2, 10, 11, 12, 14, 15})) {
                 AddDocument(2, entry->TypeHrono);
                 RefreshOwnerRow();
             }
             Quiet([&] { LoadINfoImmunitet(); });
         }},
        {"Удалить документ",
         [this] {
             if (!CheckOwnCard()) return;
             DeleteSelectedDocument();
             RefreshOwnerRow();
         }},
        {"Рецепты", {}},
        {"Поиск по направлениям", [] {}},
        {"Обновить", [this] { RefreshAfterCommand(); }},
        {"Показать все записи и обновить", [this] { RefreshOwnerRow(); }},
        {"Свернуть все узлы", [this] { CollapseJournal(); }},
        {"Развернуть все узлы",
         [this] {
             ExpandJournal();
             RefreshOwnerRow();
         }},
        {"История рекомендаций", [this] { ShowRecommendationsHistory(); }},
        {"Шаблоны рекомендаций", [this] { ShowRecommendationTemplates(); }},
        {"Обновить старые документы",
         [this] {
             // The journal is loaded after the correction so that it shows the corrected
             // documents; a failure in one of the later steps doesn't hold up the next.
             CorrectOldDocuments();
             Quiet([&] { Load_JurnalDocumentov(); });
             RefreshOwnerRow();
             Quiet([&] { LoadINfoImmunitet(); });
         }},
        {"Удаленные документы", {}},
        {"Печать норм", journal(&ICardJournal::PrintNorms)},
        {"Открыть в браузере", journal(&ICardJournal::PrintOpenWeb)},
    };
    for (const Item& item : items) {
        auto* mi = new vcl::TMenuItem(this);
        mi->SetCaption(item.caption);
        mi->SetVisible(item.visible);
        mi->SetTag(item.tag);
        // An action wins over a tag. "Активные направления" has no action but tag 517, so its
        // click goes to DoCardCommand, which reads the tag from the sender. The action is copied
        // into the handler because the table is local and is gone when this method returns.
        if (item.action)
            mi->OnClick = [action = item.action](vcl::TObject*) { action(); };
        else if (item.tag)
            mi->OnClick = [this](vcl::TObject* sender) { DoCardCommand(sender); };
        popMenTree->Items()->Add(mi);
    }

    // the header over the journal: its two pictures, the list link and the settings links
    using vcl::FindAs;
    rzJournalHeader = FindAs<vcl::TRzPanel>(*this, "rzJournalHeader");
    // Each row ties a member to the name of its component on the form and to its action, so the
    // loop below can fill the member and bind the click in one go. A name must match the form's
    // component.
    const std::pair<vcl::TRzToolButton**, std::pair<const char*, std::function<void()>>> tools[] = {
        {&rzJournalExpand, {"rzJournalExpand", [this] {
                                ExpandJournal();
                                RefreshOwnerRow();
                            }}},
        {&rzJournalCollapse, {"rzJournalCollapse", [this] { CollapseJournal(); }}},
        {&rzJournalSettings, {"rzJournalSettings", [this] {
                                  JournalTree->Settings().EditSettings();
                                  // The journal has to be loaded again for the changed settings to
                                  // show; if that fails, the settings stay changed and no message
                                  // appears.
                                  Quiet([&] { JournalTree->Load_Hronoses_Events(); });
                              }}},
        {&rzJournalSort, {"rzJournalSort", [this] {
                              JournalTree->Settings().ToggleSort();
                              Quiet([&] { JournalTree->Load_Hronoses_Events(); });
                          }}},
        {&rzJournalHide, {"rzJournalHide", [this] { HideJournal(); }}},
    };
    for (const auto& [button, named] : tools) {
        *button = FindAs<vcl::TRzToolButton>(*this, named.first);
        (*button)->OnClick = [action = named.second](vcl::TObject*) { action(); };
    }
    rzJournalListLink = FindAs<vcl::TRzLabel>(*this, "rzJournalListLink");
    rzJournalListLink->OnClick = [this](vcl::TObject*) { ToggleJournalList(); };

    // the collapsed journal: a narrow strip with the selected node's caption; a click shows the journal
    rzJournalStrip = FindAs<vcl::TRzPanel>(*this, "rzJournalStrip");
    rzJournalStrip->OnClick = [this](vcl::TObject*) { ShowJournal(); };
    rzLabCaptionMenu = FindAs<vcl::TRzLabel>(*this, "rzLabCaptionMenu");
    rzLabCaptionMenu->OnClick = [this](vcl::TObject*) { ShowJournal(); };
}

// The strip takes the journal's place and carries the selected node's text, or nothing when no
// node is selected. HideJournal and ShowJournal switch the two panels in opposite ways, so one of
// them is on screen at a time.
void TnewMorda::HideJournal() {
    auto* node = JournalTree ? JournalTree->Selected() : nullptr;
    rzLabCaptionMenu->SetCaption(node ? node->Text() : std::string());
    RzPanel54->SetVisible(false);
    rzJournalStrip->SetVisible(true);
}

void TnewMorda::ShowJournal() {
    rzJournalStrip->SetVisible(false);
    RzPanel54->SetVisible(true);
}

// The search is by the exact caption given in CreateJournalCommands' table.
vcl::TMenuItem* TnewMorda::JournalMenuItem(const std::string& caption) const {
    return popMenTree->Items()->Find(caption);
}

// Connects the toolbar's own components to DoCardCommand by their tags. Tags outside the list, for
// example 509, 513 or 520, keep whatever handler they have. A new command therefore needs its tag
// both here and in the dispatcher's switch.
void TnewMorda::BindDocumentButtons() {
    auto bind = [this](vcl::TComponent* c) {
        const auto tag = c->Tag();
        const bool document = (tag >= 500 && tag <= 508) || (tag >= 510 && tag <= 512) || tag == 515 || tag == 516 ||
                              tag == 517 || tag == 51701 || (tag >= 521 && tag <= 523);
        if (!document) return;
        auto click = [this](vcl::TObject* sender) { DoCardCommand(sender); };
        // The click event belongs to the concrete classes, so a component with a listed tag that
        // is neither a tool button nor a menu item is passed over.
        if (auto* b = dynamic_cast<vcl::TToolButton*>(c))
            b->OnClick = click;
        else if (auto* m = dynamic_cast<vcl::TMenuItem*>(c))
            m->OnClick = click;
    };
    for (int i = 0; i < Toolbar->ComponentCount(); ++i) bind(Toolbar->Components(i));
}

void TnewMorda::CollapseJournal() { JournalTree->FullCollapse(); }

void TnewMorda::ExpandJournal() { JournalTree->FullExpand(); }

// The link's caption names what the next click will give, not what is shown now: with the full
// list on screen it offers the short one. The flag has to change before the loading for the new
// list to follow it.
void TnewMorda::ToggleJournalList() {
    if (JournalTree->isTopOnly) {
        JournalTree->isTopOnly = false;
        rzJournalListLink->SetCaption("Краткий список");
    } else {
        JournalTree->isTopOnly = true;
        rzJournalListLink->SetCaption("Весь список");
    }
    Quiet([&] { JournalTree->Load_Hronoses_Events(); });
}

// ---- the dispatcher

bool TnewMorda::CheckOwnCard() {
    if (rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) return true;
    vcl::MessageDlg(kForeignCard, vcl::mtWarning, vcl::mbOK);
    return false;
}

// Unlike Quiet, this tells the user that the journal failed to load and then lets the command go
// on. It catches standard exceptions; others pass through.
void TnewMorda::ReloadJournalWarning() {
    try {
        Load_JurnalDocumentov();
    } catch (const std::exception&) {
        WarningBox(kJournalFailed);
    }
}

// Closing and reopening runs the dataset's query again. With no query text set yet there is
// nothing to reopen, and a failure is ignored.
void TnewMorda::RefreshOwnerRow() {
    Quiet([&] {
        if (clINfoAboutClient->CommandText().empty()) return;
        clINfoAboutClient->Close();
        clINfoAboutClient->Open();
    });
}

// Each step is guarded by itself, so a journal that fails to load still leaves the owner's row and
// the immunity data refreshed.
void TnewMorda::RefreshAfterCommand() {
    Quiet([&] { Load_JurnalDocumentov(); });
    RefreshOwnerRow();
    Quiet([&] { LoadINfoImmunitet(); });
}

// Chooses the command by the sender's tag. How a case ends matters: break goes on to the refresh
// after the switch, return skips it. So a refused clinic check refreshes nothing, and neither do
// the commands that show panels, lists or bills.
void TnewMorda::DoCardCommand(vcl::TObject* Sender) {
    auto* sender = dynamic_cast<vcl::TComponent*>(Sender);
    if (!sender) return;
    const auto tag = sender->Tag();
    // May be null when no entry is selected; the cases that use it go through KindIn first.
    TsHrono* entry = JournalTree->sHronoSelected();
    switch (tag) {
    case 500: ReloadJournalWarning(); break;
    case 501:
        if (!CheckOwnCard()) return;
        AddDocument(1, 0);
        ReloadJournalWarning();
        RefreshOwnerRow();
        break;
    case 502:
        if (!CheckOwnCard()) return;
        if (!JournalTree->Selected()) {
            WarningBox(kNoPrimaryVisit);
            return;
        }
        // For a second visit the selected entry supplies both the parent code and the clinic.
        AddDocument(1, 1);
        RefreshOwnerRow();
        break;
    case 503:
        if (!CheckOwnCard()) return;
        AddDocument(1, 10);
        ReloadJournalWarning();
        RefreshOwnerRow();
        Quiet([&] { LoadINfoImmunitet(); });
        break;
    case 504:
        if (!CheckOwnCard()) return;
        // The entry's kind is passed as the selector, but in mode 2 AddDocument reads the kind
        // from the selected entry again.
        if (KindIn(entry, {0, 1, 2, 10, 11, 12})) {
            AddDocument(2, entry->TypeHrono);
            RefreshOwnerRow();
            Quiet([&] { LoadINfoImmunitet(); });
        }
        break;
    case 505:
        if (!CheckOwnCard()) return;
        DeleteSelectedDocument();
        RefreshOwnerRow();
        Quiet([&] { LoadINfoImmunitet(); });
        break;
    case 507:
        if (!CheckOwnCard()) return;
        AddDocument(1, 2);
        ReloadJournalWarning();
        RefreshOwnerRow();
        break;
    case 510:
    case 511:
    case 512:
        if (!CheckOwnCard()) return;
        // The toolbar tags run parallel to the selectors, so tag 510 gives selector 11 (document
        // kind QSG), 511 gives 12 (QSI) and 512 gives 13 (QSV). Renumbering either side breaks the
        // subtraction.
        AddDocument(1, static_cast<std::uint8_t>(tag - 499)); // 11, 12, 13
        ReloadJournalWarning();
        break;
    case 515:
        if (!CheckOwnCard()) return;
        AddDocument(1, 14);
        ReloadJournalWarning();
        RefreshOwnerRow();
        break;
    case 516:
        if (!CheckOwnCard()) return;
        if (KindIn(entry, {hrono::LabRegister})) {
            AddDocument(1, 15);
            ReloadJournalWarning();
            RefreshOwnerRow();
        } else {
            WarningBox(kNoRegister);
        }
        break;
    case 508:
        if (!CheckOwnCard()) return;
        RegisterOutgoingCall();
        break;
    // From here on the cases leave by return, as they have no need of the common refresh.
    case 517: ShowActiveDirectionsPanel(); return;
    case 51701:
        if (Journal) Journal->PrintListDirections();
        return;
    case 521: PaySummaryBill(); return;
    case 522: ShowSummaryBills(); return;
    case 523: ShowWorkPlans(); return;
    default: return;
    }
    // Reached by the cases that end in break. Several have already refreshed the owner's row
    // themselves, so it may be read twice.
    RefreshOwnerRow();
    Quiet([&] { LoadINfoImmunitet(); });
}

// ---- creating and opening documents

bool TnewMorda::IsPetInPit() {
    data::TClientDataSet ds;
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idKart nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                           "declare @isPetInPit bit;", "set @idKart=" + Q(IdKart) + ";",
                                           "set @idglobal_Clinic=" + Q(IdGlobalClinic) + ";",
                                           "exec dbo.prsys_pit_checkPetInPit @idKart,@idglobal_Clinic,@isPetInPit="
                                           "@isPetInPit output;",
                                           "select  @isPetInPit;"}),
                       "clprdsfg", ds);
    // On a query error the text is shown and the answer is false, so AddDocument goes on to the
    // next step after the message.
    if (worker_->ErrorCount() > 0) {
        vcl::ShowMessage(worker_->GetErrorText());
        return false;
    }
    // No row or a null flag also counts as not being in hospital.
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return false;
    return ds.Fields()[0].AsBoolean();
}

// The visit is identified by its own code and clinic, and the user's login goes along with them.
// An exception is swallowed, so the creation of the document that called this continues.
void TnewMorda::RemoveFromWaitSheet(const TsHrono& visit) {
    Quiet([&] {
        worker_->ExecSQL(TmySQL_Work::Lines(
            {"declare @idglobal_Clinic uniqueidentifier;", "declare @docum_code nvarchar(50);",
             "declare @UserLog nvarchar(50);", "set @docum_code=" + Q(visit.GetDocumCode()),
             "set @idglobal_Clinic=" + Q(visit.GetClinicId()), "set @UserLog=" + Q(Login) + ";",
             "exec dbo.pr_MoveDocumentFromWaitSheet @docum_code, @idglobal_Clinic, @UserLog;"}));
    });
}

// Mode 2 opens the selected document in the document panel and returns while it is still open;
// mode 1 creates a document in a modal window and returns after it has closed. Other modes do
// nothing. The selector counts in mode 1 alone, where it gives the kind of the new document.
void TnewMorda::AddDocument(int mode, std::uint8_t selector) {
    TsHrono* entry = JournalTree->sHronoSelected();
    // Documents without a parent entry are created under this clinic, as is a discharge; the
    // others take the clinic of the selected entry.
    const std::string userClinic = JournalTree->_self_idglobal_clinic;
    if (mode == 2) {
        if (!JournalTree->Selected()) {
            WarningBox("Вначале выберите элемент!");
            return;
        }
        // After this line the entry can't be null, so its code and clinic can be read.
        if (!KindIn(entry, {0, 1, 2, 10, 11, 12, 14, 15})) return;
        const std::string code = entry->GetDocumCode(), clinic = entry->GetClinicId();
        // A separate check from CheckOwnCard: that one looks at the card's clinic, this one at the
        // clinic of the selected entry, which may differ.
        if (!JournalTree->IsOwnClinic(clinic)) {
            ErrorBox("Вы не можете редактировать объект из другой клиники!");
            return;
        }
        Tfrm_NewMordaDocumentaEdit& frame = NewDocumentPanelFrame();
        Tmkrt_Document& doc = *frame.Document;
        doc.SetRemoteServer(server_);
        doc.IdGlobalClinic = clinic;
        doc.WebForm = CardPrintForm;
        doc.SetLogin(Login);
        doc.SqlWork().Login = Login;
        doc.SqlWork().Password = Password;
        doc.SetParamFlag(JournalMode ? 1 : 0);
        doc.IdKart = IdKart;
        doc.DocumCode = code;
        // The kind is asked for after the connection, clinic and document code have been set on
        // the document.
        doc.DocKind = doc.fn_get_hh_doc_code();
        frame.SetLogin(Login);
        frame.SetIdGlobalClinic(clinic);
        BindServicesBalance(frame);
        DocumentPanel->SetCaption("Редактирование документа: " + code + " /Логин: " + Login);
        // The document is opened first, then displayed in the frame, and the panel appears last,
        // already filled.
        doc.OpenDocument();
        frame.ShowDocument();
        DocumentPanel->SetVisible(true);
        return;
    }
    if (mode != 1) return;
    // Leaves 0 to 2 and 10 to 15, the selectors that the switch below knows, and rejects the rest
    // before any query or window.
    if (selector > 15 || (selector >= 3 && selector <= 9)) return;
    // 1. a visit is not begun while the animal is in hospital
    if (selector <= 1 && IsPetInPit()) {
        WarningBox("Питомец находится в стационаре. Вначале закройте документ стационара выпиской!");
        return;
    }
    // 2. a waiting primary visit may be taken off the waiting list first
    Quiet([&] {
        // Concerns the selected entry, not the new document: adding a document (selector 10) to a
        // waiting primary visit brings up the question too. Answering no, or a failure here,
        // doesn't stop the creation.
        if (!KindIn(entry, {hrono::PrimaryVisit})) return;
        auto* visit = entry->ItemAs<TVisit_1st>();
        if (!visit || !visit->rsp_isSet) return;
        if (vcl::MessageDlg("Вы хотите убрать карту из листа Ожидания?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes)
            RemoveFromWaitSheet(*entry);
    });
    // 3.-4. the window and its document
    std::unique_ptr<vcl::TForm> window(new vcl::TForm(this));
    window->SetName("frmNewDocument");
    auto* frame = new Tfrm_NewMordaDocumentaEdit(window.get());
    Tmkrt_Document& doc = *frame->Document;
    doc.SetRemoteServer(server_);
    doc.SetLogin(Login);
    frame->SetLogin(Login);
    frame->SetIdGlobalClinic(IdGlobalClinic);
    frame->SetBalanceButton(rzBtnBalance);
    BindServicesBalance(*frame);
    // 5. the selector's kind, parent and clinic, when its condition holds
    NewDocumentPlan plan;
    // An absent entry gives empty strings instead of a null access.
    const auto entryCode = [&] { return entry ? entry->GetDocumCode() : std::string(); };
    const auto entryClinic = [&] { return entry ? entry->GetClinicId() : std::string(); };
    switch (selector) {
    case 0: plan = {"QV", "XX", userClinic, "Новый первичный визит"}; break;
    case 1:
        // A quiet refusal: the parent must be a primary visit of the own clinic.
        if (!KindIn(entry, {hrono::PrimaryVisit}) || !JournalTree->IsOwnClinic(entryClinic())) return;
        plan = {"QV", entryCode(), entryClinic(), "Новый вторичный визит"};
        break;
    case 2: plan = {"QSL", "XX", userClinic, "Новый вызов"}; break;
    case 10: {
        // Tested before the general list so that a laboratory direction gets an explanation, while
        // other unsuitable kinds are dropped without one.
        if (KindIn(entry, {hrono::LabDirection})) {
            WarningBox("Добавление документов к лабораторному направлению в данном режиме работы запрещено!");
            return;
        }
        if (!KindIn(entry, {0, 1, 2, 11, 12})) return;
        // The user picks the kind here; an empty answer means that none was chosen and nothing is
        // created.
        const std::string kind = doc.ChooseDocumentType();
        if (kind.empty()) return;
        // The title follows the parent: a document under a hotel stay or an isolation stay says
        // so, anything else is simply a new document.
        const char* caption = entry->TypeHrono == hrono::HospitalStay    ? "Новый документ в гостинице"
                              : entry->TypeHrono == hrono::IsolationStay ? "Новый документ в инф.стационаре"
                                                                         : "Новый документ";
        plan = {kind, entryCode(), entryClinic(), caption};
        break;
    }
    case 11: plan = {"QSG", "XX", userClinic, "Новый Помещение в стационар - гостиницу"}; break;
    case 12: plan = {"QSI", "XX", userClinic, "Новый Помещение в изолятор стационар"}; break;
    case 13:
        // A discharge hangs on the stay it ends, so a hospital or isolation entry must be
        // selected.
        if (!KindIn(entry, {hrono::HospitalStay, hrono::IsolationStay})) return;
        plan = {"QSV", entryCode(), userClinic, "Новый Выписка из стационара"};
        break;
    case 14: plan = {"LBR", "XX", userClinic, "Новый Реестр лаборатории"}; break;
    // The selected register becomes the parent. Its kind isn't tested here: the menu item and tag
    // 516 do that before they call.
    case 15: plan = {"LBN", entryCode(), entryClinic(), "Новый Направление на исследования"}; break;
    default: return;
    }
    // The plan goes into the document before NewDocument is called, so the kind, parent, clinic
    // and card are in place by then.
    doc.DocKind = plan.kind;
    doc.ParentCode = plan.parent;
    doc.IdGlobalClinic = plan.clinic;
    doc.IdKart = IdKart;
    doc.WebForm = CardPrintForm;
    doc.SetLogin(Login);
    window->SetCaption(plan.caption);
    // 6. the new document; 7. the modal window, freed when it closes
    doc.NewDocument();
    // For a document of a chosen kind a failure to display is ignored and the window still opens.
    // For the other selectors the exception leaves the method and the window is freed on the way.
    if (selector == 10)
        Quiet([&] { frame->ShowDocument(); });
    else
        frame->ShowDocument();
    window->SetPosition(vcl::poMainFormCenter);
    window->ShowModal();
}

// ---- deleting and copying

void TnewMorda::DeleteDocument(const std::string& code) {
    if (vcl::MessageDlg("Вы действительно хотите удалить документ ", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes)
        return;
    // A failed deletion gives no message; the user sees the result in the journal, which
    // DeleteSelectedDocument loads afterwards.
    Quiet([&] {
        worker_->MakeProvider("clDelDocSeefm");
        data::TClientDataSet ds;
        ds.SetRemoteServer(server_);
        // The name must be "ds" plus the name given to MakeProvider, the same rule as in the
        // contracts' queries.
        ds.SetProviderName("dsclDelDocSeefm");
        ds.SetCommandText("exec pr_DelDocumByCode " + Q(code));
        ds.Execute();
    });
}

// Hospital and isolation stays, kinds 11 and 12, aren't in the list, so choosing one deletes
// nothing. The journal is loaded again whether the document was deleted, refused or kept at the
// question; with no entry the method ends at once.
void TnewMorda::DeleteSelectedDocument() {
    TsHrono* entry = JournalTree->sHronoSelected();
    if (!entry) return;
    if (KindIn(entry, {0, 1, 2, 10, 14, 15})) {
        if (!JournalTree->IsOwnClinic(entry->GetClinicId()))
            ErrorBox("Вы не можете удалить объект из другой клиники!");
        else
            DeleteDocument(entry->GetDocumCode());
    }
    ReloadJournalWarning();
}

// Copies a plain document; with another kind, or nothing selected, it returns without a message.
// The copying is done by the stored procedure, which gets the document's code, its clinic and the
// operator.
void TnewMorda::CopyDocument() {
    TsHrono* entry = JournalTree->sHronoSelected();
    if (!KindIn(entry, {hrono::Document})) return;
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @docum_code nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;", "declare @idOperator int;",
         "set @docum_code=" + Q(entry->GetDocumCode()) + ";", "set @idglobal_clinic=" + Q(entry->GetClinicId()) + ";",
         "set @idOperator=" + std::to_string(IdDoctor) + ";",
         "exec dbo.prsys_kiosk_copy_karta_document @docum_code,@idglobal_clinic,@idOperator;"}));
    worker_->ShowErrors();
    RefreshOwnerRow();
}

// Works on the whole card, by its key and clinic, and not on the selected entry. Callers load the
// journal again themselves.
void TnewMorda::CorrectOldDocuments() {
    worker_->ExecSQL(TmySQL_Work::Lines({"declare @idKart nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
                                         "set @idKart=" + Q(IdKart) + ";",
                                         "set @idglobal_clinic=" + Q(IdGlobalClinic) + ";",
                                         "exec dbo.prsys_correct_old_history_documents @idglobal_Clinic,@idKart;"}));
    worker_->ShowErrors();
}

// ---- the outside library

void TnewMorda::OpenDocumentInOutsideModule(int mode, const std::string& code, remote::TCustomRemoteServer* server,
                                            const std::string& login, int userId, const std::string& card,
                                            std::intptr_t app) {
    // Modes 1, 2 and 3 pick these names by mode - 1, so mode 2 passes DOCUMENT_EDIT. The range
    // check that follows has to come before the indexing.
    static constexpr const char* kModes[] = {"DOCUMENT_NEW_CHECK", "DOCUMENT_EDIT", "DOCUMENT_VIEW"};
    if (mode < 1 || mode > 3) return;
    std::unique_ptr<os::TLibrary> library;
    try {
        // A library that can't be loaded ends the method with a message, before any of the call's
        // arguments are prepared.
        library = os::TLibrary::Load("docexport");
    } catch (const std::exception&) {
        ErrorBox("Библиотека docexport.dll не найдена!.");
        return;
    }
    if (auto* begin = reinterpret_cast<common::TDocumBegin>(library->TrySymbol("DocumBegin"))) {
        // The three converted texts are kept in named variables because the library receives bare
        // pointers into them, which must stay valid until the call returns.
        const std::string cardText = common::ToEntryText(card);
        // A new document has no code yet, so mode 1 sends the pattern and ignores the code
        // argument.
        const std::string codeText = common::ToEntryText(mode == 1 ? std::string(kNewDocumentPattern) : code);
        const std::string loginText = common::ToEntryText(login);
        try {
            begin(app, cardText.c_str(), codeText.c_str(), kModes[mode - 1], userId, loginText.c_str(), server);
        } catch (...) {
            ErrorBox("Ошибка.");
        }
    } else {
        ErrorBox("Функция DocumBegin отсутствует!.");
    }
    // The library is released after the call has come back; the function pointer taken from it
    // mustn't be used beyond this point.
    Quiet([&] { library.reset(); });
}

// Makes the balance button inside the document's services recalculate through the card. A document
// without a services frame, or a frame without that button, is left as it is. The handler holds a
// pointer to the card, so the card must outlive the frame.
void TnewMorda::BindServicesBalance(Tfrm_NewMordaDocumentaEdit& frame) {
    IDocumentServices* services = frame.Document->ServicesFrame();
    if (!services) return;
    if (vcl::TControl* button = services->CalcBalanceButton())
        button->OnClick = [this](vcl::TObject*) { RecalcBalance(); };
}

} // namespace clientcards
