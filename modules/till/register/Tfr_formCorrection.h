#pragma once
// Tfr_formCorrection: the sum of a correction receipt ("Коррекция", "Сумма"); "ОК" and "Отмена" set the owner
// form's result to OK or Cancel. On a plain owner form the frame fills it, the form 20 px wider and 30 px
// higher than the frame.

#include "rtl/Currency.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

namespace vcl {
class TcxCalcEdit;
class TRzButton;
} // namespace vcl

namespace till {

class Tfr_formCorrection : public vcl::TFrame {
public:
    explicit Tfr_formCorrection(vcl::TComponent* owner);

    rtl::Currency Sum() const;

    vcl::TcxCalcEdit* cxCalcEdit1 = nullptr;
    vcl::TRzButton* RzButton1 = nullptr;
    vcl::TRzButton* RzButton2 = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_formCorrection>& Methods();
    void RzButton1Click(vcl::TObject* Sender);
    void RzButton2Click(vcl::TObject* Sender);

private:
    void Close(int result);
};

} // namespace till
