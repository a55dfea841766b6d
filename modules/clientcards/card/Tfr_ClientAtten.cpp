#include "modules/clientcards/card/Tfr_ClientAtten.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"

#include "common/entry/RefBooks.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;
using kit::Make;

constexpr TAttentionFrame::Kind kClientKind{"fr_ClientAtten", "clSebgrtfd", "VV_ALIST_OPCL", "ID_CLIENTA", "ALIST_OPCL",
                                            "IDCL", "IDOPACL", "NAMEOPACL", "SPRO_CLIENTA", "Внимание по клиенту", 1};
constexpr TAttentionFrame::Kind kPetKind{"fr_PetAtten", "clSebgrtrt", "VV_ALIST_OPPE", "IDKART", "ALIST_OPPE",
                                         "IDPE", "IDOPET", "NAMEOPET", "SPRO_PETS", "Внимание по животному", 2};

} // namespace

// ---- the choice of the possible dangers

Tfr_addop::Tfr_addop(vcl::TComponent* owner)
    : vcl::TFrame(owner), list_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(list_.get())) {
    SetName("fr_addop");
    SetBounds(0, 0, 320, 300);
    DBGridEh1 = Make<vcl::TDBGridEh>(this, this, "DBGridEh1", 0, 0, 320, 300);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetDataSource(source_.get());
    kit::FitOwner(*this, 1, 1);
}

Tfr_addop::~Tfr_addop() = default;

void Tfr_addop::Load(int kind) {
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetCaption("Перечень возможных опасностей со стороны:");
    const bool owner = kind == 1;
    DBGridEh1->ClearColumns();
    auto& column = DBGridEh1->AddColumn(owner ? "NAMEOPACL" : "NAMEOPET");
    column.SetTitleCaption("Наименование");
    column.SetWidth(150);
    column.SetColor(vcl::clWhite);
    kit::BindOn(*list_, RemoteServer, "clExe",
                owner ? "SELECT * FROM SPRO_CLIENTA ORDER BY NAMEOPACL" : "SELECT * FROM SPRO_PETS ORDER BY NAMEOPET");
    list_->Open();
}

// ---- the marks

TAttentionFrame::TAttentionFrame(vcl::TComponent* owner, const Kind& kind)
    : vcl::TFrame(owner), kind_(kind), marks_(std::make_unique<data::TClientDataSet>()),
      source_(std::make_unique<data::TDataSource>(marks_.get())) {
    SetName(kind.name);
    SetBounds(0, 0, 270, 360);
    RzToolbar1 = Make<vcl::TRzToolbar>(this, this, "RzToolbar1", 0, 0, 270, 28);
    RzToolbar1->SetAlign(vcl::alTop);
    btnAdd = Make<vcl::TRzToolButton>(this, RzToolbar1, "btnAdd", 0, 0, 70, 26);
    btnAdd->SetCaption("Добавить");
    btnAdd->OnClick = [this](vcl::TObject* s) { AddMarks(s); };
    btnDelete = Make<vcl::TRzToolButton>(this, RzToolbar1, "btnDelete", 72, 0, 70, 26);
    btnDelete->SetCaption("Удалить");
    btnDelete->OnClick = [this](vcl::TObject* s) { DeleteMark(s); };
    btnBook = Make<vcl::TRzToolButton>(this, RzToolbar1, "btnBook", 144, 0, 126, 26);
    btnBook->SetCaption("Настроить справочник");
    btnBook->OnClick = [this](vcl::TObject* s) { EditBook(s); };
    DBGridEh1 = Make<vcl::TDBGridEh>(this, this, "DBGridEh1", 0, 28, 270, 332);
    DBGridEh1->SetAlign(vcl::alClient);
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetDataSource(source_.get());
    DBGridEh1->AddColumn(kind.dangerName).SetTitleCaption(kind.columnCaption);
    kit::FitOwner(*this, 1, 1);
}

TAttentionFrame::~TAttentionFrame() = default;

Tfr_ClientAtten::Tfr_ClientAtten(vcl::TComponent* owner) : TAttentionFrame(owner, kClientKind) {}

Tfr_PetAtten::Tfr_PetAtten(vcl::TComponent* owner) : TAttentionFrame(owner, kPetKind) {}

void TAttentionFrame::LoadMarks() {
    kit::BindOn(*marks_, RemoteServer, kind_.provider,
                std::string("SELECT * FROM ") + kind_.view + " WHERE " + kind_.ownerField + "=" + Q(Marked()));
    marks_->Open();
    marks_->SetReadOnly(true);
}

void TAttentionFrame::Execute(const std::string& statement) {
    data::TClientDataSet ds;
    kit::BindOn(ds, RemoteServer, "cldeldhrt", statement);
    ds.Execute();
}

void TAttentionFrame::RefreshRow() {
    if (!RowSource || !RowSource->DataSet()) return;
    auto* row = RowSource->DataSet();
    if (row->Active()) row->Refresh();
}

void TAttentionFrame::AddChosen(Tfr_addop& choice) {
    auto& list = choice.List();
    if (!list.Active() || list.IsEmpty()) return;
    Execute(std::string(" INSERT INTO ") + kind_.table + "(" + kind_.ownerField + ", " + kind_.dangerKey + ") VALUES (" +
            Q(Marked()) + "," + Q(list.FieldByName(kind_.dangerKey).AsString()) + " )");
    LoadMarks();
}

void TAttentionFrame::AddMarks(vcl::TObject*) {
    {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetName("frmAddDanger");
        form->SetPosition(vcl::poMainFormCenter);
        form->SetBorderStyle(vcl::bsToolWindow);
        auto* choice = new Tfr_addop(form.get());
        choice->SetParent(form.get());
        choice->RemoteServer = RemoteServer;
        choice->Load(kind_.choice);
        choice->DBGridEh1->OnDblClick = [this, choice](vcl::TObject*) { AddChosen(*choice); };
        choice->DBGridEh1->OnKeyUp = [this, choice](vcl::TObject*, int& key, vcl::TShiftState) {
            if (key == 13) AddChosen(*choice);
        };
        form->ShowModal();
    }
    RefreshRow();
}

void TAttentionFrame::DeleteMark(vcl::TObject*) {
    if (vcl::MessageDlg("Вы действительно хотите удалить запись?", vcl::mtConfirmation, vcl::mbYesNo) == vcl::mrYes &&
        marks_->Active() && !marks_->IsEmpty()) {
        Execute(std::string(" DELETE FROM ") + kind_.table + " WHERE " + kind_.markKey + "=" +
                Q(marks_->FieldByName(kind_.markKey).AsString()));
        LoadMarks();
    }
    RefreshRow();
}

void TAttentionFrame::EditBook(vcl::TObject*) {
    common::CallRefBook(common::RefBookEntry::LoadSpravN, kind_.book, RemoteServer, UserId);
}

} // namespace clientcards
