/*
 * Runs the frame that lists the document kinds and edits what their printouts share: the style
 * sheet, the page header with its tables of placeholder fields, the logo and the recommendations
 * text. The constructor wires controls to methods, and every query goes through the one work_
 * object, so SetRemoteServer has to come before LoadKinds. Edits in the header grids are written
 * to the server as soon as a row is posted and then read back. Menu items save scripts and
 * template files, import templates and remake functions. An update from the site is downloaded by
 * a thread, whose result comes back through ApplyDownload.
 */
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
#include "vcl/TreeView.h"
#include "web/Chromium.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// The base address handed to the browser together with the editor page's text.
constexpr const char* kEditorBase = "http://127.0.0.1/formsmith/recommend/";

// Binary mode keeps the bytes as they are, which both the template file and the JPEG logo need. An
// empty file gives an empty string.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ETemplateFileError("Файл " + path + " не открывается");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Puts the title on the first line and each entry on a line of its own, for the message boxes.
std::string Listed(const std::string& title, const std::vector<std::string>& lines) {
    std::string text = title;
    for (const auto& l : lines) text += "\n" + l;
    return text;
}

} // namespace

// Being disabled outweighs having a template: a disabled kind gets 255 whether or not it has an
// HTML template.
int KindRowColour(bool enabled, bool hasHtmlTemplate) {
    if (!enabled) return 255;
    return hasHtmlTemplate ? 14613724 : vcl::clWhite;
}

// The form file is read first, because the FindAs calls look up the controls it creates. The
// handlers capture this, and the destructor detaches those that could still fire while the members
// go away.
Tfr_ListDocs::Tfr_ListDocs(vcl::TComponent* owner)
    : vcl::TFrame(owner), kinds_(std::make_unique<data::TClientDataSet>()),
      tables_(std::make_unique<data::TClientDataSet>()), fields_(std::make_unique<data::TClientDataSet>()),
      tablesSource_(std::make_unique<data::TDataSource>()), fieldsSource_(std::make_unique<data::TDataSource>()) {
    vcl::ReadFormFile(*this, "Tfr_ListDocs.vfm");
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    gridKinds = FindAs<vcl::TDBGridEh>(*this, "gridKinds");
    meCss = FindAs<vcl::TMemo>(*this, "meCss");
    Browser = FindAs<web::TChromium>(*this, "Browser");
    tvHeader = FindAs<vcl::TTreeView>(*this, "tvHeader");
    meHeader = FindAs<vcl::TMemo>(*this, "meHeader");
    tablesSource_->SetDataSet(tables_.get());
    fieldsSource_->SetDataSet(fields_.get());
    FindAs<vcl::TDBGridEh>(*this, "gridHeaderTables")->SetDataSource(tablesSource_.get());
    FindAs<vcl::TDBGridEh>(*this, "gridHeaderFields")->SetDataSource(fieldsSource_.get());
    // Moving to another table reloads its fields. While LoadHeaderTables has reading_ set this is
    // skipped, as that method loads the fields itself once the tables are open.
    tables_->AfterScroll = [this](data::TDataSet&) {
        if (!reading_) LoadHeaderFields();
    };
    // The key is made on the client, so a new row already has its id when WriteHeaderTable looks
    // for it on the server.
    tables_->OnNewRecord = [this](data::TDataSet& ds) { ds.FieldByName("idTable").SetAsString(work_->NewGUID()); };
    tables_->AfterPost = [this](data::TDataSet&) { WriteHeaderTable(); };
    // A new field also takes the id of the table that is current at that moment; without a current
    // table idTable is left unset.
    fields_->OnNewRecord = [this](data::TDataSet& ds) {
        ds.FieldByName("idFld").SetAsString(work_->NewGUID());
        if (tables_->Active() && !tables_->IsEmpty())
            ds.FieldByName("idTable").SetAsString(tables_->FieldByName("idTable").AsString());
    };
    fields_->AfterPost = [this](data::TDataSet&) { WriteHeaderField(); };
    tvHeader->OnDblClick = [this](vcl::TObject*) { InsertHeaderPlaceholder(tvHeader->Selected()); };
    source_ = new data::TDataSource();
    source_->SetDataSet(kinds_.get());
    gridKinds->SetDataSource(source_);
    // Columns from the form file are dropped, so that just the three below are shown. EnableDo and
    // hasHtml stay in the dataset for the row colour.
    gridKinds->ClearColumns();
    for (auto [field, title, width] : {std::tuple{"HH_DOC_CODE", "Код", 70}, {"HH_DOC_NAME", "Наименование документа", 154},
                                      {"TNN", "Таблица в базе", 176}}) {
        auto& column = gridKinds->AddColumn(field);
        column.SetTitleCaption(title);
        column.SetWidth(width);
    }
    // The grid may paint before LoadKinds has opened the dataset, hence the test before any field
    // is read.
    gridKinds->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        if (!kinds_->Active() || kinds_->IsEmpty()) return;
        background = KindRowColour(kinds_->FieldByName("EnableDo").AsBoolean(), kinds_->FieldByName("hasHtml").AsInteger() == 1);
    };
    // These buttons open their own popup menu. The point {0, height} is the button's lower left
    // corner, so the menu appears right under it.
    for (const char* b : {"btScripts", "btUpdates"}) {
        auto* button = FindAs<vcl::TButton>(*this, b);
        button->OnClick = [button](vcl::TObject*) {
            if (auto* menu = button->PopupMenu()) {
                const vcl::TPoint at = button->ClientToScreen(vcl::TPoint{0, button->Height()});
                menu->Popup(at.X, at.Y);
            }
        };
    }
    // Binds a menu item, found by name, to a function without arguments.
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
    click("btLoadHeader", [this] { LoadHeaderTree(); });
    click("btSaveHeader", [this] { SaveHeader(); });
    click("btSaveCss", [this] { SaveCSS(); });
    // The text must be loaded before the page is shown, since the page is built from
    // RecommendText.
    click("btLoadRecommend", [this] {
        LoadRecommendText();
        ShowEditorPage();
    });
    // The editor's content is taken over first; otherwise the text from before the edit would be
    // saved.
    click("btSaveRecommend", [this] {
        TakeEditorText();
        SaveRecommendText();
    });
}

