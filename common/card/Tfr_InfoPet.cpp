// The animal data frame and the age entry.

#include "common/card/Tfr_InfoPet.h"

#include "common/card/CardTexts.h"
#include "common/card/Tfr_newDiscont.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "remote/Connections.h"
#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "vcl/DataComponents.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Mask.h"
#include "vcl/VendorClasses.h"

#include <algorithm>

namespace common {

namespace {

const vcl::TMethodTable<Tfr_InfoPet>& Methods() {
    using F = Tfr_InfoPet;
    static const vcl::TMethodTable<F> table{
        {"RzButton1Click", &F::RzButton1Click},
        {"RzButton2Click", &F::RzButton2Click},
        {"RzButton3Click", &F::RzButton3Click},
        {"cxButton1Click", &F::cxButton1Click},
        {"RzMaskEdit1DblClick", &F::RzMaskEdit1DblClick},
        {"InsertPhotoClick", &F::InsertPhotoClick},
        {"MakeCurrentPhotoClick", &F::MakeCurrentPhotoClick},
        {"DeletePhotoClick", &F::DeletePhotoClick},
    };
    return table;
}

bool IsEditing(const data::TDataSet& ds) {
    return ds.State() == data::TDataSetState::dsEdit || ds.State() == data::TDataSetState::dsInsert;
}

} // namespace

// One run-time reference set: its dataset and data source, named after the set, carrying its code.
struct Tfr_InfoPet::ReferenceSetItem {
    std::string name, table, keyField;
    int code = 0;
    data::TClientDataSet dataSet;
    data::TDataSource source;
};

const std::set<int>& Tfr_InfoPet::kVisibilityElements() {
    static const std::set<int> v = {86, 87, 88, 89, 90, 91, 93, 94, 96, 97, 99, 100, 101, 102, 104,
                                    106, 107, 108, 109, 110, 111, 112, 114, 116, 117, 118};
    return v;
}

const std::set<int>& Tfr_InfoPet::kRequiredElements() {
    static const std::set<int> r = {89, 91, 94, 97, 101, 107, 109, 111, 117};
    return r;
}

Tfr_InfoPet::Tfr_InfoPet(vcl::TComponent* owner, Build build) : vcl::TFrame(owner), build_(build) {
    vcl::ReadFormFile(*this, "Tfr_InfoPet.vfm", Methods());
    clPETINF = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clPETINF")->DataSet();
    dsInfoPet = &vcl::FindAs<vcl::TDataSourceComponent>(*this, "dsInfoPet")->Source();
    clControlVis = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clControlVis")->DataSet();
    clHisFTPet = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clHisFTPet")->DataSet();
    clSelfHistFoto = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clSelfHistFoto")->DataSet();
    RzPanel1 = vcl::FindAs<vcl::TRzPanel>(*this, "RzPanel1");
    cxDBTextEdit1 = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "cxDBTextEdit1");
    cxSpecies = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "cxSpecies");
    cxBreed = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "cxBreed");
    cxColour = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "cxColour");
    cxSex = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "cxSex");
    cxCurator = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "cxCurator");
    cxReason = vcl::FindAs<vcl::TcxDBLookupComboBox>(*this, "cxReason");
    cxSpeciesWatch = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "cxSpeciesWatch");
    cxLocalSpecies = vcl::FindAs<vcl::TcxDBTextEdit>(*this, "cxLocalSpecies");
    RzMaskEdit1 = vcl::FindAs<vcl::TMaskEdit>(*this, "RzMaskEdit1");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh2 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    cxImage1 = vcl::FindAs<vcl::TcxImage>(*this, "cxImage1");
    RzButton1 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton2");
    RzButton3 = vcl::FindAs<vcl::TRzButton>(*this, "RzButton3");
    SqlWork = new TmySQL_Work(this);

    dsInfoPet->OnDataChange = [this](data::TDataSource&, data::TField*) { dsInfoPetDataChange(); };
    cxBreed->OnEnter = [this](vcl::TObject*) {
        try {
            LoadBreeds();
        } catch (const rtl::Exception&) {
        }
    };
    // the hidden species edit: the breed box's list follows the species
    cxSpeciesWatch->OnChange = [this](vcl::TObject*) {
        try {
            data::TDataSet* list = cxBreed->ListSource() ? cxBreed->ListSource()->DataSet() : nullptr;
            auto* cds = dynamic_cast<data::TClientDataSet*>(list);
            if (!cds) return;
            cds->Close();
            cds->SetCommandText(IsGlobal ? "select * from xum_sp_poroda where id_vid=" + CardQuoted(RowText("gl_id_vid"))
                                         : "select *, 0 as gl_isdell from poroda where id_vid=" +
                                               CardQuoted(RowText("id_vid")));
            cds->Open();
        } catch (const rtl::Exception&) {
        }
    };
    // the hidden local species key
    cxLocalSpecies->OnChange = [this](vcl::TObject*) {
        try {
            data::TClientDataSet* breeds = ReferenceSet(1102);
            if (!breeds) return;
            breeds->Close();
            const std::string key = RowText("Id_Vid");
            if (key.empty() || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return; // a key that is no number selects nothing
            breeds->SetCommandText("SELECT *, 0 AS gl_isdell FROM poroda WHERE ID_Vid=" + key + " ORDER BY PORODA_NAME");
            breeds->Open();
        } catch (const rtl::Exception&) {
        }
    };
    auto drawer = [this](vcl::TDBGridEh* grid, const char* blob) {
        grid->SetDefaultRowHeight(80);
        grid->OnDrawColumnCell = [this, grid, blob](vcl::TObject*, const vcl::TRect& r, int dataCol,
                                                    vcl::TColumnEh* column, vcl::TGridDrawState state) {
            if (column && column->FieldName() == "SGS")
                DrawPhotoCell(*grid, r, column, blob);
            else
                grid->DefaultDrawColumnCell(r, dataCol, column, state);
        };
    };
    drawer(DBGridEh1, "FFFJPGQK8_FL5");
    drawer(DBGridEh2, "blfoto");
    DBGridEh1->OnDblClick = [this](vcl::TObject*) { LoadPhotoHistory(); };

    // the old card code's group is always shown when the frame is made
    vcl::FindAs<vcl::TRzGroupBox>(*this, "gbOldKart")->SetVisible(true);
    if (build_ == Build::CallCentre) {
        RzButton1->SetVisible(false);
        RzButton2->SetVisible(false);
        RzButton3->SetVisible(true);
        for (const char* name : {"gbExLetal", "gbCurator", "gbReason", "gbParents", "gbPassport", "gbOldKart", "gbPhoto"})
            vcl::FindAs<vcl::TRzGroupBox>(*this, name)->SetVisible(false);
    }
    SizeOwnerForm(10, 20, false);
}

