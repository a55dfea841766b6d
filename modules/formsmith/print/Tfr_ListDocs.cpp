#include "modules/formsmith/print/Tfr_ListDocs.h"

#include "modules/formsmith/print/ListDocs.h"
#include "modules/formsmith/print/EditorPage.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "web/Chromium.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace formsmith {

using common::TmySQL_Work;

namespace {

constexpr const char* kEditorBase = "http://127.0.0.1/formsmith/recommend/";

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ETemplateFileError("Файл " + path + " не открывается");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Listed(const std::string& title, const std::vector<std::string>& lines) {
    std::string text = title;
    for (const auto& l : lines) text += "\n" + l;
    return text;
}

} // namespace

int KindRowColour(bool enabled, bool hasHtmlTemplate) {
    if (!enabled) return 255;
    return hasHtmlTemplate ? 14613724 : vcl::clWhite;
}

Tfr_ListDocs::Tfr_ListDocs(vcl::TComponent* owner)
    : vcl::TFrame(owner), kinds_(std::make_unique<data::TClientDataSet>()) {
    vcl::ReadFormFile(*this, "Tfr_ListDocs.vfm");
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    gridKinds = FindAs<vcl::TDBGridEh>(*this, "gridKinds");
    meCss = FindAs<vcl::TMemo>(*this, "meCss");
    Browser = FindAs<web::TChromium>(*this, "Browser");
    source_ = new data::TDataSource();
    source_->SetDataSet(kinds_.get());
    gridKinds->SetDataSource(source_);
    gridKinds->ClearColumns();
    for (auto [field, title, width] : {std::tuple{"HH_DOC_CODE", "Код", 70}, {"HH_DOC_NAME", "Наименование документа", 154},
                                      {"TNN", "Таблица в базе", 176}}) {
        auto& column = gridKinds->AddColumn(field);
        column.SetTitleCaption(title);
        column.SetWidth(width);
    }
    gridKinds->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        if (!kinds_->Active() || kinds_->IsEmpty()) return;
        background = KindRowColour(kinds_->FieldByName("EnableDo").AsBoolean(), kinds_->FieldByName("hasHtml").AsInteger() == 1);
    };
    for (const char* b : {"btScripts", "btUpdates"}) {
        auto* button = FindAs<vcl::TButton>(*this, b);
        button->OnClick = [button](vcl::TObject*) {
            if (auto* menu = button->PopupMenu()) {
                const vcl::TPoint at = button->ClientToScreen(vcl::TPoint{0, button->Height()});
                menu->Popup(at.X, at.Y);
            }
        };
    }
    auto item = [this](const char* name, std::function<void()> fn) {
        FindAs<vcl::TMenuItem>(*this, name)->OnClick = [fn](vcl::TObject*) { fn(); };
    };
    item("miHtmlDispatcher", [this] { MakeDispatcherScripts(true); });
    item("miTextDispatcher", [this] { MakeDispatcherScripts(false); });
    item("miEmptyHtml", [this] { MakeEmptyScripts(true); });
    item("miEmptyText", [this] { MakeEmptyScripts(false); });
    item("miExport", [this] { ExportTemplates(); });
    item("miImport", [this] {
        vcl::TOpenDialog dialog(this);
        if (dialog.Execute()) ImportTemplatesFromFile(dialog.FileName());
    });
    item("miRegenerate", [this] { RegenerateAllFunctions(); });
    item("miUpdate", [this] { UpdateFromSite(); });
    item("miLogo", [this] {
        vcl::TOpenDialog dialog(this);
        if (dialog.Execute()) LoadLogo(dialog.FileName());
    });
    auto click = [this](const char* name, std::function<void()> fn) {
        FindAs<vcl::TButton>(*this, name)->OnClick = [fn](vcl::TObject*) { fn(); };
    };
    click("btLoadCss", [this] { LoadCSS(); });
    click("btSaveCss", [this] { SaveCSS(); });
    click("btLoadRecommend", [this] {
        LoadRecommendText();
        ShowEditorPage();
    });
    click("btSaveRecommend", [this] {
        TakeEditorText();
        SaveRecommendText();
    });
}

Tfr_ListDocs::~Tfr_ListDocs() {
    download_.reset();
    gridKinds->OnGetCellParams = nullptr;
    source_->SetDataSet(nullptr);
    delete source_;
}

