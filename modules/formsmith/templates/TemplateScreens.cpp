/*
 * Lets a user list, create, edit and delete the template types in xum_listtypesdocuments and turn
 * a template into its SQL function. The catalogue frame opens the other two frames in modal forms
 * and hands them its server, which has to be set before anything that queries. In the editor the
 * HTML sits in both TemplateText and the memo meHtml: typing, loading, importing, saving and
 * taking the browser's text each bring the two together. Functions are made from the stored
 * template, so an edit reaches them only after a save.
 */
#include "modules/formsmith/templates/TemplateScreens.h"

#include "modules/formsmith/entry/TMenuOfEditor.h"
#include "modules/formsmith/print/EditorPage.h"
#include "modules/formsmith/templates/ShablonTemplates.h"

#include "common/documents/ProvidedQuery.h"
#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "rtl/Encoding.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "web/Chromium.h"

#include <fstream>
#include <sstream>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// The editor page's own address (the page string is shown under it).
constexpr const char* kEditorBase = "http://127.0.0.1/formsmith/editor/";

// Sizes the form to the frame's designed size plus a margin: a frame of 600 by 400 gives a client
// area of 620 by 430.
template <class F> void Place(vcl::TForm& form, F* frame) {
    frame->SetParent(&form);
    form.SetClientWidth(frame->Width() + 20);
    form.SetClientHeight(frame->Height() + 30);
    // Comes after the sizes are read, because an aligned frame takes its size from the form and
    // its designed size would be lost.
    frame->SetAlign(vcl::alClient);
    form.SetPosition(vcl::poMainFormCenter);
}

} // namespace

// ---- the new type

Tfr_infSoglas::Tfr_infSoglas(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Reading the form file creates the controls, so it must come before the first FindAs.
    vcl::ReadFormFile(*this, "Tfr_infSoglas.vfm");
    // Owned by the frame, which frees it; the class needs no destructor for it.
    work_ = new TmySQL_Work(this);
    edName = vcl::FindAs<vcl::TEdit>(*this, "edName");
    // Null when the owner is not a form. The buttons then close nothing, though "btSave" still
    // stores the type.
    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    vcl::FindAs<vcl::TButton>(*this, "btSave")->OnClick = [this, form](vcl::TObject*) {
        // SaveType runs first whatever the owner is. With an empty name it returns false, no modal
        // result is set and the form stays open for another try.
        if (SaveType() && form) form->SetModalResult(vcl::mrOk);
    };
    vcl::FindAs<vcl::TButton>(*this, "btCancel")->OnClick = [form](vcl::TObject*) {
        if (form) form->SetModalResult(vcl::mrCancel);
    };
}

void Tfr_infSoglas::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

// The name is checked before the call, so an empty one costs no trip to the server.
bool Tfr_infSoglas::SaveType() {
    const std::string name = edName->Text();
    if (name.empty()) return false;
    common::ExecProvided(*work_, "clminfsog", "exec dbo.pr_Ins_New_InformSoglasie " + TmySQL_Work::QuotedN(name));
    return true;
}

// ---- the template editor

