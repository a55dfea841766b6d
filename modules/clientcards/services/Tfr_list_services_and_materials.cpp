/*
 * Shows the services of a template beside the materials added to them, and edits the materials of
 * one service in a second frame. Both frames build their controls in code, read their rows by
 * stored procedures through a worker, and write each change at once, reloading afterwards instead
 * of editing the datasets. The template and clinic keys and the server must be set before the
 * first load. While a picker window is open, picker_ points to it, so that its callbacks can read
 * the chosen row; outside that time it is null.
 */
#include "modules/clientcards/services/Tfr_list_services_and_materials.h"

#include "modules/clientcards/services/Tfr_uslugInDocum.h"
#include "modules/clientcards/services/Tfrb_sprav_materialov.h"
#include "modules/clientcards/services/Tfrm_smallList.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include <memory>

namespace clientcards {

using common::TmySQL_Work;

namespace {

// The owner frees the button and the parent shows it; the click handler is left to the caller. The
// width of 110 explains the positions passed in: 4, 118 and 232 leave a gap of 4 between
// neighbours.
vcl::TButton* ToolButton(vcl::TComponent* owner, vcl::TWinControl* parent, const char* caption, const char* hint,
                         int left) {
    auto* b = new vcl::TButton(owner);
    b->SetParent(parent);
    b->SetBounds(left, 4, 110, 26);
    b->SetCaption(caption);
    b->SetHint(hint);
    return b;
}

// The column is returned by reference so that a caller can go on setting it up, as the materials
// grid of the second frame does with its title buttons.
vcl::TColumnEh& Column(vcl::TDBGridEh& grid, const char* field, const char* title, int width) {
    auto& c = grid.AddColumn(field);
    c.SetTitleCaption(title);
    c.SetWidth(width);
    return c;
}

// Gives 0 when there is no row to return to, be it a closed dataset or a record number that cannot
// be read. Record numbers start at 1, so GoToRow can take 0 as "stay where you are".
int RowOf(const data::TClientDataSet& ds) {
    try {
        return ds.Active() ? ds.RecNo() : 0;
    } catch (const rtl::Exception&) {
        return 0;
    }
}

// A position that no longer exists is not an error for the user. If row 5 was remembered and 4
// rows came back, a refusal by SetRecNo is swallowed and the cursor stays where the reload left
// it.
void GoToRow(data::TClientDataSet& ds, int row) {
    try {
        if (row > 0 && ds.Active() && !ds.IsEmpty()) ds.SetRecNo(row);
    } catch (const rtl::Exception&) {
    }
}

// A closed or empty dataset, a missing column and a null value all give an empty string.
// DeleteService, EditServiceMaterials and PickerGridKeyUp test for it and so need no separate
// check for a current row.
std::string KeyOf(const data::TClientDataSet& ds, const char* field) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const auto* f = ds.FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Tfr_list_services_and_materials

Tfr_list_services_and_materials::Tfr_list_services_and_materials(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_list_services_and_materials");
    SetWidth(1000);
    SetHeight(500);
    // The datasets and their sources are created without an owner, so the destructor has to delete
    // them itself.
    clServices = new data::TClientDataSet();
    clMaterials = new data::TClientDataSet();
    servicesSource_ = new data::TDataSource(clServices);
    materialsSource_ = new data::TDataSource(clMaterials);
    auto* tools = new vcl::TPanel(this);
    tools->SetParent(this);
    tools->SetAlign(vcl::alTop);
    tools->SetHeight(34);
    tools->SetCaption("");
    btnAdd = ToolButton(this, tools, "Добавить", "Добавить услугу (Ins)", 4);
    btnEdit = ToolButton(this, tools, "Редактировать", "Редактировать услугу (F2)", 118);
    btnDelete = ToolButton(this, tools, "Удалить", "Удалить услугу (Del)", 232);
    btnAdd->OnClick = [this](vcl::TObject*) { AddService(); };
    btnEdit->OnClick = [this](vcl::TObject*) { EditClick(); };
    btnDelete->OnClick = [this](vcl::TObject*) { DeleteService(); };
    auto* side = new vcl::TPanel(this);
    side->SetParent(this);
    // The side panel and the tool panel take their edges and the services grid, aligned to the
    // client area, gets the rest: at the initial size 1000 - 520 = 480 wide and 500 - 34 = 466
    // high.
    side->SetAlign(vcl::alRight);
    side->SetWidth(520);
    side->SetCaption("Дополнительные материалы прикрепленные к услуге (помимо норм расхода)");
    gridMaterials = new vcl::TDBGridEh(this);
    gridMaterials->SetParent(side);
    gridMaterials->SetAlign(vcl::alClient);
    gridMaterials->SetDataSource(materialsSource_);
    gridMaterials->SetReadOnly(true);
    Column(*gridMaterials, "SGS", " ", 20);
    Column(*gridMaterials, "CodeMaterial", "Код материала", 70);
    Column(*gridMaterials, "NameMaterial", "Наименование материала", 160);
    Column(*gridMaterials, "NameEdism", "Ед.измерения", 78);
    Column(*gridMaterials, "Material_count", "Количество", 66);
    Column(*gridMaterials, "PRICE_MATERIALS", "Цена", 60);
    Column(*gridMaterials, "NameCategor", "Категория цены", 70);
    Column(*gridMaterials, "NameServices", "относится к услуге", 120);
    gridServices = new vcl::TDBGridEh(this);
    gridServices->SetParent(this);
    gridServices->SetAlign(vcl::alClient);
    gridServices->SetDataSource(servicesSource_);
    // The grid never writes to the dataset itself; changes go through the procedures and come back
    // by a reload.
    gridServices->SetReadOnly(true);
    gridServices->SetRowLines(2);
    Column(*gridServices, "SGS", " ", 20);
    Column(*gridServices, "CodeServicesFull", "Код услуги", 80);
    Column(*gridServices, "NameServices", "Наименование услуги", 260);
    Column(*gridServices, "Countsv", "Кол-во услуг", 70);
    // The keys lead to the same methods as the buttons, so a check put into AddService, EditClick
    // or DeleteService holds for both ways in.
    gridServices->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_INSERT)
            AddService();
        else if (key == vcl::VK_F2)
            EditClick();
        else if (key == vcl::VK_DELETE)
            DeleteService();
    };
    worker_ = new TmySQL_Work(this);
}

