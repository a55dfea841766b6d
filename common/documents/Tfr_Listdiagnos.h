#pragma once
// The dialogs of a document's diagnoses: the reference book of diagnoses (`Tfr_Listdiagnos`) with its name
// search and group filter, from which diagnoses of a chosen kind are added to the document, and the
// refinement text of one diagnosis row (`Tfr_UtochDiagnos`).

#include "vcl/Forms.h"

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
class TButton;
class TComboBox;
class TDBGridEh;
class TEdit;
class TDBText;
class TDBMemo;
class TPanel;
} // namespace vcl

namespace common {

class TmySQL_Work;

// The kinds of a diagnosis: the code the insert procedure receives, the button of the list dialog, the
// flag and column of the document grid, the letter of the earlier-diagnoses grid and the colour.
struct DiagnosisKind {
    int Code;
    const char* Button;
    const char* Flag;
    const char* Column;
    const char* Title;
    const char* Letter;
    unsigned Color; // a TColor ($00BBGGRR)
};
// In the grid's order: preliminary, main, differential, accompanying.
const std::vector<DiagnosisKind>& DiagnosisKinds();

class Tfr_Listdiagnos : public vcl::TForm {
public:
    explicit Tfr_Listdiagnos(vcl::TComponent* owner);
    ~Tfr_Listdiagnos() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // Bound by the caller to the document's header dataset (docum_code, idglobal_clinic).
    data::TDataSource* ds_diag_main;

    void LoadLists();
    void AddDiagnosis(int kindCode);
    void EditReferenceBook();
    void HideKindPanel();
    void ShowKindPanel();
    void ExecBatch(const std::string& batch);

    // The group chosen in the combo box (its key), or empty.
    std::string SelectedGroupKey() const;
    int LastKind() const { return lastKind_; }

    data::TClientDataSet& clListDiagosoff() { return *list_; }
    vcl::TComboBox* cbGroups;
    vcl::TEdit* edSearch;
    vcl::TPanel* pnlSearch;
    vcl::TDBGridEh* DBGridEh1;
    vcl::TPanel* pnlKind; // "Укажите какой это диагноз"
    std::vector<vcl::TButton*> KindButtons; // in the order of DiagnosisKinds()
    vcl::TButton* btnKindCancel;

    // The filters of the list (group combo changed, Delete in the combo, search text changed).
    void GroupChanged();
    void GroupDeleteKey();
    void SearchChanged();

private:
    void ReopenFiltered(const std::string& condition);
    void OpenList(const std::string& batch);
    remote::TCustomRemoteServer* server_ = nullptr;
    TmySQL_Work* work_;
    std::unique_ptr<data::TClientDataSet> list_;
    std::unique_ptr<data::TDataSource> listSource_;
    std::vector<std::string> groupKeys_;
    int lastKind_ = -1;
};

class Tfr_UtochDiagnos : public vcl::TFrame {
public:
    explicit Tfr_UtochDiagnos(vcl::TComponent* owner);
    ~Tfr_UtochDiagnos() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    int IDDD = 0;
    void LoadDiagnosis();
    // "Сохранить" and "Отмена": the owning window's modal result 1 or 2.
    void SaveClick();
    void CancelClick();

    data::TClientDataSet& clDiagPartVerh() { return *name_; }
    data::TClientDataSet& cleditUtooo() { return *edit_; }
    vcl::TDBText* lbDiagnos;
    vcl::TDBMemo* edUtochnenie;
    vcl::TButton* btnSave;
    vcl::TButton* btnCancel;

private:
    void Open(data::TClientDataSet& ds, const std::string& name, const std::string& batch);
    void Close(vcl::TModalResult result);
    remote::TCustomRemoteServer* server_ = nullptr;
    TmySQL_Work* work_;
    std::unique_ptr<data::TClientDataSet> name_, edit_;
    std::unique_ptr<data::TDataSource> nameSource_, editSource_;
};

} // namespace common
