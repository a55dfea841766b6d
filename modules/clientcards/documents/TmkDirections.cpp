// Directions ready for closing: the check after a save, the panel, its frame and list.

#include "modules/clientcards/documents/TmkDirections.h"

#include "common/foundation/JetApi.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Drops each brace wherever it stands: "{A1-B2}" becomes "A1-B2", and a text without braces comes
// back unchanged.
std::string WithoutBraces(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '{' && c != '}') out += c;
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TmkDirections

TmkDirections::TmkDirections(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkDirections");
    LoadProviderName = "clDirectsForClose";
    // The list serves for viewing within the panel, so its toolbar and edit buttons are hidden.
    RzToolbar1->SetVisible(false);
    SetShowEditButtons(false);
    // Within this constructor the call reaches this class's own SetupGrid; during the base
    // constructor a virtual call could not have got here.
    SetupGrid();
}

void TmkDirections::SetupGrid() {
    // Columns are added only to an empty grid, so calling this again does not double them. The
    // inherited setup runs either way, after the columns exist.
    if (DBGridEh1->ColumnCount() == 0) {
        struct Col {
            const char* field;
            const char* title;
            int width;
            bool sorts;
        };
        for (const Col& c : {Col{"dt_naprav", "Дата и время создания направления", 80, true},
                             Col{"name_kind_naprav", "Тема", 200, false},
                             Col{"open_doctor_name", "Врач инициатор", 120, true},
                             Col{"txt_comments", "Комментарий", 180, false},
                             Col{"open_operator_name", "Автор", 80, true}, Col{"docum_Code", "Документ", 80, true}}) {
            auto& column = DBGridEh1->AddColumn(c.field);
            column.SetTitleCaption(c.title);
            column.SetWidth(c.width);
            column.SetTitleButton(c.sorts);
        }
    }
    common::Tfr_listSystemModuls::SetupGrid();
}

// Builds the batch from the current GlDocumCode, so the code has to be set before the list is
// refreshed. Clearing first keeps a second load from appending to the previous batch.
void TmkDirections::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @gl_docum_code uniqueidentifier;");
    LoadSQL.Add("set @gl_docum_code=" + TmySQL_Work::Quoted(GlDocumCode) + ";");
    LoadSQL.Add("exec dbo.prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_client @gl_docum_Code;");
}

// ---------------------------------------------------------------------------------------------------
// Tfr_DirectsForClose

Tfr_DirectsForClose::Tfr_DirectsForClose(vcl::TWinControl* owner)
    : vcl::TFrame(owner), data_(std::make_unique<data::TDataSource>()),
      doctors_(std::make_unique<data::TDataSource>()) {
    SetName("fr_DirectsForClose");
    SetBounds(0, 0, 600, 360);
    auto* top = new vcl::TRzPanel(this);
    top->SetParent(this);
    top->SetHeight(36);
    top->SetAlign(vcl::alTop);
    RzLabel1 = new vcl::TRzLabel(top);
    RzLabel1->SetParent(top);
    RzLabel1->SetBounds(8, 10, 200, 15);
    RzLabel1->SetCaption("Врач, закрывающий направления:");
    lcDoctor = new vcl::TcxDBLookupComboBox(top);
    lcDoctor->SetParent(top);
    lcDoctor->SetBounds(210, 6, 300, 21);
    // The two sources have no dataset yet; TmkDirectionsForm::LoadData attaches them. The chosen
    // doctor's IDDoctor is written to idDoctor of the data row, where DoOk picks it up.
    lcDoctor->SetDataSource(data_.get());
    lcDoctor->SetDataField("idDoctor");
    lcDoctor->SetListSource(doctors_.get());
    lcDoctor->SetKeyField("IDDoctor");
    lcDoctor->SetListField("NameDoc");
    List = new TmkDirections(this);
    List->SetParent(this);
    List->SetAlign(vcl::alClient);
}

Tfr_DirectsForClose::~Tfr_DirectsForClose() {
    // Runs while the two data sources still exist, since members are released after the body; the
    // doctor editor points at both.
    Destroying();
}

// ---------------------------------------------------------------------------------------------------
// TmkDirectionsForm

TmkDirectionsForm::TmkDirectionsForm(vcl::TWinControl* owner)
    : common::TmkS_CustomFormPanel(owner), doctorsList_(std::make_unique<data::TClientDataSet>()),
      directsData_(std::make_unique<data::TClientDataSet>()) {
    SetCaption("Активные направления к закрытию");
    SetShowButtons(true);
    // The frame is owned by the panel's inner form, while the two workers below are owned by the
    // panel itself.
    DirectsFrame = new Tfr_DirectsForClose(Form());
    DirectsFrame->SetParent(Form());
    DirectsFrame->SetAlign(vcl::alClient);
    sqlWork_ = new TmySQL_Work(this);
    webLink_ = new common::Tmknew_WebLink(this);
}

TmkDirectionsForm::~TmkDirectionsForm() = default;

// The code is kept in three places: LoadData uses the panel's copy for its own query, and the list
// builds its batch from its copy. Setting it through this method keeps them equal.
void TmkDirectionsForm::SetGlDocumCode(const std::string& code) {
    glDocumCode_ = code;
    DirectsFrame->GlDocumCode = code;
    DirectsFrame->List->GlDocumCode = code;
}

// The id has two uses: LoadData passes it as the doctor when it asks for the data row, and DoOk
// sends it as the operator.
void TmkDirectionsForm::SetOperator(int id) {
    idOperator_ = id;
}

