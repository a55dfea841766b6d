// The monitoring page of a visit document and the moment window.

#include "modules/clientcards/documents/Tfr_Monitoring.h"

#include "common/documents/LayoutClasses.h"
#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <map>

namespace clientcards {

namespace {

using common::TmySQL_Work;

} // namespace

// ---------------------------------------------------------------------------------------------------

Tfrm_indt::Tfrm_indt(vcl::TComponent* owner) : vcl::TForm(owner) {
    // The form uses a time editor from the common library, so the layout classes are registered
    // before the form file that names them is read.
    common::RegisterLayoutClasses();
    vcl::ReadFormFile(*this, "Tfrm_indt.vfm");
    source_ = std::make_unique<data::TDataSource>();
    edDate = vcl::FindAs<vcl::TcxDBDateEdit>(*this, "edDate");
    edTime = vcl::FindAs<common::TcxDBTimeEdit>(*this, "edTime");
    btnOk = vcl::FindAs<vcl::TButton>(*this, "btnOk");
    // Both editors work on one source, so the date and the time are edited in the same row.
    // AskMoment supplies the dataset just before showing the window.
    edDate->SetDataSource(source_.get());
    edTime->SetDataSource(source_.get());
    // Setting a modal result ends ShowModal. AskMoment treats any result other than mrOk as a
    // cancel.
    btnOk->OnClick = [this](vcl::TObject*) { SetModalResult(vcl::mrOk); };
}

Tfrm_indt::~Tfrm_indt() {
    Destroying();
}

// ---------------------------------------------------------------------------------------------------

Tfr_Monitoring::Tfr_Monitoring(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_Monitoring.vfm");
    // An owner that is a windowed control also becomes the parent; with any other owner the frame
    // stays without one until the host sets it.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    work_ = std::make_unique<TmySQL_Work>(nullptr);
    docInfo_ = std::make_unique<data::TDataSource>();
    using vcl::FindAs;
    ToolBar = FindAs<vcl::TToolBar>(*this, "ToolBar");
    btnData = FindAs<vcl::TToolButton>(*this, "btnData");
    btnChart = FindAs<vcl::TToolButton>(*this, "btnChart");
    Pages = FindAs<vcl::TPageControl>(*this, "Pages");
    tsData = FindAs<vcl::TTabSheet>(*this, "tsData");
    tsChart = FindAs<vcl::TTabSheet>(*this, "tsChart");
    btnAdd = FindAs<vcl::TToolButton>(*this, "btnAdd");
    btnClear = FindAs<vcl::TToolButton>(*this, "btnClear");
    SG1 = FindAs<vcl::TStringGrid>(*this, "SG1");
    CellEditor = FindAs<vcl::TEdit>(*this, "CellEditor");
    btnLegend = FindAs<vcl::TToolButton>(*this, "btnLegend");
    rzCHPoks = FindAs<vcl::TCheckListBox>(*this, "rzCHPoks");
    btnData->OnClick = [this](vcl::TObject*) { Pages->SetActivePage(tsData); };
    // The chart is rebuilt from the grid at each switch to its page, so values typed since the
    // last visit appear in it.
    btnChart->OnClick = [this](vcl::TObject*) {
        Pages->SetActivePage(tsChart);
        BuildChart();
    };
    btnAdd->OnClick = [this](vcl::TObject*) { AddMoment(); };
    btnClear->OnClick = [this](vcl::TObject*) { ClearReadings(); };
    SG1->SetColWidths(0, 80);
    // The double-click event carries no coordinates, so the last mouse-down position is kept for
    // GridDblClick to turn into a cell.
    SG1->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int x, int y) {
        mouseX_ = x;
        mouseY_ = y;
    };
    SG1->OnDblClick = [this](vcl::TObject*) { GridDblClick(); };
    // Leaving the editor commits just as Enter does; only Escape drops the text.
    CellEditor->OnExit = [this](vcl::TObject*) { EndCellEdit(); };
    CellEditor->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) EndCellEdit();
        else if (key == vcl::VK_ESCAPE) CancelCellEdit();
    };
    btnLegend->OnClick = [this](vcl::TObject*) { rzCHPoks->SetVisible(!rzCHPoks->Visible()); };
    CH1 = vcl::FindAs<chart::TChart>(*this, "CH1");
    rzCHPoks->OnClickCheck = [this](vcl::TObject*) { ChecksClick(); };
    Pages->SetActivePage(tsData);
}

