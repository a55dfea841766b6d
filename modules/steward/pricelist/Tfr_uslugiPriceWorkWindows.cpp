// The windows the price list's commands open by default, each a modal form shown through ShowDialog: the
// service editor, the materials of a service, the change of group and the two services imports.

#include "modules/steward/pricelist/NewServices.h"
#include "modules/steward/pricelist/ServiceImports.h"
#include "modules/steward/pricelist/ServiceMaterials.h"
#include "modules/steward/pricelist/Tfr_editService.h"
#include "modules/steward/pricelist/Tfr_uslugiPriceWork.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/reception/TOperator.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"

namespace steward {

namespace {

void CentreToolWindow(vcl::TForm& form, const std::string& caption) {
    form.SetCaption(caption);
    form.SetBorderStyle(vcl::bsToolWindow);
    form.SetPosition(vcl::poMainFormCenter);
}

} // namespace

void Tfr_uslugiPriceWork::InstallDefaultWindows() {
    ServiceEditor = [](Tfr_uslugiPriceWork& list, const ServiceEditorRequest& request) {
        vcl::TForm form(nullptr);
        CentreToolWindow(form, request.mode == 1 ? "Новая услуга" : "Редактирование услуги");
        auto* editor = new Tfr_editService(&form);
        editor->SetRemoteServer(list.server_);
        editor->IdGlobalClinic = request.clinicKey;
        editor->SetOperator(list.operator_);
        editor->ShowWindow = [&list](vcl::TForm& window) { return list.ShowDialog(window); };
        if (request.mode == 1) {
            editor->IdGroup = rtl::StrToIntDef(request.groupKey, 0);
        } else {
            editor->GlIdService = request.globalKey;
            editor->IdService = rtl::StrToIntDef(request.serviceKey, 0);
        }
        editor->StartEdit(request.mode);
        list.ShowDialog(form);
    };

    MaterialsOfService = [](Tfr_uslugiPriceWork& list, const std::string& serviceKey) {
        Tfrb_listMatInService window(nullptr);
        window.SetPosition(vcl::poMainFormCenter);
        window.SetRemoteServer(list.server_);
        window.IdService = rtl::StrToIntDef(serviceKey, 0);
        window.ShowPicker = [&list](Tfrb_SerchCombMater& picker) { list.ShowDialog(picker); };
        window.LoadMaterials();
        list.ShowDialog(window);
    };

    ChooseGroup = [](Tfr_uslugiPriceWork& list, const std::string& serviceKey) -> std::string {
        vcl::TForm form(nullptr);
        form.SetPosition(vcl::poMainFormCenter);
        auto* dialog = new Tfr_changeGroupOfServices(&form);
        dialog->IdService = rtl::StrToIntDef(serviceKey, 0);
        dialog->SQLWork().SetRemoteServer(list.server_);
        dialog->LoadData();
        if (list.ShowDialog(form) != vcl::mrOk) return {};
        std::string group;
        common::Quietly([&] { group = dialog->clUusls->FieldByName("id_svc_services_p").AsString(); });
        return group;
    };

    ServicesImport = [](Tfr_uslugiPriceWork& list, bool other) {
        vcl::TForm form(nullptr);
        form.SetPosition(vcl::poMainFormCenter);
        if (!other) {
            auto* import = new Tfr_tmp_importservices(&form);
            form.SetCaption("Импорт данных");
            import->SetRemoteServer(list.server_);
            import->Login = list.operator_->Login;
            list.ShowDialog(form);
            return;
        }
        auto* import = new T_mkImportUniversalLaboratServices(&form);
        form.SetCaption("Импорт услуг одной группы стороннего поставщика");
        import->SetListCaption("Импорт услуг одной группы стороннего поставщика");
        import->RemoteServer = list.server_;
        import->SQLWork->SetRemoteServer(list.server_);
        import->SQLWork->Login = list.operator_->Login;
        import->LoadData();
        import->LoadParameters();
        list.ShowDialog(form);
    };
}

} // namespace steward