void TmkDirectionsForm::LoadData() {
    auto& list = *DirectsFrame->List;
    // The list borrows the connection of the panel's worker, so SqlWork must have its server
    // before LoadData is called.
    list.RemoteServer = sqlWork_->RemoteServer();
    list.RefreshData();
    // Errors are cleared before each query, so that ShowErrors reports that query alone and not an
    // earlier one.
    sqlWork_->Errors().Clear();
    sqlWork_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;",
                                            "set @idglobal_clinic=dbo.getClinicID();",
                                            "exec [dbo].[prsys_listSpActiveUsers] @idglobal_clinic;"}),
                        "cfgkjdf", *doctorsList_);
    sqlWork_->ShowErrors();
    DirectsFrame->dsListDoctors().SetDataSet(doctorsList_.get());
    sqlWork_->Errors().Clear();
    // The operator is passed as @idDoctor. The single batch declares its variables first, then
    // fills them, then calls the procedure.
    sqlWork_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_clinic uniqueidentifier;", "declare @idDoctor int;",
                                            "declare @gl_docum_code uniqueidentifier;",
                                            "set @idglobal_clinic=dbo.getClinicID();",
                                            "set @gl_docum_code=" + TmySQL_Work::Quoted(glDocumCode_) + ";",
                                            "set @idDoctor=" + std::to_string(idOperator_) + ";",
                                            "exec dbo.prsys_kiosk_direct_data @gl_docum_code,\t@idDoctor,\t"
                                            "@idglobal_Clinic;"}),
                        "cfgjhgjhgkjdf", *directsData_);
    sqlWork_->ShowErrors();
    DirectsFrame->dsmData().SetDataSet(directsData_.get());
}

void TmkDirectionsForm::DoOk() {
    auto& row = *directsData_;
    // A doctor just chosen may still be an unposted edit; posting completes the row before its
    // values are read.
    if (row.State() == data::TDataSetState::dsEdit || row.State() == data::TDataSetState::dsInsert) row.Post();
    // Gives an empty string for a closed dataset, a missing column and a null value alike, so a
    // failed load does not raise here. The direct FieldByName below is reached only when this
    // found a value.
    auto text = [&](const char* name) {
        data::TField* f = row.Active() ? row.FindField(name) : nullptr;
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    // a row without a chosen doctor sends 0
    const std::string doctor = text("IDDoctor").empty() ? "0" : std::to_string(row.FieldByName("IDDoctor").AsInteger());
    // Codes go as quoted strings and ids as plain numbers. Document {A1}, clinic {B2}, operator 7
    // and no doctor give {"gl-docum-code" : "A1","idglobal-clinic" : "B2","operator" : 7,"doctor"
    // : 0}.
    const std::string params = std::string("{\"gl-docum-code\" : \"") + WithoutBraces(text("gl_docum_code")) +
                               "\",\"idglobal-clinic\" : \"" + WithoutBraces(text("idglobal_Clinic")) +
                               "\",\"operator\" : " + std::to_string(idOperator_) + ",\"doctor\" : " + doctor + "}";
    webLink_->SetPath("/rpc");
    webLink_->Rpc().SetMethod("directions.close-active");
    // Each request gets a new id of its own.
    webLink_->Rpc().SetId(sqlWork_->NewGUID());
    webLink_->Rpc().SetParams(params);
    // The web link works over the same server as the panel's queries, and receives it before its
    // settings are loaded.
    webLink_->Worker().SetRemoteServer(sqlWork_->RemoteServer());
    webLink_->LoadSettings();
    // Building the request and posting it both run inside Quietly; the inherited DoOk stays
    // outside and follows as the last step.
    common::Quietly([&] { webLink_->PostJson(webLink_->Rpc().BuildRequest()); });
    common::TmkS_CustomFormPanel::DoOk();
}

// ---------------------------------------------------------------------------------------------------

bool CheckDirectionsForClose(TmySQL_Work& documentWork, const std::string& glDocumCode, int idOperator,
                             TmkDirectionsForm& panel) {
    data::TClientDataSet count;
    // The worker belongs to the document, so errors left from the save are cleared; otherwise they
    // would count as a failure of this check.
    documentWork.Errors().Clear();
    documentWork.OpenQuery(TmySQL_Work::Lines({"declare @gl_docum_code uniqueidentifier;",
                                               "set @gl_docum_code=" + TmySQL_Work::Quoted(glDocumCode) + ";",
                                               "exec [dbo].[prsys_kiosk_direct_listDirectsReadyForCloseOfDocument_sql] "
                                               "@gl_docum_code;"}),
                           "fddfgh", count);
    // Stays false unless the query ran without errors, returned a row and its first column is
    // above zero: 3 shows the panel, 0 does not. The tests stand in this order so that the column
    // is read only from an open dataset with a row.
    bool ready = false;
    common::Quietly([&] {
        ready = documentWork.ErrorCount() == 0 && count.Active() && !count.IsEmpty() &&
                count.Fields()[0].AsInteger() > 0;
    });
    // Removes errors of the check itself, so that the document's later work with this worker does
    // not report them.
    documentWork.Errors().Clear();
    if (!ready) return false;
    // The code, the operator and the connection must all be in place before LoadData, which uses
    // each of them.
    panel.SetGlDocumCode(glDocumCode);
    panel.SetOperator(idOperator);
    panel.SetVisible(true);
    panel.SqlWork().SetRemoteServer(documentWork.RemoteServer());
    panel.LoadData();
    return true;
}

} // namespace clientcards
