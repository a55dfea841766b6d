// The catalogue pages of a visit document: the menu of page groups and pages, the tabs and the pages
// built from the element rows the designer stored.

#include "common/documents/Tmkrt_CatalogEditDocumenta.h"

#include "common/documents/Tfr_newListDiagnosSee.h"
#include "common/documents/Tfr_newVidRecomendation.h"
#include "common/documents/Tmk_CustomMediaTree.h"
#include "common/entry/RefBooks.h"
#include "common/foundation/DocumentMenu.h"
#include "common/foundation/Elements.h"
#include "common/foundation/TfrEtalonComps.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

#include <exception>

namespace common {

namespace {

// The menu of the page set: a click on a page item opens it.
class CatalogMenu : public TDocumentMenu {
public:
    // The page set deletes this menu in its own destructor, so the reference stays valid for the
    // whole life of the menu.
    CatalogMenu(vcl::TComponent* owner, Tmkrt_CatalogEditDocumenta& pages) : TDocumentMenu(owner), pages_(pages) {}
    void ItemClick() override { pages_.MenuItemClick(); }

private:
    Tmkrt_CatalogEditDocumenta& pages_;
};

void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

bool Flag(data::TDataSet& row, const char* name) {
    const data::TField& f = row.FieldByName(name);
    return !f.IsNull() && f.AsBoolean();
}

// An integer of the row, or the fallback when it is NULL or cannot be read.
int IntOr(data::TDataSet& row, const char* name, int fallback) {
    try {
        const data::TField& f = row.FieldByName(name);
        return f.IsNull() ? fallback : f.AsInteger();
    } catch (const std::exception&) {
        return fallback;
    }
}

// A range bound: a NULL leaves the bound as it is; a value that cannot be read is told in an information box.
void ReadBound(data::TDataSet& row, const char* name, double& bound) {
    try {
        const data::TField& f = row.FieldByName(name);
        if (!f.IsNull()) bound = f.AsFloat();
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtInformation, vcl::mbOK);
    }
}

} // namespace

Tmkrt_CatalogEditDocumenta::Tmkrt_CatalogEditDocumenta(vcl::TComponent* owner) : Tfr_mkCatalogPages(owner) {
    // This frame is never shown by the code here; CopyBorders reads the border settings of its
    // test panel as a model for the built elements.
    EtalonComps = new TfrEtalonComps(this);
    EtalonComps->SetVisible(false);
    EtalonComps->SetParent(this);

    auto* menu = new CatalogMenu(this, *this);
    DocumentMenu = menu;
    menu->SetParent(LeftMP);
    menu->SetAlign(vcl::alClient);
    menu->SetReadOnly(true);
    menu->SetImages(IML1);
    menu->ApplyStyle();
    menu->LoadColors();
    menu->ApplyStyle();

    // These three registries hold the elements, the reference books and the headings of all open
    // pages together. Records are told apart by PageId, which is how one page can be removed
    // without touching the others.
    components_ = std::make_unique<TDocComponents>(this);
    spravochniks_ = std::make_unique<TDocSpravochniks>(this);
    divs_ = std::make_unique<TDocDivs>(this);

    // One assistant serves all memos: it stays hidden until MemoMouseUp points it at a memo,
    // reloads it and shows it.
    MediaTree = new Tmk_CustomMediaTree(this);
    MediaTree->SetVisible(false);
    MediaTree->SetCaption("Редактор многострочного текста");
    MediaTree->SetPanelSize(600, 400);
    MediaTree->CenterInOwner();

    headerSource_ = std::make_unique<data::TDataSource>();

    RzPageControl1->OnClose = [this](vcl::TObject* sender, bool& allowClose) { PageCloseClick(sender, allowClose); };
    RzPageControl1->OnChange = [this](vcl::TObject* sender) { TabClick(sender); };
}