Tfr_Monitoring::~Tfr_Monitoring() {
    Destroying();
}

// The server is also handed to work_, which runs the page's queries, so this must be called before
// readings are loaded or written.
void Tfr_Monitoring::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

std::string Tfr_Monitoring::DocumCode() const {
    data::TDataSet* header = docInfo_->DataSet();
    return header ? header->FieldByName("DOCUM_CODE").AsString() : std::string();
}

// In this format "nn" stands for minutes. The text stops at whole seconds and serves both as the
// column's key and as the SQL literal, so a change of format affects matching and the procedures'
// arguments together.
std::string Tfr_Monitoring::MomentText(rtl::TDateTime moment) {
    return rtl::FormatDateTime("yyyymmdd hh:nn:ss", moment);
}

// "36,6" becomes "36.6", since SQL takes a point whatever the workstation's separator is. A text
// without a comma passes unchanged.
std::string Tfr_Monitoring::ToSqlNumber(const std::string& text) {
    std::string s = text;
    const auto comma = s.find(',');
    if (comma != std::string::npos) s[comma] = '.';
    return s;
}

// Works in three queries: the indicators make the rows, the distinct moments make the columns, and
// the readings then fill the cells through the keys gathered by the first two. Without a header
// dataset nothing changes.
void Tfr_Monitoring::LoadReadings() {
    data::TDataSet* header = docInfo_->DataSet();
    if (!header) return;
    const std::string kind = header->FieldByName("HH_DOC_CODE").AsString();
    const rtl::TDateTime date = header->FieldByName("DatDoc").AsDateTime();
    const std::string code = header->FieldByName("DOCUM_CODE").AsString();
    data::TClientDataSet ds;
    try {
        common::OpenProvided(*work_, ds, "cltdrt",
                             TmySQL_Work::Lines({" DECLARE @DC varchar(5)  ", " declare @DT datetime    ",
                                                 "SET @DC=" + TmySQL_Work::Quoted(kind),
                                                 "SEt @dt='" + MomentText(date) + "' ",
                                                 "select A1.*, A2.nPokazat from dbo.HH_MONITOR_DOCSPOKAZ A1",
                                                 "LEFT JOIN dbo.HH_MONITOR_POKAZ A2 ON A2.IdPokazat=A1.idPokaz  ",
                                                 "where A1.HH_DOC_CODE=@DC           ",
                                                 "AND ((@DT BETWEEN A1.dtbeg and A1.dtend) OR  (A1.dtend IS NULL) )",
                                                 "ORDER BY A1.idp  "}));
    } catch (const std::exception&) {
        // The old grid and keys are cleared only after this query succeeds, so a failure here
        // leaves the page as it was.
        return;
    }
    // Keys, series and check items are emptied together because they are refilled in step:
    // indicator i has RowKeys[i], series i, check item i and grid row i + 1. BuildChart and
    // ChecksClick rely on that numbering.
    RowKeys.clear();
    ColumnKeys.clear();
    ColumnMoments.clear();
    CH1->RemoveAllSeries();
    rzCHPoks->Items().Clear();
    // One row more than the indicators, for the header row of times.
    SG1->SetRowCount(ds.RecordCount() + 1);
    SG1->SetColCount(1);
    SG1->SetColWidths(0, 80);
    int row = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ++row;
        const std::string name = ds.FieldByName("nPokazat").AsString();
        SG1->SetCells(0, row, name);
        RowKeys.push_back(ds.FieldByName("IDP_DOC").AsString());
        CH1->AddSeries(chart::TSeriesKind::Line, name);
        rzCHPoks->Items().Add(name);
        rzCHPoks->SetChecked(rzCHPoks->Items().Count() - 1, true);
    }
    const std::string where = " WHERE DOCUM_CODE=" + TmySQL_Work::Quoted(code);
    common::OpenProvided(*work_, ds, "cltdrt", TmySQL_Work::Lines({" select distinct DT from  HH_MONITOR_ALL", where, " ORDER BY DT "}));
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const rtl::TDateTime moment = ds.FieldByName("DT").AsDateTime();
        // The value, its key and the grid column are added together, which keeps column c at index
        // c - 1 in both vectors.
        ColumnMoments.push_back(moment);
        ColumnKeys.push_back(MomentText(moment));
        SG1->SetColCount(SG1->ColCount() + 1);
        ShowColumnTime(SG1->ColCount() - 1);
    }
    // A grid must keep more columns than it has fixed ones, so the name column is fixed only when
    // at least one moment follows it.
    if (!ColumnKeys.empty()) SG1->SetFixedCols(1);
    common::OpenProvided(*work_, ds, "cltdrt", TmySQL_Work::Lines({" select * from  HH_MONITOR_ALL", where, " ORDER BY DT "}));
    std::map<std::string, int> columns, rows;
    // The maps turn keys into grid positions, which are one higher than the vector index: the
    // third moment has index 2 and stands in column 3.
    for (std::size_t c = 0; c < ColumnKeys.size(); ++c) columns[ColumnKeys[c]] = static_cast<int>(c) + 1;
    for (std::size_t r = 0; r < RowKeys.size(); ++r) rows[RowKeys[r]] = static_cast<int>(r) + 1;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        auto c = columns.find(MomentText(ds.FieldByName("DT").AsDateTime()));
        auto r = rows.find(ds.FieldByName("IDP_DOC").AsString());
        // A reading whose indicator is not among the rows, for example one not listed for this
        // kind and date, has no cell and is passed over.
        if (c == columns.end() || r == rows.end()) continue;
        const data::TField& value = ds.FieldByName("VALPAR");
        // in the workstation's number format, as the user types it
        SG1->SetCells(c->second, r->second,
                      value.IsNull() ? std::string() : rtl::FloatToStr(value.AsFloat(), rtl::FormatSettings()));
    }
    SG1->SetOptions(SG1->Options() | vcl::goEditing);
}

