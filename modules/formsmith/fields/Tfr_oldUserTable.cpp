/*
 * Shows the field descriptions of one document kind beside the physical columns of its table, and
 * lets the user change both. The host sets the server and TNN, then calls LoadFields, which stores
 * KindCode, reads the lists and, when there are no descriptions, fills them from the table or
 * offers to create it. Menu items and grid keys lead to the other methods. Those that change
 * descriptions work on cfg_MKUSER_GLOBAL, by row key or by kind code, and then reread the list
 * through RefreshDescriptions. Most queries share work_, while the two grids read datasets that
 * the frame owns.
 */
#include "modules/formsmith/fields/Tfr_oldUserTable.h"

#include "modules/formsmith/fields/KindNames.h"
#include "modules/formsmith/fields/Tfr_inputNewSprav.h"
#include "modules/formsmith/fields/Tfr_inputfield.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DataComponents.h"
#include "rtl/Exception.h"
#include "vcl/Clipbrd.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using common::TmySQL_Work;

namespace {

std::string Joined(std::initializer_list<std::string> lines) {
    return TmySQL_Work::Lines(lines);
}

} // namespace

Tfr_oldUserTable::Tfr_oldUserTable(vcl::TComponent* owner)
    : vcl::TFrame(owner), descriptions_(std::make_unique<data::TClientDataSet>()),
      columns_(std::make_unique<data::TClientDataSet>()), tables_(std::make_unique<data::TClientDataSet>()),
      types_(std::make_unique<data::TClientDataSet>()) {
    vcl::ReadFormFile(*this, "Tfr_oldUserTable.vfm");
    // An owner that is not a windowed control leaves the frame without a parent, and the host must
    // then set one.
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    DescGrid = FindAs<vcl::TDBGridEh>(*this, "DescGrid");
    ColumnsGrid = FindAs<vcl::TDBGridEh>(*this, "ColumnsGrid");
    lbColumns = FindAs<vcl::TRzLabel>(*this, "lbColumns");
    btEditor = FindAs<vcl::TControl>(*this, "btEditor");
    miAddField = FindAs<vcl::TMenuItem>(*this, "miAddField");
    miAddRefField = FindAs<vcl::TMenuItem>(*this, "miAddRefField");
    dsDescriptions_ = FindAs<vcl::TDataSourceComponent>(*this, "dsDescriptions")->SourcePtr();
    dsColumns_ = FindAs<vcl::TDataSourceComponent>(*this, "dsColumns")->SourcePtr();
    // The sources only point at the datasets; the unique_ptr members keep ownership, which is why
    // the destructor has to undo this link.
    dsDescriptions_->SetDataSet(descriptions_.get());
    dsColumns_->SetDataSet(columns_.get());
    // Ties a menu item, found by its name in the form file, to a method without arguments. An item
    // that needs a question or a value first gets its own handler below.
    auto on = [this](const char* item, auto action) {
        vcl::FindAs<vcl::TMenuItem>(*this, item)->OnClick = [this, action](vcl::TObject*) { (this->*action)(); };
    };
    on("miAddField", &Tfr_oldUserTable::AddField);
    on("miAddRefField", &Tfr_oldUserTable::AddReferenceField);
    on("miEditDesc", &Tfr_oldUserTable::EditDescription);
    on("miColumns", &Tfr_oldUserTable::ShowPhysicalColumns);
    on("miClear", &Tfr_oldUserTable::ClearDescriptions);
    on("miProcedures", &Tfr_oldUserTable::MakeTableProcedures);
    on("miInfoDoc", &Tfr_oldUserTable::RebuildInfoDocFunction);
    on("miTableSql", &Tfr_oldUserTable::CopyTableSQL);
    on("miRefSql", &Tfr_oldUserTable::CopyReferenceTablesSQL);
    on("miTableNames", &Tfr_oldUserTable::CopyUsedTableNames);
    on("miToggle", &Tfr_oldUserTable::ToggleControl);
    on("miPopEditDesc", &Tfr_oldUserTable::EditDescription);
    on("miRename", &Tfr_oldUserTable::RenameField);
    on("miDeleteDesc", &Tfr_oldUserTable::DeleteDescription);
    FindAs<vcl::TMenuItem>(*this, "miControlOn")->OnClick = [this](vcl::TObject*) { SetControlForAll(1); };
    FindAs<vcl::TMenuItem>(*this, "miControlOff")->OnClick = [this](vcl::TObject*) { SetControlForAll(0); };
    // The question stands here and not in AddMissingDescriptions, because LoadFields calls that
    // method without asking.
    FindAs<vcl::TMenuItem>(*this, "miAddMissing")->OnClick = [this](vcl::TObject*) {
        if (vcl::MessageDlg("Вы хотите добавить отсутствующие поля в описательную таблицу?", vcl::mtConfirmation,
                            vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
            AddMissingDescriptions();
            RefreshDescriptions();
        }
    };
    DescGrid->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == 46) DeleteDescriptionByName();
    };
    // DropPhysicalColumn has no question of its own, so it must be asked here.
    // DeleteDescriptionByName, called from the other grid, asks for itself once it knows that the
    // row may go.
    ColumnsGrid->OnKeyUp = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == 46 && vcl::MessageDlg("Вы действительно хотите удалить поле ?", vcl::mtConfirmation,
                                         vcl::mbYes | vcl::mbNo) == vcl::mrYes)
            DropPhysicalColumn();
    };
}