Tmkrt_CatalogEditDocumenta::~Tmkrt_CatalogEditDocumenta() {
    // The tab handlers are detached first, because the base destroys the tabs later, when the
    // registries used by PageCloseClick are already gone. The registries are released while the
    // tabs still exist, since their editors sit on those tabs.
    RzPageControl1->OnClose = nullptr;
    RzPageControl1->OnChange = nullptr;
    delete MediaTree;
    MediaTree = nullptr;
    divs_.reset();
    spravochniks_.reset();
    components_.reset();
    delete EtalonComps;
    EtalonComps = nullptr;
    delete DocumentMenu;
    DocumentMenu = nullptr;
    headerSource_.reset();
    // the tabs and their controls go with the base
}

// ---- the menu

void Tmkrt_CatalogEditDocumenta::LoadPages() {
    LoadPageList();
}

void Tmkrt_CatalogEditDocumenta::LoadPageList() {
    DocumentMenu->Items().Clear();
    DocumentMenu->DataItems().Clear();
    // The last group belongs to the items just cleared, so it must not survive into the new load.
    DocumentMenu->LastGroup = nullptr;
    TmySQL_Work& work = Worker();
    data::TClientDataSet groups;
    work.OpenQuery("declare @hh_doc_code nvarchar(50);\r\nset @hh_doc_code=" + TmySQL_Work::Quoted(HhDocCode) +
                       ";\r\nexec dbo.prsys_SeelistPagesOfDocument @hh_doc_code; ",
                   "clwdesxdfa3", groups);
    work.ShowErrors();
    if (groups.Active()) {
        for (groups.First(); !groups.Eof(); groups.Next()) {
            const std::string id = groups.FieldByName("idf").AsString();
            // The group is added before its pages, because LoadGroupPages attaches them by the
            // group's id. Each group costs one more query: five groups make six queries in all.
            DocumentMenu->AddParentData(id, groups.FieldByName("namef").AsString());
            LoadGroupPages(id);
        }
    }
    DocumentMenu->FullExpand();
}

void Tmkrt_CatalogEditDocumenta::LoadGroupPages(const std::string& groupId) {
    TmySQL_Work& work = Worker();
    data::TClientDataSet pages;
    work.OpenQuery("declare @myIDGUID uniqueidentifier;\r\nset @myIDGUID=" + TmySQL_Work::Quoted(groupId) +
                       ";\r\nexec dbo.prsys_SeelistPagesDetailsOfDocument @myIDGUID;",
                   "clwdes3", pages);
    work.ShowErrors();
    if (pages.Active()) {
        for (pages.First(); !pages.Eof(); pages.Next()) {
            // The exception is caught per row, so one page that cannot be added is reported and
            // the rest of the group still loads.
            try {
                const std::string id = pages.FieldByName("idf").AsString();
                DocumentMenu->AddChildrenData(groupId, id, pages.FieldByName("namef").AsString());
                // The default is marked after the item has been added, since OpenDefaultPage later
                // looks the code up among the menu's data items.
                if (Flag(pages, "isdefault")) DocumentMenu->SetDefaultItem(id);
            } catch (const std::exception& e) {
                ErrorBox(std::string("_mkDocumentMenu.AddChildrenData -> ") + e.what());
            }
        }
    }
    DocumentMenu->FullExpand();
}

void Tmkrt_CatalogEditDocumenta::AddMenuGroup(const std::string& code, const std::string& caption) {
    DocumentMenu->AddParentData(code, caption);
}

// The length of the code matters: OpenSelectedPage treats a code of three characters as a built-in
// page and any other as the id of a page stored by the designer.
void Tmkrt_CatalogEditDocumenta::AddMenuItem(const std::string& parentCode, const std::string& code,
                                             const std::string& caption) {
    DocumentMenu->AddChildrenData(parentCode, code, caption);
    DocumentMenu->FullExpand();
}

void Tmkrt_CatalogEditDocumenta::MenuItemClick() {
    OpenSelectedPage();
}

