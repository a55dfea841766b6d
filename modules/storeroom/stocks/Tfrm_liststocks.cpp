// The stocks of the clinics (Tfrm_liststocks.h).

#include "modules/storeroom/stocks/Tfrm_liststocks.h"

#include "modules/storeroom/stocks/StockTree.h"
#include "modules/storeroom/stocks/StockRacks.h"
#include "modules/storeroom/stocks/Tfr_editStockName.h"
#include "modules/storeroom/stocks/Tfr_inventSetup.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TmkDBTree.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "os/TRegistry.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace storeroom {

namespace {

using common::TmySQL_Work;

// Runs the stock tree and the commands of its menu. SetServer has to be called first, then
// LoadStocksTable and LoadTree fill the datasets and the tree through OpenTable. A command checks
// the selected node, changes the database or the workstation's registry values, and usually ends
// in LoadTree, so that the tree shows the stored state. Names, inventory settings and racks are
// edited in modal windows.
void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

} // namespace

int ReadWorkstationStock(const char* value) {
    try {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        // A missing key, an unreadable value and a stored 0 all give 0, so callers can treat 0 as
        // "no stock set". ResetAutoWriteOffStock relies on this by writing 0.
        if (!registry.OpenKey(kWorkstationKey, false)) return 0;
        return registry.ReadInteger(value);
    } catch (const rtl::Exception&) {
        return 0;
    }
}

