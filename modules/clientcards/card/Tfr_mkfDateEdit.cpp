/*
 * Keeps two stored dates in step with two date editors and lets two buttons end the owner form.
 * Values travel both ways: the setters store a date and push it into its editor, while the change
 * handlers read the editor back and round it to the start or the end of that day. The form file
 * reader gets a table of handler names, so the names there must match the form file.
 */
#include "modules/clientcards/card/Tfr_mkfDateEdit.h"

#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

const vcl::TMethodTable<Tfr_mkfDateEdit>& Tfr_mkfDateEdit::Methods() {
    static const vcl::TMethodTable<Tfr_mkfDateEdit> table{{"cxDateEdit1Change", &Tfr_mkfDateEdit::cxDateEdit1Change},
                                                         {"cxDateEdit2Change", &Tfr_mkfDateEdit::cxDateEdit2Change},
                                                         {"RzButton1Click", &Tfr_mkfDateEdit::RzButton1Click},
                                                         {"RzButton2Click", &Tfr_mkfDateEdit::RzButton2Click}};
    return table;
}

Tfr_mkfDateEdit::Tfr_mkfDateEdit(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // Reading the form file comes first, because the lookups below search this frame for the
    // components by name.
    vcl::ReadFormFile(*this, "Tfr_mkfDateEdit.vfm", Methods());
    RzLabel1 = vcl::FindAs<vcl::TRzLabel>(*this, "RzLabel1");
    RzLabel2 = vcl::FindAs<vcl::TRzLabel>(*this, "RzLabel2");
    cxDateEdit1 = vcl::FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit1");
    cxDateEdit2 = vcl::FindAs<vcl::TcxDateEdit>(*this, "cxDateEdit2");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        // The frame's own size is read before alClient lets the form stretch it.
        form->SetClientWidth(Width() + 130);
        form->SetClientHeight(Height() + 30);
        SetParent(form);
        SetAlign(vcl::alClient);
    }
}

void Tfr_mkfDateEdit::SetBeginDate(rtl::TDateTime value) {
    // Stored before the editor is touched, so the date is kept even when the editor throws. The
    // value is taken as given, without rounding.
    begin_ = value;
    try {
        cxDateEdit1->SetDate(value);
    } catch (...) {
    }
}

void Tfr_mkfDateEdit::SetEndDate(rtl::TDateTime value) {
    end_ = value;
    try {
        cxDateEdit2->SetDate(value);
    } catch (...) {
    }
}

void Tfr_mkfDateEdit::cxDateEdit1Change(vcl::TObject*) {
    try {
        begin_ = rtl::DateOf(cxDateEdit1->Date());
    } catch (...) {
    }
}

void Tfr_mkfDateEdit::cxDateEdit2Change(vcl::TObject*) {
    try {
        // A day picked at 14:20 becomes 23:59:59.999 of that day, so picking the same day in both
        // editors gives a range of one whole day.
        end_ = rtl::EndOfTheDay(cxDateEdit2->Date());
    } catch (...) {
    }
}

void Tfr_mkfDateEdit::EndOwnerForm(int result) {
    // With no owner, or an owner that is not a form, the cast gives null and the click does
    // nothing.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_mkfDateEdit::RzButton1Click(vcl::TObject*) { EndOwnerForm(1); }
void Tfr_mkfDateEdit::RzButton2Click(vcl::TObject*) { EndOwnerForm(2); }

} // namespace clientcards