Tfr_InfoPet::~Tfr_InfoPet() {
    dsInfoPet->OnDataChange = nullptr;
    Destroying();
}

std::string Tfr_InfoPet::RowText(const char* field) const {
    if (!clPETINF->Active()) return {};
    data::TField* f = clPETINF->FindField(field);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

void Tfr_InfoPet::LoadRow(const std::string& cardCode, const std::string& clinicId) {
    cardCode_ = cardCode;
    clinicId_ = clinicId;
    clPETINF->Close();
    SqlWork->OpenQuery("declare @IDKart nvarchar(50);\r\ndeclare @idglobal_Clinic uniqueidentifier;\r\nset @IDKart=" +
                           CardQuoted(cardCode) + ";\r\nset @idglobal_Clinic=" + CardQuoted(clinicId) +
                           ";\r\nexec [dbo].[pr_cl_tab_sel_repl_Pacients] @IDKart,@idglobal_Clinic;",
                       "clPETINF", *clPETINF);
}

void Tfr_InfoPet::CreateReferenceSets() {
    struct Def {
        const char* name;
        int code;
        const char* table;
        vcl::TcxDBLookupComboBox* box;
        const char* key;
        const char* list;
    };
    const Def defs[] = {
        {"sp_Pets_vid", 1101, "xum_sp_Pets_vid", cxSpecies, "Id_vid", "Vid_name"},
        {"sp_poroda", 1102, "xum_sp_poroda", cxBreed, "IDP", "Poroda_Name"},
        {"sp_color", 1103, "xum_sp_color", cxColour, "Id_Color", "Color_name"},
        {"sp_pol", 1104, "xum_sp_pol", cxSex, "Id_pol", "Polname"},
        {"sp_vvdoctors", 1105, "vv_doctors", cxCurator, "IDDoctor", "NameDoc;isdell"},
        {"clprich", 10113, "spk_prich", cxReason, "idprich", "nprich"},
    };
    sets_.clear();
    for (const Def& d : defs) {
        auto item = std::make_unique<ReferenceSetItem>();
        item->name = d.name;
        item->table = d.table;
        item->code = d.code;
        item->keyField = d.key;
        item->dataSet.SetName(d.name);
        item->dataSet.SetProviderName(std::string("ds") + d.name);
        item->dataSet.SetCommandText(std::string(" SELECT * FROM ") + d.table);
        item->source.SetDataSet(&item->dataSet);
        d.box->SetListSource(&item->source);
        d.box->SetKeyField(d.key);
        d.box->SetListField(d.list);
        sets_.push_back(std::move(item));
    }
    // the look-up boxes' columns: the global keys in the central base, the local ones in a clinic's
    cxSpecies->SetDataField(IsGlobal ? "gl_Id_Vid" : "Id_vid");
    cxSpeciesWatch->SetDataField(IsGlobal ? "gl_Id_Vid" : "Id_vid");
    cxBreed->SetDataField(IsGlobal ? "gl_id_poroda" : "IDP");
    cxColour->SetDataField(IsGlobal ? "gl_Id_color" : "id_color");
    if (IsGlobal) {
        cxSpecies->SetKeyField("gl_Id_Vid");
        cxBreed->SetKeyField("gl_id_poroda");
        cxColour->SetKeyField("gl_Id_color");
    }
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* b = dynamic_cast<vcl::TRzToolButton*>(Components(i)))
            b->OnClick = [this](vcl::TObject* s) { ReferenceButtonClick(s); };
}

