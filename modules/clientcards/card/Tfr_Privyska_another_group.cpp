/*
 * Offers two grids, one that moves a client card to another client group or merges several groups
 * into one, and one that moves an animal card to another animal group. Each frame reads its rows
 * into a client dataset, colours them by comparing group keys with its public fields, and sends
 * changes as stored procedure calls. The host fills those fields, RemoteServer among them, before
 * any search, load or action. Both frames send batches through one helper that turns a failure
 * into an entry in the worker's error list; an action clears that list first and shows it at the
 * end.
 */
#include "modules/clientcards/card/Tfr_Privyska_another_group.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "os/Paths.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <exception>
#include <fstream>

namespace clientcards {

namespace {

using common::TmySQL_Work;

// An empty result stands for "no group" throughout: a closed or empty dataset and a null field all
// give "", and the callers test for that before comparing or sending a key. The state check comes
// first, so FieldByName is reached only when there is a current row.
std::string TextOf(data::TClientDataSet& ds, const char* name) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const auto& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : f.AsString();
}

// The cast gives null for anything that is not an rtl::Exception, and the text then comes from
// what().
std::string ErrorText(const std::exception& e) {
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

// Executes `batch` through the provider "ds" + name; a refusal writes the batch to `file` and collects the
// message with the batch in the worker's errors.
bool ExecuteOrCollect(remote::TCustomRemoteServer* server, TmySQL_Work& work, const std::string& name,
                      const std::string& batch, const char* file) {
    try {
        // A dataset of its own for each batch leaves the one behind the grid open on its row.
        data::TClientDataSet ds;
        kit::BindOn(ds, server, name, batch);
        ds.Execute();
        return true;
    } catch (const std::exception& e) {
        // Opening the stream truncates the file, so after two refusals it holds the second batch
        // only; the error list keeps both, the later one in front. Binary mode writes the line
        // ends of the batch unchanged.
        std::ofstream(os::MapPath(file), std::ios::binary) << batch;
        work.Errors().Insert(0, ErrorText(e) + "\r" + batch);
        return false;
    }
}

} // namespace

// ---- the groups of personal accounts

Tfr_Privyska_another_group::Tfr_Privyska_another_group(vcl::TComponent* owner)
    : vcl::TFrame(owner), groups_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(groups_.get())), work_(new TmySQL_Work(this)) {
    // The form file comes first, since the lookups below search for the controls it creates.
    vcl::ReadFormFile(*this, "Tfr_Privyska_another_group.vfm");
    using vcl::FindAs;
    edSearch = FindAs<vcl::TEdit>(*this, "edSearch");
    btnRun = FindAs<vcl::TRzButton>(*this, "btnRun");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pmGroups = FindAs<vcl::TPopupMenu>(*this, "pmGroups");
    miAttach = FindAs<vcl::TMenuItem>(*this, "miAttach");
    miMark = FindAs<vcl::TMenuItem>(*this, "miMark");
    edSearch->OnKeyDown = [this](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) Search();
    };
    btnRun->OnClick = [this](vcl::TObject*) { Run(); };
    DBGridEh1->SetDataSource(source_.get());
    // The grid raises this while painting, with the dataset standing on the row being painted, so
    // CurrentRowGroup gives the key of that row and not of the one under the cursor.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) { background = RowColour(CurrentRowGroup()); };
    miAttach->OnClick = [this](vcl::TObject*) { Attach(); };
    miMark->OnClick = [this](vcl::TObject*) { ToggleMark(); };
    // Applies the default Mode 1; a host that sets Mode afterwards has to call ApplyMode again.
    ApplyMode();
}

// Defined here because the header only forward-declares the dataset types, and unique_ptr needs
// them complete to delete them.
Tfr_Privyska_another_group::~Tfr_Privyska_another_group() = default;

// Any Mode other than 2 behaves as attaching. Entering mode 2 drops the marks and disables the
// button together, which keeps the rule that the button is enabled only while something is marked.
void Tfr_Privyska_another_group::ApplyMode() {
    const bool merge = Mode == 2;
    miAttach->SetEnabled(!merge);
    miMark->SetEnabled(merge);
    btnRun->SetVisible(merge);
    if (merge) {
        MarkedGroups.clear();
        btnRun->SetEnabled(false);
    }
}

