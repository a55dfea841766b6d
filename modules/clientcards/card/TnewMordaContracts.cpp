// The client's contract and the current animal's additional agreement on the card window: their states
// read from the database, the blinking of the two buttons on Timer2 and Timer3, the commands that
// conclude, sign and cancel them, the panel of the client's legal documents (the contracts tree), the
// contract's print and the history window of the agreement. What each command changes is the stored procedures' business; the
// window passes the keys and reads the states again.

#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/Tfr_listHist_Dogovors.h"
#include "modules/clientcards/card/Tfr_selListSelfOrgs.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"

#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <memory>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// A dataset on the provider "ds" + name, made on the connection.
std::unique_ptr<data::TClientDataSet> DataSetOn(remote::TCustomRemoteServer* server, const std::string& name,
                                                const std::string& text) {
    // The provider is made on the server first, because the dataset then refers to it by name: a
    // call with "cltochndht" ends up on "dscltochndht". The dataset is returned unopened, so the
    // caller picks Open for rows or Execute for a command without them.
    rtl::Variant result;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->SetRemoteServer(server);
    ds->SetProviderName("ds" + name);
    ds->SetCommandText(text);
    return ds;
}

// For commands whose rows nobody reads. The dataset is a temporary and is freed as soon as the
// statement ends.
void Execute(remote::TCustomRemoteServer* server, const std::string& name, const std::string& text) {
    DataSetOn(server, name, text)->Execute();
}

void LetMessagesRun() {
    if (vcl::Application) vcl::Application->ProcessMessages();
}

// A null date gives an empty string, so a caption built with it just has nothing between its
// words.
std::string DateText(const data::TField& f) { return f.IsNull() ? std::string() : rtl::FormatDateTime("dd.mm.yyyy", f.AsDateTime()); }

} // namespace

// Works in two steps: the contract's key comes from the client's row, then the state and date from
// the contract's own row. The results stay in IdDogovora and DogovorState, which the button
// command, the sign and cancel commands and Timer2 use without asking the database again. Hence
// the call after each command that may change the contract.
void TnewMorda::Check_sost_Dogovora() {
    // The loaded client row takes precedence; IdClient serves while that dataset is closed or
    // empty.
    const std::string client =
        clINfoAboutClient->Active() && !clINfoAboutClient->IsEmpty() ? clINfoAboutClient->FieldByName("ID_CLIENT").AsString()
                                                                      : IdClient;
    auto key = DataSetOn(server_, "cllopimdata", "select iddogovora from clients where ID_Client=" + Q(client));
    key->Open();
    // No client row and a null key both mean that there is no contract. The key is cleared so that
    // a later command can't pass the key of a previous contract, and the return skips the second
    // query, which would have nothing to look for.
    if (key->IsEmpty() || key->Fields()[0].IsNull()) {
        IdDogovora.clear();
        DogovorState = 0;
        rzDogovorBtn->SetCaption("Требуется заключить договор");
        rzDogovorBtn->SetHeight(45);
        Timer2->SetEnabled(true);
        rzOtmenaDog->SetVisible(false);
        return;
    }
    IdDogovora = key->Fields()[0].AsString();
    auto row = DataSetOn(server_, "cltochndht", "select sost, dtwrite from xum_dogovors where iddogovora=" + Q(IdDogovora));
    row->Open();
    // A key whose contract row is missing, or has a null state, counts as state 0, yet IdDogovora
    // keeps the key.
    DogovorState = row->IsEmpty() || row->FieldByName("sost").IsNull() ? 0 : row->FieldByName("sost").AsInteger();
    switch (DogovorState) {
    case 0:
        rzDogovorBtn->SetCaption("Требуется заключить договор");
        rzDogovorBtn->SetHeight(45);
        rzOtmenaDog->SetVisible(false);
        break;
    // Waiting for the signature is the one state in which the cancel button is shown; states 0 and
    // 2 hide it.
    case 1:
        rzDogovorBtn->SetCaption("На подписании...");
        rzDogovorBtn->SetHeight(20);
        rzOtmenaDog->SetVisible(true);
        break;
    case 2:
        rzDogovorBtn->SetCaption("Дог. заключен " + DateText(row->FieldByName("dtwrite")) + " История");
        rzDogovorBtn->SetHeight(45);
        rzOtmenaDog->SetVisible(false);
        break;
    default:
        break; // another state changes nothing
    }
    // The timer is started for a concluded contract too, since the button's colour, steady green
    // included, is set in Timer2Timer and not here.
    Timer2->SetEnabled(true);
    LetMessagesRun();
}

