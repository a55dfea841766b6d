// The input assistant of the documents' memos, its list of comment templates and the edit panel.

#include "common/documents/Tmk_CustomMediaTree.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {
// These names go to both the base list and its SQL worker in OpenTemplate. The key column is also
// read from the current row of the list, so the rows returned by the list procedure have to carry
// it.
const char* const kTable = "cfg_hh_doc_usercomments";
const char* const kKey = "id_usercomm";
} // namespace

// ---------------------------------------------------------------------------------------------------
// Tfr_EditUserComment

Tfr_EditUserComment::Tfr_EditUserComment(vcl::TWinControl* owner) : vcl::TFrame(owner) {
    // The form file has to be read first, because the two lookups below find the controls by name
    // among those it creates.
    vcl::ReadFormFile(*this, "Tfr_EditUserComment.vfm");
    cxDBMemo1 = vcl::FindAs<vcl::TcxDBMemo>(*this, "cxDBMemo1");
    dsMainData = vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsMainData");
}

// ---------------------------------------------------------------------------------------------------
// Tmk_ListComments

Tmk_ListComments::Tmk_ListComments(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mk_ListComments");
    LoadProviderName = "clListComments";
    EditProviderName = "clEditUserComment";
    SetShowEditButtons(true);
    editPanel_ = new Tfr_EditUserComment(rzEditPanel);
    editPanel_->SetParent(rzEditPanel);
    editPanel_->SetAlign(vcl::alClient);
    // The edit area takes its size from the template panel, so the panel has to exist before this
    // call.
    SetEditPanelSize(editPanel_->Width(), editPanel_->Height());
    popup_ = new vcl::TPopupMenu(this);
    childItem_ = new vcl::TMenuItem(popup_);
    childItem_->SetCaption("Создать подчиненный узел");
    // Mode 4 takes the row that is current at the moment of the click as the parent of the new
    // template.
    childItem_->OnClick = [this](vcl::TObject*) { EditRecord(4); };
    popup_->Items()->Add(childItem_);
    DBGridEh1->SetPopupMenu(popup_);
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { InsertSelectedTemplate(); };
    SetupGrid();
}

Tmk_ListComments::~Tmk_ListComments() {
    // The handler captures this, so it is dropped before the base is torn down; a late double
    // click could otherwise reach members that no longer exist.
    DBGridEh1->OnDblClick = nullptr;
}

// The class name is stored as the caller gives it and is not read from the memo.
// InsertSelectedTemplate tests this name as well as the real type of the control.
void Tmk_ListComments::SetTarget(vcl::TControl* memo, const std::string& className) {
    target_ = memo;
    targetClass_ = className;
}

void Tmk_ListComments::SetupGrid() {
    // The columns are added only to a grid that has none, so a repeated call does not double them.
    // The base setup runs last and finds them in place.
    if (DBGridEh1->ColumnCount() == 0) {
        auto& text = DBGridEh1->AddColumn("valKratko");
        text.SetTitleCaption("Значение для вставки");
        text.SetWidth(180);
        auto& details = DBGridEh1->AddColumn("isHaveDetails");
        details.SetTitleCaption("Детали");
        details.SetWidth(80);
        // This column keeps its 80 pixels while the grid stretches the others, so the template
        // text takes the remaining width.
        details.SetAutoFitColWidth(false);
        DBGridEh1->SetAutoFitColWidths(true);
    }
    Tfr_listSystemModuls::SetupGrid();
}

void Tmk_ListComments::LoadData() {
    // The batch is built anew on each load. A change of DocCode or FieldName therefore takes
    // effect at the next LoadData, not at the assignment.
    LoadSQL.Clear();
    LoadSQL.Add("declare @hh_doc_Code nvarchar(50);");
    LoadSQL.Add("declare @FldName nvarchar(150);");
    LoadSQL.Add("set @hh_doc_Code=" + TmySQL_Work::QuotedN(DocCode) + ";");
    LoadSQL.Add("set @FldName=" + TmySQL_Work::QuotedN(FieldName) + ";");
    LoadSQL.Add("exec dbo.prsys_multi_SeeVariantsValuesOfField @hh_doc_Code,@FldName;");
    Tfr_listSystemModuls::LoadData();
}

// Prepares both sides of an edit, the table and key for saving and the select batch for reading,
// and binds the memo to clEditData. EditRecord calls it before the base's EditRecord, which works
// from these settings.
void Tmk_ListComments::OpenTemplate(const std::string& key) {
    TableName = kTable;
    KeyFieldName = kKey;
    SQLWork->TableName = kTable;
    SQLWork->SetDefaultDataSet(clEditData);
    EditSQL.Clear();
    EditSQL.Add("declare @idkey uniqueidentifier;");
    EditSQL.Add("set @idkey=" + TmySQL_Work::Quoted(key) + ";");
    EditSQL.Add("exec dbo.prsys_sel_cfg_hh_doc_usercomments @idkey;");
    editPanel_->dsMainData->Source().SetDataSet(clEditData);
    editPanel_->cxDBMemo1->SetDataSource(&editPanel_->dsMainData->Source());
}

