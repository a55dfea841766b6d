/*
 * Lists the calls of a client and records a new outgoing one. In the entry window LoadPhoneNumbers
 * fills the list of numbers, ChooseNumber loads the theme, state and author lists, and StartCall
 * opens a pending row, which the setters fill as the user works. Each setter ends in
 * CheckRequiredFields, which switches btnOk on or off. The row serves only as a buffer: SaveCall
 * builds its own insert statement from it, and the data set's updates are not applied.
 * SetRemoteServer must come first, and the card, clinic and doctor before the steps that use them.
 */
#include "modules/clientcards/card/Tfr_inputCall.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <exception>
#include <fstream>

namespace clientcards {

namespace {

using common::TmySQL_Work;
using kit::MakeProviderOn;
void Bind(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& name,
          const std::string& text) {
    kit::BindOn(ds, server, name, text);
}

std::string FieldText(data::TClientDataSet& ds, const char* name) {
    const auto& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : f.AsString();
}

} // namespace

// ---- the history

Tfr_historyOfCalls::Tfr_historyOfCalls(vcl::TComponent* owner)
    : vcl::TFrame(owner), calls_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(calls_.get())) {
    vcl::ReadFormFile(*this, "Tfr_historyOfCalls.vfm");
    lbClose = vcl::FindAs<vcl::TRzLabel>(*this, "lbClose");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    lbClose->OnClick = [this](vcl::TObject*) { kit::CloseHostingWindow(*this); };
    DBGridEh1->SetDataSource(source_.get());
    Pictures = new vcl::TImageList(this);
    Pictures->SetWidth(16);
    Pictures->SetHeight(16);
    {
        vcl::TColor colours[kIncomingPicture + 1];
        // Every slot gets a neutral colour first, since the two pictures are placed by their
        // constants and another slot of the array would otherwise be uninitialised.
        for (vcl::TColor& c : colours)
            c = vcl::TColor(0xC0C0C0);
        colours[kOutgoingPicture] = vcl::TColor(0x00A000); // $BBGGRR: green
        colours[kIncomingPicture] = vcl::TColor(0xC08000); // blue
        common::AddMarkSquares(*Pictures, colours);
    }
    // the direction's picture: no title, not sorted, on the row's colour like the other cells
    vcl::TColumnEh& picture = DBGridEh1->Columns(0);
    picture.SetImageList(Pictures);
    picture.OnGetCellParams = [this](vcl::TObject*, bool, vcl::TColCellParamsEh& params) {
        // A missing, null or false inoutput asks for the picture of false, the value StartCall
        // writes for an outgoing call.
        const auto* incoming = calls_->FindField("inoutput");
        params.ImageIndex = RowPicture(incoming && !incoming->IsNull() && incoming->AsBoolean());
    };
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        if (!calls_->Active() || calls_->IsEmpty()) return;
        const auto* state = calls_->FindField("idsost");
        const vcl::TColor colour = RowColour(state && !state->IsNull() ? state->AsString() : std::string());
        if (colour != vcl::clNone) background = colour;
    };
}

Tfr_historyOfCalls::~Tfr_historyOfCalls() = default;

// IsGlobal picks the repl_ table and narrows it to one clinic; the other query has no clinic
// filter. The condition on A2 in the where clause drops calls whose patient is not found, in spite
// of the left join.
void Tfr_historyOfCalls::LoadCalls() {
    std::string text =
        IsGlobal ? TmySQL_Work::Lines(
                       {"   SELECT A2.ID_CLIENT, dbo.repl_fn_getPetInfo(A1.IDKART_P, A1.idglobal_Clinic) AS "
                        "PINFO,  "
                        "A1.* FROM repl_VV_HISTORY_CALL a1 ",
                        "   LEFT JOIN Pacients A2 ON A2.IDKart=A1.IDKART_P    ",
                        "   WHERE A2.ID_CLIENT=" + Q(ClientCode) + " and A1.idglobal_clinic=" + Q(ClinicKey)})
                 : TmySQL_Work::Lines({"   SELECT A2.ID_CLIENT, dbo.fn_getPetInfo(A1.IDKART_P) AS PINFO,  "
                                       "A1.* FROM VV_HISTORY_CALL a1 ",
                                       "   LEFT JOIN Pacients A2 ON A2.IDKart=A1.IDKART_P    ",
                                       "   WHERE A2.ID_CLIENT=" + Q(ClientCode)});
    text += "\r\n ORDER BY A1.DTCALL DESC ";
    Bind(*calls_, RemoteServer, "cllstcallss", text);
    calls_->Open();
    calls_->SetReadOnly(true);
}

