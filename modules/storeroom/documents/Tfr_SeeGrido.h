#pragma once
// Tfr_SeeGrido: the documents of one stock and kind in a period, the right-hand side of the tree of
// stocks (Tfr_TCONT). The tree sets the kind, the stock, its clinic, the captions and the user, then
// calls Load_Data_of_Grid, which reads the period (two module parameters; 1 January 2023 when they
// cannot be read), lays the columns out (the layout stored for the kind, then the fixed columns of kinds
// 1, 5, 7 and 10), lists the documents (ListBatch) and sets the toolbar (ToolbarOf).
//
// Kinds (StockListKinds): receipts 1 from suppliers, 2 from transfers, 4 transfers addressed here and not
// received, 11 imported invoices; expenses 5 to clients, 6 to transfers, 7 written off by reason, 9
// transfers sent; 10 inventories. With the multi-clinic flag the lists read the views of every clinic
// filtered by the stock's clinic, otherwise this database's.
//
// Documents open in the editor (Tfrm_mkdocum): new, edit, view, delete. A document an inventory made
// (fn_CanDelete_DOCUM 1 or more) is shown but neither edited nor deleted; a delete in the multi-clinic
// mode shows the database's refusal. "Оприходовать" receives a transfer once: the database refuses a
// received one, and the button stays disabled while the receipt is made. Inventories start, open,
// delete and roll back; the inventory screen and the imported-invoice screen come from the makers their
// library registers (family "storeroom", "Tfr_INVENT" and "Tfr_autonakl"); until then those commands
// stop after their database step.
//
// "Перерасчет итогов" opens the period totals of the stock (ShowStockTotals), refused for a stock of
// another clinic. The menu of "Импорт из xml" opens the e-invoice import (maker "Tfr_xml_nakladn" of the
// family "storeroom") for the stock and its clinic in the load mode of the item (1 the own exchange file,
// 2 and 3 a container, 4 a single file); the list is read again when it closes.
//
// The prints and exports (print/StockPrints.h): "Вывод на печать" and its menu print the current
// document by its kind ("В отпускных ценах категории с указанием маржи" as the HTML page), the labels
// and price tags of its materials, "Экспорт в xml" the document, "Выполнить" the movement summaries, the
// rests as XML and the receipts for the accounting program. "Универсальный формат" opens the list of
// loaded XML files (maker "Tmk_xmlDataListFiles"), "Торг-12" asks, then opens the delivery note's
// export (maker "Tfr_SeePOstavCheck": table key the stock clinic, title the document code), and "ТСД"
// shows the terminal panel once hidden with the terminal frame (maker "Tfr_use_TSD": table key the stock
// clinic) made again on the grid's server.
//
// Stored layouts (cfg_AA_MK_LISTTABLES.tablestream) may hold only the grid and its columns: a stream
// whose root is another class, or that names any class below the root, is refused whole with an error
// box and the grid keeps the columns it had.

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TColumnEh;
class TDBGridEh;
class TImage;
class TImageList;
class TMenuItem;
class TPopupMenu;
class TProgressBar;
class TRzLabel;
class TRzPanel;
class TRzStatusPane;
class TRzToolButton;
class TRzToolbar;
} // namespace vcl
namespace common {
class TmySQL_Work;
class Tfr_printWebForm;
class TmkS_CustomFormPanel;
} // namespace common

namespace storeroom {

class Tfrm_mkdocum;
struct TStockPrintContext;

struct TStockListKind {
    int Kind;
    const char* Group; // "Приход товара", "Расход товара", "Инвентаризация"
    const char* Caption;
    const char* LayoutId;
    int Class; // 0 for the inventories and the imported invoices
};
const std::vector<TStockListKind>& StockListKinds();
const TStockListKind* FindListKind(int kind);

// The visible toolbar buttons.
struct TGridButtons {
    bool New = true, Edit = true, View = true, Delete = true, Receive = true;
    bool operator==(const TGridButtons&) const = default;
};

// The picture a cell of a documents row gets (list 1 the frame's first image list, 2 the second), and the
// text drawn beside it.
struct TCellPicture {
    int List = 0;
    int Index = -1;
    std::string Text;
    int TextOffset = 0;
    bool operator==(const TCellPicture&) const = default;
};

class Tfr_SeeGrido : public vcl::TFrame {
public:
    explicit Tfr_SeeGrido(vcl::TComponent* owner);
    ~Tfr_SeeGrido() override;

