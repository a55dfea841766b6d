#pragma once
// The SMS of a client: Tfr_listClientaSMS, the list of the client's messages (the toolbar's pop-up lists
// 77001 and 77002) with "Создать сообщение"; Tfr_SMS_MEssage, the modal window "Создание SMS сообщения"
// whose counter shows the text's length plus the signature's and whose "Отправить" hands the text and
// the signature to the gateway client TSMSConnect; Tfr_sms_shablones, the message templates. Only a
// client with a mobile number who agreed to SMS gets a message window. The gateway's settings are read
// when the window opens, so "Отправить" is disabled from the start when they forbid personal messages.

#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TEdit;
class TMemo;
class TRzButton;
class TRzLabel;
class TRzPanel;
class TRzToolbar;
class TRzToolButton;
class TPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
class TSMSConnect;
} // namespace common

namespace clientcards {

// The templates: the list, and the edit panel ("Тема", "Текст шаблона") of a new or the current
// template; while the panel shows, the grid and the toolbar are disabled. A template left by "Отмена"
// is dropped when the next one is opened, so it is never written.
class Tfr_sms_shablones : public vcl::TFrame {
public:
    explicit Tfr_sms_shablones(vcl::TComponent* owner);
    ~Tfr_sms_shablones() override;
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    common::TmySQL_Work& SqlWork() { return *work_; }
    data::TClientDataSet& Templates() { return *list_; }  // clListSmsShablones
    data::TClientDataSet& Template() { return *edited_; } // clEditsmsShablone
    void LoadTemplates();
    // The chosen template (a double click or a key released in the grid).
    std::function<void(const std::string& text)> OnChoose;
    void Choose();

    vcl::TRzToolbar* RzToolbar1;
    vcl::TRzToolButton* btnAdd;    // "Добавить шаблон"
    vcl::TRzToolButton* btnEdit;   // "Редактировать шаблон"
    vcl::TRzToolButton* btnDelete; // "Удалить шаблон"
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzPanel* pnEdit;
    vcl::TEdit* edTheme;           // "Тема" (name_sms_shablone)
    vcl::TMemo* mmTemplate;        // "Текст шаблона" (text_sms_shablone)
    vcl::TRzButton* btnSave;       // "Сохранить"
    vcl::TRzButton* btnCancelEdit; // "Отмена"

    // 1 a new template under a new key, 2 the current one (none: the panel hides again).
    void OpenTemplate(int mode);
    void SaveTemplate();
    void CancelTemplate();
    // After "Вы действительно хотите удалить запись?"; the worker's errors are kept, not shown.
    void DeleteTemplate();

private:
    void ShowEditor(int mode);
    void HideEditor();
    std::unique_ptr<data::TClientDataSet> list_, edited_;
    std::unique_ptr<data::TDataSource> listSource_;
    common::TmySQL_Work* work_;
};

class Tfr_SMS_MEssage : public vcl::TFrame {
public:
    explicit Tfr_SMS_MEssage(vcl::TComponent* owner);
    ~Tfr_SMS_MEssage() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string MobileNumber;
    std::string ClientCode;
    std::string ClinicKey;
    std::string Signature;
    common::TSMSConnect& Sms() { return *sms_; }
    Tfr_sms_shablones* Templates;
    bool ShowingTemplates = false;

    vcl::TRzLabel* lbNumber;    // after "Текст на номер:"
    vcl::TRzLabel* lbSignature; // after "Подпись в сообщении:"
    vcl::TMemo* mmText;
    vcl::TRzLabel* lbCount;     // after "Число символов"
    vcl::TRzLabel* lbTemplates; // "ВЫБРАТЬ ИЗ ШАБЛОНОВ" / "ВЕРНУТЬСЯ К СООБЩЕНИЮ"
    vcl::TPanel* pnWriting;
    vcl::TPanel* pnTemplates;
    vcl::TRzButton* btnSend;   // "Отправить"
    vcl::TRzButton* btnCancel; // "Отмена"

    // The connection and number to the gateway client, the signature and number shown, the gateway's
    // settings read (the send button follows them).
    void PrepareMessage();
    void SetMessageText(const std::string& text);
    // The text's length (line breaks included) plus the signature's, in characters.
    int CharacterCount() const;
    void ToggleTemplates();
    void btnSendClick(vcl::TObject* Sender = nullptr);

private:
    common::TSMSConnect* sms_;
};

class Tfr_listClientaSMS : public vcl::TFrame {
public:
    static constexpr const char* kDefaultSignature = "Ваша ветклиника";

    explicit Tfr_listClientaSMS(vcl::TComponent* owner);
    ~Tfr_listClientaSMS() override;

    common::TmySQL_Work& SqlWork() { return *work_; }
    std::string ClientCode;
    std::string ClinicKey;
    std::string MobileNumber;
    bool SmsAllowed = false;
    std::string Signature;
    data::TClientDataSet& Messages() { return *list_; }
    vcl::TRzButton* btnCreate; // "Создать сообщение"
    // The messages; its hint is the text of the current one.
    vcl::TDBGridEh* DBGridEh1;
    // The caption bar "История SMS сообщений" drags the hosting window; its close area hides the window
    // and clears its code.
    vcl::TRzLabel* lbCaption;
    vcl::TRzLabel* lbClose;

    void LoadSmsList();
    void LoadConsent();
    void LoadSignature();
    // "Создать сообщение": the consent and the signature, then the message window for a client who may
    // get one; the list reloads after it.
    void CreateMessage();

private:
    common::TmySQL_Work* work_;
    std::unique_ptr<data::TClientDataSet> list_;
    std::unique_ptr<data::TDataSource> source_;
};

} // namespace clientcards
