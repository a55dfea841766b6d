// The Telegram Bot API client, its database access, the bot information and the message panel.

#include "common/foundation/TelegramBot.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/TmkHistoryLogs.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebTls.h"

#include "data/TClientDataSet.h"
#include "net/TIdHTTP.h"
#include "remote/Connections.h"
#include "rtl/Base64.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

// ---------------------------------------------------------------- TmkQueryBaseTelegram

TmkQueryBaseTelegram::TmkQueryBaseTelegram(vcl::TComponent* owner)
    : vcl::TComponent(owner), worker_(new TmySQL_Work(this)) {}
TmkQueryBaseTelegram::~TmkQueryBaseTelegram() { Destroying(); }

void TmkQueryBaseTelegram::SetSilent(bool value) { silent_ = value; }
void TmkQueryBaseTelegram::SetErrorCount(int value) { errorCount_ = value; }

// Failures are counted, not raised, so the caller must read ErrorCount afterwards. A missing
// connection counts as one; otherwise asking for AppServer forces the connection to open now.
void TmkQueryBaseTelegram::Connect() {
    if (!connection_) {
        SetErrorCount(errorCount_ + 1);
        return;
    }
    try {
        connection_->AppServer();
    } catch (const rtl::Exception&) {
        SetErrorCount(errorCount_ + 1);
    }
}

void TmkQueryBaseTelegram::OpenQuery(const std::string& sql, data::TClientDataSet& query) {
    try {
        worker_->SetRemoteServer(connection_);
        // The provider is made under "clTelegaBot" and addressed below with "ds" in front, so the
        // two names must change together. The dataset is closed before its connection and command
        // are replaced.
        worker_->MakeProvider("clTelegaBot");
        query.Close();
        query.SetRemoteServer(connection_);
        query.SetProviderName("dsclTelegaBot");
        query.SetCommandText(sql);
        query.Open();
    } catch (const rtl::Exception& e) {
        // Unless silent, the user sees the error and may copy the statement to the clipboard with
        // Yes. The exception goes on to the caller either way.
        if (!silent_ && vcl::MessageDlg("Ошибка " + e.Message(), vcl::mtError, vcl::mbYesNo) == vcl::mrYes)
            vcl::Clipboard().SetAsText(sql);
        throw;
    }
}

// ---------------------------------------------------------------- TmkBotProperties

TmkBotProperties::TmkBotProperties(vcl::TComponent* owner) : vcl::TComponent(owner), worker_(new TmySQL_Work(this)) {}
TmkBotProperties::~TmkBotProperties() { Destroying(); }

std::string TmkBotProperties::BotInfoBatch(const std::string& replyJson) {
    // The reply travels as Base64, so quotes and line breaks in the JSON cannot disturb the SQL
    // literal.
    return TmySQL_Work::Lines({"declare @json_In_base64 nvarchar(max);",
                               "set @json_In_base64=" + TmySQL_Work::Quoted(ReplyToBase64(replyJson)) + ";",
                               "exec dbo.prsys_telega_AboutBot @json_In_base64;"});
}

void TmkBotProperties::SaveBotInfo(const std::string& replyJson) {
    // Old errors are cleared first, so the flag set below speaks for this reply alone.
    worker_->Errors().Clear();
    worker_->ExecSQL(BotInfoBatch(replyJson));
    botInfoStored_ = worker_->ErrorCount() == 0;
}

// ---------------------------------------------------------------- TmknewTelega

TmknewTelega::TmknewTelega(vcl::TComponent* owner)
    : vcl::TComponent(owner), log_(new TmkHistoryLogs(this)), botProperties_(new TmkBotProperties(this)) {
    // Defaults for a bot used on its own; TmkTelegaPanel sets another folder text and file name
    // for its bot.
    log_->Folder = "c:\\corvalt\\logs\\";
    log_->FileName = "telegramBot.log";
    log_->AutoSave = true;
}

TmknewTelega::~TmknewTelega() { Destroying(); }

void TmknewTelega::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    // The bot information has a worker of its own, which needs the same connection for SaveBotInfo
    // to reach the database.
    botProperties_->Worker().SetRemoteServer(server);
}

// Loads ApiKey and BotUrl from the database and reports success. Failures are logged and give
// false instead of an exception, so GetMe can simply stop.
bool TmknewTelega::prsys_ReadParametrsOfBot() {
    // Lives on the stack with no owner, so it is freed once, when the method returns.
    TmkQueryBaseTelegram base(nullptr);
    base.SetConnection(remoteServer_);
    base.Connect();
    if (base.ErrorCount() != 0) {
        log_->AddLog(kNoParametersLine);
        log_->SaveLog();
        return false;
    }
    try {
        data::TClientDataSet query;
        try {
            base.OpenQuery("exec  dbo.prsys_cf_getParametrsOfBot;", query);
        } catch (const rtl::Exception& e) {
            log_->AddLog("Ошибка : " + e.Message());
            log_->SaveLog();
            return false;
        }
        // No row means no settings are stored: the result is false without a log line, and the
        // earlier key and address stay.
        if (query.IsEmpty()) return false;
        ApiKey = query.FieldByName("apiKey").AsString();
        BotUrl = query.FieldByName("urla").AsString();
        return true;
    } catch (const rtl::Exception& e) {
        // Reached when the query opened but its result could not be read, for instance because a
        // column is absent.
        log_->AddLog("Ошибка в процедуре prsys_ReadParametrsOfBot() :-> " + e.Message());
        log_->SaveLog();
        return false;
    }
}

