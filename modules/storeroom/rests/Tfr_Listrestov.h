#pragma once
// Tfr_Listrestov: the current rests of one stock of one clinic (prsys_stock_restOfStock_Find, "clRealRests")
// with the materials on their way to it above (repl_VV_VVV_MOVERESTSTOCK, "clMoveRest").
//
//   search edit        Enter searches the names (kind 0), Ctrl+Enter the codes and name beginnings (kind 1);
//                      the text goes into the statement as a Unicode literal with its quotes doubled
//   "Обновить"         reload keeping the row
//   double click       the minimum rest of the row (Tfrm_EdMinR); off when MinRestEditing is false
//   Insert             marks the row for the report and moves to the next one
//   F10                the last rests statement to the clipboard
//   pop-up             the movement history of the row (a hidden form with Tfr_histrory_rest_material),
//                      the recalculation of the row and of every row, the positions without a stock
//                      document (TListMaterialsWOUT_Documents), the HTML report of the marked rows
//
// The editor panel ("Панель редактора") is moved by its caption, hidden by its close image (the rests grid
// is enabled and focused again) and sized by its corner; subclasses (the rests picker of the document
// editor) dock their editor in it.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <string>
#include <utility>

namespace data {
class TClientDataSet;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TEdit;
class TImage;
class TImageList;
class TPopupMenu;
class TMenuItem;
class TRzPanel;
class TProgressBar;
} // namespace vcl
namespace common {
class TmySQL_Work;
class Tfr_printWebForm;
} // namespace common

namespace storeroom {

class Tfr_histrory_rest_material;

class Tfr_Listrestov : public vcl::TFrame {
public:
    explicit Tfr_Listrestov(vcl::TComponent* owner);
    ~Tfr_Listrestov() override;

    void SetServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* Server() const { return server_; }
    std::string Clinic;
    int StockId = 0;
    int KindFind = 0;
    bool ShowClosedMaterials = true;
    bool ShowClosedLinks = true;
    // Whether a double click edits the minimum rest (a stock of another clinic: no).
    bool MinRestEditing = true;

    // The rests statement of the current search.
    std::string RestsBatch() const;
    const std::string& LastRestsBatch() const { return lastBatch_; }
    void LoadRests();
    void ReloadRests();
    // The search of the edit's text by kind (0 names, 1 codes), keeping the row.
    void Find(int kind);
    // Marks or unmarks the current row and moves to the next one.
    void ToggleSelected();
    void CopyLastBatch();
    void EditMinRest();
    void ShowHistory();
    // Asks, then recalculates the rest of the current row / of every row.
    void RecalcCurrent();
    void RecalcAll();
    // The single recalculation of the current row.
    std::string RecalcBatch() const;
    void ShowWithoutDocuments();
    // The report statement of the marked rows (empty when none is marked).
    std::string ReportBatch() const;
    void ShowReport();
    // The background of a row: closed links 13092862, marked 14451971 (the second wins), else `base`.
    vcl::TColor RowColor(vcl::TColor base) const;
    // The marker of a cell of the current rest: {list (1 the first image list, 4 the fourth), image}, or
    // {0, -1} for none. SGS: 0 when the rest is not above its control, 1 above it with the control on;
    // SGS_isClose and SGS_isCloseLinks 6 for a closed material / closed links; SGSisMarking 9 when marked.
    static std::pair<int, int> MarkerOf(const std::string& field, const data::TDataSet& row);

    vcl::TDBGridEh* gridRests = nullptr;
    vcl::TDBGridEh* gridMoveRest = nullptr;
    data::TClientDataSet* clRealRests = nullptr;
    data::TClientDataSet* clMoveRest = nullptr;
    vcl::TEdit* edFind = nullptr;
    vcl::TImage* imgRefresh = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TImageList* ImageList4 = nullptr;
    vcl::TPopupMenu* pmRests = nullptr;
    vcl::TRzPanel* rzEditPanel = nullptr;
    vcl::TRzPanel* rzEditCaption = nullptr;
    vcl::TRzPanel* rzCorner = nullptr;
    vcl::TImage* imgCloseEdit = nullptr;
    vcl::TRzPanel* rzProgressPanel = nullptr;
    vcl::TProgressBar* rzPrgBar1 = nullptr;
    common::TmySQL_Work* Work = nullptr;
    // The hidden forms of the history and of the report.
    vcl::TForm* HistoryForm = nullptr;
    Tfr_histrory_rest_material* History = nullptr;
    vcl::TForm* ReportForm = nullptr;
    common::Tfr_printWebForm* Report = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_Listrestov>& Methods();
    void miHistoryClick(vcl::TObject*) { ShowHistory(); }
    void miRecalcOneClick(vcl::TObject*) { RecalcCurrent(); }
    void miRecalcAllClick(vcl::TObject*) { RecalcAll(); }
    void miWithoutDocumentsClick(vcl::TObject*) { ShowWithoutDocuments(); }
    void miReportClick(vcl::TObject*) { ShowReport(); }
    void HideEditPanel();

private:
    std::string Text(const char* field) const;
    bool HasRow() const;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::string lastBatch_;
};

} // namespace storeroom