Tfr_list_services_and_materials::~Tfr_list_services_and_materials() {
    // The order matters: the grids go first because they refer to the data sources, then the
    // sources because they refer to the datasets, and the datasets last. Left to the base class,
    // the grids would outlive what they point to.
    DestroyComponents();
    delete servicesSource_;
    delete materialsSource_;
    delete clServices;
    delete clMaterials;
}

void Tfr_list_services_and_materials::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

// Fills both grids from IdShablone and IdGlobalClinic as they are at this moment; changing either
// key later has no effect on the screen until the next load.
void Tfr_list_services_and_materials::LoadData() {
    LoadServices();
    LoadMaterials();
}

void Tfr_list_services_and_materials::LoadServices() {
    clServices->Close();
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "declare @id_shablone uniqueidentifier;", "declare @seeAll bit;",
                                           "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                           "set @id_shablone=" + TmySQL_Work::Quoted(IdShablone) + ";",
                                           "set @seeAll=1;",
                                           "exec dbo.prsys_SeeServicesInShablone @idglobal_Clinic,@id_shablone,@seeAll;"}),
                       "clesdc", *clServices);
    worker_->ShowErrors();
}

void Tfr_list_services_and_materials::LoadMaterials() {
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @id_shablone uniqueidentifier;",
                                           "declare @idglobal_Clinic uniqueidentifier;",
                                           "set @id_shablone=" + TmySQL_Work::Quoted(IdShablone) + ";",
                                           "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                           "exec dbo.prsys_shablone_listMaterials @idglobal_Clinic,@id_shablone;"}),
                       "clesdcmat", *clMaterials);
    worker_->ShowErrors();
}

// The place is kept by row number, not by key. If row 3 of 5 disappears in between, the cursor
// lands on the row that used to be fourth.
void Tfr_list_services_and_materials::ReloadMaterialsKeepingRow() {
    const int row = RowOf(*clMaterials);
    LoadMaterials();
    GoToRow(*clMaterials, row);
}

