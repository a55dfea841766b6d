#pragma once
// Tfrm_DocumentCheck: the modal dialog "Выбор документа" in which the user chooses the kind of a new
// document - the hot list of kinds ("Горячий список", large icons) and the tree of every enabled kind under
// its groups ("Все документы", sorted by text). A double click or Enter on a kind (never on a group) sets
// ChosenCode and ChosenName and closes the dialog with OK; "Отмена" closes it with Cancel.
//
// Each tree node carries two lines: the group id or kind code, then "1" for a group and "2" for a kind; a
// hot-list item carries the kind code only. A group that stands under itself, directly or further down, is
// not entered again.

#include "vcl/Forms.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TListItem;
class TListView;
class TPageControl;
class TPanel;
class TTabSheet;
class TTreeNode;
class TTreeView;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfrm_DocumentCheck : public vcl::TForm {
public:
    explicit Tfrm_DocumentCheck(vcl::TComponent* owner);
    ~Tfrm_DocumentCheck() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    common::TmySQL_Work& SqlWork() { return *sqlWork_; }
    std::string ChosenCode;
    std::string ChosenName;

    vcl::TPageControl* RzPageControl1;
    vcl::TTabSheet* tsHotList; // "Горячий список"
    vcl::TTabSheet* tsAll;     // "Все документы"
    vcl::TListView* lvHotList;
    vcl::TTreeView* tvDocuments;
    vcl::TPanel* pnlButtons; // hidden
    vcl::TButton* btnAccept; // "Принять" (hidden)
    vcl::TButton* btnCancel; // "Отмена"
    // The enabled kinds (the hidden grid's rows).
    data::TClientDataSet& clRentDocum() { return *kinds_; }

    // After RemoteServer and the connection of SqlWork are set.
    void LoadLists();
    void LoadHotList();
    void BuildTree();
    void AddGroupChildren(vcl::TTreeNode* node);
    // The two lines a node carries (empty for none).
    static const std::vector<std::string>& NodeLines(const vcl::TTreeNode* node);
    // Chooses the tree node or hot-list item: a kind closes the dialog with OK, a group does nothing.
    void ChooseNode(vcl::TTreeNode* node);
    void ChooseItem(vcl::TListItem* item);

private:
    const std::vector<std::string>* Lines(std::vector<std::string> lines);
    // A query on the server's own provider "dsclExe"; raises when it cannot be opened.
    std::unique_ptr<data::TClientDataSet> Query(const std::string& sql);
    void AddGroupChildren(vcl::TTreeNode* node, std::vector<std::string>& path);
    common::TmySQL_Work* sqlWork_;
    std::unique_ptr<data::TClientDataSet> kinds_;
    std::deque<std::vector<std::string>> lines_;
};

} // namespace clientcards
