#pragma once
// Tfr_listpages: "Структура многостраничного документа", the tree of a kind's sections and pages from
// its root row. "Добавить раздел" adds a section under the page root, "Добавить страницу" a page under the
// selected node (names asked with "<Empty>" prefilled; an empty name or "<Empty>" adds nothing), "Удалить
// документ" deletes the selected node with every node below it (in one statement), "Установить/Снять лист
// по умолчанию" switches a page's default mark; a node's edited text becomes its name, and a double click
// sets its order number.

#include "vcl/Forms.h"

#include <map>
#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TImageList;
class TTreeNode;
class TTreeView;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_listpages : public vcl::TFrame {
public:
    explicit Tfr_listpages(vcl::TComponent* owner);

    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string PageRoot;

    void LoadTree();
    void AddSection();
    void AddPage();
    void DeleteNode();
    void SwitchDefault();
    void Rename(vcl::TTreeNode* node, const std::string& name);
    void SetOrderNumber();
    std::string IdOf(const vcl::TTreeNode* node) const;

    vcl::TTreeView* Tree = nullptr;
    vcl::TImageList* ImageList1 = nullptr;

private:
    void LoadChildren(vcl::TTreeNode* node, const std::string& id);

    common::TmySQL_Work* work_ = nullptr;
    std::map<const vcl::TTreeNode*, std::string> ids_;
    std::map<const vcl::TTreeNode*, int> kinds_; // 0 section, 1 page, 2 default page, 3 root
};

// The editor in its window, modal.
void ShowPageTree(remote::TCustomRemoteServer* server, const std::string& root);

} // namespace formsmith