data::TClientDataSet* Tfr_InfoPet::ReferenceSet(int code) const {
    for (const auto& s : sets_)
        if (s->code == code) return &s->dataSet;
    return nullptr;
}

void Tfr_InfoPet::OpenReferenceSets() {
    for (const auto& s : sets_) {
        SqlWork->MakeProvider(s->name);
        s->dataSet.SetRemoteServer(RemoteServer);
    }
    for (int code : {1101, 1102, 1103, 1104, 1105, 10113})
        ReopenReferenceSet(code);
}

void Tfr_InfoPet::ReopenReferenceSet(int code) {
    for (const auto& s : sets_) {
        if (s->code != code) continue;
        try {
            s->dataSet.Close();
            s->dataSet.Open();
            s->dataSet.SetFilter("([gl_isdell]=false) or ([gl_isdell]=NULL)");
            s->dataSet.SetFiltered(true);
        } catch (const rtl::Exception&) {
        }
    }
}

void Tfr_InfoPet::ApplyElementRules() {
    clControlVis->SetRemoteServer(RemoteServer);
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* control = dynamic_cast<vcl::TControl*>(Components(i));
        const auto number = Components(i)->Tag();
        if (number <= 0) continue;
        try {
            clControlVis->Close();
            SqlWork->MakeProvider("clControlVis");
            clControlVis->SetProviderName("dsclControlVis");
            clControlVis->SetCommandText("SELECT * FROM MK_ELEMENTS WHERE ID_ELEMENT=" + std::to_string(number));
            clControlVis->Open();
            if (control && !clControlVis->IsEmpty() && kVisibilityElements().count(static_cast<int>(number))) {
                control->SetVisible(clControlVis->FieldByName("Visible").AsBoolean());
                control->SetEnabled(clControlVis->FieldByName("Enable").AsBoolean());
            }
        } catch (const rtl::Exception&) {
        }
        clControlVis->Close();
    }
}

