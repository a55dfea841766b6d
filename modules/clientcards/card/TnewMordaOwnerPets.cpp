// The owner (new card, owner data, header) and the animals of the card window.

#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/Tfrm_optNewKARTA.h"

#include "common/foundation/FormPanel.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Mask.h"
#include "vcl/VendorClasses.h"

#include <cctype>
#include <exception>
#include <memory>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Takes the text from Message() when the exception is an rtl::Exception and falls back to what()
// otherwise, so handlers can catch plain std::exception and still show the fuller text.
std::string OwnerPetsErrorText(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

// Runs a step and swallows whatever it throws, standard exception or not, so that the caller
// carries on. The blink timers use it because a tick must not raise a message box over and over.
template <typename F> void OwnerPetsQuiet(F step) {
    try {
        step();
    } catch (...) {
    }
}

// A step whose failure shows `message` (+ the text when asked) in a plain box.
template <typename F> void Plain(F step, const std::string& message) {
    // Both handlers end normally, which lets SelectPet run a chain of steps where a failed one
    // does not stop the next.
    try {
        step();
    } catch (const std::exception&) {
        vcl::ShowMessage(message);
    } catch (...) {
        vcl::ShowMessage(message);
    }
}

// Asks the application server to make a provider for `name`. The second argument goes by
// reference, so it needs a variant that outlives the call; its value is not read afterwards.
void CallMakeProvider(remote::TCustomRemoteServer* server, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
}

// Executes a command through the provider "ds" + name made on the connection.
void OwnerPetsExecuteOn(remote::TCustomRemoteServer* server, const std::string& name, const std::string& command) {
    // The provider has to exist before Execute, because the data set reaches it by name:
    // "clVisRclt" here is addressed below as "dsclVisRclt".
    CallMakeProvider(server, name);
    data::TClientDataSet ds;
    ds.SetRemoteServer(server);
    ds.SetProviderName("ds" + name);
    ds.SetCommandText(command);
    ds.Execute();
}

// Gives false for a closed set, an empty set and a null value, so the buttons and timers can ask
// while no row is loaded. The column itself is expected to be in the set.
bool FieldTrue(data::TClientDataSet& ds, const char* name) {
    if (!ds.Active() || ds.IsEmpty()) return false;
    const auto& f = ds.FieldByName(name);
    return !f.IsNull() && f.AsBoolean();
}

// Light grey is the resting colour of both attention buttons; yellow and pink are their blink
// colours. The timers compare the button's colour with these exact values, so a button given a
// fourth colour would stop blinking.
constexpr vcl::TColor kLightGrey = vcl::RGB(211, 211, 211);
constexpr vcl::TColor kPaleYellow = vcl::RGB(250, 253, 189);
constexpr vcl::TColor kPalePink = vcl::RGB(253, 210, 208);

// The form of the animal data frame.
class TPetForm : public vcl::TForm {
public:
    explicit TPetForm(vcl::TComponent* owner) : vcl::TForm(owner) {
        SetName("frmInfoPet");
        SetPosition(vcl::poMainFormCenter);
        DoCreate();
    }
};

} // namespace

// ---- owner

void TnewMorda::NewCardMode() {
    Tfrm_optNewKARTA dialog(this);
    dialog.RemoteServer = server_;
    const int result = dialog.ShowModal();
    // The dialog's result picks the path: 1 starts a new owner, 6 opens the client whose code
    // stands in MaskEdit1, and any other result clears Ready.
    if (result == 1) {
        // This value stands in for an animal's card until a real one is made; OpenPetData refuses
        // to edit while IdKart holds it.
        IdKart = kNewOwnerCard;
        Ready = true;
        NewOwnerData();
    } else if (result == 6) {
        IdClient = dialog.MaskEdit1->Text();
        Ready = true;
        LOAD_MAIN_DATA();
    } else {
        Ready = false;
    }
}

void TnewMorda::NewOwnerData() {
    OwnerDataPanel->SetCaption("Данные по Владельцу");
    // The pages are handed the window, not the code, so the new code is put into IdClient before
    // they open. The flag true marks a new owner; ShowOwnerData passes false.
    IdClient = worker_->GenerateCode("Clients");
    if (auto* frames = CardFrames())
        if (auto* pages = frames->OwnerPages()) pages->Open(*this, true);
    LockHeader();
    OwnerDataPanel->SetVisible(true);
}

