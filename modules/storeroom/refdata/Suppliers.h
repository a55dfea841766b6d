#pragma once
// The counterparties of the stock documents:
//
//   Tfrm_sprav             one reference table edited in place (the suppliers "AA_D_POSTAVLIST" or the
//                          write-off reasons "AA_D_PRICHLIST"); a change is applied at once and undone
//                          when the server refuses it. Over the suppliers it shows "Карточка поставщика"
//                          (and a double click opens the card). Only a table of this database opens; a new
//                          supplier row takes the next ID_POSTAV.
//   Tfr_List_POstav_edit   the suppliers of a clinic with an edit panel (insert and update through the
//                          generic procedures of repl_AA_D_POSTAVLIST).
//   Tfr_karta_postavshika  the card of one supplier: names, tax numbers and the amount owed, the journal of
//                          its documents and payments, and its payments (stamped with the current user and
//                          the user's clinic). A receipt of the journal opens in the document editor.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzPanel;
class TRzToolButton;
class TRzLabel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace storeroom {

// What opening a supplier card needs.
struct TSupplierCardInputs {
    remote::TCustomRemoteServer* Server = nullptr;
    int SupplierId = 0;
    std::string SupplierGuid;
    std::string Clinic;
    int DoctorId = 0;
    std::string Login;
};
// The card in a modal form centred on the main form.
void OpenSupplierCard(vcl::TComponent* owner, const TSupplierCardInputs& inputs);

class Tfrm_sprav : public vcl::TFrame {
public:
    explicit Tfrm_sprav(vcl::TComponent* owner);
    ~Tfrm_sprav() override;

    void SetServer(remote::TCustomRemoteServer* server);
    std::string Clinic;
    int UserId = 0;
    const std::string& Table() const { return table_; }
    bool SupplierMode() const { return supplierMode_; }
    // False (and nothing opened) for a name that is no table of this database.
    bool LoadTable(const std::string& table);
    void AddRow();
    void EditRow();
    void DeleteRow();
    void SaveChanges();
    void OpenCard();

    data::TClientDataSet* clLSPR = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzToolButton* BtnSave = nullptr;
    vcl::TRzToolButton* BtnAdd = nullptr;
    vcl::TRzToolButton* BtnEdit = nullptr;
    vcl::TRzToolButton* BtnDelete = nullptr;
    vcl::TRzToolButton* BtnCard = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_sprav>& Methods();
    void BtnSaveClick(vcl::TObject*) { SaveChanges(); }
    void BtnAddClick(vcl::TObject*) { AddRow(); }
    void BtnEditClick(vcl::TObject*) { EditRow(); }
    void BtnDeleteClick(vcl::TObject*) { DeleteRow(); }
    void BtnCardClick(vcl::TObject*) { OpenCard(); }
    void DBGridEh1DblClick(vcl::TObject*);

private:
    void AfterChange(bool deleted);
    void ButtonsIdle();
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    std::string table_;
    bool supplierMode_ = false;
    bool applying_ = false;
};

class Tfr_List_POstav_edit : public vcl::TFrame {
public:
    explicit Tfr_List_POstav_edit(vcl::TComponent* owner);
    ~Tfr_List_POstav_edit() override;

    void SetServer(remote::TCustomRemoteServer* server);
    std::string Clinic;
    std::string Login;
    void LoadSuppliers();
    void AddSupplier();
    void EditSupplier();
    void SaveSupplier();
    void CancelSupplier();
    void OpenCard();

    data::TClientDataSet* clListPostvGlS = nullptr;
    data::TClientDataSet* clEditPost = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzPanel* RzEditPanel = nullptr;
    vcl::TRzLabel* RzEditCaption = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_List_POstav_edit>& Methods();
    void BtnAddClick(vcl::TObject*) { AddSupplier(); }
    void BtnEditClick(vcl::TObject*) { EditSupplier(); }
    void BtnDeleteClick(vcl::TObject*) {}
    void BtnCardClick(vcl::TObject*) { OpenCard(); }
    void BtnSaveClick(vcl::TObject*) { SaveSupplier(); }
    void BtnCancelClick(vcl::TObject*) { CancelSupplier(); }

private:
    void OpenEditRow(const std::string& guid);
    void ShowPanel(bool show);
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
};

class Tfr_karta_postavshika : public vcl::TFrame {
public:
    explicit Tfr_karta_postavshika(vcl::TComponent* owner);
    ~Tfr_karta_postavshika() override;

    void SetServer(remote::TCustomRemoteServer* server);
    int SupplierId = 0;
    std::string SupplierGuid;
    std::string Clinic;
    int DoctorId = 0;
    std::string Login;

    void LoadCard();
    void AddPayment();
    void EditPayment();
    void SavePayment();
    void CancelPayment();
    void DeletePayment();
    void OpenJournalRow();
    // Windows opened from here, shown modally; a test replaces this to look at them.
    std::function<int(vcl::TForm&)> ShowDialog;

    data::TClientDataSet* clInfPostS = nullptr;
    data::TClientDataSet* clListDocsPostav = nullptr;
    data::TClientDataSet* clEdPayPost = nullptr;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzPanel* RzPayPanel = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_karta_postavshika>& Methods();
    void BtnAddPayClick(vcl::TObject*) { AddPayment(); }
    void BtnDelPayClick(vcl::TObject*) { DeletePayment(); }
    void BtnEditPayClick(vcl::TObject*) { EditPayment(); }
    void BtnSavePayClick(vcl::TObject*) { SavePayment(); }
    void BtnCancelPayClick(vcl::TObject*) { CancelPayment(); }
    void DBGridEh1DblClick(vcl::TObject*) { OpenJournalRow(); }

private:
    void OpenPayment(const std::string& guid, bool isNew);
    void ShowPanel(bool show);
    void LoadHeader();
    void LoadJournal();
    std::string JournalText(const char* field) const;
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
};

} // namespace storeroom
