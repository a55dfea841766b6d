// The statistics grids: counts of cards, actions, the journal of documents, materials, diagnoses by
// species, directions by doctor and the calls.
#include "common/statistics/GridStatistics.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/PeriodTexts.h"
#include "common/statistics/ChartStatistics.h"
#include "common/statistics/PrintKitCalls.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridViews.h"
#include "vcl/DataComponents.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

#include <any>
#include <exception>

namespace common {

namespace {

void RowSelect(vcl::TDBGridEh& grid) {
    grid.SetOptions((grid.Options() | vcl::dgRowSelect) & ~vcl::dgEditing);
}

rtl::TDateTime Today() { return rtl::TDateTime(static_cast<double>(static_cast<long long>(rtl::Date().Value()))); }

void ThisMonth(rtl::TDateTime& begin, rtl::TDateTime& end) {
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(rtl::Date(), y, m, d);
    begin = rtl::EncodeDate(y, m, 1);
    end = rtl::EncodeDate(y, m, rtl::DaysInAMonth(y, m));
}

} // namespace

// ---- the counts of cards

Tfr_globalddd::Tfr_globalddd(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_globalddd.vfm") {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    clExe = DataSetOf(*this, "clExe");
    RowSelect(*Grid);
}

std::string Tfr_globalddd::BuildSQL() {
    return "DECLARE @COUNT_CLIENT int\r\n"
           "DECLARE @COUNT_PACIENTSALL int\r\n"
           "DECLARE @COUNT_PACIENTSDYE int\r\n"
           "SELECT @COUNT_CLIENT = COUNT(*) FROM Clients\r\n"
           "SELECT @COUNT_PACIENTSALL = COUNT(*) FROM Pacients\r\n"
           "SELECT @COUNT_PACIENTSDYE = COUNT(*) FROM Pacients WHERE ExLetal = 1\r\n"
           "SELECT 'Дисконтные' AS КАРТОЧКИ, NULL  AS ЖИВЫЕ, NULL AS УМЕРЛО, @COUNT_CLIENT AS ВСЕГО \r\n"
           "UNION \r\n"
           "SELECT 'Амбулаторные' AS КАРТОЧКИ, @COUNT_PACIENTSALL-@COUNT_PACIENTSDYE AS ЖИВЫЕ, "
           "@COUNT_PACIENTSDYE  AS УМЕРЛО, @COUNT_PACIENTSALL AS ВСЕГО \r\n";
}

void Tfr_globalddd::LoadData() {
    try {
        OpenPrepared(*clExe, "dsclExe", BuildSQL());
    } catch (const std::exception&) {
        clExe->Close(); // the grid stays empty
    }
}

// ---- the actions

Tfr_actions::Tfr_actions(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_actions.vfm") {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    clExe = DataSetOf(*this, "clExe");
    for (int i = 0; i < Grid->ColumnCount(); ++i) Grid->Columns(i).SetWordWrap(true); // long texts in full
    Grid->SetOptionsEh(Grid->OptionsEh() | vcl::dghAutoFitRowHeight);
}

void Tfr_actions::LoadData() {
    OpenPrepared(*clExe, "dsclExe",
                 "SELECT A.*, dbo.fn_ActCount_All(A.idaction) AS c_all, dbo.fn_ActCount_Live(A.idaction) AS c_live, "
                 "dbo.fn_ActCount_Dye(A.idaction) AS c_dye, dbo.fn_ActCount_Close(A.idaction) AS c_close "
                 "FROM AA_MK_ACTIONS A ORDER BY A.dtbeg, A.nameaction");
}

// ---- the period screens

TPeriodGridFrame::TPeriodGridFrame(vcl::TComponent* owner, const std::string& formFile, const std::string& dataSet,
                                   std::string excelTitle)
    : TStatisticsFrame(owner, formFile), ExcelTitle(std::move(excelTitle)) {
    deBegin = vcl::FindAs<vcl::TDateTimePicker>(*this, "deBegin");
    deEnd = vcl::FindAs<vcl::TDateTimePicker>(*this, "deEnd");
    cxButton1 = vcl::FindAs<vcl::TButton>(*this, "cxButton1");
    cxButton2 = vcl::FindAs<vcl::TButton>(*this, "cxButton2");
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    Data = DataSetOf(*this, dataSet);
    cxButton1->OnClick = [this](vcl::TObject*) { LoadData(); };
    cxButton2->OnClick = [this](vcl::TObject*) { ExportToExcel(); };
}

void TPeriodGridFrame::SetPeriod(rtl::TDateTime begin, rtl::TDateTime end) {
    deBegin->SetDate(begin);
    deEnd->SetDate(end);
}

std::string TPeriodGridFrame::PeriodHead() const {
    return PeriodBatch(deBegin->Date(), deEnd->Date(), true);
}

void TPeriodGridFrame::LoadData() {
    const std::string sql = BuildSQL();
    if (sql.empty()) return; // a report that is not defined
    OpenMade(*Data, sql);
}

void TPeriodGridFrame::ExportToExcel() {
    PrintGridInExcel(*Grid, {ExcelTitle});
}

// ---- the materials used

Tfr_jurnalMaterialov::Tfr_jurnalMaterialov(vcl::TComponent* owner)
    : TPeriodGridFrame(owner, "Tfr_jurnalMaterialov.vfm", "clMatSeeAVNW",
                       "Отчёт об использовании медикаментов и расходных материалов") {
    SetPeriod(Today(), Today());
}

std::string Tfr_jurnalMaterialov::BuildSQL() const {
    const std::string name = "ISNULL(SM.NameMaterial, SM.NAME_MATERIAL)";
    const std::string shown = "CASE WHEN E.ID_E IS NULL THEN " + name + " ELSE " + name + " + ', ' + E.N_EDISM END";
    return PeriodHead() +
           "SELECT H.IDKART_P, dbo.fn_GetPETInfo(H.IDKART_P) AS PINFO, M.ID_SVC_MATERIALS, E.ID_E, " + shown +
           " AS NameMAterial, SUM(M.COUNTS) AS [COUNT]\r\n"
           "FROM AA_AA_CLIENT_MATERIALS M\r\n"
           "INNER JOIN AA_AA_CLIENT_SERVICE S ON S.IND_SERVICES = M.IND_SERVICES\r\n"
           "INNER JOIN HH_HISTORY_DOCUMENTS H ON H.DOCUM_CODE = S.docum_code\r\n"
           "LEFT JOIN SVC_Materials SM ON SM.ID_SVC_MATERIALS = M.ID_SVC_MATERIALS\r\n"
           "LEFT JOIN AA_D_EDISMLIST E ON E.ID_E = SM.ID_EDISM\r\n"
           "WHERE S.IDBILL IS NOT NULL AND H.DatDoc BETWEEN @DTBEG AND @DTEND\r\n"
           "GROUP BY H.IDKART_P, dbo.fn_GetPETInfo(H.IDKART_P), M.ID_SVC_MATERIALS, E.ID_E, " + shown +
           "\r\nORDER BY H.IDKART_P, NameMAterial";
}

// ---- diagnoses by species

Tfr_diagonvids::Tfr_diagonvids(vcl::TComponent* owner)
    : TPeriodGridFrame(owner, "Tfr_diagonvids.vfm", "clClDiagSdf", "Распределение диагнозов по видам животных") {}

std::string Tfr_diagonvids::BuildSQL() const {
    return PeriodHead() +
           "SELECT B.Vid_Name, C.DiagnosName, SUM(A.ID0) AS ID0, SUM(A.ID1) AS ID1, SUM(A.ID2) AS ID2, "
           "SUM(A.ID3) AS ID3\r\n"
           "FROM dbo.fntab_CDIAG(@DTBEG, @DTEND) A\r\n"
           "LEFT JOIN Pets_vid B ON B.Id_Vid = A.Id_Vid\r\n"
           "LEFT JOIN mk_Diagnos C ON C.IDDIAGNOS = A.IDDIAGNOS\r\n"
           "GROUP BY B.Vid_Name, C.DiagnosName\r\n"
           "ORDER BY B.Vid_Name, C.DiagnosName";
}

// ---- directions by doctor

Tfr_dinnaprav::Tfr_dinnaprav(vcl::TComponent* owner)
    : TPeriodGridFrame(owner, "Tfr_dinnaprav.vfm", "clStatdinnapr", "Динамика заведения направлений") {
    Grid->SetOptionsEh(Grid->OptionsEh() | vcl::dghMultiSortMarking | vcl::dghAutoSortMarking | vcl::dghDialogFind);
}

std::string Tfr_dinnaprav::BuildSQL() const {
    return PeriodHead() +
           "SELECT A.IDClinik_P, D.NameDoc AS DOCTOR, K.NameDoc AS KURATOR, R.NAME_REG_KINDDO, "
           "COUNT(A.DOCUM_CODE) AS COUNTDOCUMENTS\r\n"
           "FROM HH_HISTORY_DOCUMENTS A\r\n"
           "LEFT JOIN Pacients P ON P.IDKArt = A.IDKART_P\r\n"
           "LEFT JOIN HH_USER_PRIEM U ON U.DOCUM_CODE = A.DOCUM_CODE\r\n"
           "LEFT JOIN SP_REG_KINDDO R ON R.ID_REG_KINDDO = U.ID_DO\r\n"
           "LEFT JOIN mkuser D ON D.IDDoctor = A.IDDoctor\r\n"
           "LEFT JOIN mkuser K ON K.IDDoctor = P.IDDoctor\r\n"
           "WHERE A.HH_DOC_CODE = 'QR' AND A.DatDoc BETWEEN @DTBEG AND @DTEND\r\n"
           "GROUP BY A.IDClinik_P, A.IDDoctor, D.NameDoc, U.ID_DO, R.NAME_REG_KINDDO, P.IDDoctor, K.NameDoc\r\n"
           "ORDER BY A.IDClinik_P, D.NameDoc, K.NameDoc, R.NAME_REG_KINDDO";
}

// ---- the calls

Tfr_uchCalls::Tfr_uchCalls(vcl::TComponent* owner)
    : TPeriodGridFrame(owner, "Tfr_uchCalls.vfm", "clstcallsdo", "Учет ответов на звонки") {
    rtl::TDateTime begin, end;
    ThisMonth(begin, end);
    SetPeriod(begin, end);
}

std::string Tfr_uchCalls::BuildSQL() const {
    return PeriodHead() +
           "SELECT A.DTCall, A.DTAnswer, O.NameDoc AS Operator, ISNULL(D.NameDoc, '') AS Doctor, C.nkategor, "
           "W.NameDoc AS WhoAns\r\n"
           "FROM AAZ_NACALLS A\r\n"
           "LEFT JOIN mkuser O ON O.IDDoctor = A.idoperator\r\n"
           "LEFT JOIN mkuser D ON D.IDDoctor = A.iddoctor\r\n"
           "LEFT JOIN mkuser W ON W.IDDoctor = A.IDAnswer\r\n"
           "LEFT JOIN SPA_KATEGOR C ON C.idkategor = A.idkategor\r\n"
           "WHERE A.DTCall BETWEEN @DTBEG AND @DTEND\r\n"
           "ORDER BY A.DTCall";
}

// ---- the journal of documents

Tfr_ambul::Tfr_ambul(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_ambul.vfm") {
    deBegin = vcl::FindAs<vcl::TDateTimePicker>(*this, "deBegin");
    deEnd = vcl::FindAs<vcl::TDateTimePicker>(*this, "deEnd");
    cbDoctor = vcl::FindAs<vcl::TComboBox>(*this, "cbDoctor");
    rgReport = vcl::FindAs<vcl::TRadioGroup>(*this, "rgReport");
    cxButton1 = vcl::FindAs<vcl::TButton>(*this, "cxButton1");
    cxButton2 = vcl::FindAs<vcl::TButton>(*this, "cxButton2");
    Grid = vcl::FindAs<vcl::TDBMasterDetailGrid>(*this, "Grid");
    cltrumtum = DataSetOf(*this, "cltrumtum");
    clavvvwer = DataSetOf(*this, "clavvvwer");
    clbbilsdf = DataSetOf(*this, "clbbilsdf");
    clListServicesSD = DataSetOf(*this, "clListServicesSD");
    deBegin->SetDate(Today());
    deEnd->SetDate(Today());
    // the three levels (the platform's master-detail grid takes them from code)
    auto& documents = Grid->AddLevel(SourceOf(*this, "dsDocuments"), "DOCUM_CODE");
    documents.AddColumn("DatDoc", "Дата документа", 130);
    documents.AddColumn("DOCTYPE", "Тип документа", 200);
    documents.AddColumn("IDKart_P", "Амбулаторная карта", 130);
    documents.AddColumn("PET", "Питомец", 300);
    auto& bills = Grid->AddLevel(SourceOf(*this, "dsBills"), "ID_BILL", "docum_code");
    bills.AddColumn("DATE_BILL", "Дата счета", 130);
    bills.AddColumn("NOMBER_BILL", "Номер счета", 120);
    bills.AddColumn("SUMMA_BILL", "Сумма", 100);
    auto& services = Grid->AddLevel(SourceOf(*this, "dsServices"), "NID", "ID_BILL");
    services.AddColumn("ID_SERVICE_CODE_FULL", "Код", 90);
    services.AddColumn("NAmeServices", "Наименование услуги", 300);
    services.AddColumn("SERVICE_COUNT", "Количество", 90);
    services.AddColumn("PREAL", "Стоимость услуг, руб", 140);
    cxButton1->OnClick = [this](vcl::TObject*) { LoadJournal(); };
    cxButton2->OnClick = [this](vcl::TObject*) { PrintReport(); };
}

// the grid goes before the data sources of its levels
Tfr_ambul::~Tfr_ambul() {
    delete Grid;
}

void Tfr_ambul::LoadDoctors() {
    OpenMade(*cltrumtum, "select * from mkuser order by NAMEDOC");
    cbDoctor->Clear();
    cbDoctor->AddItem("(не указали)", std::any());
    for (cltrumtum->First(); !cltrumtum->Eof(); cltrumtum->Next()) {
        const data::TField& key = cltrumtum->FieldByName("IDDoctor");
        cbDoctor->AddItem(cltrumtum->FieldByName("NameDoc").AsString(),
                          key.IsNull() ? std::any() : std::any(key.AsInteger()));
    }
    cbDoctor->SetItemIndex(0);
}

bool Tfr_ambul::ChosenDoctor(int& doctor) const {
    const int index = cbDoctor->ItemIndex();
    if (index < 0) return false;
    const std::any& key = cbDoctor->Items().Objects(index);
    if (!key.has_value()) return false;
    doctor = std::any_cast<int>(key);
    return true;
}

std::string Tfr_ambul::DocumentCondition() const {
    int doctor = 0;
    const std::string who = ChosenDoctor(doctor) ? "A.IDDoctor = " + std::to_string(doctor) : "A.IDDoctor IS NULL";
    return who + " AND A.DatDoc BETWEEN " + SQLDateBegin(deBegin->Date()) + " AND " + SQLDateEnd(deEnd->Date());
}

void Tfr_ambul::LoadJournal() {
    const std::string condition = DocumentCondition();
    const std::string periodDocuments = "(SELECT A.DOCUM_CODE FROM HH_HISTORY_DOCUMENTS A WHERE " + condition + ")";
    OpenMade(*clavvvwer, "SELECT C.HH_DOC_NAME AS DOCTYPE, dbo.fn_getPETInfo(A.IDKart_P) AS PET, A.* "
                         "FROM HH_HISTORY_DOCUMENTS A LEFT JOIN HH_DOC_CODES C ON C.HH_DOC_CODE = A.HH_DOC_CODE "
                         "WHERE " + condition + " ORDER BY A.DatDoc");
    OpenMade(*clbbilsdf, "SELECT B.* FROM AA_B_BILL B WHERE B.docum_code IN " + periodDocuments);
    OpenMade(*clListServicesSD,
             "SELECT NEWID() AS NID, B.ID_BILL, S.ID_SVC_SERVICES AS ID_SERVICE, V.CodeServicesFull AS "
             "ID_SERVICE_CODE_FULL, ISNULL(V.NameServices, V.NAME_SERVICE) AS NAmeServices, S.SERVICE_COUNT, S.PREAL, "
             "B.docum_code AS DOCUM_CODE FROM AA_B_BILL B INNER JOIN AA_AA_CLIENT_SERVICE S ON S.IDBILL = B.ID_BILL "
             "LEFT JOIN SVC_Services V ON V.ID_SVC_SERVICES = S.ID_SVC_SERVICES WHERE B.docum_code IN " +
                 periodDocuments);
    Grid->Refresh();
}

void Tfr_ambul::PrintReport() {
    int doctor = 0;
    if (!ChosenDoctor(doctor)) return;
    PrintUniversalReport(RemoteServer, kReport, 1, doctor, deBegin->Date(), deEnd->Date());
}

// ---- makers

namespace {

template <typename F> vcl::TControl* Placed(F* frame, const TFrameContext& c) {
    frame->RemoteServer = c.Server;
    return frame;
}

template <typename F> void PeriodFrom(F* frame, const TFrameContext& c) {
    if (c.PeriodBegin != 0) frame->SetPeriod(rtl::TDateTime(c.PeriodBegin), rtl::TDateTime(c.PeriodEnd));
}

const bool gridStatisticsRegistered = [] {
    RegisterFrameMaker(kStatisticsFamily, "Tfr_globalddd", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_globalddd(&parent);
        Placed(f, c);
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_actions", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_actions(&parent);
        Placed(f, c);
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_ambul", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_ambul(&parent);
        Placed(f, c);
        f->LoadDoctors();
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_jurnalMaterialov", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_jurnalMaterialov(&parent);
        return Placed(f, c); // nothing loaded
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_diagonvids", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_diagonvids(&parent);
        Placed(f, c);
        PeriodFrom(f, c);
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_dinnaprav", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_dinnaprav(&parent);
        Placed(f, c);
        PeriodFrom(f, c);
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_uchCalls", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_uchCalls(&parent); // its own period
        Placed(f, c);
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    return true;
}();

} // namespace

} // namespace common
