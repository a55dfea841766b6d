#pragma once
// Tfr_MainDSP: the rights window of one user group, a frame on a modal form with the menu "Выбор
// раздела..." and one page at a time on its content panel:
//   "Интерфейс"   Tfr_editClasses  the group's interface elements (mkuscl through fn_tab_mkclasses_users),
//                                  switched by pr_upd_mkuscl; TCheckData reads them through V_AA_CLASSES
//   "Справочники" Tfr_userdostup   the group's reference books (mkuserspr over cfg_AA_SS_TABLES): books
//                                  without a row are offered and then granted fully; Enter or Space on
//                                  one of the four right columns flips it
//   "Объекты"     Tfr_dopobjects   the group's guarded objects (MKN_MKOBJCL, completed by
//                                  pr_mknobj_insertgroup on every opening), switched by
//                                  pr_upd_MKN_MKOBJCL; the server's CheckButGroup answers with them
//   "Интерфейс v2" does nothing.
// A grant's node takes its new mark only after its procedure succeeded: a refused switch keeps the node
// as it was and shows the error (on the interface page switching off also shows the statement).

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
class TCustomImageList;
class TDBGridEh;
class TImageList;
class TLabel;
class TMainMenu;
class TMenuItem;
class TRzPanel;
class TRzStatusPane;
class TRzToolButton;
} // namespace vcl
namespace common {
class TmySQL_Work;
class TvxDataTreeView;
} // namespace common

namespace steward {

// A grant tree page: the tree on its panel, the switch button and the pane that shows the node's code.
class TGrantTreePage : public vcl::TFrame {
public:
    common::TvxDataTreeView* Tree = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // "Сменить состояние узла"
    vcl::TRzStatusPane* StatusPane = nullptr;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int GroupId = 0;

    // Flips the selected node's grant (nothing without a selection).
    void RzToolButton1Click();

protected:
    TGrantTreePage(vcl::TComponent* owner, const char* formFile, const char* panel, const char* pane);
    // Binds the tree to the connection, without details and renaming, drawn by its grants.
    void PrepareTree();
    // The statement that sets a node's grant to the flag.
    virtual std::string SwitchStatement(const std::string& code, bool enable) const = 0;
    // A refused switch: what the user is shown (the node keeps its mark).
    virtual void SwitchFailed(const std::string& error, const std::string& statement, bool enable) = 0;
    common::TmySQL_Work& Work() { return *work_; }

private:
    common::TmySQL_Work* work_ = nullptr;
};

class Tfr_editClasses : public TGrantTreePage {
public:
    explicit Tfr_editClasses(vcl::TComponent* owner);
    vcl::TRzPanel* rpPan1 = nullptr;
    vcl::TRzStatusPane* rzSTP1 = nullptr;
    vcl::TCustomImageList* Icons = nullptr; // the module's icon list (the rights check's)
    void LoadTree();

protected:
    std::string SwitchStatement(const std::string& code, bool enable) const override;
    void SwitchFailed(const std::string& error, const std::string& statement, bool enable) override;
};

class Tfr_dopobjects : public TGrantTreePage {
public:
    explicit Tfr_dopobjects(vcl::TComponent* owner);
    vcl::TRzPanel* rpPan2 = nullptr;
    vcl::TRzStatusPane* rzID = nullptr;
    vcl::TImageList* IML2 = nullptr; // one image per kind of object
    // Completes the group's grant rows, then loads the tree.
    void LoadTree();

protected:
    std::string SwitchStatement(const std::string& code, bool enable) const override;
    void SwitchFailed(const std::string& error, const std::string& statement, bool enable) override;
};

class Tfr_userdostup : public vcl::TFrame {
public:
    explicit Tfr_userdostup(vcl::TComponent* owner);
    ~Tfr_userdostup() override;
    vcl::TDBGridEh* DBGridEh1 = nullptr;
    data::TClientDataSet* clGrants = nullptr; // the grid's rows
    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int GroupId = 0;

    // Counts the books without a row, offers them ("Обнаружены новые справочники! Выполнить
    // подключение?") and grants them fully on Yes, then shows the group's rows. Errors raise; the grid
    // keeps what it showed.
    void LoadGrants(int group);
    // Enter (13) or Space (32) on isopen, isinsert, isedit or isdel flips the current row's right.
    void DBGridEh1KeyUp(int key);

private:
    std::unique_ptr<data::TClientDataSet> Run(const std::string& batch, bool open);
    void ShowRows();
    common::TmySQL_Work* work_ = nullptr;
    data::TDataSource* source_ = nullptr;
};

class Tfr_MainDSP : public vcl::TFrame {
public:
    // An owner form is sized to the frame plus 10 by 20, centred on the main form and gets MainMenu1.
    explicit Tfr_MainDSP(vcl::TComponent* owner);
    ~Tfr_MainDSP() override;

    vcl::TLabel* CapNam = nullptr;
    vcl::TRzPanel* rzCont1 = nullptr;
    vcl::TMainMenu* MainMenu1 = nullptr;
    vcl::TMenuItem* N2 = nullptr;  // "Интерфейс"
    vcl::TMenuItem* N3 = nullptr;  // "Справочники"
    vcl::TMenuItem* N4 = nullptr;  // "Объекты"
    vcl::TMenuItem* v21 = nullptr; // "Интерфейс v2"

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int GroupId = 0;
    vcl::TCustomImageList* Icons = nullptr;

    void N2Click();
    void N3Click();
    void N4Click();
    void v21Click() {}
    // Frees every component on the content panel.
    void ClearContent();

    // The current page (null before a choice).
    Tfr_editClasses* InterfacePage() const;
    Tfr_userdostup* BooksPage() const;
    Tfr_dopobjects* ObjectsPage() const;

private:
    vcl::TControl* page_ = nullptr;
};

} // namespace steward
