/*
 * Shows the catalogue of document kinds as a tree of groups, with a hot list beside it, and runs
 * the commands on them: create, delete, export, import and open the editor. LoadTree builds the
 * tree and records its nodes in parallel vectors, kindNodes_ with kindCodes_ and groupNodes_ with
 * groupIds_; the commands turn a selected node into a code or group id through them. Code that
 * adds or removes nodes must therefore keep the vectors in step with the tree. SetRemoteServer has
 * to come before the first load, since the queries go through work_. Exports and imports pass
 * whole files as byte strings through WriteFile and ReadWholeFile.
 */
#include "modules/formsmith/kinds/Tfr_listgroups.h"

#include "modules/formsmith/fields/KindNames.h"
#include "modules/formsmith/kinds/TTableInfoSee.h"
#include "modules/formsmith/kinds/Tfr_EditD.h"
#include "modules/formsmith/kinds/Tfr_newDocumentInput.h"
#include "modules/formsmith/print/Tfr_ListDocs.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/MarkSquares.h"

#include "data/TClientDataSet.h"
#include "os/Paths.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// Positions in the marks array of the constructor; reordering that array means changing these
// numbers as well.
constexpr int kGroupImage = 2, kKindImage = 0, kUserKindImage = 3, kSecondVersionImage = 7;
constexpr int kInUseState = 5, kNotInUseState = 6;

// Binary mode keeps line ends and non-text bytes as they are on disk. An empty file gives an empty
// string, while a file that can't be opened throws, and the import methods catch that for each
// file.
std::string ReadWholeFile(const std::string& windowsPath) {
    std::ifstream in(os::MapPath(windowsPath), std::ios::binary);
    if (!in) throw rtl::Exception("Файл " + windowsPath + " не открыт");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Warning(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK);
}

} // namespace

