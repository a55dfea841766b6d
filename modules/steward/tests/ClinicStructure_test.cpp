// The chain's structure window and the cabinets' lists: the three-level tree with its query count, the
// node editors, adding a cabinet, attaching a doctor, the two removals, the clinic tabs and the grants;
// the cabinets page with its doctors and the free users' picker; over the application server
// in-process on the reference database (the central base) with scripted dialogs.

#include "modules/steward/clinics/CabinetLists.h"
#include "modules/steward/clinics/ClinicPages.h"
#include "modules/steward/clinics/ClinicScreens.h"
#include "modules/steward/clinics/Tfr_listcabs.h"
#include "modules/steward/clinics/Tfr_seeCliniks.h"

#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"
#include "ScreenFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "rtl/DateTime.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/TreeView.h"
#include "vcl/VendorClasses.h"

#include "textfit/TextFit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using steward::Tfr_listcabs;

constexpr const char* kSad = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";
constexpr const char* kLes = "B0000000-0000-4000-8000-0000000000B2";

class ClinicStructureTest : public steward::testing::ScreenTest {
protected:
    ClinicStructureTest() : ScreenTest(1280, 760) {}

    void SetUp() override {
        ScreenTest::SetUp();
        const std::string sad = std::string("'") + kSad + "'", les = std::string("'") + kLes + "'";
        Exec("update dbo.sys_db_identity set IsGlobal=1");
        Exec("update dbo.repl_listfilials set gl_id_filial='C1000000-0000-4000-8000-000000000001' where idfilial=1");
        Exec("insert into dbo.repl_listfilials (idglobal_Clinic, gl_id_filial, idfilial, namefilial) values (" + les +
             ", 'C1000000-0000-4000-8000-000000000003', 3, N'Клиника на Лесной')");
        Exec("insert into dbo.repl_xv_Cabinets (gl_IDCab, IDCab, NameCab, Clinik, idglobal_clinic) values "
             "('CA000000-0000-4000-8000-000000000001', 1, N'Хирургия', 1, " + sad + "), "
             "('CA000000-0000-4000-8000-000000000002', 2, N'Терапия', 1, " + sad + "), "
             "('CA000000-0000-4000-8000-000000000003', 1, N'Приёмная', 3, " + les + ")");
        Exec("insert into dbo.repl_mkuser (id_mklog_clinic, idglobal_clinic, ID, IDDoctor, mklog, NameDoc, isDell, HaveDopusk) values "
             "(newid(), " + sad + ", 1, 7, N'petrov', N'Петров', 0, 1), (newid(), " + sad + ", 2, 8, N'smirnova', N'Смирнова', 0, 1), "
             "(newid(), " + sad + ", 3, 10, N'old', N'Архипов', 1, 1), (newid(), " + les + ", 4, 9, N'ivanov', N'Иванов', 0, 1)");
        Exec("insert into dbo.repl_xv_CabDoct (gl_IDPPP, IDPPP, IDCab, IDDoctor, DB, idglobal_Clinic) values "
             "('DD000000-0000-4000-8000-000000000001', 1, 1, 7, '20260101', " + sad + "), "
             "('DD000000-0000-4000-8000-000000000002', 2, 2, 7, '20260101', " + sad + "), "
             "('DD000000-0000-4000-8000-000000000003', 3, 1, 8, '20260101', " + sad + ")");
        Grant({Tfr_listcabs::kAddClinicRight, Tfr_listcabs::kAddCabinetRight, Tfr_listcabs::kAttachRight,
               Tfr_listcabs::kDeleteRight, Tfr_listcabs::kActiveClinicRight, Tfr_listcabs::kSaveRight});
    }
    void Grant(const std::vector<const char*>& rights) {
        Exec("delete from dbo.MKN_MKOBJCL");
        for (const char* r : rights)
            Exec(std::string("insert into dbo.MKN_MKOBJCL (idmkobject, idcl, isenable) values (N'") + r + "', 1, 1)");
    }
    Tfr_listcabs* Make() {
        auto* w = new Tfr_listcabs(window.get());
        w->RemoteServer = &connection;
        w->UserGroup = 1;
        w->Init();
        w->Load();
        return w;
    }
    // "kind:text" of every node in document order, children indented.
    static std::vector<std::string> Shape(steward::TmkCVTTree& tree) {
        std::vector<std::string> out;
        for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNext()) {
            const auto* item = tree.ItemOfNode(n);
            out.push_back(std::string(2 * n->Level(), ' ') + std::to_string(item->Kind) + ":" + n->Text() + " " +
                          std::to_string(n->ImageIndex()) + "/" + std::to_string(n->SelectedIndex()));
        }
        return out;
    }
    static void Select(steward::TmkCVTTree& tree, const std::string& text, int nth = 0) {
        for (auto* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text && nth-- == 0) {
                tree.SetSelected(n);
                return;
            }
        FAIL() << text;
    }
};

