// The registration of a laboratory direction from a partner (Tfr_LabNapravRegistartion.h).

#include "modules/frontdesk/lab/Tfr_LabNapravRegistartion.h"

#include "common/entry/ClientCards.h"
#include "common/entry/ModuleEntry.h"
#include "common/entry/TModuleLibrary.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/Mask.h"
#include "vcl/VendorClasses.h"

namespace frontdesk {

namespace {

using RegistrationSql = common::TmySQL_Work;

// A field's text; empty for a null.
std::string RegistrationFieldText(data::TDataSet& ds, const char* name) {
    // FieldByName expects the column to exist and, in the VCL manner, raises for an unknown name,
    // so a column missing from the data row stops the registration instead of passing as empty
    // text. A null is tested first and becomes the same empty string that a blank field gives.
    data::TField& f = ds.FieldByName(name);
    return f.IsNull() ? std::string() : f.AsString();
}

// A text or key as a literal, NULL when empty.
std::string Literal(const std::string& text) {
    // Both an empty string and a null field arrive here as empty text and leave as the bare word
    // NULL, without quotes. Quoting an empty value would send '' instead, which is not a null and
    // is no valid key for the uniqueidentifier variables.
    return text.empty() ? std::string("NULL") : RegistrationSql::Quoted(text);
}

} // namespace

const vcl::TMethodTable<Tfr_LabNapravRegistartion>& Tfr_LabNapravRegistartion::Methods() {
    // The strings are the handler names that the form file is read with, so renaming a method's
    // entry here needs the same change in the .vfm. The table is a function-local static: built at
    // the first call and shared by later frames.
    static const vcl::TMethodTable<Tfr_LabNapravRegistartion> table{
        {"RzButton1Click", &Tfr_LabNapravRegistartion::RzButton1Click},
        {"RzButton2Click", &Tfr_LabNapravRegistartion::RzButton2Click}};
    return table;
}

Tfr_LabNapravRegistartion::Tfr_LabNapravRegistartion(vcl::TComponent* owner)
    : vcl::TFrame(owner), worker_(std::make_unique<common::TmySQL_Work>(nullptr)) {
    // The form file has to be read before the FindAs calls, because they look up by name the
    // components that reading it creates. The frame is given a parent when its owner is a window
    // control; with another owner the caller has to place it.
    vcl::ReadFormFile(*this, "Tfr_LabNapravRegistartion.vfm", Methods());
    cbDoctor = vcl::FindAs<vcl::TcxDBComboBox>(*this, "cbDoctor");
    edPhone = vcl::FindAs<vcl::TMaskEdit>(*this, "edPhone");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_LabNapravRegistartion::~Tfr_LabNapravRegistartion() {
    // The destructor body runs before the members are destroyed, so worker_ still exists while the
    // frame is told that it is going away.
    Destroying();
}

data::TClientDataSet& Tfr_LabNapravRegistartion::Set(const char* name) {
    // The datasets are designed components found by name at each call. The frame keeps no pointers
    // to them, and a name used here must exist in the form file.
    return vcl::FindAs<vcl::TClientDataSetComponent>(*this, name)->DataSet();
}

data::TClientDataSet& Tfr_LabNapravRegistartion::MainData() {
    return Set("clwsdxcak1g");
}

data::TClientDataSet& Tfr_LabNapravRegistartion::Partners() {
    return Set("clClientsList");
}

void Tfr_LabNapravRegistartion::Load(const char* statement, const char* name, data::TClientDataSet& ds) {
    // The old rows are dropped first, so they do not stay on screen as if they were the new
    // answer. The errors are cleared because the worker is shared by all statements of the frame,
    // and the count below must speak for this one alone. A failure is shown and not thrown:
    // callers go on and test Active() where they need the rows.
    ds.Close();
    worker_->Errors().Clear();
    worker_->OpenQuery(statement, name, ds);
    if (worker_->ErrorCount() > 0) worker_->ShowErrors();
}

void Tfr_LabNapravRegistartion::ResetForm() {
    Load("exec dbo.prsys_ListClients;", "clClientsList", Partners());
    {
        // The doctors are needed just long enough to fill the drop-down, so their dataset is local
        // and dies with this block. The items are cleared before the Active() test, so a failed
        // load leaves an empty list and not the previous one.
        data::TClientDataSet doctors;
        Load("select * from vcx_sp_DoctorsLab;", "clClDt", doctors);
        cbDoctor->Items().Clear();
        if (doctors.Active())
            for (doctors.First(); !doctors.Eof(); doctors.Next()) {
                // The guard is inside the loop: a row whose first column cannot be read is skipped
                // and the doctors after it are still added.
                try {
                    cbDoctor->Items().Add(doctors.Fields()[0].AsString());
                } catch (const rtl::Exception&) {
                }
            }
    }
    Load("exec dbo.prsys_spList_Vids;", "clPetVid", Set("clPetVid"));
    Load("exec  dbo.prsys_spList_Porods;", "clPetPorod", Set("clPetPorod"));
    Load("exec  prsys_spList_Pols;", "clPetPols", Set("clPetPols"));
    Load("exec dbo.prsys_labNaprav_CreateTableClientMainData;", "clwsdxcak1g", MainData());
    // The phone box is not filled from the data row; Register copies it into txPhone. It therefore
    // has to be emptied by hand, or the previous phone would go into the next direction.
    edPhone->SetText("");
    if (MainData().Active()) {
        // The form needs one row open for typing. If the server's table comes back with no rows a
        // new one is appended, otherwise its row is edited; Register posts either state.
        if (MainData().IsEmpty()) MainData().Append();
        else MainData().Edit();
    }
}

std::string Tfr_LabNapravRegistartion::RegistrationBatch(std::string& refusal) {
    refusal.clear();
    data::TClientDataSet& ds = MainData();
    // a whole number, or NULL for an empty field; anything else is refused
    const auto number = [&](const char* field, const char* caption) -> std::string {
        const std::string text = rtl::Trim(RegistrationFieldText(ds, field));
        if (text.empty()) return "NULL";
        int value = 0;
        // Blanks around the number are dropped, so " 5 " gives 5, while "5a" is refused. Just the
        // first refusal is kept, so with both ages wrong the message names the years.
        if (!rtl::TryStrToInt(text, value)) {
            if (refusal.empty()) refusal = "поле \"" + std::string(caption) + "\" должно быть целым числом: " + text;
            return {};
        }
        // The parsed value is written back, not the typed text. These three values enter the batch
        // without quotes, so nothing but an integer or NULL may get there.
        return std::to_string(value);
    };
    const std::string years = number("txYears", "лет"), months = number("txMonths", "мес"), sex = number("id_pol", "Пол");
    // The empty batch is returned together with a filled refusal; the caller has to test the
    // refusal before sending anything.
    if (!refusal.empty()) return {};
    // The values are passed to the procedure by position, so the order in the exec line matters
    // and not the order of the set lines. The procedure answers through two output variables, and
    // the closing select turns them into a row that Register reads by position: card first,
    // document second.
    return RegistrationSql::Lines({"declare @gl_idUser uniqueidentifier;", "declare @id_Client nvarchar(50);",
                     "declare @txFIODoctor nvarchar(150);", "declare @txPhone nvarchar(50);",
                     "declare @txEmail nvarchar(100);", "declare @txFIOOwner nvarchar(150);",
                     "declare @txShortName nvarchar(100);", "declare @txYears int;", "declare @txMonths int;",
                     "declare @id_vid uniqueidentifier;", "declare @id_poroda uniqueidentifier;", "declare @id_pol int;",
                     "set @gl_idUser=" + Literal(UserKey) + ";", "set @id_Client=" + Literal(RegistrationFieldText(ds, "ID_Client")) + ";",
                     "set @txFIODoctor=" + Literal(RegistrationFieldText(ds, "txFIODoctor")) + ";",
                     "set @txPhone=" + Literal(RegistrationFieldText(ds, "txPhone")) + ";",
                     "set @txEmail=" + Literal(RegistrationFieldText(ds, "txEmail")) + ";",
                     "set @txFIOOwner=" + Literal(RegistrationFieldText(ds, "txFIOOwner")) + ";",
                     "set @txShortName=" + Literal(RegistrationFieldText(ds, "txShortName")) + ";", "set @txYears=" + years + ";",
                     "set @txMonths=" + months + ";", "set @id_vid=" + Literal(RegistrationFieldText(ds, "id_vid")) + ";",
                     "set @id_poroda=" + Literal(RegistrationFieldText(ds, "id_poroda")) + ";", "set @id_pol=" + sex + ";",
                     "declare @outIDKarta nvarchar(50);", "declare @outDocumCode nvarchar(50);",
                     "exec dbo.prsys_CreateNewNapravlenie @gl_idUser,@id_Client,@txFIODoctor,@txPhone, @txEmail,"
                     "@txFIOOwner,@txShortName,@txYears,@txMonths,@id_vid,@id_poroda,@id_pol,@outIDKarta=@outIDKarta "
                     "output, @outDocumCode=@outDocumCode output;",
                     "select @outIDKarta as outIDKarta, @outDocumCode as outDocumCode;"});
}

bool Tfr_LabNapravRegistartion::Register() {
    data::TClientDataSet& ds = MainData();
    if (!ds.Active()) return false;
    // What is still being typed lives in the edit buffer; posting puts it into the row that the
    // batch is built from. After a failed attempt the row is already posted, so a second click
    // skips this step and carries on with the same data.
    if (ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert) ds.Post();
    // the phone as the mask holds it (ten digit places, the first three optional)
    try {
        edPhone->ValidateEdit();
    } catch (const rtl::Exception& e) {
        vcl::MessageDlg("Ошибка регистрации направления -> " + e.Message(), vcl::mtError, vcl::mbOK);
        return false;
    }
    // The row was posted above, so it is opened again to take the phone. This must come before
    // RegistrationBatch, which reads txPhone from the row and not from the box.
    ds.Edit();
    ds.FieldByName("txPhone").SetAsString(rtl::Trim(edPhone->Text()));
    ds.Post();
    std::string refusal;
    const std::string batch = RegistrationBatch(refusal);
    if (!refusal.empty()) {
        vcl::MessageDlg("Ошибка регистрации направления -> " + refusal, vcl::mtError, vcl::mbOK);
        return false;
    }
    data::TClientDataSet result;
    worker_->Errors().Clear();
    worker_->OpenQuery(batch, "cldgsf1sdf", result);
    // An error of the batch ends the attempt before the result is touched, since its columns may
    // not be there to read.
    if (worker_->ErrorCount() > 0) {
        worker_->ShowErrors();
        return false;
    }
    // Both codes are read into locals before either member is set. If the second column cannot be
    // read, NewCard and NewDocument keep their earlier pair and never mix two registrations. An
    // empty card code is thrown into the same handler, so it is reported like an unreadable
    // result.
    try {
        const std::string card = result.Fields()[0].AsString();
        const std::string document = result.Fields()[1].AsString();
        if (card.empty()) throw rtl::Exception("no card was made");
        NewCard = card;
        NewDocument = document;
    } catch (const std::exception& e) {
        vcl::MessageDlg(std::string("Ошибка регистрации направления -> ") + e.what(), vcl::mtError, vcl::mbOK);
        return false;
    }
    return true;
}

void Tfr_LabNapravRegistartion::OpenNewCard() {
    std::string clinic;
    try {
        clinic = worker_->GetClinicID();
    } catch (const std::exception& e) {
        vcl::MessageDlg(e.what(), vcl::mtError, vcl::mbOK);
    }
    // The texts are prepared beforehand for the ways the call can fail: the library is missing,
    // the function is missing in it, or the function itself reports an error.
    common::TCardOpenMessages messages;
    messages.missingLibrary = common::MissingLibraryText(common::kClientCardsLibrary);
    messages.missingFunction = common::MissingFunctionText("KartaSee_Global", common::kClientCardsLibrary);
    messages.failed = [](const std::string& message) { return "Ошибка в выполнении функции KartaSee_Global " + message; };
    common::SeeClientCardGlobalWith(messages, worker_->Login, worker_->Password, NewCard, common::CardOpenCode(2),
                                    clinic, NewDocument, worker_->RemoteServer());
}

void Tfr_LabNapravRegistartion::RegisterClick() {
    // Any answer but Yes, closing the question included, leaves the form as it was.
    if (vcl::MessageDlg("Внимание! Регистрация направления!", vcl::mtWarning, vcl::mbYesNo) != vcl::mrYes) return;
    const bool registered = Register();
    if (!registered) return; // the row stays as typed; no card of an earlier registration opens
    // The form is cleared before the card opens, ready for the next direction. This is possible
    // because ResetForm does not touch NewCard and NewDocument, which OpenNewCard reads.
    ResetForm();
    OpenNewCard();
}

void Tfr_LabNapravRegistartion::RzButton1Click(vcl::TObject*) {
    ResetForm();
}

void Tfr_LabNapravRegistartion::RzButton2Click(vcl::TObject*) {
    RegisterClick();
}

} // namespace frontdesk
