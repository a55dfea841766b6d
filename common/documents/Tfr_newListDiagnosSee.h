#pragma once
// The diagnoses page of a visit document: the document's diagnoses (upper grid, a mark in the column of
// each row's kind) with the toolbar that adds them from the reference book and removes them, and the
// diagnoses the database selects as determined earlier for the same card (lower grid). Every change is
// written at once and the lists are read again; the refinement of a row opens in a small window.

#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TImageList;
class TToolButton;
} // namespace vcl

namespace common {

class TmySQL_Work;
class Tfr_Listdiagnos;

class Tfr_newListDiagnosSee : public vcl::TFrame {
public:
    explicit Tfr_newListDiagnosSee(vcl::TComponent* owner);
    ~Tfr_newListDiagnosSee() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // Bound by the host to the document's header dataset (DOCUM_CODE, idglobal_clinic).
    data::TDataSource* dsclPervPriem() const { return header_.get(); }
    // Hidden; the document host binds its click to its own save of the document.
    vcl::TToolButton* rztbSave;
    vcl::TToolButton* btnAdd;    // "Указать диагноз"
    vcl::TToolButton* btnRemove; // "Убрать диагноз"
    vcl::TDBGridEh* DBGridEh1;   // this document's diagnoses
    vcl::TDBGridEh* DBGridEh2;   // determined earlier
    vcl::TImageList* sgg1;       // picture 0: the kind mark
    data::TClientDataSet& clListDNewSe() { return *list_; }
    data::TClientDataSet& clVLDInPriem() { return *old_; }

    void LoadAll_new_Diagnos();
    void LoadOldDiagnoses();
    // The list dialog (refused while the header has no DOCUM_CODE).
    void AddDiagnoses();
    void RemoveDiagnosis();
    void RefineDiagnosis(int iddd);
    // The toolbar's commands: a new document is saved first; removing is refused while it is new.
    void AddButtonClick();
    void RemoveButtonClick();

private:
    std::string HeaderCode() const;
    bool HeaderInserting() const;
    remote::TCustomRemoteServer* server_ = nullptr;
    TmySQL_Work* work_;
    std::unique_ptr<data::TDataSource> header_;
    std::unique_ptr<data::TClientDataSet> list_, old_;
    std::unique_ptr<data::TDataSource> listSource_, oldSource_;
};

} // namespace common