Tfr_listgroups::Tfr_listgroups(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_listgroupsKinds.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    TreeView1 = FindAs<vcl::TTreeView>(*this, "TreeView1");
    ImageList1 = FindAs<vcl::TImageList>(*this, "ImageList1");
    pmTree = FindAs<vcl::TPopupMenu>(*this, "pmTree");
    pmEdit = FindAs<vcl::TPopupMenu>(*this, "pmEdit");
    pmHtml = FindAs<vcl::TPopupMenu>(*this, "pmHtml");
    miHotAdd = FindAs<vcl::TMenuItem>(*this, "miHotAdd");
    miDeleteKind = FindAs<vcl::TMenuItem>(*this, "miDeleteKind");
    miNewKind = FindAs<vcl::TMenuItem>(*this, "miNewKind");
    miImportKind = FindAs<vcl::TMenuItem>(*this, "miImportKind");
    miExportKind = FindAs<vcl::TMenuItem>(*this, "miExportKind");
    miExportService = FindAs<vcl::TMenuItem>(*this, "miExportService");
    miImportService = FindAs<vcl::TMenuItem>(*this, "miImportService");
    miExportSprav = FindAs<vcl::TMenuItem>(*this, "miExportSprav");
    miAddGroup = FindAs<vcl::TMenuItem>(*this, "miAddGroup");
    miEditGroup = FindAs<vcl::TMenuItem>(*this, "miEditGroup");
    miDeleteGroup = FindAs<vcl::TMenuItem>(*this, "miDeleteGroup");
    miMultiSelect = FindAs<vcl::TMenuItem>(*this, "miMultiSelect");
    miStyles = FindAs<vcl::TMenuItem>(*this, "miStyles");
    miAllKinds = FindAs<vcl::TMenuItem>(*this, "miAllKinds");
    miHotList = FindAs<vcl::TMenuItem>(*this, "miHotList");
    RzPanelHot = FindAs<vcl::TRzPanel>(*this, "RzPanelHot");
    HotList = FindAs<vcl::TListBox>(*this, "HotList");
    StatusBar1 = FindAs<vcl::TStatusBar>(*this, "StatusBar1");
    ProgressBar1 = FindAs<vcl::TProgressBar>(*this, "ProgressBar1");
    OpenDialog1 = FindAs<vcl::TOpenDialog>(*this, "OpenDialog1");
    SaveDialog1 = FindAs<vcl::TSaveDialog>(*this, "SaveDialog1");

    // 0 kind, 2 group, 3 user kind, 5 in use, 6 not in use, 7 user kind of the second-version layout
    const std::array<vcl::TColor, 8> marks{vcl::clSilver, vcl::clSilver, vcl::TColor(0x0000A5FF), vcl::TColor(0x00C08000),
                                           vcl::clSilver, vcl::TColor(0x00008000), vcl::clRed, vcl::TColor(0x00800080)};
    common::AddMarkSquares(*ImageList1, marks);
    // Node images and state images come from the same list, so the kind marks and the in-use marks
    // share one numbering.
    TreeView1->SetImages(ImageList1);
    TreeView1->SetStateImages(ImageList1);

    miHotAdd->OnClick = [this](vcl::TObject*) { AddToHotList(); };
    miDeleteKind->OnClick = [this](vcl::TObject*) { DeleteKind(); };
    miNewKind->OnClick = [this](vcl::TObject*) { CreateKind(); };
    miImportKind->OnClick = [this](vcl::TObject*) { ImportKinds(); };
    miExportKind->OnClick = [this](vcl::TObject*) { ExportKinds(); };
    miExportService->OnClick = [this](vcl::TObject*) { ExportServiceInfo(); };
    miImportService->OnClick = [this](vcl::TObject*) { ImportServiceInfo(); };
    miExportSprav->OnClick = [this](vcl::TObject*) { ExportReferenceValues(); };
    miMultiSelect->OnClick = [this](vcl::TObject*) { SwitchMultiSelect(); };
    miAllKinds->OnClick = [this](vcl::TObject*) { ShowAllKinds(); };
    miHotList->OnClick = [this](vcl::TObject*) { ShowHotList(); };
    TreeView1->OnDblClick = [this](vcl::TObject*) { OpenKindEditor(); };
    HotList->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == 46) RemoveFromHotList();
    };
    // group maintenance and the style table have no behaviour
    for (auto* item : {miAddGroup, miEditGroup, miDeleteGroup, miStyles}) item->SetEnabled(false);
}

Tfr_listgroups::~Tfr_listgroups() = default;

void Tfr_listgroups::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Passes the user's group to work_ before asking it for the three rights. Deleting a kind and the
// service exports and imports are not switched here.
void Tfr_listgroups::ApplyRights() {
    work_->UserGroupId = std::to_string(UserGroup);
    miNewKind->SetEnabled(work_->CheckButGroup(kNewKindRight));
    miImportKind->SetEnabled(work_->CheckButGroup(kImportRight));
    miExportKind->SetEnabled(work_->CheckButGroup(kExportRight));
}

