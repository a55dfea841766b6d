/*
 * Lists a client's SMS messages and lets the user write and send a new one, if wanted from a
 * stored template. The list frame reads the client's number and consent and the clinic's
 * signature, opens the message window only if there is both consent and a number, and reloads
 * itself when that window closes. The message frame gets its values through public fields that
 * must be set before PrepareMessage, and swaps its text panel with the template frame, which hands
 * a chosen text back through a callback. The template frame keeps a read-only list and a separate
 * dataset for the one row being edited.
 */
#include "modules/clientcards/card/Tfr_SMS_MEssage.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/reception/SMSConnect.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <exception>

namespace clientcards {

namespace {

using common::TmySQL_Work;
using kit::MakeProviderOn;

// Characters of a UTF-8 text.
int Characters(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are left out, so each character counts once,
    // by its first byte. The letter "я" is D1 8F: D1 masked with C0 gives C0 and counts, 8F gives
    // 80 and does not, so the result is 1.
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

// ---- templates

Tfr_sms_shablones::Tfr_sms_shablones(vcl::TComponent* owner)
    : vcl::TFrame(owner), list_(std::make_unique<data::TClientDataSet>()),
      edited_(std::make_unique<data::TClientDataSet>()),
      listSource_(std::make_unique<data::TDataSource>(list_.get())), work_(new TmySQL_Work(this)) {
    vcl::ReadFormFile(*this, "Tfr_sms_shablones.vfm");
    using vcl::FindAs;
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    btnAdd = FindAs<vcl::TRzToolButton>(*this, "btnAdd");
    btnEdit = FindAs<vcl::TRzToolButton>(*this, "btnEdit");
    btnDelete = FindAs<vcl::TRzToolButton>(*this, "btnDelete");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pnEdit = FindAs<vcl::TRzPanel>(*this, "pnEdit");
    edTheme = FindAs<vcl::TEdit>(*this, "edTheme");
    mmTemplate = FindAs<vcl::TMemo>(*this, "mmTemplate");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancelEdit = FindAs<vcl::TRzButton>(*this, "btnCancelEdit");
    // The number is the editor's mode: 1 inserts a new template, 2 edits the current one.
    btnAdd->OnClick = [this](vcl::TObject*) { ShowEditor(1); };
    btnEdit->OnClick = [this](vcl::TObject*) { ShowEditor(2); };
    btnDelete->OnClick = [this](vcl::TObject*) { DeleteTemplate(); };
    DBGridEh1->SetDataSource(listSource_.get());
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { Choose(); };
    DBGridEh1->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { Choose(); };
    btnSave->OnClick = [this](vcl::TObject*) { SaveTemplate(); };
    btnCancelEdit->OnClick = [this](vcl::TObject*) { CancelTemplate(); };
}

Tfr_sms_shablones::~Tfr_sms_shablones() = default;

void Tfr_sms_shablones::LoadTemplates() {
    try {
        // Closed first, so that the server, provider and command are set on an inactive dataset
        // and Open fetches the rows anew, including those just saved or deleted.
        list_->Close();
        rtl::Variant result;
        // The server creates the provider under the bare name, and the dataset then addresses it
        // with "ds" in front.
        RemoteServer->AppServer()->Call("MakeProvider", {std::string("clListSmsShablones"), com::ByRef(result)});
        list_->SetRemoteServer(RemoteServer);
        list_->SetProviderName("dsclListSmsShablones");
        list_->SetCommandText("exec dbo.pr_select_v01_cfg_sms_shablones ");
        list_->Open();
        // Changes go through edited_ only; the list is replaced by loading it again.
        list_->SetReadOnly(true);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    } catch (const std::exception& e) {
        vcl::ShowMessage(e.what());
    }
}

void Tfr_sms_shablones::Choose() {
    // Does nothing without a current row or without a handler; calling an empty std::function
    // would throw.
    if (!list_->Active() || list_->IsEmpty() || !OnChoose) return;
    OnChoose(list_->FieldByName("text_sms_shablone").AsString());
}

// The list and the toolbar are disabled while the panel is open, so the user cannot move to
// another row or start a second edit.
void Tfr_sms_shablones::ShowEditor(int mode) {
    pnEdit->SetVisible(true);
    DBGridEh1->SetEnabled(false);
    RzToolbar1->SetEnabled(false);
    // Focusing a control that cannot take focus raises an exception in the VCL, hence the test.
    if (edTheme->CanFocus()) edTheme->SetFocus();
    // Stays last, because OpenTemplate calls HideEditor when there is no row to edit; called
    // earlier, the panel would be shown again after that.
    OpenTemplate(mode);
}

void Tfr_sms_shablones::HideEditor() {
    pnEdit->SetVisible(false);
    DBGridEh1->SetEnabled(true);
    RzToolbar1->SetEnabled(true);
}

void Tfr_sms_shablones::OpenTemplate(int mode) {
    std::string key;
    if (mode == 1) {
        work_->SetRemoteServer(RemoteServer);
        // The new key exists before the query runs, so the select matches no row and opens an
        // empty set that still has the table's columns, ready for Insert.
        key = work_->NewGUID();
    } else {
        // FindField gives null for a missing field where FieldByName would raise, so a closed or
        // empty list, a missing column and a null key all end in the same way.
        const auto* f = list_->Active() && !list_->IsEmpty() ? list_->FindField("id_sms_shablone") : nullptr;
        if (!f || f->IsNull()) {
            HideEditor();
            return;
        }
        key = f->AsString();
    }
    // opening again drops a row that "Отмена" left pending
    kit::BindOn(*edited_, RemoteServer, "clEditsmsShablone",
                TmySQL_Work::Lines(
                    {"   select * from  [dbo].[cfg_sms_shablones] ", "   where id_sms_shablone=" + Q(key)}));
    edited_->Open();
    if (mode == 1) {
        edited_->Insert();
        // The key is written now because SaveTemplate fills in only the name and the text.
        edited_->FieldByName("id_sms_shablone").SetAsString(key);
    } else {
        edited_->Edit();
    }
    // Nulls are shown as empty text, which covers the fields of a new row that have no value yet.
    auto text = [this](const char* name) {
        const auto& f = edited_->FieldByName(name);
        return f.IsNull() ? std::string() : f.AsString();
    };
    edTheme->SetText(text("name_sms_shablone"));
    mmTemplate->SetText(text("text_sms_shablone"));
}

void Tfr_sms_shablones::SaveTemplate() {
    // Taken before Post, which returns the dataset to browsing; the choice between insert and
    // update below depends on the earlier state.
    const auto state = edited_->State();
    if (edited_->Active() &&
        (state == data::TDataSetState::dsInsert || state == data::TDataSetState::dsEdit)) {
        edited_->FieldByName("name_sms_shablone").SetAsString(edTheme->Text());
        edited_->FieldByName("text_sms_shablone").SetAsString(mmTemplate->Text());
        edited_->Post();
        // The worker gets its server, dataset and table name before the call that writes the
        // record.
        work_->SetRemoteServer(RemoteServer);
        work_->SetDefaultDataSet(edited_.get());
        work_->TableName = "cfg_sms_shablones";
        if (state == data::TDataSetState::dsInsert)
            work_->InsertRecord();
        else
            work_->UpdateRecord();
    }
    // Reached even when no row was being edited, so the editor closes and the list is refreshed in
    // either case.
    HideEditor();
    LoadTemplates();
}

void Tfr_sms_shablones::CancelTemplate() {
    // The edited row stays pending in memory; nothing reaches the server, because only
    // SaveTemplate posts and writes it.
    HideEditor();
}

void Tfr_sms_shablones::DeleteTemplate() {
    const auto* f = list_->Active() && !list_->IsEmpty() ? list_->FindField("id_sms_shablone") : nullptr;
    if (!f || f->IsNull()) return;
    // The key is copied before the question, so the deletion does not depend on where the list
    // stands afterwards.
    const std::string key = f->AsString();
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYesNo) !=
        vcl::mrYes)
        return;
    // A worker without an owner, living only for this call, leaves the dataset and table settings
    // of work_ alone.
    TmySQL_Work worker(nullptr);
    worker.SetRemoteServer(RemoteServer);
    worker.ExecSQLCollect("exec [dbo].[pr_cl_tab_del_cfg_sms_shablones] " + Q(key));
    LoadTemplates();
}

// ---- the message window

Tfr_SMS_MEssage::Tfr_SMS_MEssage(vcl::TComponent* owner) : vcl::TFrame(owner), sms_(new common::TSMSConnect(this)) {
    vcl::ReadFormFile(*this, "Tfr_SMS_MEssage.vfm");
    using vcl::FindAs;
    lbNumber = FindAs<vcl::TRzLabel>(*this, "lbNumber");
    lbSignature = FindAs<vcl::TRzLabel>(*this, "lbSignature");
    lbTemplates = FindAs<vcl::TRzLabel>(*this, "lbTemplates");
    pnWriting = FindAs<vcl::TPanel>(*this, "pnWriting");
    mmText = FindAs<vcl::TMemo>(*this, "mmText");
    lbCount = FindAs<vcl::TRzLabel>(*this, "lbCount");
    pnTemplates = FindAs<vcl::TPanel>(*this, "pnTemplates");
    btnSend = FindAs<vcl::TRzButton>(*this, "btnSend");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    lbTemplates->OnClick = [this](vcl::TObject*) { ToggleTemplates(); };
    mmText->OnChange = [this](vcl::TObject*) { lbCount->SetCaption(std::to_string(CharacterCount())); };
    // Created after the lookups because it is placed on pnTemplates. This frame is its owner and
    // frees it.
    Templates = new Tfr_sms_shablones(this);
    Templates->SetParent(pnTemplates);
    // A template can be chosen only while the templates are shown, so the toggle here leads back
    // to the message text.
    Templates->OnChoose = [this](const std::string& text) {
        SetMessageText(text);
        ToggleTemplates();
    };
    btnSend->OnClick = [this](vcl::TObject* s) { btnSendClick(s); };
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        // The form takes its size from the frame before the alignment, since alClient makes the
        // frame follow the form from then on.
        form->SetWidth(Width() + 20);
        form->SetHeight(Height() + 30);
        SetParent(form);
        SetAlign(vcl::alClient);
    }
}

