// The client's groups on the card window: the group's discount cards in every clinic with the group's
// balance and address, the animal's cards in every clinic (whose animal group the journal reads), the
// animal cards of a chosen discount card, the windows that attach a discount card to another group,
// merge groups and attach an animal card to another animal group, the cancel of an animal card's merge,
// the copy of the card into the current clinic and the group's phones and e-mails, and the floating panels
// that show them. The lists swallow their open errors and stay empty; the linking itself is the stored
// procedures'.

#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/Tfr_Privyska_another_group.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"

#include "common/foundation/ButtonPictures.h"
#include "common/foundation/TmySQL_Work.h"

#include "com/Dispatch.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <exception>
#include <fstream>
#include <memory>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Asks the application server by a late-bound call to make a provider for this name. Callers run
// it before they open or execute a dataset, and bind that dataset to the same name with "ds" in
// front: "clptlst" here becomes "dsclptlst" in BindGroups. The reply variant is not read, so a
// failure reaches the caller only as an exception.
void GroupsProviderOn(remote::TCustomRemoteServer* server, const std::string& name) {
    rtl::Variant result;
    server->AppServer()->Call("MakeProvider", {name, com::ByRef(result)});
}

// Points a dataset at a provider and a query without running it; the caller then picks Open for
// rows or Execute for a batch. Closing first lets one dataset carry several queries in turn, as
// the balance and then the address do.
void BindGroups(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& provider,
          const std::string& text) {
    ds.Close();
    ds.SetRemoteServer(server);
    ds.SetProviderName(provider);
    ds.SetCommandText(text);
}

} // namespace

// ---- the panels

void TnewMorda::CreateGroupPanels() {
    // The order in this list is the index used below: 0 is the group's discount cards, 1 the
    // animal cards of a discount card, 2 the animal's cards in every clinic. A set inserted in the
    // middle would shift the grids onto wrong rows.
    for (auto* set : {clGrListCients, clPKSee, clListKartsPetsSee})
        groupSources_.push_back(std::make_unique<data::TDataSource>(set));
    // Builds a row painter for one dataset. The handler keeps a reference to the dataset object,
    // not to the member pointer, so the set must exist before this method runs and must outlive
    // the grid. CreateSideParts makes the sets first for that reason.
    auto rowColour = [this](data::TClientDataSet& rows) {
        return [this, &rows](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                             vcl::TGridDrawState) {
            // A grid may paint while its set is closed or has no rows, and then there is no clinic
            // to read; the background stays as the grid gave it.
            if (rows.Active() && !rows.IsEmpty())
                background = GroupRowColour(rows.FieldByName("idglobal_clinic").AsString());
        };
    };

    // the group's discount cards, the copy's toolbar, the animal cards of a discount card on the right
    // (the panels of the form file, docked in the floating panels)
    using vcl::FindAs;
    rzGroupClientPanel = FindAs<TmkUniversalPanel>(*this, "rzGroupClientPanel");
    rzGroupClientPanel->BringToFront();
    rzListDiskontov = FindAs<vcl::TRzPanel>(*this, "rzListDiskontov");
    dbgDiscountPets = FindAs<vcl::TDBGridEh>(*this, "dbgDiscountPets");
    dbgDiscountPets->SetDataSource(groupSources_[1].get());
    dbgGroupClients = FindAs<vcl::TDBGridEh>(*this, "dbgGroupClients");
    dbgGroupClients->SetDataSource(groupSources_[0].get());
    dbgGroupClients->OnGetCellParams = rowColour(*clGrListCients);
    N1 = FindAs<vcl::TMenuItem>(*this, "N1");
    N2 = FindAs<vcl::TMenuItem>(*this, "N2");
    N5 = FindAs<vcl::TMenuItem>(*this, "N5");
    // The three handlers drop the sender and call the click methods with their default argument,
    // so those methods cannot depend on which control fired.
    N1->OnClick = [this](vcl::TObject*) { N1Click(); };
    N2->OnClick = [this](vcl::TObject*) { N2Click(); };
    N5->OnClick = [this](vcl::TObject*) { N5Click(); };
    rzGroupClientPanel->Dock(*FindAs<vcl::TPanel>(*this, "pnGroupClients"));
    // while ticked, every move to another discount card shows its animal cards
    clGrListCients->AfterScroll = [this](data::TDataSet& rows) {
        if (N1->Checked() && !rows.IsEmpty())
            LoadPetsOfDiscountCard(rows.FieldByName("idglobal_clinic").AsString(),
                                   rows.FieldByName("ID_CLIENT").AsString());
    };
    imgGroupList->OnClick = [this](vcl::TObject*) { ShowGroupClientsPanel(); };

    // the animal's cards in every clinic with their pop-up menu
    rzGroupPanelPets = FindAs<TmkUniversalPanel>(*this, "rzGroupPanelPets");
    rzGroupPanelPets->BringToFront();
    dbgGroupPets = FindAs<vcl::TDBGridEh>(*this, "dbgGroupPets");
    dbgGroupPets->SetDataSource(groupSources_[2].get());
    dbgGroupPets->OnGetCellParams = rowColour(*clListKartsPetsSee);
    N3 = FindAs<vcl::TMenuItem>(*this, "N3");
    N30 = FindAs<vcl::TMenuItem>(*this, "N30");
    N3->OnClick = [this](vcl::TObject*) { N3Click(); };
    N30->OnClick = [this](vcl::TObject*) { N30Click(); };
    rzGroupPanelPets->Dock(*FindAs<vcl::TPanel>(*this, "pnGroupPets"));
    imgPetCards->OnClick = [this](vcl::TObject*) { ShowGroupPetsPanel(); };

    // the phones and e-mails, refilled by every click on the owner's picture
    GroupContactsPanel = FindAs<TmkUniversalPanel>(*this, "GroupContactsPanel");
    GroupContactsPanel->BringToFront();
    mmGroupContacts = FindAs<vcl::TMemo>(*this, "mmGroupContacts");
    GroupContactsPanel->Dock(*mmGroupContacts);
    imgOwner->OnClick = [this](vcl::TObject*) { ShowGroupContacts(); };
    for (auto* picture : {imgOwner, imgGroupList, imgPetCards})
        common::ShowTablePicture(*picture);
    FindAs<vcl::TMenuItem>(*this, "miOwnerMessages")->OnClick = [](vcl::TObject*) {
        vcl::ShowMessage("Список сообщений клиента показать");
    };
}

