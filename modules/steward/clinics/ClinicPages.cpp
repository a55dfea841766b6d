/*
 * Builds the pages of a clinic's settings, with the editors for its information and its taxes.
 * MakeClinicDataPages sets the clinic, server, images and menu key and then starts the page menu;
 * CreatePage matches a menu item's key to a frame, hands it the server and clinic, and loads it.
 * The information frame combines one clinic row with two pictures and a bill footer that are read
 * and written without the clinic's id. The tax list prepares its query, lets the base open
 * clEditData, and then appends or edits the row.
 */
#include "modules/steward/clinics/ClinicPages.h"

#include "modules/steward/clinics/CabinetLists.h"
#include "modules/steward/clinics/OwnOrganisations.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkModules.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace steward {

using common::TmySQL_Work;

namespace {

// Walks the ownership tree, so controls inside nested frames are reached as well. The root itself
// is not tested, only what it owns, and a control owned from outside the root is missed. A null
// source unbinds the controls.
void BindClinicEditors(vcl::TComponent& root, data::TDataSource* source) {
    for (int i = 0; i < root.ComponentCount(); ++i) {
        if (auto* link = dynamic_cast<vcl::TDBControlLink*>(root.Components(i))) link->SetDataSource(source);
        BindClinicEditors(*root.Components(i), source);
    }
}

std::string ClinicQuoted(const std::string& text) {
    return TmySQL_Work::Quoted(text);
}

} // namespace

// ---- the clinic's information

Tfr_edit_ClinicInfo::Tfr_edit_ClinicInfo(vcl::TComponent* owner)
    : vcl::TFrame(owner), row_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(row_.get())) {
    // Reading the form file creates the components, so it must precede both the FindAs lookups and
    // the binding below.
    vcl::ReadFormFile(*this, "Tfr_edit_ClinicInfo.vfm");
    using vcl::FindAs;
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    RzButton5 = FindAs<vcl::TRzButton>(*this, "RzButton5");
    memPodval = FindAs<vcl::TRzMemo>(*this, "memPodval");
    Img_Logo = FindAs<vcl::TImage>(*this, "Img_Logo");
    Img_sign = FindAs<vcl::TImage>(*this, "Img_sign");
    RzPanel3 = FindAs<vcl::TScrollBox>(*this, "RzPanel3");
    OpenDialog1 = FindAs<vcl::TOpenDialog>(*this, "OpenDialog1");
    SQLWork = new TmySQL_Work(this);
    BindClinicEditors(*this, source_.get());
    RzButton1->OnClick = [this](vcl::TObject*) { Save(); };
    RzButton5->OnClick = [this](vcl::TObject*) { LoadPicture("IMG_LOGO"); };
    RzButton2->OnClick = [this](vcl::TObject*) { LoadPicture("img_sign1"); };
}

Tfr_edit_ClinicInfo::~Tfr_edit_ClinicInfo() {
    // The bound controls are freed by the base class, after the members source_ and row_ are gone,
    // so they are unbound while the source still exists.
    BindClinicEditors(*this, nullptr);
    Destroying();
}

// Needs RemoteServer and IdGlobalClinic. The server given to SQLWork here also serves the
// pictures, the footer and a later Save, which does not set it again.
void Tfr_edit_ClinicInfo::Load() {
    SQLWork->SetRemoteServer(RemoteServer);
    SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                           "set @idglobal_clinic=" + ClinicQuoted(IdGlobalClinic) + ";",
                                           "exec dbo.prsys_admin_selectListClinic @idglobal_clinic;"}),
                       "clEdListFil", *row_);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    ShowPicture("img_sign1", *Img_sign);
    ShowPicture("IMG_LOGO", *Img_Logo);
    LoadFooter();
}

// The clinic row is written only if it is being edited or inserted; the footer is not part of that
// row and is written on each call.
void Tfr_edit_ClinicInfo::Save() {
    if (row_->Active() &&
        (row_->State() == data::TDataSetState::dsEdit || row_->State() == data::TDataSetState::dsInsert)) {
        // Moves the typed values from the edit buffer into the row before SQLWork writes it.
        row_->Post();
        SQLWork->Errors().Clear();
        SQLWork->TableName = "repl_listfilials";
        SQLWork->SetDefaultDataSet(row_.get());
        SQLWork->UpdateRecord();
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    }
    SaveFooter();
    // Reads the footer back, so the memo shows the text as stored, after the cleaning and trimming
    // in SaveFooter.
    LoadFooter();
}