void Tfr_list_services_and_materials::AddService() {
    // The unique_ptr ends the picker when this method returns, although the frame is also named as
    // its owner. ShowModal blocks until the window is closed, so the raw pointer in picker_ stays
    // valid for the key handler during that time.
    std::unique_ptr<Tfrm_smallList> picker(new Tfrm_smallList(this));
    picker_ = picker.get();
    picker->SetRemoteServer(worker_->RemoteServer());
    // The picker has no link back to this frame; the handler put on its grid is what turns Enter
    // into an added service. Since the handler does not close the window, several services can be
    // added one after another.
    picker->DBGridEh1->OnKeyUp = [this](vcl::TObject* sender, int& key, vcl::TShiftState shift) {
        PickerGridKeyUp(sender, key, shift);
    };
    picker->LoadAll();
    picker->DBGridEh1->SetSelectedIndex(2);
    picker->SetPosition(vcl::poMainFormCenter);
    picker->ShowModal();
    // Must be cleared before the picker goes at the end of the method, or Picker() would hand out
    // a dangling pointer.
    picker_ = nullptr;
}

void Tfr_list_services_and_materials::PickerGridKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    // Other keys are left alone.
    if (key != vcl::VK_RETURN || !picker_) return;
    const std::string service = KeyOf(*picker_->clList, "id_svc_Services");
    // This test also protects the conversion below, because std::stoi throws on an empty string.
    if (service.empty()) return;
    // The service id is turned into a number and back before it enters the batch without quotes,
    // so "12" becomes 12 and text that does not begin with a number throws instead of reaching the
    // server.
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @ids uniqueidentifier;", "declare @idglobal_clinic uniqueidentifier;", "declare @id_service int;",
         "set @ids=" + TmySQL_Work::Quoted(IdShablone) + ";",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "set @id_service=" + std::to_string(std::stoi(service)) + ";",
         "exec [dbo].[prsys_ins_repl_hh_sha_services] @ids,@idglobal_clinic,@id_service;"}));
    LoadServices();
}

void Tfr_list_services_and_materials::DeleteService() {
    // The key is taken before the question is shown, so the batch below deletes the row that was
    // current at the time of the command.
    const std::string idsv = KeyOf(*clServices, "idsv");
    if (idsv.empty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes)
        worker_->ExecSQL(TmySQL_Work::Lines(
            {"declare @idsv uniqueidentifier;", "declare @idglobal_clinic uniqueidentifier;",
             "set @idsv=" + TmySQL_Work::Quoted(idsv) + ";",
             "set @idglobal_clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
             "exec [dbo].[pr_cl_tab_del_repl_hh_sha_services] @idsv,@idglobal_clinic;"}));
    // Both lists are read again whatever the answer was. The materials follow the services because
    // the materials grid lists rows that belong to them.
    LoadServices();
    ReloadMaterialsKeepingRow();
}

// The dialog stores its changes directly in the database and reports nothing back, so the
// materials are reloaded after it in any case, even when no service was selected.
void Tfr_list_services_and_materials::EditClick() {
    EditServiceMaterials();
    ReloadMaterialsKeepingRow();
}

void Tfr_list_services_and_materials::EditServiceMaterials() {
    const std::string idsv = KeyOf(*clServices, "idsv");
    if (idsv.empty()) return;
    // The form lives on the stack and owns the frame created below, so the frame must not be
    // deleted separately; it goes when the form leaves scope.
    vcl::TForm form(nullptr);
    form.SetName("frmEditShabloneServMat");
    form.SetCaption("Список дополнительных материалов на услуге");
    form.SetPosition(vcl::poMainFormCenter);
    auto* frame = new Tfr_Edit_shablone_ServMat(&form);
    // The three keys and the server have to be in place before LoadService, which writes them into
    // its batches.
    frame->IdShablone = IdShablone;
    frame->IdGlobalClinic = IdGlobalClinic;
    frame->Idsv = idsv;
    frame->SetRemoteServer(worker_->RemoteServer());
    frame->LoadService();
    form.ShowModal();
}

// ---------------------------------------------------------------------------------------------------
// Tfr_Edit_shablone_ServMat