// The key may come with or without braces and in either letter case: a bare key is wrapped before
// the comparison, and SameText ignores case. An empty or unknown key gives clNone, which leaves
// the row's background as it is.
vcl::TColor Tfr_historyOfCalls::RowColour(const std::string& stateKey) {
    struct State {
        const char* key;
        vcl::TColor colour;
    } states[] = {{"{6089538B-AB5E-4C91-B30A-4769F55702BA}", 16574428},
                  {"{056F0D19-777F-45BE-AE7F-7B20E5419631}", 14089981},
                  {"{FCCCE62C-521F-4047-B4EC-842518E8531C}", 5615291}};
    std::string key = stateKey;
    if (!key.empty() && key.front() != '{') key = "{" + key + "}";
    for (const auto& s : states)
        if (rtl::SameText(key, s.key)) return s.colour;
    return vcl::clNone;
}

// ---- the entry window

Tfr_inputCall::Tfr_inputCall(vcl::TComponent* owner)
    : vcl::TFrame(owner), row_(std::make_unique<data::TClientDataSet>()),
      themes_(std::make_unique<data::TClientDataSet>()), states_(std::make_unique<data::TClientDataSet>()),
      authors_(std::make_unique<data::TClientDataSet>()), work_(new TmySQL_Work(this)) {
    vcl::ReadFormFile(*this, "Tfr_inputCall.vfm");
    using vcl::FindAs;
    lbPhones = FindAs<vcl::TListBox>(*this, "lbPhones_");
    btnChoose = FindAs<vcl::TRzButton>(*this, "btnChoose");
    gbCall = FindAs<vcl::TGroupBox>(*this, "gbCall");
    cbTheme = FindAs<vcl::TComboBox>(*this, "cbTheme");
    cbState = FindAs<vcl::TComboBox>(*this, "cbState");
    mmComment = FindAs<vcl::TMemo>(*this, "mmComment");
    edNumber = FindAs<vcl::TEdit>(*this, "edNumber");
    cbAuthor = FindAs<vcl::TComboBox>(*this, "cbAuthor");
    edDate = FindAs<vcl::TEdit>(*this, "edDate");
    btnSms = FindAs<vcl::TRzButton>(*this, "btnSms");
    btnOk = FindAs<vcl::TRzButton>(*this, "btnOk");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    lbPhones->OnClick = [this](vcl::TObject*) { PhoneSelected(); };
    lbPhones->OnEnter = [this](vcl::TObject*) { PhoneSelected(); };
    lbPhones->OnDblClick = [this](vcl::TObject*) { ChooseNumber(); };
    btnChoose->OnClick = [this](vcl::TObject*) { ChooseNumber(); };
    cbTheme->OnChange = [this](vcl::TObject*) { SetTheme(cbTheme->ItemIndex()); };
    cbState->OnChange = [this](vcl::TObject*) { SetState(cbState->ItemIndex()); };
    for (auto* box : {cbTheme, cbState})
        box->OnKeyDown = [this, box](vcl::TObject*, int& key, vcl::TShiftState) {
            // The box's Tag carries the reference book's number, so one handler serves both boxes;
            // OpenBook looks the table up by it.
            if (key == vcl::VK_F3) OpenBook(box->Tag());
        };
    mmComment->OnChange = [this](vcl::TObject*) { SetComment(mmComment->Text()); };
    btnOk->OnClick = [this](vcl::TObject* s) { btnOkClick(s); };
    if (auto* form = dynamic_cast<vcl::TForm*>(owner); form && form->ClassName() == "TForm") {
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetCaption("Учет исходящего вызова");
        SetParent(form);
        SetAlign(vcl::alClient);
    }
}

