#pragma once
// The extended change history of a clinic's service (dbo.prsys_admin_PriceService_HistoryPrice): the
// old and new cost of work, of materials, of outside services, the total and the name per change.
// A pair whose old and new value differ is drawn on light yellow, except the total. The caller sets
// RemoteServer, ServiceKey and ClinicKey (GUID texts), the caption, and calls LoadData.

#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace common {

class Tmk_HistoryServicePrice : public Tfr_listSystemModuls {
public:
    explicit Tmk_HistoryServicePrice(vcl::TWinControl* owner);
    ~Tmk_HistoryServicePrice() override;

    std::string ServiceKey;
    std::string ClinicKey;
    static constexpr vcl::TColor kChangedColor = static_cast<vcl::TColor>(0x80FFFF); // 255, 255, 128

    void PrepareLoadSQL() override;
    void SetupGrid() override;
    void GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont, vcl::TColor& Background,
                           unsigned State) override;
};

} // namespace common
