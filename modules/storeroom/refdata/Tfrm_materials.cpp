// The catalogue of materials of a clinic (Tfrm_materials.h).

#include "modules/storeroom/refdata/Tfrm_materials.h"

#include "modules/storeroom/refdata/StockPieces.h"
#include "modules/storeroom/refdata/UniversalTree.h"

#include "common/catalog/MaterialProperties.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/rights/TSQLLocal.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <cstdint>

namespace storeroom {

namespace {

using common::TmySQL_Work;

constexpr const char* kRootName = "Справочник материалов";

// The id itself is kept in the pointer-sized data slot of a tree node, so nothing is allocated or
// freed with the node. Going through intptr_t widens the int to pointer size before the cast;
// NodeId makes the same trip backwards, so the two must change together.
void* AsData(int id) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(id));
}

} // namespace

const vcl::TMethodTable<Tfrm_materials>& Tfrm_materials::Methods() {
    // The names on the left are the ones the form file is matched against when ReadFormFile gets
    // this table, so renaming a handler here means renaming it in the form too.
    static const vcl::TMethodTable<Tfrm_materials> table{
        {"miRefreshClick", &Tfrm_materials::miRefreshClick},
        {"miAddGroupClick", &Tfrm_materials::miAddGroupClick},
        {"miAddChildGroupClick", &Tfrm_materials::miAddChildGroupClick},
        {"miEditClick", &Tfrm_materials::miEditClick},
        {"miDeleteClick", &Tfrm_materials::miDeleteClick},
        {"BtnAddClick", &Tfrm_materials::BtnAddClick},
        {"BtnEditClick", &Tfrm_materials::BtnEditClick},
        {"BtnDeleteClick", &Tfrm_materials::BtnDeleteClick},
        {"BtnSaveClick", &Tfrm_materials::BtnSaveClick},
        {"RzTreeView1Click", &Tfrm_materials::RzTreeView1Click},
        {"RzTreeView1KeyUp", &Tfrm_materials::RzTreeView1KeyUp},
        {"dbG1KeyDown", &Tfrm_materials::dbG1KeyDown},
        {"dbG1DblClick", &Tfrm_materials::dbG1DblClick}};
    return table;
}

