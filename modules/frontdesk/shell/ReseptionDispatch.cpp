// The reception window's menu dispatch and frame factory.
//
// Codes (DispatchMenuCode): 110 payments panel, 112 bills panel; printkit's 113 PrintServicePrice,
// 115 PrintSvodnykReklama, 116 PrintSvodnykCallOperators, 117 PrintFuturesCallsAndVisits,
// 118 PrintUniversalDOC (100520, 0, 1), 150 SEE_AMBULATOR_JURNAL, 151 SEE_VACTIN_JURNAL,
// 152 SEE_DOCTIME_JURNAL, 153 SEE_RASPIS_OF_NAPRAVLEN, 154 SEE_VACTIN_REESTR, 157 SEE_KURATORS,
// 161 PrintPOSTCARDS, 320 SEE_DIAGNOSTIC_JURNAL, 507 EditReports; 155 the about text; 173 steward's
// SeePriceUslug; 310 journals' LoadRaspisPriem; factory 330 Tfr_seeRasp, 333 Tfr_listKartsJURNALS,
// 502 Tfr_listgroups, 503 Tfr_listprav, 504 Tfr_listcabs, 505 Tfr_uslugiPriceWork, 506
// Tfr_MaterialsVariant, 508 Tfrm_SpravList, 510 TfrEconomicDelta, 581 "Выбрать старую форму?" (Yes
// TFrBlankKvoFin, No Tfr_newblanks), 582 Tfr_usergraf, 583 Tfr_svodstat, 584 Tfr_userskid, 585
// Tfr_userbonus, 586 Tfr_grWork, 587 Tfr_useraction, 588 Tfr_listshablons, 589 Tfr_listshablonsdocum,
// 590 Tfr_mailset; 577 the about box; 578, 579, 580 exchanger; 591 the help; 592 formsmith's EditorSee;
// 777 finder's GET_SEACH_SQLCODE; 999 closes the window; 1799 the card catalogue.
// printkit and steward stay loaded once loaded; exchanger, formsmith, finder and journals are freed after
// each call. After every code "Контроль материалов" shows only when its right is granted.

#include "modules/frontdesk/shell/Tfrm_Reseption.h"
#include "modules/frontdesk/money/Tfrm_EditEdMatPrice.h"

#include "common/foundation/MenuCodes.h"

#include "common/admin/TAboutBox.h"
#include "common/catalog/Tfr_MaterialsVariant.h"
#include "common/entry/FrameMakers.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/ItemDrawer.h"
#include "common/reception/Tfr_listKartsCATALOG.h"

#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "vcl/Dialogs.h"
#include "vcl/Menus.h"
#include "vcl/StatusControls.h"
#include "vcl/VendorClasses.h"

#include <map>
#include <memory>
#include <set>

