/*
 * Shows the immunity state of one animal card and opens the list of its vaccinations. LoadState
 * runs one stored procedure for IdKart and IdGlobalClinic and spreads its result over the status
 * panel and the four bars; SetPercent keeps a bar's length and colour together. The server, card
 * and clinic must be set before LoadState or ShowVaccinationList, as both use them at once.
 */
#include "modules/clientcards/card/Tfr_history_immunitet.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/Tmkrt_ListVactinations.h"

#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

#include <exception>
#include <memory>

namespace clientcards {

namespace {

using common::TmySQL_Work;
using kit::MakeProviderOn;

} // namespace

Tfr_history_immunitet::Tfr_history_immunitet(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_history_immunitet.vfm");
    rzStatus = vcl::FindAs<vcl::TRzPanel>(*this, "rzStatus");
    rzBtnSeeVactins = vcl::FindAs<vcl::TRzToolButton>(*this, "rzBtnSeeVactins");
    rzBtnSeeVactins->OnClick = [this](vcl::TObject*) { ShowVaccinationList(); };
    pbInf = vcl::FindAs<vcl::TProgressBar>(*this, "pbInf");
    pbLeshay = vcl::FindAs<vcl::TProgressBar>(*this, "pbLeshay");
    pbBesh = vcl::FindAs<vcl::TProgressBar>(*this, "pbBesh");
    pbChuma = vcl::FindAs<vcl::TProgressBar>(*this, "pbChuma");
    // Gives the bars the colour that belongs to 0 as well, so length and colour agree before the
    // first load.
    for (auto* bar : {pbInf, pbLeshay, pbBesh, pbChuma}) SetPercent(*bar, 0);
}

void Tfr_history_immunitet::ShowVaccinationList() {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    auto* list = new Tmkrt_ListVactinations(form.get());
    list->SetParent(form.get());
    list->SetAlign(vcl::alClient);
    list->RemoteServer = RemoteServer;
    list->IdKart = IdKart;
    list->IdGlobalClinic = IdGlobalClinic;
    // Comes after the server and both keys are handed over. The form owns the list and frees it on
    // return.
    list->LoadData();
    form->SetCaption("Список сделанных вакцин");
    form->SetPosition(vcl::poMainFormCenter);
    form->ShowModal();
}

// The first two bounds are exclusive and the others inclusive: 39 still takes the second colour,
// 40 the third, 60 stays in the third and 61 moves to the fourth.
vcl::TColor Tfr_history_immunitet::BarColour(int percent) {
    if (percent < 20) return 255;
    if (percent < 40) return 2998263;
    if (percent <= 60) return 3012427;
    if (percent <= 80) return 16446505;
    if (percent <= 95) return 16356742;
    return 16758909;
}

void Tfr_history_immunitet::SetPercent(vcl::TProgressBar& bar, int percent) {
    bar.SetPosition(percent);
    bar.SetBarColor(BarColour(percent));
}

void Tfr_history_immunitet::LoadState() {
    try {
        rtl::Variant result;
        RemoteServer->AppServer()->Call("MakeProvider", {std::string("clerrepsee"), com::ByRef(result)});
        data::TClientDataSet ds;
        ds.SetRemoteServer(RemoteServer);
        // The provider name is the name given to MakeProvider with "ds" in front; the two must
        // change together.
        ds.SetProviderName("dsclerrepsee");
        ds.SetCommandText(TmySQL_Work::Lines({"declare @IDKART  nvarchar(50); ",
                                              "declare @idglobal_Clinic uniqueidentifier; ",
                                              "set @IDKART=" + TmySQL_Work::Quoted(IdKart) + ";",
                                              "set @idglobal_Clinic=" + TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                              "exec dbo.pr_fn_list_sostoyanie_immuniteta  @IDKART, @idglobal_Clinic; "}));
        ds.Open();
        auto percent = [&](const char* field) {
            const auto& f = ds.FieldByName(field);
            return f.IsNull() ? 0 : f.AsInteger();
        };
        // All fields are read before the display is touched, so a missing field raises its
        // exception while the old state is still shown whole. A null percentage counts as 0, a
        // null isVac as no active vaccination.
        const int inf = percent("percent_vactin_inf"), leshay = percent("percent_vactin_leshay"),
                  besh = percent("percent_vactin_besh"), chuma = percent("percent_vactin_chuma");
        const auto& vac = ds.FieldByName("isVac");
        const bool active = !vac.IsNull() && vac.AsBoolean();
        rzStatus->SetCaption(active ? "АКТИВНЫЕ ВАКЦИНАЦИИ ИМЕЮТСЯ" : "НЕТ АКТИВНЫХ ВАКЦИНАЦИЙ !!!");
        rzStatus->SetColor(active ? kActive : kNone);
        rzBtnSeeVactins->SetEnabled(true);
        SetPercent(*pbInf, inf);
        SetPercent(*pbLeshay, leshay);
        SetPercent(*pbBesh, besh);
        SetPercent(*pbChuma, chuma);
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage(e.Message());
    } catch (const std::exception& e) {
        vcl::ShowMessage(e.what());
    }
}

} // namespace clientcards