Tfr_Edit_shablone_ServMat::Tfr_Edit_shablone_ServMat(vcl::TComponent* owner) : vcl::TFrame(owner) {
    SetName("fr_Edit_shablone_ServMat");
    SetWidth(760);
    SetHeight(420);
    // As in the other frame, these objects have no owner and are released by the destructor.
    clService = new data::TClientDataSet();
    clMaterials = new data::TClientDataSet();
    serviceSource_ = new data::TDataSource(clService);
    materialsSource_ = new data::TDataSource(clMaterials);
    auto* top = new vcl::TPanel(this);
    top->SetParent(this);
    top->SetAlign(vcl::alTop);
    top->SetHeight(90);
    top->SetCaption("");
    const auto label = [&](const char* text, int left, int topY) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(top);
        l->SetBounds(left, topY, 140, 16);
        l->SetCaption(text);
    };
    // These texts are bound to the service dataset through the data source, so they need no code
    // of their own to be filled: they show the row as soon as LoadService opens clService.
    const auto shown = [&](const char* field, int left, int topY) {
        auto* t = new vcl::TDBText(this);
        t->SetParent(top);
        t->SetBounds(left, topY, 400, 16);
        t->SetDataSource(serviceSource_);
        t->SetDataField(field);
    };
    label("Наименование услуги", 8, 8);
    shown("NameServices", 160, 8);
    label("Количество", 8, 30);
    shown("countsv", 160, 30);
    label("Стоимость услуг", 8, 52);
    label("Цена", 300, 52);
    auto* tools = new vcl::TPanel(this);
    tools->SetParent(this);
    tools->SetAlign(vcl::alTop);
    tools->SetHeight(34);
    tools->SetCaption("Дополнительные материалы, в услуге");
    btnAdd = ToolButton(this, tools, "Добавить", "(Insert) - Добавить материал", 300);
    btnEdit = ToolButton(this, tools, "Редактировать", "(Enter или F2) - Редактировать кол-во", 414);
    btnDelete = ToolButton(this, tools, "Удалить", "(Delete) - Удалить", 528);
    btnAdd->OnClick = [this](vcl::TObject*) { AddMaterial(); };
    btnDelete->OnClick = [this](vcl::TObject*) { DeleteMaterial(); };
    gridMaterials = new vcl::TDBGridEh(this);
    gridMaterials->SetParent(this);
    gridMaterials->SetAlign(vcl::alClient);
    gridMaterials->SetDataSource(materialsSource_);
    gridMaterials->SetReadOnly(true);
    // Sorting is done on the rows already loaded; the title buttons switched on below let the user
    // choose the column for it.
    gridMaterials->SetSortLocal(true);
    // Only the first entry spells out std::tuple: it fixes the element type of the list, and the
    // braced entries after it are converted to that type. Removing the word would leave the loop
    // without a deducible type.
    for (auto [field, title, width] : {std::tuple{"CodeMaterial", "Код", 70}, {"NameMaterial", "Наименование", 200},
                                       {"NameEdismTerapia", "Терапия|Ед.изм.", 70}, {"TER_COUNT", "Терапия|Кол-во", 60},
                                       {"TER_ENABLE", "Терапия|Use", 40}, {"NameEdism", "для 1 услуги|Ед.изм.", 70},
                                       {"MATERIAL_PRICE", "для 1 услуги|Цена", 70},
                                       {"MATERIAL_COUNT", "для 1 услуги|Количество", 70}})
        Column(*gridMaterials, field, title, width).SetTitleButton(true);
    gridMaterials->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_INSERT)
            AddMaterial();
        else if (key == vcl::VK_DELETE)
            DeleteMaterial();
    };
    worker_ = new TmySQL_Work(this);
    // Sizes are taken while the frame still has its own 760 by 420, giving a client area of 780 by
    // 450; only then is it aligned to fill the form. With an owner that is not a form, no parent
    // is set here and the creator has to do it.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        SetParent(form);
    }
    SetAlign(vcl::alClient);
}

Tfr_Edit_shablone_ServMat::~Tfr_Edit_shablone_ServMat() {
    // Controls first, then sources, then datasets, so that nothing is deleted while something else
    // still refers to it.
    DestroyComponents();
    delete serviceSource_;
    delete materialsSource_;
    delete clService;
    delete clMaterials;
}

void Tfr_Edit_shablone_ServMat::SetRemoteServer(remote::TCustomRemoteServer* server) {
    worker_->SetRemoteServer(server);
}

