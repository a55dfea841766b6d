// The clinic's load by hours, the schema editor and the legend editor.
#include "common/statistics/LoadStatistics.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/PeriodTexts.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// A posted row is applied at once; a refused change is undone; the list is read again.
void SaveRowByRow(data::TClientDataSet& ds) {
    ds.AfterPost = [&ds](data::TDataSet&) {
        try {
            if (ds.ApplyUpdates(0) > 0) ds.UndoLastChange(true);
        } catch (const std::exception&) {
            ds.UndoLastChange(true);
        }
        ds.Refresh();
    };
}

} // namespace

// ---- the load by hours

Tfr_chisloVis::Tfr_chisloVis(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_chisloVis.vfm") {
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    lcSchema = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "lcSchema");
    deBegin = vcl::FindAs<vcl::TDateTimePicker>(*this, "deBegin");
    deEnd = vcl::FindAs<vcl::TDateTimePicker>(*this, "deEnd");
    btnCurves = vcl::FindAs<vcl::TButton>(*this, "btnCurves");
    btnPie = vcl::FindAs<vcl::TButton>(*this, "btnPie");
    btnSchema = vcl::FindAs<vcl::TToolButton>(*this, "btnSchema");
    clllsdats = DataSetOf(*this, "clllsdats");
    clChart = DataSetOf(*this, "clChart");
    clCount = DataSetOf(*this, "clCount");
    lcSchema->SetListSource(SourceOf(*this, "dsllsdats"));
    lcSchema->SetKeyField("ID_SCH");
    lcSchema->SetListField("Name_SCH");
    btnCurves->OnClick = [this](vcl::TObject*) { BuildCurves(); };
    btnPie->OnClick = [this](vcl::TObject*) { BuildPie(); };
    btnSchema->OnClick = [this](vcl::TObject*) { EditSchemas(); };
    Chart->OnClickLegend = [this](chart::TChart*, chart::TChartSeries*, int) { EditLegend(); };
}

void Tfr_chisloVis::LoadSchemas() {
    OpenMade(*clllsdats, "select * from dbo.AAS_SCHEMA");
}

std::string Tfr_chisloVis::Period() const {
    return "DatDoc between " + SQLDateBegin(deBegin->Date()) + " and " + SQLDateEnd(deEnd->Date());
}

void Tfr_chisloVis::ReadSlots() {
    Chart->RemoveAllSeries();
    Made.clear();
    // the schema chosen in the list, else the one set by the caller
    const std::string chosen = lcSchema->KeyValue().IsNull() ? std::string() : lcSchema->KeyValue().AsString();
    const std::string schema = chosen.empty() ? SchemaId : chosen;
    OpenMade(*clChart, "select *, cast(datepart(hour, TimeStart) as varchar(2)) as D1, "
                       "cast(datepart(hour, TimeEnd) as varchar(2)) as D2 from dbo.AAS_CHART where ID_SCH=" +
                           rtl::QuotedStr(schema) + " order by NameChart");
}

void Tfr_chisloVis::BuildCurves() {
    ReadSlots();
    for (clChart->First(); !clChart->Eof(); clChart->Next()) {
        auto* s = Chart->AddSeries(chart::TSeriesKind::Line, clChart->FieldByName("NameChart").AsString());
        Made.push_back(s);
        LoadCurve(*s, clChart->FieldByName("D1").AsString(), clChart->FieldByName("D2").AsString());
    }
}

void Tfr_chisloVis::LoadCurve(chart::TChartSeries& series, const std::string& startHour, const std::string& endHour) {
    const std::string day = "cast(cast(year(DatDoc) as varchar(4)) + right('0' + cast(month(DatDoc) as varchar(2)), 2) "
                            "+ right('0' + cast(day(DatDoc) as varchar(2)), 2) as datetime)";
    OpenMade(*clCount, "select " + day + " as DD, COUNT(DOCUM_CODE) as CCOUNT from HH_HISTORY_DOCUMENTS where "
                       "HH_DOC_CODE = 'QV' and " + Period() + " and datepart(hour, DatDoc) between " +
                           std::to_string(rtl::StrToIntDef(startHour, 0)) + " and " +
                           std::to_string(rtl::StrToIntDef(endHour, 0)) + " group by " + day + " order by " + day);
    Chart->SetBottomAxisDateTime(true);
    series.SetLineWidth(3);
    series.SetShowMarks(true);
    for (clCount->First(); !clCount->Eof(); clCount->Next())
        series.AddXY(clCount->FieldByName("DD").AsDateTimeValue(), clCount->FieldByName("CCOUNT").AsInteger());
}

void Tfr_chisloVis::BuildPie() {
    ReadSlots();
    Chart->SetBottomAxisDateTime(false);
    auto* pie = Chart->AddSeries(chart::TSeriesKind::Pie);
    pie->SetShowMarks(true);
    Made.push_back(pie);
    for (clChart->First(); !clChart->Eof(); clChart->Next())
        LoadSlice(*pie, clChart->FieldByName("D1").AsString(), clChart->FieldByName("NameChart").AsString(),
                  clChart->FieldByName("D2").AsString());
}

void Tfr_chisloVis::LoadSlice(chart::TChartSeries& series, const std::string& startHour, const std::string& name,
                              const std::string& endHour) {
    OpenMade(*clCount, "select COUNT(DOCUM_CODE) as CCOUNT from HH_HISTORY_DOCUMENTS where HH_DOC_CODE = 'QV' and " +
                           Period() + " and datepart(hour, DatDoc) between " +
                           std::to_string(rtl::StrToIntDef(startHour, 0)) + " and " +
                           std::to_string(rtl::StrToIntDef(endHour, 0)));
    series.Add(clCount->FieldByName("CCOUNT").AsInteger(), name);
}

