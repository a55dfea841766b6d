// The newer layout's view of services, its editor and the change of group.

#include "modules/steward/pricelist/NewServices.h"

#include "modules/steward/pricelist/Tfr_editService.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <cstdio>
#include <functional>

namespace steward {

namespace {

using common::TmySQL_Work;

// The tests build on each other: open dataset, a row, the field, a value. FindField comes before
// FieldByName, so a result without the column gives false.
bool HasKey(data::TDataSet& ds, const char* field) {
    return ds.Active() && !ds.IsEmpty() && ds.FindField(field) && !ds.FieldByName(field).IsNull();
}

// Keeps null apart from false, so DrawCell can show "-" for an unset flag and "[ ]" for one that
// is off.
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

// The provider made as name; ds opened with the statement on it. A failure reaches the caller.
data::TClientDataSet& OpenThroughProvider(common::TmySQL_Work& worker, remote::TCustomRemoteServer* server,
                                          data::TClientDataSet& ds, const std::string& name, const std::string& sql) {
    // Worker and dataset must use the same server, since the provider made through the one is
    // opened by the other.
    worker.SetRemoteServer(server);
    worker.MakeProvider(name);
    ds.Close();
    ds.SetRemoteServer(server);
    // MakeProvider takes the bare name while the dataset asks for it with "ds" in front:
    // clLadLisClin is opened as dsclLadLisClin. ChangeState follows the same rule by hand.
    ds.SetProviderName("ds" + name);
    ds.SetCommandText(sql);
    ds.Open();
    return ds;
}

// Names the columns that DrawCell splits by clinic; the match is case sensitive. A column added
// here needs its own branch in DrawCell too, or it would be drawn as the DntPrintService flag.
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
    // The form file supplies the controls, so it has to be read before the lookups by name below.
    // The public dataset pointers only borrow what the unique_ptr members own.
    vcl::ReadFormFile(*this, "Tfr_new_services_edit.vfm");
    clServListAdmin = services_.get();
    clDetailServ = prices_.get();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    using vcl::FindAs;
    btnClinics = FindAs<vcl::TButton>(*this, "btnClinics");
    btnGroups = FindAs<vcl::TButton>(*this, "btnGroups");
    lbGroup = FindAs<vcl::TLabel>(*this, "lbGroup");
    edSearch = FindAs<vcl::TEdit>(*this, "edSearch");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pmGrid = FindAs<vcl::TPopupMenu>(*this, "pmGrid");
    pnClinics = FindAs<vcl::TPanel>(*this, "pnClinics");
    clbClinics = FindAs<vcl::TCheckListBox>(*this, "clbClinics");
    pmClinics = FindAs<vcl::TPopupMenu>(*this, "pmClinics");
    pnGroups = FindAs<vcl::TPanel>(*this, "pnGroups");
    tvGroups = FindAs<vcl::TTreeView>(*this, "tvGroups");
    DBGridEh1->SetDataSource(source_.get());
    DBGridEh1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                         vcl::TGridDrawState) { DrawCell(rect, column); };
    // Binds a menu item, by its form-file name, to an action without arguments; the action is
    // moved into the handler, which keeps it alive.
    const auto click = [this](const char* item, std::function<void()> run) {
        vcl::FindAs<vcl::TMenuItem>(*this, item)->OnClick = [run = std::move(run)](vcl::TObject*) { run(); };
    };
    click("miAddService", [this] { EditService(1); });
    // EditService(2) reads the key of the current row without testing it, so the test is made
    // here; adding needs no row.
    click("miEditService", [this] {
        if (HasKey(*clServListAdmin, "idsvc_services")) EditService(2);
    });
    click("miCloseService", [this] { ChangeState(); });
    // a floating panel moves by its head and closes by its "x"
    const struct {
        vcl::TPanel* panel;
        const char *head, *close;
    } floating[] = {{pnClinics, "pnClinicsHead", "btnClinicsClose"}, {pnGroups, "pnGroupsHead", "btnGroupsClose"}};
    for (const auto& f : floating) {
        // The local copy gives each handler its own panel pointer; a reference to f would dangle
        // once the loop is over.
        vcl::TPanel* panel = f.panel;
        FindAs<vcl::TPanel>(*this, f.head)->OnMouseDown = [panel](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState,
                                                                  int, int) {
            if (b == vcl::mbLeft) panel->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
        };
        FindAs<vcl::TButton>(*this, f.close)->OnClick = [panel](vcl::TObject*) { panel->SetVisible(false); };
    }
    clbClinics->OnClickCheck = [this](vcl::TObject*) { ApplyClinicChecks(); };
    // Ticks are set one by one, then applied after the loop, when the row height and ticked_ can
    // be worked out from the final state.
    const auto checkAll = [this](const std::function<bool(int)>& state) {
        for (int i = 0; i < clbClinics->Items().Count(); ++i) clbClinics->SetChecked(i, state(i));
        ApplyClinicChecks();
    };
    click("miCheckAllClinics", [checkAll] { checkAll([](int) { return true; }); });
    click("miUncheckClinics", [checkAll] { checkAll([](int) { return false; }); });
    // Each box is read just before it is written, so it flips exactly once: on, off, on becomes
    // off, on, off.
    click("miInvertClinics", [this, checkAll] { checkAll([this](int i) { return !clbClinics->Checked(i); }); });
    tvGroups->OnDblClick = [this](vcl::TObject*) { ChooseGroup(); };
    btnClinics->OnClick = [this](vcl::TObject*) { pnClinics->SetVisible(true); };
    btnGroups->OnClick = [this](vcl::TObject*) { pnGroups->SetVisible(true); };
    // Each change of the text runs the query again; clearing the box brings back the full list.
    edSearch->OnChange = [this](vcl::TObject*) { LoadServices(); };
}

