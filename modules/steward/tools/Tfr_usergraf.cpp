#include "modules/steward/tools/Tfr_usergraf.h"

#include "common/entry/FrameMakers.h"

#include "com/ClassRegistry.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

#include <exception>

namespace steward {

namespace {

com::DispatchPtr Obj(const rtl::Variant& v) {
    return std::dynamic_pointer_cast<com::IDispatchObject>(v.AsDispatch());
}

std::string Literal(rtl::TDateTime t) {
    return rtl::QuotedStr(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", t));
}

// A date edit's day with a time edit's time of day.
rtl::TDateTime Joined(const vcl::TDateTimePicker& date, const vcl::TDateTimePicker& time) {
    const double day = static_cast<double>(static_cast<long long>(date.Date().Value()));
    const double t = time.Time().Value();
    return rtl::TDateTime(day + (t - static_cast<double>(static_cast<long long>(t))));
}

} // namespace

Tfr_usergraf::Tfr_usergraf(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_usergraf.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
    rbActive = vcl::FindAs<vcl::TRadioButton>(*this, "rbActive");
    rbShifts = vcl::FindAs<vcl::TRadioButton>(*this, "rbShifts");
    rbSessions = vcl::FindAs<vcl::TRadioButton>(*this, "rbSessions");
    gbRange = vcl::FindAs<vcl::TGroupBox>(*this, "gbRange");
    deBegin = vcl::FindAs<vcl::TDateTimePicker>(*this, "deBegin");
    teBegin = vcl::FindAs<vcl::TDateTimePicker>(*this, "teBegin");
    deEnd = vcl::FindAs<vcl::TDateTimePicker>(*this, "deEnd");
    teEnd = vcl::FindAs<vcl::TDateTimePicker>(*this, "teEnd");
    cxButton1 = vcl::FindAs<vcl::TButton>(*this, "cxButton1");
    cxButton2 = vcl::FindAs<vcl::TButton>(*this, "cxButton2");
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    clSPR = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clSPR")->DataSet();
    for (auto* rb : {rbActive, rbShifts, rbSessions}) rb->OnClick = [this](vcl::TObject*) { RadioClicked(); };
    cxButton1->OnClick = [this](vcl::TObject*) { LoadRange(); };
    cxButton2->OnClick = [this](vcl::TObject*) { ExportToExcel(); };
}

void Tfr_usergraf::SetupColumns(Columns set) {
    struct C {
        const char* caption;
        const char* field;
        int width;
    };
    static const C shifts[] = {{"Пользователь", "NameDoc", 250}, {"Дата начала", "dtwbegin", 150},
                               {"Дата окончания", "dtwend", 150}};
    static const C sessions[] = {{"Пользователь", "NameDoc", 250}, {"IP", "ip", 150}, {"Дата начала", "dtbegin", 150},
                                 {"Дата окончания", "dtend", 150}};
    Grid->ClearColumns();
    auto add = [this](const C& c) {
        auto& column = Grid->AddColumn(c.field);
        column.SetTitleCaption(c.caption);
        column.SetWidth(c.width);
    };
    if (set == Columns::Shifts)
        for (const C& c : shifts) add(c);
    else
        for (const C& c : sessions) add(c);
}

void Tfr_usergraf::Open(const std::string& sql) {
    clSPR->Close();
    clSPR->SetRemoteServer(RemoteServer);
    clSPR->SetProviderName("dsclSPR");
    clSPR->SetCommandText(sql);
    clSPR->Open();
}

void Tfr_usergraf::LoadActiveShifts() {
    Open("SELECT * FROM vv_aa_usersmens WHERE dtwend is NULL");
}

void Tfr_usergraf::RadioClicked() {
    if (rbActive->Checked()) {
        gbRange->SetEnabled(false);
        SetupColumns(Columns::Shifts);
        LoadActiveShifts();
    } else {
        gbRange->SetEnabled(true); // nothing loaded until "Смотреть"
    }
}

std::string Tfr_usergraf::RangeSQL(Columns set, rtl::TDateTime begin, rtl::TDateTime end) {
    const bool shifts = set == Columns::Shifts;
    const std::string view = shifts ? "vv_aa_usersmens" : "vv_aa_sessions";
    const std::string b = shifts ? "dtwbegin" : "dtbegin";
    const std::string e = shifts ? "dtwend" : "dtend";
    const std::string B = Literal(begin), E = Literal(end);
    return "SELECT * FROM " + view + " WHERE ((" + b + " >= " + B + " AND " + b + " <= " + E + " AND (" + e +
           " IS NULL OR " + e + " > " + B + ")) OR (" + b + " < " + B + " AND (" + e + " IS NULL OR " + e +
           " >= " + B + "))) ORDER BY NAMEDOC, " + rtl::UpperCase(b);
}

void Tfr_usergraf::LoadRange() {
    const Columns set = rbShifts->Checked() ? Columns::Shifts : Columns::Sessions;
    SetupColumns(set);
    const rtl::TDateTime begin = Joined(*deBegin, *teBegin);
    const rtl::TDateTime end = Joined(*deEnd, *teEnd);
    if (begin.Value() > end.Value()) {
        vcl::MessageDlg("Дата окончания диапазона не может быть меньше даты начала!", vcl::mtError, vcl::mbOK);
        return;
    }
    Open(RangeSQL(set, begin, end));
}

void Tfr_usergraf::ExportToExcel() {
    com::DispatchPtr excel;
    try {
        excel = com::CreateOleObject("Excel.Application");
    } catch (const std::exception&) {
        excel.reset();
    }
    if (!excel) {
        vcl::MessageDlg("Ошибка приложения, Excel не найден", vcl::mtError, vcl::mbOK);
        return;
    }
    Obj(excel->Get("Workbooks"))->Call("Add");
    auto sheet = Obj(excel->Get("ActiveSheet"));
    for (int c = 0; c < Grid->ColumnCount(); ++c)
        Obj(sheet->Get("Cells", {1, c + 1}))->Put("Value", Grid->Columns(c).TitleCaption());
    if (clSPR->Active()) {
        int row = 1;
        for (clSPR->First(); !clSPR->Eof(); clSPR->Next()) {
            ++row;
            for (int c = 0; c < Grid->ColumnCount(); ++c) {
                const data::TField* field = clSPR->FindField(Grid->Columns(c).FieldName());
                Obj(sheet->Get("Cells", {row, c + 1}))->Put("Value", field ? field->AsVariant() : rtl::Variant());
            }
        }
    }
    excel->Put("Visible", true);
}

void RegisterUserShifts() {
    common::RegisterFrameMaker("steward", "Tfr_usergraf", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* f = new Tfr_usergraf(&parent);
        f->RemoteServer = c.Server;
        f->LoadActiveShifts();
        return static_cast<vcl::TControl*>(f);
    });
}

namespace {
const bool usergrafRegistered = [] {
    RegisterUserShifts();
    return true;
}();
} // namespace

} // namespace steward