void Tfr_chisloVis::EditSchemas() {
    ShowDrillDown("Настройка схем отображения временных кривых", [&](vcl::TForm& form) {
        auto* editor = new Tfr_schema(&form);
        editor->RemoteServer = RemoteServer;
        editor->LoadData();
    });
}

void Tfr_chisloVis::EditLegend() {
    ShowDrillDown("Настройка легенды", [&](vcl::TForm& form) {
        form.SetBorderStyle(vcl::bsToolWindow);
        auto* legend = new Tfr_listkrv(&form);
        legend->RemoteServer = RemoteServer;
        legend->LoadEntries(*Chart);
    });
}

// ---- the schema editor

Tfr_schema::Tfr_schema(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_schema.vfm") {
    gridSchemas = vcl::FindAs<vcl::TDBGridEh>(*this, "gridSchemas");
    gridSlots = vcl::FindAs<vcl::TDBGridEh>(*this, "gridSlots");
    clListSchems = DataSetOf(*this, "clListSchems");
    clChema = DataSetOf(*this, "clChema");
    SaveRowByRow(*clListSchems);
    SaveRowByRow(*clChema);
    // a new slot belongs to the current schema
    clChema->OnNewRecord = [this](data::TDataSet& ds) {
        if (clListSchems->Active() && !clListSchems->IsEmpty())
            ds.FieldByName("ID_SCH").SetValue(clListSchems->FieldByName("ID_SCH").Value());
    };
}

void Tfr_schema::LoadData() {
    OpenMade(*clListSchems, "SELECT * FROM [dbo].[AAS_SCHEMA]");
    OpenMade(*clChema, "select * from [dbo].[AAS_CHART] order by NameChart ");
    clChema->SetMasterSource(&vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsListSchems")->Source());
    clChema->SetMasterFields("ID_SCH");
}

// ---- the legend editor

Tfr_listkrv::Tfr_listkrv(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_listkrv.vfm") {
    List = vcl::FindAs<vcl::TListBox>(*this, "List");
    List->OnDblClick = [this](vcl::TObject*) { ChangeColor(List->ItemIndex()); };
    List->OnDrawItem = [this](vcl::TWinControl*, int index, vcl::TRect rect, vcl::TOwnerDrawItemState state) {
        try {
            auto& c = List->Canvas();
            const auto& e = Entries.at(static_cast<std::size_t>(index));
            c.Brush().SetStyle(vcl::bsSolid);
            c.Brush().SetColor(e.ColorName.empty() ? vcl::clBtnFace : vcl::StringToColor(e.ColorName));
            c.FillRect(vcl::Rect(rect.Left, rect.Top, rect.Left + 30, rect.Bottom));
            const bool hot = (state & vcl::odSelected) && (state & vcl::odFocused);
            c.Brush().SetColor(hot ? vcl::clHighlight : vcl::clBtnFace);
            c.FillRect(vcl::Rect(rect.Left + 30, rect.Top, rect.Right, rect.Bottom));
            c.Brush().SetStyle(vcl::bsClear);
            c.TextOut(rect.Left + 33, rect.Top + 1, e.Text);
        } catch (const std::exception&) {
        }
    };
}

void Tfr_listkrv::LoadEntries(chart::TChart& chart) {
    Chart = &chart;
    Entries.clear();
    List->Items().Clear();
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        auto* s = chart.Series(i);
        if (s->Kind() == chart::TSeriesKind::Pie) {
            for (int k = 0; k < s->Count(); ++k)
                Entries.push_back({s->Point(k).Label, vcl::ColorToString(s->ValueColor(k))});
        } else if (s->Kind() == chart::TSeriesKind::Line) {
            Entries.push_back({s->Title(), {}});
        }
    }
    for (const auto& e : Entries) List->Items().Add(e.Text);
}

void Tfr_listkrv::ChangeColor(int index) {
    if (!Chart || index < 0 || index >= static_cast<int>(Entries.size())) return;
    auto& e = Entries[static_cast<std::size_t>(index)];
    if (e.ColorName.empty()) return; // a line's entry carries no colour
    vcl::TColorDialog dialog(nullptr);
    dialog.SetColor(vcl::StringToColor(e.ColorName));
    if (!dialog.Execute()) return;
    e.ColorName = vcl::ColorToString(dialog.Color());
    for (int i = 0; i < Chart->SeriesCount(); ++i) {
        auto* s = Chart->Series(i);
        if (s->Kind() == chart::TSeriesKind::Pie && index < s->Count()) s->SetPointColor(index, dialog.Color());
    }
    List->Invalidate();
}

// ---- makers

namespace {
const bool loadStatisticsRegistered = [] {
    RegisterFrameMaker(kStatisticsFamily, "Tfr_chisloVis", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_chisloVis(&parent);
        f->RemoteServer = c.Server;
        if (c.PeriodBegin != 0) {
            f->deBegin->SetDate(rtl::TDateTime(c.PeriodBegin));
            f->deEnd->SetDate(rtl::TDateTime(c.PeriodEnd));
        }
        f->LoadSchemas();
        return static_cast<vcl::TControl*>(f);
    });
    return true;
}();
} // namespace

} // namespace common