// Looks for the typed text anywhere in the name: "Iv" becomes the pattern %Iv%, and an empty box
// becomes %%, which matches every name that is not null.
void Tfr_Privyska_another_group::Search() {
    try {
        kit::BindOn(*groups_, RemoteServer, "clresSeefind",
                    TmySQL_Work::Lines({"select *, dbo.repl_fn_getCountClientsKartInGroup(id_grclients) as cnt from "
                                        "[dbo].[main_grclients]",
                                        "where fio_grclients like " + Q("%" + edSearch->Text() + "%")}));
        groups_->Open();
    } catch (const std::exception&) {
    }
}

std::string Tfr_Privyska_another_group::CurrentRowGroup() { return TextOf(*groups_, "id_grclients"); }

// A mark wins over the current group's colour. An empty key stays white, so a row without a group
// never matches an empty CurrentGroup. SameText ignores case, so a key written in another letter
// case still matches.
vcl::TColor Tfr_Privyska_another_group::RowColour(const std::string& group) const {
    for (const auto& marked : MarkedGroups)
        if (!group.empty() && rtl::SameText(marked, group)) return kMarkedGroup;
    return !group.empty() && rtl::SameText(group, CurrentGroup) ? kCurrentGroup : vcl::clWhite;
}

bool Tfr_Privyska_another_group::Execute(const std::string& name, const std::string& batch) {
    return ExecuteOrCollect(RemoteServer, *work_, name, batch, kErrorFile);
}