// The download goes first because its callback uses this frame. Then the events are cleared and
// the sources cut from their datasets, so that no late event reaches a member already destroyed.
Tfr_ListDocs::~Tfr_ListDocs() {
    download_.reset();
    tables_->AfterScroll = nullptr;
    tablesSource_->SetDataSet(nullptr);
    fieldsSource_->SetDataSet(nullptr);
    gridKinds->OnGetCellParams = nullptr;
    source_->SetDataSet(nullptr);
    delete source_;
}

void Tfr_ListDocs::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

// Whether a kind has an HTML template is worked out on the server, so the templates themselves are
// not transferred. Reloading also replaces the text in meCss, so unsaved style edits are lost,
// also after an import or an update. The page header is not read here but by LoadHeaderTree.
void Tfr_ListDocs::LoadKinds() {
    common::OpenProvided(*work_, *kinds_, "cllistdocs",
                         " SELECT HH_DOC_CODE, HH_DOC_NAME, TNN, EnableDo, case when realhtmlq is null then 0 else 1 end "
                         "as hasHtml FROM cfg_HH_DOC_CODES ORDER BY HH_DOC_CODE ");
    LoadHeaderTables();
    LoadCSS();
}

// Opening the dataset can fire AfterScroll, so reading_ holds that handler back and the fields are
// loaded once at the end. The flag is reset on failure too, or the field grid would stop following
// the table grid.
void Tfr_ListDocs::LoadHeaderTables() {
    reading_ = true;
    try {
        common::OpenProvided(*work_, *tables_, "clhtmltables", "select * from dbo.cfg_AA_HTML_TABLES order by DiscrTable");
    } catch (...) {
        reading_ = false;
        throw;
    }
    reading_ = false;
    LoadHeaderFields();
}

// Reopens the field list for the current table. It runs on each scroll of the table grid, after a
// reload of the tables and after a field is written.
void Tfr_ListDocs::LoadHeaderFields() {
    const std::string table = tables_->Active() && !tables_->IsEmpty() ? tables_->FieldByName("idTable").AsString()
                                                                     : std::string("00000000-0000-0000-0000-000000000000");
    common::OpenProvided(*work_, *fields_, "clhtmlfields",
                         TmySQL_Work::Lines({"select * from dbo.cfg_AA_HTML_FIELDS",
                                             "where idTable=" + TmySQL_Work::Quoted(table) + " order by DiscrFld"}));
}