Tfr_EditorShablona::Tfr_EditorShablona(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditorShablona.vfm");
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    meHtml = FindAs<vcl::TMemo>(*this, "meHtml");
    meSql = FindAs<vcl::TMemo>(*this, "meSql");
    meLog = FindAs<vcl::TMemo>(*this, "meLog");
    edQuery = FindAs<vcl::TEdit>(*this, "edQuery");
    edFn = FindAs<vcl::TEdit>(*this, "edFn");
    lbFields = FindAs<vcl::TListBox>(*this, "lbFields");
    PageControl1 = FindAs<vcl::TPageControl>(*this, "PageControl1");
    cbToFile = FindAs<vcl::TCheckBox>(*this, "cbToFile");
    Browser = FindAs<web::TChromium>(*this, "Browser");
    // Binds a button by its name in the form file and drops the sender. The handler holds its own
    // copy of fn, so it stays valid after the constructor returns.
    auto click = [this](const char* name, std::function<void()> fn) {
        FindAs<vcl::TButton>(*this, name)->OnClick = [fn](vcl::TObject*) { fn(); };
    };
    click("btFields", [this] { ListFields(); });
    click("btTable", [this] {
        InsertAtCaret("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td></td></tr></table>");
    });
    click("btBr", [this] { InsertAtCaret("<br>"); });
    click("btSave", [this] { Save(); });
    click("btMake", [this] { MakeFunctions(); });
    click("btLoadEditor", [this] { LoadEditor(); });
    click("btTakeEditor", [this] { TakeEditor(); });
    // A cancelled dialog returns before ExportFile queries the server. Binary mode matters because
    // the file holds lengths and raw bytes that newline translation would corrupt.
    click("btExport", [this] {
        vcl::TSaveDialog dialog(this);
        dialog.SetFileName("sh_cvt_document.shdoc");
        if (!dialog.Execute()) return;
        std::ofstream(dialog.FileName(), std::ios::binary) << ExportFile();
    });
    // The file is read whole, again in binary, and only then parsed. A file that can't be opened
    // leaves the editor as it is.
    click("btImport", [this] {
        vcl::TOpenDialog dialog(this);
        if (!dialog.Execute()) return;
        std::ifstream in(dialog.FileName(), std::ios::binary);
        if (!in) return;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ImportFile(bytes.str());
    });
    // ItemIndex is -1 when nothing is selected, for example after a double click in an empty list.
    lbFields->OnDblClick = [this](vcl::TObject*) {
        const int i = lbFields->ItemIndex();
        if (i >= 0 && i < lbFields->Items().Count()) InsertField(lbFields->Items()[i]);
    };
    // Keeps TemplateText in step with typing, so LoadEditor shows edits that are not stored yet.
    // Code that sets the memo itself still assigns TemplateText and doesn't count on this event.
    meHtml->OnChange = [this](vcl::TObject*) { TemplateText = meHtml->Text(); };
}

Tfr_EditorShablona::~Tfr_EditorShablona() = default;

void Tfr_EditorShablona::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

// Inserts at the top, so the newest line is the first one seen.
void Tfr_EditorShablona::Log(const std::string& line) {
    meLog->Lines().Insert(0, line);
}

// TypeId is set first because saving, listing fields, making functions and exporting all work on
// it. The query and function names are only shown here: Save doesn't write them back.
void Tfr_EditorShablona::LoadType(const std::string& typeId) {
    TypeId = typeId;
    data::TClientDataSet row;
    common::OpenProvided(*work_, row, "clEditGlDat",
                         "select namequery, fnname from xum_listtypesdocuments where iddocumenttype=" +
                             TmySQL_Work::Quoted(typeId));
    if (!row.IsEmpty()) {
        edQuery->SetText(row.FieldByName("namequery").IsNull() ? std::string() : row.FieldByName("namequery").AsString());
        edFn->SetText(row.FieldByName("fnname").IsNull() ? std::string() : row.FieldByName("fnname").AsString());
    }
    meHtml->SetText(JoinTemplateLines(ReadShablonLines(*work_, typeId)));
    // Read back from the memo instead of kept from the joined lines, so both hold the same text
    // whatever the control does to line breaks.
    TemplateText = meHtml->Text();
    meSql->SetText(ReadShablonSql(*work_, typeId));
}

// Works from the type's stored query function, not from the text in edQuery. The list is cleared
// first, so if the read raises, no columns of an earlier listing remain.
void Tfr_EditorShablona::ListFields() {
    lbFields->Items().Clear();
    for (const auto& c : ReadShablonSource(*work_, TypeId).Columns) lbFields->Items().Add(c);
}

// Replaces the selected text, or inserts at the caret when nothing is selected.
void Tfr_EditorShablona::InsertAtCaret(const std::string& text) {
    meHtml->SetSelText(text);
}

// A field DIAG becomes "[f#DIAG#]". Page 1 is the browser editor; on any other page the text goes
// to the memo.
void Tfr_EditorShablona::InsertField(const std::string& field) {
    const std::string text = "[f#" + field + "#]";
    if (PageControl1->ActivePageIndex() == 1) {
        // Before LoadEditor has finished there is no editor to receive the script, so the
        // placeholder is dropped.
        if (editorLoaded_) Browser->ExecuteJavaScript(InsertTextScript(text));
        return;
    }
    InsertAtCaret(text);
}

