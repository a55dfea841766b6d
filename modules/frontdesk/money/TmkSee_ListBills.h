#pragma once
// TmkSee_ListBills: the clinic's bills of a period with the state of each bill's fast-payment code
// ("Список счетов" of the reception window). The list loads only when the user holds the report right of
// kind 1 for the period (prsys_admin_getRightsSeeReport); otherwise "Нет прав доступа!" and the rows
// shown stay. Three footer rows under the bill number and the sum: the total, the clinic's part and the
// pharmacy's part. The pop-up menu prints a bill through the clinic web service ("billprint" on "/rpc",
// shown in the catalogue's document window) and issues a new fast-payment code, keeping the row.
//
// The period is written from 00:00:00 of its first day to 23:59:59.996 of its last (a bill of the
// day's last second belongs to the day).

#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace vcl {
class TImageList;
class TMenuItem;
class TPopupMenu;
} // namespace vcl

namespace common {
class Tfr_printWebForm;
class Tmknew_WebLink;
} // namespace common

namespace frontdesk {

class TmkSee_ListBills : public common::Tfr_listSystemModuls {
public:
    explicit TmkSee_ListBills(vcl::TWinControl* owner);

    // set by the window before the first load
    std::string Login;
    vcl::TCustomForm* PrintForm = nullptr;         // the catalogue's document window
    common::Tfr_printWebForm* PrintView = nullptr; // and its HTML view

    vcl::TPopupMenu* pmBills;
    vcl::TMenuItem* miPrintBill; // "Печать счета"
    vcl::TMenuItem* miNewCode;   // "Выдать новый код быстрой оплаты"
    vcl::TImageList* ilBills;    // 13 the daily report, 24-27 the code's states

    void LoadData() override;
    // The right batch: true when its first field is true; no row or a null is no right.
    bool HasRight();
    void PrintBill();
    void IssueNewCode();

    std::string PeriodBeginText() const;
    std::string PeriodEndText() const;

    // The state cell of a fast-payment code: the image (-1 none) and the text ("" draws nothing).
    struct CodeState {
        int Image;
        const char* Text;
    };
    static CodeState StateOf(int state);
    // The params of "billprint": the bill's key without its braces.
    static std::string BillPrintParams(const std::string& billKey);

    common::Tmknew_WebLink& Link() { return *link_; }

private:
    void SetupColumns();
    void DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
    std::string Current(const char* field) const;
    common::Tmknew_WebLink* link_;
};

} // namespace frontdesk
