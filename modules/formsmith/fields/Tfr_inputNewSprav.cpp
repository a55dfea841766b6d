/*
 * Adds a column to a kind's table that refers to the user reference values, through a frame that
 * fills its host form. The server and KindCode must be set before Prepare, which asks the database
 * for the next field name. ChooseReferenceBook fills or empties edSprav, and the save button does
 * nothing while that box is empty. SaveReferenceField then looks up the table, adds the column,
 * ties it to the values with a foreign key and last records the description.
 */
#include "modules/formsmith/fields/Tfr_inputNewSprav.h"

#include "modules/formsmith/fields/KindNames.h"
#include "modules/formsmith/fields/Tfr_inputfield.h"
#include "modules/formsmith/fields/Tfr_univerTable.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

namespace formsmith {

using common::TmySQL_Work;

Tfr_inputNewSprav::Tfr_inputNewSprav(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_inputNewSprav.vfm");
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    edCaption = FindAs<vcl::TEdit>(*this, "edCaption");
    edName = FindAs<vcl::TEdit>(*this, "edName");
    edSprav = FindAs<vcl::TEdit>(*this, "edSprav");
    FindAs<vcl::TButton>(*this, "btChoose")->OnClick = [this](vcl::TObject*) { ChooseReferenceBook(); };
    FindAs<vcl::TButton>(*this, "btSave")->OnClick = [this](vcl::TObject*) {
        if (!edSprav->Text().empty()) SaveReferenceField();
    };
    // The form takes the frame's designed size first; once the frame is aligned to the client area
    // its size follows the form, so the order matters.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        SetParent(form);
        form->SetClientWidth(Width());
        form->SetClientHeight(Height());
        SetAlign(vcl::alClient);
        form->SetPosition(vcl::poMainFormCenter);
    }
}

void Tfr_inputNewSprav::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_inputNewSprav::Prepare() {
    edName->SetText(NextFieldName(*work_, KindCode));
    edName->SetReadOnly(true);
}

void Tfr_inputNewSprav::ChooseReferenceBook() {
    vcl::TForm form(nullptr);
    form.SetCaption("Выбрать пользовательский справочник");
    form.SetPosition(vcl::poMainFormCenter);
    auto* list = new Tfr_univerTable(&form);
    list->SetRemoteServer(server_);
    list->Open("select * from dbo.cfg_MKUSER_SPR", "IDSPR", "NSPR");
    std::string chosen;
    // The handler refers to the locals chosen and form, which is sound because it is called while
    // ShowModal runs in this same method.
    list->OnChoose = [&](const std::string& key) {
        chosen = key;
        form.SetModalResult(vcl::mrOk);
    };
    if (form.ShowModal() == vcl::mrOk && !chosen.empty())
        edSprav->SetText(chosen);
    else
        edSprav->SetText("");
}

std::string Tfr_inputNewSprav::ConstraintName(const std::string& table) {
    const std::string prefix = "FK_" + table + "_MKUSER_SPRVAL";
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clcntfk",
                         TmySQL_Work::Lines({" select COUNT(*) as CNT FROM sysobjects ",
                                             " WHERE NAME LIKE " + TmySQL_Work::QuotedN(prefix + "%") + " "}));
    // No match gives the bare prefix and two matches give the prefix followed by 2.
    const int n = ds.IsEmpty() ? 0 : ds.FieldByName("CNT").AsInteger();
    return n == 0 ? prefix : prefix + std::to_string(n);
}

void Tfr_inputNewSprav::SaveReferenceField() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "cltnn",
                         "select TNN from dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode));
    const std::string tnn = ds.IsEmpty() ? std::string() : ds.FieldByName("TNN").AsString();
    const std::string table = KindTable(tnn);
    const std::string column = edName->Text();
    // Both names are checked before the first ALTER TABLE, so a refused name leaves the table as
    // it was.
    if (!IsIdentifier(table)) throw rtl::Exception(RefusedNameText("Имя таблицы", tnn));
    if (!IsIdentifier(column)) throw rtl::Exception(RefusedNameText("Имя поля", column));
    // The column must exist before the constraint can name it. It allows NULL, so rows already in
    // the table need no reference value, and a foreign key accepts NULL.
    common::ExecProvided(*work_, "claddrefcol",
                         TmySQL_Work::Lines({"  ALTER TABLE [dbo]." + Bracketed(table) + " ADD  ",
                                             "  " + Bracketed(column) + " uniqueidentifier NULL  "}));
    const std::string name = ConstraintName(table);
    common::ExecProvided(*work_, "claddrefcol",
                         TmySQL_Work::Lines({" ALTER TABLE [dbo]." + Bracketed(table) + " ADD CONSTRAINT " + Bracketed(name) +
                                                 " FOREIGN KEY ",
                                             " \t(  ", "\t" + Bracketed(column) + " ", ") REFERENCES dbo.MKUSER_SPRVAL ",
                                             "(  ", "IDV  ", ") ON UPDATE  NO ACTION  ", "  ON DELETE  NO ACTION  "}));
    // Only this last step has its rtl::Exception dropped; one thrown by either ALTER TABLE goes on
    // to the caller.
    try {
        common::ExecProvided(*work_, "claddrefcol",
                             "  exec [dbo].[pr_AddColumnSprInDiscrTable] " + TmySQL_Work::QuotedN(KindCode) + ", " +
                                 TmySQL_Work::QuotedN(column) + "," + TmySQL_Work::QuotedN(edCaption->Text()) + ", " +
                                 TmySQL_Work::QuotedN(edSprav->Text()) + "  ");
    } catch (const rtl::Exception&) {
        // the description of the new column is not essential to it
    }
}

} // namespace formsmith