void Tfr_ListDocs::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

void Tfr_ListDocs::LoadKinds() {
    common::OpenProvided(*work_, *kinds_, "cllistdocs",
                         " SELECT HH_DOC_CODE, HH_DOC_NAME, TNN, EnableDo, case when realhtmlq is null then 0 else 1 end "
                         "as hasHtml FROM cfg_HH_DOC_CODES ORDER BY HH_DOC_CODE ");
    LoadCSS();
}

void Tfr_ListDocs::LoadCSS() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clcssdocs", "SELECT HTML_TEXT FROM cfg_AA_HTML_PARS WHERE IDHTML_PAR='STYLE_DOCS'");
    meCss->SetText(ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString());
}

void Tfr_ListDocs::SaveCSS() {
    if (meCss->Text().empty()) return;
    if (vcl::MessageDlg("Вы действительно хотите сохранить таблицу каскадных стилей?", vcl::mtConfirmation,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    const std::string text = TmySQL_Work::QuotedN(meCss->Text());
    common::ExecProvided(*work_, "clcssdocs",
                         TmySQL_Work::Lines({"IF EXISTS (SELECT 1 FROM dbo.cfg_AA_HTML_PARS WHERE IDHTML_PAR=N'STYLE_DOCS')",
                                             "  UPDATE dbo.cfg_AA_HTML_PARS SET HTML_TEXT=" + text +
                                                 " WHERE IDHTML_PAR=N'STYLE_DOCS'",
                                             "ELSE INSERT INTO dbo.cfg_AA_HTML_PARS (IDHTML_PAR, HTML_TEXT) VALUES "
                                             "(N'STYLE_DOCS', " + text + ")"}));
}

bool Tfr_ListDocs::SaveScript(const std::string& script, const std::string& extension) {
    vcl::TSaveDialog dialog(this);
    if (!dialog.Execute()) return false;
    std::ofstream out(dialog.FileName() + extension, std::ios::binary);
    out << script;
    if (!out) throw ETemplateFileError("Файл " + dialog.FileName() + extension + " не записан");
    return true;
}

void Tfr_ListDocs::MakeDispatcherScripts(bool html) {
    const auto codes = KindCodesInOrder(*work_);
    for (auto variant : {PrintVariant::Local, PrintVariant::Clinic})
        SaveScript(rtl::Utf8ToCp1251(MakeDispatcherScript(codes, variant, html)), ".sql");
}

void Tfr_ListDocs::MakeEmptyScripts(bool html) {
    SaveScript(rtl::Utf8ToCp1251(MakeEmptyFunctionScripts(KindCodesInOrder(*work_), html)), ".sql");
}

void Tfr_ListDocs::ExportTemplates() {
    SaveScript(WriteTemplateFile(formsmith::ExportTemplates(*work_)), ".xml");
}

void Tfr_ListDocs::ImportTemplatesFromFile(const std::string& path) {
    std::vector<std::string> refused;
    try {
        refused = ImportTemplates(*work_, ReadTemplateFile(ReadWholeFile(path)));
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
        return;
    }
    if (!refused.empty()) vcl::MessageDlg(Listed("Не загружены:", refused), vcl::mtWarning, vcl::mbOK);
    LoadKinds();
}

void Tfr_ListDocs::RegenerateAllFunctions() {
    const auto failed = formsmith::RegenerateAllFunctions(*work_);
    if (!failed.empty()) vcl::MessageDlg(Listed("Функции не созданы:", failed), vcl::mtWarning, vcl::mbOK);
}

std::string Tfr_ListDocs::UpdateSite() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clupdsite",
                         "SELECT UrlApi FROM dbo.sys_service_connections WHERE service_code = 'docs_update'");
    std::string site = ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString();
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}

