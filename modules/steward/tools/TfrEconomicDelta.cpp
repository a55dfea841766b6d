#include "modules/steward/tools/TfrEconomicDelta.h"

#include "common/entry/FrameMakers.h"
#include "common/statistics/StatisticsFamily.h"
#include "common/statistics/StatisticsPictures.h"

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
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

#include <any>
#include <cctype>
#include <exception>
#include <filesystem>

namespace steward {

namespace {

data::TClientDataSet* DataSetOf(vcl::TComponent& owner, const std::string& name) {
    return &vcl::FindAs<vcl::TClientDataSetComponent>(owner, name)->DataSet();
}

void OpenOn(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& provider,
            const std::string& sql) {
    ds.Close();
    ds.SetRemoteServer(server);
    ds.SetProviderName(provider);
    ds.SetCommandText(sql);
    ds.Open();
}

// An identifier in brackets, closing brackets doubled.
std::string Bracketed(const std::string& name) {
    return "[" + rtl::StringReplace(name, "]", "]]", rtl::rfReplaceAll) + "]";
}

// The parts of a name as typed: "dbo.X", "[dbo].[X]" or "X" (brackets taken off; empty on a malformed name).
std::vector<std::string> NameParts(const std::string& typed) {
    std::vector<std::string> parts;
    std::string part;
    std::size_t i = 0;
    const std::string s = rtl::Trim(typed);
    if (s.empty()) return {};
    while (i <= s.size()) {
        if (i < s.size() && s[i] == '[') {
            ++i;
            for (;;) {
                if (i >= s.size()) return {};
                if (s[i] == ']') {
                    if (i + 1 < s.size() && s[i + 1] == ']') {
                        part += ']';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                part += s[i++];
            }
        } else {
            while (i < s.size() && s[i] != '.') part += s[i++];
        }
        if (i < s.size() && s[i] != '.') return {};
        parts.push_back(part);
        part.clear();
        if (i >= s.size()) break;
        ++i; // the dot
        if (i >= s.size()) return {};
    }
    return parts;
}

// A comma-separated list of whole numbers as the literals of an IN list; false for an entry that is none.
bool WholeNumbers(const std::string& typed, std::string& list) {
    list.clear();
    if (rtl::Trim(typed).empty()) return true;
    std::string item;
    auto flush = [&]() {
        const std::string t = rtl::Trim(item);
        if (t.empty() || t.size() > 9) return false;
        for (char c : t)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        list += (list.empty() ? "" : ",") + std::to_string(std::stoi(t));
        item.clear();
        return true;
    };
    for (char c : typed) {
        if (c == ',') {
            if (!flush()) return false;
        } else {
            item += c;
        }
    }
    return flush();
}

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

} // namespace

// ---- the screen

TfrEconomicDelta::TfrEconomicDelta(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "TfrEconomicDelta.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    RzRadioButton1 = vcl::FindAs<vcl::TRadioButton>(*this, "RzRadioButton1");
    RzRadioButton2 = vcl::FindAs<vcl::TRadioButton>(*this, "RzRadioButton2");
    RzRadioButton3 = vcl::FindAs<vcl::TRadioButton>(*this, "RzRadioButton3");
    gbYears = vcl::FindAs<vcl::TGroupBox>(*this, "gbYears");
    edYears = vcl::FindAs<vcl::TEdit>(*this, "edYears");
    edMonthYear = vcl::FindAs<vcl::TEdit>(*this, "edMonthYear");
    edDayYear = vcl::FindAs<vcl::TEdit>(*this, "edDayYear");
    edDayMonth = vcl::FindAs<vcl::TEdit>(*this, "edDayMonth");
    RzRB_NOCliniks = vcl::FindAs<vcl::TRadioButton>(*this, "RzRB_NOCliniks");
    RzRB_YesCliniks = vcl::FindAs<vcl::TRadioButton>(*this, "RzRB_YesCliniks");
    clbClinics = vcl::FindAs<vcl::TCheckListBox>(*this, "clbClinics");
    RzRB_NoDoctors = vcl::FindAs<vcl::TRadioButton>(*this, "RzRB_NoDoctors");
    RzRB_YesDoctors = vcl::FindAs<vcl::TRadioButton>(*this, "RzRB_YesDoctors");
    clbDoctors = vcl::FindAs<vcl::TCheckListBox>(*this, "clbDoctors");
    gridIndicators = vcl::FindAs<vcl::TDBGridEh>(*this, "gridIndicators");
    memoSQLPOK = vcl::FindAs<vcl::TDBMemo>(*this, "memoSQLPOK");
    BtnSave = vcl::FindAs<vcl::TButton>(*this, "BtnSave");
    BtnOpen = vcl::FindAs<vcl::TButton>(*this, "BtnOpen");
    rbPie = vcl::FindAs<vcl::TRadioButton>(*this, "rbPie");
    rbLine = vcl::FindAs<vcl::TRadioButton>(*this, "rbLine");
    rbBar = vcl::FindAs<vcl::TRadioButton>(*this, "rbBar");
    cbLegend = vcl::FindAs<vcl::TCheckBox>(*this, "cbLegend");
    cbDateX = vcl::FindAs<vcl::TCheckBox>(*this, "cbDateX");
    RzToolButton1 = vcl::FindAs<vcl::TToolButton>(*this, "RzToolButton1");
    RzToolButton2 = vcl::FindAs<vcl::TToolButton>(*this, "RzToolButton2");
    RzToolButton3 = vcl::FindAs<vcl::TToolButton>(*this, "RzToolButton3");
    RzToolButton4 = vcl::FindAs<vcl::TToolButton>(*this, "RzToolButton4");
    BtnChangeOptions = vcl::FindAs<vcl::TToolButton>(*this, "BtnChangeOptions");
    pcResult = vcl::FindAs<vcl::TPageControl>(*this, "pcResult");
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    gridTable = vcl::FindAs<vcl::TDBGridEh>(*this, "gridTable");
    memoSQL = vcl::FindAs<vcl::TMemo>(*this, "memoSQL");
    reDescription = vcl::FindAs<vcl::TRichEdit>(*this, "reDescription");
    clLPOK = DataSetOf(*this, "clLPOK");
    clExe = DataSetOf(*this, "clExe");
    clClinics = DataSetOf(*this, "clClinics");
    clDoctors = DataSetOf(*this, "clDoctors");
    Chart->SetView3D(false);

    for (auto* rb : {RzRadioButton1, RzRadioButton2, RzRadioButton3, RzRB_NOCliniks, RzRB_YesCliniks, RzRB_NoDoctors,
                     RzRB_YesDoctors})
        rb->OnClick = [this](vcl::TObject*) { RadioChanged(); };
    RzToolButton1->OnClick = [this](vcl::TObject*) { BuildChart(); };
    RzToolButton2->OnClick = [this](vcl::TObject*) { RunPane(); };
    RzToolButton3->OnClick = [this](vcl::TObject*) { BuildTestQuery(); };
    BtnChangeOptions->OnClick = [this](vcl::TObject*) { Chart->SetLegendVisible(!Chart->LegendVisible()); };
    BtnSave->OnClick = [this](vcl::TObject*) { ExportIndicators(); };
    BtnOpen->OnClick = [this](vcl::TObject*) { ImportIndicators(); };
    clLPOK->AfterPost = [this](data::TDataSet&) { SaveIndicatorRow(); };
    SetDefaults();
}

TfrEconomicDelta::~TfrEconomicDelta() = default;

void TfrEconomicDelta::SetDefaults() {
    RzRadioButton1->SetChecked(true);
    RzRB_NOCliniks->SetChecked(true);
    RzRB_NoDoctors->SetChecked(true);
    RadioChanged();
}

void TfrEconomicDelta::RadioChanged() {
    gbYears->SetEnabled(RzRadioButton1->Checked());
    edYears->SetEnabled(RzRadioButton1->Checked());
    edMonthYear->SetEnabled(RzRadioButton2->Checked());
    edDayYear->SetEnabled(RzRadioButton3->Checked());
    edDayMonth->SetEnabled(RzRadioButton3->Checked());
    clbClinics->SetEnabled(RzRB_YesCliniks->Checked());
    clbDoctors->SetEnabled(RzRB_YesDoctors->Checked());
}

void TfrEconomicDelta::LoadLists() {
    OpenOn(*clClinics, RemoteServer, "dsclExe", "SELECT * FROM listfilials");
    ChartListItems(*clbClinics, 1);
    OpenOn(*clDoctors, RemoteServer, "dsclExe", "SELECT IDDoctor, NameDoc FROM mkuser");
    ChartListItems(*clbDoctors, 2);
    OpenOn(*clLPOK, RemoteServer, "dsclLPOK", "SELECT * FROM AA_ADM_POKAS");
}

void TfrEconomicDelta::ChartListItems(vcl::TCheckListBox& list, int kind) {
    data::TClientDataSet& ds = kind == 1 ? *clClinics : *clDoctors;
    const char* key = kind == 1 ? "idfilial" : "IDDoctor";
    const char* text = kind == 1 ? "nameFilial" : "NameDoc";
    list.Clear();
    if (!ds.Active()) return;
    for (ds.First(); !ds.Eof(); ds.Next())
        list.AddItem(ds.FieldByName(text).AsString(), std::any(common::StatLiteral(ds.FieldByName(key))));
}

void TfrEconomicDelta::SaveIndicatorRow() {
    if (saving_) return;
    saving_ = true;
    try {
        if (clLPOK->ApplyUpdates(-1) > 0) clLPOK->UndoLastChange(true);
    } catch (const std::exception&) {
        clLPOK->UndoLastChange(true); // the posted edit cancelled
    }
    saving_ = false;
}

bool TfrEconomicDelta::Refuse(const std::string& why) {
    const std::string name = clLPOK->Active() ? clLPOK->FieldByName("NAMEPOK").AsString() : std::string();
    vcl::MessageDlg("Показатель \"" + name + "\" не построен: " + why, vcl::mtError, vcl::mbOK);
    return false;
}

std::optional<IndicatorRecipe> TfrEconomicDelta::CheckedRecipe() {
    if (!clLPOK->Active() || clLPOK->IsEmpty()) return std::nullopt;
    const std::string query = clLPOK->FieldByName("NAMEQUERY").AsString();
    const std::vector<std::string> parts = NameParts(query);
    const std::string notSource = "источник \"" + query + "\" не является таблицей или представлением базы данных";
    if (parts.empty() || parts.size() > 2) {
        Refuse(notSource);
        return std::nullopt;
    }
    data::TClientDataSet catalog;
    std::string where = "TABLE_NAME = " + rtl::QuotedStr(parts.back());
    if (parts.size() == 2) where += " AND TABLE_SCHEMA = " + rtl::QuotedStr(parts.front());
    OpenOn(catalog, RemoteServer, "dsclExe",
           "SELECT TABLE_SCHEMA, TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE " + where +
               " ORDER BY CASE WHEN TABLE_SCHEMA = 'dbo' THEN 0 ELSE 1 END");
    if (catalog.IsEmpty()) {
        Refuse(notSource);
        return std::nullopt;
    }
    const std::string schema = catalog.FieldByName("TABLE_SCHEMA").AsString();
    const std::string table = catalog.FieldByName("TABLE_NAME").AsString();
    OpenOn(catalog, RemoteServer, "dsclExe",
           "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = " + rtl::QuotedStr(schema) +
               " AND TABLE_NAME = " + rtl::QuotedStr(table));
    std::vector<std::string> columns;
    for (catalog.First(); !catalog.Eof(); catalog.Next()) columns.push_back(catalog.FieldByName("COLUMN_NAME").AsString());
    // the catalog's spelling of a column, empty when the source has none of that name
    auto column = [&](const std::string& name) -> std::string {
        for (const auto& c : columns)
            if (rtl::AnsiSameText(c, name)) return c;
        return {};
    };
    IndicatorRecipe recipe;
    recipe.Source = Bracketed(schema) + "." + Bracketed(table);
    const struct {
        const char* field;
        const char* what;
        std::string* out;
    } fields[] = {{"NF_DATA", "поле даты", &recipe.Date},
                  {"NF_CLINIK", "поле клиники", &recipe.Clinic},
                  {"NF_DOCTOR", "поле кода врача", &recipe.Doctor}};
    for (const auto& f : fields) {
        const std::string typed = rtl::Trim(clLPOK->FieldByName(f.field).AsString());
        const std::vector<std::string> name = NameParts(typed);
        if (typed.empty() && f.out != &recipe.Date) continue; // a recipe without that breakdown
        const std::string found = name.size() == 1 ? column(name[0]) : std::string();
        if (found.empty()) {
            Refuse(std::string(f.what) + " \"" + typed + "\" не является столбцом источника \"" + query + "\"");
            return std::nullopt;
        }
        *f.out = Bracketed(found);
    }
    // the sum: columns of the source, numbers, + - * / % and parentheses
    const std::string sum = clLPOK->FieldByName("NF_SUMM").AsString();
    const std::string notSum = "сумма по полю \"" + sum + "\" должна быть арифметическим выражением из столбцов "
                               "источника и чисел";
    int depth = 0;
    bool operand = false;
    for (std::size_t i = 0; i < sum.size();) {
        const unsigned char c = static_cast<unsigned char>(sum[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < sum.size() && std::isdigit(static_cast<unsigned char>(sum[i + 1])))) {
            std::size_t j = i;
            bool dot = false;
            while (j < sum.size() && (std::isdigit(static_cast<unsigned char>(sum[j])) || (sum[j] == '.' && !dot))) {
                if (sum[j] == '.') dot = true;
                ++j;
            }
            if (operand || (j < sum.size() && IsNameChar(static_cast<unsigned char>(sum[j])))) {
                Refuse(notSum);
                return std::nullopt;
            }
            recipe.Sum += sum.substr(i, j - i);
            operand = true;
            i = j;
        } else if (c == '[' || IsNameStart(c)) {
            std::string name;
            std::size_t j = i;
            if (c == '[') {
                const std::size_t close = sum.find(']', i);
                if (close == std::string::npos) {
                    Refuse(notSum);
                    return std::nullopt;
                }
                name = sum.substr(i + 1, close - i - 1);
                j = close + 1;
            } else {
                while (j < sum.size() && IsNameChar(static_cast<unsigned char>(sum[j]))) ++j;
                name = sum.substr(i, j - i);
            }
            const std::string found = column(name);
            if (found.empty() || operand) {
                Refuse(notSum);
                return std::nullopt;
            }
            recipe.Sum += Bracketed(found);
            operand = true;
            i = j;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%') {
            if (!operand && c != '-' && c != '+') {
                Refuse(notSum);
                return std::nullopt;
            }
            recipe.Sum += static_cast<char>(c);
            operand = false;
            ++i;
        } else if (c == '(') {
            if (operand) {
                Refuse(notSum);
                return std::nullopt;
            }
            ++depth;
            recipe.Sum += '(';
            ++i;
        } else if (c == ')') {
            if (!operand || --depth < 0) {
                Refuse(notSum);
                return std::nullopt;
            }
            recipe.Sum += ')';
            ++i;
        } else {
            Refuse(notSum);
            return std::nullopt;
        }
    }
    if (depth != 0 || !operand) {
        Refuse(notSum);
        return std::nullopt;
    }
    return recipe;
}

bool TfrEconomicDelta::BuildDateTerms(const std::string& F, std::string& group, std::string& filter) {
    group.clear();
    filter.clear();
    auto list = [](const vcl::TEdit& edit, const char* what, std::string& out) {
        if (WholeNumbers(edit.Text(), out)) return true;
        vcl::MessageDlg(std::string(what) + " \"" + edit.Text() + "\" указан неверно: укажите целые числа через запятую",
                        vcl::mtError, vcl::mbOK);
        return false;
    };
    std::string years, months;
    // the first day of the month and the day itself, whatever the session's date format (a text
    // "2024.3.01" cast to a date reads as the 3rd of January under the Russian format)
    const std::string firstOfMonth = "DATEADD(MONTH, DATEDIFF(MONTH, 0, " + F + "), 0)";
    const std::string day = "DATEADD(DAY, DATEDIFF(DAY, 0, " + F + "), 0)";
    if (RzRadioButton1->Checked()) {
        if (!list(*edYears, "Список лет", years)) return false;
        group = "YEAR(" + F + ")";
        if (!years.empty()) filter = "YEAR(" + F + ")" + " IN (" + years + ")";
    } else if (RzRadioButton2->Checked()) {
        if (!list(*edMonthYear, "Год", years)) return false;
        group = firstOfMonth;
        if (!years.empty()) filter = "YEAR(" + F + ") IN (" + years + ")";
    } else {
        if (!list(*edDayYear, "Год", years) || !list(*edDayMonth, "Месяц", months)) return false;
        group = day;
        if (!years.empty()) filter = "YEAR(" + F + ") IN (" + years + ")";
        if (!months.empty()) filter += (filter.empty() ? "" : " AND ") + std::string("MONTH(") + F + ") IN (" + months + ")";
    }
    return true;
}

std::string TfrEconomicDelta::BuildIndicatorQuery(const IndicatorRecipe& r, const std::string& G, const std::string& D,
                                                  const std::string& C, const std::string& R) {
    const std::string indent = "     ";
    std::vector<std::string> lines = {"SELECT  ", indent + G + " AS DTT", indent + ", SUM(" + r.Sum + ") AS SUMM",
                                      " FROM " + r.Source};
    const std::string doctorTerm = indent + r.Doctor + " IN (" + R + ")";
    const std::string clinicTerm = indent + r.Clinic + " IN (" + C + ")";
    if (!D.empty()) {
        lines.push_back("WHERE");
        lines.push_back(indent + D);
        if (!R.empty()) {
            lines.push_back(" AND ");
            lines.push_back(doctorTerm);
        }
        if (!C.empty()) {
            lines.push_back(" AND ");
            lines.push_back(clinicTerm);
        }
    } else if (!C.empty() || !R.empty()) {
        lines.push_back(" WHERE ");
        if (!R.empty()) lines.push_back(doctorTerm);
        if (!R.empty() && !C.empty()) lines.push_back(" AND ");
        if (!C.empty()) lines.push_back(clinicTerm);
    }
    lines.push_back("GROUP BY ");
    lines.push_back(indent + G);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

chart::TSeriesKind TfrEconomicDelta::ChosenKind() const {
    if (rbPie->Checked()) return chart::TSeriesKind::Pie;
    if (rbLine->Checked()) return chart::TSeriesKind::Line;
    return chart::TSeriesKind::Bar; // no kind ticked draws bars
}

void TfrEconomicDelta::BuildChart() {
    std::vector<int> clinics, doctors;
    if (RzRB_YesCliniks->Checked())
        for (int i = 0; i < clbClinics->Items().Count(); ++i)
            if (clbClinics->Checked(i)) clinics.push_back(i);
    if (RzRB_YesDoctors->Checked())
        for (int i = 0; i < clbDoctors->Items().Count(); ++i)
            if (clbDoctors->Checked(i)) doctors.push_back(i);
    if (!clinics.empty() && !doctors.empty()) return; // a combined breakdown is not offered
    auto recipe = CheckedRecipe();
    if (!recipe) return;
    std::string group, filter;
    if (!BuildDateTerms(recipe->Date, group, filter)) return;
    const chart::TSeriesKind kind = ChosenKind();
    auto key = [](const vcl::TCheckListBox& list, int i) { return std::any_cast<std::string>(list.Items().Objects(i)); };
    if (clinics.empty() && doctors.empty()) {
        ClearSeries();
        AddSeries(kind, BuildIndicatorQuery(*recipe, group, filter, {}, {}), "Без имени");
    } else if (!clinics.empty()) {
        if (recipe->Clinic.empty()) {
            Refuse("поле клиники не указано");
            return;
        }
        ClearSeries();
        for (int i : clinics)
            AddSeries(kind, BuildIndicatorQuery(*recipe, group, filter, key(*clbClinics, i), {}),
                      clbClinics->Items().Strings(i));
    } else {
        if (recipe->Doctor.empty()) {
            Refuse("поле кода врача не указано");
            return;
        }
        ClearSeries();
        for (int i : doctors)
            AddSeries(kind, BuildIndicatorQuery(*recipe, group, filter, {}, key(*clbDoctors, i)),
                      clbDoctors->Items().Strings(i));
    }
}

void TfrEconomicDelta::AddSeries(chart::TSeriesKind kind, const std::string& query, const std::string& title) {
    Chart->SetTitle(clLPOK->FieldByName("NAMEPOK").AsString());
    ++counter_;
    const std::string name = "graf" + std::to_string(counter_);
    Chart->SetLegendVisible(cbLegend->Checked());
    Chart->SetBottomAxisDateTime(cbDateX->Checked());
    memoSQL->Lines().SetText(query);
    try {
        OpenOn(*clExe, RemoteServer, "dsclExe", query);
    } catch (const std::exception&) {
        vcl::MessageDlg("Не ОТкрылись!", vcl::mtError, vcl::mbOK);
        return; // the series stays off the chart
    }
    if (kind == chart::TSeriesKind::Line && clExe->RecordCount() == 1) return;
    chart::TChartSeries* series = Chart->AddSeries(kind, title);
    names_.emplace_back(series, name);
    if (kind == chart::TSeriesKind::Line) series->SetPointerVisible(true);
    for (clExe->First(); !clExe->Eof(); clExe->Next()) {
        const data::TField& x = clExe->FieldByName("DTT");
        const double xv = x.DataType() == data::TFieldType::ftDateTime || x.DataType() == data::TFieldType::ftDate
                              ? x.AsDateTimeValue()
                              : x.AsFloat();
        series->AddXY(xv, clExe->FieldByName("SUMM").AsFloat(), {}, series->SeriesColor());
    }
}

std::string TfrEconomicDelta::SeriesName(const chart::TChartSeries* series) const {
    for (const auto& [s, name] : names_)
        if (s == series) return name;
    return {};
}

void TfrEconomicDelta::ClearSeries() {
    names_.clear();
    while (Chart->SeriesCount() > 0) {
        try {
            Chart->RemoveSeries(Chart->Series(Chart->SeriesCount() - 1));
        } catch (const std::exception&) {
            Chart->RemoveAllSeries();
        }
    }
}

void TfrEconomicDelta::BuildTestQuery() {
    auto recipe = CheckedRecipe();
    if (!recipe) return;
    std::string group, filter;
    if (!BuildDateTerms(recipe->Date, group, filter)) return;
    reDescription->Lines().Clear();
    reDescription->Lines().Add("РЕЗУЛЬТАТ ФОРМИРОВАНИЯ ДАННЫХ");
    reDescription->Lines().Add("Тема запроса:" + clLPOK->FieldByName("NAMEPOK").AsString());
    memoSQL->Lines().SetText(BuildIndicatorQuery(*recipe, group, filter, {}, {}));
}

void TfrEconomicDelta::RunPane() {
    OpenOn(*clExe, RemoteServer, "dsclExe", memoSQL->Lines().Text());
    pcResult->SetActivePageIndex(1);
}

void TfrEconomicDelta::ExportIndicators() {
    Tfr_Export dialog(nullptr);
    dialog.SetMode(1);
    dialog.RemoteServer = RemoteServer;
    dialog.LoadIndicators();
    dialog.ShowModal();
}

void TfrEconomicDelta::ImportIndicators() {
    {
        Tfr_Export dialog(nullptr);
        dialog.SetMode(2);
        dialog.RemoteServer = RemoteServer;
        dialog.OpenFile();
        dialog.ShowModal();
    }
    OpenOn(*clLPOK, RemoteServer, "dsclLPOK", "SELECT * FROM AA_ADM_POKAS");
}

// ---- the export and import dialog

Tfr_Export::Tfr_Export(vcl::TComponent* owner) : vcl::TForm(owner) {
    vcl::ReadFormFile(*this, "Tfr_Export.vfm");
    clbIndicators = vcl::FindAs<vcl::TCheckListBox>(*this, "clbIndicators");
    btnRun = vcl::FindAs<vcl::TButton>(*this, "btnRun");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    common::AddStatPictures(*ImageList1, {common::TStatPicture::Export, common::TStatPicture::Import});
    clFile = DataSetOf(*this, "clFile");
    DoCreate();
}

Tfr_Export::~Tfr_Export() = default;

void Tfr_Export::SetMode(int mode) {
    mode_ = mode;
    common::SetFormIcon(*this, *ImageList1, mode == 1 ? 0 : 1);
    if (mode == 1) {
        SetCaption("Экспорт данных");
        btnRun->SetCaption("Выгрузить");
        btnRun->OnClick = [this](vcl::TObject*) { ExportChecked(); };
    } else {
        SetCaption("Импорт данных");
        btnRun->SetCaption("Загрузить");
        btnRun->OnClick = [this](vcl::TObject*) { ImportChecked(); };
    }
}

void Tfr_Export::LoadIndicators() {
    data::TClientDataSet list;
    OpenOn(list, RemoteServer, "dsclLPOK", "SELECT * FROM AA_ADM_POKAS");
    clbIndicators->Clear();
    for (list.First(); !list.Eof(); list.Next())
        clbIndicators->AddItem(list.FieldByName("NAMEPOK").AsString(), std::any(list.FieldByName("IDPOK").AsInteger()));
}

void Tfr_Export::OpenFile() {
    vcl::TOpenDialog dialog(this);
    dialog.SetFilter("Показатели (*.xml)|*.xml|Все файлы|*.*");
    if (!dialog.Execute()) return;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(dialog.FileName()), ec)) return;
    clFile->LoadFromFile(dialog.FileName());
    clbIndicators->Clear();
    for (clFile->First(); !clFile->Eof(); clFile->Next())
        clbIndicators->AddItem(clFile->FieldByName("NAMEPOK").AsString(),
                               std::any(clFile->FieldByName("IDPOK").AsInteger()));
}

std::vector<int> Tfr_Export::CheckedCodes() const {
    std::vector<int> codes;
    for (int i = 0; i < clbIndicators->Items().Count(); ++i)
        if (clbIndicators->Checked(i)) codes.push_back(std::any_cast<int>(clbIndicators->Items().Objects(i)));
    return codes;
}

namespace {
std::string CodeList(const std::vector<int>& codes) {
    std::string list;
    for (int c : codes) list += (list.empty() ? "" : ",") + std::to_string(c);
    return list;
}
} // namespace

void Tfr_Export::Exec(data::TClientDataSet& ds, const std::string& sql) {
    ds.Close();
    ds.SetRemoteServer(RemoteServer);
    ds.SetProviderName("dsclLPOK");
    ds.SetCommandText(sql);
    ds.Execute();
}

void Tfr_Export::ExportChecked() {
    vcl::TSaveDialog dialog(this);
    dialog.SetFilter("Показатели (*.xml)|*.xml|Все файлы|*.*");
    dialog.SetDefaultExt("xml");
    if (!dialog.Execute()) return;
    const std::vector<int> codes = CheckedCodes();
    if (codes.empty()) return; // the dialog stays open
    data::TClientDataSet rows;
    OpenOn(rows, RemoteServer, "dsclLPOK", "SELECT * FROM AA_ADM_POKAS WHERE IDPOK IN (" + CodeList(codes) + ")");
    rows.SaveToFile(dialog.FileName());
    SetModalResult(vcl::mrOk);
}

void Tfr_Export::ImportChecked() {
    static const char* const kColumns[] = {"IDPOK",  "NAMEPOK", "SQLPOK",    "NAMEQUERY",
                                           "NF_DATA", "NF_CLINIK", "NF_DOCTOR", "NF_SUMM"};
    const std::string drop = "IF EXISTS (SELECT * FROM sys.objects WHERE object_id = "
                             "OBJECT_ID(N'[dbo].[_TEMP_AA_ADM_POKAS]') AND type in (N'U')) "
                             "DROP TABLE [dbo].[_TEMP_AA_ADM_POKAS]";
    data::TClientDataSet command;
    Exec(command, drop);
    Exec(command,
         "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[_TEMP_AA_ADM_POKAS]') AND type "
         "in (N'U'))\r\nCREATE TABLE [dbo].[_TEMP_AA_ADM_POKAS](\r\n"
         "\t[IDPOK] [int] NOT NULL,\r\n"
         "\t[NAMEPOK] [nvarchar](150) COLLATE Cyrillic_General_CI_AS NULL,\r\n"
         "\t[SQLPOK] [nvarchar](max) COLLATE Cyrillic_General_CI_AS NULL,\r\n"
         "\t[NAMEQUERY] [nvarchar](100) COLLATE Cyrillic_General_CI_AS NULL,\r\n"
         "\t[NF_DATA] [nvarchar](50) COLLATE Cyrillic_General_CI_AS NULL,\r\n"
         "\t[NF_CLINIK] [nvarchar](50) COLLATE Cyrillic_General_CI_AS NULL,\r\n"
         "\t[NF_DOCTOR] [nvarchar](50) COLLATE Cyrillic_General_CI_AS NULL,\r\n"
         "\t[NF_SUMM] [nvarchar](100) COLLATE Cyrillic_General_CI_AS NULL,\r\n"
         " CONSTRAINT [PK__TEMP_AA_ADM_POKAS] PRIMARY KEY CLUSTERED \r\n([IDPOK] ASC) ON [PRIMARY]\r\n"
         ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]");
    data::TClientDataSet work;
    OpenOn(work, RemoteServer, "dsclLPOK", "SELECT * FROM [_TEMP_AA_ADM_POKAS]");
    for (clFile->First(); !clFile->Eof(); clFile->Next()) {
        work.Append();
        for (const char* column : kColumns) work.FieldByName(column).SetAsVariant(clFile->FieldByName(column).AsVariant());
        work.Post();
        if (work.ApplyUpdates(0) > 0) work.UndoLastChange(true); // a refused row: the next follows
    }
    const std::vector<int> codes = CheckedCodes();
    if (!codes.empty()) {
        std::string columns;
        for (const char* column : kColumns) columns += std::string(columns.empty() ? "" : ", ") + column;
        Exec(command, "DELETE FROM AA_ADM_POKAS WHERE IDPOK IN (" + CodeList(codes) + ")");
        Exec(command, "INSERT INTO AA_ADM_POKAS (" + columns + ") SELECT " + columns +
                          " FROM [_TEMP_AA_ADM_POKAS] WHERE IDPOK IN (" + CodeList(codes) + ")");
    }
    Exec(command, drop);
    SetModalResult(vcl::mrOk);
}

// ---- the maker

void RegisterEconomicIndicators() {
    common::RegisterFrameMaker("steward", "TfrEconomicDelta", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* f = new TfrEconomicDelta(&parent);
        f->RemoteServer = c.Server;
        f->LoadLists();
        return static_cast<vcl::TControl*>(f);
    });
}

namespace {
const bool economicRegistered = [] {
    RegisterEconomicIndicators();
    return true;
}();
} // namespace

} // namespace steward
