// The price list of services: the groups tree, the loads of the grid, its columns, marks and colours,
// the selection marks, the switches, the keys of the grid and the period pane.

#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"
#include "modules/steward/pricelist/NewServices.h"
#include "modules/steward/pricelist/RowMarks.h"

#include "common/catalog/Tfr_EditGroupSVS.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"
#include "common/frames/TvxDataTreeView.h"
#include "common/reception/TOperator.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace steward {


namespace {

vcl::TColor Rgb(int r, int g, int b) { return static_cast<vcl::TColor>(r | (g << 8) | (b << 16)); }

// The mark images, in the order of their indexes.
enum Mark { kInactive, kCommon, kPrivate, kLaboratory, kStatus, kBonuses, kWorkChange, kMarkCount };

struct ColumnDef {
    const char* field;
    const char* title;
    int width;
    vcl::TColor color;
    bool sort;
    bool vertical;
    bool readOnly;
};

} // namespace

Tfr_uslugiPriceWork::Tfr_uslugiPriceWork(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("fr_uslugiPriceWork");
    LoadProviderName = "clUslugEdit";
    operator_ = new common::TOperator(this);
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
    InstallDefaultWindows();
    BuildMarkImages();
    BuildLayout();
    BuildToolbar();
    BuildServiceMenu();
    BuildGroupMenu();
    BuildGroupEditor();
    BuildNormsTab();
    common::Quietly([&] { CreateNormsTable(); }); // a failure is ignored
    SetShowStatusBar(true);
    SetupServiceColumns();
}

Tfr_uslugiPriceWork::~Tfr_uslugiPriceWork() {
    Destroying();
    server_ = nullptr; // the host's
}

void Tfr_uslugiPriceWork::BuildMarkImages() {
    MarkImages = new vcl::TImageList(this);
    MarkImages->SetWidth(14);
    MarkImages->SetHeight(14);
    // plain coloured squares: grey inactive, blue common, orange private, violet laboratory, brown status,
    // gold bonuses, red work change
    const vcl::TColor colours[kMarkCount] = {Rgb(128, 128, 128), Rgb(40, 110, 220), Rgb(240, 150, 30),
                                             Rgb(150, 60, 200),  Rgb(150, 90, 40),  Rgb(230, 190, 0),
                                             Rgb(220, 40, 40)};
    common::AddMarkSquares(*MarkImages, colours);
}

void Tfr_uslugiPriceWork::BuildLayout() {
    // the list frame's toolbar and grid stand in the services tab (the file writes them "inherited")
    vcl::ReadFormFile(*this, "Tfr_uslugiPriceWork.vfm");
    using vcl::FindAs;
    PageControl1 = FindAs<vcl::TPageControl>(*this, "PageControl1");
    tsServices = FindAs<vcl::TTabSheet>(*this, "tsServices");
    tsNewView = FindAs<vcl::TTabSheet>(*this, "tsNewView");
    tsNorms = FindAs<vcl::TTabSheet>(*this, "tsNorms");
    NewView = new Tfr_new_services_edit(tsNewView);
    pnTree = FindAs<vcl::TRzPanel>(*this, "pnTree");
    lbLayout = FindAs<vcl::TRzLabel>(*this, "lbLayout");
    lbLayout->OnClick = [this](vcl::TObject*) { ToggleLayout(); };
    GroupsTree = new common::TvxDataTreeView(this);
    GroupsTree->SetParent(pnTree);
    GroupsTree->SetAlign(vcl::alClient);
    GroupsTree->SetCursor(vcl::crHandPoint);
    GroupsTree->OnClick = [this](vcl::TObject*) { ShowSelectedGroup(); };
    GroupsTree->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) ShowSelectedGroup();
    };

    pnGrid = FindAs<vcl::TRzPanel>(*this, "pnGrid");
    lbGridCaption = FindAs<vcl::TRzLabel>(*this, "lbGridCaption");
    pnSearch = FindAs<vcl::TRzPanel>(*this, "pnSearch");
    edSearch = FindAs<vcl::TcxTextEdit>(*this, "edSearch");
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) FindServices();
    };
    btnSearch = FindAs<vcl::TRzToolButton>(*this, "btnSearch");
    btnSearch->OnClick = [this](vcl::TObject*) { FindServices(); };
    DBGridEh1->OnKeyUp = nullptr; // the list frame's keys would edit through its table procedures
    DBGridEh1->OnMouseUp = nullptr;
    DBGridEh1->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState shift) { GridKeyDown(key, shift); };
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { EditService(2); };
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol,
                                         vcl::TColumnEh* column, vcl::TGridDrawState state) {
        DBGridEh1->DefaultDrawColumnCell(rect, dataCol, column, state); // the cell, then its mark over it
        DrawMarks(rect, column);
    };

    spBegin = StatusBar1->AddPanel("Действует с ", 160);
    spEnd = StatusBar1->AddPanel("по:", 160);
    spSeeAll = StatusBar1->AddPanel("Весь список", 120);
    StatusBar1->OnDblClick = [this](vcl::TObject*) {
        const int pane = StatusBar1->ClickedPanel();
        if (pane == spBegin->Index()) EditPeriodOfRow();
        else if (pane == spSeeAll->Index()) ToggleSeeAll();
    };
    dsclLoadData->Source().OnDataChange = [this](data::TDataSource&, data::TField*) { ShowPeriodOfRow(); };
}

