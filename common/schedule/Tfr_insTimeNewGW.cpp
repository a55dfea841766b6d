/*
 * Turns the controls of an input frame into one T-SQL batch that calls a stored procedure to
 * insert a doctor's working time. The constructor reads the form, binds the category look-up to
 * two in-memory datasets and wires the events: clCategories holds the choices, clEditSet the one
 * chosen id. The host gives the server through SetRemoteServer before anything that queries, and
 * fills the plain fields IdDoctor, IdGlobalClinic and MonthDate, which Save reads. A completed
 * Save and a Cancel both end in CloseFrame, which closes the frame through Panel.
 */
#include "common/schedule/Tfr_insTimeNewGW.h"

#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"
#include "common/schedule/Tfr_grafwork.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

std::string Quoted(const std::string& text) {
    return rtl::QuotedStr(text);
}

// Has to run before CreateDataSet, which builds the in-memory dataset from the field definitions
// collected here.
void MakeTextField(data::TClientDataSet& ds, const std::string& name) {
    ds.FieldDefs().Add(name, data::TFieldType::ftString, 150);
}

} // namespace

// ---- the panel

TmkS_panelEditTime::TmkS_panelEditTime(vcl::TWinControl* owner, Tfr_grafwork& editor)
    : TmkS_CustomFormPanel(owner), editor_(editor) {}

// The two steps have separate try blocks so that an rtl::Exception in the inherited close cannot
// keep the editor from being told through CloseAddTime. Neither exception reaches the click
// handler that started the close.
void TmkS_panelEditTime::ClosePanel() {
    try {
        TmkS_CustomFormPanel::ClosePanel();
    } catch (const rtl::Exception&) {
    }
    try {
        editor_.CloseAddTime();
    } catch (const rtl::Exception&) {
    }
}

// ---- the frame

Tfr_insTimeNewGW::Tfr_insTimeNewGW(vcl::TComponent* owner) : vcl::TFrame(owner) {
    // The form file comes first: the FindAs calls below look up by name the components it creates.
    vcl::ReadFormFile(*this, "Tfr_insTimeNewGW.vfm");
    using vcl::FindAs;
    teBegin = FindAs<vcl::TcxTimeEdit>(*this, "teBegin");
    teEnd = FindAs<vcl::TcxTimeEdit>(*this, "teEnd");
    rbDate = FindAs<vcl::TRadioButton>(*this, "rbDate");
    rbEven = FindAs<vcl::TRadioButton>(*this, "rbEven");
    rbOdd = FindAs<vcl::TRadioButton>(*this, "rbOdd");
    rbWeekDays = FindAs<vcl::TRadioButton>(*this, "rbWeekDays");
    deDate = FindAs<vcl::TcxDateEdit>(*this, "deDate");
    gbWeekDays = FindAs<vcl::TGroupBox>(*this, "gbWeekDays");
    // Index 0 is cbD1 and index 6 is cbD7, so Save reads cbDays[d - 1] for the parameter @is_D of
    // day d.
    for (int i = 0; i < 7; ++i) cbDays[i] = FindAs<vcl::TCheckBox>(*this, "cbD" + std::to_string(i + 1));
    lcCategory = FindAs<vcl::TcxDBLookupComboBox>(*this, "lcCategory");
    lbHint = FindAs<vcl::TLabel>(*this, "lbHint");
    btnSave = FindAs<vcl::TRzButton>(*this, "btnSave");
    btnCancel = FindAs<vcl::TRzButton>(*this, "btnCancel");
    // The two dataset pointers refer to sets that live inside components of the form, so this
    // class must not delete them.
    clCategories = &FindAs<vcl::TClientDataSetComponent>(*this, "clCategories")->DataSet();
    clEditSet = &FindAs<vcl::TClientDataSetComponent>(*this, "clEditSet")->DataSet();

    // The host is sized from the frame while the frame still has its designed size. Once SetAlign
    // below makes it fill the client area, its size follows the host instead.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(Width() + 10);
        form->SetHeight(Height() + 20);
        form->SetPosition(vcl::poMainFormCenter);
    } else if (owner && owner->ClassName() == "TmkS_CustomFormPanel") {
        auto* panel = static_cast<vcl::TControl*>(static_cast<TmkS_CustomFormPanel*>(owner));
        panel->SetWidth(Width() + 10);
        panel->SetHeight(Height() + 20);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    deDate->SetDate(rtl::Now());
    MakeTextField(*clCategories, "idCategorRsp");
    MakeTextField(*clCategories, "NameCategorRsp");
    clCategories->CreateDataSet();
    MakeTextField(*clEditSet, "idCategorRsp");
    clEditSet->CreateDataSet();
    // The look-up shows NameCategorRsp from the list set and stores the matching idCategorRsp in
    // the edit set's row, where Save picks it up.
    auto& edit = FindAs<vcl::TDataSourceComponent>(*this, "dsclEditSet")->Source();
    auto& list = FindAs<vcl::TDataSourceComponent>(*this, "dsclCategories")->Source();
    lcCategory->SetDataSource(&edit);
    lcCategory->SetDataField("idCategorRsp");
    lcCategory->SetListSource(&list);
    lcCategory->SetKeyField("idCategorRsp");
    lcCategory->SetListField("NameCategorRsp");
    lcCategory->OnKeyUp = [this](vcl::TObject* s, int& k, vcl::TShiftState sh) { CategoryKeyUp(s, k, sh); };
    SQLWork = new TmySQL_Work(this);
    Operator = new TOperator(this);
    // The handlers are in place before the default mode is checked, and RadioChanged is then
    // called directly, so the enabled states are right whether or not setting Checked raises a
    // click.
    for (auto* rb : {rbDate, rbEven, rbOdd, rbWeekDays}) rb->OnClick = [this](vcl::TObject*) { RadioChanged(); };
    rbWeekDays->SetChecked(true);
    RadioChanged();
    btnSave->OnClick = [this](vcl::TObject*) { Save(); };
    btnCancel->OnClick = [this](vcl::TObject*) { Cancel(); };
}