// Follows the same two steps as the contract check, for the current animal, and leaves its results
// in IdDopSoglash and DopSoglashState for the agreement's commands and Timer3.
void TnewMorda::CheckDopSoglashState() {
    // In central mode both queries go to the repl_ tables and add the clinic to the condition, so
    // that a row is matched by its key together with the card's clinic. Both queries must take the
    // same side of this choice.
    const bool central = IsGlobalBase() && IsGlobalMode;
    auto key = DataSetOn(server_, "clPacDopSogl",
                         central ? TmySQL_Work::Lines({"select id_dopsoglash from repl_Pacients where IDKART=" + Q(IdKart),
                                                       " and idglobal_clinic=" + Q(IdGlobalClinic)})
                                 : "select id_dopsoglash from Pacients where IDKART=" + Q(IdKart));
    key->Open();
    // Same rule as for the contract: without a key the old one is dropped, the state becomes 0 and
    // the second query is skipped.
    if (key->IsEmpty() || key->Fields()[0].IsNull()) {
        IdDopSoglash.clear();
        DopSoglashState = 0;
        rzDopSoglBtn->SetCaption("Треб. заключить доп.соглашение");
        Timer3->SetEnabled(true);
        return;
    }
    IdDopSoglash = key->Fields()[0].AsString();
    auto row = DataSetOn(server_, "clfinddopsogl",
                         central ? "select * from dbo.repl_xum_dopsoglash where id_dopsoglash=" + Q(IdDopSoglash) +
                                       " and idglobal_clinic=" + Q(IdGlobalClinic)
                                 : "select * from dbo.xum_dopsoglash where id_dopsoglash=" + Q(IdDopSoglash));
    row->Open();
    DopSoglashState = row->IsEmpty() || row->FieldByName("sost").IsNull() ? 0 : row->FieldByName("sost").AsInteger();
    switch (DopSoglashState) {
    case 0:
        rzDopSoglBtn->SetCaption("Треб. заключить доп.соглашение");
        break;
    case 1:
        rzDopSoglBtn->SetCaption("Ожидаем подпись клиента");
        break;
    case 2:
        rzDopSoglBtn->SetCaption("Закл." + DateText(row->FieldByName("dtwrite")) + " История");
        break;
    default:
        break;
    }
    Timer3->SetEnabled(true);
    LetMessagesRun();
}

// One tick of the contract button. In states 0 and 1 the flag makes the colour alternate: starting
// from false, the first tick paints red or yellow and sets the flag to true, the second paints
// white and sets it back.
void TnewMorda::Timer2Timer(vcl::TObject*) {
    switch (DogovorState) {
    case 0: {
        const bool was = DogovorBlink;
        DogovorBlink = !DogovorBlink;
        rzDogovorBtn->SetColor(was ? vcl::clWhite : kContractRed);
        break;
    }
    case 1:
        rzDogovorBtn->SetColor(DogovorBlink ? vcl::clWhite : kContractYellow);
        DogovorBlink = !DogovorBlink;
        break;
    // The flag still flips here, but the colour doesn't depend on it, so the button stays green.
    case 2:
        DogovorBlink = !DogovorBlink;
        rzDogovorBtn->SetColor(kContractGreen);
        break;
    default:
        break;
    }
}

// The same blinking for the agreement button, with its own flag and state, so the two buttons
// don't affect each other's phase.
void TnewMorda::Timer3Timer(vcl::TObject*) {
    switch (DopSoglashState) {
    case 2:
        DopSoglashBlink = !DopSoglashBlink;
        rzDopSoglBtn->SetColor(kContractGreen);
        break;
    case 0:
    case 1:
        if (DopSoglashBlink) {
            DopSoglashBlink = false;
            rzDopSoglBtn->SetColor(vcl::clWhite);
        } else {
            DopSoglashBlink = true;
            rzDopSoglBtn->SetColor(DopSoglashState == 0 ? kContractRed : kContractYellow);
        }
        break;
    default:
        break;
    }
}

// One button, three actions, chosen by the state last read: 0 concludes, 1 signs, 2 opens the
// history. The clinic comparison ignores letter case and comes before all of them.
void TnewMorda::DogovorCommand(vcl::TObject*) {
    if (!rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) {
        vcl::ShowMessage("Открыта карта не текущей клиники!");
        return;
    }
    switch (DogovorState) {
    case 0:
        ConcludeDogovor();
        break;
    case 1:
        SignDogovor();
        break;
    case 2:
        ShowDogovorsHistory();
        break;
    default:
        break;
    }
}

