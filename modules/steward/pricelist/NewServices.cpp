// The newer layout's view of services, its editor and the change of group.

#include "modules/steward/pricelist/NewServices.h"

#include "modules/steward/pricelist/ListColumns.h"
#include "modules/steward/pricelist/Tfr_editService.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <cstdio>

namespace steward {

namespace {

using common::TmySQL_Work;

bool HasKey(data::TDataSet& ds, const char* field) {
    return ds.Active() && !ds.IsEmpty() && ds.FindField(field) && !ds.FieldByName(field).IsNull();
}

TSubRowFlag Flag(const data::TField& f) {
    if (f.IsNull()) return TSubRowFlag::Null;
    return f.AsBoolean() ? TSubRowFlag::On : TSubRowFlag::Off;
}

std::string Money(const data::TField& f) {
    if (f.IsNull()) return {};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", f.AsFloat());
    return buf;
}

vcl::TMenuItem* MenuItem(vcl::TPopupMenu* menu, const char* caption, std::function<void()> click) {
    auto* item = new vcl::TMenuItem(menu);
    item->SetCaption(caption);
    item->OnClick = [click](vcl::TObject*) { click(); };
    menu->Items()->Add(item);
    return item;
}

// The provider made as name; ds opened with the statement on it. A failure reaches the caller.
data::TClientDataSet& OpenThroughProvider(common::TmySQL_Work& worker, remote::TCustomRemoteServer* server,
                                          data::TClientDataSet& ds, const std::string& name, const std::string& sql) {
    worker.SetRemoteServer(server);
    worker.MakeProvider(name);
    ds.Close();
    ds.SetRemoteServer(server);
    ds.SetProviderName("ds" + name);
    ds.SetCommandText(sql);
    ds.Open();
    return ds;
}

bool IsClinicColumn(const std::string& field) {
    for (const char* f : {"namefilial", "PriceWork", "KofMaterials", "PriceMaterials", "PriceServices", "PrintMat",
                          "DntPrintService"})
        if (field == f) return true;
    return false;
}

} // namespace

// ---- the view

Tfr_new_services_edit::Tfr_new_services_edit(vcl::TComponent* owner)
    : vcl::TFrame(owner), ownServer_(std::make_unique<remote::TDCOMConnection>()), remoteServer_(ownServer_.get()),
      worker_(std::make_unique<common::TmySQL_Work>(nullptr)),
      services_(std::make_unique<data::TClientDataSet>("clServListAdmin")),
      prices_(std::make_unique<data::TClientDataSet>("clDetailServ")),
      clinicList_(std::make_unique<data::TClientDataSet>("clLadLisClin")),
      groupList_(std::make_unique<data::TClientDataSet>("clLadLisServ")),
      source_(std::make_unique<data::TDataSource>(services_.get())) {
    SetName("fr_new_services_edit");
    clServListAdmin = services_.get();
    clDetailServ = prices_.get();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    auto* top = new vcl::TPanel(this);
    top->SetParent(this);
    top->SetAlign(vcl::alTop);
    top->SetHeight(32);
    auto button = [&](const char* name, const char* caption, int x) {
        auto* b = new vcl::TButton(this);
        b->SetName(name);
        b->SetParent(top);
        b->SetCaption(caption);
        b->SetBounds(x, 4, 100, 24);
        return b;
    };
    btnClinics = button("btnClinics", "Клиники", 4);
    btnGroups = button("btnGroups", "группы услуг", 108);
    auto* caption = new vcl::TLabel(this);
    caption->SetParent(top);
    caption->SetCaption("Выбранная группа услуг:");
    caption->SetBounds(220, 10, 140, 13);
    lbGroup = new vcl::TLabel(this);
    lbGroup->SetName("lbGroup");
    lbGroup->SetParent(top);
    lbGroup->SetCaption("Отсутствует");
    lbGroup->SetBounds(364, 10, 200, 13);
    edSearch = new vcl::TEdit(this);
    edSearch->SetName("edSearch");
    edSearch->SetParent(top);
    edSearch->SetBounds(570, 4, 200, 21);
    edSearch->SetHint("Поиск");
    DBGridEh1 = MakeGrid(*this, "DBGridEh1", source_.get(), true);
    AddColumns(*DBGridEh1, {{"sgs_see_standart", "Стандарт", 20},
                            {"sgs_close", "", 18},
                            {"code_services", "Услуга|Код", 57},
                            {"GDS", "Услуга|Общая/частная", 18},
                            {"name_services", "Услуга|Наименование", 243},
                            {"name_svc_group", "Группа услуги", 151},
                            {"DescrServices", "Описание", 104},
                            {"namefilial", "Клиника", 79},
                            {"PriceWork", "Цена услуги|Стоимость работ", 80},
                            {"KofMaterials", "Цена услуги|Учет мат-ов", 46},
                            {"PriceMaterials", "Цена услуги|Стоимость материалов", 82},
                            {"PriceServices", "Цена услуги|Итого:", 0},
                            {"PrintMat", "Печать в счете|Мат-ов", 55},
                            {"DntPrintService", "Печать в счете|Спрятать услугу", 54}},
               false);
    DBGridEh1->SetRowLines(2);
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                         vcl::TGridDrawState) { DrawCell(rect, column); };
    pmGrid = new vcl::TPopupMenu(this);
    MenuItem(pmGrid, "Добавить услугу", [this] { EditService(1); });
    MenuItem(pmGrid, "Редактировать услугу", [this] {
        if (HasKey(*clServListAdmin, "idsvc_services")) EditService(2);
    });
    MenuItem(pmGrid, "Закрыть/открыть услугу", [this] { ChangeState(); });
    DBGridEh1->SetPopupMenu(pmGrid);

