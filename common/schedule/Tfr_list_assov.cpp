/*
 * Moves assistants' hours between the database, two grids and Excel, which is driven through COM
 * automation. Queries go through OpenMade, which needs RemoteServer to be assigned first.
 * LoadAssistants sets CurrentClinic to the local clinic and fills the clinic list, and
 * ChooseClinic later changes the clinic that ShowHours filters by. The loading methods all reopen
 * the same clActAsList, so the main grid shows the result of the last one, and the export uses
 * that set as its working set too.
 */
#include "common/schedule/Tfr_list_assov.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/schedule/PlacedControls.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <filesystem>

namespace common {

namespace {

// Automation calls return variants, and this takes the object out of one. It throws instead of
// returning null, so the chained calls below can use the result directly.
com::DispatchPtr Obj(const rtl::Variant& v) {
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw rtl::EVariantError("Variant does not reference an automation object");
    return d;
}

// Gives 1 March 2024 as 20240301, a form SQL Server reads independently of its language setting.
std::string Day(rtl::TDateTime dt) {
    return rtl::FormatDateTime("yyyymmdd", dt);
}

// A cell read as an integer: empty is 0; a number is rounded as the automation rounds; a text must be
// one.
int CellInteger(const rtl::Variant& v, const std::string& where) {
    if (v.IsEmpty() || v.IsNull()) return 0;
    // The mask strips flag bits such as by-reference, leaving the bare type to compare.
    const rtl::TVarType type = v.VarType() & rtl::varTypeMask;
    if (type == rtl::varOleStr || type == rtl::varString) {
        const std::string text = rtl::Trim(v.AsString());
        // A cell holding only spaces counts as empty, hence 0.
        if (text.empty()) return 0;
        std::int32_t value = 0;
        // The text " 12 " gives 12, while the text "12.5" throws with the sheet, row and column in
        // the message. A numeric cell does not come this way.
        if (!rtl::TryStrToInt(text, value)) throw rtl::Exception("Не число: " + where + " \"" + text + "\"");
        return value;
    }
    return v.AsInteger();
}

// One row to import. Hours is not zero in a stored row, because ImportHours skips such rows before
// adding them.
struct ImportRow {
    std::string sheet;
    int code = 0;
    int hours = 0;
};

// Left open at the end so that LoadClinicAssistants can append its clinic filter and sort order.
// The parentheses around the isDell test keep the "or" from swallowing the conditions joined by
// "and"; a null isDell counts as not deleted.
constexpr const char* kAssistantsOfClinic = "select IDDoctor, NameDoc from repl_mkuser  \r\n"
                                            "where idkinduser=2 \r\n"
                                            "and ((isDell=0) or (isDell is null))\r\n";

} // namespace

Tfr_list_assov::Tfr_list_assov(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_list_assov.vfm");
    FillOwner(*this, owner, 20, 30);
    using vcl::FindAs;
    btnExport = FindAs<vcl::TRzToolButton>(*this, "btnExport");
    btnImport = FindAs<vcl::TRzToolButton>(*this, "btnImport");
    lbClinicCaption = FindAs<vcl::TRzLabel>(*this, "lbClinicCaption");
    lbClinic = FindAs<vcl::TRzLabel>(*this, "lbClinic");
    lbFrom = FindAs<vcl::TRzLabel>(*this, "lbFrom");
    deBegin = FindAs<vcl::TcxDateEdit>(*this, "deBegin");
    lbTo = FindAs<vcl::TRzLabel>(*this, "lbTo");
    deEnd = FindAs<vcl::TcxDateEdit>(*this, "deEnd");
    btnClear = FindAs<vcl::TRzButton>(*this, "btnClear");
    btnShow = FindAs<vcl::TRzButton>(*this, "btnShow");
    gridAssistants = FindAs<vcl::TDBGridEh>(*this, "gridAssistants");
    memoLog = FindAs<vcl::TMemo>(*this, "memoLog");
    pnClinics = FindAs<vcl::TRzPanel>(*this, "pnClinics");
    lbClinicsTitle = FindAs<vcl::TRzLabel>(*this, "lbClinicsTitle");
    gridClinics = FindAs<vcl::TDBGridEh>(*this, "gridClinics");
    // Both dates start out empty, which makes ChooseClinic list assistants and ShowHours do
    // nothing until a period is entered.
    deBegin->Clear();
    deEnd->Clear();

    // The datasets have no owner component and are deleted in the destructor.
    clActAsList = new data::TClientDataSet();
    clLisClins = new data::TClientDataSet();
    assistants_ = std::make_unique<data::TDataSource>(clActAsList);
    clinics_ = std::make_unique<data::TDataSource>(clLisClins);
    gridAssistants->SetDataSource(assistants_.get());
    gridClinics->SetDataSource(clinics_.get());

    btnClear->OnClick = [this](vcl::TObject*) { ClearPeriod(); };
    btnShow->OnClick = [this](vcl::TObject*) { ShowHours(); };
    btnExport->OnClick = [this](vcl::TObject*) { ExportWorkbook(); };
    btnImport->OnClick = [this](vcl::TObject*) { ImportHours(); };
    gridClinics->OnDblClick = [this](vcl::TObject*) { ChooseClinic(); };
    // Lets the user drag the clinic panel by its title. The label holds the mouse capture after
    // the press, so it is released first; the system command then has Windows move the panel.
    lbClinicsTitle->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton b, vcl::TShiftState, int, int) {
        if (b != vcl::mbLeft) return;
        vcl::ReleaseCapture();
        pnClinics->Perform(vcl::WM_SYSCOMMAND, vcl::SC_DRAGMOVE, 0);
    };
}

