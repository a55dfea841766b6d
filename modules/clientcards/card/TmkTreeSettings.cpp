/*
 * Holds a user's settings for the journal tree and exchanges them with the database as numbered
 * integers. LoadTreeParams copies the returned rows into the public fields, while ToggleSort and
 * EditSettings change those fields and then write the whole set back through SaveAllTreeParams.
 * Both iddoctor and idglobal_Clinic go into the SQL text of each load and save, so they have to be
 * filled before the first call.
 */
#include "modules/clientcards/card/TmkTreeSettings.h"

#include "modules/clientcards/card/Tfr_EditUserSettingTree.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

#include <memory>

namespace clientcards {

using common::TmySQL_Work;

TmkTreeSettings::TmkTreeSettings(vcl::TComponent* owner) : vcl::TComponent(owner), sqlWork_(new TmySQL_Work(this)) {}

TmkTreeSettings::~TmkTreeSettings() = default;

// The fields are overwritten row by row, so a setting without a row in the result keeps the value
// it had before the call.
void TmkTreeSettings::LoadTreeParams() {
    data::TClientDataSet ds;
    sqlWork_->OpenQuery(TmySQL_Work::Lines({"declare @iddoctor int;", "declare @idglobal_Clinic uniqueidentifier;",
                                            "set @iddoctor=" + std::to_string(iddoctor),
                                            "set @idglobal_Clinic='" + idglobal_Clinic + "'",
                                            "exec dbo.prsys_treeparamsUsers @iddoctor, @idglobal_Clinic;"}),
                        "clesdcfredfer", ds);
    sqlWork_->ShowErrors();
    // A query that did not open leaves the dataset inactive; the old settings then stay in force.
    if (!ds.Active()) return;
    try {
        for (ds.First(); !ds.Eof(); ds.Next()) {
            const int code = ds.FieldByName("code_param").AsInteger();
            const int value = ds.FieldByName("ValueInt").AsInteger();
            switch (code) {
            case kWidthLeftTree: WidthLeftTree = value; break;
            case kKindSort: KindSort = value; break;
            case kCountTopVisits: CountTopVisits = value; break;
            case kOrderTema: OrderTema = value; break;
            case kSeeVisit:
                // A flag accepts 0 or 1; a stored 2, for example, leaves SeeVisit as it was
                // instead of counting as true.
                if (value == 0 || value == 1) SeeVisit = value == 1;
                break;
            case kSeeNomberDocVisita:
                if (value == 0 || value == 1) SeeNomberDocVisita = value == 1;
                break;
            default: break;
            }
        }
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    }
}

void TmkTreeSettings::SaveTreeParam(int code, int value) {
    sqlWork_->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @parCode int;", "declare @ValuePr int; ", "declare @idDoctor int; ",
         "declare @idglobal_Clinic uniqueidentifier;", "set @parCode=" + std::to_string(code),
         "set @ValuePr=" + std::to_string(value), "set @idDoctor=" + std::to_string(iddoctor),
         "set @idglobal_Clinic='" + idglobal_Clinic + "'",
         "exec dbo.prsys_update_settings_treeparams @parCode,@ValuePr,@idDoctor,@idglobal_Clinic;"}));
}

void TmkTreeSettings::SaveAllTreeParams() {
    SaveTreeParam(kWidthLeftTree, WidthLeftTree);
    SaveTreeParam(kKindSort, KindSort);
    SaveTreeParam(kCountTopVisits, CountTopVisits);
    SaveTreeParam(kSeeVisit, SeeVisit ? 1 : 0);
    SaveTreeParam(kOrderTema, OrderTema);
    SaveTreeParam(kSeeNomberDocVisita, SeeNomberDocVisita ? 1 : 0);
}

void TmkTreeSettings::ToggleSort() {
    // Value 1 becomes 2, and anything else becomes 1, so a KindSort still at its initial 0 turns
    // into 1 on the first toggle.
    KindSort = KindSort == 1 ? 2 : 1;
    SaveAllTreeParams();
}

bool TmkTreeSettings::EditSettings() {
    auto form = std::make_unique<vcl::TForm>(this);
    form->SetName("frmTreeSettings");
    // The form owns the frame and is itself freed when this method returns, so the inputs have to
    // be read before then.
    auto* frame = new Tfr_EditUserSettingTree(form.get());
    frame->cx_CountTopVisits->SetText(std::to_string(CountTopVisits));
    frame->cx_WidthLeftTree->SetText(std::to_string(WidthLeftTree));
    frame->cx_OrderVar1->SetChecked(KindSort == 1);
    frame->cx_OrderVar2->SetChecked(KindSort == 2);
    frame->cx_Order_Tema1->SetChecked(OrderTema == 1);
    frame->cx_Order_Tema2->SetChecked(OrderTema == 2);
    frame->cx_SeeVisit->SetChecked(SeeVisit);
    frame->cx_SeeNomberDocVisita->SetChecked(SeeNomberDocVisita);
    form->SetBorderStyle(vcl::bsToolWindow);
    form->SetCaption("Настройки дерева");
    form->SetPosition(vcl::poMainFormCenter);
    if (form->ShowModal() != vcl::mrOk) return false;
    // a count or width that is not a whole number raises here: nothing is written
    const int count = rtl::StrToInt(frame->cx_CountTopVisits->Text());
    // Both texts are parsed into locals before a field is assigned, so a bad width cannot leave a
    // new count behind in memory.
    const int width = rtl::StrToInt(frame->cx_WidthLeftTree->Text());
    CountTopVisits = count;
    WidthLeftTree = width;
    // With neither option checked, as when KindSort was 0 on opening and the user chose nothing,
    // the old value stays.
    if (frame->cx_OrderVar1->Checked()) KindSort = 1;
    if (frame->cx_OrderVar2->Checked()) KindSort = 2;
    if (frame->cx_Order_Tema1->Checked()) OrderTema = 1;
    if (frame->cx_Order_Tema2->Checked()) OrderTema = 2;
    SeeVisit = frame->cx_SeeVisit->Checked();
    SeeNomberDocVisita = frame->cx_SeeNomberDocVisita->Checked();
    SaveAllTreeParams();
    return true;
}

} // namespace clientcards
