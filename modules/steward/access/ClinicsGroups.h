#pragma once
// Two pieces of the administration's screens: the clinic chooser (Tmk_ListCliniks: a small window with
// the chain's clinics, clinics only, that the users, groups and clinic structure screens float over their
// lists) and the list of a clinic's access groups (Tmk_GroupsSee holding Tmk_GroupsOfUsers, with the
// group's edit frame Tfr_edit_GroupUsers in its edit panel).
//
// Groups: rows of repl_mkgroup (key gl_id, number ID) of the list's clinic, from
// prsys_admin_ListUserGroups (the rows marked deleted too under "Показывать всех"). New, edit and delete
// ask the server's CheckButGroup for the group text of the list's user record; a refusal is "Не
// достаточно прав!". A new row gets its key from the server and the list's clinic before anything is
// typed; saving is the list frame's own (pr_cl_tab_ins_/pr_cl_tab_upd_repl_mkgroup); deleting runs at
// once, without a question.

#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/frames/Tfr_listSystemModuls.h"
#include "common/rights/TmkDBTree.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TCustomImageList;
class TMenuItem;
class TPopupMenu;
class TRzToolButton;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace steward {

// The clinic tree of the chooser; its own click does nothing until a host sets OnClick.
class Tmk_treeOfClinics : public common::TmkDBTree {
public:
    explicit Tmk_treeOfClinics(vcl::TComponent* owner);
    ~Tmk_treeOfClinics() override;
};

class Tmk_ListCliniks : public common::Tfr_mkCustomForm {
public:
    explicit Tmk_ListCliniks(vcl::TWinControl* owner);
    ~Tmk_ListCliniks() override;
    Tmk_treeOfClinics* Tree;
    common::TmySQL_Work& Worker() { return *worker_; }
    data::TClientDataSet& DataSet() { return *dataSet_; }
    // The look of the tree: grey, borderless, white bold font, read-only, hand cursor.
    void StyleTree();
    // The clinics (the own clinic marked) into the tree; a failure: "Ошибка в функции RefreshDataTree"
    // + CR + message, the tree empty.
    void Load();

private:
    common::TmySQL_Work* worker_;
    std::unique_ptr<data::TClientDataSet> dataSet_;
};

// The group edit frame: "ID:" (read-only), "Наименование:", "Комментарий:".
class Tfr_edit_GroupUsers : public vcl::TFrame {
public:
    explicit Tfr_edit_GroupUsers(vcl::TComponent* owner);
    ~Tfr_edit_GroupUsers() override;
    data::TDataSource* dsclMainData;
};

class Tmk_GroupsOfUsers : public common::Tfr_listSystemModuls {
public:
    static constexpr const char* kNewRight = "{E05E3C07-3D36-49C2-810B-A9345B459F26}";
    static constexpr const char* kEditRight = "{FC3216E9-21D4-479D-A194-207278B3EA3C}";
    static constexpr const char* kDeleteRight = "{8E7F91D1-5B9F-4FFB-8D72-65BCD5D2709A}";

    explicit Tmk_GroupsOfUsers(vcl::TWinControl* owner);
    ~Tmk_GroupsOfUsers() override;

    std::string ClinicId;
    bool ShowAll = false;
    vcl::TCustomImageList* Images = nullptr; // the host's
    int DeletedImage = 6;
    Tfr_edit_GroupUsers* Editor;
    vcl::TRzToolButton* btnBooks;  // "Доступ к справочникам"
    vcl::TRzToolButton* btnClinic; // "Выбор клиники"
    vcl::TPopupMenu* GridMenu;
    vcl::TMenuItem* miShowAll;

    void SetupColumns();
    virtual void BuildLoadSQL();
    void LoadData() override;
    void EditRecord(int mode) override;
    void ToggleShowAll();
    bool CheckRight(const std::string& right);
    void GridGetCellParams(vcl::TObject* sender, vcl::TColumnEh* column, vcl::TFont& font,
                           vcl::TColor& background, unsigned state) override;
    void DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);

private:
    void OpenRow(const std::string& key);
};

class Tmk_GroupsSee : public common::Tfr_mkCustomForm {
public:
    explicit Tmk_GroupsSee(vcl::TWinControl* owner);
    ~Tmk_GroupsSee() override;
    Tmk_GroupsOfUsers* List;
};

// The list rows alternate white (odd record numbers) and light grey (even).
vcl::TColor AlternateRowColour(int recNo);

} // namespace steward
