// The express record frame: the editor of one record to reception with its checks and notifications.

#include "common/schedule/Tfr_ExpressRecClient.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TelegramBot.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/SMSConnect.h"
#include "common/schedule/RecordLists.h"
#include "common/schedule/Tmkrt_ResultOfSearch.h"

#include "data/Fields.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Currency.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

#include <charconv>
#include <cstdlib>
#include <unistd.h>

namespace common {

namespace {

// The names are the handler names handed to ReadFormFile together with the form, so renaming a
// handler means changing its string here and in the form file. The table is built once, on the
// first call.
const vcl::TMethodTable<Tfr_ExpressRecClient>& Methods() {
    static const vcl::TMethodTable<Tfr_ExpressRecClient> table{
        {"btnCopyPhoneClick", &Tfr_ExpressRecClient::btnCopyPhoneClick},
        {"btnPastePhoneClick", &Tfr_ExpressRecClient::btnPastePhoneClick},
        {"btnHistoryClick", &Tfr_ExpressRecClient::btnHistoryClick},
        {"cbSearchClick", &Tfr_ExpressRecClient::cbSearchClick},
        {"gridFindDblClick", &Tfr_ExpressRecClient::gridFindDblClick},
        {"StatusBar1Click", &Tfr_ExpressRecClient::StatusBar1Click},
        {"StatusBar1DblClick", &Tfr_ExpressRecClient::StatusBar1DblClick}};
    return table;
}

// The pointer leads into the form's dataset component, so it is valid only while that component
// lives and must not be deleted.
data::TClientDataSet* DataSetOf(vcl::TComponent& root, const char* name) {
    return &vcl::FindAs<vcl::TClientDataSetComponent>(root, name)->DataSet();
}

// Year, month and day without separators are read by SQL Server the same way under any language
// setting. In this format nn stands for minutes, as mm is the month.
std::string Stamp(rtl::TDateTime t) {
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", t);
}

// The last line gets its line break too, so two results can be joined directly, as
// ClientMessageBatch does.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

// A status identifier without braces, upper case.
std::string BareGuid(const std::string& id) {
    // Makes identifiers comparable as plain text: "{ab12}" and "AB12" both become "AB12". Each
    // brace is removed on its own, and an empty string stays empty.
    std::string s = rtl::UpperCase(rtl::Trim(id));
    if (!s.empty() && s.front() == '{') s.erase(0, 1);
    if (!s.empty() && s.back() == '}') s.pop_back();
    return s;
}

// A glyph of the status bar: a small filled picture in one colour.
void AddGlyph(vcl::TImageList& images, vcl::TColor colour) {
    vcl::TBitmap b(16, 16);
    // Fuchsia fills the whole square and is then named as the mask colour, so only the disc
    // between 3 and 13 remains visible.
    b.Canvas().Brush().SetColor(vcl::clFuchsia);
    b.Canvas().FillRect({0, 0, 16, 16});
    b.Canvas().Brush().SetColor(colour);
    b.Canvas().Pen().SetColor(colour);
    b.Canvas().Ellipse(3, 3, 13, 13);
    images.AddMasked(b, vcl::clFuchsia);
}

} // namespace

Tfr_ExpressRecClient::Tfr_ExpressRecClient(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()),
      remoteServer_(ownServer_.get()) {
    // The form file has to be read first: the lookups below find their controls by name in it, and
    // the setters further down write to those controls.
    vcl::ReadFormFile(*this, "Tfr_ExpressRecClient.vfm", Methods());
    pnlEdit = vcl::FindAs<vcl::TPanel>(*this, "pnlEdit");
    lcbDoctor = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "lcbDoctor");
    edClientFio = vcl::FindAs<vcl::TDBEdit>(*this, "edClientFio");
    edClientPhone = vcl::FindAs<vcl::TDBEdit>(*this, "edClientPhone");
    edPetInfo = vcl::FindAs<vcl::TDBEdit>(*this, "edPetInfo");
    deBegDate = vcl::FindAs<vcl::TDBDateTimeEdit>(*this, "deBegDate");
    teBegTime = vcl::FindAs<vcl::TDBDateTimeEdit>(*this, "teBegTime");
    deEndDate = vcl::FindAs<vcl::TDBDateTimeEdit>(*this, "deEndDate");
    teEndTime = vcl::FindAs<vcl::TDBDateTimeEdit>(*this, "teEndTime");
    lcbOperator = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "lcbOperator");
    lcbOperator2 = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "lcbOperator2");
    lcbStatus = vcl::FindAs<vcl::TDBLookupComboBox>(*this, "lcbStatus");
    memoPrim = vcl::FindAs<vcl::TDBMemo>(*this, "memoPrim");
    btnCopyPhone = vcl::FindAs<vcl::TButton>(*this, "btnCopyPhone");
    btnPastePhone = vcl::FindAs<vcl::TButton>(*this, "btnPastePhone");
    btnHistory = vcl::FindAs<vcl::TButton>(*this, "btnHistory");
    lbLastChangeValue = vcl::FindAs<vcl::TLabel>(*this, "lbLastChangeValue");
    lbAuthorValue = vcl::FindAs<vcl::TLabel>(*this, "lbAuthorValue");
    lbNotice = vcl::FindAs<vcl::TLabel>(*this, "lbNotice");
    pcPages = vcl::FindAs<vcl::TPageControl>(*this, "pcPages");
    cbSearch = vcl::FindAs<vcl::TCheckBox>(*this, "cbSearch");
    gridFind = vcl::FindAs<vcl::TDBGridEh>(*this, "gridFind");
    StatusBar1 = vcl::FindAs<vcl::TStatusBar>(*this, "StatusBar1");
    ilExpress = vcl::FindAs<vcl::TImageList>(*this, "ilExpress");
    clExpressInsRec = DataSetOf(*this, "clExpressInsRec");
    cldocSeeDr = DataSetOf(*this, "cldocSeeDr");
    cldocSeeDr2 = DataSetOf(*this, "cldocSeeDr2");
    clspStatusRecord = DataSetOf(*this, "clspStatusRecord");
    clSFfindMe = DataSetOf(*this, "clSFfindMe");
    // The field names are the column aliases of FindClientsSQL; a change on one side has to be
    // repeated on the other.
    for (auto [field, title, width] :
         {std::tuple{"FIO", "ФИО", 208}, {"TEL", "Тел.", 146}, {"Adress", "Адрес", 171}}) {
        auto& c = gridFind->AddColumn(field);
        c.SetTitleCaption(title);
        c.SetWidth(width);
    }
    // the glyphs of the doctor's and the client's panes
    AddGlyph(*ilExpress, vcl::clNavy);
    AddGlyph(*ilExpress, vcl::clGreen);
    // Image numbers follow the order of the AddGlyph calls, 0 for navy and 1 for green, which
    // relies on the list being empty before them.
    StatusBar1->Panel(paneDoctor)->SetImageIndex(0);
    StatusBar1->Panel(paneClient)->SetImageIndex(1);
    edClientPhone->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) { PhoneKeyDown(key); };
    edClientFio->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) { NameKeyDown(key); };

    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    if (form) SetParent(form);
    // Only a plain TForm made as a bare host is resized, untitled and given a tool window border.
    // A form of a derived class keeps its own look and merely becomes the parent.
    if (form && form->ClassName() == "TForm") {
        SizeOwnerForm(10, 20, true);
        form->SetCaption("");
        form->SetBorderStyle(vcl::bsToolWindow);
    }
    SetAlign(vcl::alClient);

    lbNotice->SetCaption("");
    SetTransferMode(false);
    SetWriteKartData(false);
    SetNoticeShown(false);
    worker_ = new TmySQL_Work(this);
    informDoctor_ = false;
    SetInformDoctor(false);
    SetNotifyClient(false);
    sms_ = new TSMSConnect(this);
    telegaPanel_ = new TmkTelegaPanel(this);
    telegaPanel_->SetVisible(false);
    SetRealKart(false);
    LastCheckSQL.Clear();
    // Passing null selects the frame's own connection. This has to follow the creation of worker_,
    // because the setter hands the server on to it.
    SetRemoteServer(nullptr);
}

