// The recommendations page of a visit document.

#include "common/documents/Tfr_newVidRecomendation.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "web/Chromium.h"

#include <exception>

namespace common {

namespace {

// Builds the recommendations page of a visit document: an embedded web page for editing, a
// floating panel of templates, and commands that print or show the history. Editing loads a
// service address with the document's global code as a parameter, while printing and history post
// a JSON-RPC request and show the answer in a separate print form. The templates come from the
// database, and the selected one is rendered in a small browser from which it is copied to the
// clipboard. The server and the header dataset must be set before these commands are used.
vcl::TToolButton* AddButton(vcl::TToolBar* bar, const char* name, const char* caption) {
    auto* b = new vcl::TToolButton(bar);
    b->SetName(name);
    b->SetParent(bar);
    b->SetCaption(caption);
    return b;
}

// Drops every brace wherever it stands, so {1F-2A} becomes 1F-2A; the RPC parameters carry the
// document code in this bare form.
std::string WithoutBraces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '{' && c != '}') out += c;
    return out;
}

} // namespace

Tfr_newVidRecomendation::Tfr_newVidRecomendation(vcl::TComponent* owner)
    : vcl::TFrame(owner), header_(std::make_unique<data::TDataSource>()),
      templates_(std::make_unique<data::TClientDataSet>()),
      templatesSource_(std::make_unique<data::TDataSource>(templates_.get())) {
    SetName("fr_newVidRecomendation");
    SetBounds(0, 0, 900, 600);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    webLink_ = new Tmknew_WebLink(this);

    PageControl1 = new vcl::TPageControl(this);
    PageControl1->SetName("PageControl1");
    PageControl1->SetParent(this);
    PageControl1->SetAlign(vcl::alClient);
    tsCurrent = new vcl::TTabSheet(PageControl1);
    tsCurrent->SetName("tsCurrent");
    tsCurrent->SetPageControl(PageControl1);
    tsCurrent->SetCaption("Текущие рекомендации");

    auto* toolbar = new vcl::TToolBar(tsCurrent);
    toolbar->SetName("tbRecommendations");
    toolbar->SetParent(tsCurrent);
    toolbar->SetAlign(vcl::alTop);
    toolbar->SetShowCaptions(true);
    btnTemplates = AddButton(toolbar, "btnTemplates", "Шаблоны рекомендаций");
    btnTemplates->OnClick = [this](vcl::TObject*) { ShowTemplates(); };
    btnPrint = AddButton(toolbar, "btnPrint", "Печать рекомендаций");
    btnPrint->OnClick = [this](vcl::TObject*) { PrintRecommendations(); };
    btnHistory = AddButton(toolbar, "btnHistory", "История рекомендаций");
    btnHistory->OnClick = [this](vcl::TObject*) { ShowRecommendationsHistory(); };
    btnSave = AddButton(toolbar, "btnSave", "Сохранить");
    // Stays hidden and gets no handler here.
    btnSave->SetVisible(false);

    pnlContent = new vcl::TPanel(tsCurrent);
    pnlContent->SetName("pnlContent");
    pnlContent->SetParent(tsCurrent);
    pnlContent->SetAlign(vcl::alClient);
    pnlContent->SetCaption("");
    EditPage = new Tfr_printWebForm(pnlContent);
    EditPage->SetName("frRecomEditPage");
    EditPage->SetParent(pnlContent);
    EditPage->SetShowToolbar(false);
    EditPage->SetShowPrint(false);
    EditPage->SetShowSave(false);
    EditPage->SetShowExport(false);
    EditPage->SetShowSendMail(false);
    EditPage->SetShowDateRange(false);
    EditPage->SetAlign(vcl::alClient);
    // The edit page is sized again by hand on each resize of its panel, in addition to its client
    // alignment.
    pnlContent->OnResize = [this](vcl::TObject*) { PlaceEditPage(); };

    // ---- the floating templates panel
    pnlTemplates = new vcl::TPanel(this);
    pnlTemplates->SetName("pnlTemplates");
    pnlTemplates->SetParent(this);
    pnlTemplates->SetBounds(40, 40, 640, 480);
    pnlTemplates->SetCaption("");
    pnlTemplates->SetVisible(false);
    pnlTemplatesCaption = new vcl::TPanel(pnlTemplates);
    pnlTemplatesCaption->SetName("pnlTemplatesCaption");
    pnlTemplatesCaption->SetParent(pnlTemplates);
    pnlTemplatesCaption->SetAlign(vcl::alTop);
    pnlTemplatesCaption->SetHeight(24);
    pnlTemplatesCaption->SetCaption("Шаблоны рекомендаций");
    // Dragging the caption moves the whole panel. The mouse press has captured the mouse for the
    // caption, so the capture must be released before the system move command, or the move would
    // not take over the mouse. The panel is raised and the grid focused first, as the drag then
    // holds control until the button is let go.
    pnlTemplatesCaption->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        pnlTemplates->SetVisible(true);
        pnlTemplates->BringToFront();
        if (grdTemplates->CanFocus()) grdTemplates->SetFocus();
        vcl::ReleaseCapture();
        pnlTemplates->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };
    pnlTemplatesCaption->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        pnlTemplates->Repaint();
    };
    imgCloseTemplates = new vcl::TImage(pnlTemplatesCaption);
    imgCloseTemplates->SetName("imgCloseTemplates");
    imgCloseTemplates->SetParent(pnlTemplatesCaption);
    imgCloseTemplates->SetAlign(vcl::alRight);
    imgCloseTemplates->SetWidth(24);
    // Closing only hides the panel; the controls and the loaded dataset stay until ShowTemplates
    // reads the list again.
    imgCloseTemplates->OnClick = [this](vcl::TObject*) { pnlTemplates->SetVisible(false); };

    auto* tools = new vcl::TToolBar(pnlTemplates);
    tools->SetName("tbTemplates");
    tools->SetParent(pnlTemplates);
    tools->SetAlign(vcl::alTop);
    tools->SetShowCaptions(true);
    btnToClipboard = AddButton(tools, "btnToClipboard", "В буфер");
    btnToClipboard->OnClick = [this](vcl::TObject*) { CopyTemplate(); };
    chkPreview = new vcl::TCheckBox(tools);
    chkPreview->SetName("chkPreview");
    chkPreview->SetParent(tools);
    chkPreview->SetCaption("просмотр");
    chkPreview->SetChecked(true);
    chkPreview->OnClick = [this](vcl::TObject*) { wbPreview->SetVisible(chkPreview->Checked()); };

    wbPreview = new web::TChromium(pnlTemplates);
    wbPreview->SetName("wbPreview");
    wbPreview->SetParent(pnlTemplates);
    wbPreview->SetAlign(vcl::alBottom);
    wbPreview->SetHeight(200);
    auto* splitter = new vcl::TSplitter(pnlTemplates);
    splitter->SetParent(pnlTemplates);
    splitter->SetAlign(vcl::alBottom);

    grdTemplates = new vcl::TDBGridEh(pnlTemplates);
    grdTemplates->SetName("grdTemplates");
    grdTemplates->SetParent(pnlTemplates);
    grdTemplates->SetAlign(vcl::alClient);
    grdTemplates->SetReadOnly(true);
    grdTemplates->SetSortLocal(true);
    grdTemplates->SetRowLines(2);
    // The new options are joined to the existing ones, so the grid's defaults stay in force.
    grdTemplates->SetOptionsEh(grdTemplates->OptionsEh() | vcl::dghIncSearch | vcl::dghAutoSortMarking);
    struct Column {
        const char* field;
        const char* title;
        int width;
    };
    for (const Column& c : {Column{"NShablone", "Тема шаблона", 250}, Column{"NameDoc", "Автор", 120},
                            Column{"namefilial", "Клиника", 120}, Column{"SGS", "", 24}}) {
        auto& column = grdTemplates->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(true);
    }
    grdTemplates->SetDataSource(templatesSource_.get());
    grdTemplates->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
        grdTemplates->Repaint();
    };
    grdTemplates->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        // Enter does the same as the clipboard button, which also closes the panel.
        if (key == vcl::VK_RETURN) CopyTemplate();
    };

    // An invisible edit used as a signal: it is bound to the key of the current template, so
    // moving to another row changes its text and OnChange refreshes the preview. Removing it would
    // leave the preview without its trigger.
    edTemplateKey = new vcl::TDBEdit(pnlTemplates);
    edTemplateKey->SetName("edTemplateKey");
    edTemplateKey->SetParent(pnlTemplates);
    edTemplateKey->SetVisible(false);
    edTemplateKey->SetDataSource(templatesSource_.get());
    edTemplateKey->SetDataField("IDShablone");
    edTemplateKey->OnChange = [this](vcl::TObject*) { PreviewTemplate(); };
}