void Tmk_ListComments::EditRecord(int mode) {
    // An empty result stands for "no row": a closed or empty list leaves the key untouched. Modes
    // 2 and 3 stop on it, while mode 4 goes on without a parent.
    auto selectedKey = [this] {
        std::string key;
        common::Quietly([&] {
            if (clLoadData->Active() && !clLoadData->IsEmpty()) key = clLoadData->FieldByName(kKey).AsString();
        });
        return key;
    };
    if (mode == 1 || mode == 4) {
        // The parent is read before the edit starts. With the row K selected, mode 4 stores K in
        // id_usercomm_p; on an empty list it leaves that field unset and the result equals mode 1.
        const std::string parent = mode == 4 ? selectedKey() : std::string();
        SQLWork->SetRemoteServer(RemoteServer);
        // The key is made in advance because the same value goes into the select batch and into
        // the key field of the inserted row.
        const std::string key = SQLWork->NewGUID();
        OpenTemplate(key);
        // The base receives mode 1 for a child too; the two modes differ only in the parent key
        // written below.
        Tfr_listSystemModuls::EditRecord(1);
        if (!clEditData->Active()) return;
        clEditData->Insert();
        clEditData->FieldByName(kKey).SetAsString(key);
        // These are the same two values that LoadData passes to the list procedure, so the new
        // template is filed under the current document kind and field.
        clEditData->FieldByName("hh_doc_code").SetAsString(DocCode);
        clEditData->FieldByName("FieldNameParent").SetAsString(FieldName);
        if (!parent.empty()) clEditData->FieldByName("id_usercomm_p").SetAsString(parent);
    } else if (mode == 2) {
        const std::string key = selectedKey();
        if (key.empty()) return;
        OpenTemplate(key);
        Tfr_listSystemModuls::EditRecord(2);
        if (clEditData->Active() && !clEditData->IsEmpty()) clEditData->Edit();
    } else if (mode == 3) {
        const std::string key = selectedKey();
        if (key.empty()) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) !=
            vcl::mrYes)
            return;
        SQLWork->SetRemoteServer(RemoteServer);
        // Old errors are cleared so that the count below speaks of this deletion alone.
        SQLWork->Errors().Clear();
        SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @id_usercomm uniqueidentifier;",
                                             "set @id_usercomm=" + TmySQL_Work::Quoted(key) + ";",
                                             "exec dbo.prsys_dell_cfg_hh_doc_usercomments @id_usercomm;"}));
        if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        // The reload also runs after a failed deletion, so the list shows what the server really
        // holds.
        RefreshData();
    }
}

void Tmk_ListComments::InsertSelectedTemplate() {
    if (targetClass_ != "TRzDBMemo" && targetClass_ != "TcxDBMemo") return;
    // A null target gives a null memo here, so a double click before SetTarget does nothing.
    auto* memo = dynamic_cast<vcl::TDBMemo*>(target_);
    if (!memo || !memo->DataSource() || !memo->DataSource()->DataSet()) return;
    if (!clLoadData->Active() || clLoadData->IsEmpty()) return;
    const std::string text = clLoadData->FieldByName("ValueComm").AsString();
    data::TDataSet& ds = *memo->DataSource()->DataSet();
    // A field can be written only in edit or insert state. A dataset already in one of them is
    // left there, so a record being inserted stays an insert.
    if (ds.State() != data::TDataSetState::dsEdit && ds.State() != data::TDataSetState::dsInsert) ds.Edit();
    data::TField& field = ds.FieldByName(memo->DataField());
    // The text goes to the end of the field, whatever the caret position, and without a separator:
    // "abc" and "def" give "abcdef".
    field.SetAsString(field.AsString() + text);
}

// ---------------------------------------------------------------------------------------------------
// Tmk_CustomMediaTree

Tmk_CustomMediaTree::Tmk_CustomMediaTree(vcl::TWinControl* owner) : TmkS_CustomFormPanel(owner) {
    sqlWork_ = new TmySQL_Work(this);
    list_ = new Tmk_ListComments(Form());
    list_->SetParent(Form());
    list_->SetAlign(vcl::alClient);
}

// The SQL worker and the list were created with owners, which release them, so nothing is deleted
// here.
Tmk_CustomMediaTree::~Tmk_CustomMediaTree() = default;

// The name is kept here for the getter and in the list for its batch. Nothing is reloaded until
// LoadComments; SetDocCode works the same way.
void Tmk_CustomMediaTree::SetFieldName(const std::string& name) {
    fieldName_ = name;
    list_->FieldName = name;
}

void Tmk_CustomMediaTree::SetDocCode(const std::string& code) {
    docCode_ = code;
    list_->DocCode = code;
}

void Tmk_CustomMediaTree::LoadComments() {
    // The connection is copied at each load, so a server set on the worker after the constructor
    // is picked up here.
    list_->RemoteServer = sqlWork_->RemoteServer();
    list_->LoadData();
}

} // namespace common
