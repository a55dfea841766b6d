// The write-off of a visit's materials into an expense to a client, over the server in-process: the
// quantity proposed in units of account and in minimal units, the refusals (another stock, other units,
// more than the visit still needs), the automatic write-off from the first rest of the stock, the lines
// stored with keys of their own, and the workstation's settings.

#include "LinesFixture.h"

#include "modules/storeroom/lines/Tfrm_LinkToStock.h"
#include "modules/storeroom/refdata/StockPieces.h"

#include "os/TRegistry.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

using storeroom::Tfrm_LinkToStock;

class VisitWriteOffTest : public storeroom::testing::LinesTest {
protected:
    void SetUp() override {
        LinesTest::SetUp();
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "gl_id_svc_materials_comb, PRICE_MATERIALS, SSEE) values (203, 102, 1, " + Clinic() + ", NEWID(), 45, 1)");
        // the visit 77 (its document "В-17"): 5 bandages and 2.7 syringes by the piece
        Exec("insert into dbo.AA_AA_CLIENT_MATERIALS (ID_CLIENTA, ID_VISITA, ID_SVC_MATERIALS, COUNTS, "
             "ID_SVC_MATERIAL_COMB, docum_code, idglobal_clinic) values (N'К-1', 77, 101, 5, 201, N'В-17', " + Clinic() +
             "), (N'К-1', 77, 102, 2.7, 203, N'В-17', " + Clinic() + ")");
        // the rests: 3 and 10 bandages and a pack of syringes on the main stock, 7 bandages in the pharmacy
        Receipt(2, "П-7", {{kBandage, kPiece, 3, 100}, {kBandage, kPiece, 10, 90}, {kSyringe, kPack, 1, 400}});
        Receipt(3, "П-8", {{kBandage, kPiece, 7, 100}});
        Settings(-1, -1);
    }
    void TearDown() override {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        registry.DeleteKey("\\Software\\Corvalt\\Main");
        LinesTest::TearDown();
    }
    // "SSH" and "SSG" of the workstation (-1: no value; both -1: no key).
    static void Settings(int ssh, int ssg) {
        os::TRegistry registry(os::HKEY_LOCAL_MACHINE);
        registry.DeleteKey("\\Software\\Corvalt\\Main");
        if (ssh < 0 && ssg < 0) return;
        ASSERT_TRUE(registry.OpenKey("\\Software\\Corvalt\\Main", true));
        if (ssh >= 0) registry.WriteInteger("SSH", ssh);
        if (ssg >= 0) registry.WriteInteger("SSG", ssg);
    }
    // A new expense to the client of the visit; "Добавить" stores it and opens the visit write-off, which
    // `drive` works through.
    void WriteOff(const std::string& parent, int cardMode, std::function<void(Tfrm_LinkToStock&)> drive) {
        editor = std::make_unique<storeroom::Tfrm_mkdocum>(nullptr);
        auto& e = *editor;
        e.SetConnection(&connection);
        e.TypeDoc = 2;
        e.SubTypeDoc = 5;
        e.OpenMode = 1;
        e.StockId = 2;
        e.ClinicId = e.LinesClinicId = e.CurrentClinicId = kClinic;
        e.CallerDocumCode = e.TagDocument = parent;
        e.IsCardMode = cardMode;
        e.SET_MAIN_PROPERTES_OF_DOCUMENT();
        e.OnLinkToStock = std::move(drive);
        e.btnAddLine->Click();
    }
    static void AtMaterial(Tfrm_LinkToStock& w, int material) {
        ASSERT_TRUE(w.Materials().Locate("ID_SVC_MATERIALS", material));
    }
    void AtRest(Tfrm_LinkToStock& w, const std::string& code, int index) {
        const auto ids = Select("select l.ID_POSITION i from dbo.AA_D_MATERDOCUMS l where l.DOCUM_CODE=N'" + code +
                                "' order by l.ID_POSITION", {"i"});
        ASSERT_TRUE(w.Rests().Locate("IDP", std::stoi(ids.at(static_cast<std::size_t>(index)))));
    }
    std::string Position(const std::string& code, int index) {
        return Select("select l.ID_POSITION i from dbo.AA_D_MATERDOCUMS l where l.DOCUM_CODE=N'" + code +
                      "' order by l.ID_POSITION", {"i"}).at(static_cast<std::size_t>(index));
    }
};

