#pragma once
// The Telegram Bot API client of the desktop modules and its message panel.
//
// TmknewTelega reads the bot's address and token with "exec  dbo.prsys_cf_getParametrsOfBot;" through
// TmkQueryBaseTelegram, which uses the module's application-server connection (a connection that cannot
// be reached counts in ErrorCount, and no request follows). GetMe checks the bot and hands the reply to
// dbo.prsys_telega_AboutBot; SendMessage sends a text (UTF-8, percent-encoded) with parse_mode html.
// The log is "c:\corvalt\logs\telegramBot.log" (the panel's bot: "TestTelegaMy.log"); the token never
// reaches it. TmkTelegaPanel is the pop-up panel with the memo of Tfr_telega_SendMessage whose OK sends
// the memo (with "<b>" + Signature + "</b>" after it when AddSignature) to ChatId.

#include "common/foundation/FormPanel.h"

#include "rtl/TStringList.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TLabel;
class TRzMemo;
} // namespace vcl

namespace common {

class TmySQL_Work;
class TmkHistoryLogs;
class Tmknew_ParloAPI;

class TmkQueryBaseTelegram : public vcl::TComponent {
public:
    explicit TmkQueryBaseTelegram(vcl::TComponent* owner);
    ~TmkQueryBaseTelegram() override;

    bool Silent() const { return silent_; }
    void SetSilent(bool value);
    int ErrorCount() const { return errorCount_; }
    void SetErrorCount(int value);
    // The module's application-server connection.
    remote::TCustomRemoteServer* Connection() const { return connection_; }
    void SetConnection(remote::TCustomRemoteServer* server) { connection_ = server; }

    // Opens the connection; no connection, or one that cannot be opened, adds 1 to ErrorCount.
    void Connect();
    // Binds the caller's dataset to the connection and opens the SQL; a failure is shown unless Silent
    // ("Ошибка " + message, Yes copies the SQL to the clipboard) and raised.
    void OpenQuery(const std::string& sql, data::TClientDataSet& query);

private:
    bool silent_ = true;
    int errorCount_ = 0;
    remote::TCustomRemoteServer* connection_ = nullptr;
    TmySQL_Work* worker_;
};

class TmkBotProperties : public vcl::TComponent {
public:
    explicit TmkBotProperties(vcl::TComponent* owner);
    ~TmkBotProperties() override;

    TmySQL_Work& Worker() { return *worker_; }
    bool BotInfoStored() const { return botInfoStored_; }
    // The batch of SaveBotInfo.
    static std::string BotInfoBatch(const std::string& replyJson);
    // Runs the batch through Worker; BotInfoStored tells whether it succeeded.
    void SaveBotInfo(const std::string& replyJson);

private:
    TmySQL_Work* worker_;
    bool botInfoStored_ = false;
};

class TmknewTelega : public vcl::TComponent {
public:
    static constexpr const char* kNoParametersLine =
        "Не верная строка подключения к базе или не нашел параметр в конфигурационной таблице :-> ";

    explicit TmknewTelega(vcl::TComponent* owner);
    ~TmknewTelega() override;

    std::string ApiKey;
    std::string BotUrl;
    rtl::TStringList& ResponseLines() { return responseLines_; }
    rtl::TStringList& Lines2() { return lines2_; }
    TmkHistoryLogs& Log() { return *log_; }
    TmkBotProperties& BotProperties() { return *botProperties_; }
    // The module's application-server connection (also given to the bot properties' worker).
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    bool prsys_ReadParametrsOfBot();
    // UTF-8 bytes; letters, digits, "-", "." and "_" kept, every other byte "%XX".
    static std::string UrlEncode(const std::string& text);
    // Raises HTTP failures.
    void GetMe();
    void SendMessage(const std::string& chatId, const std::string& message);

private:
    rtl::TStringList responseLines_;
    rtl::TStringList lines2_;
    TmkHistoryLogs* log_;
    TmkBotProperties* botProperties_;
    remote::TCustomRemoteServer* remoteServer_ = nullptr;
};

class Tfr_telega_SendMessage : public vcl::TFrame {
public:
    explicit Tfr_telega_SendMessage(vcl::TComponent* owner);
    ~Tfr_telega_SendMessage() override;
    vcl::TLabel* Label1;
    vcl::TRzMemo* RzMemo1;
};

class TmkTelegaPanel : public TmkS_CustomFormPanel {
public:
    explicit TmkTelegaPanel(vcl::TWinControl* owner);
    ~TmkTelegaPanel() override;

    Tfr_telega_SendMessage& MessageFrame() { return *messageFrame_; }
    std::string ChatId;
    int Mode() const { return mode_; }
    void SetMode(int value);
    bool AddSignature = false;
    std::string Signature;
    const std::string& MessageText() const { return messageText_; }
    TmknewTelega& Bot() { return *bot_; }
    Tmknew_ParloAPI& Messenger() { return *messenger_; }
    TmySQL_Work& Worker() { return *worker_; }

    void CheckBot();
    void SetMessageText(const std::string& text);
    void SendMessage();
    void DoOk() override;

private:
    Tfr_telega_SendMessage* messageFrame_;
    int mode_ = 1;
    std::string messageText_;
    TmknewTelega* bot_;
    Tmknew_ParloAPI* messenger_;
    TmySQL_Work* worker_;
};

} // namespace common