    auto floating = [&](const char* name, const char* title) {
        auto* p = new vcl::TPanel(this);
        p->SetName(name);
        p->SetParent(this);
        p->SetBounds(40, 40, 300, 360);
        p->SetVisible(false);
        auto* head = new vcl::TPanel(this);
        head->SetParent(p);
        head->SetAlign(vcl::alTop);
        head->SetHeight(20);
        head->SetCaption(title);
        head->OnMouseDown = [p](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
            if (b == vcl::mbLeft) p->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
        };
        auto* close = new vcl::TButton(this);
        close->SetParent(head);
        close->SetCaption("x");
        close->SetAlign(vcl::alRight);
        close->SetWidth(20);
        close->OnClick = [p](vcl::TObject*) { p->SetVisible(false); };
        return p;
    };
    pnClinics = floating("pnClinics", "Клиники");
    clbClinics = new vcl::TCheckListBox(this);
    clbClinics->SetName("clbClinics");
    clbClinics->SetParent(pnClinics);
    clbClinics->SetAlign(vcl::alClient);
    clbClinics->OnClickCheck = [this](vcl::TObject*) { ApplyClinicChecks(); };
    pmClinics = new vcl::TPopupMenu(this);
    MenuItem(pmClinics, "Выбрать все", [this] {
        for (int i = 0; i < clbClinics->Items().Count(); ++i) clbClinics->SetChecked(i, true);
        ApplyClinicChecks();
    });
    MenuItem(pmClinics, "Сбросить", [this] {
        for (int i = 0; i < clbClinics->Items().Count(); ++i) clbClinics->SetChecked(i, false);
        ApplyClinicChecks();
    });
    MenuItem(pmClinics, "Инвертировать выбор", [this] {
        for (int i = 0; i < clbClinics->Items().Count(); ++i) clbClinics->SetChecked(i, !clbClinics->Checked(i));
        ApplyClinicChecks();
    });
    clbClinics->SetPopupMenu(pmClinics);
    pnGroups = floating("pnGroups", "Группы услуг");
    tvGroups = new vcl::TTreeView(this);
    tvGroups->SetName("tvGroups");
    tvGroups->SetParent(pnGroups);
    tvGroups->SetAlign(vcl::alClient);
    tvGroups->SetReadOnly(true);
    tvGroups->OnDblClick = [this](vcl::TObject*) { ChooseGroup(); };
    btnClinics->OnClick = [this](vcl::TObject*) { pnClinics->SetVisible(true); };
    btnGroups->OnClick = [this](vcl::TObject*) { pnGroups->SetVisible(true); };
    edSearch->OnChange = [this](vcl::TObject*) { LoadServices(); };
}

