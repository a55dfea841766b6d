/*
 * Lists the controls of a page in a tree and turns them into placeholders for a kind's text
 * template, beside editors for that template, its HTML form and the shared CSS. BuildObjectTree is
 * the entry: it fills the tree and the in-memory table of control properties, then loads the three
 * texts, so the server, PageContainer, PageId and KindCode must be set before it. Tree nodes keep
 * plain pointers to the page's live controls, which the placeholder and delete actions read back.
 * Making a function saves its template first and then hands the resulting script to ShowScript.
 * The preview works apart from the editors, on documents loaded for the same KindCode.
 */
#include "modules/formsmith/print/Tfr_objlistsee.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"
#include "web/Chromium.h"

#include <fstream>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// The position of a name is the number DataNodeOf returns, so a new name or a changed order needs
// the same change there and at the test for 7 in BuildObjectTree.
const char* const kDataNodes[] = {"Поле", "Справочник", "Поле-список", "Дата", "Время", "Логическое поле",
                                  "Многострочный текст", "Таблицы"};

// The tree node (under "Данные") of a data control's class; -1 when none.
int DataNodeOf(const std::string& cls) {
    // Names are compared whole, so a descendant class with another name is not recognised.
    // "TcxDBDateEdit" gives 3, which is "Дата" above, while "TRzLabel" gives -1 and is handled
    // separately by the caller.
    static const std::pair<const char*, int> classes[] = {
        {"TcxDBTextEdit", 0}, {"TcxDBLookupComboBox", 1}, {"TcxDBComboBox", 2}, {"TcxDBDateEdit", 3},
        {"TcxDBTimeEdit", 4}, {"TcxDBCheckBox", 5},        {"TcxDBMemo", 6},    {"TDBGridEh", 7}};
    for (auto [name, node] : classes)
        if (cls == name) return node;
    return -1;
}

// The field name is read through the data link interface, so one cast serves every data class. A
// control without that interface, such as a plain label, gives an empty string.
std::string DataFieldOf(vcl::TControl& c) {
    auto* link = dynamic_cast<vcl::TDBControlLink*>(&c);
    return link ? link->DataField() : std::string();
}

} // namespace