// Taken down from the outside in: the grids let go of the sources, the sources go, and only then
// the datasets they point to.
Tfr_list_assov::~Tfr_list_assov() {
    gridAssistants->SetDataSource(nullptr);
    gridClinics->SetDataSource(nullptr);
    assistants_.reset();
    clinics_.reset();
    delete clActAsList;
    delete clLisClins;
}

// The server makes a provider for the name, and the client reaches it under that name with "ds" in
// front: "claslst" becomes "dsclaslst". The set is closed first because it may still be open on
// another provider from an earlier load.
void Tfr_list_assov::OpenMade(data::TClientDataSet& ds, const std::string& name, const std::string& sql) {
    ds.Close();
    rtl::Variant answer;
    RemoteServer->AppServer()->Call("MakeProvider", {name, com::ByRef(answer)});
    ds.SetRemoteServer(RemoteServer);
    ds.SetProviderName("ds" + name);
    ds.SetCommandText(sql);
    ds.Open();
}

// Uses a dataset of its own, so the clinic list and the main grid keep their positions. A clinic
// that is not found gives an empty name.
std::string Tfr_list_assov::ClinicName(const std::string& clinic) {
    data::TClientDataSet ds;
    OpenMade(ds, "claslstw",
             "select namefilial from [dbo].[repl_fn_tab_listClinic]() where idglobal_clinic=" + rtl::QuotedStr(clinic));
    return ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString();
}

void Tfr_list_assov::Log(const std::string& line) {
    memoLog->Lines().Add(line);
}

// Resets CurrentClinic to the database's own clinic, so a clinic chosen by double-click is dropped
// here, and also by ClearPeriod, which ends in this method.
void Tfr_list_assov::LoadAssistants() {
    OpenMade(*clActAsList, "clActAsList",
             "select IDDoctor, NameDoc from mkuser  \r\nwhere idkinduser=2 \r\nand ((isDell=0) or (isDell is null))\r\n"
             "order by NameDoc ");
    data::TClientDataSet own;
    OpenMade(own, "claslst", "select dbo.getClinicID()");
    CurrentClinic = own.IsEmpty() ? std::string() : own.Fields()[0].AsString();
    lbClinic->SetCaption(ClinicName(CurrentClinic));
    OpenMade(*clLisClins, "clLisClins",
             "select namefilial, idglobal_clinic from [dbo].[repl_fn_tab_listClinic]() order by namefilial");
}

void Tfr_list_assov::ClearPeriod() {
    deBegin->Clear();
    deEnd->Clear();
    LoadAssistants();
}

