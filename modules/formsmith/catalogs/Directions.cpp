/*
 * Lets a user maintain direction types and choose which documents belong to each. The page made by
 * RegisterDirectionPages is a Tmk_typeDirections list, filled by a stored procedure and edited
 * through a frame bound to clEditData. A double click hands the current row's key and name to
 * Tmk_LinkDocuments, which passes the key to two lists that build their own queries from it.
 * Linking or unlinking runs a stored procedure and then refreshes both lists. The server has to be
 * handed down before the key, because setting the key loads at once.
 */
#include "modules/formsmith/catalogs/Directions.h"
#include "modules/formsmith/catalogs/ListColumns.h"

#include "modules/formsmith/entry/TMenuOfEditor.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/FindElements.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using common::TmySQL_Work;

using catalogs::Columns;
using catalogs::HideEditing;
using catalogs::RowValue;

// The form file is read first because it creates the dsMainData component that is then looked up
// by name; renaming it there breaks this constructor.
Tfr_EditnameOfNampavlenie::Tfr_EditnameOfNampavlenie(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditnameOfNampavlenie.vfm");
    dsMainData = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMainData")->SourcePtr();
}

// Unhooks the source from the list's edit dataset, which this frame uses but does not own.
Tfr_EditnameOfNampavlenie::~Tfr_EditnameOfNampavlenie() {
    dsMainData->SetDataSet(nullptr);
}

// ---- the double list

Tmk_gridLeft::Tmk_gridLeft(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_gridLeft");
    LoadProviderName = "clnaprdocsin";
    HideEditing(*this);
    // Called from this constructor because a virtual call made while the base class is being built
    // would not reach this override.
    SetupGrid();
}