Tfr_new_services_edit::~Tfr_new_services_edit() {
    // The unique_ptr members go before the base class does, so the frame is told of its
    // destruction while its datasets still exist.
    Destroying();
    remoteServer_ = nullptr;
}

// Null means a return to the frame's own connection. A given server is only borrowed, and the
// worker is switched along with it so that both use the same one.
void Tfr_new_services_edit::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server ? server : ownServer_.get();
    worker_->SetRemoteServer(remoteServer_);
}

data::TClientDataSet& Tfr_new_services_edit::Open(data::TClientDataSet& ds, const std::string& name,
                                                  const std::string& sql) {
    return OpenThroughProvider(*worker_, remoteServer_, ds, name, sql);
}

// Call SetRemoteServer first if the frame's own connection is not meant. The services are not read
// here: a change of the search text or a double click on a group loads them.
void Tfr_new_services_edit::Start() {
    LoadClinics();
    LoadGroups();
    LoadClinicPrices();
}

// clinics_ holds the keys and clbClinics the names at the same index, so both are cleared and
// filled together; ApplyClinicChecks and ClinicSubRows rely on that match.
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
    // ticked_ may still hold keys from an earlier load, so it is rebuilt from the refilled list.
    ApplyClinicChecks();
}

void Tfr_new_services_edit::LoadGroups() {
    tvGroups->Items().Clear();
    auto& ds = Open(*groupList_, "clLadLisServ",
                    TmySQL_Work::Lines({"  select *  from xum_svc_group ", "  order by name_svc_group "}));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        // A null parent puts the group at the top level, so the tree is flat; the node keeps the
        // name, not the key.
        auto* node = tvGroups->Items().Add(nullptr, ds.FieldByName("name_svc_group").AsString());
        node->SetImageIndex(0);
        node->SetSelectedIndex(1);
    }
}

// Reads the prices of all services and clinics in one go, so painting can look them up locally.
// isActive is worked out by the server at load time and does not change until the next load.
void Tfr_new_services_edit::LoadClinicPrices() {
    Open(*clDetailServ, "clDetailServ",
         "  select *, [dbo].[fn_checkrealdate](dtbeg,dtend,getdate()) as isActive  from "
         "[dbo].[xum_svc_clinica_services] ");
    // The same two fields, in the same order, as the Locate in ClinicSubRows, which runs for each
    // ticked clinic whenever a clinic cell is painted.
    clDetailServ->SetIndexFieldNames("idglobal_clinic;idsvc_service");
}

