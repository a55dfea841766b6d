// The cards by species and breed and by age group, with their card lists.
#include "common/statistics/CardStatistics.h"

#include "common/entry/ClientCards.h"
#include "common/entry/FrameMakers.h"
#include "common/entry/RefBooks.h"
#include "common/statistics/StatisticsPictures.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "data/TDataSource.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/DBGridViews.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/ImgList.h"

namespace common {

namespace {

void OnEnterKey(vcl::TWinControl& control, std::function<void()> action) {
    control.OnKeyDown = [action = std::move(action)](vcl::TObject*, int& key, vcl::TShiftState) {
        if (key == vcl::VK_RETURN) action();
    };
}

} // namespace

// ---- cards by species and breed

Tfr_statvids::Tfr_statvids(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_statvids.vfm") {
    Grid = vcl::FindAs<vcl::TDBMasterDetailGrid>(*this, "Grid");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    AddFamilyPictures(*ImageList1);
    clListmkvids = DataSetOf(*this, "clListmkvids");
    clListmkpors = DataSetOf(*this, "clListmkpors");
    // the grid's levels (the platform's master-detail grid takes them from code)
    auto& species = Grid->AddLevel(SourceOf(*this, "dsListmkvids"), "id_vid");
    species.AddColumn("vid_name", "Наименование вида", 250);
    species.AddColumn("LIVE", "Живых", 90).Footer = vcl::fvtSum;
    species.AddColumn("DYE", "Мертвых", 90).Footer = vcl::fvtSum;
    species.AddColumn("ITOG", "Всего", 90).Footer = vcl::fvtSum;
    species.ShowFooter = true;
    auto& breeds = Grid->AddLevel(SourceOf(*this, "dsListmkpors"), "idp", "id_vid");
    breeds.AddColumn("poroda_name", "Порода", 234);
    breeds.AddColumn("LIVE", "Живых", 90);
    breeds.AddColumn("DYE", "Мертвых", 90);
    breeds.AddColumn("COUNTALL", "Всего", 90);
    OnEnterKey(*Grid, [this] { OpenBreedCards(); });
}

// the grid goes before the data sources of its levels
Tfr_statvids::~Tfr_statvids() {
    delete Grid;
}

void Tfr_statvids::LoadData() {
    OpenPrepared(*clListmkvids, "dsclListmkvids",
                 "select id_vid, vid_name, sum(count_all - count_dye) as LIVE, sum(count_dye) as DYE, "
                 "sum(count_all) as ITOG from TT_TEMP_STVID group by id_vid, vid_name order by vid_name");
    OpenPrepared(*clListmkpors, "dsclListmkpors",
                 "select id_vid, idp, poroda_name, sum(count_all - count_dye) as LIVE, sum(count_dye) as DYE, "
                 "sum(count_all) as COUNTALL from TT_TEMP_STPOROD group by id_vid, idp, poroda_name");
    Grid->Refresh();
}

void Tfr_statvids::OpenBreedCards() {
    const int row = Grid->FocusedRow();
    if (row < 0 || Grid->Rows(row).Level != 1) return;
    const data::TField& idp = clListmkpors->FieldByName("idp");
    const data::TField& species = clListmkpors->FieldByName("id_vid");
    const std::string breedFilter = KeyCondition("IDP", idp);
    const std::string breedName = idp.IsNull() ? "не указана" : clListmkpors->FieldByName("poroda_name").AsString();
    const std::string speciesFilter = KeyCondition("ID_VID", species);
    ShowDrillDown("Список карточек вид, порода", [&](vcl::TForm& form) {
        SetFormIcon(form, *ImageList1, 0);
        auto* list = new Tfr_listcarts(&form);
        list->BreedName = breedName;
        list->BreedFilter = breedFilter;
        list->SpeciesFilter = speciesFilter;
        list->RemoteServer = RemoteServer;
        list->LoadData();
        form.SetCaption("Список карточек животных породы: " + breedName);
    });
}

// ---- the cards of a species and breed

Tfr_listcarts::Tfr_listcarts(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_listcarts.vfm") {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    ImageList1 = vcl::FindAs<vcl::TImageList>(*this, "ImageList1");
    AddFamilyPictures(*ImageList1);
    clSeefry = DataSetOf(*this, "clSeefry");
    // a dead animal's mark at the top left of its SGS cell
    Grid->OnDrawColumnCell = [this](vcl::TObject*, const vcl::TRect& rect, int, vcl::TColumnEh* column,
                                    vcl::TGridDrawState) {
        if (!column || column->FieldName() != "SGS" || !clSeefry->Active()) return;
        const data::TField* dead = clSeefry->FindField("ExLetal");
        if (dead && !dead->IsNull() && dead->AsBoolean()) ImageList1->Draw(Grid->Canvas(), rect.Left, rect.Top, 1);
    };
}

std::string Tfr_listcarts::BuildSQL() const {
    return "select B.*, A.NameDoc, dbo.fn_getPETInfo(B.IDKart) as PIF, "
           "dbo.fn_GetVosrastNew(B.ExLetal, B.DayRozhd, B.DataUmer, GETDATE()) as VOSRAST, "
           "dbo.fn_getClientFio(B.ID_Client) as ClientIFO, dbo.fn_getadress(B.ID_Client) as ADRESS "
           "from Pacients B left join mkuser A on A.IDDoctor = B.IDDoctor "
           "where B." + SpeciesFilter + " and B." + BreedFilter;
}

void Tfr_listcarts::LoadData() {
    OpenPrepared(*clSeefry, "dsclSeefry", BuildSQL());
}

// ---- living animals by age group

Tfr_vosrastgr::Tfr_vosrastgr(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_vosrastgr.vfm") {
    Grid = vcl::FindAs<vcl::TDBMasterDetailGrid>(*this, "Grid");
    btnRefBook = vcl::FindAs<vcl::TToolButton>(*this, "btnRefBook");
    clGroups = DataSetOf(*this, "clGroups");
    clSpecies = DataSetOf(*this, "clSpecies");
    clBreeds = DataSetOf(*this, "clBreeds");
    auto& groups = Grid->AddLevel(SourceOf(*this, "dsGroups"), "named");
    groups.AddColumn("named", "Наименование группы", 250);
    groups.AddColumn("ccount", "Количество карт", 120);
    groups.Color = vcl::RGB(255, 249, 215);
    auto& species = Grid->AddLevel(SourceOf(*this, "dsSpecies"), "TRR", "namedl");
    species.AddColumn("namev", "Вид", 234);
    species.AddColumn("ccount", "Количество животных", 140);
    species.Color = vcl::RGB(235, 249, 202);
    auto& breeds = Grid->AddLevel(SourceOf(*this, "dsBreeds"), "IDGV", "TRR2");
    breeds.AddColumn("Poroda_Name", "Название породы", 218);
    breeds.AddColumn("ccount", "Количество", 100);
    breeds.Color = vcl::clWhite;
    btnRefBook->OnClick = [this](vcl::TObject*) { OpenReferenceBook("SP_SOSTVOSRAST", 0); };
    OnEnterKey(*Grid, [this] { OpenBreedCards(); });
}

Tfr_vosrastgr::~Tfr_vosrastgr() {
    delete Grid;
}

std::string Tfr_vosrastgr::AgeGroupExpression() {
    return "dbo.fn_gettimename(DATEDIFF(MONTH, DayRozhd, GETDATE()))";
}

void Tfr_vosrastgr::LoadData() {
    const std::string age = AgeGroupExpression();
    const std::string living = " where (ExLetal is null or ExLetal = 0)";
    OpenMade(*clGroups, "select " + age + " as named, count(*) as ccount from Pacients" + living + " group by " +
                            age + " order by " + age);
    OpenMade(*clSpecies,
             "select " + age + " as namedl, p.ID_Vid, isnull(v.Vid_Name, '---') as namev, count(*) as ccount, "
             "newid() as IDG, " + age + " + isnull(cast(p.ID_Vid as varchar(10)), '') as TRR "
             "from Pacients p left join pets_vid v on v.id_Vid = p.ID_Vid" + living + " group by " + age +
             ", p.ID_Vid, v.Vid_Name");
    OpenMade(*clBreeds,
             "select " + age + " as named, p.ID_Vid as Id_Vid, p.IDP, r.Poroda_Name, count(*) as ccount, " + age +
             " + isnull(cast(p.ID_Vid as varchar(10)), '') as TRR2, newid() as IDGV "
             "from Pacients p left join poroda r on r.IDP = p.IDP" + living + " group by " + age +
             ", p.ID_Vid, p.IDP, r.Poroda_Name");
    Grid->Refresh();
}

void Tfr_vosrastgr::OpenReferenceBook(const std::string& name, int flag) {
    CallRefBook(RefBookEntry::LoadSpravN, name, RemoteServer, RefBookParam, "Exception error: ", flag != 0);
}

void Tfr_vosrastgr::OpenBreedCards() {
    const int row = Grid->FocusedRow();
    if (row < 0 || Grid->Rows(row).Level != 2) return;
    const std::string age = AgeGroupExpression();
    const data::TField& named = clBreeds->FieldByName("named");
    const std::string sql = "select IDKArt, dbo.fn_getPETInfo(IDKArt) as PINFO from PACIENTS where " +
                            (named.IsNull() ? age + " IS NULL" : age + "=" + StatLiteral(named)) + " and " +
                            KeyCondition("ID_VID", clBreeds->FieldByName("Id_Vid")) + " and " +
                            KeyCondition("IDP", clBreeds->FieldByName("IDP"));
    ShowDrillDown("Список карточек", [&](vcl::TForm& form) {
        form.SetBorderStyle(vcl::bsToolWindow);
        auto* list = new Tfr_listspt(&form);
        list->RemoteServer = RemoteServer;
        list->Login = Login;
        list->Password = Password;
        list->OpenList(sql);
    });
}

// ---- the cards of an age group

Tfr_listspt::Tfr_listspt(vcl::TComponent* owner) : TStatisticsFrame(owner, "Tfr_listspt.vfm") {
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    clListspt = DataSetOf(*this, "clListspt");
    Grid->SetOptions(Grid->Options() | vcl::dgRowSelect);
    Grid->OnDblClick = [this](vcl::TObject*) { OpenCard(3); };
}

void Tfr_listspt::OpenList(const std::string& sql) {
    OpenMade(*clListspt, sql);
}

void Tfr_listspt::OpenCard(int mode) {
    if (!clListspt->Active() || clListspt->IsEmpty()) return;
    SeeClientCard(Login, Password, clListspt->FieldByName("IDKArt").AsString(), CardOpenCode(mode), RemoteServer);
}

// ---- makers

namespace {
const bool cardStatisticsRegistered = [] {
    RegisterFrameMaker(kStatisticsFamily, "Tfr_statvids", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_statvids(&parent);
        f->RemoteServer = c.Server;
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    RegisterFrameMaker(kStatisticsFamily, "Tfr_vosrastgr", [](vcl::TWinControl& parent, const TFrameContext& c) {
        auto* f = new Tfr_vosrastgr(&parent);
        f->RemoteServer = c.Server;
        f->Login = c.Login;
        f->Password = c.Password;
        f->RefBookParam = c.GroupId;
        f->LoadData();
        return static_cast<vcl::TControl*>(f);
    });
    return true;
}();
} // namespace

} // namespace common
