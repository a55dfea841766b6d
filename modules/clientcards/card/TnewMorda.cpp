/*
 * Builds the client card window and fills it from the database. The constructor reads the form
 * file, looks up the controls and creates the toolbar frame, the journal tree, the print view and
 * the pop-up parts. SET_REZHIM_WORK then turns RezhimCode into a mode: a new card, or an existing
 * one, for which IdClient is looked up and LOAD_MAIN_DATA runs the steps of kLoadSteps in order.
 * The steps share server_, worker_ and the id fields and pass them to the child parts, so
 * SetRemoteServer has to come first. Step failures end in a message or are dropped, and the
 * remaining steps still run.
 */
#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardHooks.h"
#include "modules/clientcards/card/CardInformer.h"
#include "modules/clientcards/card/CardJournal.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/Tfr_PanInsrtr.h"
#include "modules/clientcards/card/TmkTreeHistory.h"
#include "modules/clientcards/card/TmkTreeSettings.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"
#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/foundation/FormPanel.h"
#include "common/frames/MarkSquares.h"
#include "common/foundation/Tfr_mkCustomForm.h"
#include "common/foundation/PrintWebForm.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/foundation/WebSbp.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <exception>
#include <utility>
#include <vector>

namespace clientcards {

namespace {
// The colour of the window's i-th picture: around the colour wheel in steps that keep neighbours apart.
vcl::TColor CardPictureColour(int i) {
    // Each step turns the hue by 47 degrees, and after eight pictures the band changes, which
    // narrows the gap between the high and low channel values; after 24 pictures the bands repeat.
    // Picture 0 has hue 0 and band 0 and becomes RGB(230, 40, 40), picture 1 has hue 47 and
    // becomes RGB(230, 188, 40), and picture 8 has hue 16 with the limits 180 and 60.
    const int hue = (i * 47) % 360, band = (i / 8) % 3;
    const int high = 230 - band * 50, low = 40 + band * 20;
    // One channel over the wheel: it rises from 0 to 60 degrees, stays high up to 180, falls until
    // 240 and then stays low. The three channels use the same curve shifted by 120 degrees, and
    // the modulo brings the shifted angles back under 360.
    const auto ramp = [&](int h) {
        h %= 360;
        if (h < 60) return low + (high - low) * h / 60;
        if (h < 180) return high;
        if (h < 240) return low + (high - low) * (240 - h) / 60;
        return low;
    };
    return vcl::RGB(ramp(hue + 120), ramp(hue), ramp(hue + 240));
}
} // namespace

namespace {

using common::TmySQL_Work;

// The program's own exceptions carry their text in Message(); other standard exceptions give
// what().
std::string MordaErrorText(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

void MordaErrorBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtError, vcl::mbOK); }
void WarningBox(const std::string& text) { vcl::MessageDlg(text, vcl::mtWarning, vcl::mbOK); }

// Runs a step; an exception becomes its text for `failed`.
template <typename F, typename G> void Guard(F step, G failed) {
    // An exception that is not derived from std::exception still reaches `failed`, with an empty
    // text. Exceptions thrown by `failed` itself are not caught here and go on to the caller.
    try {
        step();
    } catch (const std::exception& e) {
        failed(MordaErrorText(e));
    } catch (...) {
        failed(std::string());
    }
}

// For optional steps: a failure is dropped without a message, and whatever the step had done
// before the exception remains.
template <typename F> void Quiet(F step) {
    Guard(step, [](const std::string&) {});
}

// The first field of a one-row look-up through a dataset of its own.
std::string FirstField(remote::TCustomRemoteServer* server, TmySQL_Work& worker, const std::string& batch,
                       const std::string& name) {
    // The provider made under `name` is addressed by the dataset as "ds" plus that name, so the
    // two have to be built from the same string. No row and a NULL field both give an empty
    // string, which callers cannot tell apart; a failure to open is thrown to the caller.
    data::TClientDataSet ds;
    worker.MakeProvider(name);
    ds.SetProviderName("ds" + name);
    ds.SetRemoteServer(server);
    ds.SetCommandText(batch);
    ds.Open();
    if (ds.IsEmpty() || ds.Fields()[0].IsNull()) return {};
    return ds.Fields()[0].AsString();
}

// One step of the load: its name, its body and its message on failure.
struct LoadStep {
    // The kind picks the message box when the body throws, and None keeps the failure silent. With
    // `withText` set, the exception's text is appended to the message, and ErrorTextOnly rows
    // leave the message empty so that this text stands alone.
    const char* name;
    void (TnewMorda::*body)();
    enum Kind { None, Error, Warning, ErrorTextOnly } kind;
    const char* message; // the error text follows when `withText`
    bool withText;
};

// The order matters. Prepear_PanelInstrumentov gives the toolbar frame its server and ids, and
// LOADDATA_BUTTONS later reads the movement state through that frame. The journal step may take
// the animal's group from clInfPetKratko, so it follows the steps for the client groups and the
// animal.
const LoadStep kLoadSteps[] = {
    {"toolbar frame connection", &TnewMorda::ShareServerWithToolbar, LoadStep::None, "", false},
    {"GetInfoAboutClient", &TnewMorda::GetInfoAboutClient, LoadStep::Error, "Err GetInfoAboutClient() ", true},
    {"LoadListClientsOfDefaultGrouppa", &TnewMorda::LoadListClientsOfDefaultGrouppa, LoadStep::Warning,
     "Err LoadListClientsOfDefaultGrouppa()", false},
    {"Load_ListOf_Amb_Karts", &TnewMorda::Load_ListOf_Amb_Karts, LoadStep::Warning, "Err Load_ListOf_Amb_Karts()",
     false},
    {"LoadinfoPET_KRATKO", &TnewMorda::LoadinfoPET_KRATKO, LoadStep::Warning, "Err LoadinfoPET_KRATKO()", false},
    {"Prepear_PanelInstrumentov", &TnewMorda::Prepear_PanelInstrumentov, LoadStep::Warning,
     "Err Prepear_PanelInstrumentov()", false},
    {"Load_JurnalDocumentov", &TnewMorda::Load_JurnalDocumentov, LoadStep::Warning, "Err Load_JurnalDocumentov() ",
     true},
    {"LOADDATA_BUTTONS", &TnewMorda::LOADDATA_BUTTONS, LoadStep::Warning, "Err LOADDATA_BUTTONS()", false},
    {"Check_sost_Dogovora", &TnewMorda::Check_sost_Dogovora, LoadStep::Warning, "Err Check_sost_Dogovora()", false},
    {"SetElementsVisibility", &TnewMorda::SetElementsVisibility, LoadStep::None, "", false},
    {"active directions", &TnewMorda::LoadActiveDirections, LoadStep::None, "", false},
    {"document view", &TnewMorda::LoadDocumentView, LoadStep::ErrorTextOnly, "", true},
    {"journal mode", &TnewMorda::LoadJournalMode, LoadStep::None, "", false},
    {"web clients", &TnewMorda::LoadWebClients, LoadStep::None, "", false},
};

} // namespace