// ---- the host's steps

void Tfr_uslugiPriceWork::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    RemoteServer = server;
    SQLWork->SetRemoteServer(server);
    GroupsTree->RemoteServer = server;
    GroupsTree->SQLWork().SetRemoteServer(server);
    operator_->SetRemoteServer(server);
}

void Tfr_uslugiPriceWork::Start() {
    SetupGroupsTree();
    LoadPharmacyServiceId();
    // the newer layout's view reads its clinics, groups and prices; its failure leaves the tab as it is
    NewView->SetRemoteServer(server_);
    common::Quietly([&] { NewView->Start(); });
}

void Tfr_uslugiPriceWork::SetupGroupsTree() {
    common::TInfoTable& t = GroupsTree->MasterTable;
    t.Table = "vsys_listServicesGroupsClinic";
    t.IdField = "id_svc_services";
    t.NameField = "nameServices";
    t.ParentField = "id_svc_services_p";
    t.SortField = "nameGroup";
    t.ImageField.clear();
    t.EnableField.clear();
    t.CodeField.clear();
    t.UpdateTable.clear();
    GroupsTree->LoadDetails = false;
    GroupsTree->SetPopupMenu(pmGroups);
    GroupsTree->LoadTree();
}

void Tfr_uslugiPriceWork::ShowSelectedGroup() {
    vcl::TTreeNode* node = GroupsTree->Selected();
    if (!node) {
        clLoadData->Close();
        lbGridCaption->SetCaption("");
        return;
    }
    if (node == GroupsTree->Items().GetFirstNode()) {
        SetupGroupColumns();
        pnSearch->SetVisible(false);
    } else {
        SetupServiceColumns();
        pnSearch->SetVisible(true);
    }
    lbGridCaption->SetCaption(" " + node->Text() + " ");
    LoadServicesOfGroup(GroupsTree->GetSelectedID());
}

void Tfr_uslugiPriceWork::OpenList(const std::string& batch) {
    lastListBatch_ = batch;
    if (dsclLoadData->Source().DataSet() != clLoadData) dsclLoadData->Source().SetDataSet(clLoadData);
    SQLWork->SetRemoteServer(server_);
    SQLWork->OpenQuery(batch, LoadProviderName, *clLoadData);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    ShowPeriodOfRow();
}