Tfr_ExpressRecClient::~Tfr_ExpressRecClient() {
    Destroying();
}

// ---- setters

void Tfr_ExpressRecClient::SetInformDoctor(bool v) {
    // The flag and its pane change together here. Writing the field alone would leave the status
    // bar showing the old state.
    informDoctor_ = v;
    auto* pane = StatusBar1->Panel(paneSMS);
    pane->SetText(v ? "Информирование врача Вкл" : "Информирование врача Выкл");
    pane->SetColor(v ? kInformOnColor : kInformOffColor);
}

void Tfr_ExpressRecClient::SetNotifyDoctor(bool v) {
    notifyDoctor_ = v;
    StatusBar1->Panel(paneDoctor)->SetText(v ? "Врачу Вкл" : "Врачу Выкл");
}

void Tfr_ExpressRecClient::SetNotifyClient(bool v) {
    notifyClient_ = v;
    StatusBar1->Panel(paneClient)->SetText(v ? "Клиенту Вкл" : "Клиенту Выкл");
}

void Tfr_ExpressRecClient::SetNoticeShown(bool v) {
    noticeShown_ = v;
    lbNotice->SetVisible(v);
}

void Tfr_ExpressRecClient::SetRealKart(bool v) {
    isRealKart_ = v;
    UpdateClientEditors();
}