// ---- construction

const vcl::TMethodTable<TnewMorda>& TnewMorda::Methods() {
    // The strings are the handler names that the form file refers to, so renaming a method needs
    // its string here to keep the name used in the form file. The table is built once, on the
    // first call, and shared by later windows.
    static const vcl::TMethodTable<TnewMorda> table{{"FormKeyUp", &TnewMorda::FormKeyUp},
                                                    {"TM1Timer", &TnewMorda::TM1Timer},
                                                    {"TM2Timer", &TnewMorda::TM2Timer},
                                                    {"Timer1Timer", &TnewMorda::Timer1Timer},
                                                    {"RzToolButton4Click", &TnewMorda::RzToolButton4Click},
                                                    {"RzDBLabel5DblClick", &TnewMorda::RzDBLabel5DblClick},
                                                    {"rzBtnBalanceClick", &TnewMorda::rzBtnBalanceClick},
                                                    {"rzRefreshBtnClick", &TnewMorda::rzRefreshBtnClick},
                                                    {"rzRefreshBtn2Click", &TnewMorda::rzRefreshBtn2Click},
                                                    {"rzBtnNewPET1Click", &TnewMorda::rzBtnNewPET1Click},
                                                    {"rzBtn10Click", &TnewMorda::rzBtn10Click},
                                                    {"PaperButtonClick", &TnewMorda::PaperButtonClick},
                                                    {"RzToolButton17Click", &TnewMorda::RzToolButton17Click},
                                                    {"RzToolButton23Click", &TnewMorda::RzToolButton23Click},
                                                    {"RzToolButton14Click", &TnewMorda::RzToolButton14Click},
                                                    {"RzToolButton16Click", &TnewMorda::RzToolButton16Click},
                                                    {"RzToolButton24Click", &TnewMorda::RzToolButton24Click},
                                                    {"DBGridEh7DblClick", &TnewMorda::DBGridEh7DblClick},
                                                    {"RzLabel12Click", &TnewMorda::RzLabel12Click},
                                                    {"DBGridEh2DblClick", &TnewMorda::DBGridEh2DblClick},
                                                    {"DBGridEh3DblClick", &TnewMorda::DBGridEh3DblClick},
                                                    {"RzButton1Click", &TnewMorda::RzButton1Click},
                                                    {"RzButton2Click", &TnewMorda::RzButton2Click}};
    return table;
}

