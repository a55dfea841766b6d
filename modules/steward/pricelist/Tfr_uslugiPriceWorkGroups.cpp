// The group commands of the price list: the tree's menu and the group editor panel.

#include "modules/steward/pricelist/FloatingPanel.h"
#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"

#include "common/catalog/Tfr_EditGroupSVS.h"
#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/TvxDataTreeView.h"

#include "data/TClientDataSet.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <cctype>
#include <optional>
#include <string>

namespace steward {

using common::TmySQL_Work;

namespace {

// A percentage typed with a decimal comma or point, as the batch's literal with a point; nothing for
// a text that is not a number.
std::optional<std::string> PercentLiteral(const std::string& typed) {
    std::string text = rtl::Trim(typed);
    for (char& c : text)
        if (c == ',') c = '.';
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (used != text.size() || !(value > 0)) return std::nullopt;
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return std::nullopt;
    return text;
}

} // namespace

void Tfr_uslugiPriceWork::BuildGroupMenu() {
    pmGroups = vcl::FindAs<vcl::TPopupMenu>(*this, "pmGroups");
    const std::pair<const char*, std::function<void()>> items[] = {
        {"Добавить главную группу к списку услуг", [this] { AddMainGroup(); }},
        {"Добавить группу дочернюю", [this] { AddChildGroup(); }},
        {"Редактировать наименование/код/описание группы", [this] { EditGroup(); }},
        {"Обновить дерево", [this] { ReloadTree(); }},
        {"Удалить группу", [this] { DeleteGroup(); }},
        {"Закрыть все услуги выбранной группы", [this] { CloseOpenGroup(true); }},
        {"Открыть все услуги выбранной группы", [this] { CloseOpenGroup(false); }},
        {"Изменить цену услуг для группы", [this] { ChangeGroupPrice(); }},
    };
    for (const auto& [caption, run] : items)
        GroupMenuItem(caption)->OnClick = [run = run](vcl::TObject*) { run(); };
}

void Tfr_uslugiPriceWork::BuildGroupEditor() {
    using vcl::FindAs;
    pnGroupEditor = FindAs<vcl::TRzPanel>(*this, "pnGroupEditor");
    auto* body = FindAs<vcl::TRzPanel>(*this, "pnGroupEditorBody");
    GroupEditor = new common::Tfr_EditGroupSVS(body);
    GroupEditor->SetParent(body);
    GroupEditor->SetAlign(vcl::alClient);
    btnGroupOk = FindAs<vcl::TRzButton>(*this, "btnGroupOk");
    btnGroupOk->OnClick = [this](vcl::TObject*) { SaveGroup(); };
    btnGroupCancel = FindAs<vcl::TRzButton>(*this, "btnGroupCancel");
    btnGroupCancel->OnClick = [this](vcl::TObject*) { CancelGroup(); };
    const FloatingPanelChrome chrome =
        AddFloatingChrome(this, pnGroupEditor, "Редактирование группы", GripHides::OnDoubleClick);
    pnGroupEditorCaption = chrome.caption;
    pnGroupEditorGrip = chrome.grip;
}

void Tfr_uslugiPriceWork::ExecClipboard(const std::string& batch) {
    SQLWork->SetRemoteServer(server_);
    SQLWork->Errors().Clear();
    SQLWork->ExecSQL(batch);
    if (SQLWork->ErrorCount() > 0) {
        const std::string text = SQLWork->GetErrorText();
        common::Quietly([&] { vcl::Clipboard().SetAsText(text); });
        vcl::ShowMessage(text);
    }
}

void Tfr_uslugiPriceWork::ReloadTree() { GroupsTree->LoadTree(); }

void Tfr_uslugiPriceWork::AddMainGroup() {
    groupMode_ = 1;
    GroupEditor->edNameGroup->SetText("");
    GroupEditor->mmDescription->SetText("");
    GroupEditor->edCodeGroup->SetText("");
    pnGroupEditor->SetVisible(true);
    common::Quietly([&] { GroupEditor->SetFocus(); });
}

void Tfr_uslugiPriceWork::AddChildGroup() {
    AddMainGroup();
    groupMode_ = 2;
}

void Tfr_uslugiPriceWork::EditGroup() {
    editedGroup_ = GroupsTree->GetSelectedID();
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @idgroup int;");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add("set @idgroup=" + std::to_string(rtl::StrToIntDef(editedGroup_, -1)) + ";");
    sql.Add("select CodeServicesFull,NameServices,id_svc_services,DescrServices from repl_svc_services ");
    sql.Add("where idglobal_Clinic=@idglobal_Clinic ");
    sql.Add("and id_svc_services=@idgroup ;");
    data::TClientDataSet ds;
    SQLWork->SetRemoteServer(server_);
    SQLWork->OpenQuery(sql.Text(), "cdsdfcsd", ds);
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
    common::Quietly([&] {
        pnGroupEditor->SetVisible(true);
        groupMode_ = 3;
        GroupEditor->edNameGroup->SetText(ds.FieldByName("NameServices").AsString());
        GroupEditor->mmDescription->SetText(ds.FieldByName("DescrServices").AsString());
        GroupEditor->edCodeGroup->SetText(ds.FieldByName("CodeServicesFull").AsString());
    });
}

void Tfr_uslugiPriceWork::SaveGroup() {
    pnGroupEditor->SetVisible(false);
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @nameServ nvarchar(150);");
    sql.Add("declare @DiscrServ nvarchar(150);");
    const std::string name = "set @nameServ=" + TmySQL_Work::QuotedN(GroupEditor->edNameGroup->Text()) + ";";
    const std::string descr = "set @DiscrServ=" + TmySQL_Work::QuotedN(GroupEditor->mmDescription->Text()) + ";";
    switch (groupMode_) {
    case 1:
        sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
        sql.Add(name);
        sql.Add(descr);
        sql.Add("exec dbo.prsys_admin_services_AddNewMainGroupServices @idglobal_Clinic,@nameServ,@DiscrServ;");
        ExecClipboard(sql.Text());
        break;
    case 2:
        sql.Add("declare @id_parent_group int;");
        sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
        sql.Add(name);
        sql.Add(descr);
        sql.Add("set @id_parent_group=" + std::to_string(rtl::StrToIntDef(GroupsTree->GetSelectedID(), -1)) + ";");
        sql.Add("exec dbo.prsys_admin_services_AddNewDetailGroupServices @idglobal_Clinic,@nameServ,@DiscrServ,"
                "@id_parent_group;");
        ExecShow(sql.Text());
        break;
    case 3:
        sql.Add("declare @CodeGroup nvarchar(150);");
        sql.Add("declare @idgroup int;");
        sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
        sql.Add(name);
        sql.Add(descr);
        sql.Add("set @idgroup=" + std::to_string(rtl::StrToIntDef(editedGroup_, -1)) + ";");
        sql.Add("set @CodeGroup=" + TmySQL_Work::QuotedN(GroupEditor->edCodeGroup->Text()) + ";");
        sql.Add("update repl_svc_services         ");
        sql.Add("set NameServices=@nameServ,       ");
        sql.Add("    CodeServicesFull= @CodeGroup, ");
        sql.Add("    DescrServices=@DiscrServ     ");
        sql.Add("where idglobal_Clinic=@idglobal_Clinic and id_svc_services=@idgroup;");
        ExecShow(sql.Text());
        break;
    default:
        return;
    }
    ReloadTree();
}

void Tfr_uslugiPriceWork::CancelGroup() { pnGroupEditor->SetVisible(false); }

void Tfr_uslugiPriceWork::DeleteGroup() {
    const std::string key = GroupsTree->GetSelectedID();
    if (key == "-1") return;
    // a group with what it holds is gone for good: asked first
    if (vcl::MessageDlg("Вы действительно хотите удалить группу?", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @IdGroupServ int;");
    sql.Add("set @IdGroupServ=" + std::to_string(rtl::StrToIntDef(key, -1)) + ";");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add("exec dbo.prsys_admin_services_DellGroupServices @IdGroupServ,@idglobal_Clinic;");
    ExecClipboard(sql.Text());
    ReloadTree();
}

void Tfr_uslugiPriceWork::CloseOpenGroup(bool close) {
    const std::string key = GroupsTree->GetSelectedID();
    if (key == "-1") return;
    const char* question = close ? "Вы действительно хотите закрыть все услуги данной группы?"
                                 : "Вы действительно хотите открыть все услуги данной группы?";
    if (vcl::MessageDlg(question, vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @IdGroupServ int;");
    sql.Add("declare @isClose bit;");
    sql.Add(close ? "set @isClose=1;" : "set @isClose=0;");
    sql.Add("set @IdGroupServ=" + std::to_string(rtl::StrToIntDef(key, -1)) + ";");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add("exec dbo.prsys_admin_services_CloseAllServices @IdGroupServ,@idglobal_Clinic, @isClose;");
    ExecClipboard(sql.Text());
    ReloadTree();
    RefreshServices();
}

void Tfr_uslugiPriceWork::ChangeGroupPrice() {
    const std::string key = GroupsTree->GetSelectedID();
    if (key == "-1") return;
    if (vcl::MessageDlg("Вы действительно изменить стоимость всех услуг данной группы?", vcl::mtWarning,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    const std::string answer = vcl::InputBox("Увеличение стоимости услуг на", "Процент", "0");
    const std::optional<std::string> percent = PercentLiteral(answer);
    if (!percent) return;
    rtl::TStringList sql;
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @IdGroupServ int;");
    sql.Add("declare @procent float;");
    sql.Add("set @IdGroupServ=" + std::to_string(rtl::StrToIntDef(key, -1)) + ";");
    sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
    sql.Add("set @procent=" + *percent + ";");
    sql.Add("exec dbo.prsys_admin_priceServices_ChangePriceOfGroup @idglobal_Clinic,@IdGroupServ, @procent;");
    ExecClipboard(sql.Text());
    RefreshServices();
}

} // namespace steward
