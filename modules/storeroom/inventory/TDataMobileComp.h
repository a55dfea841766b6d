#pragma once
// TDataMobileComp: the exchange files of a data-collection terminal. Its desktop software takes reference
// files from BaseFolder + "DataMobile\IN\" and leaves result files (".dmU") in BaseFolder +
// "DataMobile\out\".
//
// Exports (units, barcodes, goods; ExportAll runs the three in that order) are for the stock IdStock or,
// with ByInventory, for the positions of the inventory IdInventar: the database's procedure of the kind
// gives the rows, and the text of each row's second column, unchanged, is one line of the file; every
// line ends in CR LF, the file is UTF-8 without a byte-order mark and replaces one of the same name. The
// file is named "yyyymmddssnnss" (year, month, day, second, minute, second: the terminal's software reads
// the folder by that form) + "_v1_" + the kind's name part from the database + ".dm"; a name part that is
// not a plain file name (a folder separator, "..", a drive or a control character) counts as none.
// Known limit of that form: two exports of one kind in the same day and at the same minute and second of
// different hours get the same name, and the later replaces the earlier.
//
// A result file is read as bytes (OpenResultFile: up to kMaxResultFile bytes, split at LF with a CR
// before it dropped; a cancelled dialog leaves Lines empty), stored as a new tmp_DM_Files row and taken
// apart by the database (SaveFileToDB: nothing is stored while Lines is empty), and loaded into an
// inventory (LoadIntoInventory). Query errors are collected and offered after each batch; a file that
// cannot be written shows its error text and the next export still runs.

#include "rtl/DateTime.h"
#include "vcl/Classes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class TDataMobileComp : public vcl::TComponent {
public:
    static constexpr std::size_t kMaxResultFile = 16u << 20;
    static constexpr const char* kUnitsCode = "{1CEF0DC3-E5CE-43E4-8284-13022FF1DE24}";
    static constexpr const char* kBarcodesCode = "{503A638B-41AF-482C-89C1-B2290D8D60F1}";
    static constexpr const char* kGoodsCode = "{FE229EE8-3631-4AE5-9B88-B36544D64A89}";

    explicit TDataMobileComp(vcl::TComponent* owner);
    ~TDataMobileComp() override;

    std::string IdGlobalClinic;
    int IdStock = 0;
    bool ByInventory = false;
    std::string IdInventar;
    std::string BaseFolder = "c:\\corvalt\\DM\\";
    bool IsDellAndCreateNew = false;
    std::vector<std::string> Lines;
    std::string IdDMFile;
    common::TmySQL_Work* SQLWork = nullptr; // owned; its connection is set by the component's user

    void SetServer(remote::TCustomRemoteServer* server);
    void SetIsDellAndCreateNew(bool value) { IsDellAndCreateNew = value; }

    void ExportAll();
    void ExportUnits();
    void ExportBarcodes();
    void ExportGoods();

    void OpenResultFile();
    void SaveFileToDB();
    void LoadIntoInventory(const std::string& idInventar);
    std::string GetLinesText() const;

    // The Windows path of the last file an export wrote (empty before one was written).
    const std::string& LastExportFile() const { return lastExport_; }

    // The batch of one export, by its procedure for a stock and for an inventory.
    std::string ExportBatch(const std::string& stockCall, const std::string& inventoryCall, bool goods) const;
    // The file name of an export at `now` with the name part `part` (checked: a part that is not a plain
    // file name counts as none).
    static std::string FileName(rtl::TDateTime now, const std::string& part);
    static bool IsPlainFileName(std::string_view name);
    // A result file's bytes split into lines (LF ends a line; a CR before it or at the end goes; a last
    // line without an LF counts; nothing after the last LF makes no line).
    static std::vector<std::string> SplitLines(std::string_view bytes);

private:
    void ExportOne(const char* code, const char* dataSetName, const std::string& stockCall,
                   const std::string& inventoryCall, bool goods);
    std::string NamePart(const char* code);

    std::string lastExport_;
};

} // namespace storeroom