TnewMorda::TnewMorda(vcl::TComponent* owner) : vcl::TForm(owner) {
    // 1. flags, caption, icon
    vcl::ReadFormFile(*this, "TnewMorda.vfm", Methods());
    using vcl::FindAs;
    // These pointers refer to components that ReadFormFile has just created, so a look-up cannot
    // be moved above it. The form owns the components, and the window does not delete them one by
    // one.
    rzHeader = FindAs<vcl::TRzPanel>(*this, "rzHeader");
    rzOwnerStrip = FindAs<vcl::TRzBackground>(*this, "rzOwnerStrip");
    rzHeaderToolbar = FindAs<vcl::TRzToolbar>(*this, "rzHeaderToolbar");
    RzToolButton4 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton4");
    rzBtnBalance = FindAs<vcl::TRzToolButton>(*this, "rzBtnBalance");
    rzBtnAtenClient = FindAs<vcl::TRzToolButton>(*this, "rzBtnAtenClient");
    rzBtnAnkets = FindAs<vcl::TRzToolButton>(*this, "rzBtnAnkets");
    RzToolButton22 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton22");
    RzToolButton23 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton23");
    RzToolButton17 = FindAs<vcl::TRzToolButton>(*this, "RzToolButton17");
    rzBtnInfo = FindAs<vcl::TRzToolButton>(*this, "rzBtnInfo");
    rzRefreshBtn = FindAs<vcl::TRzToolButton>(*this, "rzRefreshBtn");
    rzRefreshBtn2 = FindAs<vcl::TRzToolButton>(*this, "rzRefreshBtn2");
    lbFIO = FindAs<vcl::TRzLabel>(*this, "lbFIO");
    lbAdress = FindAs<vcl::TRzLabel>(*this, "lbAdress");
    lbCLREST = FindAs<vcl::TRzLabel>(*this, "lbCLREST");
    lbSUMUSL = FindAs<vcl::TRzLabel>(*this, "lbSUMUSL");
    RzDBLabel5 = FindAs<vcl::TRzLabel>(*this, "RzDBLabel5");
    rzBalanceGR = FindAs<vcl::TRzLabel>(*this, "rzBalanceGR");
    RzLabClinici = FindAs<vcl::TRzLabel>(*this, "RzLabClinici");
    rzPlastic = FindAs<vcl::TRzPanel>(*this, "rzPlastic");
    rzTypeClient = FindAs<vcl::TRzPanel>(*this, "rzTypeClient");
    imgSms = FindAs<vcl::TImage>(*this, "imgSms");
    imgOwner = FindAs<vcl::TImage>(*this, "imgOwner");
    imgGroupList = FindAs<vcl::TImage>(*this, "imgGroupList");
    imgPetCards = FindAs<vcl::TImage>(*this, "imgPetCards");
    lbGroupAddress = FindAs<vcl::TRzLabel>(*this, "lbGroupAddress");
    rzLeftStrip = FindAs<vcl::TRzPanel>(*this, "rzLeftStrip");
    rzBtnNewPET1 = FindAs<vcl::TRzToolButton>(*this, "rzBtnNewPET1");
    rzPetStrip = FindAs<vcl::TRzPanel>(*this, "rzPetStrip");
    lbIDKART = FindAs<vcl::TRzLabel>(*this, "lbIDKART");
    lbPINFO = FindAs<vcl::TRzLabel>(*this, "lbPINFO");
    lbPINFO2 = FindAs<vcl::TRzLabel>(*this, "lbPINFO2");
    rzBtnAtenPet = FindAs<vcl::TRzToolButton>(*this, "rzBtnAtenPet");
    rzPaperToolbar = FindAs<vcl::TRzToolbar>(*this, "rzPaperToolbar");
    RzBtn1 = FindAs<vcl::TRzToolButton>(*this, "RzBtn1");
    RzBtn2 = FindAs<vcl::TRzToolButton>(*this, "RzBtn2");
    RzBtn3 = FindAs<vcl::TRzToolButton>(*this, "RzBtn3");
    RzBtn4 = FindAs<vcl::TRzToolButton>(*this, "RzBtn4");
    RzBtn5 = FindAs<vcl::TRzToolButton>(*this, "RzBtn5");
    RzBtn6 = FindAs<vcl::TRzToolButton>(*this, "RzBtn6");
    RzBtn7 = FindAs<vcl::TRzToolButton>(*this, "RzBtn7");
    RzBtn8 = FindAs<vcl::TRzToolButton>(*this, "RzBtn8");
    rzBtn10 = FindAs<vcl::TRzToolButton>(*this, "rzBtn10");
    RzPanel6 = FindAs<vcl::TRzPanel>(*this, "RzPanel6");
    RzPanel54 = FindAs<vcl::TRzPanel>(*this, "RzPanel54");
    rzBtnOpenView = FindAs<vcl::TRzToolButton>(*this, "rzBtnOpenView");
    RzPageControl1 = FindAs<vcl::TPageControl>(*this, "RzPageControl1");
    TabSheet1 = FindAs<vcl::TTabSheet>(*this, "TabSheet1");
    ImageList7 = FindAs<vcl::TCustomImageList>(*this, "ImageList7");
    ILL1 = FindAs<vcl::TCustomImageList>(*this, "ILL1");
    ImageTree = FindAs<vcl::TCustomImageList>(*this, "ImageTree");
    // The lists get generated pictures, 76 in ILL1 and 122 in ImageTree. The window icon further
    // down is picture 75 of ILL1, the last of the 76, so that count cannot shrink without changing
    // the icon index too.
    for (auto [list, count] : {std::pair{ILL1, 76}, std::pair{ImageTree, 122}}) {
        std::vector<vcl::TColor> colours;
        for (int i = 0; i < count; ++i) colours.push_back(CardPictureColour(i));
        common::AddMarkSquares(*list, colours);
    }
    rzHelpSt = FindAs<vcl::TRzPanel>(*this, "rzHelpSt");
    TM1 = FindAs<vcl::TTimer>(*this, "TM1");
    TM2 = FindAs<vcl::TTimer>(*this, "TM2");
    Timer1 = FindAs<vcl::TTimer>(*this, "Timer1");
    Timer2 = FindAs<vcl::TTimer>(*this, "Timer2");
    Timer3 = FindAs<vcl::TTimer>(*this, "Timer3");
    // The three pointers lead to datasets inside form components; they stay valid as long as those
    // components live and must not be deleted separately.
    clINfoAboutClient = &FindAs<vcl::TClientDataSetComponent>(*this, "clINfoAboutClient")->DataSet();
    clListPTS = &FindAs<vcl::TClientDataSetComponent>(*this, "clListPTS")->DataSet();
    clInfPetKratko = &FindAs<vcl::TClientDataSetComponent>(*this, "clInfPetKratko")->DataSet();
    SetCaption("КАРТА КЛИЕНТА");
    ILL1->GetBitmap(75, Icon().Bitmap());
    // 2. the toolbar frame with a reference back to the window; 3. the paper-card buttons are routed in
    // the form file
    Toolbar = new Tfr_PanInsrtr(RzPanel6);
    Toolbar->CardWindow = this;
    // 5. the journal tree on the journal panel, the window's journal; 6. the attached files come with
    // their own part
    JournalTree = new TmkTreeHistory(RzPanel54);
    // The handler is attached before the first load, when a resize may already occur;
    // JournalPanelResized ignores such events until journalSized_ is set.
    RzPanel54->OnResize = [this](vcl::TObject*) { JournalPanelResized(); };
    UseJournalTree(*JournalTree);
    CreateJournalCommands();
    // 7. the document view for printing, on a parentless form, given to the toolbar frame
    CardPrintWindow = new vcl::TForm(nullptr);
    CardPrintForm = new common::Tfr_printWebForm(CardPrintWindow);
    CardPrintForm->SetParent(CardPrintWindow);
    Toolbar->HtmlWindow = CardPrintWindow;
    Toolbar->HtmlView = CardPrintForm;
    // 8.-9. the two universal floating panels
    // (of the form file, over everything made so far; each takes the size of the frame it shows)
    CallCommentsPanel = FindAs<TmkUniversalPanel>(*this, "CallCommentsPanel");
    CallCommentsPanel->BringToFront();
    ImmunityPanel = FindAs<TmkUniversalPanel>(*this, "ImmunityPanel");
    ImmunityPanel->BringToFront();
    // 10. the SQL worker
    worker_ = new TmySQL_Work(this);
    // 12. the hidden document panels
    fcont_PanelDocumenta = FindAs<vcl::TPanel>(*this, "fcont_PanelDocumenta");
    // (both pop-up panels of the form file lie over everything made so far)
    DocumentPanel = FindAs<common::TmkS_CustomFormPanel>(*this, "DocumentPanel");
    DocumentPanel->BringToFront();
    JournalTree->EditPanel = DocumentPanel;
    // 13. the owner-data panel, centred on the window
    OwnerDataPanel = FindAs<common::TmkS_CustomFormPanel>(*this, "OwnerDataPanel");
    OwnerDataPanel->BringToFront();
    // 14.
    rzBalanceGR->SetCaption("");
    RzLabClinici->SetCaption("");
    // 15. the pop-up list panels of the bills and payments area
    if (auto* factory = CardPanelsFactory()) panels_ = factory->CreatePanels(*this);
    // 16. the fast-payment and payment-link clients
    CardSbpClient = new common::Tmknew_WebSBP(this);
    CardLinkClient = new common::Tmknew_WebLink(this);
    // the document view with its print buttons and the attached-files panel
    CreateDocumentView();
    // the contracts, groups, informers and the immunity state (TnewMordaInformer.cpp)
    CreateSideParts();
    // the services without bills, the schedule and the other commands (TnewMordaCommands.cpp)
    CreateCommandParts();
    ArrangeHeaderToolbar();
    DoCreate();
}