// Works byte by byte: a space becomes %20, "&" becomes %26, and a letter of two UTF-8 bytes such
// as D0 AF becomes %D0%AF. Without this, an ampersand in a message would start a new parameter.
std::string TmknewTelega::UrlEncode(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // The unsigned value matters: a negative char shifted right would index outside the hex
        // table.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

namespace {
void PrepareClient(net::TIdHTTP& http, const std::string& token) {
    // Certificate trust is set before any request is made. The token is part of every address, so
    // the client is told to treat it as a secret.
    ApplyTlsTrust(http);
    http.AddSecret(token);
}
} // namespace

// Fetches the bot's description and stores it. The key and address are read anew first, and
// without them no request is made.
void TmknewTelega::GetMe() {
    if (!prsys_ReadParametrsOfBot()) return;
    net::TIdHTTP http;
    PrepareClient(http, ApiKey);
    log_->AddLog("Старт запроса");
    // Saved before the request, so the log shows the start even when the request raises.
    log_->SaveLog();
    responseLines_.Clear();
    // The parts are joined with no separator, so BotUrl must end exactly where the key begins.
    const std::string body = DecodeReplyText(http.Get(BotUrl + ApiKey + "/GetMe"), http.Response().ContentType);
    responseLines_.SetText(body);
    log_->AddLog(body);
    log_->SaveLog();
    botProperties_->SaveBotInfo(body);
}

// Uses ApiKey and BotUrl as they stand and does not read them, so they must be loaded beforehand,
// for example by GetMe.
void TmknewTelega::SendMessage(const std::string& chatId, const std::string& message) {
    net::TIdHTTP http;
    PrepareClient(http, ApiKey);
    log_->AddLog("Старт запроса SendMessage");
    log_->SaveLog();
    responseLines_.Clear();
    // Both values are encoded because they are free text inside the address. The message is
    // declared as HTML, which is what makes the panel's bold signature work.
    const std::string url = BotUrl + ApiKey + "/sendMessage?chat_id=" + UrlEncode(chatId) +
                            "&text=" + UrlEncode(message) + "&parse_mode=html";
    const std::string body = DecodeReplyText(http.Get(url), http.Response().ContentType);
    responseLines_.SetText(body);
    log_->AddLog("Отработка /sendMessage");
    log_->AddLog(body);
    log_->SaveLog();
}

// ---------------------------------------------------------------- Tfr_telega_SendMessage

Tfr_telega_SendMessage::Tfr_telega_SendMessage(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Creates the controls that the lookups below find by name, so it must come first.
    vcl::ReadFormFile(*this, "TelegaSendMessage.vfm");
    Label1 = vcl::FindAs<vcl::TLabel>(*this, "Label1");
    RzMemo1 = vcl::FindAs<vcl::TRzMemo>(*this, "RzMemo1");
}

Tfr_telega_SendMessage::~Tfr_telega_SendMessage() { Destroying(); }

// ---------------------------------------------------------------- TmkTelegaPanel

TmkTelegaPanel::TmkTelegaPanel(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    messageFrame_ = new Tfr_telega_SendMessage(this);
    messageFrame_->SetParent(this);
    // The size is taken from the frame before it is aligned to the panel; the extra 50 leaves room
    // for the buttons switched on below.
    SetPanelSize(messageFrame_->Width(), messageFrame_->Height() + 50);
    messageFrame_->SetAlign(vcl::alClient);
    SetShowButtons(true);
    bot_ = new TmknewTelega(this);
    bot_->Log().Folder = "c:\\corvalt\\logs";
    bot_->Log().FileName = "TestTelegaMy";
    worker_ = new TmySQL_Work(this);
    mode_ = 1;
    messenger_ = new Tmknew_ParloAPI(this);
}

TmkTelegaPanel::~TmkTelegaPanel() { Destroying(); }

void TmkTelegaPanel::SetMode(int value) { mode_ = value; }

// Besides testing the bot, this loads the key and address that a later SendMessage uses.
void TmkTelegaPanel::CheckBot() { bot_->GetMe(); }

void TmkTelegaPanel::SetMessageText(const std::string& text) {
    // The text is kept even if the memo refuses it.
    messageText_ = text;
    try {
        messageFrame_->RzMemo1->SetText(text);
    } catch (const rtl::Exception&) {
    }
}

void TmkTelegaPanel::SendMessage() {
    // The memo is the source, not messageText_, so edits made by the user are what is sent.
    std::string text = messageFrame_->RzMemo1->Text();
    if (AddSignature) text += "<b>" + Signature + "</b>";
    bot_->SendMessage(ChatId, text);
    // Cleared only after sending returns; if it raises, the text stays for another try.
    messageFrame_->RzMemo1->Lines().Clear();
}

void TmkTelegaPanel::DoOk() {
    // Sending comes first: an exception here skips the base class's handling of OK.
    SendMessage();
    TmkS_CustomFormPanel::DoOk();
}

} // namespace common
