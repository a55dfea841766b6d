#pragma once
// The clinic's counterparties (cfg_local_xumfin_listContragent), found by a part of their name.
//
// Tfr_listFindContrAgents: a name box above the list. Enter in the box searches and moves into the list;
// in the list Esc goes back to the box and Enter on a row chooses it (SelectedId) and closes the owner
// form with OK. Made on a form, it sizes the form to itself. Nothing is loaded before the first search.
//
// Tmy_frListContrAgents: the list (pr_xumfin_seachContragent with the search text), its editor
// Tfr_EditContrAgent in the edit panel; rows of a main counterparty are green and can be neither
// changed nor deleted here. A refused delete is offered before the reload.

#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TDataSource;
}
namespace vcl {
class TRzDBEdit;
class TRzEdit;
class TRzPanel;
} // namespace vcl

namespace frontdesk {

class Tfr_EditContrAgent : public vcl::TFrame {
public:
    explicit Tfr_EditContrAgent(vcl::TComponent* owner);
    ~Tfr_EditContrAgent() override;
    data::TDataSource* dsMainData() const { return source_; }
    vcl::TRzDBEdit* RzDBEdit1; // "ИНН"
    vcl::TRzDBEdit* RzDBEdit2; // "КПП"
    vcl::TRzDBEdit* RzDBEdit3; // "Наименование"

private:
    data::TDataSource* source_;
};

class Tmy_frListContrAgents : public common::Tfr_listSystemModuls {
public:
    explicit Tmy_frListContrAgents(vcl::TWinControl* owner);
    ~Tmy_frListContrAgents() override;

    std::string SearchText;
    Tfr_EditContrAgent* Editor;

    void LoadData() override;
    // 1 new, 2 edit (saving only for a row of no main counterparty), 3 delete such a row.
    void EditRecord(int mode) override;
    void SetupGrid() override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;

private:
    // The current row's idContragent, empty without a row; `main` tells whether it is a main counterparty's.
    std::string CurrentId(bool* main = nullptr) const;
    void OpenEditorFor(const std::string& id);
};

class Tfr_listFindContrAgents : public vcl::TFrame {
public:
    explicit Tfr_listFindContrAgents(vcl::TComponent* owner);
    ~Tfr_listFindContrAgents() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string SelectedId;

    vcl::TRzEdit* edName;
    vcl::TRzPanel* rzListPanel;
    Tmy_frListContrAgents* List;
    common::TmySQL_Work& SQLWork() { return *work_; }

    // The box's text searched, the focus in the list on the name column.
    void Search();
    // The current row chosen: its id kept and the owner form closed with OK; nothing without an id.
    void ChooseCurrent();

private:
    static const vcl::TMethodTable<Tfr_listFindContrAgents>& Methods();
    void edNameKeyUp(vcl::TObject*, int& key, vcl::TShiftState);
    void ListKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift);

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_;
};

} // namespace frontdesk