Tfr_new_services_edit::~Tfr_new_services_edit() {
    Destroying();
    remoteServer_ = nullptr;
}

void Tfr_new_services_edit::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

data::TClientDataSet& Tfr_new_services_edit::Open(data::TClientDataSet& ds, const std::string& name,
                                                  const std::string& sql) {
    return OpenThroughProvider(*worker_, remoteServer_, ds, name, sql);
}

void Tfr_new_services_edit::Start() {
    LoadClinics();
    LoadGroups();
    LoadClinicPrices();
}

void Tfr_new_services_edit::LoadClinics() {
    clbClinics->Items().Clear();
    clinics_.clear();
    auto& ds = Open(*clinicList_, "clLadLisClin",
                    TmySQL_Work::Lines({" select idglobal_clinic, namefilial from dbo.repl_fn_tab_listClinic() ",
                                        " order by namefilial "}));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        clbClinics->Items().Add(ds.FieldByName("namefilial").AsString());
        clinics_.push_back(ds.FieldByName("idglobal_clinic").AsString());
    }
    ApplyClinicChecks();
}

void Tfr_new_services_edit::LoadGroups() {
    tvGroups->Items().Clear();
    auto& ds = Open(*groupList_, "clLadLisServ",
                    TmySQL_Work::Lines({"  select *  from xum_svc_group ", "  order by name_svc_group "}));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto* node = tvGroups->Items().Add(nullptr, ds.FieldByName("name_svc_group").AsString());
        node->SetImageIndex(0);
        node->SetSelectedIndex(1);
    }
}

void Tfr_new_services_edit::LoadClinicPrices() {
    Open(*clDetailServ, "clDetailServ",
         "  select *, [dbo].[fn_checkrealdate](dtbeg,dtend,getdate()) as isActive  from "
         "[dbo].[xum_svc_clinica_services] ");
    clDetailServ->SetIndexFieldNames("idglobal_clinic;idsvc_service");
}

void Tfr_new_services_edit::LoadServices() {
    std::vector<std::string> lines = {"select A1.*, A2.name_svc_group from [dbo].[xum_svc_services] A1",
                                      " left join [dbo].[xum_svc_group] A2 ON A2.idsvc_group=A1.idsvc_group "};
    std::string where;
    if (!edSearch->Text().empty()) where = "A1.name_services like " + TmySQL_Work::Quoted("%" + edSearch->Text() + "%");
    if (!where.empty()) lines.push_back("where " + where);
    lines.emplace_back("order by A1.name_services, A2.name_svc_group");
    std::string sql;
    for (const auto& l : lines)
        sql += (sql.empty() ? "" : "\r\n") + l;
    Open(*clServListAdmin, "clServListAdmin", sql);
}

void Tfr_new_services_edit::ChooseGroup() {
    auto* node = tvGroups->Selected();
    lbGroup->SetCaption(node ? node->Text() : "Отсутствует");
    LoadServices();
}

void Tfr_new_services_edit::ApplyClinicChecks() {
    const int ticked = clbClinics->CheckedCount();
    clinicCount_ = ticked > 0 ? ticked : 1;
    DBGridEh1->SetRowLines(2 * clinicCount_);
    ticked_.clear();
    for (int i = 0; i < clbClinics->Items().Count() && i < static_cast<int>(clinics_.size()); ++i)
        if (clbClinics->Checked(i)) ticked_.push_back(clinics_[static_cast<std::size_t>(i)]);
}

