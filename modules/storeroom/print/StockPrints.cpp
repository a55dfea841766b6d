// The print, export and summary commands of the stock documents grid (StockPrints.h).

#include "modules/storeroom/print/StockPrints.h"

#include "modules/storeroom/inventory/InventoryList.h"

#include "modules/storeroom/print/TQRShtrihCode.h"
#include "modules/storeroom/print/Tfr_checkVariantPrices.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/PeriodTexts.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"
#include "common/reception/Tfr_listCalls.h"
#include "common/rights/Tfr_CennikSEE.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

#include <fstream>

namespace storeroom {

namespace {

using common::TmySQL_Work;
using TPrintDocumFromStock = void (*)(common::AppHandle app, common::Text code, int printCode,
                                      common::Server server);

// Works on its own copy, so the caller's id keeps its braces. Nothing else is touched: "{AB-12}"
// becomes "AB-12", with hyphens and letter case kept.
std::string WithoutBraces(std::string id) {
    std::erase(id, '{');
    std::erase(id, '}');
    return id;
}

bool Confirmed(const std::string& question) {
    return vcl::MessageDlg(question, vcl::mtInformation, vcl::mbOKCancel) == vcl::mrOk;
}

// The first column of the batch's first row as text; empty without a row.
std::string FirstText(TStockPrintContext& c, const std::string& batch, const std::string& name) {
    // The outcome of the query is read from the error list of c.Work, so the list is checked
    // afterwards and thrown as one exception. Some callers let it pass on, ExportDocument catches
    // it and shows it.
    data::TClientDataSet ds(name);
    c.Work->OpenQuery(batch, name, ds);
    if (c.Work->ErrorCount() > 0) throw rtl::Exception(c.Work->GetErrorText());
    if (!ds.Active() || ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// The save dialog; the chosen name, or empty when cancelled.
std::string ChooseFile(const std::string& title, const std::string& filter, const std::string& ext) {
    vcl::TSaveDialog dialog(nullptr);
    if (!title.empty()) dialog.SetTitle(title);
    if (!filter.empty()) dialog.SetFilter(filter);
    if (!ext.empty()) dialog.SetDefaultExt(ext);
    if (!dialog.Execute()) return {};
    return dialog.FileName();
}

void WriteFile(const std::string& name, const std::string& bytes) {
    // Binary mode writes the bytes as they are given, so a CR LF already in the text is not
    // widened on Windows. An existing file of that name is replaced.
    std::ofstream out(os::MapPath(name), std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::Exception("Не удалось записать файл " + name);
    out << bytes;
}

void ShowPrintWindow(TStockPrintContext& c) {
    if (c.PrintForm) {
        c.PrintForm->SetFormStyle(vcl::fsStayOnTop);
        c.PrintForm->Show();
    }
}

// A provider of the stock server's big kind (long-running batches).
void MakeBigProvider(remote::TCustomRemoteServer* server, const std::string& name) {
    rtl::Variant made;
    server->AppServer()->Call("MakeBIGProvider", {name, com::ByRef(made)});
}

// The provider has to be made before the data set can name it. It is created as
// "clCalcRangeMoove", for instance, and addressed with "ds" in front, "dsclCalcRangeMoove".
// Execute runs the batch without reading rows, and an exception passes on to the command's caller.
void ExecuteBig(TStockPrintContext& c, const std::string& name, const std::string& batch) {
    MakeBigProvider(c.Server, name);
    data::TClientDataSet ds(name);
    ds.SetProviderName("ds" + name);
    ds.SetRemoteServer(c.Server);
    ds.SetCommandText(batch);
    ds.Execute();
}

} // namespace

// The codes follow 50000 + 100 * kind, so kind 5 gives 50500. PrintDocument writes the same
// numbers out itself, so a changed code has to be changed in both places.
int PrintkitCodeOf(int kind) {
    switch (kind) {
    case 1:
        return 50100;
    case 2:
        return 50200;
    case 5:
        return 50500;
    case 6:
        return 50600;
    case 7:
        return 50700;
    default:
        return 0;
    }
}

// A kind without a case here, such as 3, ends silently. The questions come before any printing, so
// an answer other than OK leaves the document unprinted.
void PrintDocument(TStockPrintContext& c) {
    if (!c.HasRow) return;
    switch (c.Kind) {
    case 1: {
        // The form lives on the stack and owns the frame made below, so the variants pointer is
        // good only inside this case and is read before the form goes.
        vcl::TForm form(c.Owner);
        form.SetName("frmVariantPrices");
        form.SetCaption("Вариант печати");
        form.SetPosition(vcl::poMainFormCenter);
        form.SetBorderStyle(vcl::bsToolWindow);
        auto* variants = new Tfr_checkVariantPrices(&form);
        if (form.ShowModal() != vcl::mrOk) return;
        if (variants->Variant() == 0)
            PrintThroughPrintkit(c, 50100, c.DocumCode);
        else if (variants->Variant() == 1)
            PrintWebDocument(c);
        return;
    }
    case 2:
        if (Confirmed("Печать документа, поступление от внутренних перемещений!"))
            PrintThroughPrintkit(c, 50200, c.DocumCode);
        return;
    case 5:
        if (Confirmed("Печать расходного документа на клиента !"))
            PrintThroughPrintkit(c, 50500, c.DocumCode);
        return;
    case 6:
        if (Confirmed("Печать расходного документа на внутреннее перемещение !"))
            PrintThroughPrintkit(c, 50600, c.DocumCode);
        return;
    case 7:
        if (Confirmed("Печать расходного документа на списание по причине !"))
            PrintThroughPrintkit(c, 50700, c.DocumCode);
        return;
    case 10:
        // InventoryPosted is tested first, so a list that is not posted yet prints without a
        // question and only a posted one asks.
        if (!c.InventoryPosted || Confirmed("Печать ИНВЕНТАРИЗАЦИОННОЙ ОПИСИ !")) PrintInventoryList(c);
        return;
    default:
        return;
    }
}

void PrintThroughPrintkit(TStockPrintContext& c, int code, const std::string& documCode) {
    // Held until the function returns, because the pointer taken from the library below is still
    // to be called.
    auto lib = common::TModuleLibrary::Open("printkit", false);
    if (!lib) {
        vcl::MessageDlg("Библиотека printkit.dll не найдена!.", vcl::mtError, vcl::mbOK);
        return;
    }
    TPrintDocumFromStock print = nullptr;
    try {
        // Asked before the look-up, so a library without the function gets a message of its own,
        // while a look-up that throws or yields null ends without one.
        if (!lib->Has("PrintDocumFromStock")) {
            vcl::MessageDlg("В библиотеке printkit.dll нет функции PrintDocumFromStock", vcl::mtError,
                            vcl::mbOK);
            return;
        }
        print = lib->Function<TPrintDocumFromStock>("PrintDocumFromStock", false);
    } catch (const std::exception&) {
        return; // a failing look-up ends the command
    }
    if (!print) return;
    // Kept in a named string because the library gets a bare pointer, which has to stay valid
    // during the whole call. The conversion changes the byte length too: a Cyrillic letter takes
    // two bytes in UTF-8 and one in Windows-1251.
    const std::string code1251 = rtl::Utf8ToCp1251(documCode);
    try {
        print(vcl::Application->Handle(), code1251.c_str(), code, c.Server);
    } catch (const std::exception&) {
        vcl::MessageDlg("Ошибка.", vcl::mtError, vcl::mbOK);
    }
}

// The id "{AB-12}" gives {"gl-iddocum" : "AB-12"}. The id is inserted as it stands, so it has to
// be a plain GUID without quotes or backslashes.
std::string WebPrintParams(const std::string& globalId) {
    return "{\"gl-iddocum\" : \"" + WithoutBraces(globalId) + "\"}";
}

void PrintWebDocument(TStockPrintContext& c) {
    if (c.PrintForm) c.PrintForm->SetFormStyle(vcl::fsStayOnTop);
    if (c.GlobalId.empty() || !c.PrintWeb) return;
    ShowPrintWindow(c);
    c.PrintWeb->HtmlLines().Clear();
    common::Tmknew_WebLink link(nullptr);
    link.Worker().SetRemoteServer(c.Work->RemoteServer());
    link.SetPath("/rpc");
    link.Rpc().SetMethod("stock.document.print");
    link.Rpc().SetId(c.Work->NewGUID());
    link.Rpc().SetParams(WebPrintParams(c.GlobalId));
    // Keep the order: the settings are loaded after the worker has its server, and before the
    // server address and the key are read from the link.
    link.LoadSettings();
    c.PrintWeb->SetBaseUrl(link.ServerUrl());
    c.PrintWeb->SetUrlPath(link.Path());
    c.PrintWeb->SetAuthorization(link.ApiKey());
    c.PrintWeb->PostJson(link.Rpc().BuildRequest());
}

void PrintHtmlDocument(TStockPrintContext& c) {
    if (c.PrintForm) c.PrintForm->SetFormStyle(vcl::fsStayOnTop);
    if (!c.HasRow || !c.PrintWeb) return;
    // @idCategorPrice is declared but not set, so the procedure receives NULL for it, and the
    // price variant is fixed at 1. The page is fetched before the window is shown: if FirstText
    // throws, the window does not come up and its lines stay as they were.
    const std::string html = FirstText(
        c,
        TmySQL_Work::Lines(
            {"declare @docum_Code nvarchar(150);", "declare @idglobal_clinic uniqueidentifier;",
             "declare @idCategorPrice uniqueidentifier;", "declare @idVariantPrices int;",
             "set @docum_Code=" + TmySQL_Work::QuotedN(c.DocumCode) + ";",
             "set @idglobal_clinic=" + TmySQL_Work::Quoted(c.RowClinic) + ";", "set @idVariantPrices=1;",
             "exec [dbo].[pr_HTML_StockDocument] @docum_Code,@idglobal_clinic,@idCategorPrice,"
             "@idVariantPrices;"}),
        "clHtmlStockDocument");
    c.PrintWeb->HtmlLines().SetText(html);
    ShowPrintWindow(c);
    c.PrintWeb->ShowHtml();
}

// The inventory list is printed by the inventory's own code (inventory/InventoryList.h).
void PrintInventoryList(TStockPrintContext& c) { PrintInventoryList(c.Server, c.InventoryId); }

void PrintLabels(TStockPrintContext& c) {
    if (!c.HasRow) return;
    // The object needs no owner, as it lives on the stack until the preview call returns. Document
    // and clinic are set first because ShowPreview loads the labels by them itself.
    TQRShtrihCode labels(nullptr);
    labels.SetRemoteServer(c.Server);
    labels.DocumentCode = c.DocumCode;
    labels.ClinicId = c.RowClinic;
    labels.ShowPreview("Наклейки для материалов");
}

void PrintPriceTags(TStockPrintContext& c) {
    if (!c.HasRow) return;
    vcl::TForm form(nullptr);
    form.SetName("frmPriceTags");
    auto* tags = new common::Tfr_CennikSEE(&form);
    tags->SetRemoteServer(c.Server);
    tags->Clinic = c.StockClinic;
    tags->PerClinicLayout = c.MultiClinic;
    tags->DocumentCode = c.DocumCode;
    // the layout is prepared outside the system (for all clinics, or per clinic for a stock opened
    // across clinics): without one there is nothing to lay the tags out on
    const std::string layout =
        c.MultiClinic ? "select count(*) from dbo.repl_mk_blobparams where IDPAR='CENNIC' and blb is not null and "
                        "idglobal_clinic=" + TmySQL_Work::Quoted(c.StockClinic)
                      : std::string("select count(*) from dbo.mk_blobparams where IDPAR='CENNIC' and blb is not null");
    // FirstText throws when this list holds anything after its query, so errors left by an earlier
    // command are dropped first.
    c.Work->Errors().Clear();
    if (FirstText(c, layout, "clPriceTagLayout") == "0") {
        vcl::MessageDlg("Шаблон ценников не задан", vcl::mtError, vcl::mbOK);
        return;
    }
    tags->LoadPriceCategories();
    try {
        // A layout that cannot be read ends the command, while a failure to load the organisation
        // name below is only reported and the tags still open.
        tags->LoadLabelLayout();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Шаблон ценников не читается: " + e.Message(), vcl::mtError, vcl::mbOK);
        return;
    }
    try {
        tags->LoadOrgNameForPrices();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
    tags->LoadMaterials();
    form.SetPosition(vcl::poMainFormCenter);
    form.ShowModal();
}

void CalcWholePeriodSummary(TStockPrintContext& c) {
    ExecuteBig(c, "clCalcAllDaysMoove", "set nocount on;\r\nexec dbo.pr_Calc_Alldays_stock_materials_moove;");
}

// The same day given twice covers that whole day, because the first text is the day's start and
// the second its end.
std::string RangeSummaryBatch(rtl::TDateTime firstDay, rtl::TDateTime lastDay) {
    return "set nocount on;\r\nexec dbo.pr_Calc_DTBEG_DTEND_stock_materials_moove '" +
           common::PeriodBeginText(firstDay) + "','" + common::PeriodEndText(lastDay) + "';";
}

void CalcRangeSummary(TStockPrintContext& c) {
    common::Tfrm_Calendar1 dialog(c.Owner);
    dialog.deBegin->SetDate(rtl::Date());
    dialog.deEnd->SetDate(rtl::Date());
    if (dialog.ShowModal() != vcl::mrOk) return;
    ExecuteBig(c, "clCalcRangeMoove", RangeSummaryBatch(dialog.deBegin->Date(), dialog.deEnd->Date()));
}

void ExportRests(TStockPrintContext& c) {
    if (vcl::MessageDlg("Выгрузит все остатки склада?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    // The XML is fetched before a name is asked, so a cancelled dialog merely drops the text. A
    // database error passes to the caller from here, unlike in ExportDocument.
    const std::string xml = FirstText(c,
                                      "select [dbo].[fn_xml_reststock](" + std::to_string(c.StockId) + "," +
                                          TmySQL_Work::Quoted(c.StockClinic) + ") as xmltext",
                                      "clXmlRestStock");
    const std::string name = ChooseFile({}, {}, {});
    if (name.empty()) return;
    WriteFile(name + ".xml", xml);
}

void ExportDocument(TStockPrintContext& c) {
    if (!c.HasRow) return;
    std::string xml;
    try {
        // The cast to nvarchar(max) delivers the document as one text, without the 4000-character
        // limit of a sized nvarchar.
        xml = FirstText(c,
                        "select cast(dbo.fn_xml_stock_document(" + TmySQL_Work::QuotedN(c.DocumCode) + "," +
                            TmySQL_Work::Quoted(c.RowClinic) + ") as nvarchar(max)) as xmltext",
                        "clXmlStockDocument");
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Ош " + e.Message(), vcl::mtError, vcl::mbOK);
        return;
    }
    const std::string name = ChooseFile("Экспорт накладной в XML", {}, {});
    if (name.empty()) return;
    WriteFile(name + ".xml", xml);
}

// With field A holding 1, an unnamed field and field B holding 2, the line is "1;;2;". A named
// field brings its own ";" even at the end, so only an unnamed last field adds nothing.
std::string ReceiptsLine(const data::TDataSet& row, const std::vector<TExportField>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& name = fields[i].Field;
        if (name.empty()) {
            if (i + 1 < fields.size()) line += ";";
            continue;
        }
        const data::TField* f = row.FindField(name);
        if (!f) continue;
        try {
            // The text and its ";" are joined before they are appended, so a read that throws
            // leaves neither of them in the line.
            line += f->AsString() + ";";
        } catch (const std::exception&) {
            // a field that cannot be read is skipped
        }
    }
    return line;
}

void ExportReceiptsFor1C(TStockPrintContext& c) {
    common::Tfrm_Calendar1 dialog(c.Owner);
    const rtl::TDateTime today = rtl::Date();
    int y = 0, m = 0, d = 0;
    rtl::DecodeDate(today, y, m, d);
    // The dialog proposes the whole current month: in February of a leap year DaysInAMonth gives
    // 29, so the range runs from the 1st to the 29th.
    dialog.deBegin->SetDate(rtl::EncodeDate(y, m, 1));
    dialog.deEnd->SetDate(common::PeriodEnd(rtl::EncodeDate(y, m, rtl::DaysInAMonth(y, m))));
    if (dialog.ShowModal() != vcl::mrOk) return;
    const std::string begin = common::PeriodBeginText(dialog.deBegin->Date());
    const std::string end = common::PeriodEndText(dialog.deEnd->Date());

    std::vector<TExportField> fields;
    {
        data::TClientDataSet columns("clExportFor1cFields");
        // The database decides the columns of the file: namePos is the title, NameField the field
        // of the receipt row, and the order of these rows is the order of the columns. Errors are
        // shown, not thrown, so the export goes on with whatever was read.
        c.Work->OpenQuery("exec [dbo].[prsys_ExportFor1c_StockNakald];", "clExportFor1cFields", columns);
        c.Work->ShowErrors();
        if (columns.Active())
            for (columns.First(); !columns.Eof(); columns.Next())
                fields.push_back(
                    {columns.FieldByName("namePos").AsString(), columns.FieldByName("NameField").AsString()});
    }
    std::string header;
    // Separators stand only between the titles, so "A;B" heads rows such as "1;2;", where each
    // named field ends with one.
    for (std::size_t i = 0; i < fields.size(); ++i)
        header += (i ? ";" : "") + fields[i].Title;

    // The clinic is the one dbo.getClinicID() returns on the server, not the stock clinic of the
    // context.
    const std::string batch =
        TmySQL_Work::Lines({"declare @dtbeg datetime;", "declare @dtend datetime;",
                            "declare @idglobal_clinic uniqueidentifier;", "set @dtbeg='" + begin + "';",
                            "set @dtend='" + end + "';", "set @idglobal_clinic=dbo.getClinicID();",
                            "exec dbo.prsys_ExportFo1C_Materials @dtbeg,@dtend,@idglobal_clinic;"});
    data::TClientDataSet rows("clExportFor1c");
    c.Work->OpenQuery(batch, "clExportFor1c", rows);
    c.Work->ShowErrors();
    // The header goes in first, so the list is never empty and a file is offered even when no row
    // was read.
    std::vector<std::string> lines{header};
    if (c.Progress) {
        c.Progress->SetPosition(0);
        c.Progress->SetVisible(true);
    }
    if (rows.Active()) {
        const int count = rows.RecordCount();
        int n = 0;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            ++n;
            // The percentage is whole: row 1 of 3 shows 33 and row 3 shows 100. Testing the count
            // first rules out a division by zero.
            if (c.Progress && count > 0) c.Progress->SetPosition(n * 100 / count);
            lines.push_back(ReceiptsLine(rows, fields));
        }
        // the same batch once more, its result not read
        try {
            // The lines are already collected at this point, so a failure is only shown and the
            // file can still be saved.
            rows.Close();
            rows.Execute();
        } catch (const rtl::Exception& e) {
            c.Work->Errors().Add(e.Message());
            c.Work->ShowErrors();
        }
    }
    if (!lines.empty()) {
        const std::string name = ChooseFile("Сохранение файла", "*.csv", "csv");
        if (!name.empty()) {
            std::string text;
            for (const auto& line : lines)
                text += line + "\r\n";
            WriteFile(name, rtl::Utf8ToCp1251(text));
        }
    }
    if (c.Progress) c.Progress->SetVisible(false);
}

} // namespace storeroom
