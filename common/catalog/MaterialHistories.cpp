/*
 * Each view turns a material's keys into SQL text, runs it on the server and shows the rows in a
 * read-only grid or as chart bars. Constructors lay out controls and fit the owner form but fetch
 * nothing, so the opener must set the server and keys before it calls LoadData or LoadChart. In
 * the grid views rows pass from data_ through ds_ to Grid, a link their destructors cut first. The
 * chart keeps no data set: it copies rows into Bars and drops them.
 */
#include "common/catalog/MaterialHistories.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "rtl/TStringList.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// Holds borrowed pointers, so the texts must outlive the NewGrid call, as literals do. A '|' in a
// title parts the group heading from the column's own, as in "Поступило|Налог %".
struct Column {
    const char* field;
    const char* title;
    int width;
    bool button;
};

// The frame owns the grid and frees it; callers keep a plain pointer.
vcl::TDBGridEh* NewGrid(vcl::TFrame* frame, data::TDataSource* source, std::initializer_list<Column> columns) {
    auto* grid = new vcl::TDBGridEh(frame);
    grid->SetParent(frame);
    grid->SetAlign(vcl::alClient);
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    // Sorting reorders the rows already fetched, without a new query.
    grid->SetSortLocal(true);
    for (const Column& c : columns) {
        vcl::TColumnEh& column = grid->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(c.button);
    }
    return grid;
}

} // namespace

// ---- the names

Tfr_histNMaterials::Tfr_histNMaterials(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)), data_(std::make_unique<data::TClientDataSet>()),
      ds_(std::make_unique<data::TDataSource>()) {
    SetName("fr_histNMaterials");
    SetWidth(500);
    SetHeight(300);
    ds_->SetDataSet(data_.get());
    Grid = NewGrid(this, ds_.get(), {{"DT", "Дата", 120, false}, {"NameMaterial", "Наименование", 260, false},
                                     {"isMarking", "Маркировка", 80, false}});
    // With any other owner the frame stays without a parent, and the caller has to place it.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(10, 10, true);
    }
    // Aligned last: with a parent set, alClient would replace the 500 by 300 above before
    // SizeOwnerForm runs.
    SetAlign(vcl::alClient);
}

Tfr_histNMaterials::~Tfr_histNMaterials() {
    // Members die before the base class frees the grid, so a grid still linked to ds_ would point
    // at a destroyed source.
    Grid->SetDataSource(nullptr);
    Destroying();
}

void Tfr_histNMaterials::LoadData(const std::string& materialKey) {
    rtl::TStringList sql;
    sql.Add("declare @idglobal_clinic uniqueidentifier;");
    sql.Add("declare @id_svc_material int;");
    sql.Add("set @idglobal_clinic=dbo.getClinicID();");
    // A key that is not a whole number, such as "" or "12a", becomes 0 and asks for material 0.
    sql.Add("set @id_svc_material=" + std::to_string(rtl::StrToIntDef(materialKey, 0)) + ";");
    sql.Add("exec dbo.prsys_history_nameMaterial @id_svc_material,@idglobal_Clinic;");
    work_->OpenQuery(sql.Text(), "dscfgvb", *data_);
    work_->ShowErrors();
}

// ---- the receipts

Tfr_histmaterbay::Tfr_histmaterbay(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)), data_(std::make_unique<data::TClientDataSet>()),
      ds_(std::make_unique<data::TDataSource>()) {
    SetName("fr_histmaterbay");
    SetWidth(800);
    SetHeight(400);
    ds_->SetDataSet(data_.get());
    // DTDOCUM, PWT and SUMMAP are aliases made in BuildSQL; rename them in both places.
    Grid = NewGrid(this, ds_.get(),
                   {{"DTDOCUM", "Дата", 80, true}, {"COUNTS", "Количество", 80, true},
                    {"PRICE_INPUT", "Поступило|Цена без налога", 90, true}, {"VALUE_TAX", "Поступило|Налог %", 60, true},
                    {"PWT", "Поступило|Цена с налогом", 90, true}, {"SUMMAP", "Сумма закупки, руб", 100, false},
                    {"DOCUM_CODE", "Накладная", 100, true}, {"N_POSTAV", "Поставщик", 180, true}});
    Grid->SetFooterRowCount(1);
    for (const char* f : {"COUNTS", "SUMMAP"}) Grid->FindColumn(f)->SetFooterValueType(vcl::fvtSum);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(10, 20, true);
        form->SetCaption("История закупки материала");
    }
    SetAlign(vcl::alClient);
}

Tfr_histmaterbay::~Tfr_histmaterbay() {
    Grid->SetDataSource(nullptr);
    Destroying();
}

// The pointer is not owned. LoadData needs it twice: work_ makes the provider and data_ opens
// through it, so both must use one server.
void Tfr_histmaterbay::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// With price 100.00, tax 20.0 and count 3, PWT is 100 x 1.2 = 120 and SUMMAP is 360. The formula
// is written twice because a select list cannot reuse its own alias. Nulls count as 0 just in
// these two columns; A1.* still returns them as null. A document without a matching supplier keeps
// its row, with N_POSTAV null. Rows come in no set order.
std::string Tfr_histmaterbay::BuildSQL() const {
    return " SELECT A1.*, A3.N_POSTAV,  ISNULL(A1.PRICE_INPUT,0)*(1+ISNULL(A1.VALUE_TAX,0)/100) AS PWT,   "
           "(ISNULL(A1.PRICE_INPUT,0)*(1+ISNULL(A1.VALUE_TAX,0)/100))*ISNULL(A1.COUNTS,0) AS SUMMAP,  A2.DT AS DTDOCUM "
           "FROM dbo.AA_D_MATERDOCUMS A1  \r\n"
           " LEFT JOIN dbo.AA_D_STOCKDOCUMS A2  ON A2.DOCUM_CODE=A1.DOCUM_CODE   \r\n"
           " LEFT JOIN dbo.AA_D_POSTAVLIST A3 ON A3.ID_POSTAV=A2.TAG_POSTAV      \r\n"
           " WHERE A1.DOCUM_CODE in (              \r\n"
           " select DOCUM_CODE from dbo.AA_D_STOCKDOCUMS\r\n"
           " WHERE TYPE_DOC=1 AND SUBTYPE_DOC=1) AND \r\n"
           " A1.ID_SVC_MATERIALS=" + std::to_string(rtl::StrToIntDef(MaterialKey, 0)) +
           " AND A1.ID_EDISM=" + std::to_string(rtl::StrToIntDef(UnitKey, 0)) + "\r\n";
}

