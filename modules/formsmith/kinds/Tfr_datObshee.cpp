/*
 * Edits the catalogue row of one document kind in cfg_HH_DOC_CODES. LoadKind copies the row into
 * the controls and sets the server on work_, so it has to run before Save or SwitchType. Both of
 * those write to the row and then call LoadKind, so the controls show what the database holds.
 * SwitchColumns drives the check boxes in both directions, while isus is changed by SwitchType
 * alone.
 */
#include "modules/formsmith/kinds/Tfr_datObshee.h"

#include "modules/formsmith/kinds/Tfr_SetMonit_PokazaT_ForDocument.h"
#include "modules/formsmith/pages/Tfr_listpages.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using common::TmySQL_Work;

const std::vector<std::string>& Tfr_datObshee::SwitchColumns() {
    // Each name serves as a column of cfg_HH_DOC_CODES and, after "cb_", as the name of a check
    // box in the form file. A new entry needs both: LoadKind skips a column absent from the
    // result, but Save puts every name into its UPDATE.
    static const std::vector<std::string> columns = {"EnableDo", "IsUser", "H_PRINT", "H_DIAGNOS", "H_NAPRAV", "H_RECOMEND", "H_DOPOL", "H_USLUG", "H_BILLS", "H_VACTIN", "H_MONITORS", "h_PlanDiagnost", "h_ExecProcedures", "H_CONTROL_DIAG", "Hslu", "Hprognos", "H_RECOMKORM", "H_CONTROL", "Hdc_vis", "Hdc_make", "Has_vis", "Has_make", "Hlv_vis", "Hlv_make", "h_SheetWait"};
    return columns;
}

Tfr_datObshee::Tfr_datObshee(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_datObshee.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    lbType = FindAs<vcl::TRzLabel>(*this, "lbType");
    edCode = FindAs<vcl::TEdit>(*this, "edCode");
    edName = FindAs<vcl::TEdit>(*this, "edName");
    edTNN = FindAs<vcl::TEdit>(*this, "edTNN");
    edVersion = FindAs<vcl::TEdit>(*this, "edVersion");
    meContext = FindAs<vcl::TMemo>(*this, "meContext");
    btStructure = FindAs<vcl::TButton>(*this, "btStructure");
    btIndicators = FindAs<vcl::TButton>(*this, "btIndicators");
    lbType->OnDblClick = [this](vcl::TObject*) { SwitchType(); };
    btStructure->OnClick = [this](vcl::TObject*) {
        // pageRoot_ is read at the click, so the button follows the latest LoadKind; a kind
        // without a root opens nothing.
        if (!pageRoot_.empty()) ShowPageTree(RemoteServer, pageRoot_);
    };
    btIndicators->OnClick = [this](vcl::TObject*) { ShowKindIndicators(this, RemoteServer, KindCode, kindName_); };
    FindAs<vcl::TButton>(*this, "btSave")->OnClick = [this](vcl::TObject*) { Save(); };
}

vcl::TCheckBox* Tfr_datObshee::Switch(const std::string& column) const {
    return vcl::FindAs<vcl::TCheckBox>(*this, "cb_" + column);
}

// Sets whether the structure button can be pressed; whether it is seen is decided separately by
// IDGR in LoadKind.
void Tfr_datObshee::SetEditable(bool editable) {
    editable_ = editable;
    btStructure->SetEnabled(editable);
}

void Tfr_datObshee::LoadKind() {
    work_->SetRemoteServer(RemoteServer);
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clsvwdoccode",
                         "select * from cfg_HH_DOC_CODES where HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode));
    // With no row for the code the controls and the remembered name and page root stay as they
    // were.
    if (ds.IsEmpty()) return;
    edCode->SetText(ds.FieldByName("HH_DOC_CODE").AsString());
    edName->SetText(ds.FieldByName("HH_DOC_NAME").AsString());
    // Kept apart from edName so that the indicators window is titled with the stored name, not
    // with an unsaved edit.
    kindName_ = ds.FieldByName("HH_DOC_NAME").AsString();
    pageRoot_ = ds.FieldByName("IDGUID").AsString();
    edTNN->SetText(ds.FieldByName("TNN").AsString());
    meContext->SetText(ds.FieldByName("HH_DOC_CONTEXT").AsString());
    edVersion->SetText(ds.FieldByName("idFormVersion").AsString());
    for (const auto& c : SwitchColumns())
        if (const auto* f = ds.FindField(c)) Switch(c)->SetChecked(f->AsBoolean());
    btStructure->SetVisible(ds.FieldByName("IDGR").AsBoolean());
    btIndicators->SetVisible(ds.FieldByName("H_MONITORS").AsBoolean());
    const bool user = ds.FieldByName("isus").AsBoolean();
    lbType->SetCaption(user ? "Пользовательский" : "Системный");
    lbType->Font().SetColor(user ? vcl::clGreen : vcl::clRed);
}

// The row is found by KindCode, not by the text of edCode, and neither the code nor TNN is among
// the columns written.
void Tfr_datObshee::Save() {
    std::string sets = "HH_DOC_NAME=" + TmySQL_Work::QuotedN(edName->Text()) +
                       ", HH_DOC_CONTEXT=" + TmySQL_Work::QuotedN(meContext->Text());
    const std::string version = edVersion->Text();
    // The version goes into the SQL unquoted, so it must be one to eight digits, which also fits
    // an int. "2" is written as 2; "", "2a" and "123456789" are written as NULL.
    bool number = !version.empty() && version.size() < 9;
    for (char ch : version) number = number && ch >= '0' && ch <= '9';
    sets += ", idFormVersion=" + (number ? version : std::string("NULL"));
    for (const auto& c : SwitchColumns()) sets += ", " + c + "=" + (Switch(c)->Checked() ? "1" : "0");
    common::ExecProvided(*work_, "clsvwdoccode",
                         "UPDATE dbo.cfg_HH_DOC_CODES SET " + sets + " WHERE HH_DOC_CODE=" +
                             TmySQL_Work::QuotedN(KindCode));
    LoadKind();
}

void Tfr_datObshee::SwitchType() {
    if (vcl::MessageDlg("Сменить тип документа?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    // The new value comes from the caption LoadKind set: "Системный" gives 1, "Пользовательский"
    // gives 0.
    const std::string value = lbType->Caption() != "Пользовательский" ? "1" : "0";
    common::ExecProvided(*work_, "clsvwdoccode",
                         TmySQL_Work::Lines({" UPDATE dbo.cfg_HH_DOC_CODES ", " SET  isus=" + value,
                                             " WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode)}));
    // Refills the fields from the row, so edits not yet saved are lost when the type is switched.
    LoadKind();
}

} // namespace formsmith
