#pragma once
// Tfrm_mkdocum: the modal window of one stock document ("Режим ввода (новый)", "Режим ввода
// (редактирование)", "Режим просмотра"): its header (number, date and time, basis, the counterparties of
// its kind, the 1C flag for supplier receipts) and the grid of its lines. One class serves every class
// and kind of document (StockKinds below); any other kind opens with the header and lines only.
//
// The opener sets the properties and calls SET_MAIN_PROPERTES_OF_DOCUMENT, which runs five steps, each in
// a guard of its own: a failing step writes "<step> -> <error>" to the window's log (newest first, no
// box) and the next step still runs. Mode 1 draws a number (prsys_GeneratorStockDocumCode) and leaves a
// header record in insert state that only "Сохранить" stores (through pr_cl_tab_ins_repl_AA_D_STOCKDOCUMS);
// modes 2 and 3 read the header by its global key (mode 3 read-only, lines fixed). The lines are listed by
// LoadMaterialsInDocument; columns 14 to 16 (producer, sale price, sale tax) show for expenses only.
//
// A new receipt from a supplier is numbered "Пр-" + its code; a new expense to a client "Кл-" + the code
// of the document the opener names (CallerDocumCode), or + its own code when the opener names none.
// GenerateStockDocumCode draws a code for the clinic of this database, led by the branch number "IDF" of
// the workstation settings (0 when the key is missing, 1 when the value cannot be read).
//
// The reference-book buttons open the reference book of their code in the outside library refbooks
// (LoadSpravN) and reload its look-up afterwards.
//
// The lines (lines/): "Добавить", the Insert key and the name column's button store a new header first and
// then add lines by the document's kind: a supplier receipt through the materials catalogue and the goods
// entry, a transfer or a write-off by reason from the rests of the stock (one rest or all of them), an
// expense to a client through the visit write-off. A posted line is stored at once (a new one through the
// generic insert, an edited one through the update). One write-off runs at a time. "Удалить" deletes the
// current line (its rest comes back), the pop-up corrects its purchase price and VAT, "Печать ценников"
// prints the price tags of the document. The pickers live in the editor panel, which moves by its caption,
// resizes by its corner and switches the window's sizing border.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TcxDBCheckBox;
class TcxDBDateEdit;
class TcxDBLookupComboBox;
class TcxDBTextEdit;
class TDBDateTimeEdit;
class TImage;
class TImageList;
class TMemo;
class TRzLabel;
class TRzPanel;
class TRzToolButton;
class TPopupMenu;
class TMenuItem;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

class Tnew_Sp_Materials;
class TListSpMaterialsOnStock;
class Tfr_EditPriceOfMaterial;
class Tfrm_LinkToStock;
class Tfrm_mkdocum;

// The marking codes of a document position: the marking codes' list fills it in; until then it does
// nothing (a position without a key shows an empty list).
void ShowMarkingCodesOfPosition(Tfrm_mkdocum& editor, const std::string& glIdPosition);

// A class and kind of stock document and what the editor shows for it.
struct TStockKind {
    int Class;
    int Kind;
    const char* Title;
    const char* Label1;
    const char* Field1;
    const char* List1; // the reference set of the first counterparty
    bool Fixed1;       // disabled and read-only
    const char* Label2;
    const char* Field2;
    const char* List2;
    bool Fixed2;
    bool Hidden2;
    int BookButton; // 0 none, 1 or 2
    int BookCode;
};
const std::vector<TStockKind>& StockKinds();
// The kind's row (by kind; the class is the opener's); null for the trays and any other kind.
const TStockKind* FindStockKind(int kind);

// A reference set of the header: its name, the reference-book code, the table or view read, the key and
// the shown field, and the kinds that use it.
struct TReferenceSet {
    const char* Name;
    const char* Code;
    const char* Table;
    const char* KeyField;
    const char* ShownField;
    std::vector<int> Kinds;
};
const std::vector<TReferenceSet>& ReferenceSets();

class Tfrm_mkdocum : public vcl::TForm {
public:
    explicit Tfrm_mkdocum(vcl::TComponent* owner);
    ~Tfrm_mkdocum() override;

    // ---- set by the opener
    int StockId = 0;
    int OpenMode = 1; // 1 new, 2 edit, 3 view
    std::string CallerDocumCode;
    int TypeDoc = 1;
    int SubTypeDoc = 1;
    std::string ClinicId;
    std::string CurrentClinicId;
    std::string DocumCode;
    std::string LinesClinicId;
    std::string DocumId;
    std::string TagDocument;
    std::string Login;
    int IsCardMode = 0;
    remote::TCustomRemoteServer* Connection() const { return connection_; }
    void SetConnection(remote::TCustomRemoteServer* server);
    common::TmySQL_Work& Work() { return *work_; }

    // ---- the opener's call and the window's operations
    void SET_MAIN_PROPERTES_OF_DOCUMENT();
    void SaveMainDocumentData();
    void LoadMaterialsInDocument();
    std::string GenerateStockDocumCode();
    void AddLog(const std::string& text);
    // The reference book of a code ("10001" ...): refbooks' LoadSpravN with the user's id, then the
    // look-ups of that code reopen.
    void OpenRefBook(const std::string& code);

    // ---- the set-up steps
    void SET_CAPTION_OF_FORM();
    void SET_FIELDS_VALUES();
    void CreateDataSetsAndSource();
    void Open_All_Sprovochniks();
    void CREATE_SOME_QUERES();
    void CreateNewDocument();
    void LoadForEdit();
    void LoadForView();

