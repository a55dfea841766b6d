// The statistics charts of clients, clinics and doctors.
#include "common/statistics/ChartStatistics.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/PeriodTexts.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

namespace common {

namespace {

// This month: its first and its last day.
void ThisMonth(vcl::TDateTimePicker& begin, vcl::TDateTimePicker& end) {
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(rtl::Date(), y, m, d);
    begin.SetDate(rtl::EncodeDate(y, m, 1));
    end.SetDate(rtl::EncodeDate(y, m, rtl::DaysInAMonth(y, m)));
}

} // namespace

std::string PeriodBatch(rtl::TDateTime begin, rtl::TDateTime end, bool upperCase) {
    const std::string declare = upperCase ? " DECLARE" : "Declare";
    return declare + " @DTBEG datetime \r\n" + declare + " @DTEND datetime \r\nset @DTBEG=" + SQLDateBegin(begin) +
           "\r\nset @DTEND=" + SQLDateEnd(end) + "\r\n";
}

// ---- new clients by month

Tfr_graficssee::Tfr_graficssee(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_graficssee.vfm") {
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    clExe = DataSetOf(*this, "clExe");
    const struct {
        const char* title;
        vcl::TColor color;
    } bars[] = {{"Ввели в БД", vcl::RGB(0, 255, 64)}, {"Активированные", vcl::clBlue}};
    for (const auto& b : bars) {
        auto* s = Chart->AddSeries(chart::TSeriesKind::Bar, b.title);
        s->SetSeriesColor(b.color);
        s->SetBarWidthPercent(30);
        s->SetShowMarks(true);
        s->SetMarksStyle(chart::smsValue);
    }
    btnPrint->OnClick = [this](vcl::TObject*) { Chart->Print(Chart->Title()); };
}

void Tfr_graficssee::LoadData() {
    Chart->SetTitle("Динамика заведения новых клиентов по дисконтным картам");
    for (int i = 0; i < 2; ++i) Chart->Series(i)->Clear();
    OpenPrepared(*clExe, "dsclExe",
                 "select [dbo].[fn_transdata](NewPole, 2) as NN, COUNT(ID_CLIENT) as CV from Clients where NewPole is "
                 "not null group by [dbo].[fn_transdata](NewPole, 2) order by [dbo].[fn_transdata](NewPole, 2)");
    for (clExe->First(); !clExe->Eof(); clExe->Next())
        Chart->Series(0)->AddXY(clExe->FieldByName("NN").AsDateTimeValue(), clExe->FieldByName("CV").AsInteger(),
                                clExe->FieldByName("NN").AsString());
    OpenPrepared(*clExe, "dsclExe",
                 "select [dbo].[fn_transdata](DataPrihoda, 2) as NN, COUNT(ID_CLIENT) as CV from Clients where "
                 "DataPrihoda is not null and (ISCALL is null or ISCALL = 0) group by [dbo].[fn_transdata](DataPrihoda, 2) "
                 "order by [dbo].[fn_transdata](DataPrihoda, 2)");
    for (clExe->First(); !clExe->Eof(); clExe->Next())
        Chart->Series(1)->AddXY(clExe->FieldByName("NN").AsDateTimeValue(), clExe->FieldByName("CV").AsInteger());
}

// ---- income by clinics

Tfr_grdiagramm::Tfr_grdiagramm(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_grdiagramm.vfm") {
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    deBegin = vcl::FindAs<vcl::TDateTimePicker>(*this, "deBegin");
    deEnd = vcl::FindAs<vcl::TDateTimePicker>(*this, "deEnd");
    btnShow = vcl::FindAs<vcl::TButton>(*this, "btnShow");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    clDfgSerDiag = DataSetOf(*this, "clDfgSerDiag");
    auto* pie = Chart->AddSeries(chart::TSeriesKind::Pie);
    pie->SetShowMarks(true);
    ThisMonth(*deBegin, *deEnd);
    btnShow->OnClick = [this](vcl::TObject*) { LoadData(); };
    btnPrint->OnClick = [this](vcl::TObject*) { Chart->Print(Chart->Title()); };
}

void Tfr_grdiagramm::LoadData() {
    OpenMade(*clDfgSerDiag, PeriodBatch(deBegin->Date(), deEnd->Date(), false) +
                                "select H.IDCLINIK_P, F.namefilial, sum(B.SUMMA_BILL) as DSUMM from AA_B_BILL B "
                                "left join HH_HISTORY_DOCUMENTS H on H.DOCUM_CODE = B.DOCUM_CODE left join listfilials F "
                                "on F.idfilial = H.IDCLINIK_P where B.SUMMA_BILL is not null and B.DATE_BILL between "
                                "@DTBEG and @DTEND group by H.IDCLINIK_P, F.namefilial");
    Chart->SetTitle("Распределение дохода между клиниками");
    auto* pie = Chart->Series(0);
    pie->Clear();
    for (clDfgSerDiag->First(); !clDfgSerDiag->Eof(); clDfgSerDiag->Next())
        pie->Add(clDfgSerDiag->Fields()[2].AsFloat(), clDfgSerDiag->Fields()[1].AsString());
}

// ---- income by doctors

Tfr_chargraf::Tfr_chargraf(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_chargraf.vfm") {
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    deBegin = vcl::FindAs<vcl::TDateTimePicker>(*this, "deBegin");
    deEnd = vcl::FindAs<vcl::TDateTimePicker>(*this, "deEnd");
    btnQuery = vcl::FindAs<vcl::TButton>(*this, "btnQuery");
    btnPrint = vcl::FindAs<vcl::TButton>(*this, "btnPrint");
    clSCharGRf = DataSetOf(*this, "clSCharGRf");
    Chart->SetTitle("Распределение дохода между врачами\n(на основании счетов)");
    Chart->SetLegendAlignment(chart::laBottom);
    auto* pie = Chart->AddSeries(chart::TSeriesKind::Pie);
    pie->SetShowMarks(true);
    pie->SetMarksStyle(chart::smsLabelValue);
    btnQuery->OnClick = [this](vcl::TObject*) { LoadData(); };
    btnPrint->OnClick = [this](vcl::TObject*) { Chart->Print(Chart->Title(), print::poLandscape); };
}

void Tfr_chargraf::LoadData() {
    OpenMade(*clSCharGRf, PeriodBatch(deBegin->Date(), deEnd->Date(), true) +
                              "select isnull(U.NameDoc, 'не указан') as NameDoc, B.IDDOCTOR, "
                              "sum(isnull(B.SUMMA_BILL, 0)) as SBILLS from AA_B_BILL B left join mkuser U on "
                              "U.IDDoctor = B.IDDOCTOR where B.DATE_BILL between @DTBEG and @DTEND group by "
                              "isnull(U.NameDoc, 'не указан'), B.IDDOCTOR");
    auto* pie = Chart->Series(0);
    pie->Clear();
    for (clSCharGRf->First(); !clSCharGRf->Eof(); clSCharGRf->Next())
        pie->Add(clSCharGRf->FieldByName("SBILLS").AsFloat(), clSCharGRf->FieldByName("NameDoc").AsString());
}

// ---- makers

namespace {
const bool chartStatisticsRegistered = [] {
    RegisterFrameMaker(kStatisticsFamily, "Tfr_graficssee", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_graficssee(&parent);
        f->RemoteServer = c.Server;
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    // nothing loaded: the user asks with "Показать"
    RegisterFrameMaker(kStatisticsFamily, "Tfr_grdiagramm", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_grdiagramm(&parent);
        f->RemoteServer = c.Server;
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_chargraf", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_chargraf(&parent);
        f->RemoteServer = c.Server;
        if (c.PeriodBegin != 0) {
            f->deBegin->SetDate(rtl::TDateTime(c.PeriodBegin));
            f->deEnd->SetDate(rtl::TDateTime(c.PeriodEnd));
        }
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    return true;
}();
} // namespace

} // namespace common