TEST_F(ClinicStructureTest, TheTreeHasThreeLevelsAndAQueryPerClinicAndCabinet) {
    auto* w = Make();
    EXPECT_EQ(Shape(*w->Tree), (std::vector<std::string>{
                                   "0:Клиника на Лесной 39/40",
                                   "  1:Приёмная 47/48",
                                   "0:Клиника на Садовой 39/40",
                                   "  1:Терапия 47/48",
                                   "    2:Петров 13/13",
                                   "  1:Хирургия 47/48",
                                   "    2:Петров 13/13",
                                   "    2:Смирнова 13/13",
                               }));
    EXPECT_EQ(w->Tree->LoadQueries(), 1 + 2 + 3);
    EXPECT_EQ(w->Tree->Color(), static_cast<vcl::TColor>(7036242));
}

TEST_F(ClinicStructureTest, NodeEditorsForClinicsAndCabinets) {
    auto* w = Make();
    Select(*w->Tree, "Клиника на Садовой");
    w->Tree->Click();
    auto* clinic = dynamic_cast<steward::Tfr_seeCliniks*>(w->NodeEditor());
    ASSERT_NE(clinic, nullptr);
    EXPECT_EQ(clinic->clClinic().FieldByName("namefilial").AsString(), "Клиника на Садовой");
    EXPECT_FALSE(dynamic_cast<vcl::TControl*>(clinic->FindComponent("ed_idglobal_clinik"))->Enabled());
    EXPECT_TRUE(clinic->RzButton1->Enabled());
    // renaming the clinic changes its node
    clinic->clClinic().Edit();
    clinic->clClinic().FieldByName("namefilial").SetAsString("Клиника на Садовой, 5");
    clinic->RzButton1->Click();
    EXPECT_EQ(w->Tree->Selected()->Text(), "Клиника на Садовой, 5");
    // a cabinet: its editor replaces the clinic's; renaming shows at once
    Select(*w->Tree, "Терапия");
    w->Tree->Click();
    auto* cabinet = dynamic_cast<steward::Tfr_EdCab*>(w->NodeEditor());
    ASSERT_NE(cabinet, nullptr);
    EXPECT_EQ(w->RzPanel9->ControlCount(), 1);
    cabinet->clEdClin().Edit();
    cabinet->clEdClin().FieldByName("NameCab").SetAsString("Терапия 'малая'");
    cabinet->RzButton1->Click();
    EXPECT_EQ(w->Tree->Selected()->Text(), "Терапия 'малая'");
    EXPECT_EQ(Scalar("select NameCab from repl_xv_Cabinets where IDCab=2"), "Терапия 'малая'");
    EXPECT_EQ(Scalar("select NameCab from repl_xv_Cabinets where IDCab=1 and Clinik=3"), "Приёмная");
    // a doctor: the panel stays empty
    Select(*w->Tree, "Смирнова");
    w->Tree->Click();
    EXPECT_EQ(w->NodeEditor(), nullptr);
}