void Tmkrt_CatalogEditDocumenta::OpenDefaultPage() {
    const std::string code = DocumentMenu->DefaultItemCode();
    if (code.empty()) return;
    // A default code that has no item, or an item without a node, leaves the current page as it
    // is.
    TmkDataItem* item = DocumentMenu->DataItems().FindByCode(code);
    if (!item || !item->Node) return;
    // The selection has to be set first, because OpenSelectedPage takes the index, caption and
    // code from the selected menu item.
    DocumentMenu->SetSelected(item->Node);
    OpenSelectedPage();
}

std::string Tmkrt_CatalogEditDocumenta::CurrentPageId() const {
    return DocumentMenu && DocumentMenu->Selected() ? DocumentMenu->GetSelectedCode() : std::string();
}

// ---- tabs

void Tmkrt_CatalogEditDocumenta::OpenSelectedPage() {
    if (!DocumentMenu->Selected()) return;
    // The menu index is stored in the tab's Tag and serves as its identity. A second click on the
    // item with index 4 finds the tab tagged 4 and only activates it, so a page is not built twice
    // while its tab is open.
    const int index = DocumentMenu->GetSelectedIndexSafe();
    for (int i = 0; i < RzPageControl1->PageCount(); ++i) {
        vcl::TTabSheet* sheet = RzPageControl1->Pages(i);
        if (sheet->Tag() == index) {
            RzPageControl1->SetActivePage(sheet);
            return;
        }
    }
    auto* sheet = new vcl::TTabSheet(this);
    sheet->SetCaption(DocumentMenu->GetSelectedCaption());
    sheet->SetTag(index);
    sheet->SetPageControl(RzPageControl1);
    RzPageControl1->SetActivePage(sheet);

    const std::string code = DocumentMenu->GetSelectedCode();
    // A three-character code other than the two below opens a tab with nothing on it.
    if (code.size() != 3) {
        BuildPage(code, *sheet);
    } else if (code == "xd1") {
        auto* frame = new Tfr_newListDiagnosSee(sheet);
        frame->SetParent(sheet);
        frame->SetAlign(vcl::alClient);
        // The connection and the document's dataset are set before the two loads, which need them.
        frame->SetRemoteServer(Worker().RemoteServer());
        frame->dsclPervPriem()->SetDataSet(headerSource_->DataSet());
        frame->LoadAll_new_Diagnos();
        frame->LoadOldDiagnoses();
    } else if (code == "xd2") {
        auto* frame = new Tfr_newVidRecomendation(sheet);
        frame->SetParent(sheet);
        frame->SetAlign(vcl::alClient);
        frame->SetRemoteServer(Worker().RemoteServer());
        // The dataset, login and print form all go in before ShowRecomEditPage, the call that
        // brings up the frame's content.
        frame->dsDoc()->SetDataSet(headerSource_->DataSet());
        frame->Login = Worker().Login;
        frame->SetPrintForm(WebForm);
        frame->ShowRecomEditPage();
    }
}

void Tmkrt_CatalogEditDocumenta::PageCloseClick(vcl::TObject*, bool& allowClose) {
    // The page control must not close the tab by itself, because the sheet is deleted below;
    // allowing it would handle the same sheet twice.
    allowClose = false;
    vcl::TTabSheet* sheet = RzPageControl1->ActivePage();
    if (!sheet) return;
    // the records of the page go with its controls
    const std::string pageId = PageOfSheet(sheet);
    // The built-in pages are not entered in sheetPages_, so their id is empty and there are no
    // records to remove.
    if (!pageId.empty()) {
        // The records own their editors, which sit on this sheet. They go before the sheet, so
        // that no record is left holding a control destroyed with its parent.
        components_->DeletePage(pageId);
        divs_->DeletePage(pageId);
    }
    // The map is keyed by the sheet's address, and a later sheet may be allocated at the same one.
    // Without the erase it could inherit this page id.
    sheetPages_.erase(sheet);
    delete sheet;
    if (RzPageControl1->PageCount() > 0) {
        // The last remaining tab becomes active, not the neighbour: after closing the second of
        // four tabs, the former fourth one is shown. The label is set here directly, without
        // relying on OnChange.
        RzPageControl1->SetActivePage(RzPageControl1->Pages(RzPageControl1->PageCount() - 1));
        RzLabel1->SetCaption(RzPageControl1->ActivePage()->Caption());
    }
}