std::vector<TClinicSubRow> Tfr_new_services_edit::ClinicSubRows() {
    std::vector<TClinicSubRow> rows;
    if (!HasKey(*clServListAdmin, "idsvc_services")) return rows;
    const std::string service = clServListAdmin->FieldByName("idsvc_services").AsString();
    for (const auto& clinic : ticked_) {
        TClinicSubRow row;
        for (std::size_t i = 0; i < clinics_.size(); ++i)
            if (clinics_[i] == clinic) row.Clinic = clbClinics->Items()[static_cast<int>(i)];
        row.Found = clDetailServ->Active() &&
                    clDetailServ->Locate("idglobal_clinic;idsvc_service", {rtl::Variant(clinic), rtl::Variant(service)},
                                         data::loCaseInsensitive);
        if (row.Found) {
            const auto& active = clDetailServ->FieldByName("isActive");
            row.Active = !active.IsNull() && active.AsInteger() != 0;
            row.Color = DBGridEh1->Color();
            row.PriceWork = Money(clDetailServ->FieldByName("PriceWork"));
            row.PriceMaterials = Money(clDetailServ->FieldByName("PriceMaterials"));
            row.PriceServices = Money(clDetailServ->FieldByName("PriceServices"));
            row.KofMaterials = Flag(clDetailServ->FieldByName("KofMaterials"));
            row.PrintMat = Flag(clDetailServ->FieldByName("PrintMat"));
            row.DntPrintService = Flag(clDetailServ->FieldByName("DntPrintService"));
        } else {
            row.Color = kNoPriceColor;
        }
        rows.push_back(row);
    }
    return rows;
}

void Tfr_new_services_edit::DrawCell(const vcl::TRect& rect, vcl::TColumnEh* column) {
    if (!column || !IsClinicColumn(column->FieldName()) || ticked_.empty()) {
        DBGridEh1->DefaultDrawColumnCell(rect, 0, column, 0);
        return;
    }
    auto& canvas = DBGridEh1->Canvas();
    const auto rows = ClinicSubRows();
    const int height = (rect.Bottom - rect.Top) / clinicCount_;
    const std::string& field = column->FieldName();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        vcl::TRect sub{rect.Left, rect.Top + static_cast<int>(i) * height, rect.Right,
                       rect.Top + static_cast<int>(i + 1) * height};
        canvas.Brush().SetColor(field == "namefilial" ? r.Color : DBGridEh1->Color());
        canvas.FillRect(sub);
        std::string text;
        if (field == "namefilial") text = r.Clinic;
        else if (field == "PriceWork") text = r.PriceWork;
        else if (field == "PriceMaterials") text = r.PriceMaterials;
        else if (field == "PriceServices") text = r.PriceServices;
        else {
            const TSubRowFlag f = field == "KofMaterials" ? r.KofMaterials : field == "PrintMat" ? r.PrintMat : r.DntPrintService;
            text = f == TSubRowFlag::Null ? "-" : f == TSubRowFlag::On ? "[x]" : f == TSubRowFlag::Off ? "[ ]" : "";
        }
        const int indent = field == "namefilial" && r.Found ? 20 : 2;
        canvas.TextOut(sub.Left + indent, sub.Top + 2, text);
        if (i + 1 < rows.size()) {
            canvas.Pen().SetColor(vcl::clGrayText);
            canvas.MoveTo(sub.Left, sub.Bottom);
            canvas.LineTo(sub.Right, sub.Bottom);
        }
    }
}

void Tfr_new_services_edit::EditService(int mode) {
    vcl::TForm form(nullptr);
    form.SetName("frmNewEditService");
    auto* editor = new Tfr_newEditService(&form);
    editor->RemoteServer = remoteServer_;
    editor->Mode = mode;
    if (mode == 1) {
        form.SetCaption("Ввод новой услуги");
    } else {
        form.SetCaption("Редактирование услуги");
        editor->IdService = clServListAdmin->FieldByName("idsvc_services").AsString();
    }
    editor->LoadService();
    form.SetPosition(vcl::poMainFormCenter);
    if (ShowWindow)
        ShowWindow(form);
    else
        form.ShowModal();
}

void Tfr_new_services_edit::ChangeState() {
    if (!HasKey(*clServListAdmin, "idsvc_services")) return;
    data::TClientDataSet ds;
    worker_->MakeProvider("cllopexdf");
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dscllopexdf");
    ds.SetCommandText(" exec dbo.repl_pr_changeSostService '" + clServListAdmin->FieldByName("idsvc_services").AsString() +
                      "'");
    ds.Execute();
    const int at = clServListAdmin->RecNo();
    clServListAdmin->Close();
    clServListAdmin->Open();
    if (at > 0 && at <= clServListAdmin->RecordCount()) clServListAdmin->SetRecNo(at);
}