// The left join keeps stored hours whose user is missing from repl_mkuser; such rows appear with
// an empty name.
void Tfr_list_assov::ShowHours() {
    if (deBegin->IsEmpty() || deEnd->IsEmpty()) return;
    OpenMade(*clActAsList, "clActAsListd",
             "select A1.*, A2.NameDoc from [dbo].[xum_count_chasov_assov] A1\r\n"
             "left join dbo.repl_mkuser A2 on  A2.idglobal_clinic=A1.idglobal_clinic and A2.IDDoctor=A1.IDDoctor \r\n"
             "where A1.idglobal_clinic=" + rtl::QuotedStr(CurrentClinic) + "\r\n" +
                 "and A1.dtbeg=" + rtl::QuotedStr(Day(deBegin->Date())) + "\r\n" +
                 " and A1.dtend=" + rtl::QuotedStr(Day(deEnd->Date())));
}

// Changes the grid and the caption but leaves CurrentClinic alone. ChooseClinic sets that itself,
// and ExportWorkbook relies on it to walk through the clinics without changing the current one.
void Tfr_list_assov::LoadClinicAssistants(const std::string& clinic) {
    OpenMade(*clActAsList, "clActAsListSd",
             std::string(kAssistantsOfClinic) + "and idglobal_clinic=" + rtl::QuotedStr(clinic) + "\r\norder by NameDoc ");
    lbClinic->SetCaption(ClinicName(clinic));
}

void Tfr_list_assov::ChooseClinic() {
    if (!clLisClins->Active() || clLisClins->IsEmpty()) return;
    const std::string clinic = clLisClins->FieldByName("idglobal_clinic").AsString();
    if (clinic.empty()) return;
    CurrentClinic = clinic;
    // ShowHours does not touch the caption, so it is set here from the list row; in the other
    // branch LoadClinicAssistants does it.
    if (!deBegin->IsEmpty() && !deEnd->IsEmpty()) {
        ShowHours();
        lbClinic->SetCaption(clLisClins->FieldByName("namefilial").AsString());
    } else {
        LoadClinicAssistants(clinic);
    }
}

void Tfr_list_assov::ExportWorkbook() {
    auto excel = com::CreateOleObject("Excel.Application");
    // Keeps Excel from stopping the automation with its own prompts.
    excel->Put("DisplayAlerts", false);
    auto book = Obj(Obj(excel->Get("Workbooks"))->Call("Add"));
    auto sheets = Obj(book->Get("Worksheets"));
    int i = 0;
    if (clLisClins->Active())
        for (clLisClins->First(); !clLisClins->Eof(); clLisClins->Next()) {
            ++i;
            // The second argument is the sheet to add after. Clinic 1 fills sheet 1 and adds sheet
            // 2, which clinic 2 then fills, so one added sheet stays blank after the last clinic.
            // The import passes over a blank sheet, as its used range ends at row 1.
            sheets->Call("Add", {rtl::Variant(), sheets->Get("Item", {i})});
            const std::string clinic = clLisClins->FieldByName("idglobal_clinic").AsString();
            const std::string name = clLisClins->FieldByName("namefilial").AsString();
            // The row number is kept across the load and set again, so that Next continues from
            // this clinic.
            const int mark = clLisClins->RecNo();
            LoadClinicAssistants(clinic);
            clLisClins->SetRecNo(mark);
            auto sheet = Obj(sheets->Get("Item", {i}));
            sheet->Put("Name", name);
            const char* titles[] = {"ID врача в клинике", "Ассистент. Фамилия Имя Отчество", "Число часов"};
            // The third column gets only its title: the hours are left for the user to enter
            // before the import.
            for (int c = 1; c <= 3; ++c) {
                auto cell = Obj(sheet->Get("Cells", {1, c}));
                cell->Put("Value", std::string(titles[c - 1]));
                auto font = Obj(cell->Get("Font"));
                font->Put("Bold", true);
                font->Put("Color", 0);
                font->Put("Size", 12);
                font->Put("Name", std::string("Times New Roman"));
            }
            // Row 1 holds the titles, so the first assistant lands in row 2, where ImportHours
            // starts reading.
            int row = 1;
            for (clActAsList->First(); !clActAsList->Eof(); clActAsList->Next()) {
                ++row;
                Obj(sheet->Get("Cells", {row, 1}))->Put("Value", clActAsList->FieldByName("IDDoctor").AsInteger());
                Obj(sheet->Get("Cells", {row, 2}))->Put("Value", clActAsList->FieldByName("NameDoc").AsString());
            }
        }
    vcl::TSaveDialog dialog(this);
    if (dialog.Execute()) {
        excel->Put("DisplayAlerts", false);
        Obj(excel->Get("ActiveWorkbook"))->Call("SaveAs", {dialog.FileName()});
    }
    // Excel is shown even when the save dialog was cancelled, leaving the filled workbook open for
    // the user.
    excel->Put("Visible", true);
}