// The chooser is created with the form as its owner, so it goes when the form does; its selected
// id has to be taken before this method ends. Closing the form with any result but mrOk inserts
// nothing.
void TnewMorda::ConcludeDogovor() {
    auto form = std::make_unique<vcl::TForm>(this);
    form->SetCaption("Укажите организацию от имени которой будет заключен договор");
    form->SetPosition(vcl::poMainFormCenter);
    auto* chooser = new Tfr_selListSelfOrgs(form.get());
    chooser->IdGlobalClinic = IdGlobalClinic;
    chooser->SetRemoteServer(server_);
    chooser->LoadOrganisations();
    if (form->ShowModal() == vcl::mrOk) InsertDogovor(chooser->GetSelectedId());
}

// The state must be read again before printing: the procedure's new key isn't returned here, and
// PrintDogovor prints the contract that Check_sost_Dogovora has put into IdDogovora.
void TnewMorda::InsertDogovor(const std::string& organisationId) {
    Execute(server_, "clprovfg",
            "EXEC dbo.pr_insert_dogovor_Sost1 " + Q(IdClient) + "," + std::to_string(IdDoctor) + "," + Q(organisationId));
    Check_sost_Dogovora();
    PrintDogovor();
}

// Signs the contract whose key the last state check left in IdDogovora.
void TnewMorda::SignDogovor() {
    Execute(server_, "clprovfg", "EXEC dbo.pr_insert_dogovor_Sost2 " + Q(IdDogovora));
    Check_sost_Dogovora();
}

// The cancel runs the clinic check of the contract button too: it drops a contract of the card's clinic.
void TnewMorda::rzOtmenaDogClick(vcl::TObject*) {
    if (!rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) {
        vcl::ShowMessage("Открыта карта не текущей клиники!");
        return;
    }
    Execute(server_, "clrastdgs", "EXEC [dbo].[pr_otmena_dogovora] " + Q(IdDogovora));
    // Both states are read again, so the agreement button also shows what the database holds after
    // the cancel.
    Check_sost_Dogovora();
    CheckDopSoglashState();
}

// Sets up one of two hosts for the contracts tree: the history supplied by panels_, or a floating
// panel of the card's own. DogovorsHistory stays null in the second case, and the other methods
// tell the hosts apart by that. DogovorsFrame is set either way, so this has to run before the
// tree is shown or a contract printed.
void TnewMorda::CreateContractsPanel() {
    DogovorsHistory = panels_ ? panels_->DogovorsHistory() : nullptr;
    if (DogovorsHistory) {
        DogovorsFrame = &DogovorsHistory->Frame();
    } else {
        DogovorsPanel = new TmkUniversalPanel(this);
        DogovorsPanel->SetCaption("История юридических документов клиента");
        DogovorsPanel->SetLeft(150);
        DogovorsPanel->SetTop(100);
        DogovorsFrame = new Tfr_listHist_Dogovors(DogovorsPanel);
        // The frame's height leaves room for the panel's strip within a total of 600.
        DogovorsFrame->SetBounds(0, 0, 800, 600 - Txumfr_NonModalPanels::kStripHeight);
        DogovorsPanel->Dock(*DogovorsFrame);
    }
    RzToolButton12 = vcl::FindAs<vcl::TRzToolButton>(*this, "RzToolButton12");
    RzToolButton12->OnClick = [this](vcl::TObject*) { ShowDogovorsHistory(); };
    auto* menu = new vcl::TPopupMenu(this);
    auto* print = new vcl::TMenuItem(this);
    print->SetCaption("Печать договора");
    print->OnClick = [this](vcl::TObject*) { PrintDogovor(); };
    menu->Items()->Add(print);
    rzDogovorBtn->SetPopupMenu(menu);
}

// Copies the current keys and connections into the frame. The frame lives on between commands
// while the keys change with each state check, so this has to be repeated before each LoadData.
// With a supplied history the keys go through it, otherwise straight into the frame; the two
// connections are set the same way for both.
void TnewMorda::PrepareContractsFrame() {
    auto& frame = *DogovorsFrame;
    if (DogovorsHistory) {
        DogovorsHistory->SetIdDogovor(IdDogovora);
        DogovorsHistory->SetIdDopSoglash(IdDopSoglash);
        DogovorsHistory->SetIdClient(IdClient);
        DogovorsHistory->SetIdDoctor(IdDoctor);
    } else {
        frame.SetIdDogovora(IdDogovora);
        frame.SetIdDopSoglash(IdDopSoglash);
        frame.IdClienta = IdClient;
        frame.IdDoctor = IdDoctor;
    }
    frame.SqlWork().SetRemoteServer(worker_->RemoteServer());
    frame.RemoteServer = server_;
}

