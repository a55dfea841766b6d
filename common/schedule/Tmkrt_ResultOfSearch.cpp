// The search of a caller by phone and the history of a record's messages.

#include "common/schedule/Tmkrt_ResultOfSearch.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/VendorClasses.h"

namespace common {

namespace {

// In EhLib titles a "|" separates heading levels, so neighbouring "Клиент|ФИО" and "Клиент|Адрес"
// can share the heading "Клиент".
void AddColumn(vcl::TDBGridEh& grid, const char* field, const char* title, int width, bool sortable) {
    auto& c = grid.AddColumn(field);
    c.SetTitleCaption(title);
    c.SetWidth(width);
    c.SetTitleButton(sortable);
}

} // namespace

// SetupGrid is virtual, but called from a constructor it resolves to this class's version, so the
// search columns are in place before any load.
Tmkrt_ResultOfSearch::Tmkrt_ResultOfSearch(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mkrt_ResultOfSearch");
    LoadProviderName = "clResultOfSearch";
    SetShowEditButtons(false);
    SetupGrid();
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { ConfirmChoice(); };
}

Tmkrt_ResultOfSearch::~Tmkrt_ResultOfSearch() = default;

// No search runs here: the phone only goes into LoadSQL, and the rows arrive with a later load.
void Tmkrt_ResultOfSearch::SetPhoneAndSearch(const std::string& phone) {
    phone_ = phone;
    common::Quietly([&] { PrepareLoadSQL(); });
}

// The statement is cleared and rebuilt from phone_ each time, so repeated calls do not pile up
// lines.
void Tmkrt_ResultOfSearch::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @Phone nvarchar(150);");
    LoadSQL.Add("set @Phone=" + TmySQL_Work::Quoted(phone_) + ";");
    LoadSQL.Add("exec dbo.prsys_findform_findByPhone @Phone;");
}

void Tmkrt_ResultOfSearch::SetupGrid() {
    Tfr_listSystemModuls::SetupGrid();
    // Columns are added only to a grid that has none after the base setup, so a second call leaves
    // six columns and not twelve.
    if (DBGridEh1->ColumnCount() > 0) return;
    AddColumn(*DBGridEh1, "client_phone", "Телефон", 70, true);
    AddColumn(*DBGridEh1, "client_fio", "Клиент|ФИО", 80, true);
    AddColumn(*DBGridEh1, "adress_full", "Клиент|Адрес", 120, true);
    AddColumn(*DBGridEh1, "idKart", "Питомец|Код амбулаторной карты", 80, true);
    AddColumn(*DBGridEh1, "pet_info", "Питомец|Инфо", 80, true);
    AddColumn(*DBGridEh1, "namefilial", "Клиника", 80, true);
}

void Tmkrt_ResultOfSearch::ConfirmChoice() {
    vcl::TCustomForm* form = ParentForm();
    const bool yes =
        vcl::MessageDlg("Внести данного клиента в запись?", vcl::mtWarning, vcl::mbYesNo) == vcl::mrYes;
    // In the VCL a non-zero modal result ends ShowModal, so either answer closes the window and
    // only the result tells the caller which was given. Without a parent form the answer has no
    // effect.
    if (form) form->SetModalResult(yes ? vcl::mrOk : vcl::mrCancel);
}

// Reads the current row of the loaded data. The result starts empty, so a missing field, a failed
// read and a blank value all look the same to the caller.
std::string Tmkrt_ResultOfSearch::Value(const char* field) const {
    std::string v;
    common::Quietly([&] {
        if (auto* f = clLoadData->FindField(field)) v = f->AsString();
    });
    return v;
}

std::string Tmkrt_ResultOfSearch::GetIdKart() const {
    return Value("idKart");
}
std::string Tmkrt_ResultOfSearch::GetClientFio() const {
    return Value("client_fio");
}
std::string Tmkrt_ResultOfSearch::GetIdGlobalClinic() const {
    return Value("idglobal_Clinic");
}
std::string Tmkrt_ResultOfSearch::GetPetInfo() const {
    return Value("pet_info");
}

Tmkrt_MessageHistory::Tmkrt_MessageHistory(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mkrt_MessageHistory");
    LoadProviderName = "clMessageHistory";
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetupGrid();
}

Tmkrt_MessageHistory::~Tmkrt_MessageHistory() = default;

// IdRecord is read when the statement is built, so it must be set first; changing it later needs
// the statement rebuilt.
void Tmkrt_MessageHistory::PrepareLoadSQL() {
    LoadSQL.Clear();
    LoadSQL.Add("declare @idrec uniqueidentifier;");
    LoadSQL.Add("set @idrec=" + TmySQL_Work::Quoted(IdRecord) + ";");
    LoadSQL.Add("exec dbo.prsys_LoadListMessagesOfRecord @idrec;");
}

// Here the columns go in before the base setup, the reverse of the search list, and the count
// check again prevents duplicates on a repeated call.
void Tmkrt_MessageHistory::SetupGrid() {
    if (DBGridEh1->ColumnCount() == 0) {
        AddColumn(*DBGridEh1, "dtMessage", "Дата и время сообщения", 80, true);
        AddColumn(*DBGridEh1, "Phone", "Телефон", 120, true);
        AddColumn(*DBGridEh1, "txtMessage", "Текст сообщения", 250, false);
        AddColumn(*DBGridEh1, "idMessSystem", "Система", 80, false);
    }
    Tfr_listSystemModuls::SetupGrid();
}

} // namespace common