Tfr_objlistsee::Tfr_objlistsee(vcl::TComponent* owner)
    : vcl::TFrame(owner), objects_(std::make_unique<data::TClientDataSet>()),
      documents_(std::make_unique<data::TClientDataSet>()), documentsSource_(std::make_unique<data::TDataSource>()) {
    // Has to come before the FindAs calls, which look the controls up by the names in the form
    // file.
    vcl::ReadFormFile(*this, "Tfr_objlistsee.vfm");
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    tvObjects = FindAs<vcl::TTreeView>(*this, "tvObjects");
    meText = FindAs<vcl::TMemo>(*this, "meText");
    meScript = FindAs<vcl::TMemo>(*this, "meScript");
    meHtml = FindAs<vcl::TMemo>(*this, "meHtml");
    meCss = FindAs<vcl::TMemo>(*this, "meCss");
    cbKeepHtml = FindAs<vcl::TCheckBox>(*this, "cbKeepHtml");
    cbRun = FindAs<vcl::TCheckBox>(*this, "cbRun");
    btHtmlSave = FindAs<vcl::TButton>(*this, "btHtmlSave");
    btSaveCss = FindAs<vcl::TButton>(*this, "btSaveCss");
    PageControl1 = FindAs<vcl::TPageControl>(*this, "PageControl1");
    Preview = FindAs<web::TChromium>(*this, "Preview");
    documentsSource_->SetDataSet(documents_.get());
    auto* gridDocuments = FindAs<vcl::TDBGridEh>(*this, "gridDocuments");
    gridDocuments->SetDataSource(documentsSource_.get());
    gridDocuments->OnDblClick = [this](vcl::TObject*) { PreviewDocument(); };
    // The mouse press has captured the mouse for the panel. Releasing it first lets Windows start
    // its own move loop on the system command, so pnDocuments is dragged as if by a title bar.
    FindAs<vcl::TPanel>(*this, "pnDocumentsCaption")->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton,
                                                                          vcl::TShiftState, int, int) {
        vcl::ReleaseCapture();
        FindAs<vcl::TPanel>(*this, "pnDocuments")->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };

    // These names double as the column names in the insert that SaveComponentTable builds, so a
    // field added or renamed here must match a column of tmp_editorFields.
    for (auto [name, type, size] : {std::tuple{"NameComponent", data::TFieldType::ftString, 150},
                                    {"TypeComponent", data::TFieldType::ftString, 150},
                                    {"xLeft", data::TFieldType::ftInteger, 0},
                                    {"xTop", data::TFieldType::ftInteger, 0},
                                    {"xWidth", data::TFieldType::ftInteger, 0},
                                    {"xHeight", data::TFieldType::ftInteger, 0},
                                    {"Caption", data::TFieldType::ftString, 150},
                                    {"FieldName", data::TFieldType::ftString, 150},
                                    {"isDB", data::TFieldType::ftBoolean, 0},
                                    {"idPage", data::TFieldType::ftString, 150},
                                    {"FontSize", data::TFieldType::ftInteger, 0}})
        objects_->FieldDefs().Add(name, type, size);
    // The dataset takes its structure from the field definitions, so all of them must be added
    // before this call.
    objects_->CreateDataSet();
    objectsSource_ = new data::TDataSource();
    objectsSource_->SetDataSet(objects_.get());
    FindAs<vcl::TDBGridEh>(*this, "gridObjects")->SetDataSource(objectsSource_);

    tvObjects->OnDblClick = [this](vcl::TObject*) { InsertPlaceholder(tvObjects->Selected()); };
    tvObjects->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_DELETE) DeleteObject(tvObjects->Selected());
    };
    // The handler keeps its own copy of fn, since this helper and its arguments are gone when the
    // constructor returns.
    auto click = [this](const char* name, std::function<void()> fn) {
        vcl::FindAs<vcl::TButton>(*this, name)->OnClick = [fn](vcl::TObject*) { fn(); };
    };
    click("btSave", [this] {
        SaveTextTemplate();
        SaveHtmlTemplate();
    });
    // Both variants go through ShowScript, which replaces the text of meScript, so the clinic
    // script is the one left on view.
    click("btMakeText", [this] {
        MakeTextFunction(PrintVariant::Local);
        MakeTextFunction(PrintVariant::Clinic);
    });
    click("btMakeHtml", [this] {
        MakeHtmlFunction(PrintVariant::Local);
        MakeHtmlFunction(PrintVariant::Clinic);
    });
    click("btHtmlSave", [this] { SaveHtmlTemplate(); });
    click("btLoadDocuments", [this] { LoadKindDocuments(); });
    click("btShowPage", [this] { PreviewDocument(); });
    click("btSaveCss", [this] { SaveCSS(); });
    click("btBold", [this] { WrapHtmlSelection("<b>", "</b>"); });
    click("btCaption", [this] { WrapHtmlSelection("<div class=\"cap1\">", "</div>"); });
    // The save buttons follow the memos' changes. Filling a memo from the database can raise the
    // same event, which is why the load methods switch the button off as their last step.
    meHtml->OnChange = [this](vcl::TObject*) { btHtmlSave->SetEnabled(true); };
    meCss->OnChange = [this](vcl::TObject*) { btSaveCss->SetEnabled(true); };
    auto item = [this](const char* name, std::function<void()> fn) {
        vcl::FindAs<vcl::TMenuItem>(*this, name)->OnClick = [fn](vcl::TObject*) { fn(); };
    };
    item("miWhole", [this] {
        InsertHtmlLines({"#FN-BEGIN", "#FN-PRED-BEGIN", "", "#FN-PRED-END", "#FN-TELO-BEGIN", "", "#FN-TELO-END",
                         "#FN-POST-BEGIN ", "", "#FN-POST-END", "#FN-END"});
    });
    item("miDeclare", [this] { InsertHtmlLines({"#FN-BEGIN", "  ", "#FN-END"}); });
    item("miPred", [this] { InsertHtmlLines({"#FN-PRED-BEGIN", "", "#FN-PRED-END"}); });
    item("miTelo", [this] { InsertHtmlLines({"#FN-TELO-BEGIN", "", "#FN-TELO-END"}); });
    item("miPost", [this] { InsertHtmlLines({"#FN-POST-BEGIN ", "", "#FN-POST-END"}); });
    item("miSelectAll", [this] { meHtml->SelectAll(); });
    item("miCopy", [this] { meHtml->CopyToClipboard(); });
    item("miSaveObjects", [this] { SaveComponentTable(); });
}