TEST_F(ClinicStructureTest, AddingACabinetOnlyOnAClinicAndShownAfterRefresh) {
    auto* w = Make();
    int shown = 0;
    w->ShowCabinetDialog = [&](steward::Tfrm_cablist& d) {
        ++shown;
        EXPECT_EQ(d.Caption(), "Новый кабинет");
        EXPECT_EQ(d.edName->Text(), "Новый кабинет");
        d.edName->SetText("УЗИ 'Д'Артаньян'");
        return true;
    };
    for (const char* other : {"Хирургия", "Петров"}) {
        Select(*w->Tree, other);
        w->RzToolButton8->Click();
    }
    EXPECT_EQ(shown, 0);
    Select(*w->Tree, "Клиника на Садовой");
    w->RzToolButton8->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Scalar("select cast(IDCab as nvarchar(10)) + ' ' + cast(Clinik as nvarchar(10)) from repl_xv_Cabinets "
                     "where NameCab=N'УЗИ ''Д''Артаньян'''"),
              "3 1");
    EXPECT_EQ(w->Tree->Items().Count(), 8) << "not reloaded";
    w->BtnRefresh->Click();
    EXPECT_EQ(w->Tree->Items().Count(), 9);
}

TEST_F(ClinicStructureTest, AttachingNeedsADoctorAndADate) {
    auto* w = Make();
    int shown = 0;
    std::vector<std::string> doctors;
    w->ShowDoctorDialog = [&](steward::Tfrm_doctor& d) {
        ++shown;
        for (d.Doctors().First(); !d.Doctors().Eof(); d.Doctors().Next())
            doctors.push_back(d.Doctors().FieldByName("NameDoc").AsString());
        dialogs.Answer("Выберите врача и дату назначения", vcl::mrOk);
        d.RzButton1->Click();
        EXPECT_NE(d.ModalResult(), vcl::mrOk);
        d.Row().Edit();
        d.Row().FieldByName("idDoctor").SetAsInteger(8);
        d.Row().FieldByName("dt").SetAsDateTime(rtl::EncodeDateTime(2026, 3, 2, 9, 15, 0, 0));
        d.RzButton1->Click();
        return d.ModalResult() == vcl::mrOk;
    };
    Select(*w->Tree, "Клиника на Садовой");
    w->RzToolButton10->Click();
    EXPECT_EQ(shown, 0);
    Select(*w->Tree, "Терапия");
    w->RzToolButton10->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doctors, (std::vector<std::string>{"Петров", "Смирнова"})) << "not the deleted, not another clinic's";
    EXPECT_EQ(Scalar("select convert(nvarchar(20), DB, 120) from repl_xv_CabDoct where IDCab=2 and IDDoctor=8"),
              "2026-03-02 09:15:00");
    EXPECT_NE(std::find(Shape(*w->Tree).begin(), Shape(*w->Tree).end(), "    2:Смирнова 13/13"), Shape(*w->Tree).end());
    EXPECT_EQ(w->Tree->Items().Count(), 9) << "reloaded";
}