void Tfr_uslugiPriceWork::LoadServicesOfGroup(const std::string& groupKey) {
    rtl::TStringList sql;
    sql.Add("declare @isOlddataFormat bit;");
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @gl_id_svc_services_p uniqueidentifier;");
    sql.Add("declare @ID_SVC_SERVICES_P int;");
    sql.Add("declare @isSeeAll bit;");
    sql.Add("declare @isCheckSums bit;");
    sql.Add("set @isOlddataFormat=1;");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add("set @gl_id_svc_services_p=null;");
    // the tree's key is the view's integer key; anything else would not be a number
    sql.Add("set @ID_SVC_SERVICES_P=" + std::to_string(rtl::StrToIntDef(groupKey, -1)) + ";");
    sql.Add("set @isSeeAll=" + std::to_string(seeAll_) + ";");
    sql.Add(std::string("set @isCheckSums=") + (PriceControl() ? "1" : "0") + ";");
    sql.Add("exec dbo.prsys_admin_serv_SeeListServicesOfGroup @isOlddataFormat,@idglobal_Clinic,"
            "@gl_id_svc_services_p,@ID_SVC_SERVICES_P, @isSeeAll, @isCheckSums;");
    OpenList(sql.Text());
}

void Tfr_uslugiPriceWork::FindServices() {
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @isSeeAll bit;");
    sql.Add("declare @WhatFind nvarchar(150);");
    sql.Add("declare @isCheckSums bit;");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add("set @isSeeAll=" + std::to_string(seeAll_) + ";");
    sql.Add("set @WhatFind=" + common::TmySQL_Work::QuotedN(edSearch->Text()) + ";");
    sql.Add(std::string("set @isCheckSums=") + (PriceControl() ? "1" : "0") + ";");
    sql.Add("exec  [dbo].[prsys_admin_serv_SeeListServicesByFind] @idglobal_Clinic, @isSeeAll,@WhatFind,@isCheckSums;");
    OpenList(sql.Text());
}

void Tfr_uslugiPriceWork::ReloadServices() {
    int recNo = 0;
    common::Quietly([&] { recNo = clLoadData->RecNo(); });
    if (!lastListBatch_.empty()) OpenList(lastListBatch_);
    common::Quietly([&] {
        if (clLoadData->Active() && recNo > 0) clLoadData->SetRecNo(recNo);
    });
}

void Tfr_uslugiPriceWork::RefreshServices() {
    common::Quietly([&] {
        if (lastListBatch_.empty()) return;
        SQLWork->OpenQuery(lastListBatch_, LoadProviderName, *clLoadData);
    });
}

void Tfr_uslugiPriceWork::LoadPharmacyServiceId() {
    pharmacyKey_.clear();
    data::TClientDataSet ds;
    SQLWork->SetRemoteServer(server_);
    SQLWork->OpenQuery("select dbo.fnsys_admin_settings_load_service_apteka() as gl_id_svc_service;", "dsfgvhhg1dfg",
                       ds);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    common::Quietly([&] { pharmacyKey_ = ds.FieldByName("gl_id_svc_service").AsString(); });
}

// ---- columns

void Tfr_uslugiPriceWork::SetupGrid() {
    common::Tfr_listSystemModuls::SetupGrid();
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetSortLocal(true);
    DBGridEh1->SetRowLines(2);
    DBGridEh1->SetOptionsEh(DBGridEh1->OptionsEh() | vcl::dghMultiSortMarking | vcl::dghAutoFitRowHeight |
                            vcl::dghRowHighlight | vcl::dghIncSearch | vcl::dghDialogFind);
}