// Picks the picture by parameter name alone; the clinic plays no part. A missing row, a null value
// or bytes that cannot be decoded leave the image as it was, and the caught exception lets Load go
// on to the next picture and the footer.
void Tfr_edit_ClinicInfo::ShowPicture(const std::string& name, vcl::TImage& image) {
    data::TClientDataSet ds;
    SQLWork->OpenQuery("select HTML_VAL from [dbo].[cfg_AA_HTML_PARS] where IDHTML_PAR=" + ClinicQuoted(name), "clShowPic", ds);
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return;
    try {
        vcl::TJPEGImage jpeg;
        jpeg.LoadFromBytes(ds.Fields()[0].AsBytes());
        image.Picture().Assign(jpeg.AsBitmap());
    } catch (const rtl::Exception&) {
    }
}

// Replaces the stored JPEG of one parameter with a file chosen by the user. Nothing is put into
// the row until a file is chosen, exists and decodes as JPEG.
void Tfr_edit_ClinicInfo::LoadPicture(const std::string& name) {
    SQLWork->SetRemoteServer(RemoteServer);
    // For this name the procedure runs before the row is opened below, so the choice between
    // append and edit sees the table as the procedure left it.
    if (name == "img_sign1") {
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL("exec dbo.prsys_admin_makeimgsign_in_cfg_AA_HTML_PARS;");
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    }
    // The provider made for "clPicRow" is addressed as "dsclPicRow" below, so the two names must
    // change together.
    SQLWork->MakeProvider("clPicRow");
    data::TClientDataSet ds;
    ds.SetRemoteServer(RemoteServer);
    ds.SetProviderName("dsclPicRow");
    ds.SetCommandText("select * from [dbo].[cfg_AA_HTML_PARS] where IDHTML_PAR=" + ClinicQuoted(name));
    ds.Open();
    if (!OpenDialog1->Execute()) return;
    const std::string file = OpenDialog1->FileName();
    if (!std::filesystem::exists(file)) return;
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Serves only to check the file: the bytes stored below are the file's own, not a re-encoded
    // picture.
    vcl::TJPEGImage picture;
    picture.LoadFromBytes(bytes.str()); // a file that is no JPEG ends here
    // Keeps one row per parameter name: the first picture inserts it, later ones overwrite its
    // HTML_VAL.
    if (ds.IsEmpty()) {
        ds.Append();
        ds.FieldByName("IDHTML_PAR").SetAsString(name);
    } else {
        ds.Edit();
    }
    ds.FieldByName("HTML_VAL").SetAsBytes(bytes.str());
    ds.Post();
    // With -1 the update does not stop at an error limit, and the result is the number of errors;
    // above zero the local change is undone.
    if (ds.ApplyUpdates(-1) > 0) ds.UndoLastChange(true);
}

// A failed query leaves the memo alone, while an empty result or a null clears it. The difference
// matters in Save, where a failed reread keeps the typed text on screen.
void Tfr_edit_ClinicInfo::LoadFooter() {
    data::TClientDataSet ds;
    SQLWork->OpenQuery("exec  dbo.prsys_admin_settings_get_billpodval;", "clBillPodval", ds);
    if (!ds.Active() || ds.FieldCount() == 0) return;
    memPodval->Lines().SetText(ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString());
}

void Tfr_edit_ClinicInfo::SaveFooter() {
    // The loop takes off all trailing line ends, not just one: "Total\r\n\r\n" is stored as
    // "Total", and a text of line ends alone becomes empty. Blank lines within the text stay.
    std::string text = memPodval->Lines().Text();
    // the memo's lines end with CR LF: the last one's too
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    // Without this, errors left by an earlier statement would be counted and shown as the
    // footer's.
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @code nvarchar(max);",
                                         "set @code=" + TmySQL_Work::QuotedN(common::CleanText(text)) + ";",
                                         "exec dbo.prsys_admin_settings_set_billpodval @code;"}));
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

// ---- the taxes

Tfr_edit_TaxClinic::Tfr_edit_TaxClinic(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_edit_TaxClinic.vfm");
}