TEST_F(ClinicStructureTest, RemovalsOfACabinetAndOfADoctorsAttachment) {
    auto* w = Make();
    // a cabinet with doctors stays, and the window says why
    Select(*w->Tree, "Хирургия");
    dialogs.Answer("Вы действительно хотите удалить кабинет?", vcl::mrYes);
    dialogs.Answer("Кабинет не удален: в нем работают врачи. Сначала запретите им работу в этом кабинете.", vcl::mrOk);
    w->RzToolButton11->Click();
    EXPECT_EQ(Scalar("select count(*) from repl_xv_Cabinets"), "3");
    // the doctor leaves only this cabinet
    Select(*w->Tree, "Петров", 0); // under Терапия
    dialogs.Answer("Вы действительно хотите запретить работу врача в этом кабинете?", vcl::mrYes);
    w->RzToolButton11->Click();
    EXPECT_EQ(Scalar("select count(*) from repl_xv_CabDoct where IDDoctor=7"), "1");
    EXPECT_EQ(Scalar("select count(*) from repl_xv_CabDoct where IDDoctor=7 and IDCab=1"), "1");
    // an empty cabinet goes; No keeps it
    Select(*w->Tree, "Терапия");
    dialogs.Answer("Вы действительно хотите удалить кабинет?", vcl::mrNo);
    w->RzToolButton11->Click();
    EXPECT_EQ(Scalar("select count(*) from repl_xv_Cabinets"), "3");
    Select(*w->Tree, "Терапия");
    dialogs.Answer("Вы действительно хотите удалить кабинет?", vcl::mrYes);
    w->RzToolButton11->Click();
    EXPECT_EQ(Scalar("select count(*) from repl_xv_Cabinets where idglobal_clinic='" + std::string(kSad) + "'"), "1");
    // a clinic: nothing
    Select(*w->Tree, "Клиника на Лесной");
    w->RzToolButton11->Click();
}

TEST_F(ClinicStructureTest, GrantsAndClinicTabs) {
    Grant({Tfr_listcabs::kAttachRight});
    auto* w = Make();
    EXPECT_FALSE(w->RzToolButton5->Enabled());
    EXPECT_FALSE(w->RzToolButton8->Enabled());
    EXPECT_TRUE(w->RzToolButton10->Enabled());
    EXPECT_FALSE(w->RzToolButton11->Enabled());
    EXPECT_FALSE(w->N1->Enabled());
    Select(*w->Tree, "Клиника на Садовой");
    w->Tree->Click();
    auto* clinic = dynamic_cast<steward::Tfr_seeCliniks*>(w->NodeEditor());
    ASSERT_NE(clinic, nullptr);
    EXPECT_FALSE(clinic->RzButton1->Enabled());
    EXPECT_FALSE(clinic->RzButton2->Enabled());
    // one tab per clinic
    int made = 0;
    w->MakeClinicPages = [&](vcl::TWinControl&, const std::string&) -> vcl::TControl* {
        ++made;
        return nullptr;
    };
    w->OpenClinicTab(kLes, "Клиника на Лесной");
    w->OpenClinicTab(kSad, "Клиника на Садовой");
    w->OpenClinicTab(kLes, "Клиника на Лесной");
    EXPECT_EQ(w->rzPagesOfClinics->PageCount(), 3);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(w->rzPagesOfClinics->ActivePage()->Caption(), "Клиника на Лесной");
}

TEST_F(ClinicStructureTest, TheMakerOpensTheWindowLoaded) {
    common::RegisterFrameMaker("steward", "Tfr_listcabs", {});
    steward::RegisterClinicScreens();
    common::TFrameContext context;
    context.Server = &connection;
    context.GroupId = 1;
    auto* c = dynamic_cast<Tfr_listcabs*>(common::FindFrameMaker("steward", "Tfr_listcabs")(*window, context));
    ASSERT_NE(c, nullptr);
    // a clinic's tab holds its settings pages
    c->OpenClinicTab(kSad, "Клиника на Садовой");
    auto* sheet = c->rzPagesOfClinics->ActivePage();
    ASSERT_EQ(sheet->ControlCount(), 1);
    EXPECT_NE(dynamic_cast<steward::Tmk_ClinicDataPages*>(sheet->Controls(0)), nullptr);
    ASSERT_TRUE(common::FindFrameMaker("steward.menu", "111003"));
}

