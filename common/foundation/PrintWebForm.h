#pragma once
// Tfr_printWebForm: the frame through which the modules show an HTML document (a printed form, a bill, a
// report page) in the browser view, with printing, saving, mailing and the office exports.
//
// The HTML comes from a T-SQL batch whose first column is the page (LoadData: an empty batch shows the
// page "пусто в запросе", a failing one "Ошибка" with the collected error), from a GET of a page of the
// local clinic web service (LoadUrlWithParams: one post-data element "name=value" per URL parameter, no
// separators) or from a POST of a JSON-RPC request (PostJson: the JSON in Windows-1251). Requests carry
// "Authorization", "Host" (the host of BaseUrl), the user agent of the service's pages and "Accept: */*";
// a header with an empty value is left out. PageSource follows the main frame's loads (a sub-frame's
// load end empties it). StripScripts removes every script block, "<script" in any letter case, an
// unterminated one to the end. The office suite's export writes a file of its own under the data root.

#include "rtl/DateTime.h"
#include "rtl/TStringList.h"
#include "rtl/Variant.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace web {
class TChromium;
struct TWebFrame;
} // namespace web
namespace vcl {
class TRzToolbar;
class TRzToolButton;
class TRzPanel;
class TcxDateEdit;
class TRzButton;
class TPopupMenu;
class TMenuItem;
class TSaveDialog;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tmk_UrlParam {
public:
    const std::string& Name() const { return name_; }
    void SetName(const std::string& value);
    const std::string& Value() const { return value_; }
    void SetValue(const std::string& value);

private:
    std::string name_;
    std::string value_;
};

// The URL parameters of the view, in order; owned by the frame.
class Tmk_UrlParams {
public:
    explicit Tmk_UrlParams(vcl::TComponent* owner) : owner_(owner) {}
    vcl::TComponent* GetOwner() const { return owner_; }
    Tmk_UrlParam& Add();
    Tmk_UrlParam& Add(const std::string& name, const std::string& value);
    Tmk_UrlParam& GetItem(int index) { return *items_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    // Fires OnItemChange (DoItemChange) after an update.
    void Update(Tmk_UrlParam* item);
    std::function<void(Tmk_UrlParams& sender, Tmk_UrlParam* item)> OnItemChange;

private:
    void DoItemChange(Tmk_UrlParam* item);
    vcl::TComponent* owner_;
    std::vector<std::unique_ptr<Tmk_UrlParam>> items_;
};

class Tfr_printWebForm : public vcl::TFrame {
public:
    static constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 5.1; rv:30.0) Gecko/20100101 Firefox/30.0";
    static constexpr const char* kBaseAddress = "http://127.0.0.1";

    explicit Tfr_printWebForm(vcl::TComponent* owner);
    ~Tfr_printWebForm() override;

    vcl::TRzToolbar* RzToolbar1;
    vcl::TRzToolButton* RzToolButton1;
    vcl::TRzToolButton* rzSaveHTML;
    vcl::TRzToolButton* rzSendMail;
    vcl::TRzToolButton* RzToolButton2;
    vcl::TRzToolButton* rzBtnHaveDate;
    web::TChromium* WebChromium;
    vcl::TRzPanel* rzCalendarSee;
    vcl::TcxDateEdit* cxDateEdit1;
    vcl::TcxDateEdit* cxDateEdit2;
    vcl::TRzButton* RzButton3;
    vcl::TRzButton* RzButton4;
    vcl::TPopupMenu* PopupMenu1;
    vcl::TMenuItem* Excel1;
    vcl::TMenuItem* Word1;
    vcl::TMenuItem* OpenOffice1;
    vcl::TSaveDialog* SaveDialog1;
    data::TClientDataSet& clLoadData() { return *loadData_; }

