#pragma once
// Tfr_SendMail: the e-mail frame of the modules. It writes one HTML message to the staff (Mode 1), the
// clients of a document (2) or the client of a card (3), attaches files of documents (MK_ATF) or
// prepared files, and sends it through the clinic's SMTP server (mk_params ML...) over implicit TLS.
//
// Safe forms: TLS is the highest version both ends speak and the server's certificate is verified
// (WebTls.h: the machine's trust setting accepts a self-signed one); the password goes to the server
// only. An attachment's RealFN from the database is reduced to a bare file name, the file is saved in
// the temp folder under a name of its own (its IDFL in front), and attached under RealFN, so two
// attachments of one name both arrive intact.

#include "rtl/TStringList.h"
#include "vcl/Forms.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TLabel;
class TRzEdit;
class TComboBox;
class TRzButton;
class TListView;
class TMemo;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_SendMail : public vcl::TFrame {
public:
    static constexpr const char* kNoRecipient = "Не указан получатель письма, отправка не возможна!";
    static constexpr const char* kNoSubject = "Не указана тема письма, отправка не возможна!";
    static constexpr const char* kMakerAddress = "https://www.corvalt.ru";

    explicit Tfr_SendMail(vcl::TComponent* owner);
    ~Tfr_SendMail() override;

    vcl::TLabel* Label1;
    vcl::TRzEdit* RzEdit1;
    vcl::TLabel* Label2;
    vcl::TComboBox* rzListMails;
    vcl::TLabel* Label3;
    vcl::TRzEdit* rzEmailCopy;
    vcl::TRzButton* RzButton1;
    vcl::TListView* RzListView1;
    vcl::TMemo* Memo1;
    vcl::TMemo* Memo2;

    int Mode = 1;
    std::string DocumentCode;
    std::string CardId;
    const std::string& CopyAddresses() const { return copyAddresses_; }
    void SetCopyAddresses(const std::string& text);
    rtl::TStringList& SendLog() { return sendLog_; }
    // An unconnected connection of the frame's own until the opener gives its own (never freed here).
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work& SQLWork() { return *sqlWork_; }
    rtl::TStringList& HtmlBody() { return htmlBody_; }

    void LoadRecipients();
    void LoadDefaultCopyAddresses();
    std::string GetMailParameter(const std::string& key);
    std::string GetFilialRequisites();
    static std::string TextToHtml(const std::string& text);
    // The saved files (each path's recipient-side name in AttachmentName).
    std::vector<std::string> SaveAttachmentsToTemp();
    std::string AttachmentName(const std::string& path) const;
    void AddLog(const std::string& text);
    void AddLogLine(const std::string& text);

    void RzButton1Click(vcl::TObject* sender);
    void SendPreparedHtml(vcl::TObject* sender);
    void rzEmailCopyChange(vcl::TObject* sender);

private:
    bool CheckFields(bool log);
    struct Attachment {
        std::string Path, Name;
    };
    void Send(const std::string& htmlBody, const std::vector<Attachment>& attachments,
              const std::string& organisation, bool fromButton);

    std::string copyAddresses_;
    rtl::TStringList sendLog_;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_;
    TmySQL_Work* sqlWork_;
    rtl::TStringList htmlBody_;
    std::map<std::string, std::string> attachmentNames_;
};

} // namespace common
