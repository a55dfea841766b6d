#pragma once
// The link lists of the user data editor: the user's categories (SPB_USERKATEGOR over the book
// SPB_KATEGOR) and the user's specialities in a clinic (xumr_doctors_special over xumr_sp_special). Each
// list's "Новый" opens a modal chooser of the whole book in which Enter on a row adds the link (the chooser
// stays open for further choices), "Удалить" removes the selected link after a question. And the user's
// subscribers in Telegram with the chooser panel of candidates: a double click adds one (the chooser
// stays), "Удалить" asks "Удалить подписчика?". Every change reloads the list; errors are offered by the
// SQL executor.

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace steward {

class Tmk_SprKategors : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_SprKategors(vcl::TWinControl* owner);
    ~Tmk_SprKategors() override;
    void LoadData() override;
};

class Tmk_KategorUsersList : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_KategorUsersList(vcl::TWinControl* owner);
    ~Tmk_KategorUsersList() override;
    int UserCode = 0;
    std::string ClinicId; // kept; the batches take no clinic
    virtual void BuildLoadSQL();
    void LoadData() override;
    // 1 the chooser "Укажите категорию", 3 the removal of the selected link; 2 nothing.
    void EditRecord(int mode) override;
    // Enter in the chooser's grid: the row's category linked to the user.
    void AddCategory(Tmk_SprKategors& chooser, int key);
};

class Tmk_SprSpecials : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_SprSpecials(vcl::TWinControl* owner);
    ~Tmk_SprSpecials() override;
    void LoadData() override;
};

class Tmk_SpecialsUsersList : public common::Tfr_listSystemModuls {
public:
    explicit Tmk_SpecialsUsersList(vcl::TWinControl* owner);
    ~Tmk_SpecialsUsersList() override;
    int UserCode = 0;
    std::string ClinicId;
    virtual void BuildLoadSQL();
    void LoadData() override;
    // 1 the chooser "Укажите специализацию", 3 the removal of the selected link; 2 nothing.
    void EditRecord(int mode) override;
    void AddSpeciality(Tmk_SprSpecials& chooser, int key);
};

// The candidates of a user's subscribers.
class TmkUserList : public common::Tfr_listSystemModuls {
public:
    explicit TmkUserList(vcl::TWinControl* owner);
    ~TmkUserList() override;
    int UserCode = 0;
    std::string ClinicId;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
};

class Tmk_panel_UsersList : public common::TmkS_CustomFormPanel {
public:
    explicit Tmk_panel_UsersList(vcl::TWinControl* owner);
    ~Tmk_panel_UsersList() override;
    TmkUserList* List;
};

class TmkUserTelegram_Subscribers : public common::Tfr_listSystemModuls {
public:
    explicit TmkUserTelegram_Subscribers(vcl::TWinControl* owner);
    ~TmkUserTelegram_Subscribers() override;
    int UserCode = 0;
    std::string ClinicId;
    Tmk_panel_UsersList* Chooser;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
    // 1 the chooser shown and loaded, 3 the removal of the selected subscriber; 2 nothing.
    void EditRecord(int mode) override;
    // The double click in the chooser: its row's user subscribed (the response code is not shown).
    void AddSubscriber();
};

// The Telegram subscribers page: one subscribers list on the panel's form.
class Tmk_panel_UserTelegram_Subscribers : public common::TmkS_CustomFormPanel {
public:
    explicit Tmk_panel_UserTelegram_Subscribers(vcl::TWinControl* owner);
    ~Tmk_panel_UserTelegram_Subscribers() override;
    TmkUserTelegram_Subscribers* List;
};

} // namespace steward
