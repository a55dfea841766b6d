#include "modules/frontdesk/report/StatisticPages.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/TvxDataTreeView.h"

#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

using common::TmySQL_Work;

namespace {

std::string Bare(const std::string& id) {
    std::string out;
    for (char c : id)
        if (c != '{' && c != '}') out += c;
    return rtl::UpperCase(out);
}

void AddColumn(vcl::TDBGridEh& grid, const char* field, const std::string& title, int width) {
    auto& column = grid.AddColumn(field);
    column.SetTitleCaption(title);
    column.SetWidth(width);
    column.SetTitleButton(true);
}

} // namespace

// ---- the lists

TmkStatisticList::TmkStatisticList(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetShowEditButtons(false);
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetShowExportButton(true);
}

void TmkStatisticList::PrepareLoadSQL() {
    std::vector<std::string> lines{"declare @dtBeg datetime;", "declare @dtEnd datetime;",
                                   "declare @idglobal_Clinic uniqueidentifier;"};
    for (const auto& line : ExtraDeclarations()) lines.push_back(line);
    lines.push_back("set @dtBeg=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss", DateBegin)) + ";");
    lines.push_back("set @dtEnd=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss", DateEnd)) + ";");
    lines.push_back("set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicId) + ";");
    lines.push_back("exec " + Procedure() + " " + ExtraParameters() + "@dtBeg, @dtEnd, @idglobal_Clinic;");
    LoadSQL.Clear();
    for (const auto& line : lines) LoadSQL.Add(line);
}

void TmkStatisticList::AddCostColumns(const char* prefix, int width) {
    const struct {
        const char* field;
        const char* title;
    } costs[] = {{"Stoim_all", "Общая"}, {"Stoim_Wrk", "Работ"}, {"Stoim_mat", "Материалов"}, {"Stoim_other", "услуг стор.орг."}};
    for (const auto& c : costs) AddColumn(*DBGridEh1, (std::string(prefix) + c.field).c_str(), std::string("Стоимость|") + c.title, width);
}

Tmkrt_StatisticGroupByServices::Tmkrt_StatisticGroupByServices(vcl::TWinControl* owner) : TmkStatisticList(owner) {
    SetName("mkrt_StatisticGroupByServices");
    LoadProviderName = "clStatisticGroupByServices";
    SetupGrid();
}

void Tmkrt_StatisticGroupByServices::SetupGrid() {
    DBGridEh1->ClearColumns();
    AddColumn(*DBGridEh1, "NameServices", "Наименование услуги", 150);
    AddCostColumns("Sum_", 80);
    common::Tfr_listSystemModuls::SetupGrid();
}

Tmkrt_StatisticGroupByDoctor::Tmkrt_StatisticGroupByDoctor(vcl::TWinControl* owner) : TmkStatisticList(owner) {
    SetName("mkrt_StatisticGroupByDoctor");
    LoadProviderName = "clStatisticGroupByDoctor";
    SetupGrid();
}

void Tmkrt_StatisticGroupByDoctor::SetupGrid() {
    DBGridEh1->ClearColumns();
    AddColumn(*DBGridEh1, "NameDoc", "Врач", 150);
    AddCostColumns("Sum_", 80);
    common::Tfr_listSystemModuls::SetupGrid();
}

Tmkrt_StatisticOfServices::Tmkrt_StatisticOfServices(vcl::TWinControl* owner) : TmkStatisticList(owner) {
    vcl::ReadFormFile(*this, "Tmkrt_StatisticOfServices.vfm");
    SetName("mkrt_StatisticOfServices");
    btnByServices = vcl::FindAs<vcl::TRzToolButton>(*this, "btnByServices");
    btnByDoctors = vcl::FindAs<vcl::TRzToolButton>(*this, "btnByDoctors");
    pmGrid = vcl::FindAs<vcl::TPopupMenu>(*this, "pmGrid");
    miToDocument = vcl::FindAs<vcl::TMenuItem>(*this, "miToDocument");
    // the two buttons stand on the list's tool bar, after its own
    btnByServices->SetParent(RzToolbar1);
    btnByDoctors->SetParent(RzToolbar1);
    btnByServices->OnClick = [this](vcl::TObject*) { ShowByServices(); };
    btnByDoctors->OnClick = [this](vcl::TObject*) { ShowByDoctors(); };
    DBGridEh1->SetPopupMenu(pmGrid);
    LoadProviderName = "clStatisticOfServices";
    SetShowPeriod(true);
    SetShowTime(true);
    services_ = new TmkStatisticGroupPanel<Tmkrt_StatisticGroupByServices>(this, "Услуги");
    doctors_ = new TmkStatisticGroupPanel<Tmkrt_StatisticGroupByDoctor>(this, "Врачи");
    SetupGrid();
}

void Tmkrt_StatisticOfServices::SetupGrid() {
    DBGridEh1->ClearColumns();
    AddColumn(*DBGridEh1, "DATE_BILL", "Дата и время", 90);
    AddColumn(*DBGridEh1, "NameDoc", "Врач", 150);
    AddColumn(*DBGridEh1, "NameServices", "Наименование услуги", 150);
    AddColumn(*DBGridEh1, "NameGroup", "Наименование группы", 150);
    AddCostColumns("", 80);
    common::Tfr_listSystemModuls::SetupGrid();
}

template <class List> void Tmkrt_StatisticOfServices::ShowGroup(TmkStatisticGroupPanel<List>& panel) {
    auto& list = panel.GroupList();
    list.RemoteServer = RemoteServer;
    list.DateBegin = DateBegin;
    list.DateEnd = DateEnd;
    list.ClinicId = ClinicId;
    list.LoadData();
    panel.Show();
    panel.BringToFront();
}