Tfr_SMS_MEssage::~Tfr_SMS_MEssage() = default;

// Call it once RemoteServer, MobileNumber and Signature are set. The server and phone are passed
// on before PrepearData, and the button is decided after it, from the settings it has read.
void Tfr_SMS_MEssage::PrepareMessage() {
    sms_->SetRemoteServer(RemoteServer);
    sms_->Phone = MobileNumber;
    lbSignature->SetCaption(Signature);
    lbNumber->SetCaption(MobileNumber);
    sms_->PrepearData();
    btnSend->SetEnabled(sms_->SettingsRead() && sms_->SendingAllowed);
}

void Tfr_SMS_MEssage::SetMessageText(const std::string& text) {
    mmText->Lines().SetText(text);
    // Sets the counter directly, so it is right whether or not the assignment raises OnChange.
    lbCount->SetCaption(std::to_string(CharacterCount()));
}

// The memo's text without the line break the list of lines puts after its last line.
static std::string MemoText(const vcl::TMemo& memo) {
    std::string text = memo.Lines().Text();
    // Removes one break at most: "Hi\r\n" becomes "Hi", while "Hi\r\n\r\n" keeps the break the
    // user typed.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    return text;
}

// The signature counts because it is appended on sending. The text "Привет" with the signature
// "ветклиника" gives 6 + 10 = 16, although the two take 32 bytes.
int Tfr_SMS_MEssage::CharacterCount() const { return Characters(MemoText(*mmText)) + Characters(Signature); }