void Tfr_ExpressRecClient::SetTransferMode(bool v) {
    // The flag is stored outside Quietly, so it holds even if updating the controls fails.
    // Transfer mode opens the doctor list and locks the client's texts.
    transferMode_ = v;
    Quietly([&] {
        lcbDoctor->SetEnabled(v);
        UpdateClientEditors();
    });
}

// The client's texts are editable only for a record without a card and outside a transfer (reading a
// transferred record must not unlock them again).
void Tfr_ExpressRecClient::UpdateClientEditors() {
    const bool editable = !isRealKart_ && !transferMode_;
    edClientFio->SetEnabled(editable);
    edClientPhone->SetEnabled(editable);
    edPetInfo->SetEnabled(editable);
    btnPastePhone->SetEnabled(!isRealKart_);
}

void Tfr_ExpressRecClient::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // remoteServer_ is never left null, since null means a return to the own connection. Only
    // worker_ is told here; the SMS and Telegram helpers receive the current server just before
    // they are used.
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

// ---- small operations

void Tfr_ExpressRecClient::ShowNotice(const std::string& text) {
    lbNotice->SetCaption(text);
    SetNoticeShown(true);
}

// Takes the login name of the session and, if there is none, the USER variable. The result may
// still be empty, when neither source gives a name.
std::string Tfr_ExpressRecClient::GetWindowsUserName() {
    char buffer[254] = {};
    std::string name;
    // One byte less than the buffer is offered, so the zero-filled last byte always ends the
    // string.
    if (getlogin_r(buffer, sizeof buffer - 1) == 0) name = buffer;
    if (name.empty())
        if (const char* user = std::getenv("USER")) name = user;
    // Matters only for USER, as a name from the buffer is already shorter.
    if (name.size() > 253) name.resize(253);
    return name;
}

// Produces the text of a field's value ready to be placed in a statement: strings quoted, times
// quoted as Stamp writes them, numbers bare, booleans as 1 or 0.
std::string Tfr_ExpressRecClient::FieldToSQLLiteral(const data::TField& field) {
    using data::TFieldType;
    // Tested before the type, so a null string becomes NULL and not an empty quoted string.
    if (field.IsNull()) return "NULL";
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftGuid:
    case TFieldType::ftUnknown:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
        return TmySQL_Work::Quoted(field.AsString());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        return std::to_string(field.AsLargeInt());
    case TFieldType::ftBoolean:
        return field.AsBoolean() ? "1" : "0";
    case TFieldType::ftFloat: {
        char buffer[64];
        // to_chars writes the shortest text that reads back as the same number, with a decimal
        // point whatever the locale; 64 bytes are more than enough for a double.
        auto res = std::to_chars(buffer, buffer + sizeof buffer, field.AsFloat());
        return std::string(buffer, res.ptr);
    }
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return field.AsCurrency().ToString();
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return "'" + Stamp(field.AsDateTime()) + "'";
    default:
        // Types not listed above give an empty string and not NULL, so a caller can tell them from
        // a null field.
        return "";
    }
}

// Field values may be assigned only in these two states, so methods that write to the record ask
// here first. SearchByPhone then calls Edit, while PastePhone and gridFindDblClick simply give up.
bool Tfr_ExpressRecClient::Editing() const {
    auto s = clExpressInsRec->State();
    return s == data::TDataSetState::dsInsert || s == data::TDataSetState::dsEdit;
}

// ---- checks

std::string Tfr_ExpressRecClient::CrossTimeBatch(const std::string& idrrr, const std::string& clinic,
                                                 int doctor, rtl::TDateTime begin, rtl::TDateTime end) {
    // The procedure returns its answer in an output variable, so the closing select is needed to
    // turn it into a row that a dataset can read. The column name isCross is the one
    // CheckCrossTime looks for.
    return Lines(
        {"declare @self_idRecord uniqueidentifier;", "declare @idglobal_Clinic uniqueidentifier;",
         "declare @idDoctor int;", "declare @dtReg1_beg datetime;", "declare @dtReg1_end datetime;",
         "declare @isCross bit;", "set @self_idRecord=" + TmySQL_Work::Quoted(idrrr) + ";",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(clinic) + ";",
         "set @idDoctor=" + std::to_string(doctor) + ";", "set @dtReg1_beg='" + Stamp(begin) + "';",
         "set @dtReg1_end='" + Stamp(end) + "';",
         "exec dbo.prsys_raspisanie_CheckCrossTime @self_idRecord,@idglobal_Clinic,@idDoctor,@dtReg1_beg, "
         "@dtReg1_end,@isCross=@isCross output;",
         "select @isCross as isCross;"});
}