Tfr_newVidRecomendation::~Tfr_newVidRecomendation() {
    // Both controls are freed by the base class after the dataset and its source are gone, so they
    // are detached while those still exist.
    edTemplateKey->SetDataSource(nullptr);
    grdTemplates->SetDataSource(nullptr);
    Destroying();
}

// Only work_ receives the server at this point. The edit page and the web link get the stored
// pointer when a command uses them, so a later change of server reaches them on the next call.
void Tfr_newVidRecomendation::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_newVidRecomendation::PlaceEditPage() {
    EditPage->SetBounds(0, 0, pnlContent->ClientWidth(), pnlContent->ClientHeight());
}

// On failure it shows the header's command text, or an empty message if the header is null or not
// a client dataset, and returns an empty string. Callers do not check for that and go on with the
// empty code.
std::string Tfr_newVidRecomendation::GetDocGlobalCode() {
    data::TDataSet* header = header_->DataSet();
    try {
        if (!header) throw rtl::Exception("no header dataset");
        return header->FieldByName("gl_docum_code").AsString();
    } catch (const std::exception&) {
        auto* client = dynamic_cast<data::TClientDataSet*>(header);
        vcl::ShowMessage(client ? client->CommandText() : std::string());
        return {};
    }
}

void Tfr_newVidRecomendation::ShowRecomEditPage() {
    // The waiting text is put up before the settings and the page are loaded, so the user sees it
    // in the meantime.
    EditPage->HtmlLines().SetText("Выполняется запрос...");
    EditPage->ShowHtml();
    EditPage->SetRemoteServer(server_);
    // Needs the server set just before; the path and parameters follow, and the load comes last
    // because it uses them all.
    EditPage->LoadServiceSettings();
    EditPage->SetUrlPath(kEditPath);
    // Clearing keeps a repeated call from adding the parameter a second time. The code goes out
    // here with its braces, unlike in RunServiceRequest.
    EditPage->UrlParams().Clear();
    EditPage->UrlParams().Add("gl-docum-code", GetDocGlobalCode());
    EditPage->LoadUrlWithParams();
}