void Tfr_SMS_MEssage::ToggleTemplates() {
    // The flag flips first; the caption and the visibility of both panels follow from it, so
    // exactly one panel is set visible.
    ShowingTemplates = !ShowingTemplates;
    lbTemplates->SetCaption(ShowingTemplates ? "ВЕРНУТЬСЯ К СООБЩЕНИЮ" : "ВЫБРАТЬ ИЗ ШАБЛОНОВ");
    pnWriting->SetVisible(!ShowingTemplates);
    pnTemplates->SetVisible(ShowingTemplates);
    if (ShowingTemplates) {
        // The server is handed over here because the template frame is created in the constructor,
        // before the host has set RemoteServer. Loading at each opening shows the templates as
        // they are now.
        Templates->RemoteServer = RemoteServer;
        Templates->LoadTemplates();
    }
}

void Tfr_SMS_MEssage::btnSendClick(vcl::TObject*) {
    // The settings are read again, so the permission used is the one valid at the moment of
    // sending and not when the window opened.
    sms_->PrepearData();
    const bool allowed = sms_->SettingsRead() && sms_->SendingAllowed;
    btnSend->SetEnabled(allowed);
    // Built from the same two parts that CharacterCount adds up, with no separator between them,
    // so the counter matches what is sent.
    sms_->MessageText = MemoText(*mmText) + Signature;
    sms_->ClientId = ClientCode;
    if (allowed) {
        std::string reply;
        sms_->SendMessage(reply);
    }
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

// ---- the list

Tfr_listClientaSMS::Tfr_listClientaSMS(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(new TmySQL_Work(this)), list_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(list_.get())) {
    vcl::ReadFormFile(*this, "Tfr_listClientaSMS.vfm");
    using vcl::FindAs;
    auto* strip = FindAs<vcl::TRzPanel>(*this, "pnCaption");
    lbClose = FindAs<vcl::TRzLabel>(*this, "lbClose");
    lbCaption = FindAs<vcl::TRzLabel>(*this, "lbCaption");
    btnCreate = FindAs<vcl::TRzButton>(*this, "btnCreate");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    lbClose->OnClick = [this](vcl::TObject*) { kit::CloseHostingWindow(*this); };
    // Releasing the mouse capture lets Windows take over the mouse, and the system command then
    // moves the form as if it were dragged by its title bar.
    auto drag = [this](vcl::TObject* sender, vcl::TMouseButton, vcl::TShiftState, int, int) {
        if (auto* control = dynamic_cast<vcl::TControl*>(sender)) control->SetMouseCapture(false);
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner()))
            form->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };
    strip->OnMouseDown = drag;
    lbCaption->OnMouseDown = drag;
    btnCreate->OnClick = [this](vcl::TObject*) { CreateMessage(); };
    DBGridEh1->SetDataSource(source_.get());
    // Shows the full text of the current message as the grid's hint; a row without text clears the
    // hint of the previous row.
    list_->AfterScroll = [this](data::TDataSet& ds) {
        const auto* text = ds.FindField("textofsms");
        DBGridEh1->SetHint(text && !text->IsNull() ? text->AsString() : std::string());
    };
}

