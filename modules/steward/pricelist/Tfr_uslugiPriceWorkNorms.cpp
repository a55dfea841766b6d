// The price list's tab "Установка норм расхода": a list of materials with the quantity each service
// consumes (the norms table, in memory), the services found by ranges of codes, and the processing that
// puts every norm into every found service, service by service, stopping at the first failure.

#include "modules/steward/pricelist/FloatingPanel.h"
#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <charconv>

namespace steward {

using common::TmySQL_Work;

namespace {

// The quantity as a T-SQL literal with a point, whatever the locale: the shortest exact form.
std::string DecimalLiteral(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::string DoubledQuotes(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

vcl::TColor Rgb(int r, int g, int b) { return static_cast<vcl::TColor>(r | (g << 8) | (b << 16)); }

} // namespace

data::TClientDataSet& Tfr_uslugiPriceWork::Norms() { return clNorms->DataSet(); }
data::TClientDataSet& Tfr_uslugiPriceWork::FoundServices() { return clFilterServ->DataSet(); }
data::TClientDataSet& Tfr_uslugiPriceWork::FoundMaterials() { return clListmaSee->DataSet(); }

void Tfr_uslugiPriceWork::BuildNormsTab() {
    using vcl::FindAs;
    clNorms = FindAs<vcl::TClientDataSetComponent>(*this, "clNorms");
    clFilterServ = FindAs<vcl::TClientDataSetComponent>(*this, "clFilterServ");
    clListmaSee = FindAs<vcl::TClientDataSetComponent>(*this, "clListmaSee");
    grNorms = FindAs<vcl::TDBGridEh>(*this, "grNorms");
    grNorms->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& bg, vcl::TGridDrawState) {
        common::Quietly([&] {
            data::TField& cnt = Norms().FieldByName("Cnt");
            if (cnt.IsNull() || cnt.AsFloat() == 0) bg = Rgb(255, 179, 179);
        });
    };
    grNorms->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key != vcl::VK_INSERT) return;
        key = 0;
        pnMaterials->SetVisible(true);
        common::Quietly([&] { edMaterialSearch->SetFocus(); });
    };

    edRanges = FindAs<vcl::TcxTextEdit>(*this, "edRanges");
    edRanges->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key != vcl::VK_RETURN) return;
        common::Quietly([&] { btnFindServices->SetFocus(); });
        FindServicesByRanges();
    };
    btnFindServices = FindAs<vcl::TRzButton>(*this, "btnFindServices");
    btnFindServices->OnClick = [this](vcl::TObject*) { FindServicesByRanges(); };
    btnProcess = FindAs<vcl::TRzButton>(*this, "btnProcess");
    btnProcess->OnClick = [this](vcl::TObject*) { RzButton2Click(); };
    cbKeepTotal = FindAs<vcl::TcxCheckBox>(*this, "cbKeepTotal");

    grFoundServices = FindAs<vcl::TDBGridEh>(*this, "grFoundServices");
    grFoundServices->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& bg,
                                              vcl::TGridDrawState) {
        common::Quietly([&] {
            if (FoundServices().FieldByName("PriceWork").AsFloat() < 0) bg = vcl::clRed;
        });
    };
    grFoundServices->OnDblClick = [this](vcl::TObject*) { EditFoundService(); };

    pnMaterials = FindAs<vcl::TRzPanel>(*this, "pnMaterials");
    edMaterialSearch = FindAs<vcl::TcxTextEdit>(*this, "edMaterialSearch");
    edMaterialSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) FindMaterialsForNorms();
    };
    grMaterials = FindAs<vcl::TDBGridEh>(*this, "grMaterials");
    grMaterials->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_ESCAPE) common::Quietly([&] { edMaterialSearch->SetFocus(); });
        if (key == vcl::VK_RETURN) AddMaterialToNorms();
    };
    const FloatingPanelChrome materialsChrome =
        AddFloatingChrome(this, pnMaterials, "Список материалов", GripHides::OnClick);
    pnMaterialsCaption = materialsChrome.caption;
    pnMaterialsGrip = materialsChrome.grip;
}

void Tfr_uslugiPriceWork::CreateNormsTable() {
    using data::TFieldType;
    data::TClientDataSet& ds = Norms();
    ds.Close();
    if (ds.FieldCount() == 0) {
        ds.CreateField("idsvc_mat", TFieldType::ftInteger);
        ds.CreateField("gl_id_svc_materials_comb", TFieldType::ftString, 150);
        ds.CreateField("idsvc_mat_comb", TFieldType::ftInteger);
        ds.CreateField("codeMaterial", TFieldType::ftString, 150);
        ds.CreateField("NameMaterial", TFieldType::ftString, 150);
        ds.CreateField("NameEdism", TFieldType::ftString, 50);
        ds.CreateField("Price", TFieldType::ftCurrency);
        ds.CreateField("Cnt", TFieldType::ftFloat);
        ds.CreateField("idgl_svc_services", TFieldType::ftString, 150);
    }
    ds.CreateDataSet();
}