Tfr_inputCall::~Tfr_inputCall() = default;

// Sets the server in both places: the phone, theme and state queries run through work_, the others
// through RemoteServer. Assigning RemoteServer alone would not reach work_.
void Tfr_inputCall::SetRemoteServer(remote::TCustomRemoteServer* server) {
    RemoteServer = server;
    work_->SetRemoteServer(server);
}

// Fills the list afresh, one line per filled number: a row with only Tel_dom and Tel_sot gives two
// lines, the first ending in (дом.), the second in (моб.). The suffix is part of the item's text,
// and StartCall stores it with the number.
void Tfr_inputCall::LoadPhoneNumbers() {
    auto& items = lbPhones->Items();
    items.Clear();
    data::TClientDataSet ds;
    work_->OpenQuery(
        TmySQL_Work::Lines({"declare @petCard nvarchar(50);", "declare @idglobal_clinic uniqueidentifier;",
                            "set @petCard=" + Q(CardCode) + ";", "set @idglobal_clinic=" + Q(ClinicKey) + ";",
                            "exec dbo.prsys_call_list_tels_by_petCard @petCard,@idglobal_clinic;"}),
        "fcfghnv", ds);
    work_->ShowErrors();
    // After an error the list stays empty, so no number can be chosen and no call started.
    if (work_->ErrorCount() != 0 || !ds.Active()) return;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const std::pair<const char*, const char*> kinds[] = {
            {"Tel_dom", " (дом.)"}, {"Tel_sot", " (моб.)"}, {"Tel_rab", " (раб.)"}, {"Fax", " (факс.)"}};
        for (const auto& [field, suffix] : kinds)
            if (auto* f = ds.FindField(field); f && !f->IsNull()) items.Add(f->AsString() + suffix);
    }
}

void Tfr_inputCall::PhoneSelected() {
    btnChoose->SetEnabled(lbPhones->ItemIndex() >= 0);
}