// Adds the groups below parent, and for each one its subgroups by recursion and then its kinds, so
// subgroups stand above kinds. A null parent means the top level, where IDGR_DOC_P is NULL. Nodes
// are appended without looking for existing ones, so a repeated load goes through ReloadTree.
// Kinds are read per group, so a kind whose group is not reached does not appear.
void Tfr_listgroups::LoadTree(vcl::TTreeNode* parent) {
    struct Group {
        int id;
        std::string name;
    };
    // The groups are copied out and the dataset is gone at the end of the block, so no group query
    // stays open at each level while the recursion goes down.
    std::vector<Group> groups;
    {
        data::TClientDataSet ds;
        common::OpenProvided(*work_, ds, "clgrseegeef",
                             parent ? "SELECT * FROM dbo.cfg_HH_DOC_TYPEGROUPS WHERE IDGR_DOC_P=" +
                                          std::to_string(GroupIdOf(parent))
                                    : std::string("SELECT * FROM dbo.cfg_HH_DOC_TYPEGROUPS WHERE IDGR_DOC_P IS NULL"));
        for (ds.First(); !ds.Eof(); ds.Next())
            groups.push_back({ds.FieldByName("IDGR_DOC").AsInteger(), ds.FieldByName("NAMEGR").AsString()});
    }
    auto& items = TreeView1->Items();
    for (const auto& g : groups) {
        auto* node = items.AddChild(parent, g.name);
        node->SetImageIndex(kGroupImage);
        node->SetSelectedIndex(kGroupImage);
        // Recorded before the recursive call, which gets the group id from the node through
        // GroupIdOf; an unrecorded node would give 0 and the subgroups would not be found.
        groupNodes_.push_back(node);
        groupIds_.push_back(g.id);
        try {
            LoadTree(node);
        } catch (const rtl::Exception&) {
            // a group whose subgroups fail to load still shows its kinds
        }
        data::TClientDataSet kinds;
        // This query stands outside the try. An exception here leaves the current level: the
        // groups after this one are not added, and the caller one level up catches it and goes on
        // with its own kinds.
        common::OpenProvided(*work_, kinds, "clprdoccfgsw",
                             "SELECT * FROM dbo.cfg_HH_DOC_CODES WHERE IDGR_DOC=" + std::to_string(g.id));
        for (kinds.First(); !kinds.Eof(); kinds.Next()) {
            auto* kind = items.AddChild(node, kinds.FieldByName("HH_DOC_NAME").AsString());
            const bool user = kinds.FieldByName("isus").AsBoolean();
            // The layout version matters for user kinds only: isus set with version 2 gives image
            // 7, isus set with another version gives 3, and a system kind gives 0 even with
            // version 2.
            const int image = !user ? kKindImage
                                    : (kinds.FieldByName("idFormVersion").AsInteger() == 2 ? kSecondVersionImage
                                                                                           : kUserKindImage);
            kind->SetImageIndex(image);
            kind->SetSelectedIndex(image);
            kind->SetStateIndex(kinds.FieldByName("EnableDo").AsBoolean() ? kInUseState : kNotInUseState);
            kindNodes_.push_back(kind);
            kindCodes_.push_back(kinds.FieldByName("HH_DOC_CODE").AsString());
        }
    }
    // Only the outermost call has no parent, so the hot list is loaded once, after the whole tree.
    if (!parent) LoadHotList();
}

// The vectors hold pointers to nodes that Clear destroys, so they are emptied together with the
// tree; a stale pointer could otherwise be taken for a new node. The selection is lost with the
// old nodes.
void Tfr_listgroups::ReloadTree() {
    groupNodes_.clear();
    kindNodes_.clear();
    groupIds_.clear();
    kindCodes_.clear();
    TreeView1->Items().Clear();
    LoadTree(nullptr);
}

void Tfr_listgroups::LoadHotList() {
    HotList->Items().Clear();
    hotCodes_.clear();
    data::TClientDataSet ds;
    // The left join keeps an entry whose kind is no longer in the catalogue. Its code comes from
    // the hot list table itself, so such a line can still be removed.
    common::OpenProvided(*work_, ds, "clseehl",
                         "select A1.*, A2.HH_DOC_NAME from cfg_HH_DOC_CODES_HOTLIST A1  left join cfg_HH_DOC_CODES A2 "
                         "ON A2.HH_DOC_CODE=A1.HH_DOC_CODE  order by A2.HH_DOC_NAME ");
    for (ds.First(); !ds.Eof(); ds.Next()) {
        HotList->Items().Add(ds.FieldByName("HH_DOC_NAME").AsString());
        hotCodes_.push_back(ds.FieldByName("HH_DOC_CODE").AsString());
    }
}

// False for null as well as for a group, so callers pass TreeView1->Selected() without a check of
// their own.
bool Tfr_listgroups::IsKindNode(const vcl::TTreeNode* node) const {
    return node && std::find(kindNodes_.begin(), kindNodes_.end(), node) != kindNodes_.end();
}

