#pragma once
// Tfr_xml_nakladn: the import of a supplier's e-invoice into a stock document, in a modal form per use.
// It loads the invoice (LoadMode 1 the system's own exchange file handed to the database, 2 and 3 a ZIP
// container, 4 a single XML file, both read by Tmk_1CXMLClass), hands the header and the positions to the
// database under a new import batch (IdProc), shows what the database matched against the clinic's
// materials, units and their links (clDatSee), offers the tools that resolve the rest, and has the
// database make one receipt from the supplier (or one write-off) of the batch in the stock.
//
// Values from the file reach the batches only as N'...' literals with the quotes doubled, or as numbers
// this screen formats (a point as the decimal separator); an empty number goes as NULL. A position whose
// batch still fails is counted in the status line and keeps the create button disabled; a batch makes one
// document only (the button disables after it, and the database refuses a second).

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace common {
class TmySQL_Work;
class TmkS_CustomFormPanel;
} // namespace common
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TCheckBox;
class TDBGridEh;
class TMemo;
class TMenuItem;
class TPopupMenu;
class TRzButton;
class TRzLabel;
class TRzPanel;
class TcxDBLookupComboBox;
class TcxDBDateEdit;
class TcxDBTextEdit;
class TColumnEh;
class TFont;
} // namespace vcl

namespace storeroom {

class Tmk_1CXMLClass;
class TmkPanel_PriceInfo;
class TmkPanel_Logs;
class TmkPanel_SprEdismer;

class Tfr_xml_nakladn : public vcl::TFrame {
public:
    explicit Tfr_xml_nakladn(vcl::TComponent* owner);
    ~Tfr_xml_nakladn() override;

    std::string IdGlobalClinic;
    int IdStock = 0;
    int LoadMode = 1;
    int MaterialErrors = 0, UnitErrors = 0, LinkErrors = 0;
    // positions whose batch failed in the last load (they are not in the batch)
    int FailedPositions = 0;
    std::string HandlerText;
    std::string IdProc;
    bool IsWriteOff = false;
    bool Created = false; // the batch has made its document
    common::TmySQL_Work* SQLWork;
    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);
    Tmk_1CXMLClass* Reader;
    TmkPanel_PriceInfo* PricePanel;
    TmkPanel_Logs* LogPanel;
    TmkPanel_SprEdismer* UnitsPanel;
    // Enter in the units panel's list: its unit becomes the grid row's (on the client) and the panel hides.
    void EdismListKeyUp(vcl::TObject* Sender, int& Key, unsigned Shift);

    data::TClientDataSet* clDatSee;
    data::TClientDataSet* clNaklDat;
    data::TClientDataSet* clPostavGoSee;
    data::TClientDataSet* clTypeCategors;
    data::TClientDataSet* clPrichSpisanie;

    // ---- the form's controls
    vcl::TRzPanel* pnlTop;
    vcl::TRzButton* btnLoad;      // "Загрузить из файла"
    vcl::TRzButton* btnSinonims;  // "Подбор синонимов"
    vcl::TRzButton* btnLog;       // "Лог"
    vcl::TRzButton* btnHandler;   // "Обработчик"
    vcl::TRzButton* btnClose;     // "Закрыть"
    vcl::TCheckBox* cbWriteOff;   // "Создание накладной списания"
    vcl::TRzPanel* pnlPostav;
    vcl::TcxDBLookupComboBox* cbPostav;
    vcl::TcxDBDateEdit* edDate;
    vcl::TcxDBLookupComboBox* cbCategor;
    vcl::TcxDBTextEdit* edPersent;
    vcl::TRzButton* btnApplyAll;  // "Применить на всех"
    vcl::TRzPanel* pnlSpisanie;
    vcl::TcxDBLookupComboBox* cbPrich;
    vcl::TcxDBDateEdit* edDateSp;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TPopupMenu* pmGrid;
    vcl::TRzPanel* pnlBottom;
    vcl::TRzLabel* lbStatus;
    vcl::TCheckBox* cbSaveBatch;  // untitled: also write the creation batch to a file
    vcl::TRzButton* btnCreate;