void TnewMorda::ShowOwnerData() {
    // The owner's data opens only when the card belongs to the clinic the user works in. The ids
    // are compared without regard to letter case.
    if (!rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) {
        vcl::MessageDlg("Открыта карта чужой клиники!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // With the panel already on screen the pages are not opened a second time, so a repeated click
    // leaves them as they are.
    if (OwnerDataPanel->Visible()) return;
    OwnerDataPanel->SetCaption("Данные по Владельцу");
    if (auto* frames = CardFrames())
        if (auto* pages = frames->OwnerPages()) pages->Open(*this, false);
    OwnerDataPanel->SetVisible(true);
}

void TnewMorda::LockHeader() {
    rzHeader->SetEnabled(false);
    rzLeftStrip->SetEnabled(false);
    rzPetStrip->SetEnabled(false);
}

void TnewMorda::UnlockHeader() {
    rzHeader->SetEnabled(true);
    rzLeftStrip->SetEnabled(true);
    rzPetStrip->SetEnabled(true);
}

void TnewMorda::RecalcBalance() {
    OwnerPetsExecuteOn(server_, "clVisRclt",
              " EXECUTE CVT_GLOBAL_RECALC_REST " + Q(clINfoAboutClient->FieldByName("ID_CLIENT").AsString()));
    // The balance is recalculated on the server, and rows already fetched do not follow it.
    // Closing and reopening the set reads the new CLREST for the label.
    clINfoAboutClient->Close();
    clINfoAboutClient->Open();
    lbCLREST->SetCaption(clINfoAboutClient->FieldByName("CLREST").AsString());
}

// Accepts a plus sign followed by exactly 11 digits, after trimming the ends. "+70000000000" has
// 12 characters and passes; "80000000000" has 11 and fails, as does a number with inner spaces or
// dashes.
bool TnewMorda::IsMobileNumber(const std::string& text) {
    const std::string t = rtl::Trim(text);
    if (t.size() != 12 || t[0] != '+') return false;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

void TnewMorda::ShowSmsState() {
    const std::string phone = clINfoAboutClient->FieldByName("tel_sot").AsString();
    // The picture is 0 for a malformed number, 1 for a good number without the smssend flag and 2
    // when both are in order. The flag is not looked at when the number is malformed.
    if (IsMobileNumber(phone)) {
        const bool sms = FieldTrue(*clINfoAboutClient, "smssend");
        smsPicture_ = sms ? 2 : 1;
        smsHint_ = sms ? "Рассылка SMS возможна!" : "Не указана рассылка SMS!";
    } else {
        smsPicture_ = 0;
        smsHint_ = "Неверный формат номера мобильного телефона !!!";
    }
    imgSms->SetHint(smsHint_);
    imgSms->SetShowHint(true);
    imgSms->Invalidate();
}

void TnewMorda::RzDBEdit1Change() {
    if (FieldTrue(*clINfoAboutClient, "isAtenClient")) {
        rzBtnAtenClient->SetImageIndex(0);
        // Grey is set before the timer starts, because TM1Timer swaps colours only from grey or
        // pale yellow.
        rzBtnAtenClient->SetColor(kLightGrey);
        TM1->SetEnabled(true);
    } else {
        TM1->SetEnabled(false);
        rzBtnAtenClient->SetImageIndex(1);
    }
}

void TnewMorda::TM1Timer(vcl::TObject*) {
    OwnerPetsQuiet([&] {
        // The flag is checked again on each tick, since the client's set may have been closed or
        // reloaded after the timer was started.
        if (!FieldTrue(*clINfoAboutClient, "isAtenClient")) return;
        const vcl::TColor c = rzBtnAtenClient->Color();
        if (c == kLightGrey)
            rzBtnAtenClient->SetColor(kPaleYellow);
        else if (c == kPaleYellow)
            rzBtnAtenClient->SetColor(kLightGrey);
    });
}

void TnewMorda::RzToolButton4Click(vcl::TObject*) { ShowOwnerData(); }
void TnewMorda::RzDBLabel5DblClick(vcl::TObject*) { ShowOwnerData(); }
void TnewMorda::rzBtnBalanceClick(vcl::TObject*) { RecalcBalance(); }

void TnewMorda::rzRefreshBtnClick(vcl::TObject*) {
    // Unlocking comes first, so the header is usable again even if one of the reloads throws.
    UnlockHeader();
    GetInfoAboutClient();
    LoadListClientsOfDefaultGrouppa();
}

void TnewMorda::rzRefreshBtn2Click(vcl::TObject*) { LOAD_MAIN_DATA(); }

// ---- animals

void TnewMorda::Load_ListOf_Amb_Karts() {
    clListPTS->Close();
    CallMakeProvider(server_, "clListPTS");
    clListPTS->SetProviderName("dsclListPTS");
    clListPTS->SetRemoteServer(server_);
    // Global mode reads the repl_ table by client and clinic together and keeps only cards whose
    // idTypeCodeKart is null or 0. Otherwise the local table is read by client alone.
    if (IsGlobalMode)
        clListPTS->SetCommandText("SELECT dbo.repl_fn_getPETInfo(IDKART, idglobal_clinic) as PINFO, * FROM repl_Pacients "
                                  "WHERE ID_CLIENT=" + Q(IdClient) + " and idglobal_clinic=" + Q(IdGlobalClinic) +
                                  " and ((idTypeCodeKart is null) or (idTypeCodeKart=0))");
    else
        clListPTS->SetCommandText("SELECT dbo.fn_getPETInfo(IDKART) as PINFO, * FROM Pacients WHERE ID_CLIENT=" +
                                  Q(IdClient));
    try {
        clListPTS->Open();
    } catch (const std::exception& e) {
        vcl::MessageDlg(OwnerPetsErrorText(e), vcl::mtError, vcl::mbOK);
        // After a failed open the list is left closed and the search below is skipped, as it needs
        // an open set.
        clListPTS->Close();
        return;
    }
    // Moves the list to the current card. If IdKart is not among the rows, the loop runs to the
    // end and stops there; an empty list ends it at once.
    clListPTS->First();
    while (!clListPTS->Eof() && clListPTS->FieldByName("IDKART").AsString() != IdKart) clListPTS->Next();
}

void TnewMorda::LoadinfoPET_KRATKO() {
    clInfPetKratko->Close();
    worker_->SetRemoteServer(server_);
    std::string text;
    // The clinic-aware function is used only when both the base and the mode are global. In the
    // local query a null sex or age makes its whole piece null, and ISNULL turns that piece into
    // an empty string so that the other one survives.
    if (IsGlobalBase() && IsGlobalMode)
        text = "select * from  dbo.repl_fn_tab_petkratko(" + Q(IdKart) + "," + Q(IdGlobalClinic) + ")";
    else
        text = "select dbo.fn_getPETInfo(IDKART) as PINFO, dbo.fn_isAttentionPET(IDKART) as isAtPet,  "
               "RTRIM(LTRIM(ISNULL('пол - '+dbo.fn_sp_pol(id_pol),'')+ISNULL(', '+dbo.fn_GetVosrastNew(ExLetal, "
               "DayRozhd, DataUmer, GetDate()),''))) as PINFO2, * from pacients where idkart=" + Q(IdKart);
    worker_->OpenQuery(text, "clInfPetKratko", *clInfPetKratko);
    worker_->ShowErrors();
    // False after a failed query as well as for a card that was not found. The labels are then
    // emptied instead of keeping the previous animal's text.
    const bool row = clInfPetKratko->Active() && !clInfPetKratko->IsEmpty();
    lbIDKART->SetCaption(row ? clInfPetKratko->FieldByName("IDKART").AsString() : std::string());
    lbPINFO->SetCaption(row ? clInfPetKratko->FieldByName("PINFO").AsString() : std::string());
    lbPINFO2->SetCaption(row ? clInfPetKratko->FieldByName("PINFO2").AsString() : std::string());
    // Brings the attention button and its timer in line with the row just loaded, so it has to
    // follow the query.
    RzDBEdit3Change();
    // The two steps have separate handlers, so a failure in the first does not keep the immunity
    // data from loading.
    try {
        CheckDopSoglashState();
    } catch (const std::exception& e) {
        vcl::ShowMessage(OwnerPetsErrorText(e));
    }
    try {
        LoadINfoImmunitet();
    } catch (const std::exception& e) {
        vcl::ShowMessage(OwnerPetsErrorText(e));
    }
}

void TnewMorda::RzDBEdit3Change() {
    if (FieldTrue(*clInfPetKratko, "isAtPet")) {
        rzBtnAtenPet->SetImageIndex(2);
        // Both branches go back to grey: TM2 may have been stopped while the button was pink, and
        // its next start needs a colour that it recognises.
        rzBtnAtenPet->SetColor(kLightGrey);
        TM2->SetEnabled(true);
    } else {
        TM2->SetEnabled(false);
        rzBtnAtenPet->SetImageIndex(3);
        rzBtnAtenPet->SetColor(kLightGrey);
    }
}

void TnewMorda::TM2Timer(vcl::TObject*) {
    OwnerPetsQuiet([&] {
        // LoadinfoPET_KRATKO closes this set while it reloads; a tick that finds it closed or
        // empty changes nothing.
        if (!FieldTrue(*clInfPetKratko, "isAtPet")) return;
        const vcl::TColor c = rzBtnAtenPet->Color();
        if (c == kLightGrey)
            rzBtnAtenPet->SetColor(kPalePink);
        else if (c == kPalePink)
            rzBtnAtenPet->SetColor(kLightGrey);
    });
}

void TnewMorda::rzBtnNewPET1Click(vcl::TObject*) {
    if (!rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) {
        vcl::ShowMessage("Окрыта карта не текущей клиники!");
        return;
    }
    try {
        MakeNewAmbulatorKarta();
    } catch (const std::exception& e) {
        vcl::ShowMessage("MakeNewAmbulatorKarta() -> " + OwnerPetsErrorText(e));
    }
}

void TnewMorda::MakeNewAmbulatorKarta() {
    // The form comes first because the frame is created on it. The new row is then prepared in
    // code, edited in the modal form, and the window is reloaded whatever the outcome.
    auto form = std::make_unique<TPetForm>(this);
    IPetFrame* frame = nullptr;
    if (auto* frames = CardFrames()) frame = frames->CreatePetFrame(*form);
    // without the animal data frame the form holds only the row
    data::TClientDataSet ownRow;
    data::TClientDataSet& row = frame ? frame->RowSet() : ownRow;
    const bool global = IsGlobalBase();
    if (frame) {
        // A user id that is empty or not a number becomes 0.
        frame->SetContext(server_, IdDoctor, rtl::StrToIntDef(worker_->GetUserIdByLogin(Login, IdGlobalClinic), 0), Login,
                          Password, global);
        frame->CreateReferenceSets();
    }
    // IdKart switches to the new code before the form is shown, so the old card is kept here for
    // the case of Cancel.
    const std::string previous = IdKart;
    const std::string code = worker_->GenerateCode("Pacients");
    IdKart = code;
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @IdKart nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                           "set @IdKart=" + Q(code) + ";", "set @idglobal_Clinic=" + Q(IdGlobalClinic) + ";",
                                           "exec [dbo].[pr_cl_tab_sel_repl_Pacients] @IdKart,@idglobal_Clinic;"}),
                       "clPETINF", row);
    if (!worker_->GetErrorText().empty()) vcl::MessageDlg(worker_->GetErrorText(), vcl::mtError, vcl::mbOK);
    // The query supplies the columns and Insert adds the record with its keys: clinic, card,
    // client, branch, author and time. If the set did not open, there is nothing to fill.
    if (row.Active()) {
        row.Insert();
        row.FieldByName("idglobal_Clinic").SetAsString(IdGlobalClinic);
        row.FieldByName("IDKart").SetAsString(code);
        row.FieldByName("ID_Client").SetAsString(IdClient);
        row.FieldByName("idClinik").SetAsInteger(worker_->GetFilialId(worker_->GetClinicID()));
        row.FieldByName("IDWhoDo").SetAsInteger(worker_->GetDoctorIdByLoginLocal(Login));
        row.FieldByName("NewPole").SetAsDateTime(rtl::Now());
    }
    if (frame) {
        frame->ApplyElementRules();
        frame->OpenReferenceSets();
    }
    form->SetCaption("Ввод новой амбулаторной карты");
    const int result = form->ShowModal();
    // Cancel returns to the previous card. Any other result keeps the new code and, in a global
    // base, rebuilds the groups; a failure there is reported and the reload still follows.
    if (result == vcl::mrCancel) {
        IdKart = previous;
    } else if (global) {
        try {
            OwnerPetsExecuteOn(server_, "clmakeexprocdo", "EXEC [dbo].[repl_CreateGroupsOfPacients]");
        } catch (...) {
            vcl::ShowMessage("Не могу выполнить хранимую процедуру repl_CreateGroupsOfPacients");
        }
    }
    // The frame was created on this form and `row` may be the frame's own set, so neither may be
    // used after this line.
    form.reset();
    // From here the window is loaded for whichever card IdKart now holds, new or restored. The
    // card list comes last and places its cursor on that card.
    OwnerPetsQuiet([&] { LoadGroupsPets(); });
    LOADDATA_BUTTONS();
    LoadinfoPET_KRATKO();
    Load_JurnalDocumentov();
    Load_ListOf_Amb_Karts();
}