void Tfr_inputCall::ChooseNumber() {
    if (lbPhones->ItemIndex() < 0) {
        vcl::MessageDlg("Выберите телефон!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // The lists are loaded before StartCall opens the row, so the boxes start with nothing chosen.
    // StartCall then locks the list of numbers and the button goes off with it: one window records
    // one call.
    LoadCallLists();
    StartCall();
    btnChoose->SetEnabled(false);
}

// Also called after a reference book was opened, when a row may already be pending; FillBoxes then
// puts its choices back. The first two queries use the same name one after the other, each with
// its own data set.
void Tfr_inputCall::LoadCallLists() {
    const std::string clinic = TmySQL_Work::Lines(
        {"declare @idglobal_clinic uniqueidentifier;", "set @idglobal_clinic=" + Q(ClinicKey) + ";"});
    work_->OpenQuery(clinic + "\r\nexec dbo.prsys_call_list_repl_spc_temacall @idglobal_clinic;", "fghvdf",
                     *themes_);
    work_->ShowErrors();
    work_->OpenQuery(clinic + "\r\nexec dbo.prsys_call_list_repl_spc_sostcall @idglobal_clinic;", "fghvdf",
                     *states_);
    work_->ShowErrors();
    Bind(
        *authors_, RemoteServer, "clldocsr",
        (IsGlobal
             ? TmySQL_Work::Lines(
                   {"select A1.id_mklog_clinic, A1.NameDoc+' ('+A2.namefilial+')' As FIO from repl_mkuser A1",
                    "left join dbo.repl_fn_tab_listClinic() A2 ON A2.idglobal_Clinic=A1.idglobal_Clinic"})
             : std::string("select A1.idDoctor, A1.NameDoc As FIO from mkuser A1")) +
            "\r\n order by A1.NAmeDoc ");
    authors_->Open();
    FillBoxes();
}

// The boxes from their lists, each showing the row's choice when the row has one (a row without the
// box's field has none).
void Tfr_inputCall::FillBoxes() {
    auto fill = [this](vcl::TComboBox& box, data::TClientDataSet& ds, const char* name,
                       const std::string& key, const char* rowField) {
        box.Items().Clear();
        if (!ds.Active()) return;
        const data::TField* own = row_->Active() && !row_->IsEmpty() ? row_->FindField(rowField) : nullptr;
        const std::string chosen = own && !own->IsNull() ? own->AsString() : std::string();
        // Stays at -1, nothing selected, when the row has no choice or its key is not in the list.
        int index = -1;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // Count() is read before the record is added, so it is that record's own index: a
            // match on the third record finds 2 items and gives index 2.
            if (!chosen.empty() && rtl::SameText(FieldText(ds, key.c_str()), chosen))
                index = box.Items().Count();
            box.Items().Add(FieldText(ds, name));
        }
        box.SetItemIndex(index);
    };
    fill(*cbTheme, *themes_, "ntemacall", "idtemacall", "idtemacall");
    fill(*cbState, *states_, "nsostcall", "idsostcall", "idsost");
    // the author by the row's doctor id in the own base, by the central user key in the central one
    fill(*cbAuthor, *authors_, "FIO", AuthorKeyField(), IsGlobal ? "id_avtor_global" : "iddoctor");
}

// Turns the number into a table name and DoctorId into a mkuser ID, opens the book with both and
// reloads the lists to show what changed there. An unknown number passes an empty name, an unknown
// doctor 0.
void Tfr_inputCall::OpenBook(int number) {
    data::TClientDataSet names;
    Bind(names, RemoteServer, "clcluemmoloko",
         "SELECT SS_NAME FROM AA_SS_TABLES WHERE SPR_CODE=" + std::to_string(number));
    names.Open();
    const std::string table = names.IsEmpty() ? std::string() : FieldText(names, "SS_NAME");
    data::TClientDataSet users;
    users.SetRemoteServer(RemoteServer);
    users.SetProviderName("dsclcluemmoloko");
    users.SetCommandText("SELECT ID FROM mkuser WHERE IDDoctor=" + std::to_string(DoctorId));
    users.Open();
    const int user =
        users.IsEmpty() || users.FieldByName("id").IsNull() ? 0 : users.FieldByName("id").AsInteger();
    common::CallRefBook(common::RefBookEntry::LoadSpravN_User, table, RemoteServer, user,
                        "! Exception error: ");
    LoadCallLists();
}

// Needs a selected number, which ChooseNumber checks: the item is read by ItemIndex below without
// a test.
void Tfr_inputCall::StartCall() {
    auto& row = *row_;
    // The top 0 brings the table's columns but no rows, which is what Insert needs.
    Bind(row, RemoteServer, "clInpNCall",
         "select top 0 * from repl_HH_HISTORY_CALLS WHERE IDKART_P=" + Q(CardCode));
    row.Open();
    row.Insert();
    data::TClientDataSet key;
    Bind(key, RemoteServer, "clgidcde", "select newid()");
    key.Open();
    CallKey = key.Fields()[0].AsString();
    row.FieldByName("IDCALL").SetAsString(CallKey);
    row.FieldByName("inoutput").SetAsBoolean(false);
    rtl::Variant now;
    // The time is asked from the server, so the workstation's clock plays no part. It is what the
    // window shows; SaveCall stores the database's own time instead.
    RemoteServer->AppServer()->Call("GetSystemDT", {com::ByRef(now)});
    row.FieldByName("DTCALL").SetAsDateTime(now.AsDateTime());
    edDate->SetText(rtl::FormatDateTime("dd.mm.yyyy hh:nn:ss", now.AsDateTime()));
    row.FieldByName("IDKART_P").SetAsString(CardCode);
    gbCall->SetEnabled(true);
    btnOk->SetEnabled(true);
    lbPhones->SetEnabled(false);
    const std::string number = lbPhones->Items()[lbPhones->ItemIndex()];
    row.FieldByName("callnomber").SetAsString(number);
    edNumber->SetText(number);
    row.FieldByName("idglobal_clinic").SetAsString(ClinicKey);
    cbAuthor->SetEnabled(false);
    CheckRequiredFields();
}

void Tfr_inputCall::SetTheme(int index) {
    cbTheme->SetItemIndex(index);
    if (themes_->Active() && index >= 0 && row_->Active()) {
        // FillBoxes adds one item per record in order, so item 0 is record 1: index 2 moves to
        // record 3. An index of -1 leaves the row's theme as it was.
        themes_->SetRecNo(index + 1);
        row_->FieldByName("idtemacall").SetAsString(FieldText(*themes_, "idtemacall"));
    }
    CheckRequiredFields();
}

void Tfr_inputCall::SetState(int index) {
    cbState->SetItemIndex(index);
    if (states_->Active() && index >= 0 && row_->Active()) {
        states_->SetRecNo(index + 1);
        // The same step as in SetTheme, but the key has two names: idsostcall in the list, idsost
        // in the row.
        row_->FieldByName("idsost").SetAsString(FieldText(*states_, "idsostcall"));
    }
    CheckRequiredFields();
}

void Tfr_inputCall::SetComment(const std::string& text) {
    mmComment->SetText(text); // typed: the memo's own text, nothing changes
    if (row_->Active() && !row_->IsEmpty()) row_->FieldByName("txtcall").SetAsString(text);
    CheckRequiredFields();
}

// Without a row all three count as empty, which marks the controls and disables btnOk. The comment
// is not trimmed, so a single space passes as filled.
void Tfr_inputCall::CheckRequiredFields() {
    auto empty = [&](const char* field) {
        return !row_->Active() || row_->IsEmpty() || FieldText(*row_, field).empty();
    };
    const bool theme = empty("idtemacall"), state = empty("idsost"), comment = empty("txtcall");
    cbTheme->SetColor(theme ? kRequired : vcl::clWindow);
    cbState->SetColor(state ? kRequired : vcl::clWindow);
    mmComment->SetColor(comment ? kRequired : vcl::clWindow);
    btnOk->SetEnabled(!theme && !state && !comment);
}

void Tfr_inputCall::Close(int result) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

// Posts only locally, so that SaveCall reads finished values. When the insert fails the window
// stays open, and a second press skips Post as the row is no longer being edited.
void Tfr_inputCall::btnOkClick(vcl::TObject*) {
    auto& row = *row_;
    if (row.State() == data::TDataSetState::dsEdit || row.State() == data::TDataSetState::dsInsert)
        row.Post();
    if (SaveCall()) Close(vcl::mrOk);
}

// Writes the direction as a fixed 0 and the time from dbo.fn_GateDate(), whatever the row holds
// for them; IDKART gets the same card as IDKART_P. The author is looked up from DoctorId and the
// clinic on the server, inside the statement itself.
bool Tfr_inputCall::SaveCall() {
    auto& row = *row_;
    const std::string statement =
        "insert into [dbo].[repl_HH_HISTORY_CALLS] (IDCALL, IDKART_P, IDKART, DTCALL, inoutput, idtemacall, "
        "idsost, txtcall, "
        "callnomber, idglobal_clinic, id_avtor_global) values (" +
        Q(FieldText(row, "IDCALL")) + ", " + Q(FieldText(row, "IDKART_P")) + ", " +
        Q(FieldText(row, "IDKART_P")) + ", dbo.fn_GateDate(), 0, " + Q(FieldText(row, "idtemacall")) + ", " +
        Q(FieldText(row, "idsost")) + ", " + Q(FieldText(row, "txtcall")) + ", " +
        Q(FieldText(row, "callnomber")) + ", " + Q(FieldText(row, "idglobal_clinic")) +
        ", dbo.fn_get_id_avtor_user_ByID((select top 1 ID from dbo.repl_mkuser where IDDoctor=" +
        std::to_string(DoctorId) + " and idglobal_clinic=dbo.getClinicID()), dbo.getClinicID()))";
    try {
        data::TClientDataSet ds;
        Bind(ds, RemoteServer, "clispolnfg", statement);
        ds.Execute();
        return true;
    } catch (const std::exception&) {
        vcl::ShowMessage("Ошибка записи!");
        // Keeps the failed statement for diagnosis; the next failure overwrites the file. The
        // false returned below leaves the window open with the user's entries.
        std::ofstream(os::MapPath("c:\\err_008.sql"), std::ios::binary) << statement;
        return false;
    }
}

} // namespace clientcards