// This body runs before the members are destroyed, so both sources let go of their datasets while
// these still exist. objectsSource_ is a plain pointer and is freed by hand.
Tfr_objlistsee::~Tfr_objlistsee() {
    documentsSource_->SetDataSet(nullptr);
    objectsSource_->SetDataSet(nullptr);
    delete objectsSource_;
}

void Tfr_objlistsee::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

// Can be run again: the tree and the table are emptied first, so controls are not listed twice.
// Heading nodes are added without a data pointer, and the other methods recognise them by that.
void Tfr_objlistsee::BuildObjectTree() {
    auto& items = tvObjects->Items();
    items.Clear();
    objects_->EmptyDataSet();
    vcl::TTreeNode* data = items.Add(nullptr, "Данные");
    std::vector<vcl::TTreeNode*> kinds;
    for (const char* name : kDataNodes) kinds.push_back(items.AddChild(data, name));
    vcl::TTreeNode* captions = items.Add(nullptr, "Надписи");
    // With no container the headings stay empty, but the templates and the CSS are still loaded
    // below.
    if (PageContainer) {
        // Only direct children are visited; controls inside a nested panel are not listed.
        for (int i = 0; i < PageContainer->ControlCount(); ++i) {
            vcl::TControl* c = PageContainer->Controls(i);
            const std::string cls = c->ClassName();
            const bool label = cls == "TRzLabel";
            const int node = DataNodeOf(cls);
            if (label)
                items.AddChildObject(captions, c->Name() + " (" + c->Caption() + ")", c);
            else if (node == 7)
                items.AddChildObject(kinds[7], c->Name(), c);
            else if (node >= 0)
                items.AddChildObject(kinds[static_cast<size_t>(node)], c->Name() + " (" + DataFieldOf(*c) + ")", c);
            // The table takes fewer classes than the tree. A TcxDBDateEdit gets a node under
            // "Дата" but no row, and the same goes for the combo box, time edit and grid.
            if (label || cls == "TcxDBTextEdit" || cls == "TcxDBMemo" || cls == "TcxDBLookupComboBox" ||
                cls == "TcxDBCheckBox") {
                objects_->Append();
                objects_->FieldByName("NameComponent").SetAsString(c->Name());
                objects_->FieldByName("TypeComponent").SetAsString(cls);
                objects_->FieldByName("xLeft").SetAsInteger(c->Left());
                objects_->FieldByName("xTop").SetAsInteger(c->Top());
                objects_->FieldByName("xWidth").SetAsInteger(c->Width());
                objects_->FieldByName("xHeight").SetAsInteger(c->Height());
                // A label row carries the caption and font size with an empty field name; a data
                // control's row carries the field name with an empty caption and size 0. isDB
                // tells the two apart.
                objects_->FieldByName("Caption").SetAsString(label ? c->Caption() : std::string());
                objects_->FieldByName("FieldName").SetAsString(label ? std::string() : DataFieldOf(*c));
                objects_->FieldByName("isDB").SetAsBoolean(!label);
                objects_->FieldByName("idPage").SetAsString(PageId);
                objects_->FieldByName("FontSize").SetAsInteger(label ? c->Font().Size() : 0);
                objects_->Post();
            }
        }
    }
    // Each load has its own try, so a failure in one is shown, for example as "LoadBlobData() -> "
    // and the reason, and the next ones still run.
    const std::pair<const char*, void (Tfr_objlistsee::*)()> steps[] = {
        {"LoadBlobData", &Tfr_objlistsee::LoadBlobData},
        {"LoadBlobHTMLData", &Tfr_objlistsee::LoadBlobHTMLData},
        {"LoadCSS_TableOfDocument", &Tfr_objlistsee::LoadCSS_TableOfDocument}};
    for (auto [name, step] : steps) {
        try {
            (this->*step)();
        } catch (const std::exception& e) {
            vcl::MessageDlg(std::string(name) + "() -> " + e.what(), vcl::mtError, vcl::mbOK);
        }
    }
}