TnewMorda::~TnewMorda() {
    // The pop-up panels were created for this window and are released first, while its controls
    // still exist. The print window follows because no owner would free it.
    panels_.reset();
    delete CardPrintWindow;
}

void TnewMorda::SetRemoteServer(remote::TCustomRemoteServer* server) {
    // Just the window's own worker is connected at once. The toolbar, the journal, the print view
    // and the payment clients take server_ in their load steps, so a changed server reaches them
    // with the next load.
    server_ = server;
    worker_->SetRemoteServer(server);
}

void TnewMorda::DoClose(vcl::TCloseAction& action) {
    vcl::TForm::DoClose(action);
    if (OnCardClosed) OnCardClosed(*this);
}

std::string TnewMorda::Clinic() const { return IdGlobalClinic; }

// ---- modes

void TnewMorda::SET_REZHIM_WORK() {
    // Maps a code to a mode number and a letter. R002, for example, gives Rezhim 1 and the letter
    // R, and K003 gives Rezhim 2 and the letter K. The letter is used later by ApplyPaperButtons,
    // together with the card's state, to decide which paper buttons are enabled.
    struct Mode {
        const char* code;
        int rezhim;
        char letter;
    };
    static constexpr Mode kModes[] = {{"S001", 0, 'S'}, {"S002", 1, 'S'}, {"R001", 0, 'R'}, {"R002", 1, 'R'},
                                      {"R003", 2, 'R'}, {"R004", 2, 'R'}, {"K003", 2, 'K'}};
    const Mode* mode = nullptr;
    for (const auto& m : kModes)
        if (RezhimCode == m.code) mode = &m;
    if (!mode) return; // any other code: not ready, never shown
    Rezhim = mode->rezhim;
    RezhimLetter = mode->letter;
    // Mode 0 takes the new-card path, and the window closes itself if NewCardMode did not leave
    // Ready set. Modes 1 and 2 both open an existing card.
    if (Rezhim == 0) {
        NewCardMode();
        if (!Ready) Close();
        return;
    }
    Guard([&] { MakeEditViewKarta(); }, [](const std::string& e) { vcl::ShowMessage("MakeEditViewKarta(); " + e); });
}

void TnewMorda::MakeEditViewKarta() {
    // Ready is set before anything is loaded, so a failed step still leaves the card ready. The
    // steps are guarded one by one: the client look-up has to precede LOAD_MAIN_DATA, which uses
    // IdClient, and the requested document comes last because it is then selected in the loaded
    // journal tree.
    Ready = true;
    Guard([&] { SET_ID_DISCONT_BY_IDKART(); },
          [](const std::string& e) { WarningBox("Ошибка -> SET_ID_DISCONT_BY_IDKART()\r\n" + e); });
    Guard([&] { LOAD_MAIN_DATA(); }, [](const std::string&) { WarningBox("Ошибка ->  LOAD_MAIN_DATA()"); });
    Guard([&] { fcont_PanelDocumenta->BringToFront(); },
          [](const std::string& e) { vcl::ShowMessage("MakeEditViewKarta() - fcont_PanelDocumenta.BringToFront - " + e); });
    if (!DocCodeToEdit.empty())
        Guard([&] { OpenEditedDocument(); }, [](const std::string& e) { vcl::ShowMessage("ППППППП " + e); });
}