// Wires up three parties: the controls read from the form, the group tree built in code, and the
// list dataset, whose events carry the saving logic. The buttons and keys merely change the state
// of the dataset; its Before and After events then validate, send to the server and refresh.
Tfrm_materials::Tfrm_materials(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Has to come first, because the FindAs calls below look up components by name among those
    // this call creates.
    vcl::ReadFormFile(*this, "Tfrm_materials.vfm", Methods());
    using vcl::FindAs;
    cledTreeProvider = &FindAs<vcl::TClientDataSetComponent>(*this, "cledTreeProvider")->DataSet();
    RzTreeView1 = FindAs<vcl::TRzTreeView>(*this, "RzTreeView1");
    RzGroupsHost = FindAs<vcl::TRzPanel>(*this, "RzGroupsHost");
    RzRestsPanel = FindAs<vcl::TRzPanel>(*this, "RzRestsPanel");
    RzDir = FindAs<vcl::TRzLabel>(*this, "RzDir");
    dbG1 = FindAs<vcl::TDBGridEh>(*this, "dbG1");
    BtnAdd = FindAs<vcl::TRzToolButton>(*this, "BtnAdd");
    BtnEdit = FindAs<vcl::TRzToolButton>(*this, "BtnEdit");
    BtnDelete = FindAs<vcl::TRzToolButton>(*this, "BtnDelete");
    BtnHistory = FindAs<vcl::TRzToolButton>(*this, "BtnHistory");
    BtnSave = FindAs<vcl::TRzToolButton>(*this, "BtnSave");
    pmGroups = FindAs<vcl::TPopupMenu>(*this, "pmGroups");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    // An owner that is itself a window control also becomes the visual parent; with any other
    // owner the frame is left without one here.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    RzTreeView1->SetImages(ImageList1);
    // Built in code inside RzGroupsHost, not looked up by name like the controls above. SetServer
    // and LoadTree use groups_ without a check, so it must exist before either is called.
    groups_ = new TmkUniversalDBTree(RzGroupsHost);
    groups_->SetName("GroupsTree");
    groups_->SetPopupMenu(pmGroups);
    cledTreeProvider->BeforePost = [this](data::TDataSet& ds) { BeforeListPost(ds); };
    cledTreeProvider->AfterPost = [this](data::TDataSet&) { AfterListChange(); };
    cledTreeProvider->AfterCancel = [this](data::TDataSet&) { BtnSave->SetEnabled(false); };
    // A new row needs a selected group to take its parent from. With no selection the insert is
    // cancelled at once, the state is then no longer dsInsert, and the save button stays off.
    cledTreeProvider->AfterInsert = [this](data::TDataSet& ds) {
        if (!RzTreeView1->Selected()) ds.Cancel();
        BtnSave->SetEnabled(ds.State() == data::TDataSetState::dsInsert);
    };
    cledTreeProvider->AfterEdit = [this](data::TDataSet&) { BtnSave->SetEnabled(true); };
    // By the time this runs the row has left the local dataset but not the server, so the question
    // can still be answered with No: CancelUpdates then brings the row back from the change log.
    cledTreeProvider->AfterDelete = [this](data::TDataSet&) {
        if (deleting_) return;
        const bool yes = vcl::MessageDlg("Вы точно удаляете? Восстановление не возможно!", vcl::mtConfirmation,
                                         vcl::mbYes | vcl::mbNo) == vcl::mrYes;
        if (!yes) {
            cledTreeProvider->CancelUpdates();
        } else if (cledTreeProvider->ApplyUpdates(0) > 0) {
            vcl::ShowMessage("Данная запись используется в документах!!!");
            cledTreeProvider->CancelUpdates();
        }
        // The delete has been applied or undone by now. The flag makes AfterListChange skip its
        // own ApplyUpdates and do just the refresh, and it also stops this handler from asking
        // again if it is entered meanwhile.
        deleting_ = true;
        AfterListChange();
        deleting_ = false;
    };
    // The default simply runs the window modally; OpenProperties calls through this member, so a
    // replacement set later takes effect there.
    ShowDialog = [](vcl::TForm& form) { return form.ShowModal(); };
    // The default drawing is done first and the picture goes on top of it, in the SGS column
    // alone. Picture 0 stands for a group or a null Kind, picture 1 for any other Kind; an index
    // beyond the image list draws nothing.
    dbG1->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column,
                                    vcl::TGridDrawState state) {
        dbG1->DefaultDrawColumnCell(rect, dataCol, column, state);
        if (!column || !rtl::SameText(column->FieldName(), "SGS") || !cledTreeProvider->Active() ||
            cledTreeProvider->IsEmpty())
            return;
        const data::TField* kind = cledTreeProvider->FindField("Kind");
        const int picture = kind && !kind->IsNull() && kind->AsInteger() != 0 ? 1 : 0;
        if (picture < ImageList1->Count()) ImageList1->Draw(dbG1->Canvas(), rect.Left + 2, rect.Top + 1, picture);
    };
    SetShowStockRests(false);
}

Tfrm_materials::~Tfrm_materials() = default;

// Call this before LoadTree: every query and statement below goes through server_, while the group
// tree and the list dataset keep their own setting.
void Tfrm_materials::SetServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    groups_->SetRemoteServer(server);
    cledTreeProvider->SetRemoteServer(server);
}

// Opens ds on the given SQL through a provider requested by name. MakeProvider gets the bare name
// and the dataset the same name with "ds" in front, so "clNextMat" is read through "dsclNextMat".
// The dataset is closed before its command changes, which lets callers pass one that is already
// open, as ShowGroup does with the list.
void Tfrm_materials::OpenList(const std::string& sql, data::TClientDataSet& ds, const char* name) {
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.MakeProvider(name);
    ds.Close();
    ds.SetRemoteServer(server_);
    ds.SetProviderName(std::string("ds") + name);
    ds.SetCommandText(sql);
    ds.Open();
}

