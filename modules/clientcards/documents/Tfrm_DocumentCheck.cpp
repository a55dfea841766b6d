/*
 * Lets the user pick a document kind from a short hot list or from a tree of groups, and returns
 * its code. LoadLists fills both tabs from the server, so the server has to be set on the form and
 * on its SQL helper first. Tree nodes and list items carry a pointer to strings held in lines_:
 * the id or code first and, for tree nodes, "1" for a group or "2" for a kind. A double click or
 * Enter reads those strings back, stores the choice and closes the dialog with mrOk.
 */
#include "modules/clientcards/documents/Tfrm_DocumentCheck.h"

#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ListView.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"

#include <algorithm>
#include <exception>

namespace clientcards {

namespace {

// A missing field and a null both count as false, so a row without the flag gets the ordinary
// icon.
bool FlagOf(data::TClientDataSet& ds, const char* name) {
    const auto* f = ds.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

std::string TextOf(data::TClientDataSet& ds, const char* name) {
    const auto* f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

} // namespace

Tfrm_DocumentCheck::Tfrm_DocumentCheck(vcl::TComponent* owner)
    : vcl::TForm(owner), kinds_(std::make_unique<data::TClientDataSet>()) {
    SetName("frmDocumentCheck");
    SetCaption("Выбор документа");
    SetBorderStyle(vcl::bsToolWindow);
    SetClientWidth(551);
    SetClientHeight(382);
    SetPosition(vcl::poMainFormCenter);
    sqlWork_ = new common::TmySQL_Work(this);
    RzPageControl1 = new vcl::TPageControl(this);
    RzPageControl1->SetName("RzPageControl1");
    RzPageControl1->SetParent(this);
    RzPageControl1->SetAlign(vcl::alClient);
    tsHotList = new vcl::TTabSheet(this);
    tsHotList->SetName("tsHotList");
    tsHotList->SetPageControl(RzPageControl1);
    tsHotList->SetCaption("Горячий список");
    tsAll = new vcl::TTabSheet(this);
    tsAll->SetName("tsAll");
    tsAll->SetPageControl(RzPageControl1);
    tsAll->SetCaption("Все документы");
    lvHotList = new vcl::TListView(this);
    lvHotList->SetName("lvHotList");
    lvHotList->SetParent(tsHotList);
    lvHotList->SetAlign(vcl::alClient);
    lvHotList->SetViewStyle(vcl::vsIcon);
    tvDocuments = new vcl::TTreeView(this);
    tvDocuments->SetName("tvDocuments");
    tvDocuments->SetParent(tsAll);
    tvDocuments->SetAlign(vcl::alClient);
    tvDocuments->SetReadOnly(true);
    pnlButtons = new vcl::TPanel(this);
    pnlButtons->SetName("pnlButtons");
    pnlButtons->SetParent(this);
    pnlButtons->SetAlign(vcl::alBottom);
    pnlButtons->SetHeight(36);
    // The panel and the accept button start hidden; the choice is made by double click or Enter
    // (key 13) in the handlers below.
    pnlButtons->SetVisible(false);
    btnAccept = new vcl::TButton(this);
    btnAccept->SetName("btnAccept");
    btnAccept->SetParent(pnlButtons);
    btnAccept->SetCaption("Принять");
    btnAccept->SetVisible(false);
    btnAccept->OnClick = [this](vcl::TObject*) { SetModalResult(vcl::mrOk); };
    btnCancel = new vcl::TButton(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetParent(pnlButtons);
    btnCancel->SetCaption("Отмена");
    btnCancel->OnClick = [this](vcl::TObject*) { SetModalResult(vcl::mrCancel); };

    tvDocuments->OnDblClick = [this](vcl::TObject*) { ChooseNode(tvDocuments->Selected()); };
    tvDocuments->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == 13) ChooseNode(tvDocuments->Selected());
    };
    lvHotList->OnDblClick = [this](vcl::TObject*) { ChooseItem(lvHotList->Selected()); };
    lvHotList->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == 13) ChooseItem(lvHotList->Selected());
    };
}

