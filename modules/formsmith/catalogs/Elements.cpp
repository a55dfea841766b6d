/*
 * Shows the elements on a document's pages and lets a user add, change, delete and reposition
 * them. Tmk_SeeElements lists the elements for KindCode, narrowed by PageFilter when that is set;
 * both are read each time the query is built, so they and RemoteServer have to be in place before
 * loading. Editing fills two lookup datasets, binds them and clEditData to the Tfr_edit_Element
 * frame, and calls the base list's edit. The grid's popup menu runs the position procedures and
 * sets or clears PageFilter. TPanel_SeeElements hosts the list in a form panel.
 */
#include "modules/formsmith/catalogs/Elements.h"
#include "modules/formsmith/catalogs/ListColumns.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"

#include <functional>

namespace formsmith {

using catalogs::Columns;
using catalogs::RowValue;
using common::TmySQL_Work;

// The form file must contain data sources with these three names; they are created by reading it,
// so the lookups come after.
Tfr_edit_Element::Tfr_edit_Element(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edit_Element.vfm");
    dsMainData = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMainData")->SourcePtr();
    dsPages = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsPages")->SourcePtr();
    dsElements = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsElements")->SourcePtr();
}

// The datasets belong to the list, not to this frame, so the sources let go of them before the
// frame goes away.
Tfr_edit_Element::~Tfr_edit_Element() {
    for (auto* source : {dsMainData, dsPages, dsElements}) source->SetDataSet(nullptr);
}

// The two lookup datasets start out closed and are bound to the editor in EditRecord, not here.
Tmk_SeeElements::Tmk_SeeElements(vcl::TWinControl* owner)
    : common::Tfr_listSystemModuls(owner), pages_(std::make_unique<data::TClientDataSet>()),
      elements_(std::make_unique<data::TClientDataSet>()) {
    SetName("mk_SeeElements");
    LoadProviderName = "cllistelements";
    EditProviderName = "cleditelement";
    TableName = "cfg_MKUSER_GLOBAL_Elements";
    KeyFieldName = "id_element";
    Editor = new Tfr_edit_Element(this);
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    SetEditPanelSize(600, 400);
    CenterEditPanel();

    GridMenu = new vcl::TPopupMenu(this);
    // Adds an entry to the given parent, or to the top level of GridMenu when the parent is null.
    // An empty run leaves OnClick unset, which suits an entry that just opens a submenu.
    auto item = [this](vcl::TMenuItem* parent, const char* caption, std::function<void()> run) {
        auto* it = new vcl::TMenuItem(this);
        it->SetCaption(caption);
        if (run) it->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
        if (parent)
            parent->Add(it);
        else
            GridMenu->Items()->Add(it);
        return it;
    };
    item(nullptr, "Перерасчитать позиции дочерних элементов", [this] { PlaceChildren(); });
    item(nullptr, "Перерасчитать все позиции всех элементов на странице", [this] { PlacePage(); });
    item(nullptr, "Установить страницей по умолчанию", [this] { SetDefaultPage(); });
    item(nullptr, "Сбросить страницу по умолчанию", [this] { ClearDefaultPage(); });
    item(nullptr, "Копировать id Страницы", [this] { CopyPageId(); });
    auto* add = item(nullptr, "Добавить элемент ввода", {});
    item(add, "Поле ввода - текст", [this] { AnnounceField("Добавляем поле - текстовое поле данных"); });
    item(add, "Поле ввода - справочник", [this] { AnnounceField("Добавляем поле - справочник"); });
    item(add, "Поле ввода - многострочный текст", [this] { AnnounceField("Добавляем поле - много строчное"); });
    DBGridEh1->SetPopupMenu(GridMenu);
    SetupGrid();
}

// pages_ and elements_ are destroyed right after this body, before the base class destructor runs.
// The editor's sources are detached here so that they never point at freed datasets.
Tmk_SeeElements::~Tmk_SeeElements() {
    for (auto* source : {Editor->dsMainData, Editor->dsPages, Editor->dsElements}) source->SetDataSet(nullptr);
}

void Tmk_SeeElements::SetupGrid() {
    // DBGridEh treats the bar in a title as a level separator when multi-level titles are on,
    // which puts the four coordinate columns under one heading.
    Columns(*DBGridEh1, {{"idPosition", "Поз.", 60, true, true},
                         {"name_element", "Имя", 120, true, true},
                         {"tx_caption", "Заголовок", 120, true, true},
                         {"namef", "Страница", 80, true, true},
                         {"xLeftElement", "Координаты|X", 80, true, true},
                         {"xTopElement", "Координаты|Y", 80, true, true},
                         {"xWidthElement", "Координаты|Width", 80, true, true},
                         {"xHeightElement", "Координаты|Height", 80, true, true},
                         {"count_details", "Содержит полей", 80, true, true},
                         {"count_childs", "Число потомков", 80, true, true},
                         {"is_have_parent", "Имеет родителя", 80, true, true}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_SeeElements::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @hh_doc_code nvarchar(10);");
    LoadSQL.Add("declare @idPageDocument uniqueidentifier;");
    // No filter is sent as null, because SQL Server cannot convert an empty string to
    // uniqueidentifier.
    LoadSQL.Add(PageFilter.empty() ? "set @idPageDocument=null;"
                                   : "set @idPageDocument=" + TmySQL_Work::Quoted(PageFilter) + ";");
    LoadSQL.Add("set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCode) + ";");
    LoadSQL.Add("exec dbo.prsys_cfg_editor_SeeListElementsOfDocument @hh_doc_code,@idPageDocument;");
}

// Mode 1 adds, 2 edits and 3 deletes; other values do nothing. Adding and editing share the
// lookups and the select, and part ways once the base class has opened clEditData.
void Tmk_SeeElements::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    if (mode == 3) {
        const std::string id = RowValue(*clLoadData, "id_element");
        if (id.empty()) return;
        // Anything but Yes, including closing the dialog, leaves the element alone.
        if (vcl::MessageDlg("Вы действительно хотите элемент?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
            return;
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @id_element uniqueidentifier;",
                                             "set @id_element=" + TmySQL_Work::Quoted(id) + ";",
                                             "exec dbo.pr_cl_tab_del_cfg_MKUSER_GLOBAL_Elements @id_element;"}));
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        // The list is refreshed even if the delete reported errors, and a failing refresh is
        // ignored.
        common::Quietly([&] { RefreshData(); });
        return;
    }
    if (mode != 1 && mode != 2) return;
    std::string id = mode == 1 ? SQLWork->NewGUID() : RowValue(*clLoadData, "id_element");
    // With no current row an edit has no key and stops here, before the lookups are queried.
    if (id.empty()) return;
    // the key column is text: a new key is kept in the form the server prints a uniqueidentifier in
    if (mode == 1) std::erase_if(id, [](char c) { return c == '{' || c == '}'; });
    const std::string kind = "set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCode) + ";";
    // Runs one query per lookup, the document's pages and then its elements. They are fetched anew
    // on each edit, so they match the present KindCode. A failed query is reported, but the edit
    // goes on.
    for (auto [ds, name, procedure] :
         {std::tuple{pages_.get(), "cledsfwxdcvb", "exec  [dbo].[prsys_SeeAllPagesOfDocument] @hh_doc_code;"},
          std::tuple{elements_.get(), "cledsfwfrdsb", "exec  [dbo].[prsys_SeeAllElementsOfDocument] @hh_doc_code;"}}) {
        // Closing first drops the rows of an earlier edit.
        ds->Close();
        SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @hh_doc_code nvarchar(50);", kind, procedure}), name, *ds);
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    }
    // Counts the rows before the edit starts, to number a new element after them: with 7 rows
    // listed it gets position 8, and with a closed list position 1. Under a page filter the count
    // covers the filtered list.
    const int listed = clLoadData->Active() ? clLoadData->RecordCount() : 0;
    EditSQL.Clear();
    EditSQL.Add("declare @id_element uniqueidentifier;");
    EditSQL.Add("set @id_element=" + TmySQL_Work::Quoted(id) + ";");
    EditSQL.Add("exec [dbo].[pr_cl_tab_sel_cfg_MKUSER_GLOBAL_Elements] @id_element;");
    // The sources are bound before the base class opens the edit, so the editor's controls already
    // have their datasets by then.
    Editor->dsMainData->SetDataSet(clEditData);
    Editor->dsPages->SetDataSet(pages_.get());
    Editor->dsElements->SetDataSet(elements_.get());
    common::Tfr_listSystemModuls::EditRecord(mode);
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    if (!clEditData->Active()) return;
    if (mode == 2) {
        // The select finds no row if the element has been deleted since the list was loaded; the
        // dataset is then left out of edit state.
        if (!clEditData->IsEmpty()) clEditData->Edit();
        return;
    }
    clEditData->Append();
    clEditData->FieldByName("hh_doc_code").SetAsString(KindCode);
    // This is the id the select was run with, already without braces.
    clEditData->FieldByName("id_element").SetAsString(id);
    // With a page filter the new element starts on that page; without one the page is left for the
    // user to choose.
    if (!PageFilter.empty()) clEditData->FieldByName("idPageDocument").SetAsString(PageFilter);
    clEditData->FieldByName("xLeftElement").SetAsInteger(10);
    clEditData->FieldByName("xTopElement").SetAsInteger(10);
    clEditData->FieldByName("xWidthElement").SetAsInteger(250);
    clEditData->FieldByName("xHeightElement").SetAsInteger(21);
    clEditData->FieldByName("idPosition").SetAsInteger(listed + 1);
    clEditData->FieldByName("name_element").SetAsString("lb");
}

// Builds and runs a batch that recalculates positions on the current row's page. With an element
// id it calls the procedure for that element, giving nine lines; with an empty id it calls the
// page-wide one, giving seven. Both pass a horizontal step of 10 and a vertical step of 2.
void Tmk_SeeElements::Place(const std::string& element) {
    std::vector<std::string> lines{"declare @idPageDocument uniqueidentifier;"};
    if (!element.empty()) lines.push_back("declare @id_element  uniqueidentifier;");
    for (const char* l : {"declare @delta_x int;", "declare @delta_y int;", "set @delta_x=10;", "set @delta_y=2;"})
        lines.push_back(l);
    lines.push_back("set @idPageDocument=" + TmySQL_Work::Quoted(RowValue(*clLoadData, "idPageDocument")) + ";");
    if (!element.empty()) {
        lines.push_back("set @id_element=" + TmySQL_Work::Quoted(element) + ";");
        lines.push_back("exec dbo.prsys_editor_calc_XY_editByDivGroup @idPageDocument, @id_element, @delta_x, @delta_y;");
    } else {
        lines.push_back("exec dbo.prsys_editor_calc_XY_editByDivGroup_forPage @idPageDocument, @delta_x, @delta_y;");
    }
    std::string batch;
    // The line break goes before each line except the first, so the batch neither starts nor ends
    // with one.
    for (const auto& l : lines) batch += (batch.empty() ? "" : "\r\n") + l;
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->ExecSQL(batch); // errors are collected, not shown
}

void Tmk_SeeElements::PlaceChildren() {
    Place(RowValue(*clLoadData, "id_element"));
}

void Tmk_SeeElements::PlacePage() {
    Place({});
}

// Takes the page of the current row as the filter. It lives in memory in this list, and besides
// narrowing the query it becomes the page of elements added later. A row without a page leaves the
// filter empty, the same as clearing it.
void Tmk_SeeElements::SetDefaultPage() {
    PageFilter = RowValue(*clLoadData, "idPageDocument");
    common::Quietly([&] { RefreshData(); });
}

// After this, new elements no longer get a page filled in beforehand.
void Tmk_SeeElements::ClearDefaultPage() {
    PageFilter.clear();
    common::Quietly([&] { RefreshData(); });
}

void Tmk_SeeElements::CopyPageId() {
    vcl::Clipboard().SetAsText(RowValue(*clLoadData, "idPageDocument"));
}

void Tmk_SeeElements::AnnounceField(const std::string& text) {
    vcl::ShowMessage(text);
}

// The list is created on the panel's inner form, which owns it, and fills that form.
TPanel_SeeElements::TPanel_SeeElements(vcl::TWinControl* owner) : common::TmkS_CustomFormPanel(owner) {
    List = new Tmk_SeeElements(Form());
    List->SetAlign(vcl::alClient);
}

} // namespace formsmith