// The root is the clinic's row with a null parent. A second call finds the row made by the first,
// so repeating it adds nothing.
int Tfrm_materials::EnsureRootRow() {
    const std::string query = "SELECT * FROM repl_SVC_MATERIALS WHERE (idglobal_clinic='" + ClinicId + "'" +
                              ")  and (ID_SVC_MATERIALS_P IS NULL)";
    data::TClientDataSet ds;
    OpenList(query, ds, "cllstGrpMat");
    if (ds.IsEmpty()) {
        TmySQL_Work work(nullptr);
        work.SetRemoteServer(server_);
        // The key is computed inside the statement: with a highest key of 41 the root gets 42, and
        // in an empty table ISNULL turns the null maximum into 0 and the root gets 1. The N prefix
        // keeps the Cyrillic name as Unicode.
        work.ExecSQL("INSERT INTO SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, ID_SVC_MATERIALS_P, Kind, "
                     "idglobal_clinic) VALUES ((SELECT ISNULL(MAX(ID_SVC_MATERIALS),0)+1 FROM SVC_MATERIALS), N'" +
                     std::string(kRootName) + "', NULL, 0, '" + ClinicId + "'" + ")");
        if (work.ErrorCount() > 0) work.ShowErrors();
        // The insert does not hand back the key it took, so the row is read again to learn it.
        OpenList(query, ds, "cllstGrpMat");
    }
    // A result of 0 means that no root could be read even after the insert; LoadTree passes that 0
    // on as the root value.
    return ds.IsEmpty() ? 0 : ds.FieldByName("ID_SVC_MATERIALS").AsInteger();
}

// ClinicId and the server must be set beforehand. The root row comes first because its id becomes
// the RootValue of the upper tree, and making it here also gives FillLowerTree a top node to show.
void Tfrm_materials::LoadTree() {
    rootId_ = EnsureRootRow();
    TmkUniversalDBTree& t = *groups_;
    t.ClinicId = ClinicId;
    t.TableName = "repl_SVC_MATERIALS";
    // Reading and writing go to different names: TableName is the clinic view, WriteTable the
    // table behind it. NewKey is the same next-key expression that EnsureRootRow uses.
    t.WriteTable = "SVC_MATERIALS";
    t.NewKey = "(SELECT ISNULL(MAX(ID_SVC_MATERIALS),0)+1 FROM SVC_MATERIALS)";
    t.KeyField = "ID_SVC_MATERIALS";
    t.ParentField = "ID_SVC_MATERIALS_P";
    t.NameField = "NameMaterial";
    t.NodeImageIndex = 0;
    t.NodeSelectedIndex = 4;
    t.SetColor(static_cast<vcl::TColor>(15396075));
    t.SetReadOnly(true);
    t.Filter = "  kind=0 ";
    t.Order = "NameMaterial";
    t.RootValue = std::to_string(rootId_);
    t.LoadTree();
    FillLowerTree();
    LoadGridColumns("SVC_MATERIALS", server_, *dbG1);
}

// Adds the groups under one parent, then calls itself for each of them, so there is one query per
// node, leaves included. A branch ends when its query returns no rows. A null parent selects the
// top level by a null parent key, and parentId is then ignored.
void Tfrm_materials::FillLevel(vcl::TTreeNode* parent, int parentId) {
    data::TClientDataSet ds;
    OpenList("SELECT * FROM repl_SVC_MATERIALS WHERE idglobal_clinic='" + ClinicId + "'" + " and " +
                 (parent ? " ID_SVC_MATERIALS_P=" + std::to_string(parentId) : std::string(" (ID_SVC_MATERIALS_P IS NULL) ")) +
                 " AND  ((Kind=0) OR (Kind IS NULL)) ORDER BY NameMaterial  ",
             ds, "clDONL");
    // The rows are copied out before the recursion, so nothing more is read from ds once a deeper
    // level has requested the same provider name.
    std::vector<std::pair<int, std::string>> rows;
    for (ds.First(); !ds.Eof(); ds.Next())
        rows.emplace_back(ds.FieldByName("ID_SVC_MATERIALS").AsInteger(), ds.FieldByName("NameMaterial").AsString());
    for (const auto& [id, name] : rows) {
        vcl::TTreeNode* node = parent ? RzTreeView1->Items().AddChildObject(parent, name, AsData(id))
                                      : RzTreeView1->Items().AddObject(nullptr, name, AsData(id));
        node->SetImageIndex(2);
        node->SetSelectedIndex(1);
        FillLevel(node, id);
    }
}

// Clearing drops all nodes and the selection with them, so a TTreeNode pointer taken earlier must
// not be used after this call. AfterListChange selects the first node again for that reason.
void Tfrm_materials::FillLowerTree() {
    vcl::Screen->SetCursor(vcl::crHourGlass);
    RzTreeView1->Items().BeginUpdate();
    RzTreeView1->Items().Clear();
    try {
        FillLevel(nullptr, 0);
    } catch (...) {
        RzTreeView1->Items().EndUpdate();
        vcl::Screen->SetCursor(vcl::crDefault);
        throw;
    }
    RzTreeView1->Items().EndUpdate();
    vcl::Screen->SetCursor(vcl::crDefault);
}