// Runs after every post in the table grid, for new and edited rows alike, so the statement itself
// decides between UPDATE and INSERT by idTable. A NULL name is written as NULL, not as empty text.
// The tables are read again even after an error, so the grid shows what the server holds.
void Tfr_ListDocs::WriteHeaderTable() {
    const std::string id = TmySQL_Work::Quoted(tables_->FieldByName("idTable").AsString());
    const std::string name = tables_->FieldByName("DiscrTable").IsNull()
                                 ? std::string("NULL")
                                 : TmySQL_Work::QuotedN(tables_->FieldByName("DiscrTable").AsString());
    // Errors of earlier calls are cleared, since the count below must speak of this statement
    // only.
    work_->Errors().Clear();
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"IF EXISTS (SELECT 1 FROM dbo.cfg_AA_HTML_TABLES WHERE idTable=" + id + ")",
         "  UPDATE dbo.cfg_AA_HTML_TABLES SET DiscrTable=" + name + " WHERE idTable=" + id,
         "ELSE INSERT INTO dbo.cfg_AA_HTML_TABLES (idTable, DiscrTable) VALUES (" + id + ", " + name + ")"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    LoadHeaderTables();
}

// Works like WriteHeaderTable, by idFld. The owning table is written on INSERT only; an edit
// changes the name and leaves the field where it is.
void Tfr_ListDocs::WriteHeaderField() {
    const std::string id = TmySQL_Work::Quoted(fields_->FieldByName("idFld").AsString());
    const std::string table = TmySQL_Work::Quoted(fields_->FieldByName("idTable").AsString());
    const std::string name = fields_->FieldByName("DiscrFld").IsNull()
                                 ? std::string("NULL")
                                 : TmySQL_Work::QuotedN(fields_->FieldByName("DiscrFld").AsString());
    work_->Errors().Clear();
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"IF EXISTS (SELECT 1 FROM dbo.cfg_AA_HTML_FIELDS WHERE idFld=" + id + ")",
         "  UPDATE dbo.cfg_AA_HTML_FIELDS SET DiscrFld=" + name + " WHERE idFld=" + id,
         "ELSE INSERT INTO dbo.cfg_AA_HTML_FIELDS (idFld, idTable, DiscrFld) VALUES (" + id + ", " + table + ", " + name +
             ")"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    LoadHeaderFields();
}

// Fills the tree with the tables as roots and their fields as children, one field query per table,
// and then loads the header text, which replaces whatever meHeader holds.
void Tfr_ListDocs::LoadHeaderTree() {
    // The nodes are removed before the ids, because they hold bare pointers to the strings in
    // nodeIds_.
    tvHeader->Items().Clear();
    nodeIds_.clear();
    data::TClientDataSet tables;
    common::OpenProvided(*work_, tables, "clhtmltree", "select * from dbo.cfg_AA_HTML_TABLES order by DiscrTable");
    for (tables.First(); !tables.Eof(); tables.Next()) {
        // Each id is allocated on its own, so the address given to a node stays valid when the
        // vector grows. Plain strings in the vector would move.
        nodeIds_.push_back(std::make_unique<std::string>(tables.FieldByName("idTable").AsString()));
        vcl::TTreeNode* table = tvHeader->Items().AddObject(nullptr, tables.FieldByName("DiscrTable").AsString(),
                                                            nodeIds_.back().get());
        table->SetImageIndex(1);
        table->SetSelectedIndex(2);
        data::TClientDataSet fields;
        // At this point the last entry of nodeIds_ is still the table's id; the loop below appends
        // the field ids after it.
        common::OpenProvided(*work_, fields, "clhtmltreefields",
                             "SELECT * FROM cfg_AA_HTML_FIELDS WHERE idTable=" + TmySQL_Work::Quoted(*nodeIds_.back()) +
                                 " order by  DiscrFld");
        for (fields.First(); !fields.Eof(); fields.Next()) {
            nodeIds_.push_back(std::make_unique<std::string>(fields.FieldByName("idFld").AsString()));
            vcl::TTreeNode* field = tvHeader->Items().AddChildObject(table, fields.FieldByName("DiscrFld").AsString(),
                                                                     nodeIds_.back().get());
            field->SetImageIndex(4);
            field->SetSelectedIndex(5);
        }
    }
    LoadHeader();
}