void Tfr_histmaterbay::LoadData() {
    work_->MakeProvider("clListHistms"); // failures ignored; the open then reaches the caller
    // Closed first because a repeated load changes the server, provider and command, which belong
    // to an inactive data set.
    data_->Close();
    data_->SetRemoteServer(server_);
    data_->SetProviderName("dsclListHistms");
    data_->SetCommandText(BuildSQL());
    data_->Open();
    Grid->RecalcFooters();
}

// ---- the sales chart

Tfr_graf_rashod_materiala::Tfr_graf_rashod_materiala(vcl::TComponent* owner)
    : vcl::TFrame(owner), work_(std::make_unique<TmySQL_Work>(nullptr)) {
    SetName("fr_graf_rashod_materiala");
    SetWidth(800);
    SetHeight(500);
    lbTitle = new vcl::TRzLabel(this);
    lbTitle->SetParent(this);
    lbTitle->SetAlign(vcl::alTop);
    Chart = new chart::TChart(this);
    Chart->SetParent(this);
    Chart->SetAlign(vcl::alClient);
    Chart->SetView3D(false);
    Chart->SetLegendVisible(false);
    Bars = Chart->AddSeries(chart::TSeriesKind::Bar);
    Bars->SetSeriesColor(vcl::clRed);
    Bars->SetShowMarks(true);
    pnPeriod = new vcl::TRzPanel(this);
    // Its parent is the chart, so the period box floats over the plot instead of taking room from
    // it.
    pnPeriod->SetParent(Chart);
    pnPeriod->SetBounds(10, 10, 220, 100);
    pnPeriod->SetCaption("Временной диапазон запроса");
    auto date = [this](const char* caption, int top, rtl::TDateTime value) {
        auto* label = new vcl::TLabel(this);
        label->SetParent(pnPeriod);
        label->SetBounds(6, top + 3, 100, 16);
        label->SetCaption(caption);
        auto* edit = new vcl::TcxDateEdit(this);
        edit->SetParent(pnPeriod);
        edit->SetBounds(110, top, 100, 22);
        edit->SetDate(value);
        return edit;
    };
    // Read once, so both default dates come from the same day even around midnight.
    const rtl::TDateTime today = rtl::Date();
    edBegin = date("Дата начала", 20, rtl::EncodeDate(rtl::YearOf(today), 1, 1));
    edEnd = date("Дата окончания", 46, today);
    btnOk = new vcl::TRzButton(this);
    btnOk->SetParent(pnPeriod);
    btnOk->SetBounds(110, 72, 100, 24);
    btnOk->SetCaption("ОК");
    btnOk->OnClick = [this](vcl::TObject*) { LoadChart(); };
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        SizeOwnerForm(20, 30, true);
    }
    SetAlign(vcl::alClient);
}

Tfr_graf_rashod_materiala::~Tfr_graf_rashod_materiala() { Destroying(); }

void Tfr_graf_rashod_materiala::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_graf_rashod_materiala::SetTitle(const std::string& text) {
    lbTitle->SetCaption(text);
    Chart->SetTitle(text);
}

void Tfr_graf_rashod_materiala::LoadChart() {
    rtl::TStringList sql;
    sql.Add("declare @dtbeg datetime;");
    sql.Add("declare @dtend datetime;");
    sql.Add("declare @id_material int;");
    sql.Add("declare @id_edism int;");
    // SQL Server reads yyyymmdd the same way under any language setting; 1 January ends in 0101.
    // No time is sent, so both bounds are midnight at the start of their day.
    sql.Add("set @dtbeg='" + rtl::FormatDateTime("yyyymmdd", edBegin->Date()) + "'");
    sql.Add("set @dtend='" + rtl::FormatDateTime("yyyymmdd", edEnd->Date()) + "'");
    sql.Add("set @id_material=" + std::to_string(MaterialKey));
    sql.Add("set @id_edism=" + std::to_string(UnitKey));
    sql.Add("exec dbo.prcfgmat_seeMAterialsSailHistory @dtbeg, @dtend, @id_material, @id_edism;");
    work_->SetRemoteServer(server_);
    data::TClientDataSet ds;
    work_->OpenQuery(sql.Text(), "clDefdsd", ds); // errors of the batch are not shown
    // Cleared even when the query gave nothing, so bars of an earlier period never stand under new
    // dates.
    Bars->Clear();
    Quietly([&] {
        if (!ds.Active()) return;
        // Fields are taken by position from 0: the third column is the bar's height, the second
        // its label. The procedure's column order therefore matters.
        for (ds.First(); !ds.Eof(); ds.Next())
            Bars->Add(ds.Fields()[2].AsFloat(), ds.Fields()[1].AsString(), Bars->SeriesColor());
    });
}

} // namespace common