void Tfr_uslugiPriceWork::FindMaterialsForNorms() {
    rtl::TStringList sql;
    sql.Add("declare @isCode bit;");
    sql.Add("declare @strWhatFind nvarchar(150);");
    sql.Add("declare @idglobal_Clinic uniqueidentifier;");
    sql.Add("declare @isSeeRestMaterial bit;");
    sql.Add("declare @isSeePriceBayer bit;");
    sql.Add("declare @isDefaultCategor bit;");
    sql.Add("declare @idCategor uniqueidentifier;");
    sql.Add("set @isDefaultCategor=1;");
    sql.Add("set @idCategor=[dbo].[fnsys_kvoservice_getDefaultIdCategor]();");
    sql.Add("set @isSeeRestMaterial=0;");
    sql.Add("set @isSeePriceBayer=0;");
    sql.Add("set @isCode=1;");
    sql.Add("set @idglobal_Clinic=dbo.GetClinicID();");
    sql.Add("set @strWhatFind=" + TmySQL_Work::QuotedN(edMaterialSearch->Text()) + ";");
    sql.Add("exec dbo.prsys_findListMaterialsByCodeOrName @isCode,@strWhatFind,@idglobal_Clinic,@isSeeRestMaterial,"
            "@isSeePriceBayer,@isDefaultCategor,@idCategor;");
    SQLWork->SetRemoteServer(server_);
    SQLWork->OpenQuery(sql.Text(), "clListmaSee", FoundMaterials());
    if (SQLWork->ErrorCount() > 0) SQLWork->ShowErrors();
}

void Tfr_uslugiPriceWork::AddMaterialToNorms() {
    data::TClientDataSet& m = FoundMaterials();
    if (!m.Active() || m.IsEmpty()) return;
    data::TClientDataSet& n = Norms();
    n.Append();
    n.FieldByName("idsvc_mat_comb").SetAsInteger(m.FieldByName("id_svc_materials_comb").AsInteger());
    n.FieldByName("idsvc_mat").SetAsInteger(m.FieldByName("id_svc_materials").AsInteger());
    n.FieldByName("gl_id_svc_materials_comb").SetAsString(m.FieldByName("gl_id_svc_materials_comb").AsString());
    n.FieldByName("NameMaterial").SetAsString(m.FieldByName("NameMaterials").AsString());
    n.FieldByName("NameEdism").SetAsString(m.FieldByName("N_E").AsString());
    n.FieldByName("codeMaterial").SetAsString(m.FieldByName("CodeMaterials").AsString());
    n.FieldByName("Price").SetAsCurrency(m.FieldByName("Price_Materials").AsCurrency());
    n.Post();
}

void Tfr_uslugiPriceWork::FindServicesByRanges() {
    data::TClientDataSet& ds = FoundServices();
    ds.Close();
    SQLWork->SetRemoteServer(server_);
    SQLWork->MakeProvider("clFilterServ");
    ds.SetProviderName("dsclFilterServ");
    ds.SetRemoteServer(server_);
    ds.SetCommandText("EXEC dbo.pr_select_filter_services '" + DoubledQuotes(edRanges->Text()) + "'");
    try {
        ds.Open();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
    }
}

void Tfr_uslugiPriceWork::EditFoundService() {
    data::TClientDataSet& ds = FoundServices();
    std::string key, globalKey;
    bool group = true;
    common::Quietly([&] {
        key = ds.FieldByName("ID_SVC_SERVICES").AsString();
        globalKey = ds.FieldByName("gl_id_svc_services").AsString();
        group = ds.FieldByName("Kind").AsBoolean();
    });
    if (key.empty() || group || !ServiceEditor) return;
    ServiceEditorRequest request;
    request.mode = 2;
    request.serviceKey = key;
    request.globalKey = globalKey;
    SQLWork->SetRemoteServer(server_);
    request.clinicKey = SQLWork->GetClinicID();
    ServiceEditor(*this, request);
    common::Quietly([&] { ds.Refresh(); });
}

void Tfr_uslugiPriceWork::RzButton2Click() {
    data::TClientDataSet& norms = Norms();
    if (!norms.Active() || norms.IsEmpty()) return;
    const bool yes = vcl::MessageDlg("Внимание! Все выбранные услуги будут перерассчитаны! Продолжить?", vcl::mtWarning,
                                     vcl::mbYesNo) == vcl::mrYes;
    if (yes) {
        const std::string keepTotal = cbKeepTotal->Checked() ? "1" : "0";
        data::TClientDataSet& services = FoundServices();
        SQLWork->SetRemoteServer(server_);
        SQLWork->MakeProvider("clexspprdo");
        data::TClientDataSet exec;
        exec.SetProviderName("dsclexspprdo");
        exec.SetRemoteServer(server_);
        try {
            if (services.Active()) {
                for (services.First(); !services.Eof(); services.Next()) {
                    const std::string service = services.FieldByName("id_svc_Services").AsString();
                    for (norms.First(); !norms.Eof(); norms.Next()) {
                        rtl::TStringList sql;
                        sql.Add("declare @gl_is_svc_materails_comb uniqueidentifier;");
                        sql.Add("declare @count_mat float;");
                        sql.Add("declare @dont_change_price bit;");
                        sql.Add("declare @id_svc_services int;");
                        sql.Add("declare @idglobal_Clinic uniqueidentifier;");
                        sql.Add("set @idglobal_Clinic=dbo.getClinicID();");
                        sql.Add("set @count_mat=" + DecimalLiteral(norms.FieldByName("Cnt").AsFloat()) + ";");
                        sql.Add("set @dont_change_price =" + keepTotal + ";");
                        sql.Add("set @gl_is_svc_materails_comb=" +
                                TmySQL_Work::Quoted(norms.FieldByName("gl_id_svc_materials_comb").AsString()) + ";");
                        sql.Add("set @id_svc_services=" + std::to_string(rtl::StrToIntDef(service, -1)) + ";");
                        sql.Add("exec [dbo].[pr_insert_new_const_material_in_service_glnew] @gl_is_svc_materails_comb,"
                                "@count_mat,@dont_change_price,@id_svc_services,@idglobal_Clinic;");
                        exec.SetCommandText(sql.Text());
                        exec.Execute();
                    }
                }
            }
        } catch (const rtl::Exception& e) {
            // the pairs done so far keep their change; the search is not run again
            vcl::MessageDlg(e.Message(), vcl::mtError, vcl::mbOK);
            return;
        }
    }
    FindServicesByRanges();
}

} // namespace steward