void Tfr_EditorShablona::Save() {
    // what "html код" shows is what is stored
    TemplateText = meHtml->Text();
    // Takes both texts from the memos. Changes made in the browser editor are not included until
    // TakeEditor has copied them over.
    SaveShablon(*work_, TypeId, TemplateLines(TemplateText), meSql->Text());
}

// Runs in two stages, the type's function and then the dispatcher, and stops after the first if it
// fails. An empty script means the failure came before there was any SQL, so there is nothing to
// offer for saving.
void Tfr_EditorShablona::MakeFunctions() {
    const auto made = MakeShablonFunction(*work_, TypeId);
    // The entries come oldest first and each goes to the top, so the last step ends up uppermost.
    for (const auto& l : made.Log) Log(l);
    // Written before Ran is looked at, so a script that the server refused is also on disk for
    // inspection.
    if (cbToFile->Checked() && !made.Script.empty()) {
        std::ofstream out(os::MapPath("c:\\corvalt\\server\\cr_fun.sql"), std::ios::binary);
        out << rtl::Utf8ToCp1251(made.Script); // errors ignored
    }
    if (!made.Ran) {
        Log("Ошибка: " + made.Error);
        if (made.Script.empty()) {
            vcl::MessageDlg(made.Error, vcl::mtError, vcl::mbOK);
            return;
        }
        if (vcl::MessageDlg("-> Ошибка в выполнении скрипта!\n" + made.Error + "\nВыполнить сохранение в файл?",
                            vcl::mtError, vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
            vcl::TSaveDialog dialog(this);
            if (dialog.Execute()) std::ofstream(dialog.FileName(), std::ios::binary) << rtl::Utf8ToCp1251(made.Script);
        }
        return;
    }
    // The type's function has already run by now; a failure here is reported and does not undo it.
    const auto dispatcher = MakeShablonDispatcher(*work_);
    if (!dispatcher.Ran) {
        Log("Ошибка: " + dispatcher.Error);
        if (vcl::MessageDlg("Ошибка в выполнении скрипта!\n" + dispatcher.Error + "\nВыполнить сохранение в файл?",
                            vcl::mtError, vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
            vcl::TSaveDialog dialog(this);
            if (dialog.Execute()) std::ofstream(dialog.FileName(), std::ios::binary) << rtl::Utf8ToCp1251(dispatcher.Script);
        }
    }
}

void Tfr_EditorShablona::LoadEditor() {
    PageControl1->SetActivePageIndex(1);
    const std::string server = ScriptServerAddress(*work_);
    // Allowed before the load, since the page is built with this same server address.
    Browser->AllowAddress(server);
    Browser->LoadString(ShablonEditorPage(server, TemplateText), kEditorBase);
    Browser->WaitForLoad();
    // Set only once the load has been waited for; InsertField and TakeEditor rely on it before
    // they run scripts in the page.
    editorLoaded_ = true;
}

void Tfr_EditorShablona::TakeEditor() {
    if (!editorLoaded_) return;
    TemplateText = Browser->EvaluateJavaScript(kGetEditorData);
    // The memo must be filled before Save, which reads it back into TemplateText; otherwise the
    // old memo text would replace what the editor returned. MakeFunctions comes last because it
    // works from the stored template.
    meHtml->SetText(TemplateText);
    Save();
    MakeFunctions();
}

// Exports the stored blobs byte for byte, so unsaved edits are not in the file. A missing row
// gives a file with two empty sections.
std::string Tfr_EditorShablona::ExportFile() const {
    data::TClientDataSet row;
    common::OpenProvided(*work_, row, "clEditGlDat",
                         "select htm, sqlcode from xum_listtypesdocuments where iddocumenttype=" + TmySQL_Work::Quoted(TypeId));
    if (row.IsEmpty()) return WriteShdoc({}, {});
    return WriteShdoc(row.FieldByName("htm").AsBytes(), row.FieldByName("sqlcode").AsBytes());
}

void Tfr_EditorShablona::ImportFile(const std::string& bytes) {
    std::string htm, sql;
    // Parsed into locals first, so a malformed file raises before either memo is changed.
    ReadShdoc(bytes, htm, sql);
    // nothing is stored or run until "Сохранить" / "Создать функцию"
    meHtml->SetText(rtl::Cp1251ToUtf8(htm));
    TemplateText = meHtml->Text();
    meSql->SetText(rtl::Cp1251ToUtf8(sql));
}

// ---- the catalogue

Tfr_ListShablDocuments::Tfr_ListShablDocuments(vcl::TComponent* owner)
    : vcl::TFrame(owner), rows_(std::make_unique<data::TClientDataSet>()) {
    vcl::ReadFormFile(*this, "Tfr_ListShablDocuments.vfm");
    work_ = new TmySQL_Work(this);
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    // Created without an owner, so the destructor deletes it.
    source_ = new data::TDataSource();
    source_->SetDataSet(rows_.get());
    Grid->SetDataSource(source_);
    Grid->ClearColumns();
    // The identifier and query columns are hidden, but the identifier must stay in the query:
    // editing and deleting read it from the current row.
    for (auto [field, title, visible] : {std::tuple{"iddocumenttype", "Тип документа", false},
                                        {"namedocument", "Название", true},
                                        {"namequery", "Запрос, откуда берутся поля", false}}) {
        auto& column = Grid->AddColumn(field);
        column.SetTitleCaption(title);
        column.SetVisible(visible);
        if (visible) column.SetWidth(400);
    }
    vcl::FindAs<vcl::TButton>(*this, "btEdit")->OnClick = [this](vcl::TObject*) { EditCurrent(); };
    vcl::FindAs<vcl::TButton>(*this, "btNew")->OnClick = [this](vcl::TObject*) { NewType(); };
    vcl::FindAs<vcl::TButton>(*this, "btDelete")->OnClick = [this](vcl::TObject*) { DeleteCurrent(); };
}

Tfr_ListShablDocuments::~Tfr_ListShablDocuments() {
    // Detached while the dataset still exists: rows_ is a member and is destroyed only after this
    // body.
    source_->SetDataSet(nullptr);
    delete source_;
}

void Tfr_ListShablDocuments::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Kept as well as passed on, because the modal frames need it for their own work objects.
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_ListShablDocuments::LoadList() {
    common::OpenProvided(*work_, *rows_, "clListDocumgoo",
                         "select iddocumenttype, namedocument, namequery from  xum_listtypesdocuments order by namedocument");
}

void Tfr_ListShablDocuments::EditCurrent() {
    // Without a current row there is no identifier to open.
    if (!rows_->Active() || rows_->IsEmpty()) return;
    vcl::TForm form(this);
    form.SetCaption("Работа с шаблоном: " + rows_->FieldByName("namedocument").AsString());
    auto* editor = new Tfr_EditorShablona(&form);
    Place(form, editor);
    // The server comes before LoadType, which queries at once. The local form owns the editor, so
    // both are gone when this method returns.
    editor->SetRemoteServer(server_);
    editor->LoadType(rows_->FieldByName("iddocumenttype").AsString());
    form.ShowModal();
}

void Tfr_ListShablDocuments::NewType() {
    vcl::TForm form(this);
    form.SetBorderStyle(vcl::bsToolWindow);
    form.SetCaption("Создать документ");
    auto* frame = new Tfr_infSoglas(&form);
    Place(form, frame);
    frame->SetRemoteServer(server_);
    form.ShowModal();
    // Reread after a cancel too, as the modal result is not looked at.
    LoadList();
}

void Tfr_ListShablDocuments::DeleteCurrent() {
    if (!rows_->Active() || rows_->IsEmpty()) return;
    common::ExecProvided(*work_, "clminfsog",
                         "exec [dbo].[pr_Delete_InformSoglasie] " +
                             TmySQL_Work::Quoted(rows_->FieldByName("iddocumenttype").AsString()));
    // Rereads the rows so that the deleted type leaves the grid.
    LoadList();
}

void RegisterTemplatePages() {
    common::RegisterFrameMaker(kEditorMenuFamily, "121002", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* page = new Tfr_ListShablDocuments(&parent);
        page->SetParent(&parent);
        page->SetAlign(vcl::alClient);
        // LoadList queries through this server, so the order of the two calls matters. The parent
        // owns the page.
        page->SetRemoteServer(c.Server);
        page->LoadList();
        return page;
    });
}

} // namespace formsmith
