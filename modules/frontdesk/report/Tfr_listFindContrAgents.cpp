#include "modules/frontdesk/report/Tfr_listFindContrAgents.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

using common::TmySQL_Work;

namespace {

constexpr const char* kTable = "cfg_local_xumfin_listContragent";
constexpr vcl::TColor kMainCounterparty = static_cast<vcl::TColor>(0xD6FED8); // RGB 216, 254, 214

} // namespace

// ---- the editor

Tfr_EditContrAgent::Tfr_EditContrAgent(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditContrAgent.vfm");
    using vcl::FindAs;
    RzDBEdit1 = FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit1");
    RzDBEdit2 = FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit2");
    RzDBEdit3 = FindAs<vcl::TRzDBEdit>(*this, "RzDBEdit3");
    source_ = &FindAs<vcl::TDataSourceComponent>(*this, "dsMainData")->Source();
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_EditContrAgent::~Tfr_EditContrAgent() {
    Destroying();
}

// ---- the list

Tmy_frListContrAgents::Tmy_frListContrAgents(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("my_frListContrAgents");
    LoadProviderName = "clListContragentNew";
    TableName = kTable;
    KeyFieldName = "idContragent";
    SetShowEditButtons(true);
    SetEditPanelSize(440, 170);
    Editor = new Tfr_EditContrAgent(rzEditPanel);
    Editor->dsMainData()->SetDataSet(clEditData);
    SetupGrid();
}

Tmy_frListContrAgents::~Tmy_frListContrAgents() {
    Editor->dsMainData()->SetDataSet(nullptr);
}

void Tmy_frListContrAgents::SetupGrid() {
    DBGridEh1->ClearColumns();
    const struct {
        const char* field;
        const char* title;
        int width;
        bool fixed;
    } columns[] = {{"SGS1", " ", 18, true},
                   {"nameContragent", "Наименование контрагента", 300, false},
                   {"innContragent", "ИНН", 80, true},
                   {"kppContragent", "КПП", 80, true}};
    for (const auto& c : columns) {
        auto& column = DBGridEh1->AddColumn(c.field);
        column.SetTitleCaption(c.title);
        column.SetWidth(c.width);
        column.SetTitleButton(true);
        column.SetAutoFitColWidth(!c.fixed);
    }
    DBGridEh1->SetAutoFitColWidths(true);
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmy_frListContrAgents::LoadData() {
    LoadProviderName = "clListContragentNew";
    LoadSQL.Clear();
    LoadSQL.Add("declare @str_seach as nvarchar(max);");
    LoadSQL.Add("set @str_seach=" + TmySQL_Work::Quoted(SearchText) + ";");
    LoadSQL.Add("exec dbo.pr_xumfin_seachContragent @str_seach;");
    common::Tfr_listSystemModuls::LoadData();
}

std::string Tmy_frListContrAgents::CurrentId(bool* main) const {
    if (main) *main = false;
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return {};
    data::TField* id = clLoadData->FindField("idContragent");
    if (!id || id->IsNull()) return {};
    if (main) {
        data::TField* owner = clLoadData->FindField("idMainContragent");
        *main = owner && !owner->IsNull();
    }
    return id->AsString();
}

void Tmy_frListContrAgents::OpenEditorFor(const std::string& id) {
    EditProviderName = "clEddContragebts";
    EditSQL.Clear();
    EditSQL.Add("select * from [dbo].[cfg_local_xumfin_listContragent] where idContragent=" + TmySQL_Work::Quoted(id));
    Editor->dsMainData()->SetDataSet(clEditData);
}

void Tmy_frListContrAgents::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    if (mode == 1) {
        const std::string id = SQLWork->NewGUID();
        OpenEditorFor(id);
        RzButton1->SetEnabled(true);
        common::Tfr_listSystemModuls::EditRecord(1);
        if (!clEditData->Active()) return;
        clEditData->Insert();
        clEditData->FieldByName("idContragent").SetAsString(id);
        SQLWork->TableName = kTable;
        SQLWork->SetDefaultDataSet(clEditData);
    } else if (mode == 2) {
        bool main = false;
        const std::string id = CurrentId(&main);
        if (id.empty()) return;
        OpenEditorFor(id);
        RzButton1->SetEnabled(!main);
        common::Tfr_listSystemModuls::EditRecord(2);
        if (!clEditData->Active() || clEditData->IsEmpty()) return;
        clEditData->Edit();
        SQLWork->TableName = kTable;
        SQLWork->SetDefaultDataSet(clEditData);
    } else if (mode == 3) {
        bool main = false;
        const std::string id = CurrentId(&main);
        if (id.empty() || main) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        SQLWork->Errors().Clear(); // only this delete's failure is offered
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idContragent uniqueidentifier;",
                                             "set @idContragent=" + TmySQL_Work::Quoted(id) + ";",
                                             "exec [dbo].[pr_cl_tab_del_xumfin_listContragent] @idContragent;"}));
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        LoadData();
    }
}