Tfrm_DocumentCheck::~Tfrm_DocumentCheck() = default;

// The returned address is stored as node or item data, so lines_ must be a container that doesn't
// move its elements as it grows, and entries must outlive the nodes that point to them.
const std::vector<std::string>* Tfrm_DocumentCheck::Lines(std::vector<std::string> lines) {
    lines_.push_back(std::move(lines));
    return &lines_.back();
}

// A node without data gives a shared empty vector, so callers check the size before reading an
// element.
const std::vector<std::string>& Tfrm_DocumentCheck::NodeLines(const vcl::TTreeNode* node) {
    static const std::vector<std::string> none;
    if (!node || !node->Data()) return none;
    return *static_cast<const std::vector<std::string>*>(node->Data());
}

// Every call opens a dataset of its own, which lets AddGroupChildren recurse while the outer loop
// keeps its place. An error from Open passes to the caller.
std::unique_ptr<data::TClientDataSet> Tfrm_DocumentCheck::Query(const std::string& sql) {
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->SetRemoteServer(RemoteServer);
    ds->SetProviderName("dsclExe");
    ds->SetCommandText(sql);
    ds->Open();
    return ds;
}

// The tree and the hot list are guarded separately, so a failure in the tree still lets the hot
// list load. An error from the first query is not caught here and reaches the caller.
void Tfrm_DocumentCheck::LoadLists() {
    sqlWork_->OpenQuery("SELECT * FROM cfg_HH_DOC_CODES WHERE EnableDo=1", "clRentDocum", *kinds_);
    try {
        BuildTree();
    } catch (const std::exception&) {
        vcl::MessageDlg("Дерево не грузится", vcl::mtError, vcl::mbOK);
    }
    try {
        LoadHotList();
    } catch (const std::exception&) {
    }
}

void Tfrm_DocumentCheck::LoadHotList() {
    lvHotList->Clear();
    data::TClientDataSet ds;
    sqlWork_->OpenQuery(common::TmySQL_Work::Lines({" SELECT A1.HH_DOC_CODE, A2.HH_DOC_NAME, A2.isus FROM "
                                                    "dbo.cfg_HH_DOC_CODES_HOTLIST A1 ",
                                                    " LEFT JOIN dbo.cfg_HH_DOC_CODES A2 ON A2.HH_DOC_CODE=A1.HH_DOC_CODE ",
                                                    " ORDER BY A2.HH_DOC_NAME "}),
                        "clHotLS", ds);
    // The LEFT JOIN keeps hot-list rows whose code has no matching kind; such an item appears with
    // an empty caption and the ordinary icon.
    if (!ds.Active()) return;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        vcl::TListItem* item = lvHotList->AddItem(TextOf(ds, "HH_DOC_NAME"));
        item->SetData(const_cast<std::vector<std::string>*>(Lines({TextOf(ds, "HH_DOC_CODE")})));
        item->SetImageIndex(FlagOf(ds, "isus") ? 4 : 1);
    }
}

// Group 1 is the root and gets no node itself; its direct children become the top level. If this
// first query fails, the method returns before clearing, so the tree keeps its former nodes.
// Errors from deeper queries go up to LoadLists.
void Tfrm_DocumentCheck::BuildTree() {
    const std::string sql = "SELECT * FROM cfg_HH_DOC_TYPEGROUPS WHERE IDGR_DOC_P=1";
    std::unique_ptr<data::TClientDataSet> top;
    try {
        top = Query(sql);
    } catch (const std::exception&) {
        vcl::MessageDlg("Ошибка в запросе " + sql, vcl::mtError, vcl::mbOK);
        return;
    }
    tvDocuments->Items().Clear();
    for (top->First(); !top->Eof(); top->Next()) {
        const std::string id = std::to_string(top->FieldByName("IDGR_DOC").AsInteger());
        vcl::TTreeNode* node = tvDocuments->Items().AddChildObject(
            nullptr, TextOf(*top, "NameGR"), const_cast<std::vector<std::string>*>(Lines({id, "1"})));
        // The path starts with the root, so group 1 is not expanded again if the data places it
        // beneath one of its own descendants.
        std::vector<std::string> path{"1"};
        AddGroupChildren(node, path);
    }
    // Sorting waits until the tree is full and covers the nested levels too.
    tvDocuments->AlphaSort(true);
}

