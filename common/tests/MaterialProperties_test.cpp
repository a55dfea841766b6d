// The properties of a material and the settings of its indications over the real server in-process on
// the reference database: each mode links and unlinks its entries, breeds and breed groups follow the
// linked species, several selected entries are linked one command each with one reload, the properties are
// saved and their texts read again after a setting; the catalogue's F3.

#include "common/catalog/MaterialProperties.h"
#include "common/catalog/Tfr_SPRAV_MATERIALOV_NEW.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include "os/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using common::Tfr_Nastroyka;
using common::Tfr_PropertiesOfMaterial;

// The fixture seeds material 9750 with two species, six breeds, two breed groups, an age group, a
// diagnosis and a firm, but links none of them to the material. A test that needs a species link
// inserts it itself, because the lists of modes 1 and 2 stay empty without one. The frames run on
// the fixture's connection, whose proxy records the command texts, while results are checked
// through separate queries of the fixture.
class MaterialPropertiesTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // The doubled apostrophe is SQL escaping: the stored name is Корм д'Арк, and the tests
        // look for it with a single one. The name therefore also exercises quoting.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, "
             "gl_id_svc_materials) "
             "values (9750, N'Корм д''Арк', 1, " +
             c + ", NEWID())");
        Exec("insert into dbo.xum_sp_Pets_vid (Id_vid, Vid_name) values (9761, N'Котик'), (9762, N'Псина')");
        // Five breeds belong to species 9761 and one, 9776, to 9762. The expected counts and the
        // one-name lists below rest on this split.
        Exec("insert into dbo.poroda (IDP, ID_Vid, Poroda_Name) values (9771, 9761, N'Сиамская'), "
             "(9772, 9761, N'Мейн-кун'), (9773, 9761, N'Сфинкс'), (9774, 9761, N'Бенгальская'), "
             "(9775, 9761, N'Британская'), (9776, 9762, N'Такса')");
        Exec("insert into dbo.sp_porodyegroups (id_porgroup, id_vid, Name_porgroup) values "
             "('{9E000000-0000-4000-8000-000000000001}', 9761, N'Короткошёрстные'), "
             "('{9E000000-0000-4000-8000-000000000002}', 9762, N'Охотничьи')");
        Exec("insert into dbo.sp_pabul_vosrastgroup (id_vosrastgroup, namevostarstgroup) values "
             "('{9F000000-0000-4000-8000-000000000001}', N'Котята')");
        Exec("insert into dbo.mk_Diagnos (IDDiagnos, iddc, DiagnosName) values (9781, 9781, N'Гастрит')");
        Exec("insert into dbo.sp_pabul_kompnyes (id_pabul_kompnyes, name_pabul_kompnyes) values (9791, "
             "N'Корма и Ко')");
    }
    // The window owns the frame, so the pointer handed back through settings is valid only while
    // the returned window lives; callers must keep that window. Mode and MaterialId are set before
    // LoadData because they decide which lists it reads.
    std::unique_ptr<vcl::TForm> NewSettings(Tfr_Nastroyka*& settings, int mode) {
        auto window = std::make_unique<vcl::TForm>(nullptr);
        settings = new Tfr_Nastroyka(window.get());
        settings->SetServer(&connection);
        settings->Mode = mode;
        settings->MaterialId = 9750;
        settings->LoadData();
        return window;
    }
    // Moves the dataset's cursor to the end, so a Locate done earlier is lost. The names come in
    // dataset order, which makes comparisons with a vector order-sensitive.
    static std::vector<std::string> Names(data::TClientDataSet& ds) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next())
            v.push_back(ds.FieldByName("NPAR").AsString());
        return v;
    }
    // Counts commands, not occurrences: a command holding the text twice adds one. The count
    // covers what was recorded since commandTexts was last cleared.
    int CommandsHolding(const std::string& text) const {
        int n = 0;
        for (const auto& t : connection.proxy->commandTexts)
            if (t.find(text) != std::string::npos) ++n;
        return n;
    }
};