void Tfr_new_services_edit::LoadServices() {
    // The left join keeps services without a matching group; their name_svc_group comes back null.
    std::vector<std::string> lines = {"select A1.*, A2.name_svc_group from [dbo].[xum_svc_services] A1",
                                      " left join [dbo].[xum_svc_group] A2 ON A2.idsvc_group=A1.idsvc_group "};
    std::string where;
    // The search text may stand anywhere in the name: for "abc" the pattern is %abc%. With an
    // empty box the where line is left out altogether.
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

// Recomputes what is derived from the ticks. Call it after any change to them, or DrawCell would
// divide the rows by an outdated count.
void Tfr_new_services_edit::ApplyClinicChecks() {
    const int ticked = clbClinics->CheckedCount();
    // At least 1, so DrawCell can divide by it and a grid without ticks keeps rows of two lines.
    // Three ticked clinics give 6 lines.
    clinicCount_ = ticked > 0 ? ticked : 1;
    DBGridEh1->SetRowLines(2 * clinicCount_);
    ticked_.clear();
    // Bounded by both lists, so an item without a key is passed over. Walking in list order keeps
    // ticked_ in the order the clinics are shown.
    for (int i = 0; i < clbClinics->Items().Count() && i < static_cast<int>(clinics_.size()); ++i)
        if (clbClinics->Checked(i)) ticked_.push_back(clinics_[static_cast<std::size_t>(i)]);
}

// Builds one entry per ticked clinic for the current service, whether or not a price exists. It
// reads the current record of the services and moves the cursor of clDetailServ, so no other code
// should count on that cursor's place.
std::vector<TClinicSubRow> Tfr_new_services_edit::ClinicSubRows() {
    std::vector<TClinicSubRow> rows;
    if (!HasKey(*clServListAdmin, "idsvc_services")) return rows;
    const std::string service = clServListAdmin->FieldByName("idsvc_services").AsString();
    for (const auto& clinic : ticked_) {
        TClinicSubRow row;
        // ticked_ holds keys only; the position of the key in clinics_ leads back to the name in
        // the check list.
        for (std::size_t i = 0; i < clinics_.size(); ++i)
            if (clinics_[i] == clinic) row.Clinic = clbClinics->Items()[static_cast<int>(i)];
        // The Active test comes first, so until the prices are loaded a clinic counts as having
        // none. On success the cursor stands on the record the fields below are read from.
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

// Draws one strip per ticked clinic inside a single grid cell. Columns of the service itself, and
// all columns while nothing is ticked, go to the grid's own drawing.
void Tfr_new_services_edit::DrawCell(const vcl::TRect& rect, vcl::TColumnEh* column) {
    if (!column || !IsClinicColumn(column->FieldName()) || ticked_.empty()) {
        DBGridEh1->DefaultDrawColumnCell(rect, 0, column, 0);
        return;
    }
    auto& canvas = DBGridEh1->Canvas();
    const auto rows = ClinicSubRows();
    // Equal strips: a cell 60 high with three ticked clinics gives 20 each, so the second runs
    // from Top + 20 to Top + 40.
    const int height = (rect.Bottom - rect.Top) / clinicCount_;
    const std::string& field = column->FieldName();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        vcl::TRect sub{rect.Left, rect.Top + static_cast<int>(i) * height, rect.Right,
                       rect.Top + static_cast<int>(i + 1) * height};
        // Only the clinic name carries the entry's colour, so kNoPriceColor marks a missing price
        // there and the other columns keep the grid's background.
        canvas.Brush().SetColor(field == "namefilial" ? r.Color : DBGridEh1->Color());
        canvas.FillRect(sub);
        std::string text;
        if (field == "namefilial") text = r.Clinic;
        else if (field == "PriceWork") text = r.PriceWork;
        else if (field == "PriceMaterials") text = r.PriceMaterials;
        else if (field == "PriceServices") text = r.PriceServices;
        else {
            // IsClinicColumn lets seven names through and four are handled above, so the last case
            // can only be DntPrintService. A flag that is neither null, on nor off draws as empty
            // text.
            const TSubRowFlag f = field == "KofMaterials" ? r.KofMaterials : field == "PrintMat" ? r.PrintMat : r.DntPrintService;
            text = f == TSubRowFlag::Null ? "-" : f == TSubRowFlag::On ? "[x]" : f == TSubRowFlag::Off ? "[ ]" : "";
        }
        const int indent = field == "namefilial" && r.Found ? 20 : 2;
        canvas.TextOut(sub.Left + indent, sub.Top + 2, text);
        // Lines go between strips only: three strips get two.
        if (i + 1 < rows.size()) {
            canvas.Pen().SetColor(vcl::clGrayText);
            canvas.MoveTo(sub.Left, sub.Bottom);
            canvas.LineTo(sub.Right, sub.Bottom);
        }
    }
}

// The form lives on the stack and owns the editor, so both end on return; a ShowWindow callback
// must not keep the form. Any mode but 1 needs a current service row.
void Tfr_new_services_edit::EditService(int mode) {
    vcl::TForm form(nullptr);
    form.SetName("frmNewEditService");
    auto* editor = new Tfr_newEditService(&form);
    // Server, mode and key must be set before LoadService, which builds its queries from them.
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
    // A dataset of its own leaves the list's command text untouched, so the reopening below
    // repeats the last search.
    data::TClientDataSet ds;
    worker_->MakeProvider("cllopexdf");
    ds.SetRemoteServer(remoteServer_);
    ds.SetProviderName("dscllopexdf");
    ds.SetCommandText(" exec dbo.repl_pr_changeSostService '" + clServListAdmin->FieldByName("idsvc_services").AsString() +
                      "'");
    ds.Execute();
    // Taken before Close, because reopening loses the position.
    const int at = clServListAdmin->RecNo();
    clServListAdmin->Close();
    clServListAdmin->Open();
    // Record numbers start at 1. If the list got shorter, say 6 rows when the old number was 7,
    // the cursor stays where Open left it.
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
    vcl::ReadFormFile(*this, "Tfr_newEditService.vfm");
    clServEditNow = service_.get();
    clClinicServ = prices_.get();
    clListGroupsAsd = groups_.get();
    using vcl::FindAs;
    lcbGroup = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbGroup");
    pnColor = FindAs<vcl::TPanel>(*this, "pnColor");
    btnSave = FindAs<vcl::TButton>(*this, "btnSave");
    btnClose = FindAs<vcl::TButton>(*this, "btnClose");
    // These controls edit the row of clServEditNow. The reference cast throws std::bad_cast if a
    // name belongs to a control without a data link.
    for (const char* name : {"ed_code_services", "ed_name_services", "lcbGroup", "cbClose", "cbSeeStandart"})
        dynamic_cast<vcl::TDBControlLink&>(*FindComponent(name)).SetDataSource(serviceSource_.get());
    lcbGroup->SetListSource(groupsSource_.get());
    FindAs<vcl::TDBGridEh>(*this, "grClinicPrices")->SetDataSource(pricesSource_.get());
    pnColor->OnDblClick = [this](vcl::TObject*) { ChooseColor(); };
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnClose->OnClick = [this](vcl::TObject*) { CloseEdit(); };
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, false);
    }
    SetAlign(vcl::alClient);
}