    int Kind = 0;
    std::string StockClinic;
    std::string OwnClinic;
    bool MultiClinic = false;
    std::string Login;
    int DoctorId = 0;
    rtl::TDateTime PeriodBegin, PeriodEnd;
    int StockId() const { return stockId_; }
    void SetStockId(int id);
    const std::string& StockCaption() const { return stockCaption_; }
    void SetStockCaption(const std::string& text);
    void SetSectionCaption(int imageIndex, const std::string& text);

    // The stock server, for the grid's dataset, the editor it opens and its SQL worker.
    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);
    common::TmySQL_Work& Work() { return *work_; }
    // The tree's print window and its page frame (used by the print commands).
    vcl::TForm* PrintForm = nullptr;
    common::Tfr_printWebForm* PrintWeb = nullptr;

    void Load_Data_of_Grid();
    // The period of the module parameters (1 January 2023 for a value that cannot be read).
    void ReadPeriod();
    // "Временной диапазон": the new period is saved at once and listed at the next load.
    void ChoosePeriod();
    void LoadLayout();
    void SetupToolbar();
    void OpenDocument(int mode);
    bool CanChangeDocument();
    void ReceiveTransfer();
    void StartInventory();
    void OpenInventory();
    void DeleteInventory();
    void EditDateAndNumber();
    void SaveListQuery();
    // "Перерасчет итогов": the totals of the stock, in a modal form.
    void ShowTotals();
    // The e-invoice import in a load mode (1-4), in a modal form.
    void ImportXmlInvoice(int variant);
    // "Импорт накладной из xml файла " + the name of the load mode.
    static std::string ImportCaption(int variant);
    // What the print commands act on: the frame's stock and server and the current row.
    TStockPrintContext PrintContext();
    // The print window (the tree's, or one of the grid's own made at the first print).
    void EnsurePrintWindow();
    void PrintDocument();
    void PrintHtmlDocument();
    void PrintLabels();
    void PrintPriceTags();
    void ExportDocument();
    void ShowXmlFiles();
    void ExportTorg12();
    void ShowTerminalPanel();

    // The list statement of a kind; begin and end as "yyyymmdd hh:nn:ss:zzz".
    static std::string ListBatch(int kind, int stockId, const std::string& stockClinic, bool multiClinic,
                                 const std::string& begin, const std::string& end);
    // The buttons a kind shows; nullopt for a kind that leaves them as they are.
    static std::optional<TGridButtons> ToolbarOf(int kind, bool multiClinic, bool ownStock, TGridButtons current);
    // The picture of a cell of the current row of `row` in the column of `field`.
    static TCellPicture CellPictureOf(const std::string& field, const data::TDataSet& row);
    // A row not linked yet (no gl_ID_DOCUM) has its own background.
    static bool IsUnlinked(const data::TDataSet& row);

