#pragma once
// Tfr_mkfDateEdit: a date range for a modal form (Tfr_mkfDateEdit.vfm). On a form the form becomes 130
// wider and 30 higher than the frame, which fills it. The begin date is the day picked in the first
// editor; the end date is the end of the day picked in the second (23:59:59.999). "ОК" and "Отмена" end
// the owner form with 1 and 2.

#include "rtl/DateTime.h"
#include "vcl/Forms.h"

namespace vcl {
class TRzLabel;
class TRzButton;
class TcxDateEdit;
template <class Form> class TMethodTable;
} // namespace vcl

namespace clientcards {

class Tfr_mkfDateEdit : public vcl::TFrame {
public:
    explicit Tfr_mkfDateEdit(vcl::TComponent* owner);

    vcl::TRzLabel* RzLabel1;
    vcl::TRzLabel* RzLabel2;
    vcl::TcxDateEdit* cxDateEdit1;
    vcl::TcxDateEdit* cxDateEdit2;
    vcl::TRzButton* RzButton1; // "ОК"
    vcl::TRzButton* RzButton2; // "Отмена"

    rtl::TDateTime BeginDate() const { return begin_; }
    rtl::TDateTime EndDate() const { return end_; }
    void SetBeginDate(rtl::TDateTime value);
    void SetEndDate(rtl::TDateTime value);

    void cxDateEdit1Change(vcl::TObject* Sender);
    void cxDateEdit2Change(vcl::TObject* Sender);
    void RzButton1Click(vcl::TObject* Sender);
    void RzButton2Click(vcl::TObject* Sender);

private:
    static const vcl::TMethodTable<Tfr_mkfDateEdit>& Methods();
    void EndOwnerForm(int result);
    rtl::TDateTime begin_, end_;
};

} // namespace clientcards