// Finds the node's position in kindNodes_ and takes the code at the same position; a null or group
// node gives an empty string.
std::string Tfr_listgroups::KindCodeOf(const vcl::TTreeNode* node) const {
    auto it = std::find(kindNodes_.begin(), kindNodes_.end(), node);
    return it == kindNodes_.end() ? std::string() : kindCodes_[static_cast<std::size_t>(it - kindNodes_.begin())];
}

// Returns 0 for null or for a node that is not a recorded group.
int Tfr_listgroups::GroupIdOf(const vcl::TTreeNode* node) const {
    auto it = std::find(groupNodes_.begin(), groupNodes_.end(), node);
    return it == groupNodes_.end() ? 0 : groupIds_[static_cast<std::size_t>(it - groupNodes_.begin())];
}

// Replaces path separators and dots, so "A/B.1" becomes "A_B_1". Callers add the extension
// afterwards, since its dot would be replaced too.
std::string Tfr_listgroups::MakeExportFileName(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '/' || c == '\\' || c == '.') c = '_';
    return out;
}

// Joins the group's and the kind's names: kind "Form 1.2" in group "Main" gives "Main_Form 1_2".
std::string Tfr_listgroups::ExportBaseName(const vcl::TTreeNode* node) const {
    const std::string group = node && node->Parent() ? node->Parent()->Text() : std::string();
    return MakeExportFileName(group + "_" + (node ? node->Text() : std::string()));
}

void Tfr_listgroups::CreateKind() {
    vcl::TTreeNode* node = TreeView1->Selected();
    if (!node) return;
    // With a kind selected, the new kind goes into the group that holds it; with a group selected,
    // into that group.
    const int group = IsKindNode(node) ? GroupIdOf(node->Parent()) : GroupIdOf(node);
    int answer = vcl::mrCancel;
    std::string code, caption;
    {
        // The input frame is owned by this form and goes away with it, so the code and caption are
        // copied out before the block ends. The window is then gone before the server is called.
        vcl::TForm form(nullptr);
        form.SetCaption("Создание нового документа");
        form.SetPosition(vcl::poMainFormCenter);
        auto* input = new Tfr_newDocumentInput(&form);
        answer = form.ShowModal();
        code = input->KindCode();
        caption = input->KindCaption();
    }
    if (answer == vcl::mrOk) {
        // The variables limit the input: SQL Server cuts a code at 10 characters and a caption at
        // 150 when they are assigned.
        work_->ExecSQL(TmySQL_Work::Lines({"declare @groupid int;", "declare @hh_doc_code nvarchar(10);",
                                           "declare @captionDocument nvarchar(150);",
                                           "set @groupid=" + std::to_string(group) + ";",
                                           "set @hh_doc_code=" + TmySQL_Work::QuotedN(code) + ";",
                                           "set @captionDocument=" + TmySQL_Work::QuotedN(caption) + ";",
                                           "exec [dbo].[prcfg_pr_MakeNewDocument] @groupid,@hh_doc_code,@captionDocument;"}));
        if (work_->ErrorCount() > 0) work_->ShowErrors();
    }
    // Runs after a cancel too, so the tree is rebuilt and the selection dropped in either case.
    ReloadTree();
}

