#pragma once
// The units of measure of a clinic: a tree of AA_D_EDISMLIST (read through its clinic view
// repl_AA_D_EDISMLIST) whose top-level units are the minimal ones and whose child units hold KT of their
// parent. Tfrm_edism shows it (a TmkUniversalDBTree) and opens Tfr_edEdism in a modal tool window for the
// four commands: a new minimal unit (parent 0), a new child of the selected unit, an edit and a delete
// (asked once, decided by the database). The tree reloads after each.
//
// Tfr_edEdism writes through the database's unit procedures, the statement built field by field from
// the record (InsertStatement / UpdateStatement): "ОК" does nothing while the name is empty, and closes
// the form with OK only once its statement ran; a refused one shows the server's message and the editor
// stays open.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
class TField;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TDBEdit;
class TPopupMenu;
class TRzPanel;
class TRzToolbar;
class TRzToolButton;
} // namespace vcl

namespace storeroom {

class TmkUniversalDBTree;

// The literal of a field: NULL, a number with ".", a text N'…' or a key '…' with the quotes doubled.
std::string UnitFieldLiteral(const data::TField& field);

class Tfr_edEdism : public vcl::TFrame {
public:
    explicit Tfr_edEdism(vcl::TComponent* owner);
    ~Tfr_edEdism() override;

    void SetServer(remote::TCustomRemoteServer* server) { server_ = server; }
    std::string ClinicId;
    std::string UnitId;
    std::string ParentId = "0";

    // 1 new, 2 edit, 3 open for the delete.
    void Load(int kind);
    std::string InsertStatement() const;
    std::string UpdateStatement() const;
    std::string DeleteStatement() const;
    // "ОК": false while the name is empty or when the statement was refused.
    bool Save();
    void DeleteUnit();

    data::TClientDataSet* clEdEdsmDta = nullptr;
    vcl::TDBEdit* edName = nullptr;
    vcl::TDBEdit* edFactor = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_edEdism>& Methods();
    void btnOkClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    bool Run(const std::string& statement);
    remote::TCustomRemoteServer* server_ = nullptr;
    bool inserting_ = false;
};

class Tfrm_edism : public vcl::TFrame {
public:
    explicit Tfrm_edism(vcl::TComponent* owner);
    ~Tfrm_edism() override;

    std::string ClinicId;
    remote::TCustomRemoteServer* Server() const { return server_; }
    void SetServer(remote::TCustomRemoteServer* server);
    TmkUniversalDBTree& Tree() { return *tree_; }

    void LoadUnits();
    // 1 a new minimal unit, 11 a new child of the selected unit, 2 edit, 3 delete.
    void EditUnit(int kind);

    vcl::TRzPanel* RzContent = nullptr;
    vcl::TRzToolbar* RzToolbar1 = nullptr;
    vcl::TPopupMenu* pmUnits = nullptr;

protected:
    static const vcl::TMethodTable<Tfrm_edism>& Methods();
    void AddMinimalClick(vcl::TObject*) { EditUnit(1); }
    void AddChildClick(vcl::TObject*) { EditUnit(11); }
    void EditClick(vcl::TObject*) { EditUnit(2); }
    void DeleteClick(vcl::TObject*) { EditUnit(3); }
    void RefreshClick(vcl::TObject*) { LoadUnits(); }

private:
    TmkUniversalDBTree* tree_ = nullptr;
    remote::TCustomRemoteServer* server_ = nullptr;
};

} // namespace storeroom