void Tfr_uslugiPriceWork::SetupServiceColumns() {
    const vcl::TColor white = vcl::clWhite, yellow = vcl::clYellow, work = Rgb(255, 255, 223);
    const ColumnDef defs[] = {
        {"SSGE", " ", 18, white, false, false, false},
        {"CodeServicesFull", "Код", 60, white, true, false, false},
        {"GDS", "общая| ", 20, white, false, true, false},
        {"IsCommon", "общая| ", 20, white, false, true, false},
        {"SGSisLabDocServ", "Лаб.", 18, white, false, true, false},
        {"SGSisHaveStatus", "Статус", 18, white, false, true, false},
        {"NameServices", "Наименование услуги", 250, white, true, false, false},
        {"DescrServices", "Описание", 100, white, true, false, false},
        {"PriceServices", "Стоимость|Общая", 80, yellow, true, false, false},
        {"GSG_R", "Стоимость|Работ| ", 18, work, false, false, true},
        {"PriceWork", "Стоимость|Работ|руб", 40, work, true, false, false},
        {"isCalcSumWrk", "Стоимость|Услуги др.организаций|Учет", 30, white, true, false, true},
        {"PriceOther", "Стоимость|Услуги др.организаций|руб", 80, white, true, false, true},
        {"KofMaterials", "Стоимость|Материалов|Учет", 30, white, true, false, false},
        {"PriceMaterials", "Стоимость|Материалов|руб", 80, white, true, false, true},
        {"sgsUDS", "Бонусы UDS", 24, white, false, true, false},
        {"text_LIBFPTR_PARAM_TAX_TYPE", "Печать в счете|НДС", 80, white, true, false, false},
        {"PrintMat", "Печать в счете|Материалов", 80, white, true, false, false},
        {"DntPrintService", "Печать в счете|Спрятать услугу", 80, white, true, false, false},
        {"TxtStandart", "Стандарты", 150, white, false, false, false},
    };
    DBGridEh1->SetFrozenCols(0);
    DBGridEh1->SetAutoFitColWidths(false);
    DBGridEh1->ClearColumns();
    for (const ColumnDef& c : defs) {
        vcl::TColumnEh& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetColor(c.color);
        column.SetTitleButton(c.sort);
        if (c.vertical) column.SetTitleOrientation(vcl::tohVertical);
        if (c.readOnly) column.SetReadOnly(true);
    }
    DBGridEh1->Columns(0).SetAutoFitColWidth(false);
    vcl::TColumnEh& materials = DBGridEh1->Columns(14);
    materials.SetButtonStyle(vcl::cbsEllipsis);
    materials.SetAlwaysShowEditButton(true);
    materials.OnEditButtonClick = [this](vcl::TObject*, bool& handled) {
        handled = true;
        ShowMaterialsOfService();
    };
    DBGridEh1->SetAutoFitColWidths(true);
    groupColumns_ = false;
}

void Tfr_uslugiPriceWork::SetupGroupColumns() {
    DBGridEh1->ClearColumns();
    const ColumnDef defs[] = {
        {"CodeServicesFull", "Код группы", 80, vcl::clWhite, false, false, false},
        {"NameServices", "Наименование группы", 250, vcl::clWhite, false, false, false},
        {"DescrServices", "Описание", 300, vcl::clWhite, false, false, false},
    };
    for (const ColumnDef& c : defs) {
        vcl::TColumnEh& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetColor(c.color);
    }
    DBGridEh1->SetAutoFitColWidths(true);
    groupColumns_ = true;
}

// ---- marks and colours

int Tfr_uslugiPriceWork::MarkImageOf(const std::string& field) {
    int image = -1;
    common::Quietly([&] {
        data::TDataSet& ds = *clLoadData;
        if (field == "SSGE") {
            if (!IsPeriodActive(ds.FieldByName("DTBEG").AsDateTime(), ds.FieldByName("DTEND").AsDateTime()))
                image = kInactive;
        } else if (field == "GDS") {
            if (!ds.FieldByName("Kind").AsBoolean()) image = ds.FieldByName("IsCommon").AsBoolean() ? kCommon : kPrivate;
        } else if (field == "SGSisLabDocServ") {
            if (ds.FieldByName("isLabDocServ").AsBoolean()) image = kLaboratory;
        } else if (field == "SGSisHaveStatus") {
            if (ds.FieldByName("isHaveStatus").AsBoolean()) image = kStatus;
        } else if (field == "sgsUDS") {
            if (ds.FieldByName("useUDSCanSpis").AsBoolean()) image = kBonuses;
        } else if (field == "GSG_R") {
            if (!ds.FieldByName("idTypeChangePriceWrk").IsNull() && ds.FieldByName("idTypeChangePriceWrk").AsInteger() == 1)
                image = kWorkChange;
        }
    });
    return image;
}

