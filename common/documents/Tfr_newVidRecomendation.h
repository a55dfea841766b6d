#pragma once
// The recommendations page of a visit document. The recommendations themselves are written in a page of
// the local clinic web service shown inside the frame ("/v10/recom/edit" with the document's global
// code); the frame adds the print and history of the document's recommendations (JSON-RPC posts shown in
// the host's print window) and a floating panel of recommendation templates, whose text can be previewed
// and copied to the clipboard.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace web {
class TChromium;
}
namespace vcl {
class TCheckBox;
class TDBEdit;
class TDBGridEh;
class TImage;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;
} // namespace vcl

namespace common {

class TmySQL_Work;
class Tfr_printWebForm;
class Tmknew_WebLink;

class Tfr_newVidRecomendation : public vcl::TFrame {
public:
    static constexpr const char* kEditPath = "/v10/recom/edit";
    static constexpr const char* kTemplatesBatch = "exec dbo.pr_cl_select_listshablones_recom NULL";
    // The address a previewed template is shown under.
    static constexpr const char* kPreviewAddress = "http://127.0.0.1/recom/preview";

    explicit Tfr_newVidRecomendation(vcl::TComponent* owner);
    ~Tfr_newVidRecomendation() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // Bound by the host to the document's header dataset (gl_docum_code).
    data::TDataSource* dsDoc() const { return header_.get(); }
    // Kept for the host; the frame reads nothing of it.
    std::string Login;
    // The host's print view on its own window (the view's owner form).
    Tfr_printWebForm* PrintForm() const { return printForm_; }
    void SetPrintForm(Tfr_printWebForm* form) { printForm_ = form; }

    vcl::TPageControl* PageControl1;
    vcl::TTabSheet* tsCurrent; // "Текущие рекомендации"
    vcl::TToolButton* btnTemplates;
    vcl::TToolButton* btnPrint;
    vcl::TToolButton* btnHistory;
    vcl::TToolButton* btnSave; // hidden, does nothing
    vcl::TPanel* pnlContent;
    Tfr_printWebForm* EditPage; // the editing page of the web service
    Tmknew_WebLink& WebLink() { return *webLink_; }
    TmySQL_Work& Worker() { return *work_; }

    // The templates panel.
    vcl::TPanel* pnlTemplates;
    vcl::TPanel* pnlTemplatesCaption; // "Шаблоны рекомендаций"
    vcl::TImage* imgCloseTemplates;
    vcl::TDBGridEh* grdTemplates;
    vcl::TToolButton* btnToClipboard; // "В буфер"
    vcl::TCheckBox* chkPreview;       // "просмотр"
    web::TChromium* wbPreview;
    vcl::TDBEdit* edTemplateKey; // hidden, on IDShablone
    data::TClientDataSet& clShablRecSeeX() { return *templates_; }

    // The editing page: "Выполняется запрос..." first, then the page of the web service with the
    // document's global code (braces kept) as its one URL parameter.
    void ShowRecomEditPage();
    // The header's gl_docum_code; a failure shows the header dataset's command text and gives "".
    std::string GetDocGlobalCode();
    // "Печать рекомендаций" and "История рекомендаций": the JSON-RPC request of the method with the
    // document's global code without braces, posted in the host's print window, which is then shown
    // modally with the caption.
    void PrintRecommendations();
    void ShowRecommendationsHistory();
    // "Шаблоны рекомендаций": the templates panel shown, the templates read again, the grid focused.
    void ShowTemplates();
    // The templates read again; a failure shows its message, a carriage return and the batch.
    void LoadTemplates();
    // The current template's text in the preview when "просмотр" is ticked; the preview hidden otherwise.
    void PreviewTemplate();
    // "В буфер" (and Enter in the grid): the previewed page selected and copied, the panel hidden.
    void CopyTemplate();
    bool TemplatePreviewed() const { return previewed_; }

private:
    void RunServiceRequest(const std::string& caption, const std::string& method);
    void PlaceEditPage();
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<data::TDataSource> header_;
    std::unique_ptr<data::TClientDataSet> templates_;
    std::unique_ptr<data::TDataSource> templatesSource_;
    TmySQL_Work* work_;
    Tmknew_WebLink* webLink_;
    Tfr_printWebForm* printForm_ = nullptr;
    bool previewed_ = false;
};

} // namespace common