// A null node gives 0, so callers may pass the current selection unchecked.
int Tfrm_materials::NodeId(const vcl::TTreeNode* node) const {
    return node ? static_cast<int>(reinterpret_cast<std::intptr_t>(node->Data())) : 0;
}

// With no node the list is closed, which also turns off the add, edit and delete buttons'
// handlers, since they check Active first.
void Tfrm_materials::ShowGroup(vcl::TTreeNode* node) {
    if (!node) {
        cledTreeProvider->Close();
        RzDir->SetCaption({});
        return;
    }
    RzDir->SetCaption(node->Text());
    // the clinic view cannot be written: the list reads the table (its rows under the clinic's root all
    // carry the clinic)
    OpenList(" SELECT * FROM SVC_MATERIALS WHERE (idglobal_clinic='" + ClinicId + "'" +
                 ") and (ID_SVC_MATERIALS_P=" + std::to_string(NodeId(node)) + ")  " + " ORDER BY Kind, NameMaterial",
             *cledTreeProvider, "cledTreeProvider");
}

// Deletes the selected row directly by its key, bypassing the list dataset and its events. A
// refusal by the server arrives as an exception and is shown as a message.
void Tfrm_materials::DeleteLowerGroup() {
    vcl::TTreeNode* node = RzTreeView1->Selected();
    if (!node) return;
    if (vcl::MessageDlg("Удалить данную группу?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.MakeProvider("clMainDoc");
    data::TClientDataSet ds;
    ds.SetRemoteServer(server_);
    ds.SetProviderName("dsclMainDoc");
    ds.SetCommandText("DELETE FROM SVC_MATERIALS WHERE ID_SVC_MATERIALS=" + std::to_string(NodeId(node)));
    try {
        ds.Execute();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

void Tfrm_materials::SetShowStockRests(bool show) {
    RzRestsPanel->SetVisible(show);
}

// Runs before a list row is posted and fills in what the user does not type. Raising EAbort is
// what stops the Post: it is the silent exception, so no error box follows, and the nameless row
// has been cancelled already.
void Tfrm_materials::BeforeListPost(data::TDataSet& ds) {
    const data::TField* name = ds.FindField("NameMaterial");
    if (!name || name->AsString().empty()) {
        ds.Cancel();
        throw rtl::EAbort();
    }
    // Parent and Kind both follow from the selected node. With the root selected, say id 5, the
    // row gets parent 5 and Kind 0; with group 12 below it selected, it gets parent 12 and Kind 1.
    vcl::TTreeNode* node = RzTreeView1->Selected();
    ds.FieldByName("ID_SVC_MATERIALS_P").SetAsInteger(NodeId(node));
    const bool group = node && node == RzTreeView1->Items().GetFirstNode();
    ds.FieldByName("Kind").SetAsBoolean(!group);
    if (ds.State() == data::TDataSetState::dsInsert) {
        // the table gives no key: the next free one
        data::TClientDataSet next;
        OpenList("SELECT ISNULL(MAX(ID_SVC_MATERIALS),0)+1 AS id FROM SVC_MATERIALS", next, "clNextMat");
        ds.FieldByName("ID_SVC_MATERIALS").SetAsInteger(next.Fields()[0].AsInteger());
        ds.FieldByName("idglobal_clinic").SetAsString(ClinicId);
    }
}

// Shared ending of a post and a delete. After a post the change is still local, so it is sent here
// and undone if the server reports an error; after a delete that step is skipped.
void Tfrm_materials::AfterListChange() {
    if (!deleting_ && cledTreeProvider->ApplyUpdates(0) > 0) cledTreeProvider->CancelUpdates();
    vcl::TTreeNode* node = RzTreeView1->Selected();
    // Worked out before any refill, because FillLowerTree destroys the node this compares.
    const bool atRoot = node && node == RzTreeView1->Items().GetFirstNode();
    try {
        cledTreeProvider->Refresh();
    } catch (const rtl::Exception&) {
    }
    // The rows listed under the root are the groups shown in the lower tree, so a change there
    // requires a rebuild. Below the root the tree is left alone, which keeps the user's selection
    // and open branches.
    if (atRoot) {
        FillLowerTree();
        if (vcl::TTreeNode* first = RzTreeView1->Items().GetFirstNode()) {
            first->SetExpanded(true);
            RzTreeView1->SetSelected(first);
            // The list is reopened explicitly, as the handlers that normally do so answer mouse
            // clicks and keys.
            ShowGroup(first);
        }
    }
    BtnSave->SetEnabled(false);
}

void Tfrm_materials::OpenProperties() {
    if (!cledTreeProvider->Active() || cledTreeProvider->IsEmpty()) return;
    const data::TField* kind = cledTreeProvider->FindField("Kind");
    // Groups have no properties, and a null Kind counts as a group, just as in FillLevel and the
    // drawing code.
    if (!kind || kind->IsNull() || kind->AsInteger() == 0) return;
    vcl::TForm window(this);
    window.SetCaption("Свойства материала");
    window.SetPosition(vcl::poMainFormCenter);
    // The window owns the frame and frees it when it goes out of scope, so there is no delete
    // here.
    auto* properties = new common::Tfr_PropertiesOfMaterial(&window);
    properties->SetServer(server_);
    properties->MaterialId = cledTreeProvider->FieldByName("ID_SVC_MATERIALS").AsInteger();
    // Hands on the same hook, so windows opened from the properties frame go through it too.
    // Server, id and hook are all set before LoadData.
    properties->ShowDialog = ShowDialog;
    properties->LoadData();
    ShowDialog(window);
}

// Sets the extra column values held by the tree's statement builder. They are cleared first so
// that repeated calls do not pile up; with group true one pair remains, kind = 0, which makes the
// added node a group and lets it pass the tree's kind=0 filter.
void Tfrm_materials::SetGroupKind(bool group) {
    common::TDopKeys& keys = groups_->Builder().DopKeys();
    keys.Clear();
    if (!group) return;
    common::TDopKey* key = keys.Add();
    key->ColumnName = "kind";
    key->Value = "0";
}

// Relies on the table and field settings that LoadTree left in groups_, so it is useful once that
// has run.
void Tfrm_materials::miRefreshClick(vcl::TObject*) {
    groups_->LoadTree();
}
void Tfrm_materials::miAddGroupClick(vcl::TObject*) {
    SetGroupKind(true);
    groups_->AddSiblingNode();
}
void Tfrm_materials::miAddChildGroupClick(vcl::TObject*) {
    SetGroupKind(true);
    groups_->AddChildNode();
}
void Tfrm_materials::miEditClick(vcl::TObject*) {
    groups_->EditSelectedNode();
}
void Tfrm_materials::miDeleteClick(vcl::TObject*) {
    groups_->DeleteSelectedNode();
}
void Tfrm_materials::BtnAddClick(vcl::TObject*) {
    if (cledTreeProvider->Active()) cledTreeProvider->Append();
}
void Tfrm_materials::BtnEditClick(vcl::TObject*) {
    if (cledTreeProvider->Active() && !cledTreeProvider->IsEmpty()) cledTreeProvider->Edit();
}
// No question is asked here; Delete triggers the AfterDelete handler, which asks it.
void Tfrm_materials::BtnDeleteClick(vcl::TObject*) {
    if (cledTreeProvider->Active() && !cledTreeProvider->IsEmpty()) cledTreeProvider->Delete();
}
void Tfrm_materials::BtnSaveClick(vcl::TObject*) {
    const auto state = cledTreeProvider->State();
    if (state == data::TDataSetState::dsInsert || state == data::TDataSetState::dsEdit) {
        try {
            cledTreeProvider->Post();
        } catch (const rtl::EAbort&) {
        }
    }
}
void Tfrm_materials::RzTreeView1Click(vcl::TObject*) {
    ShowGroup(RzTreeView1->Selected());
}
// On key up the selection has already moved, so arrow keys bring up the list of the newly chosen
// group.
void Tfrm_materials::RzTreeView1KeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_DELETE)
        DeleteLowerGroup();
    else
        ShowGroup(RzTreeView1->Selected());
}
void Tfrm_materials::dbG1KeyDown(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_RETURN) {
        // Delete works on the row just in browse state; while a row is being edited the key stays
        // with the cell editor. Setting Key to 0 keeps the grid from handling the same key press
        // again.
        OpenProperties();
    } else if (Key == vcl::VK_DELETE && cledTreeProvider->State() == data::TDataSetState::dsBrowse &&
               !cledTreeProvider->IsEmpty()) {
        cledTreeProvider->Delete();
        Key = 0;
    }
}
void Tfrm_materials::dbG1DblClick(vcl::TObject*) {
    OpenProperties();
}

} // namespace storeroom