void Tfr_uslugiPriceWork::DrawMarks(const vcl::TRect& rect, vcl::TColumnEh* column) {
    if (!column || groupColumns_) return;
    const std::string& field = column->FieldName();
    const int image = MarkImageOf(field);
    if (image < 0) return;
    const int shift = (field == "SGSisLabDocServ" || field == "SGSisHaveStatus") ? 2 : 1;
    common::Quietly([&] { MarkImages->Draw(DBGridEh1->Canvas(), rect.Left + shift, rect.Top + shift, image); });
}

void Tfr_uslugiPriceWork::GridGetCellParams(vcl::TObject*, vcl::TColumnEh* Column, vcl::TFont&,
                                            vcl::TColor& Background, unsigned State) {
    if (!Column) return;
    data::TDataSet& ds = *clLoadData;
    bool hasId = false;
    common::Quietly([&] { hasId = !ds.FieldByName("ID_SVC_SERVICES").IsNull(); });
    if (!hasId) return;
    const std::string& field = Column->FieldName();
    // in this order: a later rule wins
    common::Quietly([&] {
        if (!pharmacyKey_.empty() && rtl::SameText(ds.FieldByName("gl_id_svc_services").AsString(), pharmacyKey_))
            Background = kPharmacyColor;
    });
    common::Quietly([&] {
        if (!(State & vcl::gdSelected) && ds.FieldByName("KofMaterials").AsBoolean()) Background = kMaterialsColor;
    });
    common::Quietly([&] {
        if (field == "PriceWork" && ds.FieldByName("PriceWork").AsFloat() < 0) Background = kNegativeColor;
    });
    common::Quietly([&] {
        if (field == "PriceServices" && ds.FieldByName("PriceServices").AsFloat() < 0) Background = kNegativeColor;
    });
    common::Quietly([&] {
        if (!PriceControl()) return;
        if (field == "PriceMaterials" && ds.FieldByName("PriceMaterials").AsCurrency() != ds.FieldByName("chSumMat").AsCurrency())
            Background = kControlColor;
        if (field == "PriceOther" && ds.FieldByName("PriceOther").AsCurrency() != ds.FieldByName("chSumServOther").AsCurrency())
            Background = kControlColor;
    });
    common::Quietly([&] {
        if (ds.FieldByName("isSelected").AsBoolean()) Background = kMarkedColor;
    });
}

// ---- switches

void Tfr_uslugiPriceWork::ToggleSeeAll() {
    seeAll_ = seeAll_ == 1 ? 0 : 1;
    spSeeAll->SetText(seeAll_ == 1 ? "Весь список" : "Действующие");
    ShowSelectedGroup();
}

bool Tfr_uslugiPriceWork::PriceControl() const { return miPriceControl && miPriceControl->Checked(); }

void Tfr_uslugiPriceWork::TogglePriceControl() { miPriceControl->SetChecked(!miPriceControl->Checked()); }

void Tfr_uslugiPriceWork::ToggleLayout() {
    treeBeside_ = !treeBeside_;
    if (treeBeside_) {
        pnTree->SetAlign(vcl::alLeft);
        pnTree->SetWidth(250);
        lbLayout->SetCaption("Вертикально");
    } else {
        pnTree->SetAlign(vcl::alTop);
        pnTree->SetHeight(220);
        lbLayout->SetCaption("Горизонтально");
    }
}

// ---- marks of rows

void Tfr_uslugiPriceWork::ForEachRow(const std::function<void(data::TClientDataSet&)>& fn) {
    data::TClientDataSet& ds = *clLoadData;
    if (!ds.Active()) return;
    const int recNo = ds.RecNo();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) common::Quietly([&] { fn(ds); });
    common::Quietly([&] {
        if (recNo > 0) ds.SetRecNo(recNo);
    });
    ds.EnableControls();
}