void Tmkrt_CatalogEditDocumenta::TabClick(vcl::TObject*) {
    if (vcl::TTabSheet* page = RzPageControl1->ActivePage()) RzLabel1->SetCaption(page->Caption());
}

std::string Tmkrt_CatalogEditDocumenta::PageOfSheet(const vcl::TTabSheet* sheet) const {
    // Only sheets that went through BuildPage are found; an empty string marks the others.
    auto it = sheetPages_.find(sheet);
    return it == sheetPages_.end() ? std::string() : it->second;
}

void Tmkrt_CatalogEditDocumenta::HideMenu() {
    Tfr_mkCatalogPages::HideMenu();
    RzLabel1->SetCaption(DocumentMenu->GetSelectedCaption());
}

void Tmkrt_CatalogEditDocumenta::ShowMenu() {
    Tfr_mkCatalogPages::ShowMenu();
}

// ---- building a page

void Tmkrt_CatalogEditDocumenta::CopyBorders(vcl::TWinControl& panel) const {
    // Only the absence of a border is copied. A model panel with a visible border leaves the
    // target's bevel unchanged, and a control that is not a TPanel is skipped.
    auto* target = dynamic_cast<vcl::TPanel*>(&panel);
    if (!target || !EtalonComps) return;
    const vcl::TRzPanel& model = *EtalonComps->rzTestPanel;
    if (model.BorderInner() == vcl::rfsNone) target->SetBevelInner(vcl::bvNone);
    if (model.BorderOuter() == vcl::rfsNone) target->SetBevelOuter(vcl::bvNone);
}

void Tmkrt_CatalogEditDocumenta::BuildPage(const std::string& pageId, vcl::TTabSheet& sheet) {
    std::string batch = "declare @hh_doc_code nvarchar(10);\r\ndeclare @idPageDocument uniqueidentifier;\r\n"
                        "declare @gl_docum_code uniqueidentifier;\r\nset @hh_doc_code=" +
                        TmySQL_Work::Quoted(HhDocCode) + ";\r\nset @idPageDocument=" + TmySQL_Work::Quoted(pageId) +
                        ";\r\n";
    // A document without a code yet has to be sent as null: SQL Server cannot convert an empty
    // string to uniqueidentifier, and the whole batch would fail.
    batch += glDocumCode_.empty() ? std::string("set @gl_docum_code=null;\r\n")
                                  : "set @gl_docum_code=" + TmySQL_Work::Quoted(glDocumCode_) + ";\r\n";
    batch += "exec [dbo].[prsys_cfg_getListComponentsOfDocumentOnPage] @hh_doc_code, @idPageDocument, @gl_docum_code;";
    TmySQL_Work& work = Worker();
    data::TClientDataSet rows;
    work.OpenQuery(batch, "cldfeszjks", rows);
    work.ShowErrors();

    auto* box = new vcl::TScrollBox(&sheet);
    box->SetParent(&sheet);
    box->SetAlign(vcl::alClient);
    // The box stays hidden until the rows have been turned into controls and is shown before the
    // alignment.
    box->SetVisible(false);
    box->OnMouseWheel = [box](vcl::TObject*, vcl::TShiftState, int delta, vcl::TPoint, bool& handled) {
        // Only a positive delta is handled here: it moves the position up by 15, for example from
        // 100 to 85, and marks the event as handled. Other deltas leave the flag alone, so the
        // default processing goes on.
        if (delta <= 0) return;
        box->VertScrollBar().SetPosition(box->VertScrollBar().Position() - 15);
        handled = true;
    };
    // an earlier build of the page leaves no records behind
    components_->DeletePage(pageId);
    divs_->DeletePage(pageId);
    // PageCloseClick finds the page id through this entry; without it the page's records would
    // outlive the tab.
    sheetPages_[&sheet] = pageId;

    if (rows.Active()) {
        for (rows.First(); !rows.Eof(); rows.Next()) {
            // An exception ends only the current row: it is reported, and the other elements of
            // the page are still built.
            try {
                if (Flag(rows, "isDivCaption")) BuildDiv(rows, pageId, *box);
                else BuildElement(rows, pageId, *box);
            } catch (const std::exception& e) {
                ErrorBox(e.what());
            }
        }
    }
    components_->SetVisible(true);
    box->SetVisible(true);
    components_->SetMovable(DesignMode);
    // Alignment works on the registered components, so it waits until all rows are built. The call
    // with an empty element id uses the left edge 10; AlignDivs then repeats it for each heading
    // with that heading's own left edge.
    components_->AlignGroup(pageId, "", 10);
    AlignDivs();
}