void Tfr_InfoPet::MarkCaption(int element, bool empty) {
    data::TClientDataSet parent("clExe");
    parent.SetRemoteServer(RemoteServer);
    parent.SetProviderName("dsclExe");
    parent.SetCommandText("SELECT ID_ELEMENT_P FROM MK_ELEMENTS WHERE ID_ELEMENT=" + std::to_string(element));
    parent.Open();
    const int caption = parent.IsEmpty() || parent.Fields()[0].IsNull() ? 0 : parent.Fields()[0].AsInteger();
    if (caption <= 0) return;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* c = Components(i);
        if (c->Tag() != caption) continue;
        if (dynamic_cast<vcl::TPanel*>(c) || dynamic_cast<vcl::TGroupBox*>(c) || dynamic_cast<vcl::TCustomLabel*>(c))
            static_cast<vcl::TControl*>(c)->Font().SetColor(empty ? vcl::clRed : vcl::clBlack);
    }
}

int Tfr_InfoPet::CountEmptyRequired() {
    int count = 0;
    clControlVis->SetRemoteServer(RemoteServer);
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* link = dynamic_cast<vcl::TDBControlLink*>(Components(i));
        const int number = static_cast<int>(Components(i)->Tag());
        if (!link || number <= 0 || !kRequiredElements().count(number)) continue;
        clControlVis->Close();
        SqlWork->MakeProvider("clControlVis");
        clControlVis->SetProviderName("dsclControlVis");
        clControlVis->SetCommandText("SELECT * FROM MK_ELEMENTS WHERE ID_ELEMENT=" + std::to_string(number));
        clControlVis->Open();
        const bool required = !clControlVis->IsEmpty() && clControlVis->FieldByName("HAVENULL").AsBoolean();
        clControlVis->Close();
        if (!required) continue;
        data::TField* field = clPETINF->FindField(link->DataField());
        const bool empty = !field || field->IsNull();
        if (empty) ++count;
        MarkCaption(number, empty);
    }
    EmptyRequiredCount = count;
    return count;
}

void Tfr_InfoPet::LoadBreeds() {
    data::TClientDataSet* breeds = ReferenceSet(1102);
    if (!breeds) return;
    try {
        breeds->Close();
        breeds->SetCommandText(IsGlobal ? " select Poroda_Name, idp, gl_isdell from vr_xum_sp_poroda  \r\n where id_vid=" +
                                              CardQuoted(RowText("gl_id_vid")) + "\r\n  order by Poroda_Name "
                                        : " select Poroda_Name, idp, 0 as gl_isdell from poroda  \r\n where id_vid=" +
                                              CardQuoted(RowText("id_vid")) + "\r\n  order by Poroda_Name ");
        breeds->Open();
    } catch (const rtl::Exception&) {
    }
}

void Tfr_InfoPet::dsInfoPetDataChange() {
    if (!RemoteServer || !clPETINF->Active()) return;
    try {
        data::TField* f = clPETINF->FindField("DayRozhd");
        const rtl::TDateTime birth = f && !f->IsNull() ? f->AsDateTime() : rtl::TDateTime(0.0);
        rtl::Variant age;
        RemoteServer->AppServer()->Call("GetAGE", {rtl::Variant(birth), 1, com::ByRef(age)});
        RzMaskEdit1->SetText(age.AsString());
    } catch (const rtl::Exception&) {
    }
}

void Tfr_InfoPet::RzMaskEdit1DblClick(vcl::TObject*) {
    Tfrm_age dialog(nullptr);
    if (dialog.ShowModal() != vcl::mrOk) return;
    if (clPETINF->ReadOnly()) return;
    try {
        if (!IsEditing(*clPETINF)) clPETINF->Edit();
    } catch (const rtl::Exception&) {
    }
    rtl::Variant birth;
    RemoteServer->AppServer()->Call("GetAGER", {dialog.Years(), dialog.Months(), dialog.Days(), com::ByRef(birth)});
    clPETINF->FieldByName("DayRozhd").SetAsDateTime(birth.AsDateTime());
}