void Tfr_ListDocs::UpdateFromSite() {
    const std::string site = UpdateSite();
    if (vcl::MessageDlg("Вы хотите установить обновления форм документов для быстрого текстового и html просмотра с сайта " +
                            site + " ?",
                        vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    TemplateDownload d;
    d.Url = site + "/upd/xmldocs.xml";
    d.CaFile = UpdateCaFile;
    download_ = std::make_unique<TDownLoader>(d, [this](const std::string& bytes, const std::string& error) {
        ApplyDownload(bytes, error);
    });
}

void Tfr_ListDocs::ApplyDownload(const std::string& bytes, const std::string& error) {
    if (!error.empty()) {
        vcl::MessageDlg("Загрузка файла с данными не удалась: " + error, vcl::mtError, vcl::mbOK);
        return;
    }
    // the file kept as it came
    const std::string name = "c:\\corvalt\\restore\\xmldata_" + rtl::FormatDateTime("yyyymmdd_hhnnss", rtl::Now()) + ".xml";
    try {
        const auto path = os::MapPath(name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    } catch (const std::exception&) {
        // the copy is only a copy
    }
    const TemplateUpdate result = ApplyTemplateUpdate(*work_, bytes);
    if (!result.Imported) {
        vcl::MessageDlg("Обновления не установлены: " + result.Error, vcl::mtError, vcl::mbOK);
        return;
    }
    std::vector<std::string> notes = result.Refused;
    notes.insert(notes.end(), result.Failed.begin(), result.Failed.end());
    vcl::MessageDlg(notes.empty() ? std::string("Загрузка файла с данными завершена!")
                                  : Listed("Загрузка файла с данными завершена!", notes),
                    notes.empty() ? vcl::mtInformation : vcl::mtWarning, vcl::mbOK);
    LoadKinds();
}

void Tfr_ListDocs::LoadLogo(const std::string& path) {
    std::string bytes;
    try {
        bytes = ReadWholeFile(path);
        vcl::TJPEGImage picture;
        picture.LoadFromBytes(bytes); // a file that is no JPEG fails here
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
        return;
    }
    const std::string value = TmySQL_Work::BinaryLiteral(bytes);
    common::ExecProvided(*work_, "cllogo",
                         TmySQL_Work::Lines({"IF EXISTS (SELECT 1 FROM [dbo].[cfg_AA_HTML_PARS] WHERE IDHTML_PAR=N'IMG_LOGO')",
                                             "  UPDATE [dbo].[cfg_AA_HTML_PARS] SET HTML_VAL=" + value +
                                                 " WHERE IDHTML_PAR=N'IMG_LOGO'",
                                             "ELSE INSERT INTO [dbo].[cfg_AA_HTML_PARS] (IDHTML_PAR, HTML_VAL) VALUES "
                                             "(N'IMG_LOGO', " + value + ")"}));
}

void Tfr_ListDocs::LoadRecommendText() {
    try {
        data::TClientDataSet ds;
        common::OpenProvided(*work_, ds, "clrecomtext",
                             TmySQL_Work::Lines({"declare @txtAdd nvarchar(max);",
                                                 "exec dbo.prsys_editor_getRecomendBottomText @txtAdd=@txtAdd output;",
                                                 "select @txtAdd;"}));
        RecommendText = ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString();
    } catch (const std::exception&) {
        // failures ignored
    }
}

void Tfr_ListDocs::ShowEditorPage() {
    const std::string server = ScriptServerAddress(*work_);
    Browser->AllowAddress(server);
    Browser->LoadString(RecommendEditorPage(server, RecommendText), kEditorBase);
    Browser->WaitForLoad();
    editorLoaded_ = true;
}

void Tfr_ListDocs::TakeEditorText() {
    if (editorLoaded_) RecommendText = Browser->EvaluateJavaScript(kGetEditorData);
}

void Tfr_ListDocs::SaveRecommendText() {
    std::string text = RecommendText;
    for (char& c : text)
        if (c == '"') c = '\'';
    work_->Errors().Clear();
    work_->ExecSQLCollect("declare @htmlTxt nvarchar(max);\rset @htmlTxt=" + TmySQL_Work::QuotedN(text) +
                          ";\rexec dbo.prsys_editor_EditBottmHtmlRecomendations @htmlTxt");
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void ShowAllDocuments(vcl::TComponent* owner, remote::TCustomRemoteServer* server) {
    vcl::TForm form(owner);
    form.SetBorderStyle(vcl::bsSizeToolWin);
    form.SetCaption("Список всех документов");
    auto* frame = new Tfr_ListDocs(&form);
    frame->SetParent(&form);
    form.SetClientWidth(frame->Width());
    form.SetClientHeight(frame->Height());
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(server);
    frame->LoadKinds();
    form.ShowModal();
}

} // namespace formsmith