void Tfr_Monitoring::ShowColumnTime(int col) {
    // Column 0 holds the indicator names and has no moment, so column 3 reads index 2 and anything
    // outside 1 to the number of moments is ignored.
    if (col < 1 || col > static_cast<int>(ColumnMoments.size())) return;
    SG1->SetCells(col, 0, rtl::FormatDateTime("hh:nn:ss", ColumnMoments[static_cast<std::size_t>(col - 1)]));
}

// ---- values

void Tfr_Monitoring::StartCellEdit(int col, int row) {
    // Only data cells are editable; the name column, the header row and positions beyond the grid
    // are refused. A non-negative editCol_ marks an edit as open from here on.
    if (col < 1 || row < 1 || col >= SG1->ColCount() || row >= SG1->RowCount()) return;
    editCol_ = col;
    editRow_ = row;
    const vcl::TRect r = SG1->CellRect(col, row);
    CellEditor->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    CellEditor->SetText(SG1->Cells(col, row));
    CellEditor->SetVisible(true);
    CellEditor->SetFocus();
}

void Tfr_Monitoring::CancelCellEdit() {
    // The edit is marked closed before the editor is hidden, because hiding a focused control can
    // raise OnExit. EndCellEdit then finds -1 and returns, so the cancelled text is not written.
    editCol_ = editRow_ = -1;
    CellEditor->SetVisible(false);
}