// ---- the editor of a service

Tfr_newEditService::Tfr_newEditService(vcl::TComponent* owner)
    : vcl::TFrame(owner), worker_(std::make_unique<common::TmySQL_Work>(nullptr)),
      service_(std::make_unique<data::TClientDataSet>("clServEditNow")),
      prices_(std::make_unique<data::TClientDataSet>("clClinicServ")),
      groups_(std::make_unique<data::TClientDataSet>("clListGroupsAsd")),
      serviceSource_(std::make_unique<data::TDataSource>(service_.get())),
      pricesSource_(std::make_unique<data::TDataSource>(prices_.get())),
      groupsSource_(std::make_unique<data::TDataSource>(groups_.get())) {
    SetName("fr_newEditService");
    SetBounds(0, 0, 700, 420);
    clServEditNow = service_.get();
    clClinicServ = prices_.get();
    clListGroupsAsd = groups_.get();
    auto label = [this](const char* caption, int y) {
        auto* l = new vcl::TLabel(this);
        l->SetParent(this);
        l->SetCaption(caption);
        l->SetBounds(8, y + 4, 130, 13);
    };
    auto edit = [this](const char* field, int y) {
        auto* e = new vcl::TcxDBTextEdit(this);
        e->SetName(std::string("ed_") + field);
        e->SetParent(this);
        e->SetBounds(140, y, 400, 21);
        e->SetDataSource(serviceSource_.get());
        e->SetDataField(field);
    };
    label("Код услуги", 8);
    edit("code_services", 8);
    label("Наименование услуги", 36);
    edit("name_services", 36);
    label("Отношение к группе:", 64);
    lcbGroup = new vcl::TcxDBLookupComboBox(this);
    lcbGroup->SetName("lcbGroup");
    lcbGroup->SetParent(this);
    lcbGroup->SetBounds(140, 64, 400, 21);
    lcbGroup->SetDataSource(serviceSource_.get());
    lcbGroup->SetDataField("idsvc_group");
    lcbGroup->SetKeyField("idsvc_group");
    lcbGroup->SetListField("name_svc_group");
    lcbGroup->SetListSource(groupsSource_.get());
    auto* closed = new vcl::TcxDBCheckBox(this);
    closed->SetName("cbClose");
    closed->SetParent(this);
    closed->SetCaption("Закрыть услугу");
    closed->SetBounds(140, 92, 200, 17);
    closed->SetDataSource(serviceSource_.get());
    closed->SetDataField("isclose");
    auto* prices = MakeGrid(*this, "grClinicPrices", pricesSource_.get(), true, 8, 120, 680, 200);
    AddColumns(*prices, {{"namefilial", "Клиника", 181},
                         {"PriceWork", "Стоимость работ", 90},
                         {"PriceMaterials", "Стоимость материалов", 81},
                         {"KofMaterials", "Учет мат-ов", 20},
                         {"DTBEG", "Срок действия услуги|Начало", 0},
                         {"DTEND", "Срок действия услуги|Конец", 0},
                         {"PrintMat", "Печать в счете|материалов", 79},
                         {"DntPrintService", "Печать в счете|Скрывать услугу", 78}});
    auto* standart = new vcl::TcxDBCheckBox(this);
    standart->SetName("cbSeeStandart");
    standart->SetParent(this);
    standart->SetCaption("Показывать стандарт по услуге пользователю");
    standart->SetBounds(8, 328, 300, 17);
    standart->SetDataSource(serviceSource_.get());
    standart->SetDataField("see_standart");
    pnColor = new vcl::TPanel(this);
    pnColor->SetName("pnColor");
    pnColor->SetParent(this);
    pnColor->SetBounds(320, 326, 60, 20);
    pnColor->SetHint("Назначить цвет");
    pnColor->OnDblClick = [this](vcl::TObject*) { ChooseColor(); };
    btnSave = new vcl::TButton(this);
    btnSave->SetParent(this);
    btnSave->SetCaption("Сохранить");
    btnSave->SetBounds(480, 380, 100, 25);
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnClose = new vcl::TButton(this);
    btnClose->SetParent(this);
    btnClose->SetCaption("Закрыть");
    btnClose->SetBounds(588, 380, 100, 25);
    btnClose->OnClick = [this](vcl::TObject*) { CloseEdit(); };
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, false);
    }
    SetAlign(vcl::alClient);
}

