// The diagnosis statistics: by month or diagnosis, one month's list, the chart and the card lists.
#include "common/statistics/DiagnosisStatistics.h"

#include "common/entry/FrameMakers.h"
#include "common/statistics/StatisticsPictures.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/DBGridEhPrint.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"

namespace common {

namespace {

const char* const kCounts = "sum(cv0) as v0, sum(cv1) as v1, sum(cv2) as v2, sum(cv3) as v3";

void SetColumns(vcl::TDBGridEh& grid, const std::vector<std::tuple<std::string, std::string, int>>& columns) {
    grid.ClearColumns();
    for (const auto& [field, caption, width] : columns) {
        auto& c = grid.AddColumn(field);
        c.SetTitleCaption(caption);
        c.SetWidth(width);
    }
}

// Documents whose kind needs a diagnosis and that have none, in a month.
std::string DocumentsWithoutDiagnoses(const std::string& period) {
    return "from HH_HISTORY_DOCUMENTS A inner join HH_DOC_CODES C on C.HH_DOC_CODE = A.HH_DOC_CODE "
           "where C.H_DIAGNOS = 1 and not exists (select 1 from HH_DIAGNOS_DOCUMS D where D.DOCUM_CODE = "
           "A.DOCUM_CODE) and " + MonthOf("A.DatDoc") + "=" + rtl::QuotedStr(period);
}

} // namespace

// ---- by month or by diagnosis

Tfr_statdiag::Tfr_statdiag(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_statdiag.vfm") {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    btnChart = vcl::FindAs<vcl::TToolButton>(*this, "btnChart");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    clExe = DataSetOf(*this, "clExe");
    Grid->OnDblClick = [this](vcl::TObject*) { OpenDetail(); };
    btnChart->OnClick = [this](vcl::TObject*) { OpenDetail(); };
    btnPrint->OnClick = [this](vcl::TObject*) { PreviewGrid(*Grid); };
}

void Tfr_statdiag::LoadData() {
    OpenPrepared(*clExe, "dsclExe",
                 std::string("exec pr_GLOBALSTAT03\r\nselect pername, ") + kCounts +
                     " from TEMP_GLOBALC5 group by pername order by pername");
}

void Tfr_statdiag::LoadByDiagnosis() {
    const std::string head = "Количество диагнозов за весь период времени|";
    SetColumns(*Grid, {{"diagnosname", "Наименование диагноза", 200},
                       {"v1", head + "Основных", 120},
                       {"v2", head + "Сопутствующих", 120},
                       {"v0", head + "Дифференциальных", 120},
                       {"v3", head + "Предварительных", 120}});
    for (int i = 0; i < Grid->ColumnCount(); ++i) Grid->Columns(i).SetTitleButton(true);
    Grid->SetSortLocal(true);
    OpenPrepared(*clExe, "dsclExe",
                 std::string("exec pr_GLOBALSTAT03\r\nselect diagnosname, iddiagnos, ") + kCounts +
                     " from TEMP_GLOBALC5 group by diagnosname, iddiagnos order by diagnosname");
}

void Tfr_statdiag::OpenDetail() {
    if (!clExe->Active() || clExe->IsEmpty()) return;
    if (Mode == 1) {
        const std::string period = clExe->FieldByName("pername").AsString();
        ShowDrillDown("Данные по диагнозам", [&](vcl::TForm& form) {
            auto* list = new Tfr_listdiag(&form);
            list->RemoteServer = RemoteServer;
            list->LoadPeriod(period);
        });
    } else if (Mode == 2) {
        const std::string name = clExe->FieldByName("diagnosname").AsString();
        const int id = clExe->FieldByName("iddiagnos").AsInteger();
        ShowDrillDown("Динамика проявления диагноза", [&](vcl::TForm& form) {
            auto* chart = new Tfr_graf(&form);
            chart->RemoteServer = RemoteServer;
            chart->DiagnosisName = name;
            chart->LoadDiagnosisDynamics(id);
        });
    }
}

// ---- one month's diagnoses

Tfr_listdiag::Tfr_listdiag(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_listdiag.vfm") {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    btnCards = vcl::FindAs<vcl::TToolButton>(*this, "btnCards");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    AddFamilyPictures(*ImageList1);
    clExe = DataSetOf(*this, "clExe");
    Grid->OnDblClick = [this](vcl::TObject*) { ShowCards(); };
    btnCards->OnClick = [this](vcl::TObject*) { ShowCards(); };
    btnPrint->OnClick = [this](vcl::TObject*) { Print(); };
}

void Tfr_listdiag::Print() {
    vcl::TPrinterSetupDialog setup(nullptr);
    if (!setup.Execute()) return;
    vcl::TPrintDBGridEh print(nullptr);
    print.SetDBGridEh(Grid);
    print.SetOrientation(setup.Orientation() == vcl::orLandscape ? vcl::gpoLandscape : vcl::gpoPortrait);
    print.Preview();
}

void Tfr_listdiag::LoadPeriod(const std::string& period) {
    Period = period;
    OpenPrepared(*clExe, "dsclExe",
                 std::string("select diagnosname, iddiagnos, ") + kCounts + " from TEMP_GLOBALC5 where pername=" +
                     rtl::QuotedStr(period) + " group by diagnosname, iddiagnos");
    Grid->RecalcFooters();
}

void Tfr_listdiag::ShowCards() {
    if (!clExe->Active() || clExe->IsEmpty()) return;
    const std::string name = clExe->FieldByName("diagnosname").AsString();
    const int id = clExe->FieldByName("iddiagnos").AsInteger();
    ShowDrillDown("Список амбулаторных карт по диагнозу - " + name + " (" + Period + ")", [&](vcl::TForm& form) {
        SetFormIcon(form, *ImageList1, 3);
        auto* list = new Tfr_liskar(&form);
        list->RemoteServer = RemoteServer;
        list->LoadByDiagnosisAndMonth(id, Period);
    });
}

// ---- the chart

Tfr_graf::Tfr_graf(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_graf.vfm") {
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    btnCards = vcl::FindAs<vcl::TToolButton>(*this, "btnCards");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    AddFamilyPictures(*ImageList1);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) SetFormIcon(*form, *ImageList1, 2);
    clExe = DataSetOf(*this, "clExe");
    // the four series of the design
    struct Line {
        const char* title;
        vcl::TColor color;
        int width;
        vcl::TPenStyle style;
        vcl::TColor pen;
    };
    const Line lines[] = {{"Дифференциальный", vcl::clGreen, 1, vcl::psDot, chart::clTeeColor},
                          {"Основной", vcl::clRed, 4, vcl::psSolid, chart::clTeeColor},
                          {"Сопутствующий", vcl::clLime, 2, vcl::psSolid, chart::clTeeColor},
                          {"Предварительный", vcl::clBlue, 1, vcl::psDashDotDot, vcl::RGB(255, 255, 128)}};
    for (const auto& l : lines) {
        auto* s = Chart->AddSeries(chart::TSeriesKind::Line, l.title);
        s->SetSeriesColor(l.color);
        s->SetLineWidth(l.width);
        s->SetPenStyle(l.style);
        s->SetPenColor(l.pen);
        s->SetPointerVisible(false);
        s->SetShowMarks(false);
    }
    btnPrint->OnClick = [this](vcl::TObject*) { Chart->Print(Chart->Title(), print::poLandscape); };
    btnCards->OnClick = [this](vcl::TObject*) { ShowCards(); };
}

