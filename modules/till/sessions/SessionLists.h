#pragma once
// The register sessions and their receipts:
//   Tmkkassa_ListSessions   the clinic's sessions opened in the list's period (yesterday 00:00 to the end of
//                           today at first); its pop-up copies a session's code, closes the register's active
//                           sessions by force and shows the receipts of the session (OnShowReceipts)
//   TmknewHistoryChecks     the receipts of one session (IdSession), exportable
//   TpanelOfChecks          the pop-up panel "История чеков" holding a TmknewHistoryChecks
// A period ends with the end of its last day (23:59:59.996, common/foundation/PeriodTexts.h).

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <string>

namespace vcl {
class TMenuItem;
class TPopupMenu;
} // namespace vcl

namespace till {

class Tmkkassa_ListSessions : public common::Tfr_listSystemModuls {
public:
    explicit Tmkkassa_ListSessions(vcl::TWinControl* owner);
    ~Tmkkassa_ListSessions() override;

    void PrepareLoadSQL() override;
    void SetupGrid() override;
    void CreateMenu();
    // 1 copies the session's code, 2 CloseSession, 3 OnShowReceipts.
    void MenuClick(vcl::TObject* Sender);
    void CloseSession();
    // The current row's session code, empty when there is none.
    std::string CurrentSession() const;

    std::function<void()> OnShowReceipts;
    vcl::TPopupMenu* PopupMenu = nullptr;
};

class TmknewHistoryChecks : public common::Tfr_listSystemModuls {
public:
    explicit TmknewHistoryChecks(vcl::TWinControl* owner);

    std::string IdSession;
    void LoadData() override;
    void SetupColumns();
};

class TpanelOfChecks : public common::TmkS_CustomFormPanel {
public:
    explicit TpanelOfChecks(vcl::TWinControl* owner);
    TmknewHistoryChecks* Checks = nullptr;
};

} // namespace till