void Tmy_frListContrAgents::GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                              vcl::TColor& Background, unsigned State) {
    common::Tfr_listSystemModuls::GridGetCellParams(Sender, Column, AFont, Background, State);
    common::Quietly([&] {
        if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
        data::TField* owner = clLoadData->FindField("idMainContragent");
        if (owner && !owner->IsNull()) Background = kMainCounterparty;
    });
}

// ---- the finder

const vcl::TMethodTable<Tfr_listFindContrAgents>& Tfr_listFindContrAgents::Methods() {
    static const vcl::TMethodTable<Tfr_listFindContrAgents> table{
        {"edNameKeyUp", &Tfr_listFindContrAgents::edNameKeyUp}};
    return table;
}

Tfr_listFindContrAgents::Tfr_listFindContrAgents(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listFindContrAgents.vfm", Methods());
    edName = vcl::FindAs<vcl::TRzEdit>(*this, "edName");
    rzListPanel = vcl::FindAs<vcl::TRzPanel>(*this, "rzListPanel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (dynamic_cast<vcl::TCustomForm*>(owner)) SizeOwnerForm(30, 30);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    List = new Tmy_frListContrAgents(rzListPanel);
    List->SetParent(rzListPanel);
    List->SetAlign(vcl::alClient);
    List->DBGridEh1->OnKeyUp = [this](vcl::TObject* s, int& k, vcl::TShiftState sh) { ListKeyUp(s, k, sh); };
}

Tfr_listFindContrAgents::~Tfr_listFindContrAgents() {
    Destroying();
}

void Tfr_listFindContrAgents::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
    List->RemoteServer = server;
}

void Tfr_listFindContrAgents::Search() {
    List->SearchText = edName->Text();
    List->RemoteServer = server_;
    List->LoadData();
    common::Quietly([&] {
        List->DBGridEh1->SetFocus();
        List->DBGridEh1->SetSelectedIndex(1);
    });
}

void Tfr_listFindContrAgents::ChooseCurrent() {
    auto* rows = List->clLoadData;
    if (!rows->Active() || rows->IsEmpty()) return;
    data::TField* id = rows->FindField("idContragent");
    if (!id || id->IsNull()) return;
    SelectedId = id->AsString();
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_listFindContrAgents::edNameKeyUp(vcl::TObject*, int& key, vcl::TShiftState) {
    if (key == vcl::VK_RETURN) Search();
}

void Tfr_listFindContrAgents::ListKeyUp(vcl::TObject* sender, int& key, vcl::TShiftState shift) {
    if (key == vcl::VK_ESCAPE) {
        common::Quietly([&] { edName->SetFocus(); });
        return;
    }
    if (key == vcl::VK_RETURN && shift == vcl::TShiftState{}) {
        ChooseCurrent();
        return;
    }
    List->GridKeyUp(sender, key, shift);
}

} // namespace frontdesk