Tfr_newEditService::~Tfr_newEditService() {
    lcbGroup->SetListSource(nullptr);
    Destroying();
}

data::TClientDataSet& Tfr_newEditService::Open(data::TClientDataSet& ds, const std::string& name,
                                               const std::string& sql) {
    return OpenThroughProvider(*worker_, RemoteServer, ds, name, sql);
}

void Tfr_newEditService::LoadService() {
    const std::string columns = TmySQL_Work::Lines({",[code_services]    ", ",[name_services]    ", ",[TxtStandart]      ",
                                                    ",[idsvc_group]      ", ",[isclose]          ", ",[see_standart]     ",
                                                    ",[color_svc]        ", "FROM [dbo].[xum_svc_services] "});
    if (Mode == 1) {
        data::TClientDataSet id;
        IdService = Open(id, "clidgf", "select newid()").Fields()[0].AsString();
        Open(*clServEditNow, "clServEditNow", " SELECT top 1 [idsvc_services] \r\n" + columns);
        clServEditNow->Append();
        clServEditNow->FieldByName("idsvc_services").SetAsString(IdService);
    } else {
        Open(*clServEditNow, "clServEditNow",
             " SELECT  [idsvc_services] \r\n" + columns + "\r\nwhere [idsvc_services] ='" + IdService + "'");
        vcl::TColor c{};
        if (!clServEditNow->IsEmpty() && !clServEditNow->FieldByName("color_svc").IsNull() &&
            Tfr_editService::ColorFromText(clServEditNow->FieldByName("color_svc").AsString(), c))
            pnColor->SetColor(c);
    }
    Open(*clClinicServ, "clClinicServ",
         TmySQL_Work::Lines({"select A2.namefilial,                ", "A1.[idsvc_clinica_service]   ",
                             "    ,A1.[idsvc_service]      ", "    ,A1.[idglobal_clinic]    ",
                             "    ,A1.[PriceWork]          ", "    ,A1.[PriceMaterials]     ",
                             "    ,A1.[KofMaterials]       ", "    ,A1.[DTBEG]              ",
                             "    ,A1.[DTEND]              ", "    ,A1.[PrintMat]           ",
                             "    ,A1.[DntPrintService]    ", "    ,A1.[PriceServices]      ",
                             "    , [dbo].[fn_checkrealdate](dtbeg,dtend,getdate()) as isActive   ",
                             "   from [dbo].[xum_svc_clinica_services] A1",
                             " left join [dbo].[repl_fn_tab_listClinic]() A2 ON A2.idglobal_clinic=A1.idglobal_clinic  ",
                             "where A1.idsvc_service='" + IdService + "'"}));
    clClinicServ->SetReadOnly(true);
    Open(*clListGroupsAsd, "clListGroupsAsd",
         TmySQL_Work::Lines({"SELECT [idsvc_group]   ", "    ,[name_svc_group]  ", "    ,[code_svc_group]  ",
                             "    ,[idsvc_group_p]   ", "    ,[isclose]         ", "FROM [dbo].[xum_svc_group]"}));
    lcbGroup->RefreshList();
}

void Tfr_newEditService::Save() {
    if (!clServEditNow->Active()) return;
    const auto state = clServEditNow->State();
    if (state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert) clServEditNow->Post();
    if (clServEditNow->ChangeCount() > 0 && clServEditNow->ApplyUpdates(-1) > 0) clServEditNow->UndoLastChange(true);
}

void Tfr_newEditService::CloseEdit() {
    if (clServEditNow->Active() && (clServEditNow->State() == data::TDataSetState::dsEdit ||
                                    clServEditNow->State() == data::TDataSetState::dsInsert))
        clServEditNow->Cancel();
}