void TnewMorda::SET_ID_DISCONT_BY_IDKART() {
    // A card counts as foreign when the base is global, the window is in global mode and the
    // card's clinic is not the current one. The client is then looked up under the card's clinic;
    // otherwise the database supplies its own clinic id. The caption shows the same choice.
    const bool foreign = IsGlobalBase() && IsGlobalMode && !IsOwnClinicCard();
    const std::string clinicLine = foreign ? "set @idglobal_Clinic=" + Q(IdGlobalClinic) + ";"
                                           : "set @idglobal_Clinic=dbo.getClinicID();";
    SetCaption(foreign ? "Карта клиента (Чужая !!!)" : "Карта клиента");
    IdClient = FirstField(server_, *worker_,
                          TmySQL_Work::Lines({"declare @idkart nvarchar(50);", "declare @idglobal_Clinic uniqueidentifier;",
                                              "set @idkart=" + Q(IdKart), clinicLine,
                                              "select [dbo].[repl_fn_getClientID](@idkart, @idglobal_Clinic)"}),
                          "cledf");
}

// Returns the step names in the order in which LOAD_MAIN_DATA runs them.
std::vector<std::string> TnewMorda::LoadStepNames() {
    std::vector<std::string> names;
    for (const auto& s : kLoadSteps) names.emplace_back(s.name);
    return names;
}

void TnewMorda::LOAD_MAIN_DATA() {
    // The guard sits inside the loop, so a throwing step is reported in its own way and the next
    // one starts regardless. If GetInfoAboutClient throws "timeout", the error box reads "Err
    // GetInfoAboutClient() timeout"; a Warning row without `withText` shows its fixed message
    // alone.
    for (const auto& step : kLoadSteps) {
        Guard([&] { (this->*step.body)(); },
              [&](const std::string& e) {
                  const std::string text = std::string(step.message) + (step.withText ? e : std::string());
                  switch (step.kind) {
                  case LoadStep::Error: MordaErrorBox(text); break;
                  case LoadStep::Warning: WarningBox(text); break;
                  case LoadStep::ErrorTextOnly: MordaErrorBox(text); break;
                  case LoadStep::None: break;
                  }
              });
    }
}

void TnewMorda::GetInfoAboutClient() {
    // The database's own clinic is kept in SelfIdGlobalClinic and compared with the card's clinic
    // without regard to letter case, since the ids are handled as text. The result decides below
    // which clinic id is used for the name label.
    SelfIdGlobalClinic = worker_->GetClinicID();
    const bool sameClinic = rtl::SameText(SelfIdGlobalClinic, IdGlobalClinic);
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;",
                                           "declare @idClienta nvarchar(100);",
                                           "set @idglobal_Clinic=" + Q(IdGlobalClinic),
                                           "set @idClienta=" + Q(IdClient) + ";",
                                           "exec dbo.prsys_karta_seeInfoAboutClient @idglobal_Clinic,@idClienta;"}),
                       "clInfData", *clINfoAboutClient);
    worker_->ShowErrors();
    auto& row = *clINfoAboutClient;
    const bool urist = row.FieldByName("Urist").AsBoolean();
    RzToolButton4->SetImageIndex(urist ? 3 : 11);
    RzToolButton4->SetHint(urist ? "Юридическое лицо" : "Физическое лицо");
    lbFIO->SetCaption(row.FieldByName("FIO").AsString());
    lbAdress->SetCaption(row.FieldByName("Adress").AsString());
    lbCLREST->SetCaption(row.FieldByName("CLREST").AsString());
    lbSUMUSL->SetCaption(row.FieldByName("SUMUSL").AsString());
    RzDBLabel5->SetCaption(row.FieldByName("ID_CLIENT").AsString());
    rzPlastic->SetCaption(row.FieldByName("Discont").AsString());
    rzTypeClient->SetCaption(row.FieldByName("NameTypeClients").AsString());
    // The clinic name is an extra: if its look-up fails, the label keeps its text and the colours
    // and the remaining parts are still set. For a card of another clinic the id comes from the
    // client's row.
    Quiet([&] {
        const std::string clinic = sameClinic ? IdGlobalClinic : row.FieldByName("idglobal_clinic").AsString();
        RzLabClinici->SetCaption(FirstField(server_, *worker_,
                                            "select namefilial  from [dbo].[repl_fn_tab_listClinic]() where idglobal_clinic=" +
                                                Q(clinic),
                                            "clglobidsee777"));
    });
    const auto& color = row.FieldByName("ixColor");
    // A client type without a colour gets medium grey, so the strip does not keep the colour of a
    // client shown before.
    const vcl::TColor strip = color.IsNull() ? vcl::RGB(128, 128, 128) : vcl::StringToColor(color.AsString());
    rzOwnerStrip->SetGradientColorStop(strip);
    rzHeaderToolbar->SetColor(strip);
    RzDBEdit1Change();
    ShowSmsState();
    Quiet([&] { LoadCallComments(); });
}

// Replaces the document frame with a new one on each call. References to the previous frame or its
// document are invalid afterwards, and the panel stays hidden until the caller has filled the new
// frame and shows it.
Tfrm_NewMordaDocumentaEdit& TnewMorda::NewDocumentPanelFrame() {
    DocumentPanel->SetVisible(false);
    try {
        delete DocumentFrame.get();
    } catch (const std::exception&) {
    }
    DocumentFrame = new Tfrm_NewMordaDocumentaEdit(DocumentPanel->Form());
    return *DocumentFrame;
}