// Runs a full round trip for modes 1 to 6: link through the button, read the text back through a
// separate properties frame, then unlink and compare with the starting count.
TEST_F(MaterialPropertiesTest, EachModeLinksAndUnlinksItsEntries) {
    // Modes 1 and 2 offer entries of linked species only, so 9761 is linked beforehand. Mode 6
    // must then pick the other species, Псина, as Котик is already linked.
    Exec("insert into dbo.xum_pabul_mat_vids (idpok_vid, id_svc_materials, ID_VID) values (NEWID(), 9750, "
         "9761)");
    struct Case {
        int mode;
        const char* title;
        // The name as the available list shows it. Modes 1 and 2 add the species there, for
        // example "Бенгальская - Котик", while the linked list and the properties text are
        // searched by the bare breed or group name.
        const char* entry;
        const char* text; // the properties text that shows it
    };
    for (const Case& k : {Case{1, "Отношение к породным группам", "Котик Короткошёрстные", "txtporgroups"},
                          Case{2, "Отношение к породам", "Бенгальская - Котик", "txtPorods"},
                          Case{3, "Отношение к возрасту", "Котята", "txtVosrast"},
                          Case{4, "Отношение к диагнозу - показания", "Гастрит", "txtDiagnos"},
                          Case{5, "Отношение к диагнозу - противопоказания", "Гастрит", "txtantiDiagnos"},
                          Case{6, "Отношение к видам", "Псина", "txtVids"}}) {
        SCOPED_TRACE(k.title);
        Tfr_Nastroyka* settings = nullptr;
        auto window = NewSettings(settings, k.mode);
        EXPECT_EQ(window->Caption(), "Настройка привязки показателей");
        EXPECT_EQ(settings->lbTitle->Caption(), k.title);
        // Locate also makes the found row current, and that is the row the button links. A miss
        // has to stop the test here, or some other entry would be linked.
        ASSERT_TRUE(settings->Available().Locate("NPAR", k.entry)) << "available";
        // The start is not zero in every mode: mode 6 already counts the species linked above, so
        // there the count goes from 1 to 2. Comparing with before covers both situations.
        const int before = settings->Linked().RecordCount();
        settings->btnLink->Click(); // no row selected: the current one
        EXPECT_EQ(settings->Linked().RecordCount(), before + 1);
        EXPECT_FALSE(settings->Available().Locate("NPAR", k.entry)) << "no longer available";

        // A new frame for each case reads its texts from the database, so the check shows that the
        // link was stored and not just added to the settings lists.
        vcl::TForm props(nullptr);
        auto* properties = new Tfr_PropertiesOfMaterial(&props);
        properties->SetServer(&connection);
        properties->MaterialId = 9750;
        properties->LoadData();
        const std::string text = properties->Texts().FieldByName(k.text).AsString();
        // A substring is searched because the text may name several entries: in mode 6 two species
        // are linked at this moment.
        EXPECT_NE(text.find(k.mode == 2   ? "Бенгальская"
                            : k.mode == 1 ? "Короткошёрстные"
                                          : k.entry),
                  std::string::npos)
            << text;

        // ">" unlinks the current linked row
        ASSERT_TRUE(settings->Linked().Locate("NPAR", k.mode == 2   ? "Бенгальская"
                                                      : k.mode == 1 ? "Короткошёрстные"
                                                                    : k.entry));
        // Unlinking also restores the starting state, so the next mode again finds the seeded
        // species link and nothing left by this one.
        settings->btnUnlink->Click();
        EXPECT_EQ(settings->Linked().RecordCount(), before);
    }
}

TEST_F(MaterialPropertiesTest, BreedsAndBreedGroupsFollowTheLinkedSpecies) {
    // No species link exists yet at this point, although breeds and groups are seeded. The empty
    // lists therefore come from the missing link, not from missing entries.
    for (int mode : {1, 2}) {
        Tfr_Nastroyka* settings = nullptr;
        auto window = NewSettings(settings, mode);
        EXPECT_EQ(settings->Available().RecordCount(), 0) << "no species linked, mode " << mode;
    }
    // Linking 9762 alone should bring in one breed and one group. Any entry of 9761 appearing in
    // either list would mean that the species filter is not applied.
    Exec("insert into dbo.xum_pabul_mat_vids (idpok_vid, id_svc_materials, ID_VID) values (NEWID(), 9750, "
         "9762)");
    Tfr_Nastroyka* breeds = nullptr;
    auto window = NewSettings(breeds, 2);
    EXPECT_EQ(Names(breeds->Available()), (std::vector<std::string>{"Такса - Псина"}));
    Tfr_Nastroyka* groups = nullptr;
    auto second = NewSettings(groups, 1);
    EXPECT_EQ(Names(groups->Available()), (std::vector<std::string>{"Псина Охотничьи"}));
}