void Tfr_edit_TaxClinic::SetDataSource(data::TDataSource* source) {
    BindClinicEditors(*this, source);
}

Tmy_taxList::Tmy_taxList(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    LoadProviderName = "clTaxesOfClinic";
    EditProviderName = "clEddTaxClin";
    Editor = new Tfr_edit_TaxClinic(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    // Taken before alClient, while the editor still has the size from its form file.
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    DBGridEh1->ClearColumns();
    // The bar in a DBGridEh caption splits the title into levels: both date columns share "Срок
    // действия" as the upper heading.
    const struct {
        const char* field;
        const char* caption;
        int width;
    } columns[] = {{"nametax", "Наименование налога", 120}, {"valtax", "% ставка", 80},
                   {"dtbeg", "Срок действия|Дата начала", 80}, {"dtend", "Срок действия|Дата окончания", 80}};
    for (const auto& c : columns) {
        auto& col = DBGridEh1->AddColumn(c.field);
        col.SetTitleCaption(c.caption);
        col.SetTitleButton(true);
        col.SetWidth(c.width);
    }
}

Tmy_taxList::~Tmy_taxList() {
    // The editor outlives the member editSource_, so its controls must let go of it first.
    Editor->SetDataSource(nullptr);
}

void Tmy_taxList::LoadData() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic=" + ClinicQuoted(IdGlobalClinic) + ";",
                                        "exec dbo.prsys_admin_listTaxOfClinic @idglobal_Clinic;"}));
    Tfr_listSystemModuls::LoadData();
}

// Handles only new (1) and edit (2); any other mode, deletion (3) included, returns without
// effect. Both go the same way: find the key, prepare the query, let the base open clEditData,
// then start the row.
void Tmy_taxList::EditRecord(int mode) {
    if (mode != 1 && mode != 2) return;
    SQLWork->SetRemoteServer(RemoteServer);
    std::string key;
    if (mode == 1) {
        key = SQLWork->NewGUID();
    } else {
        data::TDataSet* ds = CurrentDataSet();
        // Editing needs a current row with a key; without one the method ends before any edit
        // setting is changed.
        if (!ds || !ds->Active() || ds->IsEmpty() || ds->FieldByName("idtax").IsNull()) return;
        key = ds->FieldByName("idtax").AsString();
    }
    EditSQL.SetText(TmySQL_Work::Lines({"declare @idTax uniqueidentifier;", "set @idTax=" + ClinicQuoted(key) + ";",
                                        "exec dbo.prsys_admin_selectTax @idTax;"}));
    TableName = "repl_xum_tax";
    KeyFieldName = "idtax";
    // Bound before the base opens the row, so the editor's controls follow clEditData from the
    // start.
    Editor->SetDataSource(editSource_.get());
    Tfr_listSystemModuls::EditRecord(mode);
    // Set after the base call, so these are the writer's settings when the row is saved.
    SQLWork->TableName = "repl_xum_tax";
    SQLWork->SetDefaultDataSet(clEditData);
    if (!clEditData->Active()) return;
    if (mode == 1) {
        clEditData->Append();
        // The key is the one already used in the edit query; the clinic ties the new tax to the
        // list it was opened from.
        clEditData->FieldByName("idtax").SetAsString(key);
        clEditData->FieldByName("idglobal_clinic").SetAsString(IdGlobalClinic);
    } else if (!clEditData->IsEmpty()) {
        clEditData->Edit();
    }
}

// ---- the page menu

Tmk_ClinicEditMenuPages::Tmk_ClinicEditMenuPages(vcl::TComponent* owner) : common::Tmk_MenuPages(owner) {}

// MenuKey must be set before this call, because its value is written into the source text; a later
// change needs another call. Only id, name and parent are mapped, and the other fields are emptied
// so the tree works from those three alone.
void Tmk_ClinicEditMenuPages::SetupMenuTree() {
    auto& t = MenuTree().MasterTable;
    // the key as a quoted text; the tree doubles the quotes when it places the source in its dynamic
    // statement
    t.Table = "dbo.treeFn_alfa_config_MenuItemsUniversal(" + ClinicQuoted(MenuKey) + ")";
    t.IdField = "idMenuItem";
    t.NameField = "nameMenuItem";
    t.ParentField = "idMenuItem_p";
    t.SortField.clear();
    t.ImageField.clear();
    t.EnableField.clear();
    t.CodeField.clear();
}

