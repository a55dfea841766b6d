// The universal statistics queries by report type.
#include "common/statistics/UniversalStatistics.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/PeriodTexts.h"

#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Graphics.h"

#include <map>

namespace common {

namespace {

using Column = Tfr_universalsql::Column;

const std::vector<Column> kMaterialTail = {
    {"Материал", "NameMaterial", 210}, {"Ед.измерения", "N_E", 80}, {"Количество", "KOLVO", 80},
    {"Выручка, руб", "STOIMOST", 80}};

std::vector<Column> Join(std::vector<Column> head, const std::vector<Column>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

const std::map<int, std::vector<Column>>& Table() {
    static const std::map<int, std::vector<Column>> table = [] {
        std::map<int, std::vector<Column>> t;
        t[1] = Join({{"Врач", "NameDoc", 180}}, kMaterialTail);
        t[2] = Join({{"Документ", "DOCUMENT", 180}, {"Врач", "NameDoc", 180}}, kMaterialTail);
        const std::vector<Column> people = {{"Документ", "DOCUMENT", 180}, {"Врач", "NameDoc", 180},
                                            {"Куратор", "KURATOR", 180}, {"Ассистент", "ASSISTENT", 180}};
        t[3] = Join(people, kMaterialTail);
        t[4] = Join(people, {{"Материал", "NameMaterial", 210}, {"Ед.измерения", "N_E", 80},
                             {"Группа материалов", "GROUPMATERIALS", 180}, {"Количество", "KOLVO", 80},
                             {"Выручка, руб", "STOIMOST", 80}});
        t[5] = {{"Врач", "NameDoc", 180}, {"Наименоваение услуги", "NameServices", 210},
                {"Количество", "COUNTSERV", 80}, {"Выручка, руб", "SUMSERV", 80}};
        t[6] = {{"Врач", "NameDoc", 180},          {"Вид животного", "Vid_Name", 210},
                {"Вакцина", "VACTINNAME", 80},     {"Серийный номер вакцины", "SN", 80},
                {"Срок годности вакцины", "DTSROK", 80}, {"Количество доз", "CVACT", 80}};
        t[9] = {{"Вид животного", "Vid_name", 180}, {"Заболевание", "DiagnosName", 210},
                {"Число животных", "CKARTS", 80}};
        return t;
    }();
    return table;
}

// The spreadsheet's title line of a type: the report's name.
std::string TitleOf(int type) {
    switch (type) {
    case 1: return "Применение материалов на основании счетов (Врач - материал)";
    case 2: return "Применение материалов на основании счетов (Документ - Врач - Материал)";
    case 3: return "Применение материалов на основании счетов (Документ - Врач - Куратор - Ассистент - Материал)";
    case 4: return "Применение материалов на основании счетов (с учетом групп материалов)";
    case 5: return "Оказанные услуги на основании счетов (Врачи)";
    case 6: return "Отчет по вакцинациям (с распределением по врачам)";
    case 9: return "Отчет по заразным заболеваниям";
    default: return {};
    }
}

// Types 1 to 4: the materials of the bills of the period.
std::string MaterialsBatch(int type) {
    const std::string name = "ISNULL(A4.NameMaterial, A4.NAME_MATERIAL)";
    std::string select = "SELECT A7.NameDoc, " + name + " AS NameMaterial, A5.N_EDISM AS N_E, A3.ID_SVC_MATERIALS, "
                         "A4.ID_EDISM";
    std::string joins;
    std::string group = "A7.NameDoc, " + name + ", A5.N_EDISM, A3.ID_SVC_MATERIALS, A4.ID_EDISM";
    std::string order = "A7.NameDoc, " + name;
    if (type >= 2) {
        select += ", A8.HH_DOC_NAME AS DOCUMENT";
        joins += "LEFT JOIN HH_DOC_CODES A8 ON A8.HH_DOC_CODE = A6.HH_DOC_CODE\r\n";
        group += ", A8.HH_DOC_NAME";
        order = "A8.HH_DOC_NAME, " + order;
    }
    if (type >= 3) {
        select += ", A10.NameDoc AS KURATOR, A11.NameDoc AS ASSISTENT";
        joins += "LEFT JOIN Pacients A9 ON A9.IDKart = A6.IDKart_P\r\n"
                 "LEFT JOIN mkuser A10 ON A10.IDDOCTOR = A9.IDDOCTOR\r\n"
                 "LEFT JOIN mkuser A11 ON A11.IDDOCTOR = A6.IDASSISTENT\r\n";
        group += ", A10.NameDoc, A11.NameDoc";
    }
    if (type == 4) {
        select += ", ISNULL(A12.NameMaterial, A12.NAME_MATERIAL) AS GROUPMATERIALS";
        joins += "LEFT JOIN SVC_Materials A12 ON A12.ID_SVC_MATERIALS = A4.ID_SVC_MATERIALS_P\r\n";
        group += ", ISNULL(A12.NameMaterial, A12.NAME_MATERIAL)";
    }
    return select +
           ", SUM(ISNULL(A3.COUNTS, 0)) AS KOLVO, "
           "SUM(ISNULL(A3.PRICE, 0) * ISNULL(A3.COUNTS, 0) * (1 - ISNULL(A3.skidka_price, 0) / 100.0)) AS STOIMOST\r\n"
           "FROM AA_B_BILL A1\r\n"
           "LEFT JOIN AA_AA_CLIENT_SERVICE A2 ON A2.IDBILL = A1.ID_BILL\r\n"
           "LEFT JOIN AA_AA_CLIENT_MATERIALS A3 ON A3.IND_SERVICES = A2.IND_SERVICES\r\n"
           "LEFT JOIN SVC_Materials A4 ON A4.ID_SVC_MATERIALS = A3.ID_SVC_MATERIALS\r\n"
           "LEFT JOIN AA_D_EDISMLIST A5 ON A5.ID_E = A4.ID_EDISM\r\n"
           "LEFT JOIN HH_HISTORY_DOCUMENTS A6 ON A6.DOCUM_CODE = A1.docum_code\r\n"
           "LEFT JOIN mkuser A7 ON A7.IDDOCTOR = A6.IDDOCTOR\r\n" +
           joins +
           "WHERE A1.DATE_BILL BETWEEN @DTBEG AND @DTEND AND A3.ID_SVC_MATERIALS IS NOT NULL\r\n"
           "GROUP BY " + group + "\r\nORDER BY " + order;
}

} // namespace

Tfr_universalsql::Tfr_universalsql(vcl::TComponent* owner)
    : TPeriodGridFrame(owner, "Tfr_universalsql.vfm", "cluniversqlsedf", {}) {
    Grid->SetOptionsEh(Grid->OptionsEh() | vcl::dghMultiSortMarking | vcl::dghAutoSortMarking | vcl::dghDialogFind);
}

const std::vector<Column>& Tfr_universalsql::ColumnsOf(int type) {
    static const std::vector<Column> none;
    auto it = Table().find(type);
    return it == Table().end() ? none : it->second;
}

void Tfr_universalsql::SetupColumns() {
    const auto& columns = ColumnsOf(ReportType);
    if (columns.empty()) return;
    Grid->ClearColumns();
    for (const Column& c : columns) {
        vcl::TColumnEh& column = Grid->AddColumn(c.Field);
        column.SetTitleCaption(c.Caption);
        column.SetWidth(c.Width);
        column.SetColor(vcl::clWhite);
        column.SetTitleButton(true);
    }
    ExcelTitle = TitleOf(ReportType);
}

std::string Tfr_universalsql::BuildSQL() const {
    std::string body;
    switch (ReportType) {
    case 1:
    case 2:
    case 3:
    case 4:
        body = MaterialsBatch(ReportType);
        break;
    case 5:
        body = "SELECT A5.NameDoc, A2.ID_SVC_SERVICES AS ID_SERVICE, ISNULL(A3.NameServices, A3.NAME_SERVICE) AS "
               "NameServices, SUM(A2.SERVICE_COUNT) AS COUNTSERV, SUM(A2.PREAL) AS SUMSERV\r\n"
               "FROM AA_B_BILL A1\r\n"
               "INNER JOIN AA_AA_CLIENT_SERVICE A2 ON A2.IDBILL = A1.ID_BILL\r\n"
               "LEFT JOIN SVC_Services A3 ON A3.ID_SVC_SERVICES = A2.ID_SVC_SERVICES\r\n"
               "LEFT JOIN HH_HISTORY_DOCUMENTS A4 ON A4.DOCUM_CODE = A1.docum_code\r\n"
               "LEFT JOIN mkuser A5 ON A5.IDDOCTOR = A4.IDDOCTOR\r\n"
               "WHERE A1.DATE_BILL BETWEEN @DTBEG AND @DTEND\r\n"
               "GROUP BY A4.IDDOCTOR, A5.NameDoc, A2.ID_SVC_SERVICES, ISNULL(A3.NameServices, A3.NAME_SERVICE)\r\n"
               "ORDER BY A5.NameDoc, NameServices";
        break;
    case 6:
        body = "SELECT A4.NameDoc, A6.Vid_Name, A1.IDDOCTOR, A3.VACTINNAME, A2.ID_VACTIN, A2.SN, A2.DTSROK, "
               "COUNT(A1.DOCUM_CODE) AS CVACT\r\n"
               "FROM HH_HISTORY_DOCUMENTS A1\r\n"
               "LEFT JOIN HH_VACTIN A2 ON A2.DOCUM_CODE = A1.DOCUM_CODE\r\n"
               "LEFT JOIN SP_VACTIN A3 ON A3.ID_VACTIN = A2.ID_VACTIN\r\n"
               "LEFT JOIN mkuser A4 ON A4.IDDOCTOR = A1.IDDOCTOR\r\n"
               "LEFT JOIN Pacients A5 ON A5.IDKart = A1.IDKart_P\r\n"
               "LEFT JOIN Pets_vid A6 ON A6.ID_Vid = A5.ID_Vid\r\n"
               "WHERE A1.HH_DOC_CODE = 'VC' AND A1.DatDoc BETWEEN @DTBEG AND @DTEND "
               "AND (A2.isleft IS NULL OR A2.isleft = 0)\r\n"
               "GROUP BY A4.NameDoc, A6.Vid_Name, A1.IDDOCTOR, A3.VACTINNAME, A2.ID_VACTIN, A2.SN, A2.DTSROK\r\n"
               "ORDER BY A4.NameDoc, A6.Vid_Name, A3.VACTINNAME";
        break;
    case 9:
        body = "SELECT A6.Vid_name, A2.DiagnosName, COUNT(A4.IDKART) AS CKARTS\r\n"
               "FROM HH_DIAGNOS_DOCUMS A1\r\n"
               "LEFT JOIN mk_Diagnos A2 ON A2.IDDIAGNOS = A1.IDDIAGNOS\r\n"
               "LEFT JOIN HH_HISTORY_DOCUMENTS A3 ON A3.DOCUM_CODE = A1.DOCUM_CODE\r\n"
               "LEFT JOIN Pacients A4 ON A4.IDKART = A3.IDKART_P\r\n"
               "LEFT JOIN Pets_vid A6 ON A6.ID_Vid = A4.ID_Vid\r\n"
               "WHERE A2.KindDiagnos = 1 AND A1.IDTYPE = 3 AND A3.DatDoc BETWEEN @DTBEG AND @DTEND\r\n"
               "GROUP BY A6.Vid_name, A2.DiagnosName";
        break;
    default:
        return {};
    }
    return "DECLARE @DTBEG datetime \r\nDECLARE @DTEND datetime \r\nSET @DTBEG=" + SQLDateBegin(deBegin->Date()) +
           "\r\nSET @DTEND=" + SQLDateEnd(deEnd->Date()) + "\r\n" + body;
}

namespace {
const bool universalRegistered = [] {
    RegisterFrameMaker(kStatisticsFamily, "Tfr_universalsql", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_universalsql(&parent);
        f->RemoteServer = c.Server;
        if (c.PeriodBegin != 0) f->SetPeriod(rtl::TDateTime(c.PeriodBegin), rtl::TDateTime(c.PeriodEnd));
        f->ReportType = c.RunCode;
        f->SetupColumns();
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    return true;
}();
} // namespace

} // namespace common