void Tmkrt_CatalogEditDocumenta::BuildDiv(data::TDataSet& row, const std::string& pageId, vcl::TScrollBox& box) {
    // The record is registered before its control exists. If the creation fails, it stays in the
    // registry without a Control but with its position, which AlignDivs reads.
    TDocDiv* div = divs_->Add();
    div->PageId = pageId;
    div->ElementId = row.FieldByName("id_element").AsString();
    try {
        div->CreateDivComp(&box);
    } catch (const std::exception& e) {
        ErrorBox(std::string("CreateDivComp() -> ") + e.what());
    }
    div->SetLeft(IntOr(row, "xLeftElement", 0));
    div->SetTop(IntOr(row, "xTopElement", 0));
    div->Mark = false;
    try {
        // The control is missing when CreateDivComp failed above; that error has already been
        // shown.
        if (!div->Control) return;
        div->Control->SetTransparent(true);
        CopyBorders(*div->Control);
        div->Control->SetHeaderStyle();
        div->SetCaption(row.FieldByName("hh_discrfield").AsString());
        // A heading without a stored width keeps the width its control was created with.
        div->SetWidth(IntOr(row, "xEditWidth", div->Control->Width()));
    } catch (const std::exception& e) {
        ErrorBox(e.what());
    }
}

void Tmkrt_CatalogEditDocumenta::BuildElement(data::TDataSet& row, const std::string& pageId, vcl::TScrollBox& box) {
    TDocComponent* c = components_->Add();
    c->PageId = pageId;
    const int type = IntOr(row, "idTypeElement", 0);
    // The stored type and the editor kind are different numberings: 1 gives 1, 2 gives 3, 3 gives
    // 2, 4 gives 5, and NULL or anything else gives 0. Types 2 and 3 cross over, so later tests
    // must be clear about which of the two numbers they use.
    c->EditKind = type == 1 ? 1 : type == 2 ? 3 : type == 3 ? 2 : type == 4 ? 5 : 0;
    try {
        // A failure leaves Editor empty. The record is still filled from the row below, which is
        // what lets SaveLayout handle it without a control.
        c->CreateCompByType(&box);
    } catch (const std::exception& e) {
        ErrorBox(std::string("CreateCompByType() -> ") + e.what());
    }
    try {
        c->HideCaption = Flag(row, "is_not_see_caption");
        // This tests the stored type, not EditKind: type 2 is the memo, whose kind is 3. The
        // handler is attached in design mode as well.
        if (type == 2 && c->Editor) {
            if (auto* memo = dynamic_cast<Tmks_DBMemo*>(c->Editor.get()))
                memo->Memo()->OnMouseUp = [this](vcl::TObject* sender, vcl::TMouseButton, vcl::TShiftState shift, int,
                                                 int) { MemoMouseUp(sender, shift); };
        }
        c->Caption = row.FieldByName("hh_discrfield").AsString();
        c->ShowUnit = Flag(row, "ishaveEdism");
        c->UnitText = row.FieldByName("NameEdismLab").AsString();
        c->Position = IntOr(row, "idPosition", 0);
        c->DataField = row.FieldByName("hh_namefield").AsString();
        c->CheckNorms = Flag(row, "isHaveNorms");
        c->RefBookCode = row.FieldByName("hh_spr").AsString();
        c->KeyField = row.FieldByName("hh_spr_key").AsString();
        c->ListField = row.FieldByName("hh_spr_list").AsString();
        c->ElementId = row.FieldByName("id_element").AsString();
        // The call comes after the caption, unit, field and reference book properties, because it
        // passes on what the record holds at that moment.
        c->ApplyToEditor();
        if (!c->Editor) return;
        Tmks_CustomEdit& editor = *c->Editor;
        if (c->EditKind == 2 && !DesignMode) {
            // The unchecked cast relies on CreateCompByType making a Tmks_DBLookUpEdit for kind 2.
            // If that mapping changes, this branch has to change with it.
            auto* lookUp = static_cast<Tmks_DBLookUpEdit&>(editor).LookUp();
            // a code that names no table book of the kind leaves the list empty
            if (TDocSpravochnik* book = spravochniks_->Find(0, c->RefBookCode)) lookUp->SetListSource(book->DataSource.get());
            lookUp->OnKeyUp = [this](vcl::TObject* sender, int& key, vcl::TShiftState shift) {
                LookupKeyUp(sender, key, shift);
            };
        }
        c->SetMovable(DesignMode);
        // In design mode the editors stay unbound, so arranging a page does not touch a document.
        // Otherwise they share the grid's data source and show its current record; an editor
        // without a data link is passed over.
        if (!DesignMode && c->EditKind != 0) {
            if (auto* link = dynamic_cast<vcl::TDBControlLink*>(editor.Editor()))
                link->SetDataSource(DBGridEh1->DataSource());
        }
        // The bounds are read before CheckValue at the end of this block, so the first check
        // already uses them.
        ReadBound(row, "minValue", editor.MinValue);
        ReadBound(row, "maxValue", editor.MaxValue);
        // A missing width or height falls back to 10 by 21, and a missing position below to the
        // top left corner.
        c->SetEditWidth(IntOr(row, "xEditWidth", 10));
        c->SetEditHeight(IntOr(row, "xEditHeight", 21));
        c->SetLeft(IntOr(row, "xLeftElement", 0));
        c->SetTop(IntOr(row, "xTopElement", 0));
        editor.SetLayout(2);
        editor.Arrange();
        editor.SetParent(&box);
        editor.SetTransparent(true);
        CopyBorders(editor);
        editor.CheckValue();
    } catch (const std::exception& e) {
        ErrorBox(e.what());
    }
}