std::string Tfr_ExpressRecClient::WorkTimeBatch(const std::string& clinic, int doctor, rtl::TDateTime begin,
                                                rtl::TDateTime end) {
    // Built like CrossTimeBatch but without a record identifier: only the clinic, the doctor and
    // the interval go to the procedure. CheckDoctorWorkTime reads the answer by the name
    // isWorkTimeDoctor.
    return Lines(
        {"declare @idglobal_clinic uniqueidentifier;", "declare @idDoctor int;", "declare @dtbeg datetime;",
         "declare @dtend datetime;", "declare @isWorkTimeDoctor bit;",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(clinic) + ";",
         "set @idDoctor=" + std::to_string(doctor) + ";", "set @dtbeg='" + Stamp(begin) + "';",
         "set @dtend='" + Stamp(end) + "';",
         "exec dbo.prsys_raspisanie_CheckWorkTimeofDoctorForRecord @idglobal_clinic,@idDoctor,@dtbeg,@dtend,"
         "@isWorkTimeDoctor=@isWorkTimeDoctor output;",
         "select @isWorkTimeDoctor as isWorkTimeDoctor;"});
}

// Returns true when the time is free. The interval is shortened by 3 seconds at both ends, so
// 10:00 to 10:30 is asked as 10:00:03 to 10:29:57 and shares no moment with a record that ends at
// 10:00 or starts at 10:30.
bool Tfr_ExpressRecClient::CheckCrossTime() {
    auto& r = *clExpressInsRec;
    const std::string batch = CrossTimeBatch(
        r.FieldByName("idrrr").AsString(), r.FieldByName("idglobal_clinic").AsString(),
        r.FieldByName("IDDoctor").AsInteger(), rtl::IncSecond(r.FieldByName("DTBEG").AsDateTime(), 3),
        rtl::IncSecond(r.FieldByName("DTEND").AsDateTime(), -3));
    // Kept before the query runs, so the text is there even after a failure; ShowRecordHistory
    // copies it to the clipboard.
    LastCheckSQL.SetText(batch);
    data::TClientDataSet ds;
    worker_->OpenQuery(batch, "dscgdgfdxz", ds);
    if (worker_->ErrorCount() > 0) {
        worker_->ShowErrors();
        // A failed query counts as a crossing, so the caller is not told that the time is free
        // without an answer.
        return false;
    }
    // Starts as true for the same reason: if reading the field throws, Quietly swallows the error
    // and the time is reported as taken.
    bool crossing = true;
    Quietly([&] { crossing = ds.FieldByName("isCross").AsBoolean(); });
    return !crossing;
}

// Gives 1 for working time, 0 for time outside it and -1 when there is no answer. Callers must
// test for -1 separately, as it would count as true in a plain condition. Unlike CheckCrossTime,
// it shows no error dialog.
int Tfr_ExpressRecClient::CheckDoctorWorkTime() {
    auto& r = *clExpressInsRec;
    const std::string batch =
        WorkTimeBatch(r.FieldByName("idglobal_clinic").AsString(), r.FieldByName("IDDoctor").AsInteger(),
                      rtl::IncSecond(r.FieldByName("DTBEG").AsDateTime(), 3),
                      rtl::IncSecond(r.FieldByName("DTEND").AsDateTime(), -3));
    data::TClientDataSet ds;
    worker_->OpenQuery(batch, "dscjhsbgfxz", ds);
    if (worker_->ErrorCount() > 0) return -1;
    int result = -1;
    Quietly([&] { result = ds.FieldByName("isWorkTimeDoctor").AsBoolean() ? 1 : 0; });
    return result;
}

// ---- the doctor's notifications

std::string Tfr_ExpressRecClient::DoctorNoticeBatch(int operation, const std::string& recordId,
                                                    bool telegram) {
    // The two channels select different columns: code, phone, text for SMS, and code, text,
    // Telegram flag, user for Telegram. The columns have no names, so ReadDoctorNotice takes them
    // by position and both orders must be changed together.
    return Lines(
        {"declare @idOperation int;", "declare @idRecord uniqueidentifier;", "declare @ErrorCode int;",
         "declare @Mobnomber nvarchar(50);", "declare @textSend nvarchar(max);", "declare @isHaveTelega bit;",
         "declare @idTelegrammUser nvarchar(150);", "set @idOperation=" + std::to_string(operation) + ";",
         "set @idRecord=" + TmySQL_Work::Quoted(recordId) + ";", "set @ErrorCode=-1;",
         std::string(
             "exec dbo.prsys_sms_raspisanie_SendToDoctor @idOperation,@idRecord,@ErrorCode=@ErrorCode "
             "output,@Mobnomber=@Mobnomber output,@textSend=@textSend output,@isHaveTelega="
             "@isHaveTelega output,@idTelegrammUser=@idTelegrammUser output") +
             (telegram ? ";" : ""),
         telegram ? "select @ErrorCode,@textSend, @isHaveTelega, @idTelegrammUser;"
                  : "select @ErrorCode,@Mobnomber,@textSend;"});
}