void TnewMorda::ShowGroupClientsPanel() {
    // A panel already on screen keeps its place; it is positioned only when it goes from hidden to
    // visible. The pets panel follows the same rule.
    if (rzGroupClientPanel->Visible()) return;
    rzGroupClientPanel->SetLeft(imgGroupList->Left());
    // The top is the lower edge of the header: a header at 0 with a height of 60 puts the panel at
    // 60.
    rzGroupClientPanel->SetTop(rzHeader->Top() + rzHeader->Height());
    rzGroupClientPanel->SetVisible(true);
    rzGroupClientPanel->BringToFront();
}

void TnewMorda::ShowGroupPetsPanel() {
    if (rzGroupPanelPets->Visible()) return;
    rzGroupPanelPets->SetLeft(205);
    rzGroupPanelPets->SetTop(150);
    rzGroupPanelPets->SetVisible(true);
    rzGroupPanelPets->BringToFront();
}

void TnewMorda::N1Click(vcl::TObject*) {
    // Only follows the check mark and does not change it. Ticking also loads the animal cards of
    // the current row at once, because the scroll handler acts only on a later move to another
    // row.
    rzListDiskontov->SetVisible(N1->Checked());
    auto& rows = *clGrListCients;
    if (N1->Checked() && rows.Active() && !rows.IsEmpty())
        LoadPetsOfDiscountCard(rows.FieldByName("idglobal_clinic").AsString(),
                               rows.FieldByName("ID_CLIENT").AsString());
}

// The lines that find the client's group (the card's clinic and client).
static std::string GroupOfClient(const std::string& client, const std::string& clinic) {
    // The returned condition uses the alias A1, so the query it is appended to must give that
    // alias to a table with an id_grclients column. A client without a group makes the subquery
    // return nothing, and the whole condition then matches no rows.
    return TmySQL_Work::Lines({"where A1.id_grclients in ( ", "select [id_grclients] from repl_Clients",
                               "where [ID_Client]=" + Q(client), " and idglobal_clinic=" + Q(clinic),
                               " and (not (id_grclients is NULL))", ")"});
}