// The header is kept as Windows-1251 bytes in HTML_VAL, so it is converted for the memo. A missing
// row or a NULL gives an empty memo.
void Tfr_ListDocs::LoadHeader() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clhtmlheader",
                         TmySQL_Work::Lines({" SELECT * FROM dbo.cfg_AA_HTML_PARS  ", " WHERE IDHTML_PAR='SHAPKA_DOCS'"}));
    meHeader->SetText(ds.IsEmpty() || ds.FieldByName("HTML_VAL").IsNull()
                          ? std::string()
                          : rtl::Cp1251ToUtf8(ds.FieldByName("HTML_VAL").AsString()));
}

// Converts back to Windows-1251, the counterpart of LoadHeader. Unlike SaveCSS it neither asks
// first nor skips an empty text.
void Tfr_ListDocs::SaveHeader() {
    const std::string value = TmySQL_Work::BinaryLiteral(rtl::Utf8ToCp1251(meHeader->Text()));
    work_->Errors().Clear();
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"IF EXISTS (SELECT 1 FROM dbo.cfg_AA_HTML_PARS WHERE IDHTML_PAR=N'SHAPKA_DOCS')",
         "  UPDATE dbo.cfg_AA_HTML_PARS SET HTML_VAL=" + value + " WHERE IDHTML_PAR=N'SHAPKA_DOCS'",
         "ELSE INSERT INTO dbo.cfg_AA_HTML_PARS (IDHTML_PAR, HTML_VAL) VALUES (N'SHAPKA_DOCS', " + value + ")"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

// Uses the names shown in the tree, not the ids: field "Name" under table "Clinic" gives
// "[f#Clinic.Name#]". A table node has no parent and gives an empty string, as does no node at
// all.
std::string Tfr_ListDocs::HeaderPlaceholderOf(vcl::TTreeNode* node) {
    if (!node || !node->Parent()) return {};
    return "[f#" + node->Parent()->Text() + "." + node->Text() + "#]";
}

// The placeholder takes the place of the selection in the header memo. A double click on a table
// node inserts nothing.
void Tfr_ListDocs::InsertHeaderPlaceholder(vcl::TTreeNode* node) {
    const std::string text = HeaderPlaceholderOf(node);
    if (!text.empty()) meHeader->SetSelText(text);
}

// The style sheet is kept as text in HTML_TEXT, not as bytes in HTML_VAL, so no conversion is made
// here.
void Tfr_ListDocs::LoadCSS() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clcssdocs", "SELECT HTML_TEXT FROM cfg_AA_HTML_PARS WHERE IDHTML_PAR='STYLE_DOCS'");
    meCss->SetText(ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString());
}

// An empty memo is never saved, so a style sheet that was not loaded cannot wipe the stored one.
// Otherwise the user has to confirm.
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

// Returns false when the dialog is cancelled. The extension is appended to the dialog's name as
// given. Binary mode writes the bytes unchanged, so callers convert to the wanted encoding
// beforehand.
bool Tfr_ListDocs::SaveScript(const std::string& script, const std::string& extension) {
    vcl::TSaveDialog dialog(this);
    if (!dialog.Execute()) return false;
    std::ofstream out(dialog.FileName() + extension, std::ios::binary);
    out << script;
    // Also catches a file that could not be opened, because writing to such a stream puts it into
    // a failed state.
    if (!out) throw ETemplateFileError("Файл " + dialog.FileName() + extension + " не записан");
    return true;
}

// Saves two files, with one dialog for each variant; cancelling the first still offers the second.
// The codes are read once, so both dispatchers cover the same kinds.
void Tfr_ListDocs::MakeDispatcherScripts(bool html) {
    const auto codes = KindCodesInOrder(*work_);
    for (auto variant : {PrintVariant::Local, PrintVariant::Clinic})
        SaveScript(rtl::Utf8ToCp1251(MakeDispatcherScript(codes, variant, html)), ".sql");
}

void Tfr_ListDocs::MakeEmptyScripts(bool html) {
    SaveScript(rtl::Utf8ToCp1251(MakeEmptyFunctionScripts(KindCodesInOrder(*work_), html)), ".sql");
}

void Tfr_ListDocs::ExportTemplates() {
    // The namespace is needed: inside this class the bare name finds the method itself and not the
    // free function. No conversion is made, as the file carries the stored bytes.
    SaveScript(WriteTemplateFile(formsmith::ExportTemplates(*work_)), ".xml");
}