// Deletes a kind after a confirmation, in three stages: checks that can stop it, one SQL batch,
// then the tree and hot list. A kind without a table name is refused, and so is one whose data
// table has rows. When no table is found the user is warned and the catalogue rows are still
// deleted.
void Tfr_listgroups::DeleteKind() {
    vcl::TTreeNode* node = TreeView1->Selected();
    if (!IsKindNode(node)) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить документ " + node->Text(), vcl::mtWarning,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    const std::string code = KindCodeOf(node);
    data::TClientDataSet ds;
    // ds serves three queries in turn, so the values needed are copied into strings before each
    // Close.
    common::OpenProvided(*work_, ds, "clfndcomp",
                         TmySQL_Work::Lines({"select TNN, IDGUID from cfg_HH_doc_codes ",
                                             "WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(code) + " "}));
    const std::string tnn = ds.IsEmpty() ? std::string() : ds.FieldByName("TNN").AsString();
    const std::string root = ds.IsEmpty() ? std::string() : ds.FieldByName("IDGUID").AsString();
    ds.Close();
    if (tnn.empty()) {
        Warning("Не указано имя таблицы");
        return;
    }
    // the kind's data table, by its name in the catalogue
    const std::string table = KindTable(tnn);
    common::OpenProvided(*work_, ds, "clfndcomp",
                         TmySQL_Work::Lines({" select COUNT(*) AS CREC from sysobjects  ",
                                             " WHERE xtype='U' and [name]=" + TmySQL_Work::QuotedN(table)}));
    // COUNT(*) returns a row even when nothing matches, so CREC can be read without an IsEmpty
    // check. The DROP needs both one table of that name and a TNN that passes IsIdentifier.
    const bool exists = ds.FieldByName("CREC").AsInteger() == 1 && IsIdentifier(tnn);
    ds.Close();
    std::string drop;
    if (exists) {
        common::OpenProvided(*work_, ds, "clfndcomp", " SELECT COUNT(*) AS CREC FROM [dbo]." + Bracketed(table));
        const int rows = ds.FieldByName("CREC").AsInteger();
        ds.Close();
        if (rows > 0) {
            Warning("Таблица [dbo].[" + table + "] содержит данные (" + std::to_string(rows) +
                    "): документ " + node->Text() + " не удалён");
            return;
        }
        drop = "DROP TABLE [dbo]." + Bracketed(table) + ";";
    } else {
        Warning("Таблица [dbo].[" + table + "] отсутсвует!");
    }
    const std::string c = TmySQL_Work::QuotedN(code);
    // The table drop and the deletes form one transaction. SQL Server rolls back DROP TABLE like
    // any other change, so a failure in a later delete brings the table back.
    std::vector<std::string> lines = {"BEGIN TRANSACTION;", "BEGIN TRY"};
    if (!drop.empty()) lines.push_back(drop);
    lines.push_back(" DELETE FROM dbo.cfg_MKUSER_GLOBAL  WHERE HH_DOC_CODE=" + c + ";");
    lines.push_back(" DELETE FROM dbo.cfg_MKUSER_GLOBAL_Elements WHERE HH_DOC_CODE=" + c + ";");
    if (!root.empty()) {
        // Collects the page tree from the root down through idf_p, and the DELETE on the next line
        // uses the result in the same statement. SQL Server wants the statement before WITH closed
        // by a semicolon, so the lines pushed earlier must keep theirs. With an empty root the
        // step is left out.
        lines.push_back("WITH T (idf) AS (SELECT idf FROM dbo.cfg_MKN_NEWMODEL WHERE idf=" + TmySQL_Work::Quoted(root) +
                        " UNION ALL SELECT m.idf FROM dbo.cfg_MKN_NEWMODEL m INNER JOIN T ON m.idf_p=T.idf)");
        lines.push_back(" DELETE FROM dbo.cfg_MKN_NEWMODEL WHERE idf IN (SELECT idf FROM T);");
    }
    lines.push_back(" DELETE FROM dbo.cfg_HH_DOC_CODES_HOTLIST WHERE HH_DOC_CODE=" + c + ";");
    lines.push_back(" DELETE FROM dbo.cfg_HH_DOC_CODES  WHERE HH_DOC_CODE=" + c + ";");
    lines.push_back("COMMIT TRANSACTION;");
    lines.push_back("END TRY");
    lines.push_back("BEGIN CATCH");
    lines.push_back("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION;");
    lines.push_back("DECLARE @m nvarchar(4000) = ERROR_MESSAGE();");
    // The message is passed as an argument to '%s', so a percent sign inside it is not read as a
    // format mark. Raising it again lets the error reach the client after the rollback.
    lines.push_back("RAISERROR(N'%s', 16, 1, @m);");
    lines.push_back("END CATCH");
    std::string batch;
    for (const auto& l : lines) batch += (batch.empty() ? "" : "\r\n") + l;
    common::ExecProvided(*work_, "clfndcomp", batch);
    // the kind leaves the tree and the hot list
    const auto it = std::find(kindNodes_.begin(), kindNodes_.end(), node);
    // The code is erased first because its position is computed from it, which the erase on
    // kindNodes_ makes invalid. Both entries go before node->Delete, so the vectors never hold a
    // destroyed node.
    kindCodes_.erase(kindCodes_.begin() + (it - kindNodes_.begin()));
    kindNodes_.erase(it);
    node->Delete();
    LoadHotList();
}

// Gives the kinds of a multiple selection in the order the tree reports them. A selected group
// adds nothing, not even the kinds inside it.
std::vector<vcl::TTreeNode*> Tfr_listgroups::SelectedKindNodes() const {
    std::vector<vcl::TTreeNode*> nodes;
    for (int i = 0; i < TreeView1->SelectionCount(); ++i) {
        auto* node = TreeView1->Selections(i);
        if (node->HasChildren() || !IsKindNode(node)) continue; // groups with children are skipped
        nodes.push_back(node);
    }
    return nodes;
}

void Tfr_listgroups::WriteFile(const std::string& windowsPath, const std::string& bytes) const {
    // An existing file is replaced. A failed open also sets the stream's error state, so the
    // single test after the write covers both failures.
    std::ofstream out(os::MapPath(windowsPath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw rtl::Exception("Файл " + windowsPath + " не записан");
}

// With multiple selection off, one kind is exported and saved where the user chooses. With it on,
// the selected kinds go to kExportFolder without asking for names, and a kind that fails is
// reported while the rest continue.
void Tfr_listgroups::ExportKinds() {
    auto exportOne = [this](vcl::TTreeNode* node) {
        TTableInfoSee info(server_);
        info.KindCode = KindCodeOf(node);
        info.ExportKind();
        return info.FileBuffer;
    };
    if (!TreeView1->MultiSelect()) {
        vcl::TTreeNode* node = TreeView1->Selected();
        if (!IsKindNode(node)) return;
        // The export is built before the dialog opens, so a failure comes up before the user picks
        // a name; a cancel just drops the bytes.
        const std::string bytes = exportOne(node);
        SaveDialog1->SetFileName(ExportBaseName(node) + ".kds");
        if (SaveDialog1->Execute()) WriteFile(SaveDialog1->FileName(), bytes);
        return;
    }
    if (!os::ForceDirectories(kExportFolder))
        vcl::MessageDlg(std::string("Не удалось создать папку ") + kExportFolder, vcl::mtError, vcl::mbOK);
    for (auto* node : SelectedKindNodes()) {
        try {
            // The folder and name are joined with nothing between them, so kExportFolder has to
            // end with a path separator.
            WriteFile(kExportFolder + ExportBaseName(node) + ".kds", exportOne(node));
        } catch (const rtl::Exception& e) {
            vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
        }
    }
}

// Imports the chosen files one after another, each with its own TTableInfoSee. An exception in one
// is shown with the file's name and the next file follows; what an import refuses is collected and
// shown in one message at the end.
void Tfr_listgroups::ImportKinds() {
    OpenDialog1->SetOptions(vcl::TOpenOptions(vcl::ofAllowMultiSelect | vcl::ofFileMustExist));
    if (!OpenDialog1->Execute()) return;
    const auto files = OpenDialog1->Files();
    StatusBar1->SetVisible(true);
    ProgressBar1->SetPosition(0);
    std::vector<std::string> refused;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Multiplying before dividing keeps the integer result useful: three files give 33, 66 and
        // 100. ProcessMessages lets the bar repaint during the loop.
        ProgressBar1->SetPosition(static_cast<int>((i + 1) * 100 / files.size()));
        vcl::Application->ProcessMessages();
        if (!os::FileExists(files[i])) continue;
        try {
            TTableInfoSee info(server_);
            info.FileBuffer = ReadWholeFile(files[i]);
            info.ImportKind();
            for (const auto& r : info.Refused()) refused.push_back(files[i] + ": " + r);
        } catch (const std::exception& e) {
            Warning(files[i] + ": " + e.what());
        }
    }
    if (!refused.empty()) {
        std::string text = "Не сохранены:";
        for (const auto& r : refused) text += "\r\n" + r;
        Warning(text);
    }
    vcl::MessageDlg("Импорт выполнен", vcl::mtInformation, vcl::mbOK);
    StatusBar1->SetVisible(false);
}

// Fetches a text for each chosen kind from a stored procedure and writes it to a .kdd file,
// through the dialog for a single kind or into kExportFolder for a multiple selection.
void Tfr_listgroups::ExportServiceInfo() {
    std::vector<vcl::TTreeNode*> nodes;
    if (TreeView1->MultiSelect())
        nodes = SelectedKindNodes();
    else if (IsKindNode(TreeView1->Selected()))
        nodes.push_back(TreeView1->Selected());
    for (auto* node : nodes) {
        data::TClientDataSet ds;
        work_->OpenQuery(TmySQL_Work::Lines({"declare @hh_doc_code nvarchar(50);",
                                             "set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCodeOf(node)) + ";",
                                             "exec dbo.prsys_editor_getDocumentBaseData @hh_doc_code;"}),
                         "dsfgrvdfghyfs", ds);
        if (work_->ErrorCount() > 0) work_->ShowErrors();
        // After an error the dataset may not be open, so Active is tested before the rows; a kind
        // without a result gets no file.
        if (!ds.Active() || ds.IsEmpty()) continue;
        // The text is in the first column of the first row and goes to disk in code page 1251, not
        // UTF-8.
        const std::string text = rtl::Utf8ToCp1251(ds.Fields()[0].AsString());
        if (!TreeView1->MultiSelect()) {
            SaveDialog1->SetFileName(ExportBaseName(node) + ".kdd");
            if (!SaveDialog1->Execute()) continue;
            try {
                WriteFile(SaveDialog1->FileName(), text);
            } catch (const rtl::Exception&) {
                // a single kind's failed write is not reported
            }
        } else {
            os::ForceDirectories(kExportFolder);
            try {
                WriteFile(kExportFolder + ExportBaseName(node) + ".kdd", text);
            } catch (const rtl::Exception& e) {
                vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
            }
        }
    }
}

// Hands each file to the server in two steps: its bytes are stored in tmp_query_results under a
// fresh GUID, then a procedure is called with that GUID alone. The confirmation is asked for each
// file.
void Tfr_listgroups::ImportServiceInfo() {
    OpenDialog1->SetOptions(vcl::TOpenOptions(vcl::ofAllowMultiSelect | vcl::ofFileMustExist));
    if (!OpenDialog1->Execute()) return;
    for (const auto& file : OpenDialog1->Files()) {
        std::string bytes;
        try {
            if (!os::FileExists(file)) continue;
            bytes = ReadWholeFile(file);
        } catch (const rtl::Exception&) {
            continue; // an unreadable file is skipped
        }
        const std::string guid = work_->NewGUID();
        data::TClientDataSet ds;
        work_->OpenQuery(TmySQL_Work::Lines({"select * from [dbo].[tmp_query_results]",
                                             "where idquery=" + TmySQL_Work::Quoted(guid) + ";"}),
                         "dsNidN", ds);
        if (work_->ErrorCount() > 0) {
            work_->ShowErrors();
        } else {
            try {
                common::ExecProvided(*work_, "dsNidN",
                                     "insert into [dbo].[tmp_query_results] (idquery, dt, sq_query) values (" +
                                         TmySQL_Work::Quoted(guid) + ", getdate(), " +
                                         TmySQL_Work::BinaryLiteral(bytes) + ")");
            } catch (const rtl::Exception&) {
                // the pending row is given up
            }
        }
        ds.Close();
        const std::string batch = TmySQL_Work::Lines({"declare @idquery uniqueidentifier;",
                                                      "set @idquery=" + TmySQL_Work::Quoted(guid) + ";",
                                                      "exec prsys_editor_setDocumentBaseData @idquery;"});
        if (vcl::MessageDlg("Выполнить изменения в конфигурационной базе?", vcl::mtWarning,
                            vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
            work_->ExecSQL(batch);
            if (work_->ErrorCount() > 0) work_->ShowErrors();
        } else {
            // Answering No leaves the stored row in place and puts the call on the clipboard, so
            // it can be run by hand later. With several files, each No replaces the text copied
            // before.
            vcl::Clipboard().SetAsText(batch);
        }
    }
}

// Works on the selected node even when multiple selection is on. The procedure returns its text
// through an output variable, which the last SELECT turns into a row the dataset can read. Unlike
// ExportServiceInfo, the text is written without a change of encoding.
void Tfr_listgroups::ExportReferenceValues() {
    vcl::TTreeNode* node = TreeView1->Selected();
    if (!IsKindNode(node)) return;
    data::TClientDataSet ds;
    work_->OpenQuery(
        TmySQL_Work::Lines({"declare @hh_doc_code nvarchar(50);", "declare @JSON_DATA nvarchar(max);",
                            "set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCodeOf(node)) + ";",
                            "exec dbo.prsys_editor_ExportAllSpravValuesOfDocument @hh_doc_Code, @JSON_DATA=@JSON_DATA output;",
                            "select @JSON_DATA;"}),
        "dsfgrvdfghyfs", ds);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    if (!ds.Active() || ds.IsEmpty()) return;
    const std::string json = ds.Fields()[0].AsString();
    SaveDialog1->SetFileName(ExportBaseName(node) + ".ksp");
    if (!SaveDialog1->Execute()) return;
    try {
        WriteFile(SaveDialog1->FileName(), json);
    } catch (const rtl::Exception&) {
        // errors of the save are not reported
    }
}

void Tfr_listgroups::AddToHotList() {
    vcl::TTreeNode* node = TreeView1->Selected();
    if (!IsKindNode(node)) return;
    common::ExecProvided(*work_, "cldelinsdata",
                         " EXEC dbo.prcfg_pr_Insert_HH_DOC_CODES_HOTLIST " + TmySQL_Work::QuotedN(KindCodeOf(node)));
    // Reading the list again puts the new entry in its place by name.
    LoadHotList();
}

void Tfr_listgroups::RemoveFromHotList() {
    const int index = HotList->ItemIndex();
    // The index is tested against hotCodes_, which LoadHotList fills line by line with the list
    // box; with no line chosen nothing is deleted.
    if (index < 0 || index >= static_cast<int>(hotCodes_.size())) return;
    common::ExecProvided(*work_, "clseehl",
                         TmySQL_Work::Lines({" DELETE FROM cfg_HH_DOC_CODES_HOTLIST  ",
                                             " WHERE HH_DOC_CODE=" +
                                                 TmySQL_Work::QuotedN(hotCodes_[static_cast<std::size_t>(index)])}));
    LoadHotList();
}

void Tfr_listgroups::ShowHotList() {
    RzPanelHot->SetVisible(true);
}

// Turns multiple selection on, and a repeated call changes nothing. From then on ExportKinds and
// ExportServiceInfo take the whole selection and write to kExportFolder.
void Tfr_listgroups::SwitchMultiSelect() {
    TreeView1->SetMultiSelect(true);
    miMultiSelect->SetChecked(true);
}

// A double click on a group stops at the check, so the editor opens for kinds only.
void Tfr_listgroups::OpenKindEditor() {
    vcl::TTreeNode* node = TreeView1->Selected();
    if (!IsKindNode(node)) return;
    ShowKindEditor(this, server_, KindCodeOf(node), node->Text());
}

void Tfr_listgroups::ShowAllKinds() {
    ShowAllDocuments(this, server_);
}

} // namespace formsmith