    // ---- steps
    void LoadFromFile();  // "Загрузить из файла"
    void LoadReaderBased(); // modes 2, 3, 4
    void LoadOwnFormat();   // mode 1
    // Hands the reader's header and positions to the database and starts a new batch; then imports it.
    void StoreReaderData();
    void ImportIntoStock(const std::string& idproc);
    int CountErrors();
    void ApplyState();
    void CreateHeaderDataSet();
    void LoadLookups();
    void ApplyDocumentKind();
    void CreateDocument();
    void AutoLinks();       // "Автоматически создать связки с % наценкой"
    void CreateNewUnits();  // "Создать новые единицы измерения"
    void UpdatePriceList(); // "Изменить в прайсе "
    void ShowPriceInfo();   // "Сведения по стоимости в прайс листе"
    void CopyName();        // "Копировать наименование в память"
    void ApplyToAll();      // "Применить на всех"
    void SetRowPercent();   // double click on the grid
    void ShowLog();         // "Лог"
    void SaveHandler();     // "Обработчик"
    void CloseCancel();     // "Закрыть"

    // ---- the batches (tests read them)
    std::string DocumentBatch(const std::string& idDocument) const;
    std::string PositionBatch(const std::string& idPosition, const std::string& idDocument) const;
    std::string CreateBatch() const;
    std::string AutoLinkBatch(int markup) const;     // of the current grid row
    std::string PriceBatch() const;                  // of the current grid row
    // The sale price of a link: purchase × (1 + VAT/100) × (1 + markup/100), at most two decimals, a point.
    static std::string LinkPrice(double priceInput, double valueTax, double markup);

    std::string StatusText() const;

protected:
    static const vcl::TMethodTable<Tfr_xml_nakladn>& Methods();
    void btnLoadClick(vcl::TObject*) { LoadFromFile(); }
    void btnLogClick(vcl::TObject*) { ShowLog(); }
    void btnHandlerClick(vcl::TObject*) { SaveHandler(); }
    void btnCloseClick(vcl::TObject*) { CloseCancel(); }
    void btnCreateClick(vcl::TObject*) { CreateDocument(); }
    void btnApplyAllClick(vcl::TObject*) { ApplyToAll(); }
    void btnSinonimsClick(vcl::TObject*);
    void cbWriteOffClick(vcl::TObject*);
    void miAutoLinksClick(vcl::TObject*) { AutoLinks(); }
    void miNewUnitsClick(vcl::TObject*) { CreateNewUnits(); }
    void miPriceInfoClick(vcl::TObject*) { ShowPriceInfo(); }
    void miCopyNameClick(vcl::TObject*) { CopyName(); }
    void miUpdatePriceClick(vcl::TObject*);
    void miLinkClick(vcl::TObject*);
    void miSinonimsMaterialsClick(vcl::TObject*);
    void miSinonimsUnitsClick(vcl::TObject*);
    void DBGridEh1DblClick(vcl::TObject*) { SetRowPercent(); }

private:
    void RunBatch(const std::string& batch, bool offer);
    // A load that was cancelled or failed: nothing is loaded (the previous batch is no longer shown or
    // offered for creation).
    void ForgetBatch();
    void CloseWith(int result);
    void GridCellParams(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font, unsigned& background);
    std::string Literal(const std::string& field) const; // of the current grid row
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    data::TDataSource* dsDatSee_ = nullptr;
};

// Registers the exchange screens' makers in the stock's family ("Tfr_xml_nakladn" with the load mode as
// its run code, the clinic as its table key and the stock as its cabinet; "Tmk_xmlDataListFiles").
void RegisterExchangeScreens();

} // namespace storeroom
