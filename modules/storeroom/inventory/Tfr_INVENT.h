#pragma once
// Tfr_INVENT: the inventory of a stock (or of one rack) in its own modal form: the calculated rest of every
// position beside the counted fact. The rows are the database's (prsys_stock_inventar_DetailDocument,
// "clInventSee"), sorted by name; rows are never inserted in the grid.
//
//   fact editor Enter      stores a fact typed for the current row: the text is parsed as a number (the
//                          first "," read as the decimal point) and goes to pr_setRealMat_Inventor as a
//                          number we format; a text that is not a number is refused and nothing is stored
//   scanner input Enter    counts one piece by the code (prsys_stock_invetar_UchetMaterialBySCode):
//                          0 the row is read again, 300 the code stays selected for a retry, 400 cleared
//   "Провести документ"    refused while a fact is empty; the button is disabled while pr_INVENTAR_GO runs
//                          and stays so once it succeeded (the database refuses a posted inventory too);
//                          only a posting that succeeded closes the form with OK
//   fills, zeros and back, recalculation of the rests, the terminal's import and export, the facts of a
//   spreadsheet ("Импортировать факт из файла xls <-"), "Код в буфер"
//
// Row colours (precedence: white; CMAX below 0; CMAX 0; an empty fact, and nothing further; a fact below
// or above CMAX), the input-kind colour of the fact's time and kind cells and the marker image are
// RowColor and MarkerImage. The view mode (a posted inventory) disables the top panel, the fills, the
// terminal buttons, the pop-up menu and the grid's double click and keys.
//
// The log memo holds "yyyymmdd hh:nn:ss > text", newest line first. The beep is the system's default
// beep; the error sound (kErrorSoundFile) plays through the hidden MediaPlayer1, silent without the file or
// an audio output, a failure ignored.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include "rtl/Variant.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace data {
class TClientDataSet;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TCheckBox;
class TDBGridEh;
class TEdit;
class TImageList;
class TMediaPlayer;
class TLabel;
class TMemo;
class TMenuItem;
class TPopupMenu;
class TRzPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
struct TFrameContext;
} // namespace common

namespace storeroom {

class TDataMobileComp;

class Tfr_INVENT : public vcl::TFrame {
public:
    static constexpr const char* kPostReason = "Списание - инвентаризация";
    static constexpr const char* kErrorSoundFile = "c:\\corvalt\\client\\ErrStock01.mp3";

    explicit Tfr_INVENT(vcl::TComponent* owner);
    ~Tfr_INVENT() override;

    // The connection (the executor's and the terminal component's), the inventory and the stock.
    void Setup(remote::TCustomRemoteServer* server, const std::string& inventory, int stock);
    void SetViewMode(bool view);
    bool ViewMode() const { return view_; }

    void LoadInventory();
    void RefreshRow();
    // The fact editor's Enter; false when nothing was stored.
    bool StoreTypedFact();
    void CountByCode();
    void Post();
    void FillFactFromCalc();
    void FillCalcRests();
    void FillEmptyWithZeros(bool undo);
    void ImportFromTerminal();
    void ExportToTerminal();
    void CopyCodeToClipboard();
    // The facts of a spreadsheet (first worksheet, row 1 a header; columns: material id, unit id, code,
    // name, unit name, counted quantity): a row without a name is skipped, a missing unit name, a
    // quantity that is not an integer (left empty) and a row that fails are logged; the rows go to
    // tmp_materials_of_TSD under a new import key and the database loads them into the facts.
    void ImportFactFromSpreadsheet(const std::string& file);
    // A cell as an integer: an integral number, or a text of one; none otherwise.
    static std::optional<int> IntegerCell(const rtl::Variant& value);
    void Log(const std::string& text);
    bool Posted() const { return posted_; }

    // The branch number "IDF" (0 when the key or the value is missing or not a number).
    static int FilialNumber();
    // A typed fact: the first "," as the decimal point, blanks around allowed, nothing else; false for a
    // text that is not a finite number.
    static bool ParseFact(std::string_view text, double& value);
    // A number as T-SQL takes it (a point, no grouping).
    static std::string NumberText(double value);
    // The background of a cell of the row by its field name.
    static vcl::TColor RowColor(const data::TDataSet& row, const std::string& fieldName);
    // The image of the input-kind marker: 1 for kind 1, 0 for kind 4, -1 for none.
    static int MarkerImage(int kind);

    common::TmySQL_Work* SQLWork = nullptr;
    TDataMobileComp* DataMobile = nullptr;
    data::TClientDataSet* clInventSee = nullptr;
    vcl::TDBGridEh* gridInvent = nullptr;
    vcl::TRzPanel* pnTop = nullptr;
    vcl::TRzPanel* pnBottom = nullptr;
    vcl::TEdit* edFact = nullptr;
    vcl::TEdit* edScan = nullptr;
    vcl::TCheckBox* cbScanner = nullptr;
    vcl::TLabel* lbStateCap = nullptr;
    vcl::TLabel* lbState = nullptr;
    vcl::TButton* btnPost = nullptr;
    vcl::TButton* btnClose = nullptr;
    vcl::TButton* btnFillFact = nullptr;
    vcl::TButton* btnFillCalc = nullptr;
    vcl::TButton* btnLoadTSD = nullptr;
    vcl::TButton* btnExportTSD = nullptr;
    vcl::TMemo* mmLog = nullptr;
    vcl::TPopupMenu* pmInvent = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TMediaPlayer* MediaPlayer1 = nullptr;

    static const vcl::TMethodTable<Tfr_INVENT>& Methods();

private:
    void SetStatus(const std::string& text);
    void ReloadAt(int recNo);
    void ExecAndShow(const std::string& batch);
    void ErrorSound();
    void CloseWith(int result);

    void cbScannerClick(vcl::TObject*);
    void btnPostClick(vcl::TObject*) { Post(); }
    void btnCloseClick(vcl::TObject*) { CloseWith(vcl::mrOk); }
    void btnFillFactClick(vcl::TObject*) { FillFactFromCalc(); }
    void btnFillCalcClick(vcl::TObject*) { FillCalcRests(); }
    void btnLoadTSDClick(vcl::TObject*) { ImportFromTerminal(); }
    void btnExportTSDClick(vcl::TObject*) { ExportToTerminal(); }
    void miZeroClick(vcl::TObject*) { FillEmptyWithZeros(false); }
    void miUnZeroClick(vcl::TObject*) { FillEmptyWithZeros(true); }
    void miXlsClick(vcl::TObject*);
    void miCodeClick(vcl::TObject*) { CopyCodeToClipboard(); }
    void miPasteClick(vcl::TObject*);
    void miCopyClick(vcl::TObject*);

    remote::TCustomRemoteServer* server_ = nullptr;
    std::string inventory_;
    int stock_ = 0;
    bool view_ = false;
    bool posted_ = false;
};

// Registers the makers of the stock's family: "Tfr_INVENT" (input) and "Tfr_INVENT.view" (a posted
// inventory), both with the inventory in the context's TableKey and the stock in RunCode, and
// "Tfr_use_TSD" (the terminal panel, the stock in RunCode, the clinic in TableKey).
void RegisterInventoryScreens();

} // namespace storeroom