void Tfr_Privyska_another_group::Attach() {
    // The key is copied before the question, so the answer applies to the row that was current
    // when the command was given.
    const std::string group = CurrentRowGroup();
    if (group.empty() || rtl::SameText(group, CurrentGroup)) return;
    if (vcl::MessageDlg("Вы действительно хотите привязать клиента к другой группе?", vcl::mtConfirmation,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    // Clearing first makes ShowErrors report this batch only.
    work_->Errors().Clear();
    Execute("cldolumukaty", "EXEC  dbo.repl_pr_change_global_group_clienta " + Q(ClientCode) + "," + Q(CardClinic) + "," +
                                Q(group));
    work_->ShowErrors();
}

// Marking A, then B, then A again leaves only B with the button enabled; unmarking B empties the
// list and disables it.
void Tfr_Privyska_another_group::ToggleMark() {
    const std::string group = CurrentRowGroup();
    if (group.empty() || rtl::SameText(group, CurrentGroup)) return;
    auto at = std::find_if(MarkedGroups.begin(), MarkedGroups.end(),
                           [&](const std::string& g) { return rtl::SameText(g, group); });
    if (at == MarkedGroups.end())
        MarkedGroups.push_back(group);
    else
        MarkedGroups.erase(at);
    // Colours are worked out during painting, so a changed mark shows only after a repaint.
    DBGridEh1->Invalidate();
    btnRun->SetEnabled(!MarkedGroups.empty());
}

void Tfr_Privyska_another_group::Run() {
    // Cleared once before the loop and shown once after it, so the refusals of all marked groups
    // arrive together. The result of Execute is not used, so one refusal does not stop the rest.
    work_->Errors().Clear();
    for (const auto& group : MarkedGroups)
        Execute("cldolumukatyw",
                "EXEC  [dbo].[repl_pr_change_obedin_global_group_clients] " + Q(group) + "," + Q(CurrentGroup));
    work_->ShowErrors();
    // Setting the modal result comes after the errors are shown. With an owner that is not a form
    // the cast gives null and nothing is closed.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

// ---- the animal cards of the owner's group

Tfr_Privyska_Ambulator_another_group::Tfr_Privyska_Ambulator_another_group(vcl::TComponent* owner)
    : vcl::TFrame(owner), cards_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(cards_.get())), work_(new TmySQL_Work(this)) {
    vcl::ReadFormFile(*this, "Tfr_Privyska_Ambulator_another_group.vfm");
    using vcl::FindAs;
    lbCaption = FindAs<vcl::TRzLabel>(*this, "lbCaption");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    pmCards = FindAs<vcl::TPopupMenu>(*this, "pmCards");
    miAttach = FindAs<vcl::TMenuItem>(*this, "miAttach");
    DBGridEh1->SetDataSource(source_.get());
    // The column is tested for null before its field name is read. Only the PetInfo cell can take
    // the selection colour; the other cells get the row colour.
    DBGridEh1->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh* column, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) {
        const std::string group = TextOf(*cards_, "idgr_pets");
        background = column && rtl::SameText(column->FieldName(), "PetInfo") ? PetInfoColour(group) : RowColour(group);
    };
    // The coordinates are ignored: the selection follows the dataset's current row. Together with
    // OnDataChange below it also follows moves made with the keyboard.
    DBGridEh1->OnMouseMove = [this](vcl::TObject*, vcl::TShiftState, int, int) { CursorOnCurrentRow(); };
    source_->OnDataChange = [this](data::TDataSource&, data::TField*) { CursorOnCurrentRow(); };
    miAttach->OnClick = [this](vcl::TObject*) { Attach(); };
}

Tfr_Privyska_Ambulator_another_group::~Tfr_Privyska_Ambulator_another_group() = default;

void Tfr_Privyska_Ambulator_another_group::LoadData() {
    try {
        // Clients are joined by code and clinic together, so an equal ID_Client in another clinic
        // brings in no foreign cards. The left join keeps cards whose clinic is not in the clinic
        // list, with a null namefilial.
        kit::BindOn(*cards_, RemoteServer, "clresSeefindS",
                    TmySQL_Work::Lines(
                        {"declare @id_grclients uniqueidentifier  ", "set @id_grclients=" + Q(OwnerGroup),
                         " select A1.idglobal_clinic, A1.idgr_pets, ",
                         "[dbo].[repl_fn_getPETInfo](A1.IDKart, A1.idglobal_clinic) as PetInfo,  ",
                         "A1.ShortName, A1.IDKart, A3.namefilial, A1.ID_Client+' '+[dbo].[repl_fn_getClientFio](A1.ID_Client, "
                         "A1.idglobal_clinic) as ClientInfo from repl_Pacients A1  ",
                         "INNER JOIN repl_Clients A2 ON A2.ID_Client=A1.ID_Client ",
                         "AND A2.idglobal_clinic=A1.idglobal_clinic ",
                         "LEFT JOIN [dbo].[repl_fn_tab_listClinic]() A3 ON A3.idglobal_clinic=A1.idglobal_clinic ",
                         "where A2.id_grclients=@id_grclients ", "order by ShortName   "}));
        cards_->Open();
    } catch (const std::exception&) {
    }
    // Runs after a failed load too; a closed or empty set then gives an empty key, which clears
    // the selection.
    CursorOnCurrentRow();
}

void Tfr_Privyska_Ambulator_another_group::CursorOnCurrentRow() { SelectedPetGroup = TextOf(*cards_, "idgr_pets"); }

vcl::TColor Tfr_Privyska_Ambulator_another_group::RowColour(const std::string& petGroup) const {
    return !petGroup.empty() && rtl::SameText(petGroup, CurrentPetGroup) ? kCurrentGroup : vcl::clWhite;
}

// Selection wins over the current group: when the cursor stands on a card of CurrentPetGroup, its
// PetInfo cell is yellow and the rest of the row green.
vcl::TColor Tfr_Privyska_Ambulator_another_group::PetInfoColour(const std::string& petGroup) const {
    if (!petGroup.empty() && rtl::SameText(petGroup, SelectedPetGroup)) return kSelectedGroup;
    return RowColour(petGroup);
}

void Tfr_Privyska_Ambulator_another_group::Attach() {
    const std::string group = TextOf(*cards_, "idgr_pets");
    // A row without a group, or one already in the current group, ends here without a question.
    if (group.empty() || rtl::SameText(group, CurrentPetGroup)) return;
    if (vcl::MessageDlg("Вы действительно хотите привязать животное к другой группе?", vcl::mtConfirmation,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    work_->Errors().Clear();
    // The procedure takes its arguments by position: card code, clinic of the card, then the
    // target group.
    ExecuteOrCollect(RemoteServer, *work_, "cldolumukatyS",
                     "EXEC  dbo.repl_pr_change_global_group_pet " + Q(CardCode) + "," + Q(CardClinic) + "," + Q(group),
                     kErrorFile);
    work_->ShowErrors();
}

} // namespace clientcards