void Tmkrt_StatisticOfServices::ShowByServices() {
    ShowGroup(*services_);
}

void Tmkrt_StatisticOfServices::ShowByDoctors() {
    ShowGroup(*doctors_);
}

Tfr_SeachData::Tfr_SeachData(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_SeachData.vfm");
    edSearch = vcl::FindAs<vcl::TRzEdit>(*this, "edSearch");
    btnSearch = vcl::FindAs<vcl::TRzButton>(*this, "btnSearch");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_SeachData::~Tfr_SeachData() {
    Destroying();
}

Tmkrt_StatisticOfBillsAndServices::Tmkrt_StatisticOfBillsAndServices(vcl::TWinControl* owner) : TmkStatisticList(owner) {
    SetName("mkrt_StatisticOfBillsAndServices");
    LoadProviderName = "clStatisticOfBillsAndServices";
    SetShowPeriod(true);
    SetShowTime(true);
    SetShowFilterButton(true);
    Search = new Tfr_SeachData(rzFilterPanel);
    SetupGrid();
}

void Tmkrt_StatisticOfBillsAndServices::SetupGrid() {
    DBGridEh1->ClearColumns();
    AddColumn(*DBGridEh1, "DATE_BILL", "Дата и время", 90);
    AddColumn(*DBGridEh1, "NameDoc", "Врач", 150);
    AddColumn(*DBGridEh1, "NameServices", "Наименование услуги", 150);
    AddCostColumns("", 70);
    common::Tfr_listSystemModuls::SetupGrid();
}

std::vector<std::string> Tmkrt_StatisticOfBillsAndServices::ExtraDeclarations() const {
    return {"declare @NameServiceLike nvarchar(150);",
            "set @NameServiceLike=" + TmySQL_Work::Quoted(Search->edSearch->Text()) + ";"};
}

void Tmkrt_StatisticOfBillsAndServices::HideFilterPanel() {
    common::Tfr_listSystemModuls::HideFilterPanel();
    LoadData();
}

// ---- the chart page

void TUserWebStatistica::PrepareQuery() {
    SqlText().Clear();
    if (UsePreparedText) {
        SqlText().Assign(PreparedText);
        return;
    }
    for (const std::string& line :
         {std::string("declare @dtbeg datetime;"), std::string("declare @dtend datetime;"),
          std::string("declare @idglobal_Clinic uniqueidentifier;"), std::string("declare @idPage uniqueidentifier;"),
          std::string("declare @html_code nvarchar(max);"),
          "set @dtbeg=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", DateFrom())) + ";",
          "set @dtend=" + TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd", DateTo()) + " 23:59:59") + ";",
          std::string("set @idglobal_Clinic=dbo.getClinicID();"), "set @idPage=" + TmySQL_Work::Quoted(PageId) + ";",
          std::string("exec [dbo].[prsys_statist_html_ChartUniversal] @idPage, @dtbeg, @dtend, @idglobal_Clinic, "
                      "@html_code output;"),
          std::string("select @html_code;")})
        SqlText().Add(line);
}

void TUserWebStatistica::LoadData() {
    PrepareQuery();
    common::Tfr_printWebForm::LoadData();
}

// ---- the page menu

Tmk_StatisticMenuPages::Tmk_StatisticMenuPages(vcl::TComponent* owner) : common::Tmk_MenuPages(owner) {
    SetName("mk_StatisticMenuPages");
    RzPanel6->SetCaption("Меню");
}

void Tmk_StatisticMenuPages::SetupMenuTree() {
    common::Tmk_MenuPages::SetupMenuTree();
    MenuTree().MasterTable.Table = "dbo.treeFn_alfa_config_MenuItems_statistica()";
}

void Tmk_StatisticMenuPages::CreatePage(const std::string& key, common::Tmk_Page& page) {
    SetPageCaption(page.Caption);
    const std::string number = std::to_string(Pages().Count());
    const rtl::TDateTime today = rtl::Date();
    if (Bare(key) == Bare(kStatisticOfServicesItem) || Bare(key) == Bare(kStatisticOfBillsItem)) {
        TmkStatisticList* list = nullptr;
        if (Bare(key) == Bare(kStatisticOfServicesItem)) {
            list = new Tmkrt_StatisticOfServices(page.TabSheet);
            list->SetName("mkrt_StatisticOfServices" + number);
        } else {
            list = new Tmkrt_StatisticOfBillsAndServices(page.TabSheet);
            list->SetName("mkrt_StatisticOfBillsAndServices" + number);
        }
        list->RemoteServer = Worker().RemoteServer();
        list->SQLWork->SetRemoteServer(Worker().RemoteServer());
        list->ClinicId = Worker().GetClinicID();
        list->DateBegin = today;
        list->DateEnd = common::PeriodEnd(today);
        PlaceOnPage(page, list);
        return;
    }
    auto* web = new TUserWebStatistica(page.TabSheet);
    web->SetName("WebStatSee" + number);
    web->SetShowToolbar(true);
    web->SetShowDateRange(true);
    web->SetShowExport(false);
    web->SetShowSave(false);
    web->SetShowSendMail(false);
    web->SetRemoteServer(Worker().RemoteServer());
    web->SetDateFrom(today);
    web->SetDateTo(today);
    web->cxDateEdit1->SetDate(today);
    web->cxDateEdit2->SetDate(today);
    web->PageId = key;
    PlaceOnPage(page, web);
    web->LoadData();
}

void Tmk_StatisticMenuPages::ActivatePage(common::Tmk_Page& page) {
    SetPageCaption(page.Caption);
}

} // namespace frontdesk