Tfr_insTimeNewGW::~Tfr_insTimeNewGW() {
    Destroying();
}

// Keeps the server for OpenCategoriesBook, which hands it to the library, and passes it on to both
// helpers, which hold their own reference.
void Tfr_insTimeNewGW::SetRemoteServer(remote::TCustomRemoteServer* server) {
    remoteServer_ = server;
    SQLWork->SetRemoteServer(server);
    Operator->SetRemoteServer(server);
}

// For even or odd days both inputs are disabled. A disabled deDate still matters, because Save
// takes the day part of the begin and end values from it in all modes.
void Tfr_insTimeNewGW::RadioChanged() {
    deDate->SetEnabled(rbDate->Checked());
    gbWeekDays->SetEnabled(rbWeekDays->Checked());
}

void Tfr_insTimeNewGW::LoadCategories() {
    data::TClientDataSet rows;
    SQLWork->OpenQuery("select * from cfg_CategorRSP\r\norder by [NameCategorRSP]", "dsclrSwdefs", rows);
    // Emptied before the check, so a query that returned no open dataset leaves an empty list and
    // not the old one.
    clCategories->EmptyDataSet();
    if (!rows.Active()) return;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        clCategories->Append();
        clCategories->FieldByName("idCategorRsp").SetAsString(rows.FieldByName("idCategorRSP").AsString());
        clCategories->FieldByName("NameCategorRsp").SetAsString(rows.FieldByName("NameCategorRSP").AsString());
        clCategories->Post();
    }
}

// Replaces whatever the edit set held. An empty id leaves the field null, and that is the state
// Save refuses as "no category chosen".
void Tfr_insTimeNewGW::SetCategory(const std::string& id) {
    clEditSet->EmptyDataSet();
    clEditSet->Append();
    if (!id.empty()) clEditSet->FieldByName("idCategorRsp").SetAsString(id);
    clEditSet->Post();
}

// Does nothing without a Panel. The editor may release the frame as a result of this call, so
// callers make it their last step.
void Tfr_insTimeNewGW::CloseFrame() {
    try {
        if (Panel) Panel->ClosePanel();
    } catch (const rtl::Exception&) {
    }
}

