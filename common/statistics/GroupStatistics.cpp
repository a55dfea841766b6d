// The services and income by groups and by staff.
#include "common/statistics/GroupStatistics.h"

#include "common/entry/FrameMakers.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace common {

namespace {

// The key as a condition on a column: a number, or "IS NULL" for the key "NULL".
std::string KeyOf(const std::string& column, const std::string& key) {
    if (key == "NULL") return column + " IS NULL";
    return column + "=" + std::to_string(rtl::StrToIntDef(key, 0));
}

void Finish(chart::TChartSeries& s) {
    s.SetLineWidth(3);
    s.SetPointerVisible(true);
    s.SetPointerStyle(chart::spCircle);
    s.SetShowMarks(false);
}

} // namespace

Tfr_groupus::Tfr_groupus(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_groupus.vfm") {
    gbList = vcl::FindAs<vcl::TGroupBox>(*this, "gbList");
    List = vcl::FindAs<vcl::TCheckListBox>(*this, "List");
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    btnCounts = vcl::FindAs<vcl::TToolButton>(*this, "btnCounts");
    btnIncome = vcl::FindAs<vcl::TToolButton>(*this, "btnIncome");
    clCountSerN = DataSetOf(*this, "clCountSerN");
    clDatServSee = DataSetOf(*this, "clDatServSee");
    Chart->SetLegendAlignment(chart::laBottom);
    btnPrint->OnClick = [this](vcl::TObject*) { Chart->Print(Chart->Title(), print::poLandscape); };
    btnCounts->OnClick = [this](vcl::TObject*) { DrawCounts(); };
    btnIncome->OnClick = [this](vcl::TObject*) {
        if (StaffMode)
            DrawStaffIncome();
        else
            DrawIncome();
    };
    List->OnClickCheck = [this](vcl::TObject*) { CheckChanged(); };
    List->OnDblClick = [this](vcl::TObject*) { ChooseColor(List->ItemIndex()); };
    List->OnDrawItem = [this](vcl::TWinControl*, int index, vcl::TRect rect, vcl::TOwnerDrawItemState state) {
        try {
            auto& c = List->Canvas();
            c.Brush().SetStyle(vcl::bsSolid);
            c.Brush().SetColor(vcl::StringToColor(Items.at(static_cast<std::size_t>(index)).ColorName));
            c.FillRect(vcl::Rect(rect.Left, rect.Top, rect.Left + 30, rect.Bottom));
            const bool hot = (state & vcl::odSelected) && (state & vcl::odFocused);
            c.Brush().SetColor(hot ? vcl::clHighlight : vcl::clBtnFace);
            c.FillRect(vcl::Rect(rect.Left + 30, rect.Top, rect.Right, rect.Bottom));
            c.Brush().SetStyle(vcl::bsClear);
            c.TextOut(rect.Left + 33, rect.Top + 1, List->Items()[index]);
        } catch (const std::exception&) {
        }
    };
}

chart::TChartSeries* Tfr_groupus::AddItem(const std::string& name, const std::string& key) {
    auto* s = Chart->AddSeries(chart::TSeriesKind::Line, name);
    s->SetSeriesColor(chart::ChartPalette(Chart->SeriesCount() - 1));
    Added.push_back(s);
    List->Items().Add(name);
    Items.push_back({key, vcl::ColorToString(s->SeriesColor())});
    List->SetChecked(List->Items().Count() - 1, true);
    return s;
}

void Tfr_groupus::LoadServiceGroups() {
    StaffMode = false;
    OpenPrepared(*clCountSerN, "dsclCountSerN",
                 "EXECUTE dbo.pr_prepear_statdat1\r\nselect * from SVC_Services where ID_SVC_SERVICES_P in "
                 "(select ID_SVC_SERVICES from SVC_Services where ID_SVC_SERVICES_P is null) order by NAMESERVICES");
    for (clCountSerN->First(); !clCountSerN->Eof(); clCountSerN->Next())
        AddItem(clCountSerN->FieldByName("NameServices").AsString(),
                clCountSerN->FieldByName("ID_SVC_SERVICES").AsString());
    DrawCounts();
}