void Tmkrt_CatalogEditDocumenta::AlignDivs() {
    // The loop covers the headings of all open pages, not only the page just built, so opening one
    // page aligns the others again.
    for (int i = 0; i < divs_->Count(); ++i) {
        const TDocDiv* div = divs_->GetItem(i);
        components_->AlignGroup(div->PageId, div->ElementId, div->Left());
    }
}

void Tmkrt_CatalogEditDocumenta::SaveLayout() {
    // All components of all open pages are saved, one batch each, keyed by the document kind and
    // the data field. Pages that have no open tab have no records here and keep their stored
    // layout.
    for (int i = 0; i < components_->Count(); ++i) {
        const TDocComponent* c = components_->GetItem(i);
        const auto* panel = c->Editor.get();
        // The position comes from the live control, since moving an element moves its panel. The
        // record's own values serve only when no editor was created.
        const int left = panel ? panel->Left() : c->Left();
        const int top = panel ? panel->Top() : c->Top();
        Worker().ExecSQLCollect(
            "declare @hh_doc_code nvarchar(50);\r\ndeclare @FieldName nvarchar(150);\r\ndeclare @xLeftElement int;\r\n"
            "declare @xTopElement int;\r\ndeclare @xEditWidth int;\r\ndeclare @xEditHeight int;\r\nset @hh_doc_code=" +
            TmySQL_Work::Quoted(HhDocCode) + ";\r\nset @FieldName=" + TmySQL_Work::Quoted(c->DataField) +
            ";\r\nset @xLeftElement=" + std::to_string(left) + ";\r\nset @xTopElement=" + std::to_string(top) +
            ";\r\nset @xEditWidth=" + std::to_string(c->EditWidth()) + ";\r\nset @xEditHeight=" +
            std::to_string(c->EditHeight()) +
            ";\r\nexec dbo.prsys_editor_SetXYOfElementInDocument "
            "@hh_doc_code,@FieldName,@xLeftElement,@xTopElement,@xEditWidth,@xEditHeight;");
    }
}

