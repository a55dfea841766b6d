// The statistics screens' calls of printkit.
#include "common/statistics/PrintKitCalls.h"

#include "common/entry/TModuleLibrary.h"

#include "rtl/Exception.h"
#include "rtl/TStringList.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <exception>

namespace common {

namespace {

AppHandle Handle() { return vcl::Application ? vcl::Application->Handle() : 0; }

std::string MessageOf(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

void ErrorBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtError, vcl::mbOK); }

} // namespace

bool PrintGridInExcel(vcl::TDBGridEh& grid, const std::vector<std::string>& title) {
    auto lib = TModuleLibrary::Open("printkit", false);
    if (!lib) {
        ErrorBox(kPrintKitMissing);
        return false;
    }
    auto f = lib->Function<TPRINT_GRID_IN_EXCEL>("PRINT_GRID_IN_EXCEL", false);
    if (!f) {
        ErrorBox(kGridExportMissing);
        return false;
    }
    rtl::TStringList lines;
    lines.AddStrings(title);
    try {
        f(Handle(), &grid, &lines);
    } catch (const std::exception& e) {
        ErrorBox(kGridExportFailed + MessageOf(e));
        return false;
    }
    return true;
}

void PrintUniversalReport(Server server, int report, int flag, int doctor, rtl::TDateTime begin, rtl::TDateTime end) {
    auto lib = TModuleLibrary::Open("printkit", false);
    if (!lib) return;
    auto f = lib->Function<TPrintUniversalOtchet>("PrintUniversalOtchet", false);
    if (!f) return;
    try {
        f(Handle(), server, report, flag, doctor, begin.Value(), end.Value());
    } catch (const std::exception& e) {
        vcl::ShowMessage("Exception error: " + MessageOf(e));
    }
}

} // namespace common
