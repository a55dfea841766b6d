#pragma once
// The interface objects of every module (table mkclasses) as one tree, and their editors:
//   Tfr_listprav    the tree with its icons (AA_AA_ICONS in table order, each masked by its pixel (0, 0));
//                   add under the selected node, edit, delete (asks), the icon table, and the whole table
//                   saved to a file as a data packet
//   Tfrb_classedit  "frb_classedit": one object row; its picture list offers the icons by idicon labelled
//                   0, 1, 2 ... and stores the chosen label in idicon
//   Tfrb_IconMake   "Справочник иконок": the icon table, pictures added or replaced from bitmap files
// Every add, edit or delete reloads the whole tree. A picture that cannot be read keeps its place in the
// icon list as an empty image, so the images after it keep their numbers.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBComboBox;
class TDBGridEh;
class TImageList;
class TRzToolButton;
class TRzTreeView;
class TTreeNode;
class TButton;
} // namespace vcl

namespace steward {

class Tfrb_classedit : public vcl::TForm {
public:
    explicit Tfrb_classedit(vcl::TComponent* owner);
    ~Tfrb_classedit() override;

    vcl::TDBComboBox* RzDBComboBox1 = nullptr;
    vcl::TButton* btnSave = nullptr;   // "Сохранить": OK
    vcl::TButton* btnCancel = nullptr; // "Отмена"
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    // The editors' source: the opener's object row.
    void SetDataSet(data::TClientDataSet* dataSet);
    // The icons by idicon: item k is the text k with the row's picture (none where it cannot be read).
    void FillIcons();
    void RzDBComboBox1DrawItem(int index, const vcl::TRect& rect);

private:
    data::TDataSource* source_ = nullptr;
    std::vector<std::unique_ptr<vcl::TBitmap>> pictures_;
};

class Tfrb_IconMake : public vcl::TForm {
public:
    explicit Tfrb_IconMake(vcl::TComponent* owner);
    ~Tfrb_IconMake() override;

    vcl::TDBGridEh* DBGridEh1 = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // add
    vcl::TRzToolButton* RzToolButton2 = nullptr; // replace the picture
    vcl::TRzToolButton* RzToolButton4 = nullptr; // save
    data::TClientDataSet* clIcon = nullptr;
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    void Load();
    // A bitmap file chosen in the picture dialog: a new row (the next number) or the current row's picture,
    // applied at once. A file that is no bitmap raises and leaves the table as it was.
    void RzToolButton1Click();
    void RzToolButton2Click();
    // Applies the typed numbers and descriptions, then reads the table again.
    void RzToolButton4Click();

private:
    void StorePicture(bool append);
};

class Tfr_listprav : public vcl::TFrame {
public:
    explicit Tfr_listprav(vcl::TComponent* owner);
    ~Tfr_listprav() override;

    vcl::TRzTreeView* RzTreeView1 = nullptr;
    vcl::TImageList* IL1 = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // "Добавить узел"
    vcl::TRzToolButton* RzToolButton2 = nullptr; // "Редактировать узел"
    vcl::TRzToolButton* RzToolButton3 = nullptr; // "Удалить узел"
    vcl::TRzToolButton* RzToolButton5 = nullptr; // "База иконок"
    vcl::TRzToolButton* RzToolButton6 = nullptr; // "Сохранить дерево в файл"
    data::TClientDataSet* clMakeNewDat1 = nullptr; // the object row of the last add, edit or delete
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    void LoadIcons();
    void LoadTree();
    // The children of a node (of no node: the roots, parent null or 0), each followed at once by its own.
    void AddChildren(vcl::TTreeNode* parent);
    // 1 add under the selected node, 2 edit it, 3 delete it (the question comes before).
    void EditNode(int mode);
    void RzToolButton3Click();
    void RzToolButton5Click();
    void RzToolButton6Click();
    // The key of a node.
    static int NodeKey(const vcl::TTreeNode* node);
    // Queries the last tree load ran.
    int TreeQueries() const { return treeQueries_; }

private:
    int treeQueries_ = 0;
};

} // namespace steward
