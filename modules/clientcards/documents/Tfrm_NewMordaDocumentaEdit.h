#pragma once
// The frame in which the card shows one visit document: its pages on "Документ", the services and the bills
// on their tabs, the header editors, the waiting-list block, the status panes, and the buttons "Сохранить",
// "Отмена" and "Шаблоны". The card fills Document and calls ShowDocument.
//
// "Отмена" drops the pending edits and closes; closing a window with unsaved edits asks "Сохранить
// изменения в документе?" (Yes saves and closes once saved, No drops the edits).

#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace vcl {
template <class Form> class TMethodTable;
class TcxDBCheckBox;
class TcxDBDateEdit;
class TcxDBLabel;
class TcxDBLookupComboBox;
class TImage;
class TLabel;
class TPageControl;
class TRzButton;
class TRzLabel;
class TTabSheet;
class TToolButton;
} // namespace vcl
namespace common {
class TcxDBTimeEdit;
class Tmkrt_CatalogEditDocumenta;
} // namespace common

namespace clientcards {

class Tmkrt_Document;
class DocumentCatalogue;

class Tfrm_NewMordaDocumentaEdit : public vcl::TFrame {
public:
    explicit Tfrm_NewMordaDocumentaEdit(vcl::TComponent* owner);
    ~Tfrm_NewMordaDocumentaEdit() override;

    vcl::TcxDBLookupComboBox *dcsp_doctor, *dcsp_assistent, *dcsp_lechdoctor, *dcsp_sostslu, *dcsp_prognos;
    vcl::TcxDBCheckBox *cxDBCheckBox1, *cxDBCheckBox2;
    common::TcxDBTimeEdit* cxDBTimeEdit1;
    vcl::TcxDBLookupComboBox* cxDBLookupComboBox1;
    vcl::TLabel *lbStart, *lbSpecial;
    vcl::TcxDBLabel *rzDbStatusKarta, *rzDbStatusDocumCode, *rzDbStatusDocumDate, *rzDbStatusOperator,
        *rzDbStatusLastEdit;
    vcl::TcxDBDateEdit* cxDateDocument1;
    common::TcxDBTimeEdit* cxTimeDocument1;
    vcl::TRzButton *rzSaveBtn, *rzCancelBtn, *RzButton1;
    vcl::TImage* imAutoSave;
    vcl::TRzLabel* rztxAutoSave;
    vcl::TPageControl* RzPageControl1;
    vcl::TTabSheet *tabSheetDocument, *tabSheetServices, *tabSheetInvoices;

    std::string Login;
    std::string IdGlobalClinic;
    vcl::TToolButton* BalanceButton = nullptr;
    Tmkrt_Document* Document = nullptr;
    // The catalogue page set of second-version kinds, hidden on "Документ" until the document shows it.
    common::Tmkrt_CatalogEditDocumenta* CatalogPages = nullptr;

    void SetLogin(const std::string& login);
    void SetIdGlobalClinic(const std::string& clinic);
    void SetBalanceButton(vcl::TToolButton* button);
    void ShowDocument();

    void rzSaveBtnClick(vcl::TObject* sender);
    void rzCancelBtnClick(vcl::TObject* sender);
    // "Шаблоны": the personal templates of the kind (Tfr_listShablones) in a modal window; refused on a visit.
    void RzButton1Click(vcl::TObject* sender);
    void N1Click(vcl::TObject* sender);         // the number's "Копировать код"
    void MenuItem1Click(vcl::TObject* sender);  // the card's "Копировать код"
    void rzDbStatusDocumDateDblClick(vcl::TObject* sender);

    // Whether the document may close: unsaved edits ask "Сохранить изменения в документе?"; Yes saves
    // (true once saved), No drops the edits.
    bool CloseQuery();

private:
    static const vcl::TMethodTable<Tfrm_NewMordaDocumentaEdit>& Methods();
    void BindHeaderEditors();
    bool HasPendingEdits() const;
    void DropPendingEdits();
    void CloseWindow();
    std::unique_ptr<DocumentCatalogue> catalogue_;
};

} // namespace clientcards