TDoctorNotice Tfr_ExpressRecClient::ReadDoctorNotice(int operation, const std::string& recordId,
                                                     bool telegram) {
    TDoctorNotice notice;
    // Runs on the SMS component's own worker, not on worker_, which is why both callers set the
    // server of sms_ first.
    auto& worker = sms_->Worker();
    data::TClientDataSet ds;
    worker.OpenQuery(DoctorNoticeBatch(operation, recordId, telegram), "dsclprsmssend1", ds);
    worker.ShowErrors();
    Quietly([&] {
        if (!ds.Active() || ds.IsEmpty()) return;
        // A null code becomes -1, for which the delivery methods neither send nor warn.
        notice.ErrorCode = ds.Fields()[0].IsNull() ? -1 : ds.Fields()[0].AsInteger();
        if (telegram) {
            notice.Text = ds.Fields()[1].AsString();
            notice.HasTelegram = !ds.Fields()[2].IsNull() && ds.Fields()[2].AsBoolean();
            notice.TelegramUser = ds.Fields()[3].AsString();
        } else {
            notice.Phone = ds.Fields()[1].AsString();
            notice.Text = ds.Fields()[2].AsString();
        }
        // Set last on purpose of order: an empty result or an error halfway leaves it false, and
        // the delivery methods then do nothing with a half-filled notice.
        notice.Read = true;
    });
    return notice;
}

// Only reads the text and the phone; nothing is sent until DeliverSMSToDoctor gets the result, so
// a caller can do other work between the two steps.
TDoctorNotice Tfr_ExpressRecClient::ReadSMSForDoctor(int operation, const std::string& recordId) {
    sms_->SetRemoteServer(remoteServer_);
    sms_->PrepearData();
    return ReadDoctorNotice(operation, recordId, false);
}

// Code 0 sends, code 100 tells the operator that the doctor has no mobile number, and other codes
// end without a message.
void Tfr_ExpressRecClient::DeliverSMSToDoctor(const TDoctorNotice& notice) {
    if (!notice.Read) return;
    if (notice.ErrorCode == 0) {
        sms_->Phone = notice.Phone;
        sms_->MessageText = notice.Text;
        sms_->ClientId = "-";
        std::string reply;
        // The gateway's reply is not looked at, and a failure to send is swallowed by Quietly, so
        // the caller cannot tell whether the SMS went out.
        Quietly([&] { sms_->SendMessageToDoctorWriteInRaspisanieVersion1(reply); });
    } else if (notice.ErrorCode == 100) {
        vcl::MessageDlg("SMS не отправлено, так как у врача нет мобильного номера!", vcl::mtError, vcl::mbOK);
    }
}

TDoctorNotice Tfr_ExpressRecClient::ReadTelegramForDoctor(int operation, const std::string& recordId) {
    sms_->SetRemoteServer(remoteServer_);
    return ReadDoctorNotice(operation, recordId, true);
}

void Tfr_ExpressRecClient::DeliverTelegramToDoctor(const TDoctorNotice& notice) {
    if (!notice.Read) return;
    // Code 0 alone is not enough: a doctor without Telegram is passed over without a warning, as
    // the dialog below belongs to code 100.
    if (notice.ErrorCode == 0 && notice.HasTelegram) {
        // a bot or network failure is silent, as every other failure of a notification
        Quietly([&] {
            // The bot gets its server here because SetRemoteServer passes a new one to worker_
            // only. Recipient and text must be in place before SendMessage, which takes no
            // arguments.
            telegaPanel_->Bot().SetRemoteServer(remoteServer_);
            telegaPanel_->CheckBot();
            telegaPanel_->ChatId = notice.TelegramUser;
            telegaPanel_->SetMessageText(notice.Text);
            telegaPanel_->SendMessage();
        });
    } else if (notice.ErrorCode == 100) {
        vcl::MessageDlg("Сообщение не отправлено, так как у врача нет мобильного номера!", vcl::mtError,
                        vcl::mbOK);
    }
}

void Tfr_ExpressRecClient::SendSMSToDoctor(int operation, const std::string& recordId) {
    // Reads and delivers in one go, for callers with nothing to do in between.
    DeliverSMSToDoctor(ReadSMSForDoctor(operation, recordId));
}

