#include "modules/steward/settings/SafeSettings.h"

#include "modules/steward/settings/SettingsLists.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

Tfr_EditFixRestNal::Tfr_EditFixRestNal(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditFixRestNal.vfm");
}

void Tfr_EditFixRestNal::SetDataSource(data::TDataSource* source) {
    vcl::FindAs<vcl::TcxDBDateEdit>(*this, "ed_dtRestNalBegin")->SetDataSource(source);
    vcl::FindAs<vcl::TcxDBTextEdit>(*this, "ed_SumRestNalBeg")->SetDataSource(source);
}

TmkSeifFixRests::TmkSeifFixRests(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    LoadProviderName = "clSeifFixRests";
    EditProviderName = "clEdSeifFixRest";
    Editor = new Tfr_EditFixRestNal(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    SetEditPanelSize(Editor->Width(), Editor->Height());
    Editor->SetAlign(vcl::alClient);
    SetFixedColumns(*DBGridEh1, {{"dtRestNalBegin", "Дата остатка", 80},
                                 {"SumRestNalBeg", "Сумма фиксированного остатка на начало дня", 180},
                                 {"dtRecord", "Дата изменения записи", 80}});
}

TmkSeifFixRests::~TmkSeifFixRests() {
    Editor->SetDataSource(nullptr);
}

void TmkSeifFixRests::LoadData() {
    LoadSQL.SetText(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                        "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                        "exec dbo.prsys_admin_fizRestOfSeif @idglobal_Clinic;"}));
    Tfr_listSystemModuls::LoadData();
}

void TmkSeifFixRests::PrepareEdit(const std::string& key) {
    TableName = "mkfm_svodSeifRestNalFix";
    KeyFieldName = "idRestNalBegin";
    EditSQL.SetText(TmySQL_Work::Lines({"declare @idkey uniqueidentifier;", "set @idkey=" + TmySQL_Work::Quoted(key) + ";",
                                        "exec dbo.prsys_admin_sel_mkfm_svodSeifRestNalFix @idkey;"}));
    Editor->SetDataSource(editSource_.get());
}

void TmkSeifFixRests::EditRecord(int mode) {
    SQLWork->SetRemoteServer(RemoteServer);
    auto bindWriter = [this] {
        SQLWork->TableName = "mkfm_svodSeifRestNalFix";
        SQLWork->SetDefaultDataSet(clEditData);
    };
    data::TDataSet* ds = CurrentDataSet();
    const bool hasRow = ds && ds->Active() && !ds->IsEmpty() && !ds->FieldByName("idRestNalBegin").IsNull();
    if (mode == 1) {
        const std::string key = SQLWork->NewGUID();
        PrepareEdit(key);
        Tfr_listSystemModuls::EditRecord(1);
        bindWriter();
        if (!clEditData->Active()) return;
        clEditData->Append();
        clEditData->FieldByName("idRestNalBegin").SetAsString(key);
        clEditData->FieldByName("idglobal_clinic").SetAsString(IdGlobalClinic);
        clEditData->FieldByName("dtRecord").SetAsDateTime(rtl::Date());
    } else if (mode == 2) {
        if (!hasRow) return;
        PrepareEdit(ds->FieldByName("idRestNalBegin").AsString());
        Tfr_listSystemModuls::EditRecord(2);
        bindWriter();
        if (!clEditData->Active() || clEditData->IsEmpty()) return;
        clEditData->Edit();
        clEditData->FieldByName("dtRecord").SetAsDateTime(rtl::Date());
    } else if (mode == 3) {
        if (!hasRow) return;
        if (vcl::MessageDlg("Вы действительно хотите удалить данные?", vcl::mtWarning, vcl::mbYes | vcl::mbNo) ==
            vcl::mrYes) {
            SQLWork->Errors().Clear();
            SQLWork->ExecSQL(TmySQL_Work::Lines({"declare @idRestNalBegin uniqueidentifier;",
                                                 "set @idRestNalBegin=" +
                                                     TmySQL_Work::Quoted(ds->FieldByName("idRestNalBegin").AsString()) + ";",
                                                 "exec dbo.prsys_admin_del_mkfm_svodSeifRestNalFix @idRestNalBegin;"}));
            if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
        }
        RefreshData();
    }
}

Tfr_SettingsSeif::Tfr_SettingsSeif(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_SettingsSeif.vfm");
    auto* panel = vcl::FindAs<vcl::TRzPanel>(*this, "pnList");
    Rests = new TmkSeifFixRests(panel);
    Rests->SetParent(panel);
    Rests->SetAlign(vcl::alClient);
}

void Tfr_SettingsSeif::LoadAll() {
    Rests->RemoteServer = RemoteServer;
    Rests->IdGlobalClinic = IdGlobalClinic;
    Rests->LoadData();
}

} // namespace steward