Tfr_newEditService::~Tfr_newEditService() {
    // groupsSource_ is destroyed with the members, before the base class, so the lookup box has to
    // let go of it first.
    lcbGroup->SetListSource(nullptr);
    Destroying();
}

data::TClientDataSet& Tfr_newEditService::Open(data::TClientDataSet& ds, const std::string& name,
                                               const std::string& sql) {
    return OpenThroughProvider(*worker_, RemoteServer, ds, name, sql);
}

// Mode 1 replaces any given IdService with a fresh key; every other mode loads the row that
// IdService names. Prices and groups are then read the same way for both.
void Tfr_newEditService::LoadService() {
    // Starts with a comma because both queries below put their own select and the key column in
    // front of it.
    const std::string columns = TmySQL_Work::Lines({",[code_services]    ", ",[name_services]    ", ",[TxtStandart]      ",
                                                    ",[idsvc_group]      ", ",[isclose]          ", ",[see_standart]     ",
                                                    ",[color_svc]        ", "FROM [dbo].[xum_svc_services] "});
    if (Mode == 1) {
        data::TClientDataSet id;
        // The server makes the key up front, so the new row carries it before it is saved and the
        // price query below can already use it.
        IdService = Open(id, "clidgf", "select newid()").Fields()[0].AsString();
        // One existing row at most is fetched, to give the dataset its fields; Append then adds
        // the new row beside it.
        Open(*clServEditNow, "clServEditNow", " SELECT top 1 [idsvc_services] \r\n" + columns);
        clServEditNow->Append();
        clServEditNow->FieldByName("idsvc_services").SetAsString(IdService);
    } else {
        Open(*clServEditNow, "clServEditNow",
             " SELECT  [idsvc_services] \r\n" + columns + "\r\nwhere [idsvc_services] ='" + IdService + "'");
        vcl::TColor c{};
        // The panel keeps its present colour when the row is missing, the field is null or its
        // text does not convert. The text is read only after the first two tests.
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
    // The prices are only for viewing here; Save sends nothing but clServEditNow.
    clClinicServ->SetReadOnly(true);
    Open(*clListGroupsAsd, "clListGroupsAsd",
         TmySQL_Work::Lines({"SELECT [idsvc_group]   ", "    ,[name_svc_group]  ", "    ,[code_svc_group]  ",
                             "    ,[idsvc_group_p]   ", "    ,[isclose]         ", "FROM [dbo].[xum_svc_group]"}));
    // The box was bound in the constructor while the groups were still closed, so its list is
    // refreshed now that they are read.
    lcbGroup->RefreshList();
}

void Tfr_newEditService::Save() {
    if (!clServEditNow->Active()) return;
    const auto state = clServEditNow->State();
    // Post moves the open edit into the local change log, which is what ChangeCount and
    // ApplyUpdates work on.
    if (state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert) clServEditNow->Post();
    // With -1 ApplyUpdates does not stop at a number of errors, and it returns how many there
    // were. Above 0 the last change is taken back locally; without changes the server is not
    // called.
    if (clServEditNow->ChangeCount() > 0 && clServEditNow->ApplyUpdates(-1) > 0) clServEditNow->UndoLastChange(true);
}

// Drops only what is not yet posted; a row that is merely being browsed is left alone.
void Tfr_newEditService::CloseEdit() {
    if (clServEditNow->Active() && (clServEditNow->State() == data::TDataSetState::dsEdit ||
                                    clServEditNow->State() == data::TDataSetState::dsInsert))
        clServEditNow->Cancel();
}

// The panel shows the choice at once, while the row takes it as text, which LoadService later
// turns back through ColorFromText. It reaches the server only with Save.
void Tfr_newEditService::ChooseColor() {
    vcl::TColorDialog dialog(this);
    dialog.SetColor(pnColor->Color());
    if (!dialog.Execute()) return;
    pnColor->SetColor(dialog.Color());
    if (!clServEditNow->Active()) return;
    // A field can be written only in edit or insert state. A new row is already in insert state
    // and must stay there, so Edit is called for neither.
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
    vcl::ReadFormFile(*this, "Tfr_changeGroupOfServices.vfm");
    clSpListGrUsSdr = groups_.get();
    clUusls = row_.get();
    lcbGroup = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcbGroup");
    btnSave = vcl::FindAs<vcl::TButton>(*this, "btnSave");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    lcbGroup->SetDataSource(rowSource_.get());
    lcbGroup->SetListSource(groupsSource_.get());
    // Ends the owning form through its modal result; with an owner that is not a form it does
    // nothing.
    auto result = [this](int r) {
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(r);
    };
    btnSave->OnClick = [this, result](vcl::TObject*) {
        // The pending choice is settled before the modal result is set, so code that reads clUusls
        // after the form closes finds it posted on mrOk and restored on mrCancel.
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
    // Both sources are members and go before the base class, so the box is detached from each
    // while they still exist.
    lcbGroup->SetListSource(nullptr);
    lcbGroup->SetDataSource(nullptr);
    Destroying();
}

// Set IdService first; here it is a number, written straight into the batch, unlike the text key
// of the service editor.
void Tfr_changeGroupOfServices::LoadData() {
    worker_->OpenQuery(TmySQL_Work::Lines({" SELECT ID_SVC_SERVICES, NameServices FROM SVC_SERVICES  ",
                                           " WHERE kind=1 AND                      ",
                                           " NOT( ID_SVC_SERVICES_P IS NULL )      ",
                                           " ORDER BY NameServices                 "}),
                       "clSpListGrUsSdr", *clSpListGrUsSdr);
    // Errors are shown and loading goes on, so the service row is still queried when the list of
    // groups fails.
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @id_svc_services int;",
                                           "set @id_svc_services=" + std::to_string(IdService),
                                           "select * from svc_services where id_svc_services=@id_svc_services;"}),
                       "clUusls", *clUusls);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
    lcbGroup->RefreshList();
}

} // namespace steward