void Tfr_ExpressRecClient::SendTelegramToDoctor(int operation, const std::string& recordId) {
    DeliverTelegramToDoctor(ReadTelegramForDoctor(operation, recordId));
}

std::string Tfr_ExpressRecClient::SubscribersBatch(int operation, const std::string& recordId) {
    // The batch ends with the procedure call and selects nothing itself, so SendToSubscribers runs
    // it with ExecSQL and not as a query.
    return Lines({"declare @idOperation int;", "declare @idRecord uniqueidentifier;",
                  "set @idOperation=" + std::to_string(operation) + ";",
                  "set @idRecord=" + TmySQL_Work::Quoted(recordId) + ";",
                  "exec [dbo].[prsys_telegram_raspisanie_SendMessagesSubscribers] @idOperation,@idRecord;"});
}

void Tfr_ExpressRecClient::SendToSubscribers(int operation, const std::string& recordId) {
    worker_->ExecSQL(SubscribersBatch(operation, recordId));
    worker_->ShowErrors();
}

// ---- the client's message

std::string Tfr_ExpressRecClient::ClientMessageDeclarations(int kind, const std::string& clinic,
                                                            const std::string& recordId) {
    // Has to stand in front of ClientMessageExec in the same batch, since T-SQL variables exist
    // only within the batch that declares them.
    return Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idrrr uniqueidentifier;",
                  "declare @ErrCode int;", "declare @idMessage uniqueidentifier;",
                  "declare @MessageText nvarchar(max);", "declare @Phone nvarchar(50);",
                  "declare @idKindMessage int;", "set @idKindMessage=" + std::to_string(kind) + ";",
                  "set @idglobal_Clinic=" + TmySQL_Work::Quoted(clinic) + ";",
                  "set @idrrr=" + TmySQL_Work::Quoted(recordId) + ";"});
}

std::string Tfr_ExpressRecClient::ClientMessageExec() {
    return Lines({"exec dbo.prsys_SaveMessageInTable_mkkvo_messages @idglobal_Clinic,@idrrr,@idKindMessage,"
                  "@ErrCode=@ErrCode output, @idMessage=@idMessage output, @MessageText=@MessageText output, "
                  "@Phone=@Phone output;"});
}

std::string Tfr_ExpressRecClient::ClientMessageBatch(int kind, const std::string& clinic,
                                                     const std::string& recordId) {
    // Here the columns are named, because QueueClientMessage reads them by name and not by
    // position.
    return ClientMessageDeclarations(kind, clinic, recordId) + ClientMessageExec() +
           Lines({"select @ErrCode as ErrCode, @idMessage as idMessage, @MessageText as MessageText, @Phone "
                  "as Phone;"});
}

// Has the database store the message and return its phone and text, then passes these to the
// gateway. True means that the procedure answered with code 0; a refusal by the gateway is shown
// by SendClientMessage and does not change the result.
bool Tfr_ExpressRecClient::QueueClientMessage(int kind, const std::string& recordId) {
    data::TClientDataSet ds;
    worker_->OpenQuery(ClientMessageBatch(kind, worker_->GetClinicID(), recordId), "dscdfvfdv", ds);
    worker_->ShowErrors();
    if (worker_->ErrorCount() != 0) return false;
    // Stays -1 if the result has no readable code, so an unreadable answer counts as a failure and
    // nothing is sent.
    int code = -1;
    std::string phone, text;
    Quietly([&] {
        code = ds.FieldByName("ErrCode").IsNull() ? -1 : ds.FieldByName("ErrCode").AsInteger();
        phone = ds.FieldByName("Phone").AsString();
        text = ds.FieldByName("MessageText").AsString();
    });
    if (code != 0) return false;
    SendClientMessage(phone, text);
    return true;
}

