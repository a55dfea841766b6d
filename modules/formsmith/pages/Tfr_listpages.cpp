/*
 * Shows the pages of one document as a tree and edits their rows in cfg_MKN_NEWMODEL. LoadTree
 * reads the root row and LoadChildren descends from it through idf_p, while two maps keyed by node
 * pointer keep the row id and kind of each node for the commands. Adding, deleting and switching
 * the default page write to the table and then rebuild the tree, so node pointers taken earlier
 * are no longer valid. Renaming and renumbering write without a rebuild. The server and PageRoot
 * must be set before loading.
 */
#include "modules/formsmith/pages/Tfr_listpages.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"

#include "data/TClientDataSet.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/TreeView.h"

#include <array>

namespace formsmith {

using common::TmySQL_Work;

Tfr_listpages::Tfr_listpages(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file must be read first: the FindAs calls below look up components it creates.
    vcl::ReadFormFile(*this, "Tfr_listpages.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    Tree = vcl::FindAs<vcl::TTreeView>(*this, "Tree");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    // Positions here are the image numbers given to the nodes in LoadTree and LoadChildren; the
    // silver ones only fill the gaps, so moving a colour means changing both places.
    std::array<vcl::TColor, 18> marks{};
    marks.fill(vcl::clSilver);
    marks[0] = marks[1] = vcl::TColor(0x0000A5FF);  // section
    marks[4] = vcl::TColor(0x00800000);             // root
    marks[8] = marks[9] = vcl::TColor(0x00C08000);  // page
    marks[16] = marks[17] = vcl::TColor(0x00008000); // default page
    common::AddMarkSquares(*ImageList1, marks);
    Tree->SetImages(ImageList1);
    using vcl::FindAs;
    FindAs<vcl::TToolButton>(*this, "btAddSection")->OnClick = [this](vcl::TObject*) { AddSection(); };
    FindAs<vcl::TToolButton>(*this, "btAddPage")->OnClick = [this](vcl::TObject*) { AddPage(); };
    FindAs<vcl::TToolButton>(*this, "btDelete")->OnClick = [this](vcl::TObject*) { DeleteNode(); };
    FindAs<vcl::TToolButton>(*this, "btDefault")->OnClick = [this](vcl::TObject*) { SwitchDefault(); };
    Tree->OnEdited = [this](vcl::TObject*, vcl::TTreeNode* node, std::string& text) { Rename(node, text); };
    Tree->OnDblClick = [this](vcl::TObject*) { SetOrderNumber(); };
}

void Tfr_listpages::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

// Gives an empty string for a node not in the map, including a null one, which Rename takes as
// nothing to do.
std::string Tfr_listpages::IdOf(const vcl::TTreeNode* node) const {
    auto it = ids_.find(node);
    return it == ids_.end() ? std::string() : it->second;
}

void Tfr_listpages::LoadChildren(vcl::TTreeNode* node, const std::string& id) {
    struct Row {
        std::string id, name;
        bool group, isDefault;
    };
    // Rows are copied out so that the data set is gone before the recursion; otherwise one would
    // stay open for every level of the tree.
    std::vector<Row> rows;
    {
        data::TClientDataSet ds;
        common::OpenProvided(*work_, ds, "cllistpages",
                             "SELECT * FROM cfg_mkn_newmodel WHERE idf_p=" + TmySQL_Work::Quoted(id) + " order by id");
        for (ds.First(); !ds.Eof(); ds.Next())
            rows.push_back({ds.FieldByName("idf").AsString(), ds.FieldByName("namef").AsString(),
                            ds.FieldByName("isgroup").AsBoolean(), ds.FieldByName("isdefault").AsBoolean()});
    }
    for (const auto& r : rows) {
        auto* child = Tree->Items().AddChild(node, r.name);
        // Kinds are 0 section, 1 page, 2 default page, and 3 for the root set in LoadTree. isgroup
        // wins over isdefault. A default page gets kind 2, hence image 17, and 16 while selected.
        const int kind = r.group ? 0 : (r.isDefault ? 2 : 1);
        child->SetImageIndex(kind == 0 ? 1 : kind == 1 ? 9 : 17);
        child->SetSelectedIndex(kind == 0 ? 0 : kind == 1 ? 8 : 16);
        ids_[child] = r.id;
        kinds_[child] = kind;
        LoadChildren(child, r.id);
    }
}

void Tfr_listpages::LoadTree() {
    // The maps are keyed by node pointers, so they must be emptied together with the nodes.
    Tree->Items().Clear();
    ids_.clear();
    kinds_.clear();
    std::vector<std::pair<std::string, std::string>> roots;
    {
        data::TClientDataSet ds;
        common::OpenProvided(*work_, ds, "cllistpages",
                             "SELECT * FROM cfg_mkn_newmodel WHERE idf=" + TmySQL_Work::Quoted(PageRoot) + " order by id");
        for (ds.First(); !ds.Eof(); ds.Next())
            roots.emplace_back(ds.FieldByName("idf").AsString(), ds.FieldByName("namef").AsString());
    }
    for (const auto& [id, name] : roots) {
        auto* node = Tree->Items().AddChild(nullptr, name);
        node->SetImageIndex(4);
        node->SetSelectedIndex(4);
        ids_[node] = id;
        kinds_[node] = 3;
        LoadChildren(node, id);
    }
    Tree->FullExpand();
}

void Tfr_listpages::AddSection() {
    const std::string name = vcl::InputBox("Наименование раздела", "Имя", "<Empty>");
    // "<Empty>" is the InputBox default, which also comes back on cancel, so both cancel and an
    // unchanged text add nothing.
    if (name.empty() || name == "<Empty>") return;
    // The section goes under PageRoot whatever is selected, and isgroup 1 makes LoadChildren show
    // it as a section. Its number 0 puts it ahead of positively numbered siblings.
    common::ExecProvided(*work_, "cllistpages",
                         TmySQL_Work::Lines({" INSERT INTO cfg_MKN_NEWMODEL ",
                                             " (idf_p, namef, havechildren, isgroup, id, isdefault) ",
                                             " VALUES (" + TmySQL_Work::Quoted(PageRoot) + ", " +
                                                 TmySQL_Work::QuotedN(name) + ", 1, 1, 0, 0) "}));
    LoadTree();
}

void Tfr_listpages::AddPage() {
    auto* node = Tree->Selected();
    if (!node) return;
    const std::string name = vcl::InputBox("Наименование листа", "Имя", "<Empty>");
    if (name.empty() || name == "<Empty>") return;
    common::ExecProvided(*work_, "cllistpages",
                         TmySQL_Work::Lines({" INSERT INTO cfg_MKN_NEWMODEL ",
                                             " (idf_p, namef, havechildren, isgroup, id, isdefault) ",
                                             " VALUES (" + TmySQL_Work::Quoted(IdOf(node)) + ", " +
                                                 TmySQL_Work::QuotedN(name) + ", 0, 0, 0, 0) "}));
    LoadTree();
}

// The recursive query starts from the selected row and keeps adding rows whose idf_p was already
// found, so the delete covers every depth in one statement.
void Tfr_listpages::DeleteNode() {
    auto* node = Tree->Selected();
    if (!node) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить позицию?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    // the node with everything below it: a section takes its pages
    common::ExecProvided(*work_, "cllistpages",
                         TmySQL_Work::Lines({"WITH T (idf) AS (SELECT idf FROM cfg_MKN_NEWMODEL WHERE idf=" +
                                                 TmySQL_Work::Quoted(IdOf(node)) +
                                                 " UNION ALL SELECT m.idf FROM cfg_MKN_NEWMODEL m INNER JOIN T ON m.idf_p=T.idf)",
                                             " DELETE FROM cfg_MKN_NEWMODEL WHERE idf IN (SELECT idf FROM T)"}));
    LoadTree();
}

void Tfr_listpages::SwitchDefault() {
    auto* node = Tree->Selected();
    if (!node) return;
    const int kind = kinds_[node];
    if (kind != 1 && kind != 2) return;
    common::ExecProvided(*work_, "cllistpages",
                         TmySQL_Work::Lines({" UPDATE dbo.cfg_MKN_NEWMODEL  ", kind == 1 ? " SET isdefault=1" : " SET isdefault=0",
                                             " WHERE idf=" + TmySQL_Work::Quoted(IdOf(node)) + " "}));
    LoadTree();
}

void Tfr_listpages::Rename(vcl::TTreeNode* node, const std::string& name) {
    const std::string id = IdOf(node);
    if (id.empty()) return;
    common::ExecProvided(*work_, "cllistpages",
                         "UPDATE cfg_MKN_NEWMODEL SET namef=" + TmySQL_Work::QuotedN(name) + " WHERE idf=" +
                             TmySQL_Work::Quoted(id));
}

void Tfr_listpages::SetOrderNumber() {
    auto* node = Tree->Selected();
    if (!node) return;
    const std::string id = IdOf(node);
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "cllistpages",
                         "SELECT id FROM [dbo].[cfg_MKN_NEWMODEL] WHERE idf=" + TmySQL_Work::Quoted(id));
    // -1 stands for a missing row or a null number; the same text serves below to detect that
    // nothing was changed.
    const std::string old = ds.IsEmpty() || ds.Fields()[0].IsNull() ? "-1" : ds.Fields()[0].AsString();
    std::string value = old;
    if (!vcl::InputQuery("Узел :" + node->Text(), "Порядковый ID узла:", value) || value == old) return;
    int number = 0;
    // std::stoi throws for text without a leading number and for values beyond int; both end in
    // the message with no write.
    try {
        number = std::stoi(value);
    } catch (const std::exception&) {
        vcl::MessageDlg("Порядковый номер должен быть целым числом", vcl::mtError, vcl::mbOK);
        return;
    }
    vcl::ShowMessage(value);
    // The tree is not rebuilt here, so the new order shows at the next LoadTree.
    common::ExecProvided(*work_, "cllistpages",
                         "UPDATE [dbo].[cfg_MKN_NEWMODEL] SET id=" + std::to_string(number) + " WHERE idf=" +
                             TmySQL_Work::Quoted(id));
}

void ShowPageTree(remote::TCustomRemoteServer* server, const std::string& root) {
    vcl::TForm form(nullptr);
    form.SetCaption("Структура многостраничного документа");
    form.SetPosition(vcl::poMainFormCenter);
    form.SetBorderStyle(vcl::bsSizeToolWin);
    form.SetClientWidth(420);
    form.SetClientHeight(500);
    // The form owns the frame and deletes it when it goes out of scope; being a window control, it
    // also becomes the frame's parent in the constructor.
    auto* tree = new Tfr_listpages(&form);
    tree->SetRemoteServer(server);
    tree->PageRoot = root;
    tree->LoadTree();
    form.ShowModal();
}

} // namespace formsmith
