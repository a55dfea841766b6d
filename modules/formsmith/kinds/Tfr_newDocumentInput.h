#pragma once
// Tfr_newDocumentInput: the code and the caption of a new kind ("Код документа", "Наименование
// документа") with "ОК" and "Отмена", which close the owning form with OK or Cancel. In a form it docks
// itself client-aligned and sizes the form to itself plus 20 by 30.

#include "vcl/Forms.h"

#include <string>

namespace vcl {
class TEdit;
}

namespace formsmith {

class Tfr_newDocumentInput : public vcl::TFrame {
public:
    explicit Tfr_newDocumentInput(vcl::TComponent* owner);

    std::string KindCode() const;
    std::string KindCaption() const;

    vcl::TEdit* edCode = nullptr;
    vcl::TEdit* edCaption = nullptr;
};

} // namespace formsmith