// Manual write-off (the default): a need of 5 against a rest of 3 proposes 3; 2.7 syringes in minimal units
// against a pack of 10 propose 2 at the price of a piece; another stock, other units and more than the
// visit needs are refused; each line is stored with its own keys.
TEST_F(VisitWriteOffTest, ManualWriteOffProposesTheQuantityAndRefusesWhatItMayNot) {
    vcl::TDialogScript script;
    std::vector<std::string> proposed;
    script.SetAcceptPlainMessages(false);
    WriteOff("В-17", 0, [&](Tfrm_LinkToStock& w) {
        EXPECT_EQ(w.ShowStocks(), 1);
        EXPECT_EQ(w.WriteOffMode(), 2);
        EXPECT_FALSE(w.tbAuto->Visible());
        ASSERT_EQ(w.Materials().RecordCount(), 2);
        AtMaterial(w, kBandage);
        EXPECT_EQ(w.Rests().RecordCount(), 3); // both stocks
        // another stock
        AtRest(w, "П-8", 0);
        script.Answer("Вы не можете списывать материал с нерабочего склада", vcl::mrOk);
        w.WriteOffFromRest("CMAX");
        // 3 of the need of 5
        AtRest(w, "П-7", 0);
        script.OnModal("Tfrm_spis", [&](vcl::TCustomForm& form) {
            auto& spis = static_cast<storeroom::Tfrm_spis&>(form);
            proposed.push_back(spis.edCount->Text() + " " + spis.lbAvailable->Caption());
            spis.btnOk->Click();
        });
        w.WriteOffFromRest("CMAX");
        AtMaterial(w, kBandage);
        EXPECT_DOUBLE_EQ(w.Materials().FieldByName("DELTA_COUNT").AsFloat(), 2);
        // syringes: the pack's column is another unit; its minimal units propose 2 of the 2.7
        AtMaterial(w, kSyringe);
        ASSERT_EQ(w.Rests().RecordCount(), 1);
        script.Answer("Единицы измерения не совпадают!", vcl::mrOk);
        w.WriteOffFromRest("NMAX");
        script.OnModal("Tfrm_spis", [&](vcl::TCustomForm& form) {
            auto& spis = static_cast<storeroom::Tfrm_spis&>(form);
            proposed.push_back(spis.edCount->Text() + " " + spis.lbAvailable->Caption());
            spis.btnOk->Click();
        });
        w.WriteOffFromRest("CMIN");
        // another column writes nothing
        w.WriteOffFromRest("N_SCLAD");
        EXPECT_EQ(w.WrittenOff().RecordCount(), 2);
    });
    EXPECT_EQ(script.Problems(), "");
    EXPECT_EQ(proposed, (std::vector<std::string>{"3 шт", "2 шт"}));
    const std::string code = editor->DocumCode;
    const auto lines = Select("select l.ID_SVC_MATERIALS m, l.ID_EDISM e, l.COUNTS n, l.ID_POSITION_P p, l.PRICE_INPUT c, "
                              "l.ID_PSTOCK s, l.DOCUM_CODE d, case when l.gl_id_position is null then 0 else 1 end g, "
                              "case when l.idglobal_clinic=" + Clinic() + " then 1 else 0 end k, "
                              "case when l.PARENT_POS is null then 0 else 1 end v from dbo.AA_D_MATERDOCUMS l "
                              "join dbo.AA_D_STOCKDOCUMS h on h.ID_DOCUM=l.ID_DOCUM where h.TYPE_DOC=2 order by l.ID_POSITION",
                              {"m", "e", "n", "p", "c", "s", "d", "g", "k", "v"});
    EXPECT_EQ(lines, (std::vector<std::string>{"101|1|3|" + Position("П-7", 0) + "|100|2|" + code + "|1|1|1",
                                               "102|1|2|" + Position("П-7", 2) + "|40|2|" + code + "|1|1|1"}));
    EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|10", "102|2|0.8"}));
    // more than the visit still needs (2 bandages) is refused by the database and writes nothing
    Exec("declare @d uniqueidentifier, @v int; select @d=gl_ID_DOCUM from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'" +
         code + "'; select @v=IND_MATERIALS from dbo.AA_AA_CLIENT_MATERIALS where ID_SVC_MATERIALS=101; "
         "begin try exec dbo.pr_cl_tab_ins_repl_AA_D_MATERDOCUMS NULL, " + Clinic() + ", N'" + code + "', @d, 2, 101, 1, "
         "3, 100, 20, NULL, NULL, NULL, NULL, " + Position("П-7", 1) + ", @v; end try begin catch end catch");
    EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|10", "102|2|0.8"}));
}