// The datasets are members and are freed right after this body, before the base part of the frame
// is destroyed. The data sources must let go of them first or they would point at freed memory.
Tfr_oldUserTable::~Tfr_oldUserTable() {
    dsDescriptions_->SetDataSet(nullptr);
    dsColumns_->SetDataSet(nullptr);
}

// The server is kept as well as passed to work_, because the field dialogs and MakeTableProcedures
// need it for query objects of their own.
void Tfr_oldUserTable::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

// Besides the controls, the flag decides whether LoadFields may offer to create a missing table,
// so it should be set before loading.
void Tfr_oldUserTable::SetEditable(bool editable) {
    editable_ = editable;
    btEditor->SetEnabled(editable);
    miAddField->SetEnabled(editable);
    miAddRefField->SetEnabled(editable);
}

std::string Tfr_oldUserTable::Table() const {
    return KindTable(TNN);
}

// An empty result means that no description row is current. The editing methods test for it before
// they build a statement, since an empty key would match no intended row.
std::string Tfr_oldUserTable::CurrentKey() const {
    if (!descriptions_->Active() || descriptions_->IsEmpty()) return {};
    return descriptions_->FieldByName("IDDDDD").AsString();
}

// The kind code passes through an nvarchar(10) variable, and T-SQL cuts a longer value without an
// error, so codes must fit in ten characters. The dataset behind the grid is reopened, so callers
// should read what they need from the current row beforehand.
void Tfr_oldUserTable::RefreshDescriptions() {
    work_->OpenQuery(Joined({"declare @hh_doc_code nvarchar(10);", "set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCode) + ";",
                             "exec dbo.prsys_cfg_editor_SeeListFieldsOfDocument @hh_doc_code;"}),
                     "clseefields", *descriptions_);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

// TNN has to be set by the host before this call: only the kind code is passed in, while
// TableExists and CreateKindTable take the table name from TNN.
void Tfr_oldUserTable::LoadFields(const std::string& kindCode) {
    KindCode = kindCode;
    work_->OpenQuery("exec dbo.prsys_cfg_editor_See_SS_TABLES;", "clsstables", *tables_);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    work_->OpenQuery("exec dbo.prsys_cfg_editor_See_typedatas;", "cltypedatas", *types_);
    if (work_->ErrorCount() > 0) work_->ShowErrors();
    RefreshDescriptions();
    // Existing descriptions end the work here, so the table itself is looked at only for a kind
    // that has none.
    if (descriptions_->Active() && !descriptions_->IsEmpty()) return;
    // The table is there but undescribed: the server adds the descriptions, and the second read
    // brings them into the grid.
    if (TableExists()) {
        AddMissingDescriptions();
        RefreshDescriptions();
    } else if (editable_ && vcl::MessageDlg("Добавить запись о таблице?", vcl::mtConfirmation,
                                            vcl::mbYes | vcl::mbNo) == vcl::mrYes) {
        CreateKindTable();
    }
}

bool Tfr_oldUserTable::TableExists() {
    // The name goes into an N'...' literal below with only its brackets doubled, so this check is
    // what keeps an apostrophe out of it. An empty TNN also ends here, with false and no query.
    if (!IsIdentifier(TNN)) return false;
    data::TClientDataSet ds;
    // Type U is a user table and V a view, so a kind whose data comes from a view counts as having
    // its table.
    common::OpenProvided(*work_, ds, "cltabexists",
                         "IF  EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo]." + Bracketed(Table()) +
                             "') AND type in (N'U', N'V')) \r\nSELECT 1 ELSE SELECT 0 ");
    return !ds.IsEmpty() && ds.Fields()[0].AsInteger() == 1;
}

// Builds the table with just its key columns and IDKART; the kind's own fields come later through
// the field dialogs. Each row belongs to one history document by the pair DOCUM_CODE and
// idglobal_clinic, and the cascade removes or renumbers it together with that document.
void Tfr_oldUserTable::CreateKindTable() {
    if (!IsIdentifier(Table())) throw rtl::Exception(RefusedNameText("Имя таблицы", TNN));
    const std::string t = Table();
    const std::string table = "[dbo]." + Bracketed(t);
    const std::string fk = Bracketed("FK_" + t + "_repl_HH_HISTORY_DOCUMENTS");
    // The order is fixed: the default and the foreign key alter a table that must already exist,
    // and the last batch switches on a constraint that the third one creates. For TNN equal to ABC
    // the table is repl_ABC and its primary key PK_repl_ABC.
    const std::vector<std::string> batches = {
        Joined({"CREATE TABLE " + table + "( ", " [DOCUM_CODE] [varchar](19) NOT NULL,  ",
                " [IDKART] [varchar](13) NULL,          ", " [idglobal_clinic] [uniqueidentifier] NOT NULL,          ",
                "CONSTRAINT " + Bracketed("PK_" + t) + " PRIMARY KEY CLUSTERED  ", "(                   ",
                "\t[DOCUM_CODE] ASC, [idglobal_Clinic] ASC ",
                ")WITH (PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS  = ON, "
                "ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]   ",
                ") ON [PRIMARY] "}),
        "ALTER TABLE " + table + " ADD  CONSTRAINT " + Bracketed("DF_" + t + "_idglobal_clinic") +
            "  DEFAULT ([dbo].[GetClinicID]()) FOR [idglobal_clinic] ;",
        Joined({"ALTER TABLE " + table + "  WITH NOCHECK ADD  CONSTRAINT " + fk +
                    " FOREIGN KEY([DOCUM_CODE], [idglobal_clinic]) ",
                "REFERENCES [dbo].[repl_HH_HISTORY_DOCUMENTS] ([DOCUM_CODE], [idglobal_clinic]) ",
                "ON UPDATE CASCADE      ", "ON DELETE CASCADE      ", "NOT FOR REPLICATION  "}),
        "ALTER TABLE " + table + " CHECK CONSTRAINT " + fk};
    for (const auto& batch : batches) common::ExecProvided(*work_, "clcreatetab", batch);
}

// Only the server side changes here; both callers reread the list afterwards.
void Tfr_oldUserTable::AddMissingDescriptions() {
    work_->ExecSQL(Joined({"declare @hh_doc_Code nvarchar(10);", "set @hh_doc_Code=" + TmySQL_Work::QuotedN(KindCode) + ";",
                           "exec dbo.pr_InsertNewFieldOfTableDocument @hh_doc_Code;"}));
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

void Tfr_oldUserTable::ShowPhysicalColumns() {
    lbColumns->SetCaption("Список полей для таблицы " + TNN);
    columns_->Close();
    // The table name is compared as a value here, so it is quoted as a string and not bracketed.
    // TYPCOL is added to the catalogue's own columns to give the type with its size.
    common::OpenProvided(*work_, *columns_, "clphyscols",
                         " select *, dbo.fn_getfieldTypeSize(TABLE_NAME, COLUMN_NAME) AS TYPCOL from "
                         "information_schema.columns where table_name=" + TmySQL_Work::QuotedN(Table()));
}

// Removes a column only when no row holds a value in it, then reloads both grids whether or not it
// was dropped.
void Tfr_oldUserTable::DropPhysicalColumn() {
    if (!columns_->Active() || columns_->IsEmpty()) return;
    // the names as the catalogue lists them
    const std::string table = columns_->FieldByName("TABLE_NAME").AsString();
    const std::string column = columns_->FieldByName("COLUMN_NAME").AsString();
    data::TClientDataSet ds;
    // NOT ... IS NULL counts rows with a value: of three rows with two NULLs it returns 1, and the
    // column stays. An empty string or a zero is a value too.
    common::OpenProvided(*work_, ds, "clcountcol",
                         "select COUNT(*) AS CN from [dbo]." + Bracketed(table) + " WHERE NOT " + Bracketed(column) +
                             " IS NULL ");
    const int values = ds.FieldByName("CN").AsInteger();
    if (values == 0)
        common::ExecProvided(*work_, "cldropcol",
                             Joined({"ALTER TABLE [dbo]." + Bracketed(table), "DROP COLUMN " + Bracketed(column)}));
    else
        vcl::MessageDlg("Поле " + column + " содержит данные (" + std::to_string(values) + "): оно не удалено",
                        vcl::mtWarning, vcl::mbOK);
    RefreshDescriptions();
    ShowPhysicalColumns();
}

void Tfr_oldUserTable::DeleteDescriptionByName() {
    if (!descriptions_->Active() || descriptions_->IsEmpty()) return;
    // Rows marked HH_LINK are left alone without a message, before the user is asked anything.
    if (descriptions_->FieldByName("HH_LINK").AsBoolean()) return;
    if (vcl::MessageDlg("Удалить описание колонки?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes) return;
    // this kind's description only (kinds that share the table keep theirs)
    common::ExecProvided(*work_, "cldeldesc",
                         Joined({" DELETE  FROM dbo.cfg_MKUSER_GLOBAL ",
                                 " WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode),
                                 " AND HH_NAMEFIELD=" +
                                     TmySQL_Work::QuotedN(descriptions_->FieldByName("HH_NAMEFIELD").AsString())}));
    RefreshDescriptions();
}

void Tfr_oldUserTable::DeleteDescription() {
    // The key is taken before the question and used for the delete, so the row removed is the one
    // that was current when the command was chosen.
    const std::string key = CurrentKey();
    if (key.empty()) return;
    if (vcl::MessageDlg("Удалить поле " + descriptions_->FieldByName("HH_NAMEFIELD").AsString() +
                            "из описательной таблицы?",
                        vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    common::ExecProvided(*work_, "cldeldesc",
                         Joined({" delete from dbo.cfg_MKUSER_GLOBAL ", " WHERE IDDDDD=" + TmySQL_Work::Quoted(key)}));
    RefreshDescriptions();
}

// Removes all descriptions of this kind and leaves the table's columns alone. The reread shows an
// empty list, but the next LoadFields finds no descriptions and has them added again if the table
// exists.
void Tfr_oldUserTable::ClearDescriptions() {
    if (vcl::MessageDlg("Очистить описательную таблицу?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    common::ExecProvided(*work_, "cldeldesc",
                         Joined({" DELETE FROM dbo.cfg_MKUSER_GLOBAL ", " WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode)}));
    RefreshDescriptions();
}

// Takes a complete SET clause whose values the caller has already quoted, and applies it to the
// current row. Callers must first make sure that CurrentKey is not empty, because it is not tested
// here.
void Tfr_oldUserTable::UpdateDescription(const std::string& set) {
    common::ExecProvided(*work_, "clupddesc",
                         Joined({" UPDATE dbo.cfg_MKUSER_GLOBAL ", set, " WHERE IDDDDD=" + TmySQL_Work::Quoted(CurrentKey())}));
    RefreshDescriptions();
}

void Tfr_oldUserTable::EditDescription() {
    if (CurrentKey().empty()) return;
    const std::string old = descriptions_->FieldByName("HH_DISCRFIELD").AsString();
    std::string value = old;
    // Cancelling or leaving the text as it was sends nothing to the server.
    if (!vcl::InputQuery("Редактирование описания поля", "Значение", value) || value == old) return;
    UpdateDescription(" SET HH_DISCRFIELD=" + TmySQL_Work::QuotedN(value));
}

void Tfr_oldUserTable::RenameField() {
    if (CurrentKey().empty()) return;
    const std::string old = descriptions_->FieldByName("HH_NAMEFIELD").AsString();
    std::string value = old;
    if (!vcl::InputQuery("Редактирование описания поля", "Значение", value) || value == old) return;
    // the description only: the column keeps its name
    UpdateDescription(" SET HH_NAMEFIELD=" + TmySQL_Work::QuotedN(value));
}

void Tfr_oldUserTable::ToggleControl() {
    if (CurrentKey().empty()) return;
    const bool on = descriptions_->FieldByName("iscontrol").AsBoolean();
    UpdateDescription(std::string(" SET iscontrol=") + (on ? "0" : "1"));
}

// Works on the whole kind in one statement, so it does not go through UpdateDescription, which is
// tied to the current row. DOCUM_CODE and IDKART, which CreateKindTable puts into each table it
// makes, keep whatever flag they have.
void Tfr_oldUserTable::SetControlForAll(int value) {
    common::ExecProvided(*work_, "clupddesc",
                         Joined({" UPDATE dbo.cfg_MKUSER_GLOBAL ", " SET iscontrol=" + std::to_string(value),
                                 " WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode) + " AND ",
                                 " HH_NAMEFIELD NOT IN  ('DOCUM_CODE', 'IDKART')"}));
    RefreshDescriptions();
}

void Tfr_oldUserTable::MakeTableProcedures() {
    // A separate query object starts with its own error list, so the messages shown belong to this
    // batch and not to earlier calls on work_.
    TmySQL_Work work(nullptr);
    work.SetRemoteServer(server_);
    work.ExecSQL(Joined({"declare @DocCode nvarchar(150);", "set  @DocCode=" + TmySQL_Work::QuotedN(KindCode) + ";",
                         "exec [dbo].[pr_cl_editor_select_procedures_hh_doc_code] @DocCode;",
                         "exec [dbo].[pr_cl_editor_update_procedures_hh_doc_code] @DocCode;",
                         "exec  [dbo].[pr_cl_editor_insert_procedures_hh_doc_code] @DocCode;"}));
    if (work.ErrorCount() > 0) work.ShowErrors();
}

void Tfr_oldUserTable::RebuildInfoDocFunction() {
    work_->ExecSQL("exec dbo.prsys_admin_generator_MakeFunction_InfoDoc;");
    if (work_->ErrorCount() > 0) work_->ShowErrors();
}

// The procedure returns its text through an output parameter; the closing select turns that into a
// row the dataset can read. An empty answer replaces the clipboard with an empty text.
void Tfr_oldUserTable::CopyTableSQL() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clsqlcode",
                         Joined({"declare @hh_doc_code nvarchar(50);", "declare @sqlCode nvarchar(max);",
                                 "set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCode) + ";",
                                 "exec dbo.prsys_editor_generator_SQLCodeOfDocumentTable @hh_doc_code,@sqlCode=@sqlCode output;",
                                 "select @sqlCode;"}));
    vcl::Clipboard().SetAsText(ds.IsEmpty() ? std::string() : ds.Fields()[0].AsString());
}

void Tfr_oldUserTable::CopyReferenceTablesSQL() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clsqlcode",
                         Joined({"declare @hh_doc_code nvarchar(50);", "declare @sqlCode nvarchar(max);",
                                 "set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCode) + ";",
                                 "exec dbo.prsys_editor_generator_SQLCodeOfSpravDocumentTable @hh_doc_code,@sqlCode=@sqlCode output;",
                                 "select @sqlCode;"}));
    std::string text;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        try {
            // The whole right side is built before it is appended, so an exception while reading
            // either field leaves text unchanged and no half-written heading in the script. The go
            // line ends each table's batch.
            text += "-- =============================================\r\n-- Справочник Таблица " +
                    ds.FieldByName("nameTable").AsString() + ";\r\n-- =============================================\r\n" +
                    ds.FieldByName("code_sql").AsString() + "\r\ngo\r\n-- =====================\r\n";
        } catch (const rtl::Exception&) {
            // a row that cannot be read is skipped
        }
    }
    vcl::Clipboard().SetAsText(text);
}

void Tfr_oldUserTable::CopyUsedTableNames() {
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "cltabnames",
                         Joined({"declare @hh_doc_code nvarchar(50);", "set @hh_doc_code=" + TmySQL_Work::QuotedN(KindCode) + ";",
                                 "exec dbo.prsys_editor_generation_ListTablesOfDocument @hh_doc_code;"}));
    std::string text;
    // Each name ends with a line break, the last one too; with no rows the clipboard receives an
    // empty text.
    for (ds.First(); !ds.Eof(); ds.Next()) text += ds.FieldByName("NameTable").AsString() + "\r\n";
    vcl::Clipboard().SetAsText(text);
}

void Tfr_oldUserTable::AddField() {
    {
        // The block destroys the dialog, together with the input frame it owns, before the list is
        // read again.
        vcl::TForm form(nullptr);
        form.SetCaption("Редактор поля. Ввод/Редактирование поля");
        auto* input = new Tfr_inputfield(&form);
        input->SetRemoteServer(server_);
        input->KindCode = KindCode;
        // Prepare runs its queries at once, so the server and the kind code have to be in place
        // before it.
        input->Prepare();
        form.ShowModal();
    }
    // The list is reread even after a cancel, because the dialog's result is not looked at.
    RefreshDescriptions();
}

void Tfr_oldUserTable::AddReferenceField() {
    {
        vcl::TForm form(nullptr);
        form.SetCaption("Редактор поля. Ввод/Редактирование поля");
        auto* input = new Tfr_inputNewSprav(&form);
        input->SetRemoteServer(server_);
        input->KindCode = KindCode;
        input->Prepare();
        // Tfr_inputNewSprav sets no modal result on this form, so the result would not tell
        // whether a field was saved; the list is reread in any case.
        form.ShowModal();
    }
    RefreshDescriptions();
}

} // namespace formsmith