void Tfr_newEditService::ChooseColor() {
    vcl::TColorDialog dialog(this);
    dialog.SetColor(pnColor->Color());
    if (!dialog.Execute()) return;
    pnColor->SetColor(dialog.Color());
    if (!clServEditNow->Active()) return;
    if (clServEditNow->State() != data::TDataSetState::dsEdit && clServEditNow->State() != data::TDataSetState::dsInsert)
        clServEditNow->Edit();
    clServEditNow->FieldByName("color_svc").SetAsString(vcl::ColorToString(dialog.Color()));
}

// ---- the change of group

Tfr_changeGroupOfServices::Tfr_changeGroupOfServices(vcl::TComponent* owner)
    : vcl::TFrame(owner), worker_(std::make_unique<common::TmySQL_Work>(nullptr)),
      groups_(std::make_unique<data::TClientDataSet>("clSpListGrUsSdr")),
      row_(std::make_unique<data::TClientDataSet>("clUusls")),
      groupsSource_(std::make_unique<data::TDataSource>(groups_.get())),
      rowSource_(std::make_unique<data::TDataSource>(row_.get())) {
    SetName("fr_changeGroupOfServices");
    SetBounds(0, 0, 420, 90);
    clSpListGrUsSdr = groups_.get();
    clUusls = row_.get();
    auto* l = new vcl::TLabel(this);
    l->SetParent(this);
    l->SetCaption("Выберите группу для услуги:");
    l->SetBounds(8, 12, 180, 13);
    lcbGroup = new vcl::TcxDBLookupComboBox(this);
    lcbGroup->SetName("lcbGroup");
    lcbGroup->SetParent(this);
    lcbGroup->SetBounds(190, 8, 220, 21);
    lcbGroup->SetDataSource(rowSource_.get());
    lcbGroup->SetDataField("ID_SVC_SERVICES_P");
    lcbGroup->SetKeyField("ID_SVC_SERVICES");
    lcbGroup->SetListField("NameServices");
    lcbGroup->SetListSource(groupsSource_.get());
    btnSave = new vcl::TButton(this);
    btnSave->SetParent(this);
    btnSave->SetCaption("Сохранить");
    btnSave->SetBounds(202, 56, 100, 25);
    btnCancel = new vcl::TButton(this);
    btnCancel->SetParent(this);
    btnCancel->SetCaption("Отмена");
    btnCancel->SetBounds(310, 56, 100, 25);
    auto result = [this](int r) {
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(r);
    };
    btnSave->OnClick = [this, result](vcl::TObject*) {
        if (clUusls->Active() && clUusls->State() == data::TDataSetState::dsEdit) clUusls->Post();
        result(vcl::mrOk);
    };
    btnCancel->OnClick = [this, result](vcl::TObject*) {
        if (clUusls->Active() && clUusls->State() == data::TDataSetState::dsEdit) clUusls->Cancel();
        result(vcl::mrCancel);
    };
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, true);
        form->SetCaption("Смена отношения услуги к группе");
        form->SetBorderStyle(vcl::bsToolWindow);
    }
    SetAlign(vcl::alClient);
}

Tfr_changeGroupOfServices::~Tfr_changeGroupOfServices() {
    lcbGroup->SetListSource(nullptr);
    lcbGroup->SetDataSource(nullptr);
    Destroying();
}

void Tfr_changeGroupOfServices::LoadData() {
    worker_->OpenQuery(TmySQL_Work::Lines({" SELECT ID_SVC_SERVICES, NameServices FROM SVC_SERVICES  ",
                                           " WHERE kind=1 AND                      ",
                                           " NOT( ID_SVC_SERVICES_P IS NULL )      ",
                                           " ORDER BY NameServices                 "}),
                       "clSpListGrUsSdr", *clSpListGrUsSdr);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @id_svc_services int;",
                                           "set @id_svc_services=" + std::to_string(IdService),
                                           "select * from svc_services where id_svc_services=@id_svc_services;"}),
                       "clUusls", *clUusls);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    lcbGroup->RefreshList();
}

} // namespace steward
