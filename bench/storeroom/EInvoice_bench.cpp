// The supplier e-invoice reader and import, over the application server in-process on a copy of the
// reference database:
//   - a 5 000-position invoice (the invoice table layout, declared windows-1251) parsed from its bytes into
//     the header and the positions, without a log file;
//   - 1 000 positions imported: handed to the database one batch each under a new document, copied into a
//     new import batch and matched against the clinic's 1 000 materials, their unit and links (the
//     screen's load step after the reader's parse).
#include "InProcessServer.h"

#include "modules/storeroom/exchange/Tfr_xml_nakladn.h"
#include "modules/storeroom/exchange/Tmk_1CXMLClass.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Encoding.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

std::string Invoice(int positions) {
    std::string rows;
    for (int i = 1; i <= positions; ++i) {
        const std::string n = std::to_string(i);
        rows += "<СведТов НомСтр=\"" + n + "\" НаимТов=\"Материал " + n +
                "\" ОКЕИ_Тов=\"796\" КолТов=\"3.5\" ЦенаТов=\"12.50\" СтТовБезНДС=\"43.75\" НалСт=\"20%\" "
                "СтТовУчНал=\"52.50\"><ДопСведТов НаимЕдИзм=\"шт\" КодТов=\"K-" + n +
                "\"/><ИнфПолФХЖ2 Идентиф=\"GTIN\" Значен=\"0460000000" + n + "\"/></СведТов>\r\n";
    }
    return rtl::Utf8ToCp1251(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Файл ВерсФорм=\"5.01\" ВерсПрог=\"bench\"><Документ>"
        "<СвСчФакт НомерСчФ=\"Б-1\" ДатаСчФ=\"15.12.2026\"><СвПрод><ИдСв><СвЮЛУч НаимОрг=\"АО Поставщик\" "
        "ИННЮЛ=\"5009876543\" КПП=\"500901001\"/></ИдСв></СвПрод></СвСчФакт><ТаблСчФакт>\r\n" + rows +
        "</ТаблСчФакт></Документ></Файл>\r\n");
}

void BM_EInvoice5000PositionsParsed(benchmark::State& state) {
    vcl::RegisterVendorClasses();
    const std::string bytes = Invoice(5000);
    storeroom::Tmk_1CXMLClass reader(nullptr);
    for (auto _ : state) {
        reader.LogLines.clear();
        if (!reader.ReadXML(bytes)) throw std::runtime_error(reader.LastError);
        if (reader.Positions->RecordCount() != 5000) throw std::runtime_error("positions lost");
    }
}
BENCHMARK(BM_EInvoice5000PositionsParsed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct Env : InProcessServer {
    Env() : InProcessServer("einvoice_bench") {
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (9001, N'шт', null, 1)");
        exec(common::TmySQL_Work::Lines(
            {"declare @i int = 1;", "while @i <= 1000", "begin",
             "    insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic) values "
             "(100000 + @i, N'Материал ' + cast(@i as nvarchar(10)), 1, dbo.getClinicID());",
             "    insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "PRICE_MATERIALS) values (100000 + @i, 100000 + @i, 9001, dbo.getClinicID(), 20);",
             "    set @i = @i + 1;", "end"}));
    }
};

void BM_EInvoice1000PositionsImported(benchmark::State& state) {
    static Env env;
    vcl::RegisterVendorClasses();
    vcl::TDialogScript script;
    storeroom::Tfr_xml_nakladn frame(nullptr);
    frame.SetServer(env.connection.get());
    frame.IdGlobalClinic = frame.SQLWork->GetClinicID();
    frame.IdStock = 2;
    frame.LoadMode = 4;
    frame.Reader->SetLogFileName("");
    if (!frame.Reader->ReadXML(Invoice(1000))) throw std::runtime_error(frame.Reader->LastError);
    for (auto _ : state) {
        frame.StoreReaderData();
        if (frame.clDatSee->RecordCount() != 1000 || frame.CountErrors() != 0 || frame.FailedPositions != 0)
            throw std::runtime_error("the import did not match: " + frame.StatusText());
    }
}
BENCHMARK(BM_EInvoice1000PositionsImported)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
