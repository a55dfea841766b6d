#pragma once
// The import of a supplier's invoice from a spreadsheet and the receipt made from it:
// - Tfr_autonakl: "Импорт накладной из Excel". The spreadsheet import library `sheetimport` (loaded by
//   name from the module folder at each import and never freed) writes the invoice into AA_TT_NAKLIST and
//   AA_TT_NAKDET under a new invoice id; the screen registers the supplier named in the header, shows the
//   lines with their links (green when linked, the names red otherwise), links a line through
//   Tfr_LinkForm, and has the database make the receipt (pr_ConvertAutoNAKLAD_ToStockPrihod, once per
//   invoice: a second conversion is refused by the database). "Ручной режим" has the library show its
//   own window for a new invoice id and reads that invoice's lines when it closes.
// - Tfr_kind_variantsAutoNakld: which spreadsheet layout is imported (0 the delivery note, 1 the invoice).
// - Tfr_LinkForm: "Установление синонимов", the link of an invoice's material and unit names to a material
//   and unit of the catalogue with their factor (AA_TT_NAKLLINKS).
// - ParseSupplierText: the supplier's name, short name and taxpayer number from the header's text.
// Every text goes into the batches as a literal with its quotes doubled.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace common {
class TmySQL_Work;
}
namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TEdit;
class TLabel;
class TMenuItem;
class TRadioGroup;
class TRzButton;
class TcxDBLookupComboBox;
} // namespace vcl

namespace storeroom {

struct SupplierText {
    std::string Name;      // the text before "ИНН" without its closing separator
    std::string ShortName; // "ООО", "ОАО" or "ЗАО" and the rest of the name, when the name opens with the form
    std::string Number;    // the taxpayer number: the token after "ИНН", at most 10 characters
};
// Empty name and number without "ИНН".
SupplierText ParseSupplierText(const std::string& text);

class Tfr_kind_variantsAutoNakld : public vcl::TFrame {
public:
    explicit Tfr_kind_variantsAutoNakld(vcl::TComponent* owner);
    vcl::TRadioGroup* rgKind;
    vcl::TRzButton* btnOk;
    vcl::TRzButton* btnCancel;
    void btnOkClick(vcl::TObject*);
    void btnCancelClick(vcl::TObject*);

protected:
    static const vcl::TMethodTable<Tfr_kind_variantsAutoNakld>& Methods();
};

// The question of the layout in its tool window "Выбор режима импорта данных": the chosen index, -1 on
// "Отмена" or closing.
int AskImportKind(vcl::TComponent* owner);

class Tfr_LinkForm : public vcl::TFrame {
public:
    explicit Tfr_LinkForm(vcl::TComponent* owner);
    ~Tfr_LinkForm() override;
    std::string EdismName;
    std::string MaterialName;
    void SetServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* Server() const { return server_; }
    common::TmySQL_Work* SQLWork;
    data::TClientDataSet* clLinkDTD;
    data::TClientDataSet* clListVarMat;
    data::TClientDataSet* clspmattam;
    data::TClientDataSet* clspedde;
    vcl::TLabel* lbMatNaklValue;
    vcl::TLabel* lbEdNaklValue;
    vcl::TcxDBLookupComboBox* cbMaterial;
    vcl::TcxDBLookupComboBox* cbEdism;
    vcl::TEdit* edSearch;
    vcl::TDBGridEh* grFound;
    vcl::TRzButton* btnSave;
    vcl::TRzButton* btnCancel;

    // The link row of the two names (made on the client when there is none), the search preset with the
    // material name when the row has no material, and the look-ups.
    void LoadLink();
    void LoadLookups();
    void Search(const std::string& text);
    // The found row's material and unit with the factor 1 into the link row.
    void ChooseFound();
    // "Сохранить": the link row written to the server (the change undone when the server refuses it).
    bool Save();
    void btnSaveClick(vcl::TObject*);
    void btnCancelClick(vcl::TObject*);
    void edSearchChange(vcl::TObject*);
    void btnSpMatClick(vcl::TObject*);
    void btnAddMatClick(vcl::TObject*);
    // The background of a found row: orange without a link, blue for a mark-up price; -1 otherwise.
    int FoundRowColour() const;

protected:
    static const vcl::TMethodTable<Tfr_LinkForm>& Methods();

private:
    void Reread();
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
};

class Tfr_autonakl : public vcl::TFrame {
public:
    explicit Tfr_autonakl(vcl::TComponent* owner);
    ~Tfr_autonakl() override;
    std::string IdInvoice;
    int IdStock = 0;
    int ImportKind = -1;
    void SetServer(remote::TCustomRemoteServer* server);
    remote::TCustomRemoteServer* Server() const { return server_; }
    common::TmySQL_Work* SQLWork;
    data::TClientDataSet* clMainDatNK;
    data::TClientDataSet* clDetDataNK;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzButton* btnCreate;
    vcl::TRzButton* btnManual;
    vcl::TMenuItem* miRemoveUnlinked;
    vcl::TMenuItem* miSupplierName;

    // A new import: the layout asked, the library run at once for a new invoice id, the lines read and
    // the supplier registered.
    void ImportInvoice();
    // The library called for a new invoice id in its mode (1 at once, 0 its own window); false when it
    // could not be called.
    bool RunImport(int mode);
    // The lines and the header of IdInvoice, then the links applied and the lines read again.
    void RefreshList();
    void EvaluateLinks();
    void RegisterSupplier();
    // The current line's link in its modal window, then the links applied again.
    void OpenLinkForm();
    // The current line deleted after the question.
    void DeleteLine();
    // Removes the lines without a material, a unit or a factor from the view only.
    void RemoveUnlinked();
    // "Создать накладную прихода": the receipt made by the database with the branch number "IDF".
    void CreateReceipt();
    // The branch number "IDF" of HKLM "SOFTWARE\CORVALT\MAIN"; 1 when the key cannot be opened.
    static int ReadFilialNumber();
    // Whether the current line has its material, unit and factor.
    bool LineLinked() const;
    void btnCreateClick(vcl::TObject*);
    void btnManualClick(vcl::TObject*);
    void miRemoveUnlinkedClick(vcl::TObject*);

protected:
    static const vcl::TMethodTable<Tfr_autonakl>& Methods();

private:
    void ShowFailure();
    std::unique_ptr<remote::TCustomRemoteServer> ownServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
};

// The makers of the family "storeroom": "Tfr_autonakl" (the context's TableKey an invoice to show, empty
// for a new import; RunCode the stock).
void RegisterSheetInvoiceScreens();

} // namespace storeroom