void Tfr_groupus::DrawGroups(const std::string& title, const std::string& value) {
    Chart->SetTitle(title);
    for (std::size_t i = 0; i < Items.size(); ++i) {
        auto* s = Chart->Series(static_cast<int>(i));
        s->Clear();
        OpenPrepared(*clDatServSee, "dsclDatServSee",
                     "select distinct cast(A.PER + '01' as datetime) as PER, B.ID_SVC_SERVICES, " + value +
                         " from TEMP_SERVICESPERIOD1 A left join TEMP_PERSERVICES2 B on B.PER = A.PER where (" +
                         KeyOf("B.ID_SVC_SERVICES", Items[i].Key) + " or B.PER is null) order by PER");
        const int y = clDatServSee->FieldCount() - 1;
        for (clDatServSee->First(); !clDatServSee->Eof(); clDatServSee->Next()) {
            const rtl::TDateTime date(clDatServSee->FieldByName("PER").AsDateTimeValue());
            s->AddXY(date.Value(), clDatServSee->Fields()[y].AsFloat(), rtl::FormatDateTime("mmmm yyyy", date));
        }
        Finish(*s);
    }
}

void Tfr_groupus::DrawCounts() {
    DrawGroups("Динамика изменения количества групп услуг", "isnull(B.COUNTSERVICES, 0) as COUNTSERV");
}

void Tfr_groupus::DrawIncome() {
    DrawGroups("Динамика изменения дохода от применения групп услуг", "isnull(B.SUMSERVICES, 0) as SUMMSERV");
}

void Tfr_groupus::LoadStaff() {
    StaffMode = true;
    gbList->SetCaption("Список Врачей");
    btnCounts->SetEnabled(false); // a count of services has no meaning per doctor
    OpenPrepared(*clDatServSee, "dsclDatServSee",
                 "select IDDOCtor, NameDoc from mkuser union all select null, ' не указан'");
    List->Items().Clear();
    Items.clear();
    for (clDatServSee->First(); !clDatServSee->Eof(); clDatServSee->Next()) {
        const data::TField& id = clDatServSee->FieldByName("IDDOCtor");
        AddItem(clDatServSee->FieldByName("NameDoc").AsString(), id.IsNull() ? "NULL" : id.AsString());
    }
    DrawStaffIncome();
}

void Tfr_groupus::DrawStaffIncome() {
    Chart->SetTitle("Динамика изменения дохода от врачей");
    const std::string month = "cast(cast(year(A.DatDoc) as varchar(4)) + right('0' + cast(month(A.DatDoc) as "
                              "varchar(2)), 2) + '01' as datetime)";
    for (std::size_t i = 0; i < Items.size(); ++i) {
        auto* s = Chart->Series(static_cast<int>(i));
        s->Clear();
        OpenPrepared(*clDatServSee, "dsclDatServSee",
                     "select " + month + " as PER, cast(isnull(sum(S.PREAL), 0) as money) as SUMM from "
                     "HH_HISTORY_DOCUMENTS A left join AA_AA_CLIENT_SERVICE S on S.docum_code = A.DOCUM_CODE where " +
                         KeyOf("A.IDDoctor", Items[i].Key) + " and A.DatDoc is not null group by " + month +
                         " order by " + month);
        for (clDatServSee->First(); !clDatServSee->Eof(); clDatServSee->Next()) {
            const rtl::TDateTime date(clDatServSee->FieldByName("PER").AsDateTimeValue());
            s->AddXY(date.Value(), clDatServSee->FieldByName("SUMM").AsFloat(), rtl::FormatDateTime("mmmm yyyy", date));
        }
        Finish(*s);
    }
}

void Tfr_groupus::CheckChanged() {
    try {
        const int i = List->ItemIndex();
        if (i < 0 || i >= Chart->SeriesCount()) return;
        Chart->Series(i)->SetVisible(List->Checked(i));
    } catch (const std::exception&) {
    }
}

void Tfr_groupus::ChooseColor(int index) {
    if (index < 0 || index >= static_cast<int>(Items.size())) return;
    vcl::TColorDialog dialog(nullptr);
    dialog.SetColor(vcl::StringToColor(Items[static_cast<std::size_t>(index)].ColorName));
    if (!dialog.Execute()) return;
    Items[static_cast<std::size_t>(index)].ColorName = vcl::ColorToString(dialog.Color());
    Chart->Series(index)->SetSeriesColor(dialog.Color());
    List->Invalidate();
}

namespace {
const bool groupStatisticsRegistered = [] {
    // run code 1 the service groups, 2 the staff
    RegisterFrameMaker(kStatisticsFamily, "Tfr_groupus", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_groupus(&parent);
        f->RemoteServer = c.Server;
        if (c.RunCode == 2)
            f->LoadStaff();
        else
            f->LoadServiceGroups();
        return static_cast<vcl::TControl*>(f);
    });
    return true;
}();
} // namespace

} // namespace common
