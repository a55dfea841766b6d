// The inventory list as a spreadsheet (InventoryList.h).

#include "modules/storeroom/inventory/InventoryList.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "os/TRegistry.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"

#include <vector>

namespace storeroom {

using common::TmySQL_Work;

namespace {

// Turns one inventory into a filled spreadsheet. The positions are read through the SQL worker
// before the spreadsheet program is started, then the workbook is built by late-bound automation
// and shown as the last step. Automation calls give back variants, and the ones used as objects go
// through Obj, which raises an error for a variant that holds no such object, so a wrong answer
// stops the work there and not at a later null pointer.
com::DispatchPtr Obj(const rtl::Variant& v) {
    auto d = std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
    if (!d) throw rtl::EVariantError("Variant does not reference an automation object");
    return d;
}

// Gives an empty string when the registry key or its value is absent, and the caller takes that as
// having no template. With the folder "C:\T" the result is "C:\T\storeroom_inventar.xlt".
std::string TemplatePath() {
    os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly("SOFTWARE\\CORVALT\\MAIN")) return {};
    const std::string folder = registry.ReadString("TEMP_PATH");
    return folder.empty() ? std::string() : folder + "\\storeroom_inventar.xlt";
}

} // namespace

void PrintInventoryList(remote::TCustomRemoteServer* server, const std::string& idinventar) {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(server);
    data::TClientDataSet rows;
    work.OpenQuery(TmySQL_Work::Lines(
                       {"declare @idinventar uniqueidentifier;", "set @idinventar=" + TmySQL_Work::Quoted(idinventar) + ";",
                        "select ISNULL(m.NameMaterial, m.NAME_MATERIAL) AS NAmeMAterial, g.NameMaterial AS GROUPNAME, "
                        "e.N_EDISM AS N_E, p.CMAX, p.CREAL",
                        "from dbo.AA_D_INVENTARMAT p",
                        "left join dbo.SVC_MATERIALS m on m.ID_SVC_MATERIALS = p.ID_SVC_MATERIALS",
                        "left join dbo.SVC_MATERIALS g on g.ID_SVC_MATERIALS = m.ID_SVC_MATERIALS_P",
                        "left join dbo.AA_D_EDISMLIST e on e.ID_E = p.ID_E_P",
                        "where p.idinventar = @idinventar",
                        "order by g.NameMaterial, ISNULL(m.NameMaterial, m.NAME_MATERIAL)"}),
                   "clRsQuSee", rows);
    work.ShowErrors();
    // Without an opened dataset the spreadsheet program is not started. An open dataset with no
    // rows goes on and gives a workbook with only the title and the time.
    if (!rows.Active()) return;

    auto excel = com::CreateOleObject("Excel.Application");
    // Events are off before the template is loaded, so event handlers in a workbook do not run
    // while it is being filled.
    excel->Put("EnableEvents", false);
    com::DispatchPtr book;
    try {
        const std::string file = TemplatePath();
        if (!file.empty() && os::FileExists(file))
            book = Obj(Obj(excel->Get("Workbooks"))->Call("Add", {file}));
    } catch (const std::exception&) {
        // A template that fails to load is handled like a missing one: the null pointer sends
        // control to the empty workbook below.
        book.reset();
    }
    if (!book) book = Obj(Obj(excel->Get("Workbooks"))->Call("Add"));

    // The columns follow the select list, five of them, so a change of that list moves the sheet's
    // columns too.
    const int columns = rows.FieldCount();
    std::vector<rtl::Variant> records;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        std::vector<rtl::Variant> record;
        for (int c = 0; c < columns; ++c) {
            // Each value has its own try, so one unreadable field costs its cell and not the
            // record.
            try {
                record.push_back(rows.Fields()[c].AsVariant());
            } catch (const std::exception&) {
                record.push_back(rtl::Variant(std::string("err")));
            }
        }
        records.push_back(rtl::VarArrayOf(std::move(record)));
    }
    auto sheet = Obj(book->Get("Worksheets", {1}));
    Obj(sheet->Get("Cells", {1, 1}))->Put("Value", std::string("Инвентаризационная опись"));
    Obj(sheet->Get("Cells", {3, 1}))->Put("Value", rtl::Variant(rtl::Now()));
    if (!records.empty()) {
        try {
            // The count is taken before records is moved away in the same statement. With 3
            // records and 5 columns the range runs from row 11 to row 10 + 3 = 13, cells A11 to
            // E13.
            const int count = static_cast<int>(records.size());
            Obj(sheet->Get("Range", {sheet->Get("Cells", {11, 1}), sheet->Get("Cells", {10 + count, columns})}))
                ->Put("Value", rtl::VarArrayOf(std::move(records)));
        } catch (const std::exception&) {
            vcl::ShowMessage("Не могу вывести вариантный массив");
        }
    }
    excel->Put("Visible", true);
}

} // namespace storeroom
