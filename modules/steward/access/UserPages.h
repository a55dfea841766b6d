#pragma once
// The pages of the user data editor (UserData.h): frames whose editors are bound, through their
// dsclMainData, to the one user row of repl_mkuser that the page menu supplies (the users list's edit
// dataset). What is typed goes into that row and is written by the list's "Сохранить".
//
//   01 main data: name, login and password (7 characters at most; the password shown as "*"), short name,
//      the position, access group and global login look-ups, INN, mobile phone, e-mail, note, the five
//      switches and the user's kind; the look-ups load for the clinic the page menu gives
//   02 bills and payments, 03 recording to reception and Telegram, 04 expected revenue, 08 power of
//      attorney: the bound fields only
//   05 pharmacy stock (the clinic's stocks) and the maximal discount
//   07 files: the user's files (dbo.xum_pabul_filesuser) in a list view; "Добавить" stores a chosen file
//   06 categories, 09 specialities: link lists (UserLinks.h)

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
class TDataSet;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TcxDBTextEdit;
class TcxDBLookupComboBox;
class TcxImageComboBox;
class TListView;
class TRzToolButton;
class TRzPanel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace steward {

class Tmk_KategorUsersList;
class Tmk_SpecialsUsersList;

// The IDDoctor of the row, "" when it is null or cannot be read.
std::string RecordDoctorId(data::TDataSet* record);

class Tfr_edit_user_01 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_01(vcl::TComponent* owner);
    ~Tfr_edit_user_01() override;

    data::TDataSource* dsclMainData;
    vcl::TcxDBTextEdit* edLogin;
    vcl::TcxDBTextEdit* edPassword;
    vcl::TcxDBLookupComboBox* lcDol;
    vcl::TcxDBLookupComboBox* lcGroup;
    vcl::TcxDBLookupComboBox* lcGlobal;
    vcl::TcxImageComboBox* icbKind;
    common::TmySQL_Work& Worker() { return *worker_; }
    std::string ClinicId;
    data::TClientDataSet& Positions() { return *positions_; }
    data::TClientDataSet& Groups() { return *groups_; }
    data::TClientDataSet& GlobalLogins() { return *globals_; }

    // Positions, the clinic's access groups, the global logins (closed and opened in that order); errors
    // offered after each.
    void LoadLookups();
    // The kind combo box shows the record's idkinduser (none for another value).
    void ShowKind();

private:
    void KindChanged();
    common::TmySQL_Work* worker_;
    std::unique_ptr<data::TClientDataSet> positions_, groups_, globals_;
    std::unique_ptr<data::TDataSource> positionsSource_, groupsSource_, globalsSource_;
    bool showing_ = false;
};

class Tfr_edit_user_02 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_02(vcl::TComponent* owner);
    ~Tfr_edit_user_02() override;
    data::TDataSource* dsclMainData;
};

class Tfr_edit_user_03 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_03(vcl::TComponent* owner);
    ~Tfr_edit_user_03() override;
    data::TDataSource* dsclMainData;
};

class Tfr_edit_user_04 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_04(vcl::TComponent* owner);
    ~Tfr_edit_user_04() override;
    data::TDataSource* dsclMainData;
};

class Tfr_edit_user_05 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_05(vcl::TComponent* owner);
    ~Tfr_edit_user_05() override;
    data::TDataSource* dsclMainData;
    vcl::TcxDBLookupComboBox* lcStock;
    common::TmySQL_Work& Worker() { return *worker_; }
    std::string ClinicId;
    data::TClientDataSet& Stocks() { return *stocks_; }
    void LoadStocks();

private:
    common::TmySQL_Work* worker_;
    std::unique_ptr<data::TClientDataSet> stocks_;
    std::unique_ptr<data::TDataSource> stocksSource_;
};

class Tfr_edit_user_07 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_07(vcl::TComponent* owner);
    ~Tfr_edit_user_07() override;
    data::TDataSource* dsclMainData;
    vcl::TListView* lvFiles;
    vcl::TRzToolButton* RzToolButton5; // "Добавить"
    common::TmySQL_Work& Worker() { return *worker_; }

    // The path's file name split: everything up to the last "\" (or "/") dropped; without a "." the
    // name is the rest and the extension empty, otherwise the name is the text before the first "." and
    // the extension all the text after it.
    static void SplitFileName(const std::string& path, std::string& name, std::string& extension);
    void LoadFiles();
    // "Добавить": a chosen file that exists becomes a row of the user's files; a row the server refuses
    // is undone. Then the list reloads.
    void RzToolButton5Click(vcl::TObject* sender);

private:
    common::TmySQL_Work* worker_;
    std::unique_ptr<data::TClientDataSet> files_;
};

class Tfr_edit_user_08 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_08(vcl::TComponent* owner);
    ~Tfr_edit_user_08() override;
    data::TDataSource* dsclMainData;
};

// Categories: the link list in RzPanel1; disabled while the record has no user code.
class Tfr_edit_user_06 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_06(vcl::TComponent* owner);
    ~Tfr_edit_user_06() override;
    data::TDataSource* dsclMainData;
    vcl::TRzPanel* RzPanel1;
    Tmk_KategorUsersList* List;
    common::TmySQL_Work& Worker() { return *worker_; }
    remote::TCustomRemoteServer* Server = nullptr;
    void LoadCategories();

private:
    common::TmySQL_Work* worker_;
};

// Specialities of the user in the clinic: the link list in RzPanel1.
class Tfr_edit_user_09 : public vcl::TFrame {
public:
    explicit Tfr_edit_user_09(vcl::TComponent* owner);
    ~Tfr_edit_user_09() override;
    data::TDataSource* dsclMainData;
    vcl::TRzPanel* RzPanel1;
    Tmk_SpecialsUsersList* List;
};

} // namespace steward