// Starts with an empty path, so repeats are detected from the given node downwards, not among its
// ancestors.
void Tfrm_DocumentCheck::AddGroupChildren(vcl::TTreeNode* node) {
    std::vector<std::string> path;
    AddGroupChildren(node, path);
}

// Fills a group node depth first, subgroups before kinds. The path holds the groups from the root
// to the current one and stops endless recursion: with path 1, 5, 7, a row placing 5 under 7 is
// skipped. Nodes that are not groups are left alone.
void Tfrm_DocumentCheck::AddGroupChildren(vcl::TTreeNode* node, std::vector<std::string>& path) {
    const auto& lines = NodeLines(node);
    if (lines.size() < 2 || lines[1] != "1") return;
    const std::string group = lines[0];
    if (std::find(path.begin(), path.end(), group) != path.end()) return; // a group under itself
    path.push_back(group);
    auto groups = Query("SELECT * FROM cfg_HH_DOC_TYPEGROUPS WHERE IDGR_DOC_P=" + group);
    for (groups->First(); !groups->Eof(); groups->Next()) {
        const std::string id = std::to_string(groups->FieldByName("IDGR_DOC").AsInteger());
        if (std::find(path.begin(), path.end(), id) != path.end()) continue;
        vcl::TTreeNode* child = tvDocuments->Items().AddChildObject(
            node, TextOf(*groups, "NameGR"), const_cast<std::vector<std::string>*>(Lines({id, "1"})));
        AddGroupChildren(child, path);
    }
    auto kinds = Query("SELECT * FROM cfg_HH_DOC_CODES WHERE IDGR_DOC=" + group + " AND EnableDo=1");
    for (kinds->First(); !kinds->Eof(); kinds->Next()) {
        vcl::TTreeNode* child = tvDocuments->Items().AddChildObject(
            node, TextOf(*kinds, "HH_DOC_NAME"),
            const_cast<std::vector<std::string>*>(Lines({TextOf(*kinds, "HH_DOC_CODE"), "2"})));
        // The same image is set for the selected state, so the icon doesn't change when the node
        // is selected.
        const int image = FlagOf(*kinds, "isus") ? 10 : 11;
        child->SetImageIndex(image);
        child->SetSelectedIndex(image);
    }
    // Taken off again so that the path describes one branch; the same group may still appear in
    // another branch.
    path.pop_back();
}

// Group nodes are ignored, so a double click or Enter on one leaves the dialog open.
void Tfrm_DocumentCheck::ChooseNode(vcl::TTreeNode* node) {
    const auto& lines = NodeLines(node);
    if (lines.size() < 2 || lines[1] != "2") return;
    ChosenName = node->Text();
    ChosenCode = lines[0];
    SetModalResult(vcl::mrOk);
}

// A hot-list item has just one string, the code, so no group or kind mark is checked here.
void Tfrm_DocumentCheck::ChooseItem(vcl::TListItem* item) {
    if (!item || !item->Data()) return;
    ChosenName = item->Caption();
    ChosenCode = static_cast<const std::vector<std::string>*>(item->Data())->at(0);
    SetModalResult(vcl::mrOk);
}

// Both server settings are needed before LoadLists: Query uses the form's RemoteServer, OpenQuery
// the helper's. Any result other than mrOk gives an empty string, which callers must take as no
// choice.
std::string Tmkrt_Document::ChooseDocumentType() {
    Tfrm_DocumentCheck dialog(nullptr);
    dialog.RemoteServer = RemoteServer();
    dialog.SqlWork().SetRemoteServer(RemoteServer());
    dialog.LoadLists();
    return dialog.ShowModal() == vcl::mrOk ? dialog.ChosenCode : std::string();
}

} // namespace clientcards
