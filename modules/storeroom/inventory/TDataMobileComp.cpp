// The data-collection terminal's exchange files (TDataMobileComp.h).

#include "modules/storeroom/inventory/TDataMobileComp.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/TmySQL_WorkStock.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace storeroom {

using common::TmySQL_Work;

// Carries inventory data between the database and a terminal through files. Outward, an export
// builds a batch for a stock or an inventory, runs it and writes the rows to a new file. Inward,
// three calls depend on their order: OpenResultFile fills Lines, SaveFileToDB stores them under a
// new IdDMFile, and LoadIntoInventory passes that id on. The connection, the clinic and the stock
// or inventory id have to be set beforehand, as they go into the batches as they stand. One SQL
// worker serves all steps, and its error list is cleared for a step and shown after it.
TDataMobileComp::TDataMobileComp(vcl::TComponent* owner) : vcl::TComponent(owner) {
    SQLWork = new TmySQL_Work(this);
}

TDataMobileComp::~TDataMobileComp() = default;

void TDataMobileComp::SetServer(remote::TCustomRemoteServer* server) { SQLWork->SetRemoteServer(server); }

void TDataMobileComp::ExportAll() {
    ExportUnits();
    ExportBarcodes();
    ExportGoods();
}

void TDataMobileComp::ExportUnits() {
    ExportOne(kUnitsCode, "dsfgv", "exec dbo.prsys_datmob_ex_exportEdism @idglobal_Clinic,@idStock,@isDellAndCreateNew;",
              "exec dbo.prsys_datmob_ex_exportEdism_DocInventar @idglobal_Clinic,@id_inventar,@isDellAndCreateNew;",
              false);
}

void TDataMobileComp::ExportBarcodes() {
    ExportOne(kBarcodesCode, "dsfgv",
              "exec dbo.prsys_datmob_ex_exportShCodes @idglobal_Clinic,@idStock,@isDellAndCreateNew;",
              "exec dbo.prsys_datmob_ex_exportShCodes_DocInventar @idglobal_Clinic,@id_inventar,@isDellAndCreateNew;",
              false);
}

void TDataMobileComp::ExportGoods() {
    ExportOne(kGoodsCode, "dsfgvdsd111",
              "exec [dbo].[prsys_datmob_ex_exportTovars] @idglobal_Clinic,@id_Stock,@isDellAndCreateNew;",
              "exec [dbo].[prsys_datmob_ex_exportTovars_DocInventar] @idglobal_Clinic,@id_inventar,@isDellAndCreateNew;",
              true);
}

std::string TDataMobileComp::ExportBatch(const std::string& stockCall, const std::string& inventoryCall,
                                         bool goods) const {
    // The goods call for a stock spells its variable @id_Stock and the other two @idStock; the
    // declared name must match the call, or the server refuses the batch.
    const std::string stockVar = goods ? "@id_Stock" : "@idStock";
    std::string batch = TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @isDellAndCreateNew bit;"});
    // Only the variable of the chosen call is declared and set. For goods of stock 7 the batch has
    // "declare @id_Stock int;" and "set @id_Stock=7;" and does not mention @id_inventar.
    if (ByInventory)
        batch += "declare @id_inventar uniqueidentifier;\r\n";
    else
        batch += "declare " + stockVar + " int;\r\n";
    batch += "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";\r\n";
    if (ByInventory)
        batch += "set @id_inventar=" + TmySQL_Work::Quoted(IdInventar) + ";\r\n";
    else
        batch += "set " + stockVar + "=" + std::to_string(IdStock) + ";\r\n";
    batch += IsDellAndCreateNew ? "set @isDellAndCreateNew=1;\r\n" : "set @isDellAndCreateNew=0;\r\n";
    batch += ByInventory ? inventoryCall : stockCall;
    return batch;
}

bool TDataMobileComp::IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    if (name.find("..") != std::string_view::npos) return false;
    // The bytes are compared as unsigned: as signed char the bytes of UTF-8 Cyrillic could be
    // negative, fall below 0x20 and be refused as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    return true;
}

std::string TDataMobileComp::FileName(rtl::TDateTime now, const std::string& part) {
    // At 14:07:09 the time digits come out as 090709, seconds on both sides of the minutes and no
    // hour. A refused part leaves "_v1_.dm" after the digits.
    return rtl::FormatDateTime("yyyymmddssnnss", now) + "_v1_" + (IsPlainFileName(part) ? part : std::string()) +
           ".dm";
}

// A failed lookup gives an empty part, so an export is not stopped by a missing name.
std::string TDataMobileComp::NamePart(const char* code) {
    try {
        data::TClientDataSet ds;
        SQLWork->OpenQuery(TmySQL_Work::Lines({"declare @idCode uniqueidentifier;", "declare @NameFile nvarchar(250);",
                                               "set @idCode=" + TmySQL_Work::Quoted(code) + ";",
                                               "exec prsys_stck_DM_nameFile  @idCode , @NameFile=@NameFile output;",
                                               "select @NameFile;"}),
                           "dsfdfcgrf", ds);
        if (!ds.Active() || ds.IsEmpty() || ds.FieldCount() < 1) return {};
        ds.First();
        return ds.Fields()[0].AsString();
    } catch (const std::exception&) {
        return {};
    }
}