// ---- the elements' events

void Tmkrt_CatalogEditDocumenta::MemoMouseUp(vcl::TObject* sender, unsigned shift) {
    // The comparison is exact: Ctrl alone opens the assistant, while Ctrl together with Shift or
    // any other flag does nothing.
    if (shift != vcl::ssCtrl) return;
    auto* memo = dynamic_cast<vcl::TDBMemo*>(sender);
    if (!memo || !MediaTree) return;
    MediaTree->SetCaption("Ассистент ввода данных");
    // The field, the document kind and the connection have to be in place before LoadComments,
    // which puts all three to use. Each opening sets them again, because the same assistant was
    // last filled for another memo.
    MediaTree->SetFieldName(memo->DataField());
    MediaTree->SetDocCode(HhDocCode);
    MediaTree->SQLWork().SetRemoteServer(Worker().RemoteServer());
    MediaTree->LoadComments();
    MediaTree->SetVisible(true);
    // the element's memo stands for the designer's data-bound memo
    MediaTree->List().SetTarget(memo, "TcxDBMemo");
}

void Tmkrt_CatalogEditDocumenta::LookupKeyUp(vcl::TObject* sender, int& key, unsigned) {
    if (key != vcl::VK_F3) return;
    auto* combo = dynamic_cast<vcl::TComponent*>(sender);
    // The event comes from the inner combo box; the element that carries the reference book number
    // is its owner. A sender with another kind of owner is ignored.
    auto* editor = combo ? dynamic_cast<Tmks_CustomEdit*>(combo->Owner()) : nullptr;
    if (!editor) return;
    int code = 0;
    try {
        // The number is kept as text: "12" becomes 12 and is then turned into a book name by
        // GetRefBookName. Text that is not a number raises an exception, which is shown, and no
        // book is opened.
        code = rtl::StrToInt(editor->ExtraFieldName());
    } catch (const std::exception& e) {
        vcl::Application->ShowException(e);
        return;
    }
    OpenRefBook(GetRefBookName(code), 0);
}

std::string Tmkrt_CatalogEditDocumenta::GetRefBookName(int code) {
    TmySQL_Work& work = Worker();
    data::TClientDataSet ds;
    work.OpenQueryExepr("declare @spr_code int;\r\nset @spr_code=" + std::to_string(code) +
                            ";\r\nSELECT SS_NAME FROM cfg_AA_SS_TABLES WHERE SPR_CODE=@spr_code;",
                        ds);
    work.ShowErrors();
    try {
        // The name is the only column selected. An unknown number, a failed query or an unreadable
        // value all end in the empty string below.
        if (ds.Active() && !ds.IsEmpty()) return ds.Fields()[0].AsString();
    } catch (const std::exception&) {
    }
    return {};
}

void Tmkrt_CatalogEditDocumenta::OpenRefBook(const std::string& name, unsigned char flag) {
    // Any nonzero flag is passed on as true; the F3 key in a lookup sends 0. The book opens under
    // the connection and user id of this page set's worker.
    CallRefBook(RefBookEntry::LoadSpravN_User, name, Worker().RemoteServer(), Worker().UserId, "! Exception error: ",
                flag != 0);
}

} // namespace common
