#pragma once
// Tmkrt_ListVactinations: the vaccinations of an animal card in a clinic (prsys_see_listAllVactions), a
// read-only list without its edit buttons, opened from the immunity state's "Показать список сделанных
// вакцин" in the modal window "Список сделанных вакцин".

#include "common/frames/Tfr_listSystemModuls.h"

#include <string>

namespace clientcards {

class Tmkrt_ListVactinations : public common::Tfr_listSystemModuls {
public:
    explicit Tmkrt_ListVactinations(vcl::TWinControl* owner);
    std::string IdKart;
    std::string IdGlobalClinic;
    void SetupGrid() override;
    void PrepareLoadSQL() override;
};

} // namespace clientcards