void TDataMobileComp::ExportOne(const char* code, const char* dataSetName, const std::string& stockCall,
                                const std::string& inventoryCall, bool goods) {
    const std::string name = FileName(rtl::Now(), NamePart(code));
    // Cleared after NamePart, so errors collected while looking up the name do not show up among
    // those of the export itself.
    SQLWork->Errors().Clear();
    data::TClientDataSet rows;
    std::string text;
    try {
        SQLWork->OpenQuery(ExportBatch(stockCall, inventoryCall, goods), dataSetName, rows);
    } catch (const std::exception& e) {
        SQLWork->Errors().Add(e.what());
    }
    SQLWork->ShowErrors();
    // If the query fails or gives fewer than two columns, text stays empty and an empty file is
    // written.
    if (rows.Active() && rows.FieldCount() >= 2) {
        for (rows.First(); !rows.Eof(); rows.Next()) text += rows.Fields()[1].AsString() + "\r\n";
    }
    const std::string folder = BaseFolder + "DataMobile\\IN\\";
    const std::string windowsPath = folder + name;
    try {
        os::ForceDirectories(folder);
        const auto path = os::MapPath(windowsPath);
        // Binary mode keeps each CR LF as it was built; text mode on Windows would write an extra
        // CR.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) throw rtl::Exception("Не удается создать файл " + windowsPath);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        // Tested after close, because buffered bytes may reach the disk only then. lastExport_ is
        // set past this point and so names a file that was completely written.
        if (!out) throw rtl::Exception("Ошибка записи в файл " + windowsPath);
        lastExport_ = windowsPath;
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
    }
}

// "a\r\n\r\nb" gives "a", "" and "b": empty lines inside the file are kept. One CR at most is
// taken from the end of a line.
std::vector<std::string> TDataMobileComp::SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

void TDataMobileComp::OpenResultFile() {
    // Cleared first, so every early return below leaves Lines empty and the callers cannot take up
    // the lines of an earlier file.
    Lines.clear();
    vcl::TOpenDialog dialog(nullptr);
    dialog.SetTitle("Укажите файл с документом инвентаризации");
    dialog.SetDefaultExt("dmU");
    dialog.SetInitialDir(BaseFolder + "DataMobile\\out\\");
    if (!dialog.Execute()) return;
    const auto path = os::MapPath(dialog.FileName());
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        vcl::MessageDlg("Не удается открыть файл " + dialog.FileName(), vcl::mtError, vcl::mbOK);
        return;
    }
    // The size is tested before the buffer of that size is allocated. The shift turns 16777216
    // bytes into the 16 of the message.
    if (size > kMaxResultFile) {
        vcl::MessageDlg("Файл " + dialog.FileName() + " слишком велик (больше " +
                            std::to_string(kMaxResultFile >> 20) + " МБ)",
                        vcl::mtError, vcl::mbOK);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A read that gets fewer bytes than asked sets the stream's fail state, so a file cut short
    // meanwhile is not taken in part.
    if (!in) {
        vcl::MessageDlg("Не удается прочитать файл " + dialog.FileName(), vcl::mtError, vcl::mbOK);
        return;
    }
    Lines = SplitLines(bytes);
}

// Joins with CR LF and puts none at the end: "a" and "b" give "a\r\nb". A file that had bare LF
// ends is therefore stored with CR LF.
std::string TDataMobileComp::GetLinesText() const {
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (i) text += "\r\n";
        text += Lines[i];
    }
    return text;
}

void TDataMobileComp::SaveFileToDB() {
    // a cancelled dialog or an empty file leaves nothing to store
    if (Lines.empty()) return;
    // Every store gets its own id, so a repeated import does not share a key with the rows of an
    // earlier one.
    IdDMFile = SQLWork->NewGUID();
    SQLWork->Errors().Clear();
    common::SaveTempFile(*SQLWork, "tmp_DM_Files", "idDMFile", GetLinesText(), "valueDMFile", 1, IdDMFile);
    // The procedure takes apart the row just saved, so it runs only if saving it collected no
    // error.
    if (SQLWork->ErrorCount() == 0) {
        try {
            SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idDMFile uniqueidentifier;",
                                                        "set @idDMFile=" + TmySQL_Work::Quoted(IdDMFile) + ";",
                                                        "exec [dbo].[prsys_DM_ListMaterialsFromDM] @idDMFile;"}));
        } catch (const std::exception& e) {
            SQLWork->Errors().Add(e.what());
        }
    }
    SQLWork->ShowErrors();
}

void TDataMobileComp::LoadIntoInventory(const std::string& idInventar) {
    // The id is empty until SaveFileToDB has had lines to store, and without it there is nothing
    // to load.
    if (IdDMFile.empty()) return;
    SQLWork->Errors().Clear();
    try {
        SQLWork->ExecSQLCollect(TmySQL_Work::Lines({"declare @idInventar uniqueidentifier;",
                                                    "declare @idDMFile  uniqueidentifier;",
                                                    "set @idInventar=" + TmySQL_Work::Quoted(idInventar) + ";",
                                                    "set @idDMFile=" + TmySQL_Work::Quoted(IdDMFile) + ";",
                                                    "exec prsys_DM_LoadDataINtoInventarFromDMFile @idInventar, @idDMFile;"}));
    } catch (const std::exception& e) {
        SQLWork->Errors().Add(e.what());
    }
    SQLWork->ShowErrors();
}

} // namespace storeroom