void Tfr_InfoPet::RzButton1Click(vcl::TObject*) {
    if (CountEmptyRequired() > 0) {
        vcl::MessageDlg("Сохранение данных невозможно!!! Имеются незаполненные поля !!!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    bool failed = false;
    if (clPETINF->State() == data::TDataSetState::dsInsert) {
        clPETINF->Post();
        SqlWork->TableName = "repl_Pacients";
        SqlWork->SetDefaultDataSet(clPETINF);
        SqlWork->Errors().Clear();
        SqlWork->ExecSQL(SqlWork->GetInsertSQLUniversal());
        failed = SqlWork->ErrorCount() > 0;
        if (failed) SqlWork->ShowErrors();
    } else if (clPETINF->State() == data::TDataSetState::dsEdit) {
        clPETINF->Post();
        SqlWork->TableName = "repl_Pacients";
        SqlWork->SetDefaultDataSet(clPETINF);
        SqlWork->Errors().Clear();
        SqlWork->ExecSQL(SqlWork->GetUpdateSQLUniversal());
        failed = !SqlWork->GetErrorText().empty();
        if (failed) vcl::MessageDlg(SqlWork->GetErrorText(), vcl::mtError, vcl::mbOK);
    }
    // A failed write keeps the window open, so what was typed can be corrected and saved again.
    if (failed) return;
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrOk);
}

void Tfr_InfoPet::RzButton2Click(vcl::TObject*) {
    if (IsEditing(*clPETINF)) clPETINF->Cancel();
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(vcl::mrCancel);
}

void Tfr_InfoPet::RzButton3Click(vcl::TObject*) {
    if (!clPETINF->Active() || clPETINF->IsEmpty()) return;
    clPETINF->Delete();
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->Release();
}

bool Tfr_InfoPet::SaveReduced() {
    if (IsEditing(*clPETINF)) clPETINF->Post();
    if (clPETINF->ApplyUpdates(0) > 0) {
        clPETINF->CancelUpdates();
        return false;
    }
    return true;
}

void Tfr_InfoPet::cxButton1Click(vcl::TObject*) {
    vcl::TForm form(nullptr);
    auto* frame = new Tfr_newDiscont(&form);
    frame->RemoteServer = RemoteServer;
    frame->CardCode = RowText("IDKART");
    frame->IsGlobal = IsGlobal;
    frame->ClinicId = RowText("idglobal_clinic");
    form.ShowModal();
}

void Tfr_InfoPet::ReferenceButtonClick(vcl::TObject* sender) {
    auto* component = dynamic_cast<vcl::TComponent*>(sender);
    if (!component) return;
    const int code = static_cast<int>(component->Tag());
    const char* table = code == 1101 ? "xum_sp_Pets_vid"
                        : code == 1102 ? "xum_sp_poroda"
                        : code == 1103 ? "xum_sp_color"
                        : code == 10113 ? "spk_prich"
                                        : nullptr;
    if (!table) return;
    EditCardReferenceBook(table, false, RemoteServer, UserId);
    ReopenReferenceSet(code);
}

// ---------------------------------------------------------------- photos

vcl::TRect Tfr_InfoPet::PhotoPlace(const vcl::TRect& cell, int pictureWidth, int pictureHeight) {
    const int cw = cell.Right - cell.Left, ch = cell.Bottom - cell.Top;
    int w = pictureWidth, h = pictureHeight;
    if ((w > cw || h > ch) && w > 0 && h > 0) {
        const double ratio = std::min(static_cast<double>(cw) / w, static_cast<double>(ch) / h);
        w = static_cast<int>(w * ratio);
        h = static_cast<int>(h * ratio);
    }
    const int left = cell.Left + (cw - w) / 2, top = cell.Top + (ch - h) / 2;
    return {left, top, left + w, top + h};
}

void Tfr_InfoPet::DrawPhotoCell(vcl::TDBGridEh& grid, const vcl::TRect& rect, vcl::TColumnEh*, const char* blobField) {
    data::TDataSet* ds = grid.DataSource() ? grid.DataSource()->DataSet() : nullptr;
    data::TField* f = ds ? ds->FindField(blobField) : nullptr;
    std::string bytes = f && !f->IsNull() ? f->AsBytes() : std::string();
    vcl::TCanvas& canvas = grid.Canvas();
    if (bytes.empty()) {
        canvas.Brush().SetColor(vcl::clGray);
        canvas.FillRect(rect);
        return;
    }
    try {
        vcl::TJPEGImage picture;
        picture.LoadFromBytes(bytes);
        canvas.StretchDraw(PhotoPlace(rect, picture.Width(), picture.Height()), &picture);
    } catch (const rtl::Exception&) {
        canvas.Brush().SetColor(vcl::clGray);
        canvas.FillRect(rect);
    }
}

void Tfr_InfoPet::LoadPhotoHistory() {
    SqlWork->MakeProvider("clHisFTPet");
    clHisFTPet->Close();
    clHisFTPet->SetRemoteServer(RemoteServer);
    clHisFTPet->SetProviderName("dsclHisFTPet");
    clHisFTPet->SetCommandText("SELECT DOCUM_CODE, FFFJPGQK8_FL5, QK8_FL2 FROM HH_FOTPET\r\n WHERE IDKART=" +
                               CardQuoted(RowText("IDKart")) + "\r\n ORDER BY QK8_FL2 ");
    clHisFTPet->Open();
    LoadCardPhotos();
}

void Tfr_InfoPet::LoadCardPhotos() {
    SqlWork->MakeProvider("clSelfHistFoto");
    clSelfHistFoto->Close();
    clSelfHistFoto->SetRemoteServer(RemoteServer);
    clSelfHistFoto->SetProviderName("dsclSelfHistFoto");
    clSelfHistFoto->SetCommandText("select * from AA_E_PHOTO WHERE IDKART=" + CardQuoted(RowText("IDKart")));
    clSelfHistFoto->Open();
    ShowCurrentPhoto();
}

void Tfr_InfoPet::ShowCurrentPhoto() {
    const std::string key = RowText("idfoto");
    cxImage1->Picture().SetGraphic(nullptr);
    if (key.empty()) return; // the frame's default picture: none drawn
    SqlWork->MakeProvider("clFTST");
    data::TClientDataSet photo("clFTST");
    photo.SetRemoteServer(RemoteServer);
    photo.SetProviderName("dsclFTST");
    photo.SetCommandText(" SELECT * FROM AA_E_PHOTO \r\n WHERE idfoto=" + CardQuoted(key));
    photo.Open();
    const std::string bytes = photo.IsEmpty() ? std::string() : photo.FieldByName("blfoto").AsBytes();
    if (!bytes.empty()) cxImage1->Picture().LoadFromBytes(bytes);
}

std::string Tfr_InfoPet::PhotoStatement(const std::string& value) const {
    const std::string card = CardQuoted(RowText("IDKart"));
    // The shown row is the card's row of its clinic in repl_Pacients; a clinic's own base keeps its cards
    // in Pacients as well.
    std::string sql = "UPDATE dbo.repl_Pacients  SET idfoto=" + value + " WHERE IDKart=" + card +
                      " AND idglobal_clinic=" + CardQuoted(RowText("idglobal_clinic"));
    if (!IsGlobal) sql += ";\r\nUPDATE dbo.Pacients  SET idfoto=" + value + " WHERE IDKart=" + card;
    return sql;
}

void Tfr_InfoPet::RunPhotoStatement(const std::string& sql) {
    SqlWork->MakeProvider("clSetCurFoTo");
    SqlWork->Errors().Clear();
    SqlWork->ExecSQL(sql);
}

void Tfr_InfoPet::RefreshAfterPhoto() {
    if (!cardCode_.empty()) LoadRow(cardCode_, clinicId_);
    LoadCardPhotos();
}

void Tfr_InfoPet::InsertPhotoClick(vcl::TObject*) {
    if (clPETINF->State() == data::TDataSetState::dsInsert) {
        vcl::MessageDlg("Вначале сохраните данные по карте, затем добавляйте фотографию!", vcl::mtWarning, vcl::mbOK);
        return;
    }
    vcl::TOpenDialog dialog(nullptr);
    dialog.SetFilter("JPEG|*.jpg;*.jpeg");
    if (!dialog.Execute()) return;
    const std::string cardCode = RowText("IDKart");
    SqlWork->MakeProvider("clSeFoPe");
    data::TClientDataSet photos("clSeFoPe");
    photos.SetRemoteServer(RemoteServer);
    photos.SetProviderName("dsclSeFoPe");
    photos.SetCommandText("select * from AA_E_PHOTO WHERE IDKART=" + CardQuoted(cardCode));
    photos.Open();
    const std::string key = SqlWork->NewGUID();
    photos.Append();
    photos.FieldByName("blfoto").LoadFromFile(dialog.FileName());
    photos.FieldByName("idkart").SetAsString(cardCode);
    photos.FieldByName("idfoto").SetAsString(key);
    photos.FieldByName("iddoctor").SetAsInteger(DoctorId);
    photos.FieldByName("dtinput").SetAsDateTime(rtl::Now());
    photos.Post();
    if (photos.ApplyUpdates(0) == 0) {
        RunPhotoStatement(PhotoStatement(CardQuoted(key)));
        RefreshAfterPhoto();
    } else {
        photos.CancelUpdates();
        LoadCardPhotos();
    }
}

void Tfr_InfoPet::MakeCurrentPhotoClick(vcl::TObject*) {
    if (!clSelfHistFoto->Active() || clSelfHistFoto->IsEmpty()) return;
    RunPhotoStatement(PhotoStatement(CardQuoted(clSelfHistFoto->FieldByName("idfoto").AsString())));
    RefreshAfterPhoto();
}

void Tfr_InfoPet::DeletePhotoClick(vcl::TObject*) {
    if (!clSelfHistFoto->Active() || clSelfHistFoto->IsEmpty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить фотографию из списка?", vcl::mtConfirmation,
                        vcl::mbYes | vcl::mbNo) != vcl::mrYes)
        return;
    const std::string key = clSelfHistFoto->FieldByName("idfoto").AsString();
    if (rtl::SameText(key, RowText("idfoto")))
        RunPhotoStatement(PhotoStatement("NULL"));
    RunPhotoStatement("DELETE dbo.AA_E_PHOTO  where idfoto=" + CardQuoted(key));
    RefreshAfterPhoto();
}

// ---------------------------------------------------------------- Tfrm_age

Tfrm_age::Tfrm_age(vcl::TComponent* owner) : vcl::TForm(owner) {
    static const vcl::TMethodTable<Tfrm_age> methods{{"RzButton1Click", &Tfrm_age::RzButton1Click}};
    vcl::ReadFormFile(*this, "Tfrm_age.vfm", methods);
    seYears = vcl::FindAs<vcl::TSpinEdit>(*this, "seYears");
    seMonths = vcl::FindAs<vcl::TSpinEdit>(*this, "seMonths");
    seDays = vcl::FindAs<vcl::TSpinEdit>(*this, "seDays");
    DoCreate();
}

Tfrm_age::~Tfrm_age() {
    Destroying();
}

int Tfrm_age::Years() const {
    return seYears->Value();
}
int Tfrm_age::Months() const {
    return seMonths->Value();
}
int Tfrm_age::Days() const {
    return seDays->Value();
}

void Tfrm_age::RzButton1Click(vcl::TObject*) {
    SetModalResult(vcl::mrOk);
}

} // namespace common
