// The statistics of visits, directions and omissions.
#include "common/statistics/VisitStatistics.h"

#include "common/entry/FrameMakers.h"
#include "common/statistics/DiagnosisStatistics.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/FormFile.h"

namespace common {

namespace {

// A first-of-month date of a date column.
std::string FirstOfMonth(const std::string& column) {
    return "cast(cast(year(" + column + ") as varchar(4)) + right('0' + cast(month(" + column +
           ") as varchar(2)), 2) + '01' as datetime)";
}

// "column=literal" of a value, or "column IS NULL".
std::string ValueCondition(const std::string& column, const rtl::Variant& value, bool text) {
    if (value.IsNull()) return column + " IS NULL";
    return column + "=" + (text ? rtl::QuotedStr(value.AsString()) : value.AsString());
}

// Cards that have no visit document (with the user who made them).
const char* const kCardsWithoutVisits =
    "from Pacients P left join mkuser U on U.mklog = P.WhoDo where P.NewPole is not null and not exists (select 1 from HH_HISTORY_DOCUMENTS H "
    "where H.IDKart_P = P.IDKart and H.HH_DOC_CODE = 'QV')";
// Visits that are the parent of no document of another kind.
const char* const kVisitsWithoutFollowUp =
    "from HH_HISTORY_DOCUMENTS A where A.HH_DOC_CODE = 'QV' and not exists (select 1 from "
    "HH_HISTORY_DOCUMENTS B where B.DOCUM_CODE_P = A.DOCUM_CODE and B.HH_DOC_CODE <> 'QV')";
const char* const kVisitsWithReason =
    "from HH_HISTORY_DOCUMENTS A inner join HH_ZV_VISIT V on V.DOCUM_CODE = A.DOCUM_CODE";

void SetColumns(vcl::TDBGridEh& grid, const std::vector<std::tuple<std::string, std::string, int>>& columns) {
    grid.ClearColumns();
    for (const auto& [field, caption, width] : columns) {
        auto& c = grid.AddColumn(field);
        c.SetTitleCaption(caption);
        c.SetWidth(width);
    }
}

} // namespace

// ---- visits by month

Tfr_dinamvisits::Tfr_dinamvisits(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_dinamvisits.vfm") {
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    clExe = DataSetOf(*this, "clExe");
    Chart->SetBottomAxisDateTime(true);
    Chart->SetDateTimeFormat("dd.MM.yyyy");
    struct Line {
        const char* title;
        vcl::TColor color;
        int width;
        bool points;
        chart::TSeriesPointerStyle pointer;
    };
    const Line lines[] = {{"Первичные визиты", vcl::clBlue, 2, true, chart::spCircle},
                          {"Вторичные визиты", vcl::clGreen, 2, true, chart::spCircle},
                          {"Всего визитов", vcl::clRed, 3, false, chart::spRectangle},
                          {"Планируемые визиты", vcl::clOlive, 3, true, chart::spCircle},
                          {"Вакцинации по окончанию иммунитета", vcl::RGB(255, 128, 255), 3, true, chart::spRectangle},
                          {"Направления", vcl::clBlack, 3, true, chart::spTriangle}};
    for (const auto& l : lines) {
        auto* s = Chart->AddSeries(chart::TSeriesKind::Line, l.title);
        s->SetSeriesColor(l.color);
        s->SetLineWidth(l.width);
        s->SetPointerVisible(l.points);
        s->SetPointerStyle(l.pointer);
    }
}

void Tfr_dinamvisits::LoadData() {
    Chart->SetTitle("Динамика изменения количества первичных и вторичных визитов");
    for (int i = 0; i < Chart->SeriesCount(); ++i) Chart->Series(i)->Clear();
    const std::string month = "cast(cast(T3.Y as varchar(4)) + right('0' + cast(T3.M as varchar(2)), 2) + '01' as datetime)";
    OpenPrepared(*clExe, "dsclExe",
                 "exec pr_GLOBALSTAT02\r\n"
                 "declare @visits table (ND datetime, CVal1 numeric(18, 3), CVal2 numeric(18, 3))\r\n"
                 "insert into @visits (ND, CVal1, CVal2) select " + month +
                     ", sum(isnull(T2.CVAL, 0)), 0 from TEMP_PARGLOBAL3 T3 left join TEMP_PARGLOBAL2 T2 on T2.Y = T3.Y "
                     "and T2.M = T3.M and T2.PNAM = 'VIS1' group by T3.Y, T3.M\r\n"
                     "insert into @visits (ND, CVal1, CVal2) select " + month +
                     ", 0, sum(isnull(T2.CVAL, 0)) from TEMP_PARGLOBAL3 T3 left join TEMP_PARGLOBAL2 T2 on T2.Y = T3.Y "
                     "and T2.M = T3.M and T2.PNAM = 'VIS2' group by T3.Y, T3.M\r\n"
                     "select ND, sum(CVal1) as V1, sum(CVal2) as V2 from @visits group by ND order by ND");
    for (clExe->First(); !clExe->Eof(); clExe->Next()) {
        const double nd = clExe->FieldByName("ND").AsDateTimeValue();
        const double v1 = clExe->FieldByName("V1").AsFloat(), v2 = clExe->FieldByName("V2").AsFloat();
        Chart->Series(0)->AddXY(nd, v1);
        Chart->Series(1)->AddXY(nd, v2);
        Chart->Series(2)->AddXY(nd, v1 + v2);
    }
    const struct {
        int series;
        std::string sql;
    } others[] = {
        {3, "select " + FirstOfMonth("plandt") + " as ND, count(guid_plan) as V from AA_PL_LIST where plandt is not null "
            "group by " + FirstOfMonth("plandt") + " order by 1"},
        {4, "select " + FirstOfMonth("DTEND") + " as ND, count(DOCUM_CODE) as V from HH_VACTIN where DTEND is not null "
            "group by " + FirstOfMonth("DTEND") + " order by 1"},
        {5, "select " + FirstOfMonth("DT") + " as ND, count(DOCUM_CODE) as V from HH_USER_PRIEM where DT is not null "
            "group by " + FirstOfMonth("DT") + " order by 1"},
    };
    for (const auto& o : others) {
        OpenPrepared(*clExe, "dsclExe", o.sql);
        for (clExe->First(); !clExe->Eof(); clExe->Next())
            Chart->Series(o.series)->AddXY(clExe->FieldByName("ND").AsDateTimeValue(), clExe->FieldByName("V").AsFloat());
    }
}

// ---- documents without a required diagnosis

Tfr_contruser::Tfr_contruser(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_contruser.vfm") {
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    clExe = DataSetOf(*this, "clExe");
    Chart->SetTitle("График ошибок операторов\nКривая количества документов с неотмеченными диагнозами");
    auto* s = Chart->AddSeries(chart::TSeriesKind::Line, "Кривая невнесенных диагнозов");
    s->SetSeriesColor(vcl::clRed);
    s->SetLineWidth(4);
    s->SetPointerStyle(chart::spCircle);
    Chart->OnClickSeries = [this](chart::TChart*, chart::TChartSeries* series, int index, vcl::TMouseButton,
                                  vcl::TShiftState, int, int) {
        if (index >= 0 && index < series->Count()) ShowDoctors(series->Point(index).Label);
    };
    btnPrint->OnClick = [this](vcl::TObject*) { Chart->Print(Chart->Title(), print::poLandscape); };
}

void Tfr_contruser::LoadData() {
    Grid->SetDataSource(nullptr); // the list of the document kinds stays empty
    const std::string month = MonthOf("A.DatDoc");
    OpenPrepared(*clExe, "dsclExe",
                 "select " + month + " as PER, count(*) as CV from HH_HISTORY_DOCUMENTS A inner join HH_DOC_CODES C "
                 "on C.HH_DOC_CODE = A.HH_DOC_CODE where C.H_DIAGNOS = 1 and not exists (select 1 from "
                 "HH_DIAGNOS_DOCUMS D where D.DOCUM_CODE = A.DOCUM_CODE) and A.DatDoc is not null group by " +
                     month + " order by " + month);
    auto* s = Chart->Series(0);
    s->Clear();
    int k = 0;
    for (clExe->First(); !clExe->Eof(); clExe->Next())
        s->AddXY(++k, clExe->FieldByName("CV").AsInteger(), clExe->FieldByName("PER").AsString());
}

void Tfr_contruser::ShowDoctors(const std::string& period) {
    ShowDrillDown("Список документов с \"забытыми\" диагнозами за период " + period, [&](vcl::TForm& form) {
        auto* list = new Tfr_liskar(&form);
        list->RemoteServer = RemoteServer;
        list->LoadDoctorsWithoutDiagnoses(period);
    });
}

// ---- directions by kind of action

Tfr_listkindov::Tfr_listkindov(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_listkindov.vfm") {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    clExe = DataSetOf(*this, "clExe");
    Grid->OnDblClick = [this](vcl::TObject*) { ShowChart(); };
}

void Tfr_listkindov::LoadData() {
    OpenPrepared(*clExe, "dsclExe",
                 "select K.NAME_REG_KINDDO as NAMEDO, B.ID_DO, count(*) as COUNTC from HH_USER_PRIEM B inner join "
                 "HH_HISTORY_DOCUMENTS A on A.DOCUM_CODE = B.DOCUM_CODE left join SP_REG_KINDDO K on "
                 "K.ID_REG_KINDDO = B.ID_DO group by K.NAME_REG_KINDDO, B.ID_DO");
}

void Tfr_listkindov::ShowChart() {
    if (!clExe->Active() || clExe->IsEmpty()) return;
    const rtl::Variant kind = clExe->FieldByName("ID_DO").Value();
    ShowDrillDown("График изменения показателя во времени", [&](vcl::TForm& form) {
        form.SetBorderStyle(vcl::bsToolWindow);
        auto* graf = new Tfr_graf(&form);
        graf->RemoteServer = RemoteServer;
        graf->Chart->SetLegendVisible(false);
        // "Основной" remains, blue
        for (const char* name : {"Предварительный", "Сопутствующий", "Дифференциальный"})
            for (int i = 0; i < graf->Chart->SeriesCount(); ++i)
                if (graf->Chart->Series(i)->Title() == name) graf->Chart->RemoveSeries(graf->Chart->Series(i));
        graf->Chart->Series(0)->SetSeriesColor(vcl::clBlue);
        graf->LoadKindDynamics(kind);
    });
}

// ---- omissions

Tfr_listnonvisits::Tfr_listnonvisits(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_listnonvisits.vfm") {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    btnChart = vcl::FindAs<vcl::TToolButton>(*this, "btnChart");
    clLLlistKart = DataSetOf(*this, "clLLlistKart");
    Grid->OnDblClick = [this](vcl::TObject*) { DrillDown(); };
    btnPrint->OnClick = [this](vcl::TObject*) { PreviewGrid(*Grid); };
    btnChart->OnClick = [this](vcl::TObject*) { ShowChart(); };
}

void Tfr_listnonvisits::Show(const std::string& sql,
                             const std::vector<std::tuple<std::string, std::string, int>>& columns, int lines) {
    SetColumns(*Grid, columns);
    Grid->SetRowLines(lines > 1 ? lines : 0);
    OpenPrepared(*clLLlistKart, "dsclLLlistKart", sql);
}

void Tfr_listnonvisits::LoadCardsWithoutVisits() {
    const std::string month = MonthOf("P.NewPole");
    Show("select " + month + " as Per, count(*) as CountC " + kCardsWithoutVisits + " group by " + month +
             " order by " + month,
         {{"Per", "Период", 120}, {"CountC", "Число карт", 100}});
    Mode = 1;
}

void Tfr_listnonvisits::LoadOperatorsOfMonth(const std::string& period) {
    Period = period;
    Show("select U.NameDoc, P.WhoDo as whodo, count(*) as CountC " + std::string(kCardsWithoutVisits) + " and " +
             MonthOf("P.NewPole") + "=" + rtl::QuotedStr(period) +
             " group by U.NameDoc, P.WhoDo",
         {{"NameDoc", "Врач - оператор|Имя", 180}, {"whodo", "Врач - оператор|логин", 50}, {"CountC", "Число карт", 100}});
    Mode = 2;
}

void Tfr_listnonvisits::LoadCardsOfOperator(const std::string& period, const rtl::Variant& login) {
    Period = period;
    Show("select P.IDKart, dbo.fn_GetPETInfo(P.IDKart) as PET " + std::string(kCardsWithoutVisits) + " and " +
             MonthOf("P.NewPole") + "=" + rtl::QuotedStr(period) + " and " + ValueCondition("P.WhoDo", login, true) +
             " order by P.IDKart",
         {{"IDKart", "Код амбулаторной карты", 120}, {"PET", "Информация по питомцу", 250}}, 3);
}

void Tfr_listnonvisits::LoadVisitsWithoutFollowUp() {
    const std::string month = MonthOf("A.DatDoc");
    Show("select " + month + " as PER, count(*) as CountC " + kVisitsWithoutFollowUp + " group by " + month +
             " order by " + month,
         {{"PER", "Период", 120}, {"CountC", "Число карт", 100}});
    Mode = 11;
}

void Tfr_listnonvisits::LoadDoctorsOfMonth(const std::string& period) {
    Period = period;
    Show("select dbo.fn_getDoctorFIO(A.IDDoctor) as FIO, A.IDDoctor, count(*) as CountC " +
             std::string(kVisitsWithoutFollowUp) + " and " + MonthOf("A.DatDoc") + "=" + rtl::QuotedStr(period) +
             " group by A.IDDoctor",
         {{"FIO", "Врач - оператор", 180}, {"CountC", "Число карт", 100}});
    Mode = 12;
}

void Tfr_listnonvisits::LoadVisitsOfDoctor(const std::string& period, const rtl::Variant& doctor) {
    Period = period;
    Show("select dbo.fn_getDoctorFIO(A.IDDoctor) as FIO, A.DOCUM_CODE, A.IDDoctor, A.IDKArt_P, "
         "dbo.fn_GetPETInfo(A.IDKart_P) as PET " + std::string(kVisitsWithoutFollowUp) + " and " +
             MonthOf("A.DatDoc") + "=" + rtl::QuotedStr(period) + " and " + ValueCondition("A.IDDoctor", doctor, false),
         {{"DOCUM_CODE", "Код документа", 150},
          {"FIO", "Врач - оператор", 150},
          {"IDKart_P", "Код карты", 110},
          {"PET", "Кличка, вид, порода, окрас", 250}},
         3);
}

void Tfr_listnonvisits::LoadDocumentsWithoutServices() {
    Show("select cast(A.DatDoc as date) as Per, count(*) as COUNTDOCUMS, A.HH_DOC_CODE from HH_HISTORY_DOCUMENTS A "
         "inner join HH_DOC_CODES C on C.HH_DOC_CODE = A.HH_DOC_CODE where C.H_USLUG = 1 and not exists (select 1 "
         "from AA_AA_CLIENT_SERVICE S where S.docum_code = A.DOCUM_CODE) group by cast(A.DatDoc as date), "
         "A.HH_DOC_CODE order by cast(A.DatDoc as date), A.HH_DOC_CODE",
         {{"Per", "Дата", 120}, {"COUNTDOCUMS", "Всего документов", 120}, {"HH_DOC_CODE", "Код типа", 120}}, 3);
}

void Tfr_listnonvisits::LoadVisitsByKind() {
    Show("select K.N_US_KINDVIS, V.IdKindVis, count(*) as CCOUNT " + std::string(kVisitsWithReason) +
             " left join SP_US_KINDVIS K on K.ID_US_KINDVIS = V.IdKindVis group by K.N_US_KINDVIS, V.IdKindVis",
         {{"N_US_KINDVIS", "Причина визита", 250}, {"CCOUNT", "Число документов", 150}});
    Mode = 31;
}

void Tfr_listnonvisits::LoadReasonDynamics(const rtl::Variant& reason) {
    const std::string month = MonthOf("A.DatDoc");
    Show("select " + month + " as PER, count(*) as CCOUNT " + kVisitsWithReason + " where " +
             ValueCondition("V.IdKindVis", reason, false) + " group by " + month + " order by " + month,
         {{"PER", "Период", 250}, {"CCOUNT", "Число документов", 150}});
}

void Tfr_listnonvisits::LoadUnbilledServices() {
    const std::string month = MonthOf("A.DatDoc");
    Show("select " + month + " as PER, sum(S.SERVICE_COUNT) as US_COUNT, sum(S.PREAL) as US_SUM from "
         "AA_AA_CLIENT_SERVICE S inner join HH_HISTORY_DOCUMENTS A on A.DOCUM_CODE = S.docum_code where S.IDBILL "
         "is null group by " + month + " order by " + month,
         {{"PER", "Период времени", 250},
          {"US_COUNT", "Оказанные услуги|Количество", 150},
          {"US_SUM", "Оказанные услуги|Стоимость, включая материалы", 150}});
    Mode = 41;
}

void Tfr_listnonvisits::DrillDown() {
    if (!clLLlistKart->Active() || clLLlistKart->IsEmpty()) return;
    auto& row = *clLLlistKart;
    const int mode = Mode;
    if (mode != 1 && mode != 2 && mode != 11 && mode != 12 && mode != 31) return;
    const std::string period = Period;
    std::string caption = "Статистика";
    rtl::Variant value;
    std::string rowPeriod;
    if (mode == 1) rowPeriod = row.FieldByName("Per").AsString();
    if (mode == 11) rowPeriod = row.FieldByName("PER").AsString();
    if (mode == 2) value = row.FieldByName("whodo").Value();
    if (mode == 12) value = row.FieldByName("IDDoctor").Value();
    if (mode == 31) {
        value = row.FieldByName("IdKindVis").Value();
        caption = "Динамика количества визитов по причине: " + row.FieldByName("N_US_KINDVIS").AsString();
    }
    ShowDrillDown(caption, [&](vcl::TForm& form) {
        auto* next = new Tfr_listnonvisits(&form);
        next->RemoteServer = RemoteServer;
        switch (mode) {
        case 1: next->LoadOperatorsOfMonth(rowPeriod); break;
        case 2: next->LoadCardsOfOperator(period, value); break;
        case 11: next->LoadDoctorsOfMonth(rowPeriod); break;
        case 12: next->LoadVisitsOfDoctor(period, value); break;
        case 31:
            next->LoadReasonDynamics(value);
            next->btnChart->SetVisible(true);
            break;
        }
    });
}

void Tfr_listnonvisits::ShowChart() {
    auto* holder = dynamic_cast<vcl::TCustomForm*>(Owner());
    const std::string title = holder ? holder->Caption() : std::string();
    std::vector<std::pair<std::string, int>> points;
    if (clLLlistKart->Active())
        for (clLLlistKart->First(); !clLLlistKart->Eof(); clLLlistKart->Next())
            points.emplace_back(clLLlistKart->FieldByName("PER").AsString(),
                                clLLlistKart->FieldByName("CCOUNT").AsInteger());
    ShowDrillDown(title, [&](vcl::TForm& form) {
        auto* graf = new Tfr_graf(&form);
        graf->RemoteServer = RemoteServer;
        graf->Chart->RemoveAllSeries();
        auto* s = graf->AddLineSeries();
        graf->Chart->SetTitle(title);
        graf->btnCards->SetVisible(false);
        int k = 0;
        for (const auto& [label, count] : points) s->AddXY(++k, count, label);
    });
}

// ---- makers

namespace {
const bool visitStatisticsRegistered = [] {
    RegisterFrameMaker(kStatisticsFamily, "Tfr_dinamvisits", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_dinamvisits(&parent);
        f->RemoteServer = c.Server;
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_contruser", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_contruser(&parent);
        f->RemoteServer = c.Server;
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_listkindov", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_listkindov(&parent);
        f->RemoteServer = c.Server;
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    // the menu's run codes: 1 reasons of visits, 2 cards without a visit, 3 visits without documents,
    // 4 documents without services, 5 services without a bill
    RegisterFrameMaker(kStatisticsFamily, "Tfr_listnonvisits", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_listnonvisits(&parent);
        f->RemoteServer = c.Server;
        switch (c.RunCode) {
        case 1: f->LoadVisitsByKind(); break;
        case 2: f->LoadCardsWithoutVisits(); break;
        case 3: f->LoadVisitsWithoutFollowUp(); break;
        case 4: f->LoadDocumentsWithoutServices(); break;
        case 5: f->LoadUnbilledServices(); break;
        default: break;
        }
        return static_cast<vcl::TControl*>(f);
    });
    return true;
}();
} // namespace

} // namespace common