void TnewMorda::OpenEditedDocument() {
    Tmkrt_Document& doc = *NewDocumentPanelFrame().Document;
    doc.SetRemoteServer(server_);
    doc.IdGlobalClinic = worker_->GetClinicID();
    doc.WebForm = CardPrintForm;
    doc.SetLogin(Login);
    doc.IdKart = IdKart;
    doc.DocumCode = DocCodeToEdit;
    // The kind is looked up by a method of the document itself, so the server, clinic and document
    // code are assigned before this line.
    doc.DocKind = doc.fn_get_hh_doc_code();
    DocumentPanel->SetCaption("Редактирование документа: " + DocCodeToEdit);
    doc.OpenDocument();
    DocumentFrame->ShowDocument();
    // The panel appears after the document has been opened and shown in the frame. If one of those
    // calls throws, the panel stays hidden and the guard in MakeEditViewKarta reports the error.
    DocumentPanel->SetVisible(true);
    JournalTree->prsys_SelectNodeByDocumentCode(DocCodeToEdit);
}

void TnewMorda::ShareServerWithJournal() { JournalTree->RemoteServer = server_; }

void TnewMorda::Load_JurnalDocumentov() {
    Guard([&] { LoadINfoImmunitet(); }, [](const std::string& e) { vcl::ShowMessage("LoadINfoImmunitet()->" + e); });
    ShareServerWithJournal();
    // Called for its side effect: it refreshes IdDoctor from the user's row, and the tree receives
    // that id a few lines below. The returned lock state is not used here.
    IsUserLocked();
    // the animal's group: kept by the client groups' load; without a row there, the current animal's own
    if (IdGrPets.empty() && clInfPetKratko->Active() && !clInfPetKratko->IsEmpty())
        if (auto* group = clInfPetKratko->FindField("idgr_pets"); group && !group->IsNull()) IdGrPets = group->AsString();
    auto& tree = *JournalTree;
    tree.idgr = IdGrPets;
    // In a global base the tree gets an empty card id and works with the group id set just above;
    // in a clinic's own base it gets both.
    tree._id_ambulator_karta = IsGlobalBase() ? std::string() : IdKart;
    tree._self_idglobal_clinic = GetCurrentClinicId();
    tree._self_iddoctor = std::to_string(IdDoctor);
    tree.SetImages(ImageTree);
    tree.Settings().SizeControl = RzPanel54;
    tree.Load_Hronoses_Events();
    // The width is read after the tree has loaded, because that load reads the settings. A width
    // of 0 or less, as with a user who has none stored, becomes 255.
    const int width = tree.Settings().WidthLeftTree;
    // The flag is up just while the width is applied, so that JournalPanelResized does not take
    // this change for the user's. Setting journalSized_ afterwards opens the way for saving real
    // changes.
    sizingJournal_ = true;
    RzPanel54->SetWidth(width > 0 ? width : 255);
    sizingJournal_ = false;
    journalSized_ = true;
    tree.LoadLinkSettings();
}

// A width the user gives the journal panel is kept in the tree settings (not the load's own sizing,
// nor before the settings were read).
void TnewMorda::JournalPanelResized() {
    if (sizingJournal_ || !journalSized_ || !JournalTree) return;
    auto& settings = JournalTree->Settings();
    const int width = RzPanel54->Width();
    // A resize that changes just the height, or repeats the stored width, ends here and causes no
    // write to the database.
    if (width == settings.WidthLeftTree) return;
    settings.WidthLeftTree = width;
    // Writes this one parameter instead of the whole set, since a drag can raise many resize
    // events.
    settings.SaveTreeParam(TmkTreeSettings::kWidthLeftTree, width);
}

void TnewMorda::SetElementsVisibility() {
    // Reads one menu parameter and applies it to a group of controls, by visibility or, with
    // enableOnly, by the enabled state. Groups are handled independently, so trouble in one does
    // not hold up the next.
    auto group = [&](const char* parameter, const std::vector<vcl::TControl*>& controls, bool enableOnly = false) {
        Quiet([&] {
            const bool on = IsMenuParamOn(parameter);
            for (auto* c : controls) {
                if (enableOnly)
                    c->SetEnabled(on);
                else
                    c->SetVisible(on);
            }
        });
    };
    group("{C0B04F7A-C9C7-4C41-8A76-910011CB03F8}", {RzBtn1, RzBtn2, RzBtn3, RzBtn4, RzBtn5, RzBtn6, RzBtn7, RzBtn8});
    group("{01367F6C-0AB0-4C08-98C0-D1E80D04B46D}", {RzToolButton22, RzToolButton23, rzBtnInfo});
    group("{6893071B-B759-40B4-945A-DBF2AC216150}", {rzBtnAnkets});
    group("{6AC89C8E-D2B1-40C8-8123-BB2C39F44B17}", {rzPlastic});
    group("{4865B016-67BB-4FA3-BCA7-8CA9AB3EF832}", {rzTypeClient});
    group("{7056128D-41C3-41D0-915C-D938C5DC5C7A}", {rzBtnOpenView}, true);
    // The menu item copies the button's state, so it has to follow the group call that sets it.
    miOpenInBrowser->SetEnabled(rzBtnOpenView->Enabled());
}