Tfr_listClientaSMS::~Tfr_listClientaSMS() = default;

void Tfr_listClientaSMS::LoadSmsList() {
    // Dropping the old rows first means a failed query does not leave another client's messages in
    // the grid.
    list_->Close();
    work_->OpenQuery(TmySQL_Work::Lines({"declare @idClienta nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                         "set @idClienta=" + Q(ClientCode) + ";", "set @idglobal_Clinic=" + Q(ClinicKey) + ";",
                                         "exec dbo.prsys_sms_SeeListSmsOfClient @idClienta,@idglobal_Clinic;"}),
                     "clListSMSofCL", *list_);
    work_->ShowErrors();
}

void Tfr_listClientaSMS::LoadConsent() {
    // Reset before reading, so the early return for a client that is not found leaves no number or
    // consent from a previous one.
    MobileNumber.clear();
    SmsAllowed = false;
    try {
        data::TClientDataSet ds;
        work_->OpenQuery(TmySQL_Work::Lines({"select [Tel_sot],[smssend] from [repl_Clients]", "where [id_client]=" + Q(ClientCode),
                                             "and [idglobal_Clinic]=" + Q(ClinicKey)}),
                         "clrwqazs", ds);
        work_->ShowErrors();
        if (!ds.Active() || ds.IsEmpty()) return;
        const auto& phone = ds.FieldByName("Tel_sot");
        const auto& allowed = ds.FieldByName("smssend");
        // A number made of spaces trims to empty, which CreateMessage treats as no number.
        MobileNumber = phone.IsNull() ? std::string() : rtl::Trim(phone.AsString());
        // A null consent counts as refusal.
        SmsAllowed = !allowed.IsNull() && allowed.AsBoolean();
    } catch (const std::exception&) {
        // The number may already be assigned when reading the consent fails, so both are reset
        // again.
        MobileNumber.clear();
        SmsAllowed = false;
    }
}

void Tfr_listClientaSMS::LoadSignature() {
    try {
        data::TClientDataSet ds;
        // The nested ISNULL takes sms_podpis, then ShName, then the default: with a null
        // sms_podpis and ShName "X" the signature is "X". The clinic is the one getClinicID()
        // returns, not ClinicKey.
        work_->OpenQuery("select ISNULL(ISNULL(sms_podpis, ShName), N" + Q(kDefaultSignature) +
                             ") from [dbo].[repl_fn_tab_listClinic]() where idglobal_Clinic=dbo.getClinicID()",
                         "clrwqazs", ds);
        // A set left closed is turned into an exception, so it takes the same fallback as an error
        // that was thrown.
        if (!ds.Active()) throw std::runtime_error(work_->GetErrorText());
        // The expression has no column name in the query, so it is read by position.
        Signature = ds.IsEmpty() ? std::string(kDefaultSignature) : ds.Fields()[0].AsString();
    } catch (const std::exception&) {
        Signature = "ветклиника";
    }
}

void Tfr_listClientaSMS::CreateMessage() {
    // Consent is read anew for each message, so a change made since the list was opened takes
    // effect.
    LoadConsent();
    LoadSignature();
    if (!SmsAllowed || MobileNumber.empty()) return;
    {
        // The form has no VCL owner and is freed by the unique_ptr at the end of the block. The
        // message frame belongs to the form and goes with it, so it needs no delete.
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetFormStyle(vcl::fsStayOnTop);
        form->SetCaption("Создание SMS сообщения");
        form->SetPosition(vcl::poMainFormCenter);
        auto* message = new Tfr_SMS_MEssage(form.get());
        message->MobileNumber = MobileNumber;
        message->RemoteServer = work_->RemoteServer();
        message->ClientCode = ClientCode;
        message->ClinicKey = ClinicKey;
        message->Signature = Signature;
        // Comes after all the assignments above, because it copies the number and the signature
        // into the window.
        message->PrepareMessage();
        form->ShowModal();
    }
    // Runs after the window is gone, however it was closed, so a message just sent can appear in
    // the list.
    LoadSmsList();
}

} // namespace clientcards