// The whole file is read and checked before the first write, and an error at any step ends in a
// message without a reload. Refused rows do not stop the others. The functions are not remade
// here; that is left to RegenerateAllFunctions.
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

// Trailing slashes are removed because the caller appends a path that begins with one: "host//"
// becomes "host". Without a stored address the result is empty.
std::string Tfr_ListDocs::UpdateSite() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clupdsite",
                         "SELECT UrlApi FROM dbo.sys_service_connections WHERE service_code = 'docs_update'");
    std::string site = ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString();
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}

// Returns as soon as the download has started; the outcome arrives later in ApplyDownload.
void Tfr_ListDocs::UpdateFromSite() {
    const std::string site = UpdateSite();
    if (vcl::MessageDlg("Вы хотите установить обновления форм документов для быстрого текстового и html просмотра с сайта " +
                            site + " ?",
                        vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    TemplateDownload d;
    d.Url = site + "/upd/xmldocs.xml";
    d.CaFile = UpdateCaFile;
    // The loader is kept in a member because it must live until its callback has run, and because
    // the destructor has to end it before the frame goes.
    download_ = std::make_unique<TDownLoader>(d, [this](const std::string& bytes, const std::string& error) {
        ApplyDownload(bytes, error);
    });
}

// A failed download stops here, before a copy is written or anything is imported.
void Tfr_ListDocs::ApplyDownload(const std::string& bytes, const std::string& error) {
    if (!error.empty()) {
        vcl::MessageDlg("Загрузка файла с данными не удалась: " + error, vcl::mtError, vcl::mbOK);
        return;
    }
    // the file kept as it came
    const std::string name = "c:\\corvalt\\restore\\xmldata_" + rtl::FormatDateTime("yyyymmdd_hhnnss", rtl::Now()) + ".xml";
    // The copy is made before the bytes are checked, so a refused file is kept as well. An
    // exception here does not stop the import.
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
    // Rows not written and kinds whose functions failed share one list. The import itself has
    // succeeded by now, so they turn the message into a warning, not an error.
    std::vector<std::string> notes = result.Refused;
    notes.insert(notes.end(), result.Failed.begin(), result.Failed.end());
    vcl::MessageDlg(notes.empty() ? std::string("Загрузка файла с данными завершена!")
                                  : Listed("Загрузка файла с данными завершена!", notes),
                    notes.empty() ? vcl::mtInformation : vcl::mtWarning, vcl::mbOK);
    LoadKinds();
}

// The picture is decoded only to find out whether the file is a JPEG. What is stored are the
// file's own bytes, not the decoded picture encoded again. On failure the stored logo stays as it
// was.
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

// The procedure answers through an output parameter, so the batch selects that variable to get it
// back as a row. On failure RecommendText keeps its earlier value.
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

// The server's address is allowed before the page is loaded, since the page is built with it.
// editorLoaded_ is set only after the wait, so TakeEditorText does not question a page that is not
// there yet.
void Tfr_ListDocs::ShowEditorPage() {
    const std::string server = ScriptServerAddress(*work_);
    Browser->AllowAddress(server);
    Browser->LoadString(RecommendEditorPage(server, RecommendText), kEditorBase);
    Browser->WaitForLoad();
    editorLoaded_ = true;
}

// Without a loaded page RecommendText stays as it is, so a save then writes the text last held in
// it.
void Tfr_ListDocs::TakeEditorText() {
    if (editorLoaded_) RecommendText = Browser->EvaluateJavaScript(kGetEditorData);
}

void Tfr_ListDocs::SaveRecommendText() {
    std::string text = RecommendText;
    // Changes every double quote, in visible text as well as in attributes: <p class="a"> becomes
    // <p class='a'>. This is done on a copy, so RecommendText keeps its own quotes.
    for (char& c : text)
        if (c == '"') c = '\'';
    work_->Errors().Clear();
    work_->ExecSQLCollect("declare @htmlTxt nvarchar(max);\rset @htmlTxt=" + TmySQL_Work::QuotedN(text) +
                          ";\rexec dbo.prsys_editor_EditBottmHtmlRecomendations @htmlTxt");
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

// The frame belongs to the form and goes with it when the modal window closes. The form takes its
// size from the frame before the frame is aligned to fill it; the other way round the frame's
// designed size would be lost. The server is set before LoadKinds, which queries at once.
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