    bool ShowToolbar() const { return showToolbar_; }
    void SetShowToolbar(bool v);
    bool ShowPrint() const { return showPrint_; }
    void SetShowPrint(bool v);
    bool ShowSave() const { return showSave_; }
    void SetShowSave(bool v);
    bool ShowExport() const { return showExport_; }
    void SetShowExport(bool v);
    bool ShowSendMail() const { return showSendMail_; }
    void SetShowSendMail(bool v);
    bool ShowDateRange() const { return showDateRange_; }
    void SetShowDateRange(bool v);
    rtl::TDateTime DateFrom() const { return dateFrom_; }
    void SetDateFrom(rtl::TDateTime v);
    rtl::TDateTime DateTo() const { return dateTo_; }
    void SetDateTo(rtl::TDateTime v);
    const std::string& Authorization() const { return authorization_; }
    void SetAuthorization(const std::string& v);
    const std::string& BaseUrl() const { return baseUrl_; }
    void SetBaseUrl(const std::string& v);
    const std::string& UrlPath() const { return urlPath_; }
    void SetUrlPath(const std::string& v);
    std::string MailRecipients;
    bool MailFromBrowser() const { return mailFromBrowser_; }
    void SetMailFromBrowser(bool v);
    std::string MailSubject;
    std::string MailCardId;
    remote::TCustomRemoteServer* RemoteServer() const { return remoteServer_; }
    // The host's connection; the worker gets it too.
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    TmySQL_Work& Worker() { return *worker_; }
    rtl::TStringList& SqlText() { return sqlText_; }
    std::string DataSetName = "clLoadData";
    rtl::TStringList& HtmlLines() { return htmlLines_; }
    rtl::TStringList& PageSource() { return pageSource_; }
    Tmk_UrlParams& UrlParams() { return urlParams_; }
    // The office suite's last document (kept for the caller).
    rtl::Variant OfficeDocument;

    void ShowHtml();
    virtual void PrepareQuery() {}
    virtual void LoadData();
    void LoadUrlWithParams();
    void PostJson(const std::string& json);
    void LoadServiceSettings();
    std::string GetConfigParameter(const std::string& parameterGuid);
    void ShowDateRangePanel(bool show);
    void SaveHtmlToFile();
    void SendByMail();
    void ExportToExcel();
    void ExportToWord();
    void ExportToOpenOffice();
    static std::string StripScripts(const std::string& html);
    bool ConnectOffice();
    bool OpenInOffice(const std::string& url);
    rtl::Variant MakeOfficePropertyValue(const std::string& name, const rtl::Variant& value);
    // The file the OpenOffice export wrote last.
    const std::string& OfficeFile() const { return officeFile_; }

    // ---- event handlers (bound in the form file)
    void RzToolButton1Click(vcl::TObject* sender);
    void rzSaveHTMLClick(vcl::TObject* sender);
    void rzSendMailClick(vcl::TObject* sender);
    void RzToolButton2Click(vcl::TObject* sender);
    void Excel1Click(vcl::TObject* sender);
    void Word1Click(vcl::TObject* sender);
    void OpenOffice1Click(vcl::TObject* sender);
    void rzBtnHaveDateClick(vcl::TObject* sender);
    void RzBackground2Click(vcl::TObject* sender);
    void RzButton3Click(vcl::TObject* sender);
    void RzButton4Click(vcl::TObject* sender);
    void RzLabel1MouseDown(vcl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, int x, int y);
    void WebChromiumLoadEnd(vcl::TObject* sender, const web::TWebFrame& frame, int httpStatusCode);

protected:
    // A frame of the view's descendants may give the view a holder of its own.
    void UseOwnRemoteServer();

private:
    std::vector<std::pair<std::string, std::string>> Headers(bool json) const;

    bool showToolbar_ = true, showPrint_ = true, showSave_ = true, showExport_ = true, showSendMail_ = true,
         showDateRange_ = false;
    rtl::TDateTime dateFrom_{}, dateTo_{};
    std::string authorization_, baseUrl_, urlPath_;
    bool mailFromBrowser_ = false;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* remoteServer_;
    TmySQL_Work* worker_;
    rtl::TStringList sqlText_, htmlLines_, pageSource_;
    Tmk_UrlParams urlParams_;
    std::unique_ptr<data::TClientDataSet> loadData_;
    rtl::Variant officeManager_;
    std::string officeFile_;
};

} // namespace common
