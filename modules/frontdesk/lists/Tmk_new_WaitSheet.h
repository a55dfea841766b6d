#pragma once
// Tmk_new_WaitSheet: the catalogue's waiting list (run code 70011), a list frame over
// pr_tbl_seeWaitSheet: the clients waiting in the clinic, by a record to reception or with a card put on
// the list. Rows by record are light yellow, those by a record that came orange (the column "По записи"
// light blue for a card). A double click on a record opens the status dialog (Tfr_ChangeStatusRecord)
// and then the card when the record reports a real card; on a card it asks "Убрать карту из листа
// ожидания?", takes it off on Yes (a failure is offered) and opens the card either way. The list
// refreshes after each double click.

#include "common/frames/Tfr_listSystemModuls.h"

#include <functional>
#include <string>

namespace vcl {
class TImageList;
class TForm;
} // namespace vcl

namespace frontdesk {

class Tmk_new_WaitSheet : public common::Tfr_listSystemModuls {
public:
    static constexpr vcl::TColor kByRecord = static_cast<vcl::TColor>(4235263);
    static constexpr vcl::TColor kCardInRecordColumn = static_cast<vcl::TColor>(16764831);
    static constexpr vcl::TColor kCallRecord = static_cast<vcl::TColor>(11004924);

    explicit Tmk_new_WaitSheet(vcl::TWinControl* owner);
    ~Tmk_new_WaitSheet() override;

    void SetupGrid() override;
    void PrepareLoadSQL() override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;

    // The double click on the current row.
    void OpenRow();
    // How the status dialog's form is shown (ShowModal unless a test replaces it).
    std::function<void(vcl::TForm&)> RunModalForm;

    vcl::TImageList* IMadd1;

private:
    void OpenCard(const std::string& card, const std::string& clinic);
    void DrawCell(const vcl::TRect& rect, int dataCol, vcl::TColumnEh* column, unsigned state);
};

} // namespace frontdesk
