// A stock's name (Tfr_editStockName.h).

#include "modules/storeroom/stocks/Tfr_editStockName.h"

#include "common/foundation/TmySQL_Work.h"

#include "remote/Connections.h"
#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace storeroom {

namespace {

// Adds or renames one stock through a single text edit and one SQL statement. The caller sets the
// server, Mode, Clinic and the ids first and then calls Load, since Load already reads them. On
// saving, SaveStatement builds the statement from the same fields and a short-lived TmySQL_Work
// runs it. The outcome reaches the caller only as the modal result of the owner form.
constexpr vcl::TColor kEmptyColor = static_cast<vcl::TColor>(15263999);

// 'text' with the quotes inside doubled.
std::string Literal(const std::string& text, const char* prefix = "") {
    // With the prefix N, O'Neil becomes N'O''Neil', a Unicode literal in T-SQL; without the
    // doubling the inner quote would end the literal early.
    std::string out = std::string(prefix) + "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

} // namespace

const vcl::TMethodTable<Tfr_editStockName>& Tfr_editStockName::Methods() {
    static const vcl::TMethodTable<Tfr_editStockName> table{{"btnSaveClick", &Tfr_editStockName::btnSaveClick},
                                                            {"btnCancelClick", &Tfr_editStockName::btnCancelClick}};
    return table;
}

Tfr_editStockName::Tfr_editStockName(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file has to be read first: the lookups below search among the components it
    // creates.
    vcl::ReadFormFile(*this, "Tfr_editStockName.vfm", Methods());
    edName = vcl::FindAs<vcl::TEdit>(*this, "edName");
    btnSave = vcl::FindAs<vcl::TButton>(*this, "btnSave");
    btnCancel = vcl::FindAs<vcl::TButton>(*this, "btnCancel");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetClientWidth(Width() + 20);
        form->SetClientHeight(Height() + 30);
        form->SetBorderStyle(vcl::bsToolWindow);
        form->SetCaption("Ввод склада");
    }
    SetAlign(vcl::alClient);
}

Tfr_editStockName::~Tfr_editStockName() = default;

void Tfr_editStockName::Load() {
    // Only a rename has a stored name to show; for a new stock no query is sent.
    if (Mode != 2) return;
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    data::TClientDataSet ds;
    // An empty StockId is sent as 0, which keeps the condition valid SQL.
    work.OpenQuery("select N_SCLAD from [dbo].[repl_AA_D_SCLADTREE] where idglobal_clinic=" + Literal(Clinic) +
                       " and id_sclad=" + (StockId.empty() ? std::string("0") : StockId),
                   "clStockName", ds);
    if (ds.Active() && !ds.IsEmpty()) edName->SetText(ds.Fields()[0].AsString());
}

std::string Tfr_editStockName::SaveStatement(const std::string& name) const {
    // The aggregate returns one row even from an empty table, so the first stock gets
    // isnull(null,0)+1 = 1; with a highest id of 41 the next is 42. The maximum is taken without a
    // clinic filter, so ids run on across clinics.
    if (Mode == 1)
        return "insert into repl_AA_D_SCLADTREE (ID_SCLAD, N_SCLAD, ID_PARENT, idglobal_clinic) select "
               "isnull(max(ID_SCLAD),0)+1, " +
               Literal(name, "N") + ", " + (ParentId.empty() ? std::string("0") : ParentId) + ", " + Literal(Clinic) +
               " from repl_AA_D_SCLADTREE";
    return "update repl_AA_D_SCLADTREE set N_SCLAD=" + Literal(name, "N") + " where idglobal_clinic=" + Literal(Clinic) +
           " and id_sclad=" + (StockId.empty() ? std::string("0") : StockId);
}

void Tfr_editStockName::CloseWith(int result) {
    if (auto* form = dynamic_cast<vcl::TForm*>(Owner())) form->SetModalResult(result);
}

void Tfr_editStockName::btnSaveClick(vcl::TObject*) {
    if (edName->Text().empty()) {
        edName->SetColor(kEmptyColor);
        return;
    }
    common::TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.ExecSQL(SaveStatement(edName->Text()));
    // After a failed statement no modal result is set, so the form stays open with the typed name
    // still in the edit.
    if (work.ErrorCount() > 0) {
        work.ShowErrors();
        return;
    }
    CloseWith(vcl::mrOk);
}

void Tfr_editStockName::btnCancelClick(vcl::TObject*) {
    CloseWith(vcl::mrCancel);
}

} // namespace storeroom