// The letter before the first # depends on the control's class: a TcxDBTextEdit on field NAME
// gives "[f#NAME#]", a TcxDBMemo on it "[m#NAME#]". A check box puts its caption in front, and a
// label gives its bold caption with a trailing space. Headings and the remaining classes give an
// empty string, which InsertPlaceholder takes as nothing to insert.
std::string Tfr_objlistsee::PlaceholderOf(vcl::TTreeNode* node) const {
    // The node holds the TControl pointer stored by BuildObjectTree, so the cast has to name that
    // same type.
    auto* c = node ? static_cast<vcl::TControl*>(node->Data()) : nullptr;
    if (!c) return {};
    const std::string cls = c->ClassName();
    const std::string field = DataFieldOf(*c);
    if (cls == "TRzLabel") return "<b>" + c->Caption() + "</b> ";
    if (cls == "TcxDBTextEdit") return "[f#" + field + "#]";
    if (cls == "TcxDBLookupComboBox") return "[s#" + field + "#]";
    if (cls == "TcxDBMemo") return "[m#" + field + "#]";
    if (cls == "TcxDBDateEdit") return "[d#" + field + "#]";
    if (cls == "TcxDBCheckBox") return c->Caption() + ": [l#" + field + "#]";
    return {};
}

void Tfr_objlistsee::InsertPlaceholder(vcl::TTreeNode* node) {
    const std::string text = PlaceholderOf(node);
    if (!text.empty()) meText->SetSelText(text);
}

// Removes the real control from the page, not just its entry in the tree. Headings have no control
// and are ignored before the question is asked.
void Tfr_objlistsee::DeleteObject(vcl::TTreeNode* node) {
    auto* c = node ? static_cast<vcl::TControl*>(node->Data()) : nullptr;
    if (!c) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить объект?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    // The node goes first, so the tree does not hold a pointer to a control already freed.
    tvObjects->Items().Delete(node);
    delete c;
}

void Tfr_objlistsee::LoadBlobData() {
    const auto lines = ReadTemplate(*work_, KindCode, false);
    // An empty result leaves the memo as it was instead of clearing it.
    if (!lines.empty()) meText->SetLines(lines);
}

void Tfr_objlistsee::LoadBlobHTMLData() {
    const auto lines = ReadTemplate(*work_, KindCode, true);
    if (!lines.empty()) meHtml->SetLines(lines);
    // Undoes the enabling that SetLines may have caused through OnChange; freshly loaded text has
    // nothing to save.
    btHtmlSave->SetEnabled(false);
}

void Tfr_objlistsee::LoadCSS_TableOfDocument() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clcssdocs", "SELECT * FROM cfg_AA_HTML_PARS WHERE IDHTML_PAR='STYLE_DOCS'");
    if (!ds.IsEmpty()) meCss->SetText(ds.FieldByName("HTML_TEXT").AsString());
    btSaveCss->SetEnabled(false);
}

void Tfr_objlistsee::SaveTextTemplate() {
    SaveTemplate(*work_, KindCode, false, meText->Lines().ToVector());
}

