/*
 * Shows the attention marks of a client or of an animal and lets the user add and delete them. One
 * base frame does the work for both; a Kind record supplies the form file, the view, table and key
 * names, and the reference book. Marks are read through the view, changed by separate SQL
 * statements on the table and then read again. After adding or deleting, the row behind RowSource
 * is refreshed too. RemoteServer must be set before anything is loaded.
 */
#include "modules/clientcards/card/Tfr_ClientAtten.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;

// The closing number is the choice handed to Tfr_addop::Load: 1 lists the dangers from
// SPRO_CLIENTA, and any other value those from SPRO_PETS.
constexpr TAttentionFrame::Kind kClientKind{"Tfr_ClientAtten.vfm", "clSebgrtfd", "VV_ALIST_OPCL", "ID_CLIENTA",
                                            "ALIST_OPCL", "IDCL", "IDOPACL", "SPRO_CLIENTA", 1};
constexpr TAttentionFrame::Kind kPetKind{"Tfr_PetAtten.vfm", "clSebgrtrt", "VV_ALIST_OPPE", "IDKART", "ALIST_OPPE",
                                         "IDPE", "IDOPET", "SPRO_PETS", 2};

} // namespace

// ---- the choice of the possible dangers

Tfr_addop::Tfr_addop(vcl::TComponent* owner)
    : vcl::TFrame(owner), list_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(list_.get())) {
    vcl::ReadFormFile(*this, "Tfr_addop.vfm");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh1->SetDataSource(source_.get());
    kit::FitOwner(*this, 1, 1);
}

Tfr_addop::~Tfr_addop() = default;

void Tfr_addop::Load(int kind) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetCaption("Перечень возможных опасностей со стороны:");
    const bool owner = kind == 1;
    // Without this a second Load would add another column beside the first.
    DBGridEh1->ClearColumns();
    auto& column = DBGridEh1->AddColumn(owner ? "NAMEOPACL" : "NAMEOPET");
    column.SetTitleCaption("Наименование");
    column.SetWidth(150);
    column.SetColor(vcl::clWhite);
    // Uses RemoteServer, so the creator must assign it before calling Load.
    kit::BindOn(*list_, RemoteServer, "clExe",
                owner ? "SELECT * FROM SPRO_CLIENTA ORDER BY NAMEOPACL" : "SELECT * FROM SPRO_PETS ORDER BY NAMEOPET");
    list_->Open();
}

// ---- the marks

TAttentionFrame::TAttentionFrame(vcl::TComponent* owner, const Kind& kind)
    : vcl::TFrame(owner), kind_(kind), marks_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(marks_.get())) {
    vcl::ReadFormFile(*this, kind.form);
    using vcl::FindAs;
    RzToolbar1 = FindAs<vcl::TRzToolbar>(*this, "RzToolbar1");
    btnAdd = FindAs<vcl::TRzToolButton>(*this, "btnAdd");
    btnDelete = FindAs<vcl::TRzToolButton>(*this, "btnDelete");
    btnBook = FindAs<vcl::TRzToolButton>(*this, "btnBook");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    // The handlers are attached in code, so both form files only have to contain components with
    // these names.
    btnAdd->OnClick = [this](vcl::TObject* s) { AddMarks(s); };
    btnDelete->OnClick = [this](vcl::TObject* s) { DeleteMark(s); };
    btnBook->OnClick = [this](vcl::TObject* s) { EditBook(s); };
    DBGridEh1->SetDataSource(source_.get());
    kit::FitOwner(*this, 1, 1);
}

TAttentionFrame::~TAttentionFrame() = default;

Tfr_ClientAtten::Tfr_ClientAtten(vcl::TComponent* owner) : TAttentionFrame(owner, kClientKind) {}

Tfr_PetAtten::Tfr_PetAtten(vcl::TComponent* owner) : TAttentionFrame(owner, kPetKind) {}

void TAttentionFrame::LoadMarks() {
    kit::BindOn(*marks_, RemoteServer, kind_.provider,
                std::string("SELECT * FROM ") + kind_.view + " WHERE " + kind_.ownerField + "=" + Q(Marked()));
    marks_->Open();
    // The grid cannot change the marks: edits go through Execute, and LoadMarks then brings in the
    // new state.
    marks_->SetReadOnly(true);
}

void TAttentionFrame::Execute(const std::string& statement) {
    // A dataset of its own runs the statement, so the open marks and the grid's current row are
    // left alone until LoadMarks.
    data::TClientDataSet ds;
    kit::BindOn(ds, RemoteServer, "cldeldhrt", statement);
    ds.Execute();
}

void TAttentionFrame::RefreshRow() {
    // RowSource is optional, and a dataset that is not open is skipped.
    if (!RowSource || !RowSource->DataSet()) return;
    auto* row = RowSource->DataSet();
    if (row->Active()) row->Refresh();
}

void TAttentionFrame::AddChosen(Tfr_addop& choice) {
    auto& list = choice.List();
    // With no danger under the cursor there is no key to insert, so nothing happens.
    if (!list.Active() || list.IsEmpty()) return;
    Execute(std::string(" INSERT INTO ") + kind_.table + "(" + kind_.ownerField + ", " + kind_.dangerKey + ") VALUES (" +
            Q(Marked()) + "," + Q(list.FieldByName(kind_.dangerKey).AsString()) + " )");
    LoadMarks();
}

void TAttentionFrame::AddMarks(vcl::TObject*) {
    {
        // The form lives in an inner block and is destroyed, with the choice frame it owns, before
        // RefreshRow runs. The handlers below hold a bare pointer to that frame, which is valid
        // for as long as the form exists.
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetName("frmAddDanger");
        form->SetPosition(vcl::poMainFormCenter);
        form->SetBorderStyle(vcl::bsToolWindow);
        auto* choice = new Tfr_addop(form.get());
        choice->SetParent(form.get());
        choice->RemoteServer = RemoteServer;
        choice->Load(kind_.choice);
        // A double click, or Enter (key 13) below, adds the current danger at once and leaves the
        // dialog open, so several can be added in one visit.
        choice->DBGridEh1->OnDblClick = [this, choice](vcl::TObject*) { AddChosen(*choice); };
        choice->DBGridEh1->OnKeyUp = [this, choice](vcl::TObject*, int& key, vcl::TShiftState) {
            if (key == 13) AddChosen(*choice);
        };
        form->ShowModal();
    }
    // Runs however the dialog was closed, since its modal result does not tell whether marks were
    // added.
    RefreshRow();
}

void TAttentionFrame::DeleteMark(vcl::TObject*) {
    // The question comes first; a Yes with the marks closed or empty deletes nothing.
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes &&
        marks_->Active() && !marks_->IsEmpty()) {
        // Deletes by the key of the mark in the grid's current row, not by the danger's key, which
        // other clients or animals may share.
        Execute(std::string(" DELETE FROM ") + kind_.table + " WHERE " + kind_.markKey + "=" +
                Q(marks_->FieldByName(kind_.markKey).AsString()));
        LoadMarks();
    }
    RefreshRow();
}

void TAttentionFrame::EditBook(vcl::TObject*) {
    // Opens the book the dangers are chosen from; the next AddMarks reads the list anew, so
    // changes made there appear in it.
    common::CallRefBook(common::RefBookEntry::LoadSpravN, kind_.book, RemoteServer, UserId);
}

} // namespace clientcards