// Loads everything that depends on the client's group in three independent steps: the list, the
// balance with the address, then the animal's cards. A failed list does not stop the other two,
// because its error is caught before they start. IdClient, IdGlobalClinic and IdKart must already
// be those of the shown card.
void TnewMorda::LoadListClientsOfDefaultGrouppa() {
    try {
        GroupsProviderOn(server_, "clGrListCients");
        BindGroups(*clGrListCients, server_, "dsclGrListCients",
             TmySQL_Work::Lines({" select A1.ID_CLIENT, ISNULL(A1.CLREST, 0) AS CLRESTSEE,  ",
                                 "dbo.repl_fn_getClientFio(A1.ID_Client, A1.idglobal_clinic) as FIO_CL, A2.namefilial, "
                                 "A1.idglobal_clinic, A1.id_grclients from repl_clients A1  ",
                                 "left join [dbo].[repl_fn_tab_listClinic]() A2  ON  A2.idglobal_clinic=A1.idglobal_clinic "}) +
                 GroupOfClient(IdClient, IdGlobalClinic));
        clGrListCients->Open();
    } catch (const std::exception&) {
        clGrListCients->Close(); // the list stays empty
    }
    LoadGroupBalanceAndAddress();
    LoadGroupsPets();
}

// Runs two queries through one provider and one dataset, so the balance caption is written before
// the dataset is bound to the address query.
void TnewMorda::LoadGroupBalanceAndAddress() {
    try {
        GroupsProviderOn(server_, "clrembalgrsee");
        data::TClientDataSet ds;
        BindGroups(ds, server_, "dsclrembalgrsee",
             TmySQL_Work::Lines({" select SUM(ISNULL(A1.CLREST, 0)) AS BALANCE  ", " from repl_clients A1  ",
                                 "left join [dbo].[repl_fn_tab_listClinic]() A2  ON  A2.idglobal_clinic=A1.idglobal_clinic "}) +
                 GroupOfClient(IdClient, IdGlobalClinic));
        ds.Open();
        // SUM without GROUP BY gives one row even when nothing matches, and its value is then
        // NULL. The emptiness test alone would therefore miss a client without a group; the NULL
        // test turns that case into a blank caption. Balances of 100, NULL and -30 add up to 70,
        // since ISNULL counts the missing one as 0.
        rzBalanceGR->SetCaption(ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString());
        BindGroups(ds, server_, "dsclrembalgrsee",
             TmySQL_Work::Lines({" select A1.adress_grclients  ", " from main_grclients A1  "}) +
                 GroupOfClient(IdClient, IdGlobalClinic));
        ds.Open();
        lbGroupAddress->SetCaption(ds.IsEmpty() || ds.Fields()[0].IsNull() ? std::string() : ds.Fields()[0].AsString());
    } catch (const std::exception&) {
        rzBalanceGR->SetCaption("нет данных...");
    }
}

// Fills the list of the animal's cards and takes the animal group from it into IdGrPets. Methods
// that change the links call it again to refresh both.
void TnewMorda::LoadGroupsPets() {
    worker_->SetRemoteServer(server_);
    worker_->OpenQuery(TmySQL_Work::Lines({"declare @idglobal_Clinic uniqueidentifier;", "declare @idKarta nvarchar(50);",
                                           "set @idglobal_Clinic=" + Q(IdGlobalClinic), "set @idKarta=" + Q(IdKart) + ";",
                                           "exec dbo.prsys_karta_listGroupKarts @idglobal_Clinic,@idKarta;"}),
                       "clListKartsPetsSee", *clListKartsPetsSee);
    worker_->ShowErrors();
    // After a failed query IdGrPets keeps its earlier value; it is cleared only once the new list
    // has arrived.
    if (worker_->ErrorCount() != 0) return;
    IdGrPets.clear();
    if (clListKartsPetsSee->Active() && !clListKartsPetsSee->IsEmpty()) {
        // The group is read from the first row alone, so the procedure's rows are taken to share
        // one group. An empty list or a NULL group leaves IdGrPets empty.
        clListKartsPetsSee->First();
        const auto& group = clListKartsPetsSee->FieldByName("idgr_pets");
        if (!group.IsNull()) IdGrPets = group.AsString();
    }
}

vcl::TColor TnewMorda::GroupRowColour(const std::string& rowClinic) {
    // The own clinic is asked for on the first painted row and kept, because this runs for every
    // row a grid paints. While the answer is empty, the next row asks again.
    if (SelfIdGlobalClinic.empty()) SelfIdGlobalClinic = worker_->GetClinicID();
    return rtl::SameText(rowClinic, SelfIdGlobalClinic) ? kOwnClinicRow : kOtherClinicRow;
}

// Takes the clinic together with the client code, since the code is looked up within one clinic's
// rows. It is reached both from the menu tick and from each scroll of the discount cards, and the
// rows go to the grid through clPKSee.
void TnewMorda::LoadPetsOfDiscountCard(const std::string& clinic, const std::string& clientCode) {
    const std::string text = TmySQL_Work::Lines(
        {"select cast(dbo.repl_fn_getPETInfo(IDKArt, idglobal_clinic) as nvarchar(250)) as Pet,IDKart,  idglobal_clinic "
         "from repl_Pacients",
         "where idglobal_clinic=" + Q(clinic) + " and id_client=" + Q(clientCode)});
    try {
        GroupsProviderOn(server_, "clptlst");
        BindGroups(*clPKSee, server_, "dsclptlst", text);
        clPKSee->Open();
    } catch (const std::exception&) {
        vcl::ShowMessage(text);
    }
}