void Tfr_insTimeNewGW::Save() {
    lbHint->SetCaption("");
    // A choice just made in the look-up may still sit in the edit buffer; posting it makes the
    // field below show what the user sees.
    if (clEditSet->State() == data::TDataSetState::dsEdit || clEditSet->State() == data::TDataSetState::dsInsert)
        clEditSet->Post();
    auto& category = clEditSet->FieldByName("idCategorRsp");
    // Without a category the look-up turns red and the frame stays open with nothing sent.
    if (clEditSet->IsEmpty() || category.IsNull()) {
        lcCategory->SetColor(vcl::clRed);
        return;
    }
    IdCategorRSP = category.AsString();
    // Times are fractions of a day. From 20:00 to 08:00 gives 0.833 and 0.333, so nextDay is true
    // and the end gets one day added. Equal times count as next day too: 08:00 to 08:00 is 24
    // hours.
    const double beginTime = rtl::TimeOf(teBegin->Time()).Value();
    const double endTime = rtl::TimeOf(teEnd->Time()).Value();
    const bool nextDay = beginTime >= endTime;
    if (nextDay && vcl::MessageDlg("Внимание! Время окончание переходит на следующие сутки!!! Продолжить?",
                                   vcl::mtWarning, vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    const rtl::TDateTime day = rtl::DateOf(deDate->Date());
    const rtl::TDateTime begin(day.Value() + beginTime);
    const rtl::TDateTime end(day.Value() + (nextDay ? 1.0 : 0.0) + endTime);
    // Seconds are fixed at zero, so values go out in whole minutes ("nn" is minutes). SQL Server
    // reads the yyyymmdd form the same way under any language setting.
    const std::string b = Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:00.000", begin));
    const std::string e = Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:00.000", end));
    const std::string clinic = Quoted(IdGlobalClinic), doctor = std::to_string(IdDoctor);
    const std::string category_ = Quoted(IdCategorRSP);
    std::string sql;
    if (rbDate->Checked()) {
        sql = "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @IDDoctor int;\r\ndeclare @DTBeg datetime;\r\n"
              "declare @DTEnd datetime;\r\ndeclare @KindPriema int;\r\ndeclare @id_kategors uniqueidentifier;\r\n"
              "declare @id_CategorRSP uniqueidentifier;\r\nset @idglobal_Clinic=" + clinic + ";\r\n" +
              "set @IDDoctor=" + doctor + ";\r\nset @DTBeg=" + b + ";\r\nset @DTEnd=" + e + ";\r\n" +
              "set @KindPriema=0;\r\nset @id_kategors=NULL;\r\nset @id_CategorRSP=" + category_ + ";\r\n" +
              "exec dbo.repl_pr_ins_NewDayInGRafikWork @idglobal_Clinic,@IDDoctor, @DTBeg,@DTEnd,@KindPriema,"
              "@id_kategors, @id_CategorRSP;\r\n";
    } else {
        // Both repeating modes share this branch. The batch declares only what the chosen
        // procedure takes: @CHETNOST for even or odd, @is_D1 to @is_D7 for weekdays.
        const bool weekDays = rbWeekDays->Checked();
        sql = "declare @idglobal_Clinic uniqueidentifier;\r\ndeclare @IDDoctor int;\r\ndeclare @MESDATA datetime;\r\n";
        if (!weekDays) sql += "declare @CHETNOST int;\r\n";
        sql += "declare @dtbeg_time datetime;\r\ndeclare @dtend_time datetime;\r\n";
        if (weekDays)
            for (int d = 1; d <= 7; ++d) sql += "declare @is_D" + std::to_string(d) + " bit;\r\n";
        // The month to fill comes from MonthDate, not from the date edit.
        sql += "declare @KindPriema int;\r\ndeclare @id_kategors uniqueidentifier;\r\n"
               "declare @id_CategorRSP uniqueidentifier;\r\nset @idglobal_Clinic=" + clinic + ";\r\n" +
               "set @IDDoctor=" + doctor + ";\r\nset @MESDATA=" +
               Quoted(rtl::FormatDateTime("yyyymmdd hh:nn", MonthDate)) + ";\r\n";
        // 2 stands for even days and 1 for odd ones.
        if (!weekDays) sql += std::string("set @CHETNOST=") + (rbEven->Checked() ? "2" : "1") + ";\r\n";
        sql += "set @dtbeg_time=" + b + ";\r\nset @dtend_time=" + e + ";\r\n";
        // With Monday and Wednesday ticked, @is_D1 and @is_D3 are set to 1 and the other five to
        // 0.
        if (weekDays)
            for (int d = 1; d <= 7; ++d)
                sql += "set @is_D" + std::to_string(d) + "=" + (cbDays[d - 1]->Checked() ? "1" : "0") + ";\r\n";
        sql += "set @KindPriema=0;\r\nset @id_kategors=NULL;\r\nset @id_CategorRSP=" + category_ + ";\r\n";
        // Arguments are passed by position, so their order here has to stay that of the
        // procedure's parameters.
        if (weekDays)
            sql += "exec dbo.repl_pr_ins_DaysOfWeek_InGRafikWork @idglobal_Clinic, @IDDoctor,@MESDATA,@dtbeg_time,"
                   "@dtend_time, @is_D1,@is_D2,@is_D3,@is_D4,@is_D5,@is_D6,@is_D7,@KindPriema,@id_kategors,"
                   "@id_CategorRSP;\r\n";
        else
            sql += "exec dbo.repl_pr_ins_ChetnostDayInGRafikWork @idglobal_Clinic, @IDDoctor, @MESDATA,@CHETNOST,"
                   "@dtbeg_time,@dtend_time,@KindPriema,@id_kategors,@id_CategorRSP;\r\n";
    }
    // Database errors are shown to the user, and the frame closes afterwards in either case.
    SQLWork->ExecSQL(sql);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    CloseFrame();
}

void Tfr_insTimeNewGW::Cancel() {
    CloseFrame();
}

void Tfr_insTimeNewGW::CategoryKeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    if (Key == vcl::VK_F3) OpenCategoriesBook();
}

// Returns quietly when the library or its function cannot be had. The user id is fetched inside
// the try block, so a failure there is shown in the same message as one from the book itself.
void Tfr_insTimeNewGW::OpenCategoriesBook() {
    auto lib = TModuleLibrary::Open("refbooks", false);
    if (!lib) return;
    auto f = lib->Function<TLoadSpravN_User>("LoadSpravN_User", false);
    if (!f) return;
    try {
        const int user = Operator->GetUserIDInClinic();
        f(vcl::Application->Handle(), "cfg_CategorRSP", false, remoteServer_, user);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Exception error: " + e.Message());
    }
}

} // namespace common
