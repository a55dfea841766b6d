/*
 * Adds an ordinary column to a kind's data table and stores its description. The host sets the
 * server and KindCode, then calls Prepare, which loads the type list and proposes a name from the
 * kind's field counter. SaveField builds the final column name, has it checked, and only then
 * calls the two procedures that add the column and its description. NextFieldName is shared with
 * the reference field form, so both propose names from one counter.
 */
#include "modules/formsmith/fields/Tfr_inputfield.h"

#include "modules/formsmith/fields/KindNames.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

namespace formsmith {

using common::TmySQL_Work;

// Only reads the counter: until CNTFIELDS changes, repeated calls give the same name.
std::string NextFieldName(TmySQL_Work& work, const std::string& kindCode) {
    data::TClientDataSet ds;
    common::OpenProvided(work, ds, "clcntfields",
                         "select CNTFIELDS from dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(kindCode));
    // A missing row or a NULL counter counts as 0, so the first name ends in _FL1; kind AB with a
    // counter of 4 gets AB_FL5.
    const int count = ds.IsEmpty() || ds.Fields()[0].IsNull() ? 0 : ds.Fields()[0].AsInteger();
    return kindCode + "_FL" + std::to_string(count + 1);
}

Tfr_inputfield::Tfr_inputfield(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_inputfield.vfm");
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    edCaption = FindAs<vcl::TEdit>(*this, "edCaption");
    edName = FindAs<vcl::TEdit>(*this, "edName");
    cbType = FindAs<vcl::TComboBox>(*this, "cbType");
    edSize = FindAs<vcl::TEdit>(*this, "edSize");
    auto* form = dynamic_cast<vcl::TCustomForm*>(owner);
    // form is null when the owner is not a form; saving still works then, but nothing is closed. A
    // refused name returns false and keeps the dialog open for another try.
    FindAs<vcl::TButton>(*this, "btSave")->OnClick = [this, form](vcl::TObject*) {
        if (SaveField() && form) form->SetModalResult(vcl::mrOk);
    };
    FindAs<vcl::TButton>(*this, "btCancel")->OnClick = [form](vcl::TObject*) {
        if (form) form->SetModalResult(vcl::mrCancel);
    };
    if (form) {
        SetParent(form);
        form->SetClientWidth(Width());
        form->SetClientHeight(Height());
        SetAlign(vcl::alClient);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetBorderStyle(vcl::bsToolWindow);
    }
}

Tfr_inputfield::~Tfr_inputfield() = default;

void Tfr_inputfield::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

void Tfr_inputfield::Prepare() {
    data::TClientDataSet types;
    common::OpenProvided(*work_, types, "clfldtypes", "select [name] as fn from  dbo.systypes");
    // The list is emptied first so that calling Prepare again does not repeat the types.
    cbType->Items().Clear();
    for (types.First(); !types.Eof(); types.Next()) cbType->Items().Add(types.FieldByName("fn").AsString());
    edSize->SetText("");
    edName->SetText(NextFieldName(*work_, KindCode));
    SetNameEditable(false);
}

void Tfr_inputfield::SetNameEditable(bool editable) {
    edName->SetReadOnly(!editable);
}

bool Tfr_inputfield::SaveField() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "cltnn",
                         "select TNN from dbo.cfg_HH_DOC_CODES WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode));
    const std::string table = KindTable(ds.IsEmpty() ? std::string() : ds.FieldByName("TNN").AsString());
    const std::string type = cbType->Text();
    std::string column = edName->Text();
    // The prefix is added before the checks, so the length limit and the search for an existing
    // column both see the final name: AB_FL5 of type image becomes FFFJPGAB_FL5.
    if (type == "image") column = "FFFJPG" + column;
    // a name the table cannot take is refused like an existing one
    bool taken = !IsIdentifier(column);
    // A name that is no identifier is refused here without asking the server.
    if (!taken) {
        data::TClientDataSet check;
        common::OpenProvided(*work_, check, "clchkfield",
                             TmySQL_Work::Lines({"declare @TableName nvarchar(150);", "declare @FieldName nvarchar(150);",
                                                 "set @TableName=" + TmySQL_Work::QuotedN(table) + ";",
                                                 "set @FieldName=" + TmySQL_Work::QuotedN(column) + ";",
                                                 "exec dbo.prsys_editor_checkFieldName @TableName,@FieldName;"}));
        // The first field of the answer is read as a count: 1 or more means the name is in use,
        // and an empty answer means it is free.
        taken = !check.IsEmpty() && check.Fields()[0].AsInteger() >= 1;
    }
    if (taken) {
        edName->SetColor(vcl::clRed);
        vcl::MessageDlg(IsIdentifier(column) ? "Поле с таким именем уже существует!"
                                             : RefusedNameText("Имя поля", column),
                        vcl::mtError, vcl::mbOK);
        return false;
    }
    edName->SetColor(vcl::clWhite);
    // The procedure gets the size with its parentheses: 50 becomes (50), and an empty box stays an
    // empty string for types without a length.
    const std::string size = edSize->Text().empty() ? std::string() : "(" + edSize->Text() + ")";
    // Clearing the list first means that the errors shown at the end come from the two calls below
    // and not from earlier work.
    work_->Errors().Clear();
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @x_TableName nvarchar(150); ", "declare @x_ColName nvarchar(150);", "declare @x_colType nvarchar(150);",
         "declare @x_SizeColType nvarchar(150)", "set @x_TableName=" + TmySQL_Work::QuotedN(table) + ";",
         "set @x_ColName=" + TmySQL_Work::QuotedN(column) + ";", "set @x_colType=" + TmySQL_Work::QuotedN(type) + ";",
         "set @x_SizeColType=" + TmySQL_Work::QuotedN(size) + ";",
         "exec dbo.prsys_editor_addNewFieldIn_repl_CustomTable @x_TableName,@x_ColName,@x_colType,@x_SizeColType;"}));
    // The description is stored under the final column name, including the image prefix, so that
    // it matches the column just added.
    work_->ExecSQLCollect(TmySQL_Work::Lines(
        {"declare @DocName nvarchar(150);", "declare @ColName nvarchar(150);", "declare @DescribCol nvarchar(150);",
         "set @DocName=" + TmySQL_Work::QuotedN(KindCode) + ";", "set @ColName=" + TmySQL_Work::QuotedN(column) + ";",
         "set @DescribCol=" + TmySQL_Work::QuotedN(edCaption->Text()) + ";",
         "exec [dbo].[pr_AddColumnInDiscrTable] @DocName,@ColName, @DescribCol;"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    return true;
}

} // namespace formsmith