namespace frontdesk {

// The reception's own "Tfr_listgroups": an empty frame of 500 x 285 (the administration's groups screen
// of the same name is another class).
class Tfr_listgroups : public vcl::TFrame {
public:
    // The area passed in only owns the frame; CreateFrameByClassName gives it a parent and shows
    // it afterwards.
    explicit Tfr_listgroups(vcl::TComponent* owner) : vcl::TFrame(owner) {
        SetName("fr_listgroups");
        SetBounds(0, 0, 500, 285);
    }
};

namespace {

// First key of the FindFrameMaker lookups for frames that fill a whole area. Pop-up contents are
// looked up under "frontdesk.panel" instead, so the family decides which of the two paths can
// reach a maker.
constexpr const char* kFrameFamily = "frontdesk";

// The login and password of the factory, set by every dispatch.
struct TFactoryUser {
    std::string Login, Password;
};
// One instance serves the whole process. CreateFrameByClassName reads the login from here and not
// from the window's own fields, so a call that doesn't come through DispatchMenuCode works with
// the values of the last dispatch, or with empty strings before the first one.
TFactoryUser& FactoryUser() {
    static TFactoryUser user;
    return user;
}

void ErrorBox(const std::string& text) {
    vcl::MessageDlg(text, vcl::mtError, vcl::mbOK);
}

// The libraries that stay loaded once loaded.
common::TModuleLibrary* KeptLibrary(const std::string& name) {
    static std::map<std::string, std::unique_ptr<common::TModuleLibrary>> kept;
    // The lookup inserts an empty entry for a new name. If Open fails the entry stays null, so the
    // next call for that name tries to load the library again.
    auto& lib = kept[name];
    if (!lib) lib = common::TModuleLibrary::Open(name, false);
    return lib.get();
}

// A call of printkit (or steward): a missing library or function shows nothing but `missingText`; an
// exception shows `failurePrefix` + its text.
template <typename F, typename... A>
void CallKept(const std::string& library, const std::string& function, const std::string& missingText,
              const std::string& failurePrefix, A&&... args) {
    auto* lib = KeptLibrary(library);
    // A library that can't be loaded ends the call without a message; missingText is kept for the
    // case where the library is there but the function isn't.
    if (!lib) return;
    auto f = lib->Function<F>(function, false);
    if (!f) {
        if (!missingText.empty()) ErrorBox(missingText);
        return;
    }
    try {
        // The compiler checks the arguments against F alone. The library's export is found by its
        // name, so F has to be changed together with the signature on the library's side.
        f(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        vcl::ShowMessage(failurePrefix + e.what());
    }
}

// A call of a library freed afterwards, with its three texts.
template <typename F, typename... A>
void CallFreed(const std::string& library, const std::string& missingLibrary, const std::string& function,
               const std::string& missingFunction, const std::string& failure, A&&... args) {
    // The local pointer owns the library, so it is released on each way out of this function,
    // after a failure too. The called function must therefore have finished with its own windows
    // and code by the time it returns.
    auto lib = common::TModuleLibrary::Open(library, false);
    if (!lib) {
        ErrorBox(missingLibrary);
        return;
    }
    auto f = lib->Function<F>(function, false);
    if (!f) {
        ErrorBox(missingFunction);
        return;
    }
    try {
        f(std::forward<A>(args)...);
    } catch (const std::exception&) {
        // Unlike CallKept, the text of the exception is dropped and the caller's fixed message is
        // shown.
        ErrorBox(failure);
    }
}

using TServerCall = void (*)(common::AppHandle, common::Server);
using TLoginCall = void (*)(common::AppHandle, common::Text, common::Text, common::Server);
using TRaspisCall = void (*)(common::AppHandle, common::Text, common::Text, common::Text, common::Text, int,
                             common::Server);
using TFinderCall = void (*)(common::AppHandle, common::Text, common::Text, common::Text, common::Server);
using TJournalsCall = void (*)(common::AppHandle, common::Server, common::Text, common::Text);

// Menu code to frame class name. RunCode looks here first, so a code added to this table hides a
// switch case with the same number. The name also has to be one that CreateFrameByClassName can
// build.
const std::map<int, std::string>& FactoryCodes() {
    static const std::map<int, std::string> codes = {
        {330, "Tfr_seeRasp"},       {333, "Tfr_listKartsJURNALS"}, {502, "Tfr_listgroups"},
        {503, "Tfr_listprav"},      {504, "Tfr_listcabs"},         {505, "Tfr_uslugiPriceWork"},
        {506, "Tfr_MaterialsVariant"}, {508, "Tfrm_SpravList"},    {510, "TfrEconomicDelta"},
        {582, "Tfr_usergraf"},      {583, "Tfr_svodstat"},         {584, "Tfr_userskid"},
        {585, "Tfr_userbonus"},     {586, "Tfr_grWork"},           {587, "Tfr_useraction"},
        {588, "Tfr_listshablons"},  {589, "Tfr_listshablonsdocum"}, {590, "Tfr_mailset"},
    };
    return codes;
}

// Holds printkit functions that take just the application handle and the server and that report
// with the common "Exception error: " prefix. A function with other arguments, another prefix or a
// text for its absence needs its own case in RunCode.
const std::map<int, std::string>& ServerPrints() {
    static const std::map<int, std::string> prints = {
        {113, "PrintServicePrice"}, {115, "PrintSvodnykReklama"}, {116, "PrintSvodnykCallOperators"},
        {117, "PrintFuturesCallsAndVisits"}, {151, "SEE_VACTIN_JURNAL"}, {152, "SEE_DOCTIME_JURNAL"},
        {154, "SEE_VACTIN_REESTR"}, {320, "SEE_DIAGNOSTIC_JURNAL"}, {507, "EditReports"},
    };
    return prints;
}

} // namespace

// The bound items share one handler, which finds out what to do from the sender, so a new coded
// item needs no handler of its own, just a code that RunCode knows.
void Tfrm_Reseption::BindMenuItems() {
    common::BindCodedMenuItems(*this, [this](vcl::TObject* sender) { DispatchMenuCode(sender); });
}

void Tfrm_Reseption::DispatchMenuCode(vcl::TObject* Sender) {
    GetUserGroup(); // a failure ends the click
    // Copied on each dispatch, before RunCode, because the frames built there take their login
    // from FactoryUser.
    FactoryUser().Login = Login;
    FactoryUser().Password = Password;
    RunCode(common::MenuChoiceOf(Sender).value_or(common::TMenuChoice{}).Code);
    // Runs after the chosen code, so a right changed in the meantime takes effect with this click.
    // CheckButtonRight asks for the group again, so one click costs at least three server calls:
    // GetUserGroup, GetUserGroup, CheckButGroup. An exception that leaves RunCode skips this line.
    RzGlyphStatus9->SetVisible(CheckButtonRight(rights::kDaily));
}

// Tries the frame table, then the table of simple prints, then the switch, and stops at the first
// match. For example 586 is found in the first table and builds Tfr_grWork, 113 is found in the
// second and calls PrintServicePrice, and 999 falls through to the switch.
void Tfrm_Reseption::RunCode(int code) {
    const common::AppHandle app = vcl::Application->Handle();
    auto* server = server_;
    // These copies must stay alive until the library call returns, because the calls below pass
    // bare c_str() pointers into them.
    const std::string login = common::ToEntryText(Login), password = common::ToEntryText(Password);
    if (auto it = FactoryCodes().find(code); it != FactoryCodes().end()) {
        CreateFrameByClassName(*RzPlaceFraim, it->second, server);
        return;
    }
    if (auto it = ServerPrints().find(code); it != ServerPrints().end()) {
        CallKept<TServerCall>("printkit", it->second, "", "Exception error: ", app, server);
        return;
    }
    switch (code) {
    case 110:
        ShowPopup("Tfr_ListPaysNewSystem", "Список платежей", 1200, 600, false);
        break;
    case 112:
        // When there is no catalogue, one is placed first and replaces whatever frame fills
        // RzPlaceFraim; an existing catalogue is left as it is. The tool bar's bills button keeps
        // the same order.
        EnsureCatalogue();
        ShowPopup("TmkSee_ListBills", "Список счетов", 800, 600, false);
        break;
    case 118:
        CallKept<common::TPrintUniversalDOC>("printkit", "PrintUniversalDOC", "", "Exception error: ", app, server,
                                             100520, 0, rtl::Variant(1));
        break;
    case 150:
        CallKept<TLoginCall>("printkit", "SEE_AMBULATOR_JURNAL", "", "Exception error: ", app, login.c_str(),
                             password.c_str(), server);
        break;
    case 153:
        CallKept<TRaspisCall>("printkit", "SEE_RASPIS_OF_NAPRAVLEN", "", "Exception error: ", app, login.c_str(),
                              password.c_str(), "XXX", "XXX", 1, server);
        break;
    case 155:
        vcl::MessageDlg("Модуль Регистратура системы учёта работы клиник Корвалт.\r\n"
                        "Разработчик: группа разработки Корвалт.\r\n"
                        "Поддержка: support@corvalt.example",
                        vcl::mtInformation, vcl::mbOK);
        break;
    case 157:
        CallKept<TLoginCall>("printkit", "SEE_KURATORS", "Процедура SEE_KURATORS не найдена!", "Exception error: ", app,
                             login.c_str(), password.c_str(), server);
        break;
    case 161:
        // Has the same arguments as the functions in ServerPrints, but stands here for its
        // different error prefix.
        CallKept<TServerCall>("printkit", "PrintPOSTCARDS", "", "Ошибка при выполнении : ", app, server);
        break;
    case 173:
        CallKept<TServerCall>("steward", "SeePriceUslug", "Процедура SeePriceUslug не найдена!", "Exception error: ",
                              app, server);
        break;
    case 310:
        // LoadRaspisPriem takes the server before the login and password, while the printkit and
        // finder calls with a login take the server last. The argument order has to follow the
        // function type named in the angle brackets.
        CallFreed<TJournalsCall>("journals", "Библиотека journals.dll не найдена!.", "LoadRaspisPriem",
                                 "Функция LoadRaspisPriem отсутствует!.",
                                 "Ошибка в выполнении функции LoadRaspisPriem.", app, server, login.c_str(),
                                 password.c_str());
        break;
    case 577: {
        // The box lives on the stack and is gone once ShowModal returns. The braces around this
        // case are required, since a later case label may not jump over its initialisation.
        common::TAboutBox box(this, server);
        box.SetPosition(vcl::poMainFormCenter);
        box.ShowModal();
        break;
    }
    case 578:
    case 579:
        CallFreed<TServerCall>("exchanger", "Библиотека exchanger.dll отсутствует!", "LOAD_IMPORT_DATA",
                               "Процедура LOAD_IMPORT_DATA в библиотеки exchanger.dll отсутствует!",
                               "Ошибка в выполнении процедуры LOAD_IMPORT_DATA.", app, server);
        break;
    case 580:
        CallFreed<TServerCall>("exchanger", "Библиотека exchanger.dll отсутствует!", "LOAD_FORM_OF_VISIBILITY",
                               "Процедура LOAD_FORM_OF_VISIBILITY в библиотеки exchanger.dll отсутствует!",
                               "Ошибка в выполнении процедуры LOAD_FORM_OF_VISIBILITY.", app, server);
        break;
    case 581:
        // The class depends on the answer, so 581 can't be in FactoryCodes. The area is cleared
        // after the question has been answered, and any answer other than Yes takes the second
        // branch.
        if (vcl::MessageDlg("Выбрать старую форму?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes)
            CreateFrameByClassName(*RzPlaceFraim, "TFrBlankKvoFin", server);
        else
            CreateFrameByClassName(*RzPlaceFraim, "Tfr_newblanks", server);
        break;
    case 591:
        ShowHelp();
        break;
    case 592:
        CallFreed<common::TModalEntry>("formsmith", "Библиотека formsmith.dll отсутствует!", "EditorSee",
                                       "Процедура EditorSee в библиотеки formsmith.dll отсутствует!",
                                       "Ошибка в выполнении процедуры EditorSee в библиотеке formsmith.dll.", app,
                                       server, login.c_str(), password.c_str());
        break;
    case 777:
        CallFreed<TFinderCall>("finder", "Библиотек finder.dll отсутствует!", "GET_SEACH_SQLCODE",
                               "Функция GET_SEACH_SQLCODE в библиотеки finder.dll отсутствует!",
                               "Ошибка в выполнении функции GET_SEACH_SQLCODE.", app, login.c_str(), password.c_str(),
                               "R003", server);
        break;
    case 999:
        Close();
        break;
    case 1799:
        PlaceCatalogue();
        break;
    default:
        break;
    }
}

// Deleting a component takes it out of its owner's list, so the loop removes index 0 until nothing
// is left. Whatever frame was open in RzPlaceFraim is lost, an earlier catalogue included.
void Tfrm_Reseption::PlaceCatalogue() {
    while (RzPlaceFraim->ComponentCount() > 0) delete RzPlaceFraim->Components(0);
    auto* catalogue = new common::Tfr_listKartsCATALOG(RzPlaceFraim);
    // Stored before anything is loaded: EnsureCatalogue dereferences it straight after this
    // method, even when one of the two loads below has failed with a message.
    catalogue_ = catalogue;
    catalogue->SetRemoteServer(server_);
    catalogue->Login = Login;
    catalogue->Password = Password;
    // The two loads are guarded separately. If the menu tree fails, the catalogue is still shown
    // and its start tab still tried, and the number in the message tells which step went wrong.
    try {
        catalogue->LoadMenuTree();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Err 100.002.001 - LoadTreeCATALOG\r\n" + e.Message(), vcl::mtWarning, vcl::mbOK);
    }
    catalogue->Show();
    try {
        catalogue->OpenStartTab();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Err 100.002.002 - SEE_GRID_OF_DATA ->\r\n" + e.Message(), vcl::mtWarning, vcl::mbOK);
    }
}

// Imitates a menu click, so that opening the catalogue from code takes the same way as from the
// menu: group check, FactoryUser, RunCode(1799), PlaceCatalogue. The item belongs to no menu, so
// BindMenuItems hasn't bound it and it gets its handler here. It has no owner and is freed on
// return, after Click has run the handler.
void Tfrm_Reseption::ClickCatalogueItem(const std::string& caption) {
    auto item = std::make_unique<vcl::TMenuItem>(nullptr);
    item->SetCaption(caption);
    item->SetTag(1799);
    item->OnClick = [this](vcl::TObject* sender) { DispatchMenuCode(sender); };
    item->Click();
}

// Empties the area before it looks at the name, so a name that can't be built leaves the area
// blank. This also deletes a catalogue standing there, and catalogue_ has to read as null
// afterwards for EnsureCatalogue to make a new one.
void Tfrm_Reseption::CreateFrameByClassName(vcl::TWinControl& area, const std::string& className,
                                            remote::TCustomRemoteServer* server) {
    while (area.ComponentCount() > 0) delete area.Components(0);
    // Names that may be asked of the maker registry. A maker registered under a name that is
    // missing here isn't reached through this method.
    static const std::set<std::string> made = {"Tfr_newblanks",    "Tfr_grWork",       "Tfr_userskid",
                                                "Tfr_userbonus",    "Tfr_useraction",   "Tfr_listshablons",
                                                "Tfr_listshablonsdocum", "Tfr_seeRasp"};
    vcl::TControl* frame = nullptr;
    if (className == "Tfr_listgroups") {
        frame = new Tfr_listgroups(&area);
    } else if (className == "Tfr_MaterialsVariant") {
        auto* materials = new common::Tfr_MaterialsVariant(&area, common::TMaterialsVariantBuild::Frontdesk);
        // The units editor and the server are set before LoadMaterials runs. If loading throws,
        // the frame is still owned by the area and goes with the next clearing.
        materials->MakeUnitsEditor = MakeUnitsEditor;
        materials->SetServer(server);
        materials->LoadMaterials();
        frame = materials;
    } else if (className == "Tfr_listKartsJURNALS") {
        // The same class as the card catalogue, but catalogue_ isn't set and neither the menu tree
        // nor the start tab is loaded here. Catalogue() therefore doesn't return this frame.
        auto* journals = new common::Tfr_listKartsCATALOG(&area);
        journals->SetRemoteServer(server);
        journals->Login = FactoryUser().Login;
        journals->Password = FactoryUser().Password;
        frame = journals;
    } else if (made.count(className)) {
        if (auto maker = common::FindFrameMaker(kFrameFamily, className)) {
            common::TFrameContext context;
            context.Server = server;
            context.Login = FactoryUser().Login;
            context.Password = FactoryUser().Password;
            context.Host = this;
            frame = maker(area, context);
        }
    }
    // Reached with null for an unknown class name, for a name without a registered maker, or when
    // the maker itself returns null.
    if (!frame) return;
    // Makers may already have set the parent; the frames constructed directly above have just been
    // given an owner, and a control without a parent isn't displayed.
    if (frame->Parent() != &area) frame->SetParent(&area);
    frame->Show();
}

} // namespace frontdesk