void TnewMorda::LoadActiveDirections() {
    Quiet([&] {
        if (!panels_) return; // the panels come with the bills and payments area
        auto* list = panels_->ActiveDirections();
        if (!list) return;
        // The list needs its server and ids before LoadData. The panel is shown when at least one
        // active direction is counted and hidden at zero; a failure anywhere in this block is
        // dropped and leaves the panel as it was.
        list->SetRemoteServer(server_);
        list->SetIdKart(IdKart);
        list->SetIdGlobalClinic(worker_->GetClinicID());
        list->SetIdDoctor(worker_->GetDoctorIdByLoginLocal(Login));
        list->LoadData();
        list->SetPanelVisible(list->LoadCountActive() > 0);
    });
}

void TnewMorda::LoadDocumentView() {
    CardPrintForm->SetRemoteServer(server_);
    CardPrintForm->LoadServiceSettings();
}

void TnewMorda::LoadJournalMode() {
    // The mode is on for the exact value "1"; an empty or different value switches it off.
    SetJournalMode(worker_->GetMenuParamValue(kJournalModeParam) == "1");
}

void TnewMorda::LoadWebClients() {
    CardSbpClient->Worker().SetRemoteServer(server_);
    CardLinkClient->Worker().SetRemoteServer(server_);
    // The two clients are guarded separately, so a failure in the settings of one does not keep
    // the other from loading.
    Quiet([&] { CardSbpClient->LoadSettings(); });
    Quiet([&] { CardLinkClient->LoadSettings(); });
}

void TnewMorda::SetJournalMode(bool on) {
    // The mode is stored first, then passed to the journal tree and to the last frame in
    // InformerFrames, if there is one. A frame that fails to switch is ignored, and the window
    // keeps the new mode.
    JournalMode = on;
    if (JournalTree) JournalTree->JournalMode = on;
    if (InformerFrames.empty()) return;
    if (auto* frames = CardInformerFrames()) {
        try {
            frames->SetJournalMode(*InformerFrames.back(), on);
        } catch (const std::exception&) {
        }
    }
}

// Looks up the user by login and password in the current clinic and stores the lock state together
// with IdUser, IdDoctor and HaveDopusk. It fails closed: no matching row or a failed query both
// count as locked, and when no row is found the ids keep their former values.
bool TnewMorda::IsUserLocked() {
    try {
        data::TClientDataSet ds;
        worker_->MakeProvider("cdfsdf");
        ds.SetProviderName("dscdfsdf");
        ds.SetRemoteServer(server_);
        ds.SetCommandText("select id, IDDoctor, NameDoc, Lock, HaveDopusk FROM repl_mkuser where "
                          "idglobal_Clinic=dbo.getClinicID() and mklog=:mklog and mkpas=:mkpas");
        ds.Params().CreateParam(data::TFieldType::ftWideString, "mklog").SetAsString(Login);
        ds.Params().CreateParam(data::TFieldType::ftWideString, "mkpas").SetAsString(Password);
        ds.Open();
        if (ds.IsEmpty()) {
            UserLocked = true;
        } else {
            IdUser = ds.FieldByName("id").AsInteger();
            IdDoctor = ds.FieldByName("IDDoctor").AsInteger();
            UserLocked = ds.FieldByName("Lock").AsBoolean();
            HaveDopusk = ds.FieldByName("HaveDopusk").AsBoolean();
        }
    } catch (const std::exception& e) {
        vcl::ShowMessage(MordaErrorText(e));
        UserLocked = true;
    }
    return UserLocked;
}

void TnewMorda::SetDocumentToEdit(const std::string& code) {
    // The code is just remembered here; MakeEditViewKarta opens the document after the main load.
    if (code != DocCodeToEdit) DocCodeToEdit = code;
}

std::string TnewMorda::GetCurrentClinicId() {
    return FirstField(server_, *worker_, "select [dbo].[getClinicID]()", "clchclcode");
}

bool TnewMorda::IsGlobalBase() {
    // The value arrives as text, so both "1" and "true" in any letter case mean yes. An empty
    // result counts as not global, and each call runs a query.
    const std::string v = FirstField(server_, *worker_, "select [dbo].[aaa_fn_isglobal]();", "clchglcl");
    return v == "1" || rtl::SameText(v, "true");
}

bool TnewMorda::IsOwnClinicCard() {
    // Outside a global base, a card is taken as the clinic's own without comparing ids.
    if (!IsGlobalBase()) return true;
    try {
        return rtl::SameText(FirstField(server_, *worker_, "select [dbo].[getClinicID]();", "clcodesee"), IdGlobalClinic);
    } catch (const std::exception& e) {
        vcl::ShowMessage(MordaErrorText(e));
        // With the current clinic unknown, the card is treated as not its own, so in global mode
        // SET_ID_DISCONT_BY_IDKART uses the card's clinic id.
        return false;
    }
}

bool TnewMorda::IsMenuParamOn(const std::string& parameter) {
    try {
        const std::string v = FirstField(
            server_, *worker_,
            TmySQL_Work::Lines({"declare @idmenu_param uniqueidentifier;", "set @idmenu_param=" + Q(parameter) + ";",
                                "select dbo.fn_recept_seeButtonsOfGroup(@idmenu_param);"}),
            "dsclsdef");
        // No value means on, so a parameter that is not set up does not hide controls. A group
        // goes off just for a value that is neither "1" nor "true", such as "0".
        if (v.empty()) return true;
        return v == "1" || rtl::SameText(v, "true");
    } catch (const std::exception&) {
        return true; // a value that cannot be read leaves the elements shown
    }
}

// ---- keys, timers and hints