// The keys are compared without regard to case, so the letter case of a GUID from the database
// does not matter. Each frame is owned by the tab sheet and freed with it. The order is the same
// in each branch: server and clinic first, then placing, then loading, since the load query is
// built from the clinic.
void Tmk_ClinicEditMenuPages::CreatePage(const std::string& key, common::Tmk_Page& page) {
    auto* server = Worker().RemoteServer();
    vcl::TControl* content = nullptr;
    if (rtl::SameText(key, kInfoItem)) {
        auto* info = new Tfr_edit_ClinicInfo(page.TabSheet);
        info->RemoteServer = server;
        info->IdGlobalClinic = IdGlobalClinic;
        PlaceOnPage(page, info);
        info->Load();
        content = info;
    } else if (rtl::SameText(key, kTerminalsItem)) {
        auto* list = new Tmy_ListTerminals(page.TabSheet, TListBuild::Pages);
        list->SetName("my_ListTerminals");
        list->RemoteServer = server;
        list->IdGlobalClinic = IdGlobalClinic;
        PlaceOnPage(page, list);
        list->LoadData();
        content = list;
    } else if (rtl::SameText(key, kOrganisationsItem)) {
        auto* list = new Tmy_ListSelfOrgs(page.TabSheet, TListBuild::Pages);
        list->SetName("my_ListSelfOrgs");
        list->RemoteServer = server;
        list->IdGlobalClinic = IdGlobalClinic;
        PlaceOnPage(page, list);
        list->LoadData();
        content = list;
    } else if (rtl::SameText(key, kTaxesItem)) {
        auto* list = new Tmy_taxList(page.TabSheet);
        list->SetName("my_taxList");
        list->RemoteServer = server;
        list->IdGlobalClinic = IdGlobalClinic;
        PlaceOnPage(page, list);
        list->LoadData();
        content = list;
    } else if (rtl::SameText(key, kCabinetsItem)) {
        auto* list = new Tmy_CabinetList(page.TabSheet);
        list->SetName("my_CabinetList");
        list->RemoteServer = server;
        list->IdGlobalClinic = IdGlobalClinic;
        PlaceOnPage(page, list);
        list->LoadData();
        content = list;
    }
    (void)content; // any other item: an empty page
}

T_mkrtuSW_FormPageMenu::T_mkrtuSW_FormPageMenu(vcl::TComponent* owner)
    : vcl::TRzPanel(owner), source_(std::make_unique<data::TDataSource>(nullptr)) {
    // An owner that is not a windowed control cannot be a parent, so the panel then stays without
    // one until the caller sets it.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    pages_ = new Tmk_ClinicEditMenuPages(this);
    pages_->SetParent(this);
    pages_->SetAlign(vcl::alClient);
}

T_mkrtuSW_FormPageMenu::~T_mkrtuSW_FormPageMenu() {
    Destroying();
}

// Keeps the key here and in the inner pages the same, then rebuilds the tree source that contains
// it. Call it before the pages are started.
void T_mkrtuSW_FormPageMenu::ApplyMenuKey(const std::string& key) {
    menuKey_ = key;
    pages_->MenuKey = key;
    pages_->SetupMenuTree();
}

// Builds the whole settings view on a sheet and returns it running. The sheet owns the result, so
// the caller must not delete it.
Tmk_ClinicDataPages* MakeClinicDataPages(vcl::TWinControl& sheet, remote::TCustomRemoteServer* server,
                                         vcl::TImageList* images, const std::string& clinic) {
    auto* pages = new Tmk_ClinicDataPages(&sheet);
    pages->IdGlobalClinic = clinic;
    // CreatePage reads the clinic from the inner pages, not from the panel around them, so it is
    // set on both.
    pages->Pages().IdGlobalClinic = clinic;
    pages->Pages().Worker().SetRemoteServer(server);
    pages->Pages().SetImages(images);
    pages->ApplyMenuKey("763A78F9-8CB4-46A8-8FD7-C465E1B36DFC");
    // Comes last: pages created from here on take over the server and clinic as they stand at that
    // moment, and the tree needs its source.
    pages->Pages().Start();
    return pages;
}

} // namespace steward