// Shared by printing and history, which differ only in window caption and RPC method. The link is
// set up first, then the request is built in it, and the print form sends it with the link's key
// and path.
void Tfr_newVidRecomendation::RunServiceRequest(const std::string& caption, const std::string& method) {
    work_->SetRemoteServer(server_);
    webLink_->Worker().SetRemoteServer(server_);
    webLink_->LoadSettings();
    // Without a print form there is nowhere to show the answer, so no request is sent.
    if (!printForm_) return;
    // The window is the form that owns the print form. If the owner is something else, the request
    // is still posted, but no caption is set and nothing is shown modally.
    auto* window = dynamic_cast<vcl::TForm*>(printForm_->Owner());
    if (window) {
        window->SetCaption(caption);
        window->Show();
    }
    webLink_->SetPath("/rpc");
    webLink_->Rpc().SetMethod(method);
    // A new GUID for each call gives every request its own id.
    webLink_->Rpc().SetId(work_->NewGUID());
    // For the code {1F-2A} the parameters read {"gl-docum-code" : "1F-2A"}.
    webLink_->Rpc().SetParams("{\"gl-docum-code\" : \"" + WithoutBraces(GetDocGlobalCode()) + "\"}");
    printForm_->SetAuthorization(webLink_->ApiKey());
    printForm_->SetUrlPath(webLink_->Path());
    printForm_->PostJson(webLink_->Rpc().BuildRequest());
    if (window) {
        // A form that is already visible cannot be shown modally, so it is hidden first. The
        // request has been posted by then, and ShowModal holds this method until the user closes
        // the window.
        window->Hide();
        window->ShowModal();
    }
}

void Tfr_newVidRecomendation::PrintRecommendations() {
    RunServiceRequest("Печать рекомендаций", "print.recomendation");
}

void Tfr_newVidRecomendation::ShowRecommendationsHistory() {
    RunServiceRequest("История рекомендаций", "recomendations");
}

void Tfr_newVidRecomendation::ShowTemplates() {
    pnlTemplates->SetVisible(true);
    pnlTemplates->BringToFront();
    try {
        // The list is read again at every opening, after the panel has become visible.
        // LoadTemplates reports a failed query itself, so the handler here adds no message.
        LoadTemplates();
    } catch (const std::exception&) {
        // the list stays as it was
    }
    // Setting the focus on a control that cannot take it raises an error, hence the test.
    if (grdTemplates->CanFocus()) grdTemplates->SetFocus();
}

void Tfr_newVidRecomendation::LoadTemplates() {
    // Closing first makes the query run afresh instead of keeping the rows of an earlier opening.
    templates_->Close();
    work_->SetRemoteServer(server_);
    try {
        OpenProvided(*work_, *templates_, "clLepRepRec", kTemplatesBatch);
    } catch (const std::exception& e) {
        // The message joins the error text and the batch that was sent, separated by a carriage
        // return.
        vcl::ShowMessage(std::string(e.what()) + "\r" + kTemplatesBatch);
    }
}

void Tfr_newVidRecomendation::PreviewTemplate() {
    // With the box cleared the text is not even read, which spares the browser a load on each row
    // change.
    if (!chkPreview->Checked()) {
        wbPreview->SetVisible(false);
        return;
    }
    wbPreview->SetVisible(true);
    // An empty or closed list leaves the browser with its former content.
    if (!templates_->Active() || templates_->IsEmpty()) return;
    rtl::TStringList lines;
    const data::TField& text = templates_->FieldByName("ShabloneTXT");
    // A null text is shown as an empty page.
    lines.SetText(text.IsNull() ? std::string() : text.AsString());
    wbPreview->LoadString(lines.Text(), kPreviewAddress);
    previewed_ = true;
}

void Tfr_newVidRecomendation::CopyTemplate() {
    // The copy is taken from the browser, so the clipboard gets the rendered template and not its
    // source text. Until a first template has been loaded there is nothing to select, and the
    // panel is merely hidden.
    if (previewed_) {
        wbPreview->SelectAll();
        wbPreview->Copy();
    }
    pnlTemplates->SetVisible(false);
}

} // namespace common