void TnewMorda::OpenPetData() {
    if (!rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) {
        vcl::MessageDlg("Открыта карта не текущей клиники!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // A new owner has no animal card yet, so there is no row to load for editing.
    if (IdKart == kNewOwnerCard) {
        vcl::MessageDlg("Вы не можете редактировать пустую карту! Вначале ее создайте!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    auto* frames = CardFrames();
    if (!frames) return; // the animal data frame comes with its own part
    // hidden until shown, 75 pixels below the window's top
    auto form = std::make_unique<TPetForm>(this);
    form->SetVisible(false);
    // The constructor of TPetForm asks for centring, which would override Top when the form is
    // shown; poDesigned keeps the position set here.
    form->SetPosition(vcl::poDesigned);
    form->SetTop(Top() + 75);
    IPetFrame* frame = frames->CreatePetFrame(*form);
    if (!frame) return;
    frame->SetContext(server_, IdDoctor, rtl::StrToIntDef(worker_->GetUserIdByLogin(Login, IdGlobalClinic), 0), Login,
                      Password, IsGlobalBase());
    frame->CreateReferenceSets();
    form->SetCaption("Просмотр/редактирование данных по животному");
    frame->LoadRow(IdKart, IdGlobalClinic);
    frame->ApplyElementRules();
    // A failure in the reference sets or in the breeds shows its message, and the form still opens
    // with the row already loaded.
    try {
        frame->OpenReferenceSets();
    } catch (const std::exception& e) {
        vcl::ShowMessage("Err Open_All_Sprovochniks; " + OwnerPetsErrorText(e));
    }
    try {
        frame->LoadBreeds();
    } catch (const std::exception& e) {
        vcl::ShowMessage("Err LoadListPorods " + OwnerPetsErrorText(e));
    }
    frame->LoadPhotoHistory();
    form->SetBorderStyle(vcl::bsToolWindow);
    form->ShowModal();
    form.reset();
    // The result of ShowModal is not looked at: the short data is read again in every case, so
    // saved changes appear.
    LoadinfoPET_KRATKO();
}

void TnewMorda::SelectPet(const std::string& card) {
    // The new card is stored before the steps below, which load for IdKart. An empty argument
    // keeps the current card, and the call then works as a refresh.
    if (!card.empty()) IdKart = card; // the toolbar frame takes it with its own part
    Plain([&] { LOADDATA_BUTTONS(); }, "err LOADDATA_BUTTONS");
    Plain([&] { LoadGroupsPets(); }, "err LoadGroupsPets");
    Plain([&] { LoadinfoPET_KRATKO(); }, "err LoadinfoPET_KRATKO");
    Plain([&] { Load_JurnalDocumentov(); }, "err Load_JurnalDocumentov");
    Plain([&] { LoadData_INformer(); }, "err LoadData_INformer");
    Plain([&] { LoadInfoAboutSostSluchaya(); }, "err LoadInfoAboutSostSluchaya");
}

// Marks the row of the current card in the animals grid and leaves the others white.
vcl::TColor TnewMorda::PetsGridCellColour(const std::string& rowCard) const {
    return rowCard == IdKart ? vcl::RGB(122, 119, 234) : vcl::clWhite;
}

void TnewMorda::rzBtn10Click(vcl::TObject*) {
    // An exception from the command leaves the method here, so the confirmation appears only after
    // the insert call has returned.
    OwnerPetsExecuteOn(server_, "clhotcs", "exec dbo.pr_hotcard_insert " + Q(Login) + "," + Q(IdKart));
    vcl::MessageDlg("Карта добавлена в быстрый доступ. Смотри в модуле Регистратура!", vcl::mtInformation, vcl::mbOK);
}

} // namespace clientcards