// One call fills the whole window: the service row for the bound texts at the top, then the
// materials. Later changes to materials need only LoadMaterials.
void Tfr_Edit_shablone_ServMat::LoadService() {
    clService->Close();
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "declare @idShablone  uniqueidentifier;",
                                           "declare @idShabloneService   uniqueidentifier;",
                                           "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                           "set @idShablone=" + TmySQL_Work::Quoted(IdShablone) + ";",
                                           "set @idShabloneService=" + TmySQL_Work::Quoted(Idsv) + ";",
                                           "exec [dbo].[prsys_sha_services]  @idglobal_Clinic, @idShabloneService,"
                                           "@idShablone;"}),
                       "clEditShabloneService", *clService);
    worker_->ShowErrors();
    LoadMaterials();
}

void Tfr_Edit_shablone_ServMat::LoadMaterials() {
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idshablone uniqueidentifier;",
                                           "declare @idglobal_Clinic  uniqueidentifier;",
                                           "declare @idsv uniqueidentifier;",
                                           "set @idshablone=" + TmySQL_Work::Quoted(IdShablone) + ";",
                                           "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                           "set @idsv=" + TmySQL_Work::Quoted(Idsv) + ";",
                                           "exec dbo.prsys_shablone_listMaterialsinService @idshablone,"
                                           "@idglobal_Clinic,@idsv;"}),
                       "clListMatsServshab", *clMaterials);
    worker_->ShowErrors();
}

// Used after an addition and after a deletion. A row number past the new end is ignored by
// GoToRow, so deleting the last row is harmless here.
void Tfr_Edit_shablone_ServMat::ReloadKeepingRow() {
    const int row = RowOf(*clMaterials);
    LoadMaterials();
    GoToRow(*clMaterials, row);
}

void Tfr_Edit_shablone_ServMat::AddMaterial() {
    std::unique_ptr<Tfrb_sprav_materialov> picker(new Tfrb_sprav_materialov(this));
    picker_ = picker.get();
    picker->SetRemoteServer(worker_->RemoteServer());
    // The callback runs while the picker is open, once for each material the user confirms; this
    // call has to return only after the window is done with, because picker_ is cleared right
    // behind it.
    picker->PickWithCounts([this] { AddPickedMaterial(); });
    picker_ = nullptr;
}

void Tfr_Edit_shablone_ServMat::AddPickedMaterial() {
    // Without an open picker there is neither a material nor a count to read.
    if (!picker_) return;
    const std::string comb = KeyOf(*picker_->clList, "gl_id_svc_materials_comb");
    // The text goes into the batch unquoted, as the value of a float variable, so it must be a
    // numeric literal that SQL understands, such as 1.5 with a point and not a comma.
    const std::string count = picker_->CountLiteral();
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier; ", "declare @gl_id_svc_materials_comb uniqueidentifier; ",
         "declare @idShabloneService uniqueidentifier;", "declare @defCount float;",
         "declare @idShablone uniqueidentifier;", "set @defCount=" + count + ";",
         "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
         "set @gl_id_svc_materials_comb=" + TmySQL_Work::Quoted(comb) + ";",
         "set @idShabloneService=" + TmySQL_Work::Quoted(Idsv) + ";",
         "set @idShablone=" + TmySQL_Work::Quoted(IdShablone) + ";",
         "exec prsys_shablone_addMaterialsInService @idglobal_Clinic, @gl_id_svc_materials_comb, @idShabloneService, "
         "@idShablone, @defCount;"}));
    worker_->ShowErrors();
    // The picker is made ready for the next material before the list behind it is reloaded; it
    // stays open, so the user can go on adding.
    picker_->BackToSearch();
    ReloadKeepingRow();
}

void Tfr_Edit_shablone_ServMat::DeleteMaterial() {
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @idglobal_clinic uniqueidentifier;", "declare @idmatshablone uniqueidentifier;",
         "set @idglobal_clinic=" + TmySQL_Work::Quoted(KeyOf(*clMaterials, "idglobal_Clinic")) + ";",
         "set @idmatshablone=" + TmySQL_Work::Quoted(KeyOf(*clMaterials, "idmt")) + ";",
         "exec dbo.prsys_shablone_DelMaterialFromServ @idmatshablone,@idglobal_Clinic;"}));
    worker_->ShowErrors();
    ReloadKeepingRow();
}

} // namespace clientcards