// The available breeds read the material's species: without that table their list cannot open, and its
// batch is shown and written down for the support, the linked list still read.
TEST_F(MaterialPropertiesTest, AnAvailableListThatCannotOpenIsShownAndWrittenToTheErrorFile) {
    // The breed link is inserted directly, as the available list that would normally offer the
    // breed cannot be opened in this test.
    Exec("insert into dbo.xum_pabul_mat_porods (idpok_porods, id_svc_materials, id_poroda) values (NEWID(), "
         "9750, 9771)");
    Exec("drop table dbo.xum_pabul_mat_vids");
    // The script has to exist before the frame is loaded, since the message appears during
    // LoadData inside NewSettings.
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(true);
    Tfr_Nastroyka* settings = nullptr;
    auto window = NewSettings(settings, 2);
    EXPECT_EQ(Names(settings->Linked()), (std::vector<std::string>{"Сиамская"}));
    // Accepts either a closed dataset or an open one without rows. The Active check comes first so
    // that RecordCount is not asked of a closed dataset.
    EXPECT_FALSE(settings->Available().Active() && settings->Available().RecordCount() > 0);
    const std::string batch = settings->AvailableSQL();
    // Guards the back() call on the next line, which is undefined on an empty list.
    ASSERT_FALSE(script.Texts().empty());
    EXPECT_EQ(script.Texts().back(), batch);
    // Binary mode keeps line ends as written, so the comparison is byte for byte. As the whole
    // file must equal the batch, text left from an earlier failure would also fail the test.
    std::ifstream in(os::MapPath("c:\\err.sql"), std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), batch);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(MaterialPropertiesTest, FiveSelectedBreedsAreFiveCommandsAndOneReload) {
    Exec("insert into dbo.xum_pabul_mat_vids (idpok_vid, id_svc_materials, ID_VID) values (NEWID(), 9750, "
         "9761)");
    Tfr_Nastroyka* settings = nullptr;
    auto window = NewSettings(settings, 2);
    // Breeds 9771 to 9775 of the linked species; 9776 belongs to the unlinked 9762 and must not be
    // counted.
    ASSERT_EQ(settings->Available().RecordCount(), 5);
    settings->gridAvailable->SelectAllRows();
    // Drops the commands of the initial load, which has already read the linked list. Without this
    // the single reload expected below could not be told from that first read.
    connection.proxy->commandTexts.clear();
    settings->btnLink->Click();
    // The text stops after the comma following the material, so it matches whichever breed is
    // passed next. Five selected rows must give five such commands.
    EXPECT_EQ(CommandsHolding("EXEC dbo.pr_pabul_mat_insert_porods 9750,"), 5);
    EXPECT_EQ(CommandsHolding("from dbo.xum_pabul_mat_porods l inner join"), 1)
        << "the linked list read once";
    EXPECT_EQ(settings->Linked().RecordCount(), 5);
    EXPECT_EQ(settings->Available().RecordCount(), 0);
    // "<<" and ">>" change nothing
    connection.proxy->commandTexts.clear();
    settings->btnLinkAll->Click();
    settings->btnUnlinkAll->Click();
    EXPECT_TRUE(connection.proxy->commandTexts.empty());
}

