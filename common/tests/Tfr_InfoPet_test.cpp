// The animal data frame against the application server in-process on a copy of the reference database:
// the element rules (visibility column, rows missing), the required values with their captions, Save's
// insert and update and a failing update that keeps the window open, the look-up columns of both kinds
// of base, the age through the server, the photos' cells and the current photo of the row's clinic in
// the central base, the call centre's build.
#include "ExecutorFixture.h"

#include "common/card/Tfr_InfoPet.h"
#include "common/foundation/ButtonPictures.h"
#include "textfit/TextFit.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Mask.h"
#include "vcl/StockPictures.h"
#include "rtl/Strings.h"
#include "vcl/VendorClasses.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using common::Tfr_InfoPet;

constexpr const char* kOtherClinic = "{7B2E3F4A-1C8D-4F66-8B4C-2D3E4F5A6B71}";

class InfoPetTest : public common::testing::ExecutorTest {
protected:
    std::unique_ptr<vcl::TForm> form;
    Tfr_InfoPet* frame = nullptr;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME, ID_Vid, IDDoctor) values ('" +
             std::string(kClinic) + "', 'K-001', 'C-001', N'Барсик', 1, NULL)");
        Exec("insert into dbo.repl_Pacients (idglobal_clinic, IDKART, ID_CLIENT, SHORTNAME) values ('" +
             std::string(kOtherClinic) + "', 'K-001', 'C-900', N'Шарик')");
        Exec("insert into dbo.Pacients (IDKART, ID_Client, SHORTNAME) values ('K-001', 'C-001', N'Барсик')");
        Exec("insert into dbo.mkuser (mklog, IDDoctor, NameDoc, isDell) values (N'petrov', 7, N'Петров', 0)");
    }
    void TearDown() override {
        form.reset();
        ExecutorTest::TearDown();
    }
    void Open(bool global, Tfr_InfoPet::Build build = Tfr_InfoPet::Build::Card,
              const std::string& clinic = kClinic) {
        form = std::make_unique<vcl::TForm>(nullptr);
        frame = new Tfr_InfoPet(form.get(), build);
        frame->RemoteServer = &connection;
        frame->IsGlobal = global;
        frame->CreateReferenceSets();
        frame->SqlWork->SetRemoteServer(&connection);
        frame->LoadRow("K-001", clinic);
        frame->ApplyElementRules();
        frame->OpenReferenceSets();
    }
    void Element(int id, bool visible, bool enable, bool haveNull = false, int captionOf = 0) {
        Exec("insert into dbo.MK_ELEMENTS (ID_ELEMENT, Visible, Enable, HAVENULL, ID_ELEMENT_P) values (" +
             std::to_string(id) + ", " + (visible ? "1" : "0") + ", " + (enable ? "1" : "0") + ", " +
             (haveNull ? "1" : "0") + ", " + (captionOf ? std::to_string(captionOf) : "NULL") + ")");
    }
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds("clTestScalar");
        work->Errors().Clear();
        work->OpenQuery(sql, "clTestScalar", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.IsEmpty() || ds.Fields()[0].IsNull() ? "NULL" : ds.Fields()[0].AsString();
    }
    template <class T> T* Find(const char* name) { return vcl::FindAs<T>(*frame, name); }
};

TEST_F(InfoPetTest, ElementRulesApplyToTheVisibilityColumnAndRowsMissingKeepTheDesign) {
    Element(89, false, true);  // the name edit: hidden
    Element(91, true, false);  // the species box: shown, disabled
    Element(112, false, true); // the chip group: hidden
    Element(113, false, false); // the chip edit itself: never ruled
    Element(1101, false, false); // a reference button: looked up, never ruled
    Open(false);
    struct Case {
        const char* name;
        bool visible, enabled;
    };
    const Case cases[] = {
        {"cxDBTextEdit1", false, true}, {"cxSpecies", true, false},  {"gbChip", false, true},
        {"cxDBTextEdit2", true, true},  {"RzToolButton1", true, true}, {"RzLabel1", true, true}, // no row: as designed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* control = Find<vcl::TControl>(c.name);
        EXPECT_EQ(control->Visible(), c.visible);
        EXPECT_EQ(control->Enabled(), c.enabled);
    }
}