chart::TChartSeries* Tfr_graf::Series(int index) const {
    return Chart->Series(index);
}

void Tfr_graf::LoadDiagnosisDynamics(int diagnosisId) {
    DiagnosisId = diagnosisId;
    Chart->SetTitle("Динамика встречаемости диагноза:\n" + DiagnosisName);
    OpenPrepared(*clExe, "dsclExe",
                 "select diagnosname, iddiagnos, pername, sum(cv0) as cv0, sum(cv1) as cv1, sum(cv2) as cv2, "
                 "sum(cv3) as cv3 from TEMP_GLOBALC5 where iddiagnos=" + std::to_string(diagnosisId) +
                     " group by diagnosname, iddiagnos, pername order by pername");
    for (int i = 0; i < 4; ++i) Series(i)->Clear();
    int k = 0;
    for (clExe->First(); !clExe->Eof(); clExe->Next()) {
        ++k;
        const std::string label = clExe->FieldByName("pername").AsString();
        for (int i = 0; i < 4; ++i)
            Series(i)->AddXY(k, clExe->FieldByName("cv" + std::to_string(i)).AsInteger(), label);
    }
}

void Tfr_graf::LoadKindDynamics(const rtl::Variant& kind) {
    Chart->SetTitle("График");
    const std::string condition = kind.IsNull() ? "B.ID_DO IS NULL" : "B.ID_DO=" + kind.AsString();
    const std::string month = MonthOf("A.DatDoc");
    OpenPrepared(*clExe, "dsclExe",
                 "select " + month + " as PER, count(*) as CV from HH_HISTORY_DOCUMENTS A inner join "
                 "HH_USER_PRIEM B on B.DOCUM_CODE = A.DOCUM_CODE where " + condition + " group by " + month);
    for (int i = 0; i < Chart->SeriesCount(); ++i) Series(i)->Clear();
    int k = 0;
    for (clExe->First(); !clExe->Eof(); clExe->Next())
        Series(0)->AddXY(++k, clExe->FieldByName("CV").AsInteger(), clExe->FieldByName("PER").AsString());
}

chart::TChartSeries* Tfr_graf::AddLineSeries() {
    Chart->SetLegendVisible(false);
    auto* s = Chart->AddSeries(chart::TSeriesKind::Line);
    s->SetLineWidth(4);
    s->SetSeriesColor(vcl::clNavy);
    Added.push_back(s);
    return s;
}

void Tfr_graf::ShowCards() {
    const int id = DiagnosisId;
    ShowDrillDown("Список амбулаторных карт с диагнозом - " + DiagnosisName, [&](vcl::TForm& form) {
        SetFormIcon(form, *ImageList1, 3);
        auto* list = new Tfr_liskar(&form);
        list->RemoteServer = RemoteServer;
        list->LoadByDiagnosis(id);
    });
}