void Tfr_objlistsee::SaveHtmlTemplate() {
    SaveTemplate(*work_, KindCode, true, meHtml->Lines().ToVector());
    // Reached only when the save returns normally, so after an exception the button still offers
    // the save.
    btHtmlSave->SetEnabled(false);
}

// Updates the STYLE_DOCS row, or inserts it when the table has none yet. The quoted text is built
// once and used in both branches.
void Tfr_objlistsee::SaveCSS() {
    const std::string text = TmySQL_Work::QuotedN(meCss->Text());
    common::ExecProvided(*work_, "clcssdocs",
                         TmySQL_Work::Lines({"IF EXISTS (SELECT 1 FROM dbo.cfg_AA_HTML_PARS WHERE IDHTML_PAR=N'STYLE_DOCS')",
                                             "  UPDATE dbo.cfg_AA_HTML_PARS SET HTML_TEXT=" + text +
                                                 " WHERE IDHTML_PAR=N'STYLE_DOCS'",
                                             "ELSE INSERT INTO dbo.cfg_AA_HTML_PARS (IDHTML_PAR, HTML_TEXT) VALUES "
                                             "(N'STYLE_DOCS', " + text + ")"}));
    btSaveCss->SetEnabled(false);
}

// An empty Script means that making it failed; the reason then goes both into the memo and into a
// message. A script that was made ends here unless it was meant to run and did not, in which case
// the user may keep it as a file.
void Tfr_objlistsee::ShowScript(const FunctionScript& made) {
    meScript->SetText(made.Script.empty() ? made.Error : made.Script);
    if (made.Script.empty()) {
        vcl::MessageDlg(made.Error, vcl::mtError, vcl::mbOK);
        return;
    }
    if (!cbRun->Checked() || made.Ran) return;
    if (vcl::MessageDlg("Ошибка в выполнении скрипта! Выполнить сохранение в файл?", vcl::mtError,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    vcl::TSaveDialog dialog(this);
    dialog.SetDefaultExt("sql");
    if (!dialog.Execute()) return;
    // Binary mode keeps the script's line breaks as they are; text mode on Windows would write
    // each \n as \r\n. The text is converted to Windows-1251 on the way out.
    std::ofstream out(dialog.FileName(), std::ios::binary);
    out << rtl::Utf8ToCp1251(made.Script);
}

void Tfr_objlistsee::MakeTextFunction(PrintVariant variant) {
    // The generator receives the kind code and not the memo's text, so unsaved edits have to be
    // stored first to take part.
    SaveTextTemplate();
    // The qualifier is needed because the member of the same name hides the free function here.
    ShowScript(formsmith::MakeTextFunction(*work_, KindCode, variant, cbRun->Checked()));
}

void Tfr_objlistsee::MakeHtmlFunction(PrintVariant variant) {
    SaveHtmlTemplate();
    ShowScript(formsmith::MakeHtmlFunction(*work_, KindCode, variant, cbKeepHtml->Checked(), cbRun->Checked()));
}

// Wrapping "abc" with the bold pair leaves "<b>abc</b>"; with nothing selected the bare pair is
// inserted at the caret.
void Tfr_objlistsee::WrapHtmlSelection(const std::string& before, const std::string& after) {
    const int start = meHtml->SelStart();
    const int top = meHtml->TopLine();
    const std::string selected = meHtml->SelText();
    meHtml->SetSelText(before + selected + after);
    // Replacing the text moves the caret and may scroll the memo, so the position and top line
    // read beforehand are put back. The caret ends before the opening tag.
    meHtml->SetSelStart(start);
    meHtml->ScrollToLine(top);
}

void Tfr_objlistsee::InsertHtmlLines(const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets a break too, so text that followed the caret starts on a line of its own
    // after the inserted block. Empty strings in the list become blank lines to write in.
    for (const auto& l : lines) text += l + "\r\n";
    meHtml->SetSelText(text);
}

void Tfr_objlistsee::LoadKindDocuments() {
    try {
        common::OpenProvided(*work_, *documents_, "clkinddocuments",
                             TmySQL_Work::Lines({"select * from dbo.repl_hh_history_documents",
                                                 "where hh_doc_code=" + TmySQL_Work::Quoted(KindCode)}));
    } catch (const rtl::Exception&) {
    }
    // Also reached after a caught query error, so a page shown from an earlier list does not stay
    // in the preview.
    Preview->LoadString("", kPreviewBase);
}

void Tfr_objlistsee::PreviewDocument() {
    // The button can be pressed before any documents were loaded, so an unopened dataset is
    // checked for as well as an empty one.
    if (!documents_->Active() || documents_->IsEmpty()) return;
    const std::string batch = "select [dbo].[repl_fn_HTML_Document](" +
                              TmySQL_Work::Quoted(documents_->FieldByName("DOCUM_CODE").AsString()) + "," +
                              TmySQL_Work::Quoted(documents_->FieldByName("idglobal_clinic").AsString()) + ",NULL)";
    data::TClientDataSet page;
    work_->OpenQuery(batch, "clpreviewdocument", page);
    if (work_->ErrorCount() > 0) {
        work_->ShowErrors();
        return;
    }
    // The page is the first field of the result; no row or a NULL shows an empty page.
    Preview->LoadString(page.IsEmpty() || page.Fields()[0].IsNull() ? std::string() : page.Fields()[0].AsString(),
                        kPreviewBase);
}

void Tfr_objlistsee::SaveComponentTable() {
    // Errors are collected over the delete and all the inserts and shown once at the end, so those
    // left from earlier work must be cleared first.
    work_->Errors().Clear();
    // The rows saved before for this page are removed, so saving again replaces them instead of
    // adding duplicates.
    work_->ExecSQL("delete from tmp_editorFields where idPage=" + TmySQL_Work::QuotedN(PageId) + ";");
    for (objects_->First(); !objects_->Eof(); objects_->Next()) {
        std::string columns, values;
        for (int i = 0; i < objects_->Fields().Count(); ++i) {
            const auto& f = objects_->Fields()[i];
            columns += (i ? ", " : "") + f.FieldName();
            const bool number = f.DataType() == data::TFieldType::ftInteger || f.DataType() == data::TFieldType::ftBoolean;
            // Integers are written bare and booleans as 1 or 0: xLeft 8 becomes 8 and isDB false
            // becomes 0. Null becomes NULL, and the rest is quoted as text. The comma is put
            // before every value but the first, in step with the column list.
            values += (i ? ", " : "") + (f.IsNull() ? std::string("NULL")
                                                    : number ? std::to_string(f.DataType() == data::TFieldType::ftBoolean
                                                                                  ? (f.AsBoolean() ? 1 : 0)
                                                                                  : f.AsInteger())
                                                             : TmySQL_Work::QuotedN(f.AsString()));
        }
        work_->ExecSQL("insert into dbo.tmp_editorFields (" + columns + ") values (" + values + ")");
    }
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void ShowObjectList(vcl::TComponent* owner, remote::TCustomRemoteServer* server, vcl::TWinControl& container,
                    const std::string& pageId, const std::string& kindCode) {
    // The form lives on the stack and owns the frame, so both go when the modal loop ends. The
    // container must outlast this call, as the tree points at its controls.
    vcl::TForm form(owner);
    form.SetBorderStyle(vcl::bsSizeToolWin);
    form.SetCaption("Список объектов");
    auto* frame = new Tfr_objlistsee(&form);
    frame->SetParent(&form);
    // The form takes the frame's designed size before the frame is aligned to fill it; aligned
    // first, the frame would take the form's size instead.
    form.SetClientWidth(frame->Width());
    form.SetClientHeight(frame->Height());
    frame->SetAlign(vcl::alClient);
    frame->SetRemoteServer(server);
    frame->PageContainer = &container;
    frame->PageId = pageId;
    frame->KindCode = kindCode;
    frame->BuildObjectTree();
    form.ShowModal();
}

} // namespace formsmith