void SetRowMark(data::TClientDataSet& ds, int how) {
    data::TField& f = ds.FieldByName("isSelected");
    const bool value = how < 0 ? !f.AsBoolean() : how == 1;
    ds.Edit();
    try {
        f.SetAsBoolean(value);
        ds.Post();
    } catch (const std::exception&) {
        ds.Cancel();
        throw;
    }
}

void Tfr_uslugiPriceWork::SelectAllServices() {
    ForEachRow([](data::TClientDataSet& ds) { SetRowMark(ds, 1); });
}
void Tfr_uslugiPriceWork::ClearServiceSelection() {
    ForEachRow([](data::TClientDataSet& ds) { SetRowMark(ds, 0); });
}
void Tfr_uslugiPriceWork::InvertServiceSelection() {
    ForEachRow([](data::TClientDataSet& ds) { SetRowMark(ds, -1); });
}
void Tfr_uslugiPriceWork::ToggleServiceSelection() {
    common::Quietly([&] {
        if (clLoadData->Active() && !clLoadData->IsEmpty()) SetRowMark(*clLoadData, -1);
    });
    DBGridEh1->Invalidate();
}

std::string Tfr_uslugiPriceWork::GetSelectedServiceKeys() {
    std::string keys;
    ForEachRow([&](data::TClientDataSet& ds) {
        if (ds.FieldByName("isSelected").AsBoolean())
            keys += "'" + ds.FieldByName("gl_id_svc_services").AsString() + "',";
    });
    return keys;
}

// ---- keys of the grid

void Tfr_uslugiPriceWork::GridKeyDown(int& key, vcl::TShiftState) {
    data::TClientDataSet& ds = *clLoadData;
    switch (key) {
    case vcl::VK_DELETE:
        // from the loaded list only: nothing goes to the database, the next load brings the row back
        common::Quietly([&] {
            if (ds.Active() && ds.State() == data::TDataSetState::dsBrowse && !ds.IsEmpty()) ds.Delete();
        });
        break;
    case vcl::VK_RETURN:
        common::Quietly([&] {
            if (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert) ds.Post();
        });
        break;
    case vcl::VK_SPACE:
    case vcl::VK_INSERT:
        ToggleServiceSelection();
        key = 0;
        break;
    default:
        break;
    }
}

// ---- the period pane

std::string Tfr_uslugiPriceWork::RowText(const char* field) const {
    std::string text;
    common::Quietly([&] {
        if (clLoadData->Active() && !clLoadData->IsEmpty()) text = clLoadData->FieldByName(field).AsString();
    });
    return text;
}

bool Tfr_uslugiPriceWork::RowIsGroup() const {
    bool group = false;
    common::Quietly([&] { group = clLoadData->FieldByName("Kind").AsBoolean(); });
    return group;
}

void Tfr_uslugiPriceWork::ShowPeriodOfRow() {
    spBegin->SetText("Действует с " + RowText("DTBEG"));
    spEnd->SetText("по:" + RowText("DTEND"));
}

void Tfr_uslugiPriceWork::EditPeriodOfRow() {
    data::TClientDataSet& ds = *clLoadData;
    if (!ds.Active() || ds.IsEmpty()) return;
    ds.Edit();
    vcl::TForm form(nullptr);
    form.SetCaption("Период действия услуги");
    form.SetBorderStyle(vcl::bsToolWindow);
    form.SetPosition(vcl::poMainFormCenter);
    auto* editor = new common::Tfr_dateditdat(&form);
    editor->dsDates->SetDataSet(&ds);
    const int result = ShowDialog(form);
    if (result == vcl::mrOk) {
        if (ds.State() == data::TDataSetState::dsEdit) ds.Post();
    } else if (ds.State() == data::TDataSetState::dsEdit) {
        ds.Cancel();
    }
    ShowPeriodOfRow();
}

} // namespace steward