    // The reference set of a name (null until made).
    data::TClientDataSet* ReferenceSet(const std::string& name) const;
    // The log, newest line first.
    std::vector<std::string> LogLines() const;

    // ---- the lines
    // "Добавить": the header is stored first, then the lines of the kind are added.
    void AddLines();
    void InsertNewValueOfMaterials();
    void RefreshMaterials();
    void DeleteMaterialPosition();
    void WriteOffOne();
    void WriteOffAll();
    bool WritingOff() const { return writingOff_; }
    void OpenPriceCorrection();
    void SavePriceCorrection();
    void CancelPriceCorrection();
    void PrintPriceTags();
    void ShowMarkingCodes();
    void PlaceEditorPanel();
    void HideEditorPanel();
    // The visit write-off window while it is open (null otherwise); a test drives it through this.
    std::function<void(Tfrm_LinkToStock&)> OnLinkToStock;

    data::TClientDataSet* clEditMater = nullptr; // the new-line record
    Tnew_Sp_Materials* GoodsPicker() const { return goods_; }
    TListSpMaterialsOnStock* RestsPicker() const { return rests_; }
    Tfr_EditPriceOfMaterial* PriceEditor() const { return priceFrame_; }

    // designed components
    data::TClientDataSet* clDocumHist = nullptr;
    data::TClientDataSet* clMatersInDocum = nullptr;
    data::TDataSource* dsDocumHist = nullptr;
    vcl::TRzPanel* RzCaptionBar = nullptr;
    vcl::TImage* ImgKind = nullptr;
    vcl::TRzLabel* RzKindTitle = nullptr;
    vcl::TcxDBTextEdit* edNB = nullptr;
    vcl::TcxDBDateEdit* edDate = nullptr;
    vcl::TDBDateTimeEdit* edTime = nullptr;
    vcl::TcxDBTextEdit* edOsnovanie = nullptr;
    vcl::TcxDBTextEdit* edCode = nullptr;
    vcl::TcxDBCheckBox* cbSeeUchet = nullptr;
    vcl::TRzLabel* lbParty1 = nullptr;
    vcl::TcxDBLookupComboBox* cbParty1 = nullptr;
    vcl::TRzLabel* lbParty2 = nullptr;
    vcl::TcxDBLookupComboBox* cbParty2 = nullptr;
    vcl::TRzToolButton* btnBook1 = nullptr;
    vcl::TRzToolButton* btnBook2 = nullptr;
    vcl::TRzToolButton* btnSave = nullptr;
    vcl::TRzToolButton* btnAddLine = nullptr;
    vcl::TRzToolButton* btnDeleteLine = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzPanel* RzLogPanel = nullptr;
    vcl::TMemo* mmLog = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TRzToolButton* btnRefresh = nullptr;
    vcl::TRzToolButton* btnPriceTags = nullptr;
    vcl::TRzPanel* RzEditorPanel = nullptr;
    vcl::TRzPanel* RzEditorClient = nullptr;
    vcl::TRzPanel* RzEditorCorner = nullptr;
    vcl::TRzPanel* RzPricePanel = nullptr;
    vcl::TRzPanel* RzPriceClient = nullptr;
    vcl::TPopupMenu* pmLines = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_mkdocum>& Methods();
    void btnSaveClick(vcl::TObject* Sender);
    void lbLogClick(vcl::TObject* Sender);
    void imgCloseLogClick(vcl::TObject* Sender);
    void RzLogCaptionMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void btnAddLineClick(vcl::TObject* Sender);
    void btnDeleteLineClick(vcl::TObject* Sender);
    void btnRefreshClick(vcl::TObject* Sender);
    void btnPriceTagsClick(vcl::TObject* Sender);
    void miPriceCorrectionClick(vcl::TObject* Sender);
    void miMarkingCodesClick(vcl::TObject* Sender);
    void RzEditorCaptionMouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y);
    void imgCloseEditorClick(vcl::TObject* Sender);
    void RzEditorCornerClick(vcl::TObject* Sender);

private:
    template <class F> void Step(const char* name, F&& body);
    std::string HeaderBatch(const std::string& documId) const;
    void BindBookButtons();

    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* connection_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    // the reference sets made for the kind, with their sources
    struct Reference {
        std::string Name, Code;
        std::unique_ptr<data::TClientDataSet> Set;
        std::unique_ptr<data::TDataSource> Source;
    };
    std::vector<Reference> references_;

    void BindLines();
    void StoreLine(bool inserted);
    void OpenGoodsPicker();
    void OpenRestsPicker();
    void OpenLinkToStock();
    std::string WriteOffBatch(const std::string& material, const std::string& unit, double count) const;
    std::unique_ptr<data::TClientDataSet> editMater_;
    Tnew_Sp_Materials* goods_ = nullptr;
    TListSpMaterialsOnStock* rests_ = nullptr;
    Tfr_EditPriceOfMaterial* priceFrame_ = nullptr;
    bool writingOff_ = false;
    bool lineInserting_ = false;
    bool storing_ = false;
    // the editor panel's corner resize
    bool resizing_ = false;
    int resizeX_ = 0, resizeY_ = 0, resizeW_ = 0, resizeH_ = 0;
};

} // namespace storeroom