// An empty required curator refuses Save and paints the caption its row names red; filled, Save writes
// the row, paints it black and closes the window.
TEST_F(InfoPetTest, ARequiredEmptyValueRefusesSaveAndMarksTheCaptionItsRowNames) {
    Element(111, true, true, true, 110);
    Open(false);
    auto* caption = Find<vcl::TRzGroupBox>("gbCurator");
    frame->clPETINF->Edit();
    frame->clPETINF->FieldByName("SHORTNAME").SetAsString("Барсик II");
    dialogs.Answer("Сохранение данных невозможно!!! Имеются незаполненные поля !!!", vcl::mrOk);
    frame->RzButton1Click(nullptr);
    EXPECT_EQ(frame->EmptyRequiredCount, 1);
    EXPECT_EQ(caption->Font().Color(), vcl::clRed);
    EXPECT_EQ(form->ModalResult(), vcl::mrNone);
    EXPECT_EQ(frame->clPETINF->State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(Scalar("select SHORTNAME from dbo.repl_Pacients where IDKART='K-001' and idglobal_clinic='" +
                     std::string(kClinic) + "'"),
              "Барсик");

    frame->clPETINF->FieldByName("IDDoctor").SetAsInteger(7);
    frame->RzButton1Click(nullptr);
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(frame->EmptyRequiredCount, 0);
    EXPECT_EQ(caption->Font().Color(), vcl::clBlack);
    EXPECT_EQ(form->ModalResult(), vcl::mrOk);
    EXPECT_EQ(Scalar("select SHORTNAME + '/' + CAST(IDDoctor AS varchar(10)) from dbo.repl_Pacients where "
                     "IDKART='K-001' and idglobal_clinic='" + std::string(kClinic) + "'"),
              "Барсик II/7");
}

// A write that the server refuses is shown and the window stays open with what was typed.
TEST_F(InfoPetTest, AFailedUpdateIsShownAndKeepsTheWindowOpen) {
    Open(false);
    Exec("ALTER PROCEDURE dbo.pr_cl_tab_upd_repl_Pacients @idglobal_clinic uniqueidentifier, @IDKART nvarchar(50), "
         "@ID_CLIENT nvarchar(50), @SHORTNAME nvarchar(100) = NULL, @ID_Vid int = NULL, @IDP int = NULL, "
         "@IDDoctor int = NULL, @ExLetal bit = NULL, @DayRozhd datetime = NULL, @DataUmer datetime = NULL, "
         "@UNI_COD nvarchar(50) = NULL, @id_pol int = NULL, @idClinik int = NULL, @IDWhoDo int = NULL, "
         "@NewPole datetime = NULL, @idTypeCodeKart int = NULL, @idgr_pets uniqueidentifier = NULL, "
         "@isAten bit = NULL AS BEGIN RAISERROR(N'Карта заблокирована', 16, 1); END");
    frame->clPETINF->Edit();
    frame->clPETINF->FieldByName("SHORTNAME").SetAsString("Мурзик");
    dialogs.Answer("Карта заблокирована", vcl::mrOk);
    frame->RzButton1Click(nullptr);
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(form->ModalResult(), vcl::mrNone);
    EXPECT_EQ(frame->clPETINF->FieldByName("SHORTNAME").AsString(), "Мурзик");
    // Cancel closes with 2
    frame->RzButton2Click(nullptr);
    EXPECT_EQ(form->ModalResult(), vcl::mrCancel);
}

TEST_F(InfoPetTest, LookUpBoxesTakeTheGlobalOrTheLocalKeys) {
    struct Case {
        bool global;
        const char *species, *breed, *colour;
    };
    for (const Case c : {Case{true, "gl_Id_Vid", "gl_id_poroda", "gl_Id_color"}, Case{false, "Id_vid", "IDP", "id_color"}}) {
        SCOPED_TRACE(c.global ? "central base" : "clinic base");
        Open(c.global);
        EXPECT_EQ(frame->cxSpecies->DataField(), c.species);
        EXPECT_EQ(frame->cxBreed->DataField(), c.breed);
        EXPECT_EQ(frame->cxColour->DataField(), c.colour);
        // the six sets are open, deleted entries filtered out
        ASSERT_NE(frame->ReferenceSet(1101), nullptr);
        EXPECT_EQ(frame->ReferenceSet(1101)->RecordCount(), 2); // the ferret is deleted
        EXPECT_EQ(frame->ReferenceSet(1105)->RecordCount(), 1);
        EXPECT_EQ(frame->ReferenceSet(10113)->RecordCount(), 2);
    }
    // the local species key reloads the breeds of that species
    frame->clPETINF->Edit();
    frame->clPETINF->FieldByName("ID_Vid").SetAsInteger(2);
    EXPECT_EQ(frame->ReferenceSet(1102)->RecordCount(), 3);
    frame->clPETINF->Cancel();
}

TEST_F(InfoPetTest, TheAgeIsTheServersForTheBirthDateOrDayZero) {
    Open(false);
    rtl::Variant expected;
    connection.AppServer()->Call("GetAGE", {rtl::Variant(rtl::TDateTime(0.0)), 1, com::ByRef(expected)});
    vcl::TMaskEdit shown(nullptr); // the age box shows the server's text through its mask
    shown.SetEditMask(frame->RzMaskEdit1->EditMask());
    shown.SetText(expected.AsString());
    EXPECT_EQ(frame->RzMaskEdit1->Text(), shown.Text());
    // the age entry: the server's date for the years, months and days typed
    dialogs.OnModal("frm_age", [](vcl::TCustomForm& f) {
        auto& age = static_cast<common::Tfrm_age&>(f);
        age.seYears->SetValue(3);
        age.seMonths->SetValue(2);
        age.RzButton1Click(nullptr);
    });
    frame->RzMaskEdit1DblClick(nullptr);
    rtl::Variant birth;
    connection.AppServer()->Call("GetAGER", {3, 2, 0, com::ByRef(birth)});
    EXPECT_EQ(frame->clPETINF->State(), data::TDataSetState::dsEdit);
    EXPECT_EQ(frame->clPETINF->FieldByName("DayRozhd").AsDateTime(), birth.AsDateTime());
    rtl::Variant text;
    connection.AppServer()->Call("GetAGE", {birth, 1, com::ByRef(text)});
    shown.SetText(text.AsString());
    EXPECT_EQ(frame->RzMaskEdit1->Text(), shown.Text());
}

TEST_F(InfoPetTest, APictureIsScaledDownByTheSmallerRatioAndCentred) {
    struct Case {
        int w, h;
        vcl::TRect place;
    };
    const vcl::TRect cell{10, 100, 130, 180}; // 120 x 80
    const Case cases[] = {
        {240, 80, {10, 120, 130, 160}},  // wider: 0.5
        {60, 160, {55, 100, 85, 180}},   // taller: 0.5 -> 30 x 80
        {300, 300, {30, 100, 110, 180}}, // both: the smaller ratio 80/300
        {50, 40, {45, 120, 95, 160}},    // smaller: kept, centred
        {121, 10, {10, 135, 130, 144}},  // just wider: 120/121 truncates 10 to 9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const vcl::TRect r = Tfr_InfoPet::PhotoPlace(cell, c.w, c.h);
        EXPECT_EQ(r.Left, c.place.Left);
        EXPECT_EQ(r.Top, c.place.Top);
        EXPECT_EQ(r.Right, c.place.Right);
        EXPECT_EQ(r.Bottom, c.place.Bottom);
    }
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string JpegBytes(int w, int h) {
    vcl::TBitmap bitmap(w, h);
    vcl::TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    return jpeg.SaveToBytes();
}

// The card's photo grid: each picture drawn scaled into its cell, an empty one a grey cell.
TEST_F(InfoPetTest, ThePhotoGridDrawsEachPictureScaledIntoItsCellAndEmptyOnesGrey) {
    Open(false);
    auto& photos = *frame->clSelfHistFoto;
    photos.Close();
    photos.SetRemoteServer(nullptr);
    photos.SetProviderName("");
    photos.FieldDefs().Clear();
    photos.FieldDefs().Add("idfoto", data::TFieldType::ftString, 38);
    photos.FieldDefs().Add("QK8_FL2", data::TFieldType::ftInteger);
    photos.FieldDefs().Add("SGS", data::TFieldType::ftString, 1);
    photos.FieldDefs().Add("blfoto", data::TFieldType::ftBlob);
    photos.CreateDataSet();
    for (auto [n, bytes] : {std::pair{1, JpegBytes(400, 100)}, std::pair{2, std::string()}, std::pair{3, JpegBytes(20, 10)}}) {
        photos.Append();
        photos.FieldByName("QK8_FL2").SetAsInteger(n);
        if (!bytes.empty()) photos.FieldByName("blfoto").SetAsBytes(bytes);
        photos.Post();
    }
    auto* grid = frame->DBGridEh2;
    grid->SetWidth(300);
    grid->SetHeight(400);
    const auto ops = grid->PaintToOps();
    std::vector<vcl::TRect> pictures, greys;
    for (const auto& op : ops) {
        if (op.Kind == vcl::TDrawKind::Picture) pictures.push_back(op.Rect);
        if (op.Kind == vcl::TDrawKind::FillRect && op.BrushColor == vcl::clGray) greys.push_back(op.Rect);
    }
    ASSERT_EQ(pictures.size(), 2u);
    ASSERT_EQ(greys.size(), 1u);
    // every row is 80 high; the first picture fills its cell's width, the small one keeps its size
    const vcl::TRect grey = greys[0];
    EXPECT_EQ(grey.Bottom - grey.Top, 80);
    const int cellWidth = grey.Right - grey.Left;
    EXPECT_EQ(pictures[0].Right - pictures[0].Left, cellWidth);
    EXPECT_EQ(pictures[0].Bottom - pictures[0].Top, 100 * cellWidth / 400);
    EXPECT_EQ(pictures[1].Right - pictures[1].Left, 20);
    EXPECT_EQ(pictures[1].Bottom - pictures[1].Top, 10);
    EXPECT_EQ(pictures[1].Left, grey.Left + (cellWidth - 20) / 2);
}

// In the central base the current photo is kept on the row of the card's own clinic; in a clinic's base
// on its Pacients row. Deleting the current photo clears the key first.
TEST_F(InfoPetTest, TheCurrentPhotoIsSetOnTheRowOfTheCardsClinic) {
    const std::string a = "{A1A1A1A1-0000-4000-8000-000000000001}", b = "{B2B2B2B2-0000-4000-8000-000000000002}";
    for (const auto& key : {a, b})
        Exec("insert into dbo.AA_E_PHOTO (idfoto, idkart, blfoto, iddoctor) values ('" + key + "', 'K-001', 0x" +
             Hex(JpegBytes(8, 8)) + ", 7)");
    struct Case {
        bool global;
        const char* clinic;
    };
    for (const Case c : {Case{true, kOtherClinic}, Case{false, kClinic}}) {
        SCOPED_TRACE(c.global ? "central base" : "clinic base");
        Exec("update dbo.repl_Pacients set idfoto = NULL; update dbo.Pacients set idfoto = NULL");
        Open(c.global, Tfr_InfoPet::Build::Card, c.clinic);
        frame->LoadPhotoHistory();
        ASSERT_EQ(frame->clSelfHistFoto->RecordCount(), 2);
        ASSERT_TRUE(frame->clSelfHistFoto->Locate("idfoto", rtl::Variant(b)));
        frame->MakeCurrentPhotoClick(nullptr);
        const std::string where = "where IDKART='K-001' and idglobal_clinic='" + std::string(c.clinic) + "'";
        const std::string other = std::string(c.clinic) == kClinic ? kOtherClinic : kClinic;
        if (c.global) {
            EXPECT_TRUE(rtl::SameText(Scalar("select idfoto from dbo.repl_Pacients " + where), b));
            EXPECT_EQ(Scalar("select idfoto from dbo.repl_Pacients where IDKART='K-001' and idglobal_clinic='" +
                             other + "'"),
                      "NULL");
            EXPECT_EQ(Scalar("select idfoto from dbo.Pacients where IDKART='K-001'"), "NULL");
        } else {
            EXPECT_TRUE(rtl::SameText(Scalar("select idfoto from dbo.Pacients where IDKART='K-001'"), b));
            EXPECT_TRUE(rtl::SameText(Scalar("select idfoto from dbo.repl_Pacients " + where), b));
        }
        // the refreshed row shows it
        EXPECT_TRUE(rtl::SameText(frame->clPETINF->FieldByName("idfoto").AsString(), b));
        EXPECT_FALSE(frame->cxImage1->Picture().Graphic() == nullptr);
    }
    // delete the current photo (clinic base): key cleared, row gone, the default picture
    ASSERT_TRUE(frame->clSelfHistFoto->Locate("idfoto", rtl::Variant(b)));
    dialogs.Answer("Вы действительно хотите удалить фотографию из списка?", vcl::mrYes);
    frame->DeletePhotoClick(nullptr);
    EXPECT_EQ(Scalar("select idfoto from dbo.Pacients where IDKART='K-001'"), "NULL");
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_E_PHOTO"), "1");
    EXPECT_EQ(frame->clSelfHistFoto->RecordCount(), 1);
    EXPECT_EQ(frame->cxImage1->Picture().Graphic(), nullptr);
    // a new card cannot take a photo yet
    frame->clPETINF->Append();
    dialogs.Answer("Вначале сохраните данные по карте, затем добавляйте фотографию!", vcl::mrOk);
    frame->InsertPhotoClick(nullptr);
    EXPECT_EQ(dialogs.Problems(), "");
}

// A new photo from a file: its row written with a new key, the doctor and the card, then made current.
TEST_F(InfoPetTest, AnInsertedPhotoBecomesTheCurrentOne) {
    Open(true);
    frame->DoctorId = 7;
    frame->LoadPhotoHistory();
    const auto file = root / "cat.jpg";
    {
        std::ofstream out(file, std::ios::binary);
        out << JpegBytes(32, 24);
    }
    dialogs.AnswerFiles({file.string()});
    frame->InsertPhotoClick(nullptr);
    EXPECT_EQ(dialogs.Problems(), "");
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_E_PHOTO where idkart='K-001' and iddoctor=7"), "1");
    const std::string key = Scalar("select idfoto from dbo.AA_E_PHOTO where idkart='K-001'");
    EXPECT_TRUE(rtl::SameText(Scalar("select idfoto from dbo.repl_Pacients where IDKART='K-001' and idglobal_clinic='" +
                                     std::string(kClinic) + "'"),
                              key));
    EXPECT_EQ(frame->clSelfHistFoto->RecordCount(), 1);
    ASSERT_NE(frame->cxImage1->Picture().Graphic(), nullptr);
    EXPECT_EQ(frame->cxImage1->Picture().Graphic()->Width(), 32);
    // a cancelled file dialog adds nothing
    dialogs.AnswerFiles({});
    frame->InsertPhotoClick(nullptr);
    EXPECT_EQ(Scalar("select count(*) from dbo.AA_E_PHOTO"), "1");
}

// The breeds of the row's species: the central base's view by the global key, else the local table.
TEST_F(InfoPetTest, TheBreedListFollowsTheSpeciesOfTheRow) {
    Exec("update dbo.repl_Pacients set gl_Id_Vid='{0B6E1A10-2C3D-4E5F-8A9B-0C1D2E3F4A52}', id_vid=NULL");
    Open(true);
    frame->LoadBreeds();
    EXPECT_EQ(frame->ReferenceSet(1102)->RecordCount(), 3); // the dogs
    Exec("update dbo.repl_Pacients set id_vid=1");
    Open(false);
    frame->LoadBreeds();
    EXPECT_EQ(frame->ReferenceSet(1102)->RecordCount(), 2); // the cats
}

// An animal recorded without a species has no breeds to offer; choosing a species in the box fills the
// breed box with that species' breeds, and another species with its own, in either mode (in a clinic's
// base the local breed table has no deleted mark for the list's filter to read: the list stayed closed).
TEST_F(InfoPetTest, ChoosingASpeciesListsItsBreedsAlsoForAnAnimalRecordedWithoutOne) {
    for (const bool global : {false, true}) {
        SCOPED_TRACE(global ? "global" : "local");
        Exec("update dbo.repl_Pacients set gl_Id_Vid=NULL, id_vid=NULL");
        Open(global);
        frame->LoadBreeds();
        auto* breeds = frame->cxBreed->ListSource()->DataSet();
        EXPECT_EQ(breeds->Active() ? breeds->RecordCount() : 0, 0);
        frame->clPETINF->Edit();
        const int cats = frame->cxSpecies->Items().IndexOf("Кошка");
        ASSERT_GE(cats, 0) << frame->cxSpecies->Items().Text();
        frame->cxSpecies->SelectItem(cats);
        ASSERT_TRUE(breeds->Active()) << "the species' breeds were not loaded";
        EXPECT_EQ(breeds->RecordCount(), 2) << "the cats' breeds";
        frame->cxSpecies->SelectItem(frame->cxSpecies->Items().IndexOf("Собака"));
        ASSERT_TRUE(breeds->Active());
        EXPECT_EQ(breeds->RecordCount(), 3) << "the dogs' breeds";
        frame->clPETINF->Cancel();
    }
}

TEST_F(InfoPetTest, TheCallCentresBuildHidesSaveCancelAndTheCardGroups) {
    Open(false, Tfr_InfoPet::Build::CallCentre);
    EXPECT_FALSE(frame->RzButton1->Visible());
    EXPECT_FALSE(frame->RzButton2->Visible());
    EXPECT_TRUE(frame->RzButton3->Visible());
    for (const char* name : {"gbExLetal", "gbCurator", "gbReason", "gbParents", "gbPassport", "gbOldKart", "gbPhoto"})
        EXPECT_FALSE(Find<vcl::TControl>(name)->Visible()) << name;
    EXPECT_TRUE(Find<vcl::TControl>("gbName")->Visible());
}

// The frame made under the real fonts with the product's button pictures.
class InfoPetFitTest : public InfoPetTest {
protected:
    textfit::RealFonts fonts;
    void SetUp() override {
        InfoPetTest::SetUp();
        common::InstallButtonPictures();
    }
    void TearDown() override {
        InfoPetTest::TearDown();
        vcl::InstallStockTable(nullptr);
    }
};

// Under the real fonts the frame shows its captions whole on both photo pages, and the three photo
// buttons, too narrow for their texts, show the pictures of what they do (their texts are their hints).
TEST_F(InfoPetFitTest, ShowsItsCaptionsWholeAndThePhotoButtonsTheirPictures) {
    Open(true);
    auto* pages = Find<vcl::TRzPageControl>("pcPhotos");
    ASSERT_NE(pages, nullptr);
    for (const char* page : {"tsDocPhotos", "tsCardPhotos"}) {
        pages->SetActivePage(Find<vcl::TRzTabSheet>(page));
        const auto report = textfit::CutCaptions(*frame);
        EXPECT_TRUE(report.cut.empty()) << page << "\n" << textfit::Describe(report.cut);
        EXPECT_TRUE(report.blank.empty()) << page << "\n" << textfit::Describe(report.blank);
    }
    for (auto [name, hint] : {std::pair{"RzButton4", "Вставить новое фото"}, {"RzButton5", "Сделать текущим"},
                              {"RzButton6", "Удалить фото из списка"}}) {
        auto* button = Find<vcl::TRzBitBtn>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->Hint(), hint);
        EXPECT_NE(vcl::StockPictureOf(*button, -1, 16), nullptr) << name;
    }
}

} // namespace