namespace {

// A modal window for `frame`, centred and captioned; freed when it closes.
void ShowAttachWindow(vcl::TForm& form, vcl::TControl& frame, const char* caption) {
    // The form takes the frame's own size before the frame is aligned to fill it. In the other
    // order the frame would first stretch to the form's default size and its designed size would
    // be lost.
    form.SetClientWidth(frame.Width());
    form.SetClientHeight(frame.Height());
    frame.SetAlign(vcl::alClient);
    form.SetPosition(vcl::poMainFormCenter);
    form.SetCaption(caption);
    form.ShowModal();
}

} // namespace

// Opens the choice window for the current discount card. Mode 1 attaches this card to another
// group, mode 2 joins other groups to this card's group; the frame does the rest from the values
// handed to it.
void TnewMorda::AttachToAnotherGroup(int mode) {
    auto& row = *clGrListCients;
    if (!row.Active() || row.IsEmpty()) return;
    auto form = std::make_unique<vcl::TForm>(this);
    // The form owns the frame and frees it with itself, so the raw pointer must not be deleted
    // here. The form lives in the unique_ptr until the modal window has closed.
    auto* frame = new Tfr_Privyska_another_group(form.get());
    frame->SetParent(form.get());
    frame->RemoteServer = server_;
    frame->edSearch->SetText(row.FieldByName("FIO_CL").AsString());
    frame->CurrentGroup = row.FieldByName("id_grclients").AsString();
    frame->CardClinic = row.FieldByName("idglobal_clinic").AsString();
    frame->ClientCode = row.FieldByName("ID_CLIENT").AsString();
    frame->Mode = mode;
    // The mode and the row's values have to be set before these two calls: ApplyMode follows Mode,
    // and Search starts from the name just put into the search box, so the window opens with a
    // result.
    frame->ApplyMode();
    frame->Search();
    ShowAttachWindow(*form, *frame,
                     mode == 1 ? "Выбор группы л/с для присоединения текущей карты"
                               : "Выбор групп л/с для присоединения к текущей группе дисконов");
}

void TnewMorda::N2Click(vcl::TObject*) { AttachToAnotherGroup(1); }

void TnewMorda::N5Click(vcl::TObject*) { AttachToAnotherGroup(2); }

// Works like AttachToAnotherGroup, but for the current animal card: the frame gets the card, its
// clinic and its animal group, and loads only after all of them are set.
void TnewMorda::N3Click(vcl::TObject*) {
    auto& row = *clListKartsPetsSee;
    if (!row.Active() || row.IsEmpty()) return;
    auto form = std::make_unique<vcl::TForm>(this);
    auto* frame = new Tfr_Privyska_Ambulator_another_group(form.get());
    frame->SetParent(form.get());
    frame->RemoteServer = server_;
    // The owner's group is optional. FindField returns null for a missing column where FieldByName
    // would throw, so without an open owner row or that column OwnerGroup keeps the frame's
    // initial value.
    if (clINfoAboutClient->Active())
        if (auto* group = clINfoAboutClient->FindField("id_grclients")) frame->OwnerGroup = group->AsString();
    frame->CurrentPetGroup = row.FieldByName("idgr_pets").AsString();
    frame->CardCode = row.FieldByName("IDKART").AsString();
    frame->CardClinic = row.FieldByName("idglobal_clinic").AsString();
    frame->LoadData();
    ShowAttachWindow(*form, *frame, "Выбор амбулаторной карты для присоединения текущей карты");
}