bool WriteWorkstationStock(const char* value, int stockId) {
    try {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        if (!registry.OpenKey(kWorkstationKey, false)) return false;
        registry.WriteInteger(value, stockId);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

const vcl::TMethodTable<Tfrm_liststocks>& Tfrm_liststocks::Methods() {
    // The strings are the handler names the form file is bound by, so a method renamed here must
    // keep its string or be renamed in the form file too.
    static const vcl::TMethodTable<Tfrm_liststocks> table{
        {"N1Click", &Tfrm_liststocks::N1Click},   {"N3Click", &Tfrm_liststocks::N3Click},
        {"N6Click", &Tfrm_liststocks::N6Click},   {"N4Click", &Tfrm_liststocks::N4Click},
        {"N9Click", &Tfrm_liststocks::N9Click},   {"N10Click", &Tfrm_liststocks::N10Click},
        {"N12Click", &Tfrm_liststocks::N12Click}, {"N14Click", &Tfrm_liststocks::N14Click},
        {"N16Click", &Tfrm_liststocks::N16Click}, {"N18Click", &Tfrm_liststocks::N18Click},
        {"BtnInventSetupClick", &Tfrm_liststocks::BtnInventSetupClick}};
    return table;
}

Tfrm_liststocks::Tfrm_liststocks(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfrm_liststocks.vfm", Methods());
    using vcl::FindAs;
    clScladTree = &FindAs<vcl::TClientDataSetComponent>(*this, "clScladTree")->DataSet();
    edclScladTree = &FindAs<vcl::TClientDataSetComponent>(*this, "edclScladTree")->DataSet();
    clSpisDoctors = &FindAs<vcl::TClientDataSetComponent>(*this, "clSpisDoctors")->DataSet();
    clClinicTreeNew = &FindAs<vcl::TClientDataSetComponent>(*this, "clClinicTreeNew")->DataSet();
    RzTreeHost = FindAs<vcl::TRzPanel>(*this, "RzTreeHost");
    PopupMenu1 = FindAs<vcl::TPopupMenu>(*this, "PopupMenu1");
    N16 = FindAs<vcl::TMenuItem>(*this, "N16");
    BtnInventSetup = FindAs<vcl::TRzToolButton>(*this, "BtnInventSetup");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    // The tree is owned by its host panel and work_ by this frame, which is why the defaulted
    // destructor deletes neither.
    tree_ = new common::TmkDBTree(RzTreeHost);
    tree_->SetName("TreeStocks");
    StyleStockTree(*tree_);
    tree_->SetPopupMenu(PopupMenu1);
    work_ = new TmySQL_Work(this);
}

Tfrm_liststocks::~Tfrm_liststocks() = default;

void Tfrm_liststocks::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    // OpenTable needs both copies: work_ makes the provider and server_ goes to the dataset, and
    // they must name the same server.
    work_->SetRemoteServer(server);
}

void Tfrm_liststocks::OpenTable(data::TClientDataSet& ds, const std::string& name, const std::string& sql) {
    // Despite the name, the dataset is only closed and prepared here; opening it is left to the
    // caller. For clScladTree the provider name becomes dsclScladTree.
    ds.Close();
    work_->MakeProvider(name);
    ds.SetProviderName("ds" + name);
    ds.SetRemoteServer(server_);
    ds.SetCommandText(sql);
}

void Tfrm_liststocks::LoadStocksTable() {
    // Outside the general mode a DoctorId of 17 gives "WHERE IDDOCTOR=17"; edclScladTree below is
    // loaded without that filter in both modes.
    OpenTable(*clScladTree, "clScladTree",
              GeneralMode ? "SELECT * FROM AA_D_SCLADTREE  "
                          : "SELECT * FROM AA_D_SCLADTREE WHERE IDDOCTOR=" + std::to_string(DoctorId));
    OpenTable(*edclScladTree, "edclScladTree", "SELECT * FROM AA_D_SCLADTREE");
    OpenTable(*clSpisDoctors, "clSpisDoctors", "SELECT * FROM V_SP_SPISDOCTORS");
    // The try is inside the loop, so a set that cannot be opened is reported and the next one is
    // still tried.
    for (data::TClientDataSet* ds : {clSpisDoctors, clScladTree, edclScladTree}) {
        try {
            ds->Open();
        } catch (const rtl::Exception& e) {
            vcl::ShowMessage(e.Message());
        }
    }
    try {
        // The check keeps a set that failed to open above from raising a second error in Refresh.
        if (clScladTree->Active()) clScladTree->Refresh();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

void Tfrm_liststocks::LoadTree() {
    OpenTable(*clClinicTreeNew, "clClinicTreeNew", {});
    try {
        tree_->SetColor(static_cast<vcl::TColor>(3552822));
        // All these settings must be in place before the tree's own LoadTree call, which comes
        // last.
        tree_->DataSetRef = clClinicTreeNew;
        tree_->SetRemoteServer(server_);
        tree_->CanLoad = TreeLoading;
        tree_->OwnClinic = OwnClinic;
        // Both workstation stocks are read from the registry on each load, so values assigned to
        // the tree elsewhere last only until the next LoadTree.
        tree_->WorkStockId = ReadWorkstationStock("ARMSTOCK");
        tree_->AutoWriteOffStockId = ReadWorkstationStock("ARMAUTOSTOCK");
        tree_->ShowClosed = N16->Checked();
        tree_->LoadTree();
    } catch (const rtl::Exception& e) {
        ErrorBox("Ошибка в функции RefreshDataTree (Tfrm_liststocks):" + e.Message());
    }
}

bool Tfrm_liststocks::OwnNodeSelected() const {
    // An empty OwnClinic matches no node, which disables the commands that depend on this check.
    // Nodes of kind 4 are refused whatever their clinic. SameText ignores case, so "a1b2" and
    // "A1B2" are the same clinic.
    return tree_->GetSelectedKind() != 4 && !OwnClinic.empty() &&
           rtl::SameText(tree_->GetSelectedClinicID(), OwnClinic);
}

bool Tfrm_liststocks::OwnStockSelected() const {
    return tree_->IsStockSelected() && OwnNodeSelected();
}

bool Tfrm_liststocks::EditName(int mode, const std::string& parent, const std::string& stock,
                               const std::string& caption) {
    // The form lives on the stack and owns the editor, so both are gone when this method returns;
    // only the modal result survives.
    vcl::TForm form(this);
    form.SetPosition(vcl::poMainFormCenter);
    auto* editor = new Tfr_editStockName(&form);
    // This has to follow the editor's creation, because its constructor sets a caption of its own
    // on the form.
    if (!caption.empty()) form.SetCaption(caption);
    editor->SetServer(server_);
    editor->Mode = mode;
    editor->ParentId = parent;
    editor->StockId = stock;
    // OwnClinic is right for both modes, as AddStock and RenameStock first check that the selected
    // node belongs to it.
    editor->Clinic = OwnClinic;
    editor->Load();
    return form.ShowModal() == vcl::mrOk;
}

void Tfrm_liststocks::AddStock() {
    if (!OwnNodeSelected()) return;
    // With stock 12 selected the new stock goes under 12; with another node of the own clinic it
    // gets parent 0, the top level.
    const std::string parent = tree_->IsStockSelected() ? std::to_string(tree_->GetSelectedStockID()) : "0";
    if (EditName(1, parent, {}, {})) LoadTree();
}

void Tfrm_liststocks::RenameStock() {
    if (!OwnStockSelected()) return;
    if (EditName(2, {}, std::to_string(tree_->GetSelectedStockID()), "Редактирование наименования склада"))
        LoadTree();
}

void Tfrm_liststocks::SetWorkStock() {
    if (!OwnStockSelected()) return;
    const int id = tree_->GetSelectedStockID();
    // LoadTree reads this value back from the registry, so the write must come before it.
    WriteWorkstationStock("ARMSTOCK", id);
    tree_->WorkStockId = id;
    // LoadTree shows the tree's errors itself; an exception from its OpenTable call, which runs
    // outside its try, ends here without a message.
    try {
        LoadTree();
    } catch (const rtl::Exception&) {
    }
}

std::string Tfrm_liststocks::DeleteBatch(const std::string& clinic, int stockId) {
    // Counting and deleting go to the server as one batch: for stock 7 the delete runs only if no
    // document of the clinic has ID_PSTOCK=7. Stock ids are matched together with the clinic in
    // both statements.
    const std::string c = TmySQL_Work::Quoted(clinic), s = std::to_string(stockId);
    return " declare @cnt int; \r\n set @cnt=0; \r\n select @cnt=count(*) from [dbo].[repl_AA_D_STOCKDOCUMS] \r\n"
           " WHERE idglobal_Clinic=" + c + " and ID_PSTOCK=" + s + "\r\n if isnull(@cnt,0)=0 begin \r\n"
           " delete from [dbo].[repl_AA_D_SCLADTREE] \r\n where  idglobal_clinic=" + c + " and id_sclad=" + s +
           "\r\n end;";
}

void Tfrm_liststocks::DeleteStock() {
    if (!OwnStockSelected()) return;
    // work_ lives as long as the frame, so errors left from an earlier command would otherwise be
    // shown as if this delete had caused them.
    work_->Errors().Clear();
    work_->ExecSQL(DeleteBatch(tree_->GetSelectedClinicID(), tree_->GetSelectedStockID()));
    work_->ShowErrors();
    // A stock that documents refer to is kept without an SQL error, so the reloaded tree is what
    // shows whether it was deleted.
    LoadTree();
}

void Tfrm_liststocks::SetAutoWriteOffStock() {
    if (!OwnStockSelected()) return;
    const int id = tree_->GetSelectedStockID();
    // Same order as in SetWorkStock: the registry first, since LoadTree takes the value from
    // there.
    WriteWorkstationStock("ARMAUTOSTOCK", id);
    tree_->AutoWriteOffStockId = id;
    try {
        LoadTree();
    } catch (const rtl::Exception&) {
    }
}

void Tfrm_liststocks::ResetAutoWriteOffStock() {
    if (vcl::MessageDlg("Списание по умолчанию со склада будет дезактивировано.\rБудет осуществляться выбор складов. "
                        "Продолжить?",
                        vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    // The value is overwritten with 0, not removed; ReadWorkstationStock returns 0 in either case.
    WriteWorkstationStock("ARMAUTOSTOCK", 0);
}

void Tfrm_liststocks::CloseOrOpenStock() {
    if (!tree_->IsStockSelected()) return;
    if (vcl::MessageDlg("Вы действиетльно хотите закрыть склад?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    // The clinic is taken from the node and not from OwnClinic, because this command also accepts
    // stocks of other clinics.
    tree_->RunSQL("exec dbo.pr_stock_CloseActiveStock " + TmySQL_Work::Quoted(tree_->GetSelectedClinicID()) + "," +
                      std::to_string(tree_->GetSelectedStockID()),
                  false);
    LoadTree();
}

void Tfrm_liststocks::ToggleClosedStocks() {
    // The check mark is the only place this choice is kept, and LoadTree reads it, so it must be
    // flipped before the reload.
    N16->SetChecked(!N16->Checked());
    LoadTree();
}

void Tfrm_liststocks::OpenRacks() {
    if (!tree_->IsStockSelected()) return;
    std::string text;
    tree_->GetSelectedStockText(text);
    ShowRacksOfStock(this, server_, OwnClinic, tree_->GetSelectedStockID(), text);
}

void Tfrm_liststocks::OpenInventorySetup() {
    vcl::TForm form(this);
    form.SetPosition(vcl::poMainFormCenter);
    auto* setup = new Tfr_inventSetup(&form);
    setup->SetServer(server_);
    // Load needs the server set above and must finish before ShowModal, so that the rows are ready
    // for editing. The modal result is not needed, as the frame saves or cancels by itself.
    setup->Load();
    form.ShowModal();
}

} // namespace storeroom
