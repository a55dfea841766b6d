#include "modules/steward/settings/WhatsAppSettings.h"

#include "modules/steward/settings/SettingsLists.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/Tfr_mkCustomForm.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/TRegistry.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace steward {

using common::TmySQL_Work;

Tfr_EditWhatsAppShablone::Tfr_EditWhatsAppShablone(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_EditWhatsAppShablone.vfm");
}

void Tfr_EditWhatsAppShablone::SetDataSource(data::TDataSource* source) {
    vcl::FindAs<vcl::TRzDBMemo>(*this, "RzDBMemo1")->SetDataSource(source);
}

TmkWhatsAppShablones::TmkWhatsAppShablones(vcl::TWinControl* owner)
    : Tfr_listSystemModuls(owner), editSource_(std::make_unique<data::TDataSource>(clEditData)) {
    LoadProviderName = "clWhatsAppShablones";
    EditProviderName = "clEditWhatsAppShablone";
    LoadSQL.SetText("exec dbo.prsys_seeListWhatsAppShablones;");
    RzToolButton1->SetVisible(false);
    RzToolButton3->SetVisible(false);
    Editor = new Tfr_EditWhatsAppShablone(rzEditPanel);
    Editor->SetParent(rzEditPanel);
    rzEditPanel->SetWidth(Editor->Width());
    rzEditPanel->SetHeight(Editor->Height() + 50);
    Editor->SetAlign(vcl::alClient);
    SetFixedColumns(*DBGridEh1, {{"NameKindDo", "Код действия", 120}, {"txtWhatsAppShablone", "Текст шаблона", 250}});
}

TmkWhatsAppShablones::~TmkWhatsAppShablones() {
    Editor->SetDataSource(nullptr);
}

void TmkWhatsAppShablones::EditRecord(int mode) {
    if (mode != 2) return;
    const std::string key = CurrentText(*this, "idKindDo");
    if (key.empty()) return;
    EditSQL.Clear();
    TableName = "tmp_whatsShablones";
    KeyFieldName = "idKindDo";
    SQLWork->TableName = TableName;
    SQLWork->SetDefaultDataSet(clEditData);
    // the key is the row's integer, written as a number
    EditSQL.SetText(TmySQL_Work::Lines({"declare @idkey int;", "set @idkey=" + std::to_string(std::stoll(key)) + ";",
                                        "exec dbo.pr_sel_bykey_tmp_whatsShablones @idkey;"}));
    Editor->SetDataSource(editSource_.get());
    Tfr_listSystemModuls::EditRecord(2);
}

Tmk_panel_WhatsAppShablones::Tmk_panel_WhatsAppShablones(vcl::TWinControl* owner)
    : common::TmkS_CustomFormPanel(owner) {
    SetCaption("Шаблоны для WhatsApp сообщений ");
    List = new TmkWhatsAppShablones(Form());
    List->SetParent(Form());
    List->SetAlign(vcl::alClient);
}

Tfr_LK_Meesanges::Tfr_LK_Meesanges(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_LK_Meesanges.vfm");
    RzPanel1 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    tzBtnRegParlo = vcl::FindAs<vcl::TRzButton>(*this, "tzBtnRegParlo");
    SQLWork = new TmySQL_Work(this);
    Templates = new Tmk_panel_WhatsAppShablones(RzPanel1);
    Templates->SetVisible(false);
    Templates->SetPanelSize(600, 400);
    Templates->SetLeft(10);
    Templates->SetTop(50);
    RzButton2->OnClick = [this](vcl::TObject*) { RzButton2Click(); };
}

Tfr_LK_Meesanges::~Tfr_LK_Meesanges() {
    Destroying();
}

void Tfr_LK_Meesanges::RzButton2Click() {
    Templates->SetVisible(true);
    Templates->BringToFront();
}

std::string Tfr_LK_Meesanges::CabinetHost() {
    std::string host;
    try {
        os::TRegistry reg(os::HKEY_LOCAL_MACHINE);
        if (reg.OpenKeyReadOnly(kCabinetHostKey) && reg.ValueExists(kCabinetHostValue))
            host = rtl::Trim(reg.ReadString(kCabinetHostValue));
    } catch (const std::exception&) {
        host.clear();
    }
    return host.empty() ? kDefaultCabinetHost : host;
}

std::string Tfr_LK_Meesanges::CabinetAddress(const std::string& path) {
    return "https://" + CabinetHost() + path;
}

} // namespace steward
