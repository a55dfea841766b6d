#pragma once
// Tfr_listgroups: the catalogue of document kinds (the designer's first work page): a tree of the kind
// groups with their subgroups first and then their kinds, and the commands on whole kinds.
//
// Tree images: a group 2; a kind 0, a user kind 3, a user kind of the second-version layout 7; the state
// image 5 for a kind in use, else 6. The items "Новый документ", "Импорт документа", "Экспорт
// документа(-ов)", "Добавить группу", "Редактировать группу", "Удалить группу" are enabled by the user's
// group's button rights (GUIDs in Tfr_listgroups.cpp). The group items and "Таблица каскадных стилей "
// have no behaviour and stay disabled.
//
// Commands:
//   CreateKind      "Создание нового документа" (Tfr_newDocumentInput); on OK prcfg_pr_MakeNewDocument; the
//                   tree is loaded again whatever the answer
//   DeleteKind      after "Вы действительно хотите удалить документ " + caption: the kind's data table
//                   repl_<TNN> (found by name in the catalogue) is dropped when it is empty; a table that
//                   holds rows keeps everything and says so; a missing table is said and the rest goes.
//                   The kind row, its descriptions, page tree, elements and hot-list row go together in
//                   one transaction.
//   ExportKinds     ".kds" (TTableInfoSee): one kind through the save dialog, or with multi-selection every
//                   selected kind without children into "c:\KvoDocuments\"; names by MakeExportFileName
//   ImportKinds     every chosen ".kds" file with the progress bar; a failing file is a warning and the
//                   next one follows; rows the server refused are listed; "Импорт выполнен" at the end
//   ExportServiceInfo / ImportServiceInfo   ".kdd" (prsys_editor_getDocumentBaseData / the upload table
//                   and prsys_editor_setDocumentBaseData after "Выполнить изменения в конфигурационной
//                   базе?"; No puts the batch on the clipboard)
//   ExportReferenceValues  ".ksp": the JSON of prsys_editor_ExportAllSpravValuesOfDocument
//   the hot list    the tree's pop-up adds a kind; Delete in the list removes one without a question

#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
class TListBox;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TProgressBar;
class TRzPanel;
class TSaveDialog;
class TStatusBar;
class TTreeNode;
class TTreeView;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_listgroups : public vcl::TFrame {
public:
    static constexpr const char* kNewKindRight = "{1F54F653-4B16-4B70-A129-B44BECEEF081}";
    static constexpr const char* kImportRight = "{941EAD57-6903-48BF-AA22-4401393E11C2}";
    static constexpr const char* kExportRight = "{6EC67887-D5A5-45C3-9816-9D18642D11B2}";
    static constexpr const char* kAddGroupRight = "{29CD0BD3-4195-4DF2-8234-9CCF24C917CF}";
    static constexpr const char* kEditGroupRight = "{75E6E740-ABE1-4DF7-A0B4-571774FBC1EF}";
    static constexpr const char* kDeleteGroupRight = "{25C1DCC5-1084-4C10-8312-7B1B886B1A68}";
    static constexpr const char* kExportFolder = "c:\\KvoDocuments\\";

    explicit Tfr_listgroups(vcl::TComponent* owner);
    ~Tfr_listgroups() override;

    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    int UserGroup = 0;

    // The six items by the group's rights.
    void ApplyRights();
    // The groups under parent (the top ones for null), each with its subgroups and then its kinds; the hot
    // list at the end of the top call.
    void LoadTree(vcl::TTreeNode* parent = nullptr);
    void ReloadTree();
    void LoadHotList();

    bool IsKindNode(const vcl::TTreeNode* node) const;
    std::string KindCodeOf(const vcl::TTreeNode* node) const;
    int GroupIdOf(const vcl::TTreeNode* node) const;

    void CreateKind();
    void DeleteKind();
    void ExportKinds();
    void ImportKinds();
    void ExportServiceInfo();
    void ImportServiceInfo();
    void ExportReferenceValues();
    void AddToHotList();
    void RemoveFromHotList();
    void ShowHotList();
    void SwitchMultiSelect();
    void OpenKindEditor();
    void ShowAllKinds();

    // The text with every "/", "\" and "." replaced by "_".
    static std::string MakeExportFileName(const std::string& text);
    // Group caption + "_" + kind caption of a kind node, made a file name.
    std::string ExportBaseName(const vcl::TTreeNode* node) const;

    // designed components
    vcl::TTreeView* TreeView1 = nullptr;
    vcl::TImageList* ImageList1 = nullptr;
    vcl::TPopupMenu* pmTree = nullptr;
    vcl::TPopupMenu* pmEdit = nullptr;
    vcl::TPopupMenu* pmHtml = nullptr;
    vcl::TMenuItem* miHotAdd = nullptr;
    vcl::TMenuItem* miDeleteKind = nullptr;
    vcl::TMenuItem* miNewKind = nullptr;
    vcl::TMenuItem* miImportKind = nullptr;
    vcl::TMenuItem* miExportKind = nullptr;
    vcl::TMenuItem* miExportService = nullptr;
    vcl::TMenuItem* miImportService = nullptr;
    vcl::TMenuItem* miExportSprav = nullptr;
    vcl::TMenuItem* miAddGroup = nullptr;
    vcl::TMenuItem* miEditGroup = nullptr;
    vcl::TMenuItem* miDeleteGroup = nullptr;
    vcl::TMenuItem* miMultiSelect = nullptr;
    vcl::TMenuItem* miStyles = nullptr;
    vcl::TMenuItem* miAllKinds = nullptr;
    vcl::TMenuItem* miHotList = nullptr;
    vcl::TRzPanel* RzPanelHot = nullptr;
    vcl::TListBox* HotList = nullptr;
    vcl::TStatusBar* StatusBar1 = nullptr;
    vcl::TProgressBar* ProgressBar1 = nullptr;
    vcl::TOpenDialog* OpenDialog1 = nullptr;
    vcl::TSaveDialog* SaveDialog1 = nullptr;

    // The kind codes of the hot list, in its order.
    const std::vector<std::string>& HotCodes() const { return hotCodes_; }

private:
    std::vector<vcl::TTreeNode*> SelectedKindNodes() const;
    void WriteFile(const std::string& windowsPath, const std::string& bytes) const;

    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    std::vector<vcl::TTreeNode*> groupNodes_, kindNodes_;
    std::vector<int> groupIds_;
    std::vector<std::string> kindCodes_;
    std::vector<std::string> hotCodes_;
};

} // namespace formsmith