void Tfr_ExpressRecClient::SendClientMessage(const std::string& phone, const std::string& text) {
    // The gateway object belongs to the Telegram panel and is used again for later messages, so
    // phone and body are both set anew each time.
    auto& gateway = telegaPanel_->Messenger();
    gateway.SetPhone(phone);
    gateway.SetBody(text);
    try {
        gateway.SendMessage();
    } catch (const rtl::Exception& e) {
        // the message is queued in the database; the operator learns that the gateway refused it
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

// ---- the status pane

void Tfr_ExpressRecClient::ShowRecordStatus() {
    std::string id;
    Quietly([&] { id = clExpressInsRec->FieldByName("id_recordstatus").AsString(); });
    // Both sides are compared in bare form, because identifiers may differ in braces and letter
    // case. An identifier that matches none of the three constants leaves the pane's text and
    // colour as they were.
    const std::string bare = BareGuid(id);
    auto* pane = StatusBar1->Panel(paneStatus);
    if (bare == BareGuid(kStatusUndefined) || bare == BareGuid(kStatusPreliminary)) {
        pane->SetText("Предварительная запись");
        pane->SetColor(kPreliminaryColor);
    } else if (bare == BareGuid(kStatusConfirmed)) {
        pane->SetText("Запись подтверждена клиентом");
        pane->SetColor(kConfirmedColor);
    }
}

// ---- searches

void Tfr_ExpressRecClient::RunModal(vcl::TForm& form) {
    // RunModalForm, when set, takes the place of ShowModal. It must leave a modal result in the
    // form, since SearchByPhone goes on only after mrOk.
    if (RunModalForm)
        RunModalForm(form);
    else
        form.ShowModal();
}

// Lets the operator choose a client card by the phone in the editor and binds the record to it.
// Any result but mrOk leaves the record untouched.
void Tfr_ExpressRecClient::SearchByPhone() {
    vcl::TForm form(nullptr);
    form.SetName("frmResultOfSearch");
    // The list is owned by the form on the stack and goes with it, so its values have to be
    // fetched before this method returns.
    auto* list = new Tmkrt_ResultOfSearch(&form);
    list->SetListCaption("Результат поиска по номеру телефона");
    list->RemoteServer = remoteServer_;
    list->SQLWork->SetRemoteServer(remoteServer_);
    list->SetPhoneAndSearch(edClientPhone->Text());
    list->LoadData();
    form.SetPosition(vcl::poMainFormCenter);
    RunModal(form);
    if (form.ModalResult() != vcl::mrOk) return;
    SetRealKart(true);
    SetClientFio(list->GetClientFio());
    SetIdGlobalClinicKart(list->GetIdGlobalClinic());
    SetPetInfo(list->GetPetInfo());
    SetIdKart(list->GetIdKart());
    // The frame's own properties are already set above, so they hold even if a write here fails.
    // Quietly ends the block at the first error, and the fields after it then keep their old
    // values.
    Quietly([&] {
        auto& r = *clExpressInsRec;
        // A new record stays in insert state; only a record that is merely being viewed is
        // switched to editing.
        if (!Editing()) r.Edit();
        r.FieldByName("client_fio").SetAsString(ClientFio());
        r.FieldByName("pet_info").SetAsString(PetInfo());
        r.FieldByName("isRealKart").SetAsBoolean(true);
        r.FieldByName("idKart").SetAsString(IdKart());
        // An empty clinic is skipped, so the field keeps the value it had and does not receive an
        // empty string.
        if (!IdGlobalClinicKart().empty())
            r.FieldByName("idglobal_clinic_Kart").SetAsString(IdGlobalClinicKart());
    });
}

// Builds the client search from whichever of the two texts is filled, joined with "and" if both
// are. Spaces become wildcards, so "ab cd" is searched as '%ab%cd%' and finds both parts in this
// order with anything between them.
std::string Tfr_ExpressRecClient::FindClientsSQL(const std::string& name, const std::string& phone) {
    std::vector<std::string> conditions;
    auto wild = [](std::string text) {
        for (char& c : text)
            if (c == ' ') c = '%';
        return text;
    };
    // the typed text goes in as a literal: '%' + text + '%' with single quotes doubled
    if (!name.empty())
        conditions.push_back("dbo.fn_getClientFio(ID_Client) like " +
                             TmySQL_Work::Quoted("%" + wild(name) + "%"));
    if (!phone.empty())
        conditions.push_back("dbo.fn_getphones(ID_Client) like " +
                             TmySQL_Work::Quoted("%" + wild(phone) + "%"));
    // Without a condition the statement would list the whole table, so an empty string tells the
    // caller not to search.
    if (conditions.empty()) return "";
    std::string where;
    for (std::size_t i = 0; i < conditions.size(); ++i)
        where += (i ? " and " : "") + conditions[i];
    // FIO, Adress and TEL feed the grid's columns. Tel_sot and ID_CLIENT are not shown but are
    // needed by gridFindDblClick.
    return Lines({" select dbo.fn_getClientFio(ID_Client) as FIO, ",
                  " dbo.fn_getadress(ID_Client) as Adress, dbo.fn_getphones(ID_Client) as TEL, Tel_sot,  ",
                  " ID_CLIENT from Clients ", " where " + where, " order by FIO  "});
}

void Tfr_ExpressRecClient::FindClientsByNameAndPhone() {
    const std::string sql = FindClientsSQL(edClientFio->Text(), edClientPhone->Text());
    // Closed before the test, so Enter with both editors empty clears the earlier results.
    clSFfindMe->Close();
    if (sql.empty()) return;
    worker_->MakeProvider("clSFfindMe");
    clSFfindMe->SetRemoteServer(remoteServer_);
    // This is the name given to MakeProvider with "ds" in front; keep the two strings in step.
    clSFfindMe->SetProviderName("dsclSFfindMe");
    clSFfindMe->SetCommandText(sql);
    try {
        clSFfindMe->Open();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

void Tfr_ExpressRecClient::gridFindDblClick(vcl::TObject*) {
    if (!clSFfindMe->Active() || clSFfindMe->IsEmpty() || clSFfindMe->FieldByName("ID_CLIENT").IsNull())
        return;
    // Unlike SearchByPhone, this does not start editing by itself; a double click on a record that
    // is only viewed has no effect.
    if (!Editing()) return;
    // Copies only the name and the mobile number. The card fields are not touched, so the client's
    // texts remain as editable as before.
    clExpressInsRec->FieldByName("client_fio").SetAsString(clSFfindMe->FieldByName("FIO").AsString());
    clExpressInsRec->FieldByName("client_phone").SetAsString(clSFfindMe->FieldByName("Tel_sot").AsString());
}

void Tfr_ExpressRecClient::cbSearchClick(vcl::TObject*) {
    // The same box also decides whether Enter in the name editor starts a search, see NameKeyDown.
    gridFind->SetVisible(cbSearch->Checked());
}

void Tfr_ExpressRecClient::PhoneKeyDown(int& key) {
    // Enter searches by phone whatever the state of the search box, while the name editor needs it
    // checked. The key is not cleared, so it is processed further as usual.
    if (key == vcl::VK_RETURN) SearchByPhone();
}

void Tfr_ExpressRecClient::NameKeyDown(int& key) {
    if (key == vcl::VK_RETURN && cbSearch->Checked()) FindClientsByNameAndPhone();
}

// ---- phone, histories

void Tfr_ExpressRecClient::PastePhone() {
    // A record bound to a card keeps its phone, and outside editing the field could not be
    // written; in both cases the search is not started either.
    if (!Editing() || IsRealKart()) return;
    clExpressInsRec->FieldByName("client_phone").SetAsString(vcl::Clipboard().AsText());
    // The search takes its number from the phone editor and not from an argument, so the pasted
    // text has to be written first.
    SearchByPhone();
}

void Tfr_ExpressRecClient::CopyPhone() {
    vcl::Clipboard().SetAsText(clExpressInsRec->FieldByName("client_phone").AsString());
    vcl::ShowMessage("Номер скопирован в буфер");
}

void Tfr_ExpressRecClient::btnCopyPhoneClick(vcl::TObject*) {
    CopyPhone();
}

void Tfr_ExpressRecClient::btnPastePhoneClick(vcl::TObject*) {
    PastePhone();
}

void Tfr_ExpressRecClient::btnHistoryClick(vcl::TObject*) {
    ShowRecordHistory();
}

void Tfr_ExpressRecClient::ShowRecordHistory() {
    vcl::TForm form(nullptr);
    form.SetName("frmRecordHistory");
    form.SetCaption("История записи на прием");
    auto* list = new Tmkrt_RecordHistory(&form);
    list->SetListCaption("История записи на прием");
    list->RemoteServer = remoteServer_;
    list->SQLWork->SetRemoteServer(remoteServer_);
    list->IdRecord = RecordId;
    list->LoadData();
    form.SetPosition(vcl::poMainFormCenter);
    RunModal(form);
    // When the window closes, the clipboard is replaced by the batch of the last crossing check.
    // It is empty text if CheckCrossTime has not run since the frame was created.
    vcl::Clipboard().SetAsText(LastCheckSQL.Text());
}

void Tfr_ExpressRecClient::ShowMessageHistory() {
    vcl::TForm form(nullptr);
    form.SetName("frmMessageHistory");
    form.SetCaption("История сообщений по записи на прием");
    auto* list = new Tmkrt_MessageHistory(&form);
    list->RemoteServer = remoteServer_;
    list->SQLWork->SetRemoteServer(remoteServer_);
    // RecordId must already be set, as the list is loaded for this one record. Unlike
    // ShowRecordHistory, the clipboard is left alone.
    list->IdRecord = RecordId;
    list->LoadData();
    form.SetPosition(vcl::poMainFormCenter);
    RunModal(form);
}

void Tfr_ExpressRecClient::StatusBar1Click(vcl::TObject*) {
    if (StatusBar1->ClickedPanel() == paneMessages) ShowMessageHistory();
}

void Tfr_ExpressRecClient::StatusBar1DblClick(vcl::TObject*) {
    // Only the client's pane switches on a double click; the doctor's panes show their state but
    // do not react here.
    if (StatusBar1->ClickedPanel() == paneClient) SetNotifyClient(!NotifyClient());
}

} // namespace common