// Takes the selected row of the list, which may belong to another clinic than the open card, and
// passes that row's own clinic and card to the procedure.
void TnewMorda::N30Click(vcl::TObject*) {
    if (!clListKartsPetsSee->Active() || clListKartsPetsSee->IsEmpty()) return;
    if (vcl::MessageDlg("Вы действительно хотите отменить  объединение вашей карты?", vcl::mtConfirmation,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    worker_->SetRemoteServer(server_);
    worker_->ExecSQL(TmySQL_Work::Lines(
        {"declare @idglobal_Clinic uniqueidentifier;", "declare @idKarta nvarchar(50);",
         "set @idglobal_Clinic=" + Q(clListKartsPetsSee->FieldByName("idglobal_clinic").AsString()) + ";",
         "set @idKarta=" + Q(clListKartsPetsSee->FieldByName("IDKART").AsString()) + ";",
         "exec  dbo.prsys_karta_DesLinkGroupPets @idglobal_Clinic,@idKarta;"}));
    worker_->ShowErrors();
    // Must come before the journal: it renews IdGrPets, which the journal reads. Both reloads run
    // even when the procedure reported an error, so the window shows the state the database really
    // has.
    LoadGroupsPets();
    try {
        Load_JurnalDocumentov();
    } catch (const rtl::Exception& e) {
        vcl::ShowMessage("Err Load_JurnalDocumentov() " + e.Message());
    } catch (const std::exception& e) {
        vcl::ShowMessage(std::string("Err Load_JurnalDocumentov() ") + e.what());
    }
}

void TnewMorda::RzToolButton14Click(vcl::TObject*) {
    if (vcl::MessageDlg("Вы действительно хотите создать карту в текущей клинике с выбранным животным?",
                        vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    // The batch is kept in a variable because the error branch below offers to save exactly this
    // text.
    const std::string batch =
        "EXEC dbo.pr_CopyCLKART_FromClinic " + Q(IdKart) + "," + Q(IdGlobalClinic) + "," + Q(Login);
    try {
        GroupsProviderOn(server_, "cllepimdfsd");
        data::TClientDataSet ds;
        BindGroups(ds, server_, "dscllepimdfsd", batch);
        ds.Execute();
    } catch (const std::exception&) {
        if (vcl::MessageDlg("Ошибка выполнения запроса. Сохранить на диск?", vcl::mtError, vcl::mbYesNo) == vcl::mrYes) {
            vcl::TSaveDialog dialog(this);
            // The extension is appended to whatever name was chosen, so "copy" becomes "copy.sql".
            // Binary mode writes the text without changing its line ends.
            if (dialog.Execute()) std::ofstream(os::MapPath(dialog.FileName() + ".sql"), std::ios::binary) << batch;
        }
    }
    try {
        // Reloads the lists after a failed copy too; an error here is dropped, as the outcome of
        // the copy has already been dealt with.
        LoadListClientsOfDefaultGrouppa();
    } catch (...) {
    }
}

// Collects all texts first and fills the memo afterwards, so a query that fails halfway never
// leaves a half-written list. The first query gives the group's phones and e-mails in its two
// columns, the second the phones of this client.
void TnewMorda::ShowGroupContacts() {
    auto& memo = mmGroupContacts->Lines();
    std::string groupPhones, emails, phones;
    try {
        GroupsProviderOn(server_, "clLEpimDatas");
        data::TClientDataSet ds;
        BindGroups(ds, server_, "dsclLEpimDatas",
             TmySQL_Work::Lines({"declare @id_group uniqueidentifier  ",
                                 "select distinct dbo.fn_repl_getListTelephonesByGlobalCode([id_grclients]),  "
                                 "[dbo].[fn_repl_getListEmailsByGlobalCode]([id_grclients])  from repl_Clients",
                                 "where [ID_Client]=" + Q(IdClient), " and idglobal_clinic=" + Q(IdGlobalClinic),
                                 " and (not (id_grclients is NULL))"}));
        ds.Open();
        if (!ds.IsEmpty()) {
            groupPhones = ds.Fields()[0].AsString();
            emails = ds.Fields()[1].AsString();
        }
        // The client's own phones have their own handler: if only this query fails, the group's
        // phones and e-mails are still shown and the client's line stays blank.
        try {
            BindGroups(ds, server_, "dsclLEpimDatas",
                 "select [dbo].[repl_fn_getClientPhones](" + Q(IdClient) + "," + Q(IdGlobalClinic) + ")");
            ds.Open();
            if (!ds.IsEmpty()) phones = ds.Fields()[0].AsString();
        } catch (const std::exception&) {
            phones.clear();
        }
    } catch (const std::exception&) {
        memo.Clear();
        memo.Add("Ошибка открытия функции dbo.fn_repl_getListTelephonesByGlobalCode");
        return;
    }
    memo.Clear();
    // The texts go in as ready blocks under their headings. A missing value still adds its blank
    // line, so the layout is the same for every client.
    for (const std::string& line : {std::string("Телефоны выбранного клиента:"), phones, std::string(" ------------------  "),
                                    std::string("моб. телефоны группы л\\с:"), groupPhones,
                                    std::string(" ------------------  "), std::string(" E-mails: "), emails})
        memo.Add(line);
    GroupContactsPanel->SetVisible(true);
}

} // namespace clientcards