TEST_F(MaterialPropertiesTest, ThePropertiesAreSavedAndTheTextsFollowASetting) {
    vcl::TForm window(nullptr);
    auto* properties = new Tfr_PropertiesOfMaterial(&window);
    properties->SetServer(&connection);
    properties->MaterialId = 9750;
    properties->Login = "admin";
    properties->LoadData();
    EXPECT_EQ(window.BorderStyle(), vcl::bsToolWindow);
    EXPECT_EQ(properties->edName->Text(), "Корм д'Арк");
    EXPECT_TRUE(properties->Firms().Locate("name_pabul_kompnyes", "Корма и Ко"));
    // A reference to the frame's own dataset, not a copy: values set through it are what the
    // buttons save. It is used again after each save.
    auto& row = properties->Material();
    row.Edit();
    row.FieldByName("dosa_on_kg").SetAsFloat(2.5);
    row.FieldByName("id_pabul_kompnyes").SetAsInteger(9791);
    row.FieldByName("isBaseKorm").SetAsBoolean(true);
    // The row is still being edited here, as the test never posts it. Saving has to take in the
    // pending values itself.
    properties->btnSave->Click();
    data::TClientDataSet check;
    work->OpenQuery("select dosa_on_kg, id_pabul_kompnyes, isBaseKorm from dbo.SVC_MATERIALS where "
                    "ID_SVC_MATERIALS = 9750",
                    "clPropsProbe", check);
    ASSERT_FALSE(check.IsEmpty());
    EXPECT_DOUBLE_EQ(check.FieldByName("dosa_on_kg").AsFloat(), 2.5);
    EXPECT_EQ(check.FieldByName("id_pabul_kompnyes").AsInteger(), 9791);
    EXPECT_TRUE(check.FieldByName("isBaseKorm").AsBoolean());

    // "Настроить" of the species: the dialog links one, and the texts are read again afterwards
    int mode = 0;
    // The hook runs in place of the modal dialog and gets just the form, so the settings frame is
    // looked up among its components. The variable mode is captured by reference and shows
    // afterwards which setting was opened.
    properties->ShowDialog = [&](vcl::TForm& w) {
        for (int i = 0; i < w.ComponentCount(); ++i)
            if (auto* s = dynamic_cast<Tfr_Nastroyka*>(w.Components(i))) {
                mode = s->Mode;
                EXPECT_TRUE(s->Available().Locate("NPAR", "Котик"));
                s->btnLink->Click();
            }
        return vcl::mrOk;
    };
    properties->Setting(6)->Click();
    EXPECT_EQ(mode, 6);
    // No LoadData is called in between, so the new text proves the reload after the dialog. It
    // equals one name exactly because this test has linked no other species.
    EXPECT_EQ(properties->Texts().FieldByName("txtVids").AsString(), "Котик");

    // "Закрыть" drops what is not saved; "Сохранить и закрыть" keeps it
    row.Edit();
    row.FieldByName("dosa_on_kg").SetAsFloat(9);
    properties->btnClose->Click();
    EXPECT_EQ(window.ModalResult(), vcl::mrOk);
    // Leaves the abandoned edit, so that the value 9 cannot be carried into the next save.
    row.Cancel();
    work->OpenQuery("select dosa_on_kg from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9750", "clPropsProbe",
                    check);
    EXPECT_DOUBLE_EQ(check.Fields()[0].AsFloat(), 2.5);
    // Closing has already set mrOk. Without this reset the later check would pass even if the
    // save-and-close button did not set a result.
    window.SetModalResult(vcl::mrNone);
    row.Edit();
    row.FieldByName("dosa_on_kg").SetAsFloat(3);
    properties->btnSaveClose->Click();
    EXPECT_EQ(window.ModalResult(), vcl::mrOk);
    work->OpenQuery("select dosa_on_kg from dbo.SVC_MATERIALS where ID_SVC_MATERIALS = 9750", "clPropsProbe",
                    check);
    EXPECT_DOUBLE_EQ(check.Fields()[0].AsFloat(), 3);
}

TEST_F(MaterialPropertiesTest, F3OfTheCatalogueOpensThePropertiesOfTheRow) {
    Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM) values (9741, N'кг')");
    Exec(std::string("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, "
                     "idglobal_Clinic, "
                     "gl_id_svc_materials_comb, PRICE_MATERIALS) values (9742, 9750, 9741, '") +
         kClinic + "', NEWID(), 100)");
    vcl::TForm form(nullptr);
    auto* catalogue = new common::Tfr_SPRAV_MATERIALOV_NEW(&form);
    catalogue->SetServer(&connection);
    catalogue->ClinicId = kClinic;
    catalogue->Login = "admin";
    std::string caption;
    // Zero means that no properties frame was found in the dialog, which cannot be mistaken for
    // material 9750.
    int material = 0;
    catalogue->ShowDialog = [&](vcl::TForm& w) {
        caption = w.Caption();
        for (int i = 0; i < w.ComponentCount(); ++i)
            if (auto* p = dynamic_cast<Tfr_PropertiesOfMaterial*>(w.Components(i))) material = p->MaterialId;
        return vcl::mrOk;
    };
    catalogue->LoadMaterials();
    // F3 works on the current row, so the catalogue is positioned on the material first.
    ASSERT_TRUE(catalogue->List().Locate("NameMaterial", "Корм д'Арк"));
    // Kept in a variable because VCL key handlers take the key by reference and may change it.
    int key = vcl::VK_F3;
    catalogue->GridKeyUp(catalogue->Grid, key, 0);
    EXPECT_EQ(caption, "Свойства материала");
    EXPECT_EQ(material, 9750);
}

} // namespace