void TnewMorda::FormKeyUp(vcl::TObject*, int& Key, vcl::TShiftState) {
    vcl::TRzToolButton* buttons[] = {RzBtn1, RzBtn2, RzBtn3, RzBtn4, RzBtn5};
    // Key codes 115 to 119 are F4 to F8 and map to the first five paper buttons: F4 gives index 0
    // and RzBtn1, F8 gives index 4 and RzBtn5. The enabled check keeps the keyboard from starting
    // a command that the card's state has switched off.
    if (Key >= 115 && Key <= 119) {
        auto* b = buttons[Key - 115];
        if (b->Enabled()) b->Click();
    }
}

void TnewMorda::Timer1Timer(vcl::TObject*) {
    Quiet([&] {
        // A tick before the server is assigned does nothing. The value that comes back is dropped
        // and errors are silent, so a failed call does not disturb the user.
        if (!server_) return;
        rtl::Variant value;
        server_->AppServer()->Call("GetSystemDT", {com::ByRef(value)});
    });
}

std::string TnewMorda::HintOf(const std::string& controlName) {
    static const std::pair<const char*, const char*> kHints[] = {
        {"lbCLREST", "Состояние лицевого счета клиента"},
        {"lbSUMUSL", "Сумма оказанных услуг, которые не вошли в счет (по всем документам, всем животным клиента)"},
        {"rzBtnAtenClient", "Вероятные опасности по владельцу животного"},
        {"RzToolButton4", "Открыть форму данных владельца"},
        {"rzPetStrip", "Панель для отображения текущего состояния карты: лет.исход или остановлено обслуживание "
                       "карты, а также наличие опасностей"}};
    // Names are compared exactly, including letter case. A control that is not listed gives an
    // empty text, and ControlEnter then clears the help strip.
    for (const auto& [name, text] : kHints)
        if (controlName == name) return text;
    return {};
}

void TnewMorda::ControlEnter(const std::string& controlName) { rzHelpSt->SetCaption(HintOf(controlName)); }

void TnewMorda::ControlExit(const std::string& controlName) {
    if (controlName == "lbCLREST" || controlName == "lbSUMUSL" || controlName == "rzBtnAtenClient")
        rzHelpSt->SetCaption("");
}

// ---- the toolbar frame and the paper card

void TnewMorda::ShareServerWithToolbar() { Toolbar->Worker().SetRemoteServer(server_); }

void TnewMorda::Prepear_PanelInstrumentov() {
    // The card's ids are copied into the toolbar frame, which holds its own set, so later changes
    // in the window do not reach it until they are assigned again. IsGlobalBase queries the
    // database; if that fails, the document buttons are not bound and LOAD_MAIN_DATA shows its
    // warning.
    Toolbar->SetRemoteServer(server_);
    Toolbar->IdKart = IdKart;
    Toolbar->IdDoctor = IdDoctor;
    Toolbar->IdClient = IdClient;
    Toolbar->IdGlobalClinic = IdGlobalClinic;
    Toolbar->IsGlobal = IsGlobalBase();
    BindDocumentButtons();
}

void TnewMorda::LOADDATA_BUTTONS() {
    Toolbar->IdKart = IdKart;
    // The toolbar frame reads the movement state, and the window then copies the three results.
    // The buttons are updated last because they depend on those copies. PaperButtonClick runs this
    // again after a command.
    Toolbar->ReadMovementState();
    KartSost = Toolbar->KartSost;
    KartInOurClinic = Toolbar->KartInOurClinic;
    KartKind = Toolbar->KartKind;
    ApplyPaperButtons();
}

void TnewMorda::ApplyPaperButtons() {
    PaperButtons enabled{};
    // When the rules give no answer for this state and mode, the buttons stay as they are.
    // Otherwise element i of the result belongs to button i + 1, so enabled[0] drives RzBtn1.
    if (!PaperButtonsFor(KartSost, KartInOurClinic, RezhimLetter, enabled)) return;
    vcl::TRzToolButton* buttons[] = {RzBtn1, RzBtn2, RzBtn3, RzBtn4, RzBtn5, RzBtn6, RzBtn7, RzBtn8};
    for (int i = 0; i < 8; ++i) buttons[i]->SetEnabled(enabled[i]);
}

void TnewMorda::PaperButtonClick(vcl::TObject* Sender) {
    auto* button = dynamic_cast<vcl::TComponent*>(Sender);
    if (!button) return;
    // The clinic check comes before the tag is looked at, so with another clinic's card open,
    // neither the paper commands nor the tag 0 action run from here.
    if (!rtl::SameText(GetCurrentClinicId(), IdGlobalClinic)) {
        vcl::MessageDlg("Окрыта карта не текущей клиники!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    // The tag says which command a shared handler runs: 0 passes on to rzBtn10Click, and 101 to
    // 108 become commands 1 to 8, so tag 103 runs command 3. Other tags are ignored.
    const auto tag = button->Tag();
    if (tag == 0) {
        rzBtn10Click(Sender);
        return;
    }
    if (tag < 101 || tag > 108) return;
    const int command = static_cast<int>(tag - 100);
    // The frame's ids are assigned again before the command; IdDoctor in particular may have been
    // refreshed by IsUserLocked after the toolbar was first prepared.
    Toolbar->SetRemoteServer(server_);
    Toolbar->IdKart = IdKart;
    Toolbar->IdDoctor = IdDoctor;
    const bool applied = Toolbar->RunMovementCommand(command);
    // The refresh notice goes out when a command was applied, with command 8 excepted. The state
    // is reread in either case, so the buttons match the database even after a command that was
    // not applied.
    if (applied && command != 8) Tfr_PanInsrtr::SendRefreshNotice();
    LOADDATA_BUTTONS();
}

} // namespace clientcards