// The panel is made visible before anything else because the tree receives the focus at the end,
// and a VCL control can't take focus while its window is hidden.
void TnewMorda::ShowDogovorsHistory() {
    if (DogovorsHistory) {
        DogovorsHistory->ShowPanel();
    } else {
        DogovorsPanel->SetVisible(true);
        DogovorsPanel->BringToFront();
    }
    PrepareContractsFrame();
    DogovorsFrame->LoadData();
    // The link's worker needs its connection before its settings are loaded.
    DogovorsFrame->LinkClient->Worker().SetRemoteServer(server_);
    DogovorsFrame->LinkClient->LoadSettings();
    DogovorsFrame->rzTV2->SetFocus();
    // The window reads both states again once the tree is loaded, so the buttons agree with the
    // database at that moment.
    Check_sost_Dogovora();
    CheckDopSoglashState();
}

// Prepares and loads the tree as for showing it, but leaves the panel's visibility alone, then
// prints the contract in IdDogovora.
void TnewMorda::PrintDogovor() {
    PrepareContractsFrame();
    DogovorsFrame->LoadData();
    DogovorsFrame->LinkClient->Worker().SetRemoteServer(server_);
    DogovorsFrame->LinkClient->LoadSettings();
    DogovorsFrame->PrintDogovor(IdDogovora);
}

// The agreement depends on the contract. It can be concluded once the contract is at state 1, but
// signed only when the contract is at 2: with both at 1, the click stops with a message and skips
// the reads at the end.
void TnewMorda::rzDopSoglBtnClick(vcl::TObject*) {
    if (!rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) {
        vcl::ShowMessage("Окрыта карта не текущей клиники!");
        return;
    }
    if (DogovorState <= 0) {
        vcl::ShowMessage("Вначале заключите договор!");
        return;
    }
    switch (DopSoglashState) {
    case 0:
        InsertDopSoglash();
        break;
    case 1:
        if (DogovorState < 2) {
            vcl::ShowMessage("Вначале подпишите договор!");
            return;
        }
        SignDopSoglash();
        break;
    case 2:
        ShowDopSoglashHistory();
        break;
    default:
        break;
    }
    // After the history window this is the only refresh, since ShowDopSoglashHistory doesn't read
    // the states itself.
    Check_sost_Dogovora();
    CheckDopSoglashState();
}

// As with the contract, the check comes before the showing, because it supplies the new
// IdDopSoglash that ShowDopSoglash puts into its query.
void TnewMorda::InsertDopSoglash() {
    Execute(server_, "cldopsogGo",
            "EXEC dbo.pr_insert_dopsoglash_Sost1 " + Q(IdKart) + "," + Q(IdClient) + "," + std::to_string(IdDoctor));
    Check_sost_Dogovora();
    CheckDopSoglashState();
    ShowDopSoglash();
}

void TnewMorda::SignDopSoglash() {
    Execute(server_, "clprovfg", "EXEC dbo.pr_insert_dopsoglash_Sost2 " + Q(IdDopSoglash));
    Check_sost_Dogovora();
    CheckDopSoglashState();
}

// The database function returns the whole agreement as HTML in the first column of one row. No row
// gives an empty page. The text is put into the card's shared print form before its window is
// shown and the page displayed.
void TnewMorda::ShowDopSoglash() {
    auto ds = DataSetOn(server_, "clhtmlgetff",
                        "select [dbo].[fn_HTML_MYDOPSOGLASHENIE](" + Q(IdDopSoglash) + ", " + Q("c:\\corvalt\\logo.jpg") + ")");
    ds->Open();
    CardPrintForm->HtmlLines().SetText(ds->IsEmpty() ? std::string() : ds->Fields()[0].AsString());
    CardPrintWindow->SetCaption("Просмотр доп.соглашения к договору с клиентом");
    CardPrintWindow->Show();
    CardPrintForm->ShowHtml();
}

// The history frame is owned by the modal form and gets its keys before LoadData. It borrows the
// card's print window and form, which stay the card's own after the form is freed.
void TnewMorda::ShowDopSoglashHistory() {
    auto form = std::make_unique<vcl::TForm>(this);
    auto* history = new Tfr_listHistDopSoglash(form.get());
    history->RemoteServer = server_;
    history->IdDopSoglash = IdDopSoglash;
    history->IdDoctor = IdDoctor;
    history->PrintWindow = CardPrintWindow;
    history->PrintForm = CardPrintForm;
    history->LoadData();
    form->SetCaption("История дополнительных соглашений.");
    form->SetPosition(vcl::poMainFormCenter);
    form->ShowModal();
}

} // namespace clientcards