// ---- cards, doctors and documents

Tfr_liskar::Tfr_liskar(vcl::TComponent* owner)
    : TStatisticsFrame(owner, "Tfr_liskar.vfm"), ownerForm_(dynamic_cast<vcl::TCustomForm*>(owner)) {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    btnPrint = vcl::FindAs<vcl::TToolButton>(*this, "btnPrint");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    ImageList2 = vcl::FindAs<vcl::TImageList>(*this, "ImageList2");
    AddFamilyPictures(*ImageList1);
    AddStatPictures(*ImageList2, {TStatPicture::List, TStatPicture::Cards});
    if (ownerForm_) SetFormIcon(*ownerForm_, *ImageList2, 1);
    clLLlistKart = DataSetOf(*this, "clLLlistKart");
    Grid->OnDblClick = [this](vcl::TObject*) { RowDblClick(); };
    btnPrint->OnClick = [this](vcl::TObject*) { Print(); };
}

void Tfr_liskar::Show(const std::string& sql, const std::vector<std::tuple<std::string, std::string, int>>& columns) {
    SetColumns(*Grid, columns);
    OpenPrepared(*clLLlistKart, "dsclLLlistKart", sql);
}

void Tfr_liskar::LoadByDiagnosis(int diagnosisId) {
    Show("select distinct A.IDKart_P, dbo.fn_GetPETInfo(A.IDKart_P) as PET from HH_HISTORY_DOCUMENTS A "
         "inner join HH_DIAGNOS_DOCUMS D on D.DOCUM_CODE = A.DOCUM_CODE where D.IDDIAGNOS=" +
             std::to_string(diagnosisId) + " order by A.IDKart_P",
         {{"IDKart_P", "Код карты", 100}, {"PET", "Информация по питомцу", 450}});
}

void Tfr_liskar::LoadByDiagnosisAndMonth(int diagnosisId, const std::string& period) {
    Show("select distinct A.IDKart_P, dbo.fn_GetPETInfo(A.IDKart_P) as PET from HH_HISTORY_DOCUMENTS A "
         "inner join HH_DIAGNOS_DOCUMS D on D.DOCUM_CODE = A.DOCUM_CODE where D.IDDIAGNOS=" +
             std::to_string(diagnosisId) + " and " + MonthOf("A.DatDoc") + "=" + rtl::QuotedStr(period) +
             " order by A.IDKart_P",
         {{"IDKart_P", "Код карты", 100}, {"PET", "Информация по питомцу", 450}});
}

void Tfr_liskar::LoadDoctorsWithoutDiagnoses(const std::string& period) {
    Period = period;
    Show("select dbo.fn_getDoctorFIO(A.IDDoctor) as DOCTOR, A.IDDoctor, count(A.DOCUM_CODE) as CDOCUMS " +
             DocumentsWithoutDiagnoses(period) + " group by A.IDDoctor",
         {{"DOCTOR", "Врач - оператор", 250}, {"CDOCUMS", "Число документов", 100}});
    Mode = 3;
}

void Tfr_liskar::LoadDoctorDocumentsWithoutDiagnoses(const std::string& period, const rtl::Variant& doctor) {
    const std::string who = doctor.IsNull() ? "A.IDDoctor IS NULL" : "A.IDDoctor=" + doctor.AsString();
    Show("select A.DOCUM_CODE, A.DatDoc, A.IDKArt_P, dbo.fn_GetPETInfo(A.IDKart_P) as PET " +
             DocumentsWithoutDiagnoses(period) + " and " + who,
         {{"DOCUM_CODE", "Документ|Номер", 120},
          {"DatDoc", "Документ|Дата", 110},
          {"IDKArt_P", "Животное|Код карты", 110},
          {"PET", "Животное|Кличка, вид, порода, окрас", 250}});
}

void Tfr_liskar::RowDblClick() {
    if (Mode != 3 || !clLLlistKart->Active() || clLLlistKart->IsEmpty()) return;
    const std::string period = Period;
    const rtl::Variant doctor = clLLlistKart->FieldByName("iddoctor").Value();
    ShowDrillDown("Список документов врача без диагнозов", [&](vcl::TForm& form) {
        auto* list = new Tfr_liskar(&form);
        list->RemoteServer = RemoteServer;
        list->LoadDoctorDocumentsWithoutDiagnoses(period, doctor);
    });
}

void Tfr_liskar::Print() {
    PreviewGrid(*Grid, {ownerForm_ ? ownerForm_->Caption() : std::string()});
}

// ---- makers

namespace {
const bool diagnosisStatisticsRegistered = [] {
    RegisterFrameMaker(kStatisticsFamily, "Tfr_statdiag", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_statdiag(&parent);
        f->RemoteServer = c.Server;
        f->Mode = c.RunCode == 2 ? 2 : 1;
        if (f->Mode == 2)
            f->LoadByDiagnosis();
        else
            f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    return true;
}();
} // namespace

} // namespace common