void Tfr_Monitoring::EndCellEdit() {
    if (editCol_ < 0) return;
    // The position is copied and reset before hiding, for the same reason as in CancelCellEdit: an
    // OnExit raised by the hiding must not commit a second time.
    const int col = editCol_, row = editRow_;
    editCol_ = editRow_ = -1;
    CellEditor->SetVisible(false);
    const std::string text = CellEditor->Text();
    // Opening a cell and leaving it unchanged causes no call to the server.
    if (text == SG1->Cells(col, row)) return;
    SG1->SetCells(col, row, text);
    WriteValue(col, row, text);
}

bool Tfr_Monitoring::WriteValue(int col, int row, const std::string& text) {
    if (col < 1 || row < 1 || text.empty()) return false;
    // Both keys are read at index - 1, so the position is checked against the key vectors
    // themselves and not against the grid's size.
    if (static_cast<std::size_t>(col) > ColumnKeys.size() || static_cast<std::size_t>(row) > RowKeys.size()) return false;
    double value = 0;
    // The parsed number serves only as a check, in the workstation's format. What goes into the
    // statement is the typed text with its comma replaced: with a comma separator, "36,6" is
    // accepted and sent as 36.6.
    if (!rtl::TryStrToFloat(text, value, rtl::FormatSettings())) {
        vcl::MessageDlg("Неверный формат!", vcl::mtWarning, vcl::mbOK);
        return false;
    }
    try {
        common::ExecProvided(*work_, "clrlprin",
                             "EXEC dbo.pr_InsertUpdate_HH_MONITOR_ALL '" + ColumnKeys[static_cast<std::size_t>(col - 1)] +
                                 "','" + RowKeys[static_cast<std::size_t>(row - 1)] + "'," + TmySQL_Work::Quoted(DocumCode()) +
                                 "," + ToSqlNumber(text));
        return true;
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
        return false;
    }
}

// ---- moments

bool Tfr_Monitoring::AskMoment(rtl::TDateTime& moment) {
    // The data-aware editors need a dataset, so a one-row dataset in memory carries the moment in
    // and out. The caller's value is overwritten only after OK and stays untouched on cancel.
    data::TClientDataSet ds;
    ds.FieldDefs().Add("DatDoc", data::TFieldType::ftDateTime);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("DatDoc").SetAsDateTime(moment);
    ds.Post();
    Tfrm_indt window(nullptr);
    window.SetCaption("Дата и время снятия показателей ");
    window.SetPosition(vcl::poMainFormCenter);
    window.dsDTSe()->SetDataSet(&ds);
    const bool ok = window.ShowModal() == vcl::mrOk;
    window.dsDTSe()->SetDataSet(nullptr);
    if (!ok) return false;
    // An edit made in the window leaves the row in edit state and must be posted before it is
    // read; if nothing was changed there is nothing to post.
    if (ds.State() == data::TDataSetState::dsEdit) ds.Post();
    moment = ds.FieldByName("DatDoc").AsDateTime();
    return true;
}