void Tmk_gridLeft::SetupGrid() {
    // The rows must also carry idlink: it has no column here, but UnlinkDocument reads it from
    // this list's data.
    Columns(*DBGridEh1, {{"hh_doc_code", "Код документа", 80, false, false}, {"HH_DOC_NAME", "Название", 250, true, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

// KindId is written into the batch as a quoted literal when the query is built, so a changed
// KindId has no effect until the list loads again.
void Tmk_gridLeft::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @id_kind_naprav uniqueidentifier;");
    LoadSQL.Add("set @id_kind_naprav=" + TmySQL_Work::Quoted(KindId) + ";");
    LoadSQL.Add("exec dbo.prsys_editor_list_hh_doc_codes_in_kind_naprav @id_kind_naprav;");
}

Tmk_gridRight::Tmk_gridRight(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_gridRight");
    LoadProviderName = "clnaprdocsnotin";
    HideEditing(*this);
    SetupGrid();
}

void Tmk_gridRight::SetupGrid() {
    // This list's name comes from the field NameDocument, while the left list reads HH_DOC_NAME;
    // the two procedures name their result differently.
    Columns(*DBGridEh1, {{"hh_doc_code", "Код документа", 80, true, false}, {"NameDocument", "Название", 250, true, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_gridRight::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @id_kind_naprav uniqueidentifier;");
    LoadSQL.Add("set @id_kind_naprav=" + TmySQL_Work::Quoted(KindId) + ";");
    LoadSQL.Add("exec dbo.prsys_editor_list_hh_doc_codes_notin_kind_naprav @id_kind_naprav;");
}

// Each list lives in its caption panel and fills it. work_ starts without a server, so SetServers
// must run before a link is added or removed.
Tmk_LinkDocuments::Tmk_LinkDocuments(vcl::TWinControl* owner)
    : common::TmkS_CustomDoublePanel(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    Left = new Tmk_gridLeft(LeftCaptionPanel);
    Left->SetAlign(vcl::alClient);
    Right = new Tmk_gridRight(RightCaptionPanel);
    Right->SetAlign(vcl::alClient);
    SetCaption1("Документы, привязанные к направлению");
    SetCaption2("Все документы");
    SetShowSearch(false);
}

// Defined here, where TmySQL_Work is a complete type; the header merely declares it, and
// unique_ptr needs the full type to delete it.
Tmk_LinkDocuments::~Tmk_LinkDocuments() = default;

void Tmk_LinkDocuments::SetServers(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
    // The casts give both pointers one type, which the braced list needs in order to be looped
    // over.
    for (common::Tfr_listSystemModuls* list : {static_cast<common::Tfr_listSystemModuls*>(Left),
                                              static_cast<common::Tfr_listSystemModuls*>(Right)}) {
        list->RemoteServer = server;
        list->SQLWork->SetRemoteServer(server);
    }
}

void Tmk_LinkDocuments::SetKindId(const std::string& id) {
    kindId_ = id;
    Left->KindId = id;
    Right->KindId = id;
    // Each load has its own Quietly, so a failure on the left does not keep the right list from
    // loading.
    common::Quietly([&] { Left->LoadData(); });
    common::Quietly([&] { Right->LoadData(); });
}

void Tmk_LinkDocuments::SetKindName(const std::string& name) {
    kindName_ = name;
    SetCaption("Привязка документов к типу направления \"" + name + "\"");
}

// Takes the document code from the right list's current row and adds it to the type in kindId_.
// Errors are cleared first so that the count checked afterwards belongs to this call.
void Tmk_LinkDocuments::LinkDocument() {
    work_->Errors().Clear();
    work_->ExecSQL(TmySQL_Work::Lines({"declare @id_kind_naprav uniqueidentifier;", "declare @hh_doc_code nvarchar(10);",
                                       "set @id_kind_naprav=" + TmySQL_Work::Quoted(kindId_) + ";",
                                       "set @hh_doc_code=" + TmySQL_Work::Quoted(RowValue(*Right->clLoadData, "hh_doc_code")) + ";",
                                       "exec dbo.prsys_edit_naprav_add_hh_doc_code @id_kind_naprav, @hh_doc_code;"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    // Both lists are refreshed, even after an error, since a linked document leaves one list and
    // appears in the other.
    Left->RefreshData();
    Right->RefreshData();
}

// Removes the link by its own key, idlink, so neither the type nor the document code is needed
// here.
void Tmk_LinkDocuments::UnlinkDocument() {
    work_->Errors().Clear();
    work_->ExecSQL(TmySQL_Work::Lines({"declare @idlink uniqueidentifier;",
                                       "set @idlink=" + TmySQL_Work::Quoted(RowValue(*Left->clLoadData, "idlink")) + ";",
                                       "exec prsys_edit_naprav_dell_hh_doc_code @idlink;"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    Right->RefreshData();
    Left->RefreshData();
}

// ---- the types

Tmk_typeDirections::Tmk_typeDirections(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mk_typeDirections");
    LoadProviderName = "cllistnaprkinds";
    EditProviderName = "cleditnaprkinds";
    TableName = "spsh_napr_kinds";
    KeyFieldName = "id_kind_naprav";
    Editor = new Tfr_EditnameOfNampavlenie(this);
    // The panel takes the editor's size from the form file before alClient makes the editor follow
    // the panel; the other order would lose that size.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetParent(rzEditPanel);
    Editor->SetAlign(vcl::alClient);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { OpenLinks(); };
    Links = new Tmk_LinkDocuments(this);
    Links->SetVisible(false);
}

void Tmk_typeDirections::SetupGrid() {
    Columns(*DBGridEh1, {{"isActive", "", 24, false, true},
                         {"name_kind_naprav", "Наименование типа направления", 250, true, true},
                         {"count_documents", "Количество привязанных документов", 80, true, true},
                         {"name_documents", "Список кодов документов", 0, true, false}});
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmk_typeDirections::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("exec dbo.prsys_editor_list_spsh_napr_kinds;");
}

// Prepares the key and the select, binds the editor, lets the base class do its part, and then
// puts clEditData into insert or edit state.
void Tmk_typeDirections::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return; // delete does nothing
    std::string key;
    if (mode == 1) {
        SQLWork->SetRemoteServer(RemoteServer);
        key = SQLWork->NewGUID();
    } else {
        key = RowValue(*clLoadData, "id_kind_naprav");
        // An empty key means there is no current row to edit.
        if (key.empty()) return;
    }
    EditSQL.Clear();
    EditSQL.Add("declare @id uniqueidentifier;");
    EditSQL.Add("set @id=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("exec [dbo].[pr_cl_tab_sel_spsh_napr_kinds] @id;");
    Editor->dsMainData->SetDataSet(clEditData);
    common::Tfr_listSystemModuls::EditRecord(mode);
    SQLWork->TableName = "spsh_napr_kinds";
    SQLWork->SetDefaultDataSet(clEditData);
    // Append and Edit need an open dataset, so a select that did not open ends the edit here.
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        // The row gets the same key that the select was run with.
        clEditData->FieldByName("id_kind_naprav").SetAsString(key);
    } else {
        clEditData->Edit();
    }
}

void Tmk_typeDirections::GridGetCellParams(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font,
                                           vcl::TColor& background, unsigned state) {
    // The base class colours the cell first, so the colour set below wins. A count of 0 gets
    // kNoDocumentsColor, while a count of 3 keeps what the base chose.
    common::Tfr_listSystemModuls::GridGetCellParams(sender, column, font, background, state);
    if (!column || column->FieldName() != "count_documents") return;
    common::Quietly([&] {
        auto* ds = DBGridEh1->DataSet();
        if (ds && ds->Active() && !ds->IsEmpty() && ds->FieldByName("count_documents").AsInteger() == 0)
            background = kNoDocumentsColor;
    });
}

// Opens the links of the current row, or does nothing without one. The server goes in before the
// key because SetKindId loads both lists, and the panel is shown last, once it is filled.
void Tmk_typeDirections::OpenLinks() {
    const std::string key = RowValue(*clLoadData, "id_kind_naprav");
    if (key.empty()) return;
    Links->SetPanelSize(800, 600);
    Links->CenterInOwner();
    Links->SetServers(RemoteServer);
    Links->SetKindId(key);
    Links->SetKindName(RowValue(*clLoadData, "name_kind_naprav"));
    Links->SetVisible(true);
}

// Registers a maker that runs when the page is requested. The parent owns the new page, and the
// server is set before LoadData, which needs it.
void RegisterDirectionPages() {
    common::RegisterFrameMaker(kEditorMenuFamily, "121007", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* page = new Tmk_typeDirections(&parent);
        page->SetParent(&parent);
        page->SetAlign(vcl::alClient);
        page->RemoteServer = c.Server;
        page->SQLWork->SetRemoteServer(c.Server);
        page->LoadData();
        return page;
    });
}

} // namespace formsmith
