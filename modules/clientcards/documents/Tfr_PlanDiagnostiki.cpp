// The diagnostics plan and the feeding recommendation pages of a visit document.

#include "modules/clientcards/documents/Tfr_PlanDiagnostiki.h"

#include "data/TDataSource.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

// A captioned memo on the header field, in its own panel of the given alignment.
vcl::TcxDBMemo* CaptionedMemo(vcl::TWinControl* owner, const char* caption, const char* field,
                              data::TDataSource* source, vcl::TAlign align) {
    // The panel is owned by the frame, and the label and memo by the panel, so all three are
    // released with the frame and the returned pointer needs no delete.
    auto* panel = new vcl::TPanel(owner);
    panel->SetParent(owner);
    panel->SetAlign(align);
    // The height matters for a top-aligned panel; a client-aligned one takes the space left over.
    panel->SetHeight(owner->Height() / 2);
    auto* label = new vcl::TLabel(panel);
    label->SetParent(panel);
    label->SetAlign(vcl::alTop);
    label->SetCaption(caption);
    auto* memo = new vcl::TcxDBMemo(panel);
    memo->SetParent(panel);
    memo->SetAlign(vcl::alClient);
    memo->SetDataSource(source);
    memo->SetDataField(field);
    return memo;
}

} // namespace

Tfr_PlanDiagnostiki::Tfr_PlanDiagnostiki(vcl::TComponent* owner)
    : vcl::TFrame(owner), header_(std::make_unique<data::TDataSource>()) {
    SetName("fr_PlanDiagnostiki");
    // The bounds come before the memos because CaptionedMemo halves the frame's current height:
    // 500 gives a plan panel of 250.
    SetBounds(0, 0, 700, 500);
    SetAlign(vcl::alClient);
    mmPlan = CaptionedMemo(this, "План диагностики", "txt_plandiagnost", header_.get(), vcl::alTop);
    mmProcedures = CaptionedMemo(this, "Выполненные процедуры", "txt_vypprocedures", header_.get(), vcl::alClient);
}

Tfr_PlanDiagnostiki::~Tfr_PlanDiagnostiki() {
    // The source is a member and is destroyed before the base class releases the memos, so they
    // are detached first and keep no pointer to it.
    mmPlan->SetDataSource(nullptr);
    mmProcedures->SetDataSource(nullptr);
    Destroying();
}

Tfr_REcomKormleniePonvel::Tfr_REcomKormleniePonvel(vcl::TComponent* owner)
    : vcl::TFrame(owner), header_(std::make_unique<data::TDataSource>()) {
    SetName("fr_REcomKormleniePonvel");
    SetBounds(0, 0, 700, 500);
    SetAlign(vcl::alClient);
    // A single client-aligned panel fills the whole frame.
    mmKorm = CaptionedMemo(this, "Рекомендации по кормлению", "recom_korm", header_.get(), vcl::alClient);
}

Tfr_REcomKormleniePonvel::~Tfr_REcomKormleniePonvel() {
    // Detached before header_ goes, as in the diagnostics page.
    mmKorm->SetDataSource(nullptr);
    Destroying();
}

} // namespace clientcards