    data::TClientDataSet* clListDocums = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzToolbar* RzToolbar1 = nullptr;
    vcl::TRzToolButton* BtnNewDoc = nullptr;
    vcl::TRzToolButton* BtnOpenDoc = nullptr;
    vcl::TRzToolButton* BtnDelDoc = nullptr; // "Просмотр"
    vcl::TRzToolButton* BtnDelete = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // "Оприходовать"
    vcl::TRzToolButton* BtnMonthView = nullptr;
    vcl::TRzToolButton* BtnShowTree = nullptr; // "Показать список клиник и складов"
    vcl::TRzToolButton* RzToolButton2 = nullptr; // "Перерасчет итогов"
    vcl::TRzToolButton* BtnImportXml = nullptr; // "Импорт из xml"
    vcl::TPopupMenu* pmImportXml = nullptr;
    vcl::TMenuItem* xml1 = nullptr;   // 1 "xml формат Корвалт"
    vcl::TMenuItem* xml1C1 = nullptr; // 2 "xml формат 1C (универсальный)"
    vcl::TMenuItem* XML2 = nullptr;   // 3 "xml 1C (из накладной общего формата)"
    vcl::TMenuItem* N10 = nullptr;    // 4 "xml (эл. док.)"
    vcl::TMenuItem* N13 = nullptr;    // "Универсальный формат"
    vcl::TRzToolButton* BtnPrintDoc = nullptr;  // "Вывод на печать"
    vcl::TPopupMenu* pmPrint = nullptr;
    vcl::TMenuItem* N4 = nullptr; // "В ценах учета"
    vcl::TMenuItem* N6 = nullptr; // "В отпускных ценах по категории"
    vcl::TMenuItem* N7 = nullptr; // "В отпускных ценах категории с указанием маржи"
    vcl::TRzToolButton* BtnStrihCode = nullptr;  // the labels
    vcl::TRzToolButton* RzToolButton3 = nullptr; // "Печать ценников"
    vcl::TRzToolButton* BtnExecute = nullptr;    // "Выполнить"
    vcl::TPopupMenu* pmExecute = nullptr;
    vcl::TMenuItem* N1 = nullptr; // the whole-period summary
    vcl::TMenuItem* N3 = nullptr; // the summary of a range
    vcl::TMenuItem* rcgjhndctjcnfnrjd1 = nullptr; // the rests to XML
    vcl::TMenuItem* N9 = nullptr; // the receipts for the accounting program
    vcl::TRzToolButton* RzToolButton5 = nullptr; // "Экспорт в xml"
    vcl::TRzToolButton* RzToolButton8 = nullptr; // "Торг-12"
    vcl::TRzToolButton* RzToolButton7 = nullptr; // "ТСД"
    vcl::TProgressBar* ProgressBar1 = nullptr;
    common::TmkS_CustomFormPanel* TerminalPanel = nullptr;
    vcl::TImage* ImgSection = nullptr;
    vcl::TRzLabel* RzSectionTitle = nullptr;
    vcl::TRzStatusPane* RzDBStatusPane1 = nullptr;
    vcl::TRzStatusPane* RzStatusPane1 = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TImageList* ImageList2 = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_SeeGrido>& Methods();
    void BtnNewDocClick(vcl::TObject* Sender);
    void BtnOpenDocClick(vcl::TObject* Sender);
    void BtnDelDocClick(vcl::TObject* Sender);
    void BtnDeleteClick(vcl::TObject* Sender);
    void RzToolButton1Click(vcl::TObject* Sender);
    void BtnMonthViewClick(vcl::TObject* Sender);
    void DBGridEh1DblClick(vcl::TObject* Sender);
    void RzDBStatusPane1DblClick(vcl::TObject* Sender);
    void RzStatusPane1Click(vcl::TObject* Sender);
    void RzToolButton2Click(vcl::TObject* Sender);
    void xml1Click(vcl::TObject* Sender);
    void xml1C1Click(vcl::TObject* Sender);
    void XML2Click(vcl::TObject* Sender);
    void N10Click(vcl::TObject* Sender);
    void N13Click(vcl::TObject* Sender);
    void BtnPrintDocClick(vcl::TObject* Sender);
    void N4Click(vcl::TObject* Sender);
    void N6Click(vcl::TObject* Sender);
    void N7Click(vcl::TObject* Sender);
    void BtnStrihCodeClick(vcl::TObject* Sender);
    void RzToolButton3Click(vcl::TObject* Sender);
    void N1Click(vcl::TObject* Sender);
    void N3Click(vcl::TObject* Sender);
    void rcgjhndctjcnfnrjd1Click(vcl::TObject* Sender);
    void N9Click(vcl::TObject* Sender);
    void RzToolButton5Click(vcl::TObject* Sender);
    void RzToolButton8Click(vcl::TObject* Sender);
    void RzToolButton7Click(vcl::TObject* Sender);

private:
    void Reopen();
    void RefreshQuietly();
    std::string FocusedField() const;
    std::string RowText(const char* field) const;
    void ApplyFixedColumns();
    void DrawCell(vcl::TColumnEh* column, const vcl::TRect& rect, int dataCol, unsigned state);
    // The screen of another library in a modal form; false when it is not registered.
    bool ShowMadeScreen(const std::string& key, const std::string& caption, const std::string& id, bool rackMode);

    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    int stockId_ = 0;
    std::string stockCaption_;
};

} // namespace storeroom