TEST_F(ClinicStructureTest, CaptionsWholeUnderTheRealFonts) {
    textfit::RealFonts fonts;
    auto* w = Make();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*window).cut), "");
    steward::Tfrm_cablist cab(nullptr);
    cab.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(cab).cut), "");
    steward::Tfrm_doctor doctor(nullptr);
    doctor.Show();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(doctor).cut), "");
    Select(*w->Tree, "Хирургия");
    w->Tree->Click();
    EXPECT_EQ(textfit::Describe(textfit::CutCaptions(*w->RzPanel9).cut), "");
}

// ---- the cabinets page

TEST_F(ClinicStructureTest, CabinetsPageAddsRenamesAndRefusesToDeleteACabinetWithDoctors) {
    auto* list = new steward::Tmy_CabinetList(window.get());
    list->SetParent(window.get());
    list->SetAlign(vcl::alClient);
    list->RemoteServer = &connection;
    list->IdGlobalClinic = kSad;
    list->LoadData();
    list->RzToolButton1->Click();
    list->clEditData->FieldByName("NameCab").SetAsString("Рентген");
    list->RzButton1->Click();
    EXPECT_EQ(Scalar("select cast(IDCab as nvarchar(10)) + ' ' + cast(Clinik as nvarchar(10)) from repl_xv_Cabinets "
                     "where NameCab=N'Рентген'"),
              "3 1");
    auto* ds = list->CurrentDataSet();
    std::vector<std::string> names;
    for (ds->First(); !ds->Eof(); ds->Next()) names.push_back(ds->FieldByName("NameCab").AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Рентген", "Терапия", "Хирургия"}));
    // a cabinet with doctors: the database's reason is offered, the cabinet stays
    for (ds->First(); ds->FieldByName("NameCab").AsString() != "Хирургия";) ds->Next();
    dialogs.Answer("Вы действительно хотите удалить кабинет?", vcl::mrYes);
    dialogs.Answer("Ошибка выполнения запроса. Показать текст ошибки?", vcl::mrNo);
    list->RzToolButton3->Click();
    EXPECT_EQ(Scalar("select count(*) from repl_xv_Cabinets where NameCab=N'Хирургия'"), "1");
    // the new one goes
    for (ds->First(); ds->FieldByName("NameCab").AsString() != "Рентген";) ds->Next();
    dialogs.Answer("Вы действительно хотите удалить кабинет?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(Scalar("select count(*) from repl_xv_Cabinets where NameCab=N'Рентген'"), "0");
}

TEST_F(ClinicStructureTest, AttachingFromThePickerMovesTheUser) {
    auto* list = new steward::Tmy_DoctorsInCabinetList(window.get());
    list->SetParent(window.get());
    list->SetAlign(vcl::alClient);
    list->RemoteServer = &connection;
    list->IdGlobalClinic = kSad;
    list->GlIdCab = "CA000000-0000-4000-8000-000000000002"; // Терапия: Петров
    list->LoadData();
    auto names = [](common::Tfr_listSystemModuls& l) {
        std::vector<std::string> out;
        auto* ds = l.CurrentDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(ds->FieldByName("NameDoc").AsString());
        return out;
    };
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Петров"}));
    list->RzToolButton1->Click();
    EXPECT_EQ(names(*list->Picker), (std::vector<std::string>{"Смирнова"}));
    int enter = vcl::VK_RETURN;
    list->Picker->DBGridEh1->OnKeyDown(list->Picker->DBGridEh1, enter, {});
    EXPECT_EQ(names(*list), (std::vector<std::string>{"Петров", "Смирнова"}));
    EXPECT_TRUE(names(*list->Picker).empty());
    list->Picker->DBGridEh1->OnKeyDown(list->Picker->DBGridEh1, enter, {}); // empty picker: nothing
    EXPECT_EQ(Scalar("select count(*) from repl_xv_CabDoct where IDCab=2"), "2");
    // removal asks
    list->HideEditPanel();
    dialogs.Answer("Вы действительно хотите удалить врача из кабинета?", vcl::mrYes);
    list->RzToolButton3->Click();
    EXPECT_EQ(names(*list).size(), 1u);
}

} // namespace
