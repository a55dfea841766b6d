// The card window's informers: the informer panel with one content at a time chosen by the pressed
// button's Tag (after that Tag's checks), the four charts of the animal's readings, the state of the
// animal's case with the feeding recommendations, and the immunity state frame. Also the window's side
// parts made in code (CreateSideParts): the contract buttons, the group lists and panels.

#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardFrameKit.h"

#include "modules/clientcards/card/CardInformer.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/Tfr_ClientAtten.h"
#include "modules/clientcards/card/Tfr_listPetsSSee.h"
#include "modules/clientcards/card/Tfr_history_bonusov.h"
#include "modules/clientcards/card/Tfr_history_immunitet.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"

#include "common/foundation/TmySQL_Work.h"

#include "chart/Chart.h"
#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ListView.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <exception>
#include <memory>
#include <utility>

namespace clientcards {

namespace {

using common::TmySQL_Work;
using kit::MakeProviderOn;
// Binds and opens in one step and lets errors through. LoadData_INformer catches them for each
// chart; LoadInfoAboutSostSluchaya leaves them to its caller.
void InformerOpenOn(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& name, const std::string& text) {
    kit::BindOn(ds, server, name, text);
    ds.Open();
}

// The registered supplier of informer frames, held but not owned. While it is null, ShowInformer
// uses the frames the window builds itself.
IInformerFrames* g_informerFrames = nullptr;


// Reads the single value of a scalar query. No row and a NULL both become an empty string, so
// captions and memos can take the result directly.
std::string FirstText(data::TClientDataSet& ds) {
    return ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString();
}

// An rtl::Exception gives its text through Message(); what() serves the other exceptions.
std::string InformerErrorText(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

// A reading chart of the form file with its one series (series are made by the screen that fills them).
chart::TChart* ReadingsChart(TnewMorda& owner, const char* name) {
    auto* c = vcl::FindAs<chart::TChart>(owner, name);
    // LoadData_INformer works on Series(0), so each chart needs this series before the first load.
    // A second call for the same chart would add another series that is never filled.
    auto* series = c->AddSeries(chart::TSeriesKind::Line, c->Title());
    series->SetSeriesColor(vcl::clRed);
    series->SetPointerVisible(true);
    series->SetShowMarks(true);
    return c;
}

} // namespace

IInformerFrames* CardInformerFrames() { return g_informerFrames; }
// There is one slot: a later call replaces the earlier supplier, and null brings back the built-in
// frames. The supplier must stay alive as long as it is registered.
void RegisterInformerFrames(IInformerFrames* frames) { g_informerFrames = frames; }

// Runs once while the window is being built, and the order matters. The group datasets come before
// the panels bound to them, and each floating panel is raised as it is found, so the later ones
// lie above the earlier. The immunity frame must exist before the first ShowInformer, which loads
// its state.
void TnewMorda::CreateSideParts() {
    // the contract on the owner header, the agreement on the animal strip; states are read by the load
    using vcl::FindAs;
    rzDogovorBtn = FindAs<vcl::TRzToolButton>(*this, "rzDogovorBtn");
    rzOtmenaDog = FindAs<vcl::TRzToolButton>(*this, "rzOtmenaDog");
    rzDopSoglBtn = FindAs<vcl::TRzToolButton>(*this, "rzDopSoglBtn");
    rzDogovorBtn->OnClick = [this](vcl::TObject* s) { DogovorCommand(s); };
    rzOtmenaDog->OnClick = [this](vcl::TObject* s) { rzOtmenaDogClick(s); };
    rzDopSoglBtn->OnClick = [this](vcl::TObject* s) { rzDopSoglBtnClick(s); };
    Timer2->OnTimer = [this](vcl::TObject* s) { Timer2Timer(s); };
    Timer3->OnTimer = [this](vcl::TObject* s) { Timer3Timer(s); };

    // the group lists and the group address; the contacts panel
    for (auto* set : {&clGrListCients, &clListKartsPetsSee, &clPKSee}) {
        groupSets_.push_back(std::make_unique<data::TClientDataSet>());
        *set = groupSets_.back().get();
    }
    CreateGroupPanels();

    // the informer, the charts and the state informer, hidden
    // (the floating panels of the form file lie over everything made so far; each takes the size of
    // what it shows)
    rzInformer2 = FindAs<TmkUniversalPanel>(*this, "rzInformer2");
    rzInformer2->BringToFront();
    rzInformer_Panel1 = FindAs<TmkUniversalPanel>(*this, "rzInformer_Panel1");
    rzInformer_Panel1->BringToFront();
    // the charts' panel of the form file with its four charts
    auto* charts = FindAs<vcl::TPanel>(*this, "pnCharts");
    // The content is moved into the floating panel before Dock, here and for the state panel
    // below.
    charts->SetParent(rzInformer_Panel1);
    chTemperature = ReadingsChart(*this, "chTemperature");
    chPuls = ReadingsChart(*this, "chPuls");
    chBreath = ReadingsChart(*this, "chBreath");
    chMassa = ReadingsChart(*this, "chMassa");
    rzInformer_Panel1->Dock(*charts);
    RzToolButton8 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton8");
    RzToolButton8->OnClick = [this](vcl::TObject* s) { RzToolButton8Click(s); };

    rzInformer_Sost = FindAs<TmkUniversalPanel>(*this, "rzInformer_Sost");
    rzInformer_Sost->BringToFront();
    auto* sost = FindAs<vcl::TPanel>(*this, "pnSost");
    sost->SetParent(rzInformer_Sost);
    lbCaseDate = FindAs<vcl::TRzLabel>(*this, "lbCaseDate");
    mmLastDiagnoses = FindAs<vcl::TMemo>(*this, "mmLastDiagnoses");
    lbSostPrognos = FindAs<vcl::TRzLabel>(*this, "lbSostPrognos");
    rbSostDefault = FindAs<vcl::TRadioButton>(*this, "rbSostDefault");
    rbSostOthers = FindAs<vcl::TRadioButton>(*this, "rbSostOthers");
    rbSostAll = FindAs<vcl::TRadioButton>(*this, "rbSostAll");
    mmRecommendations = FindAs<vcl::TMemo>(*this, "mmRecommendations");
    // Reloading is tied to the release of a mouse button or a key, so a choice set from code does
    // not start the queries. By then the button's Checked already holds the new choice that the
    // load reads.
    for (auto* rb : {rbSostDefault, rbSostOthers, rbSostAll}) {
        rb->OnMouseUp = [this](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) { LoadInfoAboutSostSluchaya(); };
        rb->OnKeyUp = [this](vcl::TObject*, int&, vcl::TShiftState) { LoadInfoAboutSostSluchaya(); };
    }
    rzInformer_Sost->Dock(*sost);
    RzToolButton9 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton9");
    RzToolButton9->OnClick = [this](vcl::TObject* s) { RzToolButton9Click(s); };

    // the immunity state in its floating panel
    ImmunityFrame = new Tfr_history_immunitet(ImmunityPanel);
    ImmunityFrame->SetParent(ImmunityPanel);
    ImmunityPanel->Dock(*ImmunityFrame);

    CreateInformerButtons();
    CreateQuestionnaireParts();
}

void TnewMorda::CreateInformerButtons() {
    // These sources belong to the window and are lent to the attention and pets frames as plain
    // pointers. They have to outlive those frames, which are deleted and rebuilt with every
    // informer.
    ownerRowSource_ = std::make_unique<data::TDataSource>(clINfoAboutClient);
    petRowSource_ = std::make_unique<data::TDataSource>(clInfPetKratko);
    petsSource_ = std::make_unique<data::TDataSource>(clListPTS);
    // a refreshed row shows its marks on the attention buttons
    clINfoAboutClient->AfterRefresh = [this](data::TDataSet&) { RzDBEdit1Change(); };
    clInfPetKratko->AfterRefresh = [this](data::TDataSet&) { RzDBEdit3Change(); };
    // Each pair joins the address of a member pointer with its control name, so one loop finds the
    // button, stores it and wires it. ShowInformer chooses by Tag, which is not set here for these
    // five; it has to come with the form.
    for (auto [button, name] : {std::pair{&rzBtnPays, "rzBtnPays"}, std::pair{&rzBtnBills, "rzBtnBills"},
                                std::pair{&rzBtnBonus, "rzBtnBonus"}, std::pair{&rzBtnListPets, "rzBtnListPets"},
                                std::pair{&rzBtnOpenPet, "rzBtnOpenPet"}}) {
        *button = vcl::FindAs<vcl::TRzToolButton>(*this, name);
        (*button)->OnClick = [this](vcl::TObject* s) { ShowInformer(s); };
    }
    // The Tag is what ShowInformer switches on: 410 shows the client's marks and 420 the animal's.
    rzBtnAtenClient->SetTag(410);
    rzBtnAtenClient->OnClick = [this](vcl::TObject* s) { ShowInformer(s); };
    rzBtnAtenPet->SetTag(420);
    rzBtnAtenPet->OnClick = [this](vcl::TObject* s) { ShowInformer(s); };
}

void TnewMorda::ArrangeHeaderToolbar() {
    vcl::TControl* const order[] = {rzBtnPays,      rzBtnBills,     rzBtnBonus,      RzDBLabel5,
                                    rzBtnBalance,   rzPlastic,      rzTypeClient,    rzBtnAnkets,
                                    RzToolButton22, RzToolButton23, rzBtnAtenClient, rzBtnInfo,
                                    RzToolButton17, RzToolButton16, RzToolButton8,   rzBtnCallComments};
    // The numbers 0 to 15 are not real positions, only an ascending Left for each control;
    // rzBtnBalance, fifth in the list, gets 4. ArrangeButtons then lays the toolbar out in that
    // order, so a new control takes its place by its position in the array.
    int left = 0;
    for (auto* control : order)
        control->SetLeft(left++);
    rzHeaderToolbar->ArrangeButtons();
}

// ---- the informer

void TnewMorda::ClearInformer() {
    // The frames are owned through this list, and the list is emptied right after the deletes so
    // that no later call meets a freed pointer.
    for (auto* frame : InformerFrames) delete frame;
    InformerFrames.clear();
}

// Shows one informer for the pressed button. It hides and empties the panel, places it near the
// button, runs the checks of the Tag, then builds and docks the content. A return in between
// leaves the panel hidden and empty, so a refused request never shows the previous client's data.
void TnewMorda::ShowInformer(vcl::TObject* Sender) {
    auto* sender = dynamic_cast<vcl::TControl*>(Sender);
    if (!sender) return;
    try {
        // The immunity state is refreshed along the way; its failure must not keep the requested
        // informer from opening.
        LoadINfoImmunitet();
    } catch (...) {
    }
    rzInformer2->SetVisible(false);
    // The position is counted from the window: with the window at 100 and the button at 40 the
    // panel stands at 158. Some Tags below override it; 51 uses an offset of 30 and so gets 170.
    rzInformer2->SetLeft(Left() + sender->Left() + 18);
    rzInformer2->SetTop(Top() + 105);
    ClearInformer();
    const int tag = static_cast<int>(sender->Tag());
    // Returns true when the request has to stop, having told the user why. The ids are compared
    // without regard to case, because the same identifier may be written either way.
    auto otherClinic = [&](const char* text) {
        if (rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) return false;
        vcl::ShowMessage(text);
        return true;
    };
    // Also returns true to stop. The worker needs the server, login and clinic of this card before
    // the check. Only the answer 0 lets the request through; an unknown code is refused as well.
    auto refused = [&](const char* element) {
        worker_->SetRemoteServer(server_);
        worker_->Login = Login;
        worker_->UseIDDoctor = false;
        worker_->ClinicId = IdGlobalClinic;
        switch (worker_->CheckElementAccess(element)) {
        case 0:
            return false;
        case 1:
            vcl::MessageDlg("Доступ закрыт, недостаточно прав.", vcl::mtWarning, vcl::mbOK);
            return true;
        case 2:
            vcl::MessageDlg("Нет доступа. Проверьте настройки в администрировании", vcl::mtError, vcl::mbOK);
            return true;
        case 3:
            vcl::MessageDlg("Нет доступа. Элемент не указан. Проверьте настройки в администрировании", vcl::mtError,
                            vcl::mbOK);
            return true;
        default:
            return true; // the failing check was shown
        }
    };
    std::string caption;
    switch (tag) {
    // Opens the animal's data instead of an informer, so it returns before a caption or frame is
    // made.
    case 15:
        OpenPetData();
        return;
    case 51:
        caption = "Все животные клиента";
        rzInformer2->SetTop(Top() + 150);
        rzInformer2->SetLeft(Left() + sender->Left() + 30);
        break;
    case 401:
        // The clinic is compared first, and the short-circuit skips the access check for a card of
        // another clinic. The user sees one message, not two.
        if (otherClinic("Открыта карта не текущей клиники!") || refused("A8547689-70F1-409C-9D7F-61425E50D97D")) return;
        caption = "История платежей клиента";
        break;
    case 410:
        caption = "Внимание опасности по клиенту!!!";
        break;
    case 420:
        caption = "Опасности со стороны животного!!!";
        rzInformer2->SetTop(Top() + 135);
        break;
    case 601:
        if (otherClinic("Окрыта карта не текущей клиники!") || refused("4E7A271E-8A21-4B49-B0AD-2622450E6067")) return;
        caption = "Список всех счетов клиента";
        break;
    case 701:
        // The base is checked before the clinic and the rights, since bonuses do not exist for the
        // window outside the global configuration.
        if (!IsGlobalBase()) {
            vcl::MessageDlg("Данный функционал доступен только в глобальной конфигурации", vcl::mtWarning, vcl::mbOK);
            return;
        }
        if (otherClinic("Окрыта карта не текущей клиники!") || refused("E54A9E5F-3D32-48F9-8413-4FFF23A307E2")) return;
        caption = "Список бонусов клиента";
        break;
    default:
        return;
    }
    rzInformer2->SetCaption(caption);
    vcl::TControl* frame = nullptr;
    // A registered supplier is asked first for every Tag, and the built-in frame is made only if
    // it returns null. Tags 401 and 601 have no built-in frame, so their content depends on the
    // supplier.
    if (auto* frames = CardInformerFrames()) frame = frames->Create(tag, *this, *rzInformer2);
    if (!frame) {
        switch (tag) {
        case 51: frame = MakePetsListFrame(); break;
        case 410: frame = MakeClientAttentionFrame(); break;
        case 420: frame = MakePetAttentionFrame(); break;
        case 701: frame = MakeBonusFrame(); break;
        default: break;
        }
    }
    if (frame) {
        // From here the window owns the frame, whoever made it, and ClearInformer deletes it on
        // the next request. A supplier must therefore return a new frame each time and not free it
        // itself.
        InformerFrames.push_back(frame);
        rzInformer2->Dock(*frame);
    }
    rzInformer2->SetVisible(true);
}

// The bonus account of the client, its buttons by the rights of their elements.
vcl::TControl* TnewMorda::MakeBonusFrame() {
    // Relies on ShowInformer having run the access check for Tag 701 just before, which gave the
    // worker its server, login and clinic. The three button checks below use those same settings.
    auto* frame = new Tfr_history_bonusov(rzInformer2);
    frame->SetParent(rzInformer2);
    frame->RemoteServer = server_;
    frame->ClientCode = IdClient;
    frame->DoctorId = IdDoctor;
    frame->BalanceButton = rzBtnBalance;
    frame->LoadBonuses();
    // A button is enabled only on the answer 0; a refusal and a failed check both leave it
    // disabled.
    frame->RzButton1->SetEnabled(worker_->CheckElementAccess("E8386650-18BF-4B28-B4B9-DEAE9E5CB21E") == 0);
    frame->RzButton3->SetEnabled(worker_->CheckElementAccess("BDB4BA63-62CD-450C-A0DD-76C49132061B") == 0);
    frame->RzButton2->SetEnabled(worker_->CheckElementAccess("33264AC6-1E8E-4E67-9DB3-B2088A0F53AD") == 0);
    return frame;
}

// The user id of the login in the card's clinic (0 when it has none).
static int UserIdOf(common::TmySQL_Work& worker, const std::string& login, const std::string& clinic) {
    // An empty id, a text that does not start with a number and a number too large for int all
    // give 0: "17" becomes 17, "abc" becomes 0.
    const std::string id = worker.GetUserIdByLogin(login, clinic);
    try {
        return id.empty() ? 0 : std::stoi(id);
    } catch (const std::exception&) {
        return 0;
    }
}

vcl::TControl* TnewMorda::MakeClientAttentionFrame() {
    auto* frame = new Tfr_ClientAtten(rzInformer2);
    frame->SetParent(rzInformer2);
    // The frame knows nothing of the window, so the server, client, row source and user id are all
    // handed over before LoadMarks reads the marks. The animal's frame follows the same order with
    // the card code in place of the client code.
    frame->RemoteServer = server_;
    frame->ClientCode = IdClient;
    frame->RowSource = ownerRowSource_.get();
    worker_->SetRemoteServer(server_);
    frame->UserId = UserIdOf(*worker_, Login, IdGlobalClinic);
    frame->LoadMarks();
    return frame;
}

vcl::TControl* TnewMorda::MakePetAttentionFrame() {
    auto* frame = new Tfr_PetAtten(rzInformer2);
    frame->SetParent(rzInformer2);
    frame->RemoteServer = server_;
    frame->CardCode = IdKart;
    frame->RowSource = petRowSource_.get();
    worker_->SetRemoteServer(server_);
    frame->UserId = UserIdOf(*worker_, Login, IdGlobalClinic);
    frame->LoadMarks();
    return frame;
}

vcl::TControl* TnewMorda::MakePetsListFrame() {
    auto* frame = new Tfr_listPetsSSee(rzInformer2);
    frame->SetParent(rzInformer2);
    frame->RemoteServer = server_;
    frame->CardCode = IdKart;
    frame->DBGridEh1->SetDataSource(petsSource_.get());
    // The handler captures the frame itself. That holds because the list belongs to the frame, so
    // the handler goes away together with it when ClearInformer runs.
    frame->lvPets->OnClick = [this, frame](vcl::TObject*) { SelectPet(frame->SelectedCard()); };
    frame->DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                               vcl::TGridDrawState) {
        if (clListPTS->Active() && !clListPTS->IsEmpty())
            background = PetsGridCellColour(clListPTS->FieldByName("IDKART").AsString());
    };
    // Comes last, as the list is filled from the server and card code set above.
    frame->FillList();
    return frame;
}

// ---- the charts

void TnewMorda::RzToolButton8Click(vcl::TObject*) {
    // The charts and the immunity panel are switched together, with the charts' visibility
    // deciding for both. The readings are queried only on the way to showing, so each opening has
    // fresh data.
    if (!rzInformer_Panel1->Visible()) {
        LoadData_INformer();
        rzInformer_Panel1->SetVisible(true);
        ImmunityPanel->SetVisible(true);
    } else {
        rzInformer_Panel1->SetVisible(false);
        ImmunityPanel->SetVisible(false);
    }
}

void TnewMorda::LoadData_INformer() {
    // The array order is the indicator number less one: indicator 1 goes to charts[0], the
    // temperature, 2 to the pulse and 3 to the breath. The mass has its own procedure and is
    // filled separately.
    chart::TChart* charts[] = {chTemperature, chPuls, chBreath, chMassa};
    // All series are emptied before any query, so a chart whose query fails stays blank and does
    // not keep the points of the previous animal.
    for (auto* c : charts) c->Series(0)->Clear();
    data::TClientDataSet ds;
    // Errors are caught inside the helper, so one failed chart shows its message and the next ones
    // are still filled. The dataset is shared, which works because each result is fully read
    // before the next is opened.
    auto fill = [&](chart::TChart& target, const std::string& text, bool skipEmpty) {
        try {
            InformerOpenOn(ds, server_, "clpokStem", text);
            for (ds.First(); !ds.Eof(); ds.Next()) {
                const auto& value = ds.FieldByName("PVAL");
                // A row without a value is left out of the mass chart, while in the other three it
                // is drawn as 0.
                if (skipEmpty && value.IsNull()) continue;
                target.Series(0)->AddXY(ds.FieldByName("DT").AsDateTime().Value(), value.IsNull() ? 0.0 : value.AsFloat());
            }
        } catch (const std::exception& e) {
            vcl::ShowMessage(InformerErrorText(e));
        }
    };
    for (int indicator = 1; indicator <= 3; ++indicator)
        fill(*charts[indicator - 1], "EXEC dbo.pr_mkrt_Graf_Pokasatels " + std::to_string(indicator) + ", " + Q(IdKart), false);
    fill(*chMassa, "exec dbo.prsys_fntab_GrafOfMass " + Q(IdKart), true);
}

// ---- the state of the case and the feeding recommendations

void TnewMorda::RzToolButton9Click(vcl::TObject*) {
    if (rzInformer_Sost->Visible()) {
        rzInformer_Sost->SetVisible(false);
        return;
    }
    // Loads before showing; if a query throws, the panel stays hidden.
    LoadInfoAboutSostSluchaya();
    rzInformer_Sost->SetVisible(true);
}

// Refills the whole state panel, on opening and on every change of the radio buttons. One dataset
// serves all queries, so each result must be copied out before the next open. Nothing is caught
// here: an error ends the refill at that point and goes to the caller.
void TnewMorda::LoadInfoAboutSostSluchaya() {
    data::TClientDataSet ds;
    InformerOpenOn(ds, server_, "clLastDinf", "SELECT dbo.fn_pabul_ListLastDiagnosov(" + Q(IdKart) + ")");
    mmLastDiagnoses->Lines().SetText(FirstText(ds));
    InformerOpenOn(ds, server_, "clLastDinf", "SELECT dbo.fn_getDataToString(dbo.fn_pabul_DateLast1Visit(" + Q(IdKart) + "))");
    lbCaseDate->SetCaption(FirstText(ds));
    InformerOpenOn(ds, server_, "clLastDinf", "SELECT dbo.fn_pabul_sostSluandPrognos(" + Q(IdKart) + ")");
    lbSostPrognos->SetCaption(FirstText(ds));
    // The first button needs no test of its own: when neither "all" nor "others" is checked, the
    // choice is 1.
    const int choice = rbSostAll->Checked() ? 3 : rbSostOthers->Checked() ? 2 : 1;
    auto& memo = mmRecommendations->Lines();
    memo.Clear();
    const std::string join = "left join SVC_MATERIALS A2 ON A2.ID_SVC_MATERIALS=A1.ID_SVC_MATERIALS";
    std::string diets;
    // Each of the three texts ends with the alias A1, because the join is appended after it and
    // refers to A1. Choices 1 and 2 call a pair of functions with the same producer, choice 3
    // calls one without it.
    if (choice == 1)
        diets = "SELECT A1.*, A2.NameMaterial from dbo.fn_tab_xumcvt_listmaterialsDietsofTop(" + Q(IdKart) + "," +
                Q(kProducer) + ") A1";
    else if (choice == 2)
        diets = "SELECT A1.*, A2.NameMaterial from dbo.fn_tab_xumcvt_listmaterialsDietsnonTop(" + Q(IdKart) + "," +
                Q(kProducer) + ") A1";
    else
        diets = "SELECT A1.*, A2.NameMaterial from dbo.fn_tab_xumcvt_listmaterialsDietsAll(" + Q(IdKart) + ") A1";
    // Reads whatever the shared dataset holds at that moment, so it has to be called straight
    // after the matching open. An empty result adds no heading either.
    auto addRows = [&](const char* heading) {
        if (ds.IsEmpty()) return;
        memo.Add(heading);
        for (ds.First(); !ds.Eof(); ds.Next()) memo.Add(ds.FieldByName("NameMaterial").AsString());
    };
    InformerOpenOn(ds, server_, "clLopimdatafr", TmySQL_Work::Lines({diets, join}));
    addRows("Диеты:");
    const std::string feeds =
        "select *  from dbo.fn_tab_ListBasaKorms_Of_KARTA_To_Recomendations(" + Q(IdKart) + ")";
    // The feeds come from one function for every choice, and the choice only changes the WHERE:
    // equal to the producer, not equal, or no filter. A row whose company is NULL passes neither
    // comparison, so it appears only under "all".
    if (choice == 1)
        InformerOpenOn(ds, server_, "clLopimdatafr11",
               TmySQL_Work::Lines({feeds, "where id_pabul_kompnyes=" + Q(kProducer)}));
    else if (choice == 2)
        InformerOpenOn(ds, server_, "clLopimdatafr", TmySQL_Work::Lines({feeds, "where not id_pabul_kompnyes=" + Q(kProducer)}));
    else
        InformerOpenOn(ds, server_, "clLopimdatafr", feeds);
    addRows("Базовые:");
}

// ---- the immunity state

void TnewMorda::LoadINfoImmunitet() {
    // The card's ids are handed over anew on each call, because the window may have moved to
    // another animal since the last one; LoadState must come after them.
    ImmunityFrame->RemoteServer = server_;
    ImmunityFrame->IdGlobalClinic = IdGlobalClinic;
    ImmunityFrame->IdKart = IdKart;
    ImmunityFrame->LoadState();
}

} // namespace clientcards