void Tfr_list_assov::ImportHours() {
    // The period written with each row comes from the two date edits; the workbook itself does not
    // carry it.
    const rtl::TDateTime begin = deBegin->Date(), end = deEnd->Date();
    vcl::TOpenDialog dialog(this);
    if (!dialog.Execute()) return;
    const std::string file = dialog.FileName();
    if (!os::FileExists(file) && !std::filesystem::exists(std::filesystem::path(file))) return;
    auto excel = com::CreateOleObject("Excel.Application");
    excel->Put("DisplayAlerts", false);
    auto book = Obj(Obj(excel->Get("Workbooks"))->Call("Open", {file}));
    auto sheets = Obj(book->Get("Worksheets"));
    const int count = sheets->Get("Count").AsInteger();
    Log("число листов " + std::to_string(count));

    // every sheet is read before anything is written
    std::vector<ImportRow> rows;
    for (int s = 1; s <= count; ++s) {
        auto sheet = Obj(sheets->Get("Item", {s}));
        const std::string sheetName = sheet->Get("Name").AsString();
        auto used = Obj(sheet->Get("UsedRange"));
        // The used range need not begin at row 1. If it starts at row 3 and has 5 rows, the last
        // row is 3 + 5 - 1 = 7.
        const int last = used->Get("Row").AsInteger() + Obj(used->Get("Rows"))->Get("Count").AsInteger() - 1;
        for (int r = 2; r <= last; ++r) {
            const std::string where = sheetName + " " + std::to_string(r);
            const rtl::Variant code = Obj(sheet->Get("Cells", {r, 1}))->Get("Value");
            const rtl::Variant name = Obj(sheet->Get("Cells", {r, 2}))->Get("Value");
            const int hours = CellInteger(Obj(sheet->Get("Cells", {r, 3}))->Get("Value"), where + ", C");
            // Hours are checked before the code, so a row without hours is logged and skipped even
            // if its code is missing or not a number.
            if (hours == 0) {
                Log("нет данных!!! ->" + sheetName + " - " + (name.IsEmpty() || name.IsNull() ? "" : name.AsString()));
                continue;
            }
            // CellInteger would turn an empty code into 0, so a row with hours but no code is
            // stopped here.
            if (code.IsEmpty() || code.IsNull()) throw rtl::Exception("Не число: " + where + ", A");
            rows.push_back({sheetName, CellInteger(code, where + ", A"), hours});
        }
    }
    // all rows in one transaction: an error leaves nothing written
    if (!rows.empty()) {
        // With xact_abort on, a run-time error dooms the whole transaction. The catch block rolls
        // back what is open and rethrows, so the failure still reaches the caller.
        std::string batch = "set xact_abort on;\r\nbegin try\r\nbegin tran;\r\n";
        const std::string period = rtl::QuotedStr(Day(begin)) + ", " + rtl::QuotedStr(Day(end));
        // Code 17 with 40 hours for March 2024 ends in: 17, '20240301', '20240331', 40. One such
        // line is added for each row.
        for (const auto& row : rows)
            batch += "exec dbo.pr_xum_count_chasov_assov " + TmySQL_Work::QuotedN(row.sheet) + ", " +
                     std::to_string(row.code) + ", " + period + ", " + std::to_string(row.hours) + ";\r\n";
        batch += "commit tran;\r\nend try\r\nbegin catch\r\nif @@trancount > 0 rollback tran;\r\nthrow;\r\nend catch\r\n";
        data::TClientDataSet ds;
        rtl::Variant answer;
        // The same provider route as in OpenMade, but finished with Execute, because the batch is
        // run for its effect and not for rows.
        RemoteServer->AppServer()->Call("MakeProvider", {std::string("clesder"), com::ByRef(answer)});
        ds.SetRemoteServer(RemoteServer);
        ds.SetProviderName("dsclesder");
        ds.SetCommandText(batch);
        ds.Execute();
    }
    excel->Put("Visible", true);
}

} // namespace common