void Tfr_Monitoring::AddMoment() {
    // Without indicators a moment would have no cells to fill, so the user is told to set up the
    // list first.
    if (RowKeys.empty()) {
        vcl::MessageDlg("Вначале укажите список показателей в настройках документа!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    rtl::TDateTime moment = rtl::Now();
    if (AskMoment(moment)) {
        // The new column goes to the right end even if its moment is earlier than the others. With
        // three moments present the grid has 4 columns; it grows to 5, and the new moment is
        // column 4 at index 3. LoadReadings builds its columns from stored readings, so a column
        // left without values is gone after a reload.
        ColumnMoments.push_back(moment);
        ColumnKeys.push_back(MomentText(moment));
        SG1->SetColCount(SG1->ColCount() + 1);
        ShowColumnTime(SG1->ColCount() - 1);
    }
    if (SG1->ColCount() > 1) SG1->SetFixedCols(1);
}

void Tfr_Monitoring::ChangeMoment(int col) {
    if (col < 1 || static_cast<std::size_t>(col) > ColumnMoments.size()) return;
    rtl::TDateTime moment = ColumnMoments[static_cast<std::size_t>(col - 1)];
    if (!AskMoment(moment)) return;
    // The old key tells the procedure which readings to move, so it is taken before being
    // replaced.
    const std::string old = ColumnKeys[static_cast<std::size_t>(col - 1)];
    const std::string now = MomentText(moment);
    common::ExecProvided(*work_, "cldrwwa",
                         "EXEC [dbo].[pr_MONITOR_EditDatatime] " + TmySQL_Work::Quoted(DocumCode()) + ",'" + old + "','" +
                             now + "'");
    // The page changes only after the procedure has run; if that call throws, the column keeps its
    // old moment and key. The column also stays in place, and order by time returns with the next
    // LoadReadings.
    ColumnMoments[static_cast<std::size_t>(col - 1)] = moment;
    ColumnKeys[static_cast<std::size_t>(col - 1)] = now;
    ShowColumnTime(col);
}

void Tfr_Monitoring::GridDblClick() {
    int col = -1, row = -1;
    if (!SG1->MouseToCell(mouseX_, mouseY_, col, row)) return;
    // Row 0 holds the moments, so a double click there changes the time and one anywhere else
    // opens the cell. Clicks on the corner or on an indicator's name are turned away by the range
    // checks of the two methods.
    if (row == 0) ChangeMoment(col);
    else StartCellEdit(col, row);
}

void Tfr_Monitoring::ClearReadings() {
    if (vcl::MessageDlg("Вы хотите очисттить таблицу?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    // The readings are deleted on the server first, so an exception there leaves the grid as it
    // is.
    common::ExecProvided(*work_, "clLepimSrv", "EXEC [dbo].[pr_MONITOR_Delete] " + TmySQL_Work::Quoted(DocumCode()));
    // the grid keeps its indicators and loses the moments
    CancelCellEdit();
    ColumnKeys.clear();
    ColumnMoments.clear();
    SG1->SetColCount(1);
    SG1->SetFixedCols(0);
    // The series are emptied and not removed, since each must keep its index for its indicator's
    // row and check item.
    for (int s = 0; s < CH1->SeriesCount(); ++s) CH1->Series(s)->Clear();
}

// ---- the chart

void Tfr_Monitoring::BuildChart() {
    for (std::size_t r = 0; r < RowKeys.size(); ++r) {
        chart::TChartSeries* series = CH1->Series(static_cast<int>(r));
        if (!series) continue;
        // Points are added afresh on each build, so the earlier ones go first; otherwise every
        // switch to the chart would double them.
        series->Clear();
        for (std::size_t c = 0; c < ColumnMoments.size(); ++c) {
            double value = 0;
            // An empty or non-numeric cell gives no point, so readings in columns 1 and 3 alone
            // give a series of two points.
            if (!rtl::TryStrToFloat(SG1->Cells(static_cast<int>(c) + 1, static_cast<int>(r) + 1), value,
                                    rtl::FormatSettings()))
                continue;
            series->AddXY(ColumnMoments[c].Value(), value);
        }
        series->SetLineWidth(3);
        series->SetPointerVisible(true);
    }
}

void Tfr_Monitoring::ChecksClick() {
    try {
        // The clicked item's index is also its series' index, because LoadReadings adds both in
        // the same pass. With no item selected the index is negative and nothing happens.
        const int i = rzCHPoks->ItemIndex();
        if (i >= 0 && i < CH1->SeriesCount()) CH1->Series(i)->SetVisible(rzCHPoks->Checked(i));
    } catch (const std::exception&) {
    }
}

} // namespace clientcards