// A material the visit needs no more leaves the list of what is to write off; a write-off of it that a
// stale screen still sends is refused by the database.
TEST_F(VisitWriteOffTest, AMaterialWrittenOffInFullLeavesTheListAndIsRefused) {
    vcl::TDialogScript script;
    script.SetAcceptPlainMessages(false);
    WriteOff("В-17", 0, [&](Tfrm_LinkToStock& w) {
        AtMaterial(w, kBandage);
        AtRest(w, "П-7", 1);
        script.OnModal("Tfrm_spis", [&](vcl::TCustomForm& form) {
            EXPECT_EQ(static_cast<storeroom::Tfrm_spis&>(form).edCount->Text(), "5");
            static_cast<storeroom::Tfrm_spis&>(form).btnOk->Click();
        });
        w.WriteOffFromRest("CMAX");
        EXPECT_EQ(w.Materials().RecordCount(), 1);
        EXPECT_FALSE(w.Materials().Locate("ID_SVC_MATERIALS", kBandage));
        EXPECT_EQ(w.WrittenOff().RecordCount(), 1);
    });
    EXPECT_EQ(script.Problems(), "");
    const std::string code = editor->DocumCode;
    Exec("declare @d uniqueidentifier; declare @v int; select @d=gl_ID_DOCUM from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'" +
         code + "'; select @v=IND_MATERIALS from dbo.AA_AA_CLIENT_MATERIALS where ID_SVC_MATERIALS=101; "
         "begin try exec dbo.pr_cl_tab_ins_repl_AA_D_MATERDOCUMS NULL, " + Clinic() + ", N'" + code + "', @d, 2, 101, 1, "
         "1, 100, 20, NULL, NULL, NULL, NULL, " + Position("П-7", 1) + ", @v; end try begin catch end catch");
    EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|3", "101|1|5", "102|2|1"}));
}

// Automatic write-off ("SSG" 1, "SSH" without a value counting as 1): Enter on any rest of the stock writes
// the current material off the first rest of the stock in its unit; "Списать все" does every material;
// a repeat writes nothing more.
TEST_F(VisitWriteOffTest, AutomaticWriteOffTakesTheFirstRestOfTheStock) {
    Settings(-1, 1);
    vcl::TDialogScript script;
    WriteOff("В-17", 0, [&](Tfrm_LinkToStock& w) {
        EXPECT_EQ(w.ShowStocks(), 1);
        EXPECT_EQ(w.WriteOffMode(), 1);
        EXPECT_TRUE(w.tbAuto->Visible());
        AtMaterial(w, kBandage);
        AtRest(w, "П-7", 1); // the cursor on the second rest
        script.Answer("Выбрано автоматическое списание, осуществить?", vcl::mrOk);
        w.WriteOffFromRest("N_SCLAD");
        EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|10", "102|2|1"}));
        script.Answer("Выбрано автоматическое списание, осуществить?", vcl::mrOk);
        w.btnWriteOffAll->Click();
        // the bandages' remaining 2 from the next rest; the syringes by the piece have no rest by the piece
        EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|8", "102|2|1"}));
        script.Answer("Выбрано автоматическое списание, осуществить?", vcl::mrOk);
        w.btnWriteOffAll->Click();
        EXPECT_EQ(Rests(2), (std::vector<std::string>{"101|1|0", "101|1|8", "102|2|1"}));
    });
    EXPECT_EQ(script.Problems(), "");
}

// The settings and the link modes: "SSH" 2 lists the document's stock only, another value none ("Не
// открылись"); by the visit (link mode 1) the materials are grouped; an empty visit opens empty lists.
TEST_F(VisitWriteOffTest, SettingsAndLinkModes) {
    vcl::TDialogScript script;
    Settings(2, 2);
    WriteOff("77", 1, [&](Tfrm_LinkToStock& w) {
        EXPECT_EQ(w.ShowStocks(), 2);
        ASSERT_EQ(w.Materials().RecordCount(), 2);
        AtMaterial(w, kBandage);
        EXPECT_EQ(w.Rests().RecordCount(), 2);
        EXPECT_DOUBLE_EQ(w.Materials().FieldByName("DELTA_COUNT").AsFloat(), 5);
    });
    Settings(3, 2);
    script.Answer("Не открылись", vcl::mrOk);
    WriteOff("77", 1, [&](Tfrm_LinkToStock& w) { EXPECT_FALSE(w.Rests().Active()); });
    Settings(1, 2);
    WriteOff("", 1, [&](Tfrm_LinkToStock& w) {
        EXPECT_EQ(w.Materials().RecordCount(), 0);
        EXPECT_EQ(w.WrittenOff().RecordCount(), 0);
    });
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
