// The card window's questionnaires over the real server in-process: the choice of a questionnaire (newest
// first, "ОК" only while the choice shows), its questions, the answer variants following the current
// question, an answer recorded for the client (the questions and variants refreshed, the given answer in
// light green), another questionnaire replacing the questions, the choice kept while the window lives;
// the document panel's "Сохранить" and "Отмена" act on its document alone while a questionnaire is chosen.

#include "CardWindowFixture.h"
#include "DocumentFixture.h"

#include "modules/clientcards/card/TmkUniversalPanel.h"
#include "modules/clientcards/card/TnewMorda.h"
#include "modules/clientcards/documents/Tfrm_NewMordaDocumentaEdit.h"
#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/foundation/FormPanel.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/VendorClasses.h"

#include <gtest/gtest.h>

namespace {

using clientcards::TnewMorda;

// Seeds questionnaires with their questions and answer variants and works the window through its
// buttons, grid events and dataset moves. The current row of the list becomes IdAnketa on "ОК" or
// a double click and fills the questions; the current question in turn decides the variants, and a
// double click on a variant writes the client's answer. Because so much hangs on the current row,
// the tests position a dataset before they act on it. A second fixture opens a document in the
// same window to show that the two do not disturb each other.
constexpr const char* kOld = "22222222-0000-0000-0000-000000000001";
constexpr const char* kNew = "22222222-0000-0000-0000-000000000002";
// This question and the next belong to kOld, the last one to kNew, so the two questionnaires can
// be told apart by the number of their questions: 2 and 1.
constexpr const char* kFood = "33333333-0000-0000-0000-000000000001";
constexpr const char* kWalks = "33333333-0000-0000-0000-000000000002";
constexpr const char* kService = "33333333-0000-0000-0000-000000000003";

// Two GUID texts are the same key, with or without braces.
bool SameKey(std::string a, std::string b) {
    // Goes over the addresses so that the braces are cut from the parameters themselves; they are
    // copies, and the caller's strings stay as they were. The length check keeps a lone "{" from
    // being cut.
    for (auto* s : {&a, &b})
        if (s->size() > 1 && s->front() == '{' && s->back() == '}') *s = s->substr(1, s->size() - 2);
    // The comparison ignores case, so {ABCD...} and abcd... count as one key.
    return rtl::SameText(a, b);
}

class QuestionnairesTest : public clientcards::testing::CardWindowTest {
protected:
    void SetUp() override {
        CardWindowTest::SetUp();
        // The older one is inserted first, so the expected order, newest first, cannot come from
        // the order of insertion.
        Exec(std::string("insert into dbo.xum_anketa_list (id_anketa, dt, name_anketa) values ('") + kOld +
             "', '20260101', N'Питание'), ('" + kNew + "', '20260301', N'Качество обслуживания')");
        // The number in pn puts the questions in order. cnt starts at 0 and is expected to be 1
        // once the client has answered.
        Exec(std::string("insert into dbo.xum_anketa_vopros (id_vopros, id_anketa, pn, text_voprosa, cnt) values ('") +
             kFood + "', '" + kOld + "', 1, N'Чем кормите?', 0), ('" + kWalks + "', '" + kOld +
             "', 2, N'Как часто гуляете?', 0), ('" + kService + "', '" + kNew + "', 1, N'Довольны ли вы?', 0)");
        // The variants get random keys, so the tests look them up by their text.
        Exec(std::string("insert into dbo.xum_anketa_otvet (id_otvet, id_vopros, pn, text_otvet) values "
                         "(newid(), '") + kFood + "', 1, N'Сухой корм'), (newid(), '" + kFood +
             "', 2, N'Натуральный'), (newid(), '" + kWalks + "', 1, N'Дважды в день'), (newid(), '" + kService +
             "', 1, N'Да')");
    }
    // Runs through the whole dataset and leaves it at the end, so a test must call Go before a
    // step that depends on the current row.
    static std::vector<std::string> Column(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> out;
        // A dataset that has not been opened counts as empty; the questions may be in that state
        // before a questionnaire is chosen.
        if (!ds.Active()) return out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName(field).AsString());
        return out;
    }
    // Stops on the first match and leaves it as the current row, with the same effect as a user
    // moving in the grid. Without a match it returns false with the dataset at its end, which is
    // why the callers assert the result.
    static bool Go(data::TClientDataSet& ds, const char* field, const std::string& value) {
        for (ds.First(); !ds.Eof(); ds.Next())
            if (ds.FieldByName(field).AsString() == value) return true;
        return false;
    }
};

TEST_F(QuestionnairesTest, AChosenQuestionnaireIsAnsweredAndItsAnswersColoured) {
    vcl::TDialogScript script;
    auto w = Loaded();
    EXPECT_FALSE(w->rzInformer_Ankets->Visible());
    EXPECT_EQ(w->rzInformer_Ankets->Caption(), "Анкетирование");
    w->rzBtnAnkets->Click();
    EXPECT_TRUE(w->rzInformer_Ankets->Visible());
    EXPECT_TRUE(w->pnAnketChoice->Visible());
    EXPECT_EQ(Column(*w->clListActiveAncets, "name_anketa"),
              (std::vector<std::string>{"Качество обслуживания", "Питание"}));
    // Opening the panel offers the choice but loads no questions yet.
    EXPECT_EQ(Column(*w->clListVoprosovv, "text_voprosa"), std::vector<std::string>{});

    ASSERT_TRUE(Go(*w->clListActiveAncets, "name_anketa", "Питание"));
    w->RzButton1->Click();
    EXPECT_TRUE(SameKey(w->IdAnketa, kOld)) << w->IdAnketa;
    EXPECT_FALSE(w->pnAnketChoice->Visible());
    EXPECT_EQ(Column(*w->clListVoprosovv, "text_voprosa"),
              (std::vector<std::string>{"Чем кормите?", "Как часто гуляете?"}));

    // the variants follow the current question
    ASSERT_TRUE(Go(*w->clListVoprosovv, "text_voprosa", "Как часто гуляете?"));
    // The edit shows the question of the current row, so it has to follow the move without a
    // further call.
    EXPECT_EQ(w->cxDBTextEdit1->Text(), "Как часто гуляете?");
    EXPECT_EQ(Column(*w->clListOtvetovv, "text_otvet"), std::vector<std::string>{"Дважды в день"});
    ASSERT_TRUE(Go(*w->clListVoprosovv, "text_voprosa", "Чем кормите?"));
    EXPECT_EQ(Column(*w->clListOtvetovv, "text_otvet"), (std::vector<std::string>{"Сухой корм", "Натуральный"}));

    // an answer recorded: refreshed on the same question, the given answer light green, the others not
    ASSERT_TRUE(Go(*w->clListOtvetovv, "text_otvet", "Натуральный"));
    // The colour passed in is the one returned for a variant that was not given, so the grid keeps
    // its normal background there.
    EXPECT_EQ(w->AnswerColour(vcl::clWindow), vcl::clWindow);
    // Calls the grid's handler directly; the answer recorded is the variant made current by Go
    // just before.
    w->DBGridEh2->OnDblClick(w->DBGridEh2);
    EXPECT_EQ(Scalar("select count(*) from dbo.xum_anketa_otvet_client where id_client='CL1'"), "1");
    // The questions have been loaded anew by now, and the current one must be restored, or the
    // variants would jump to another question.
    EXPECT_EQ(w->clListVoprosovv->FieldByName("text_voprosa").AsString(), "Чем кормите?");
    EXPECT_EQ(w->clListVoprosovv->FieldByName("cnt").AsInteger(), 1);
    // The refresh has reloaded the variants too, so the row is looked up again before its colour
    // is read.
    ASSERT_TRUE(Go(*w->clListOtvetovv, "text_otvet", "Натуральный"));
    EXPECT_EQ(w->AnswerColour(vcl::clWindow), TnewMorda::kGivenAnswer);
    EXPECT_EQ(TnewMorda::kGivenAnswer, vcl::RGB(128, 255, 128));
    vcl::TFont font;
    vcl::TColor background = vcl::clWindow;
    // The handler changes the background through a reference, so it starts from clWindow to make
    // the change visible.
    w->DBGridEh2->OnGetCellParams(w->DBGridEh2, nullptr, font, background, {});
    EXPECT_EQ(background, TnewMorda::kGivenAnswer);
    ASSERT_TRUE(Go(*w->clListOtvetovv, "text_otvet", "Сухой корм"));
    EXPECT_EQ(w->AnswerColour(vcl::clWindow), vcl::clWindow);

    // another variant of the same question replaces the client's answer
    w->DBGridEh2->OnDblClick(w->DBGridEh2);
    EXPECT_EQ(Scalar("select count(*) from dbo.xum_anketa_otvet_client where id_client='CL1'"), "1");
    ASSERT_TRUE(Go(*w->clListOtvetovv, "text_otvet", "Сухой корм"));
    EXPECT_EQ(w->AnswerColour(vcl::clWindow), TnewMorda::kGivenAnswer);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(QuestionnairesTest, TheChoiceStaysAndAnotherQuestionnaireReplacesTheQuestions) {
    vcl::TDialogScript script;
    auto w = Loaded();
    w->rzBtnAnkets->Click();
    ASSERT_TRUE(Go(*w->clListActiveAncets, "name_anketa", "Питание"));
    // A double click on the list does the same as "ОК": it takes the current questionnaire and
    // hides the choice.
    w->DBGridEh3->OnDblClick(w->DBGridEh3);
    EXPECT_EQ(w->clListVoprosovv->RecordCount(), 2);

    // hidden and shown again: the same questions, no choice
    w->rzBtnAnkets->Click();
    EXPECT_FALSE(w->rzInformer_Ankets->Visible());
    // The button toggles the whole panel; the questions loaded before must survive being hidden.
    w->rzBtnAnkets->Click();
    EXPECT_TRUE(w->rzInformer_Ankets->Visible());
    EXPECT_FALSE(w->pnAnketChoice->Visible());
    EXPECT_EQ(w->clListVoprosovv->RecordCount(), 2);

    // "ОК" while the choice is hidden does nothing
    ASSERT_TRUE(Go(*w->clListActiveAncets, "name_anketa", "Качество обслуживания"));
    // The list has been moved to the other questionnaire, so IdAnketa would change to kNew if the
    // button acted while the choice is hidden.
    w->RzButton1->Click();
    EXPECT_TRUE(SameKey(w->IdAnketa, kOld));
    // "Отмена" only hides the choice
    w->RzLabel12->Click();
    EXPECT_TRUE(w->pnAnketChoice->Visible());
    w->RzButton2->Click();
    EXPECT_FALSE(w->pnAnketChoice->Visible());
    EXPECT_TRUE(SameKey(w->IdAnketa, kOld));

    w->RzLabel12->Click();
    ASSERT_TRUE(Go(*w->clListActiveAncets, "name_anketa", "Качество обслуживания"));
    w->DBGridEh3->OnDblClick(w->DBGridEh3);
    EXPECT_TRUE(SameKey(w->IdAnketa, kNew));
    EXPECT_EQ(Column(*w->clListVoprosovv, "text_voprosa"), std::vector<std::string>{"Довольны ли вы?"});
    // The variants have followed to the first question of the new questionnaire without a move in
    // the test.
    EXPECT_EQ(Column(*w->clListOtvetovv, "text_otvet"), std::vector<std::string>{"Да"});
    EXPECT_EQ(script.Problems(), "");
}

// The document panel's buttons save or drop its document and leave the questionnaire's choice as it
// is; the choice's own "ОК" then still takes the questionnaire.
class QuestionnaireAndDocumentTest : public clientcards::testing::DocumentTest {};

// Saves one temperature and drops another, with the choice open throughout, and then completes the
// choice.
TEST_F(QuestionnaireAndDocumentTest, TheDocumentPanelSavesItsDocumentWhileAQuestionnaireIsBeingChosen) {
    vcl::TDialogScript script;
    // Has to come first: the window below opens document 101 for editing, so the document must
    // exist.
    SaveExamination(38.0); // document 101
    Exec(std::string("insert into dbo.xum_anketa_list (id_anketa, dt, name_anketa) values ('") + kOld +
         "', '20260101', N'Питание')");
    // Reads the value from the table with a query of its own, so it tells what was stored and not
    // what the window's dataset holds.
    auto temperature = [this] {
        data::TClientDataSet ds;
        work->OpenQuery("select TEMPERATURE from dbo.repl_doc_exam where docum_code=N'101'",
                        "clTemperatureOfTest", ds);
        return ds.Fields()[0].AsFloat();
    };
    TnewMorda w(nullptr);
    w.Login = "Иванова";
    w.Password = "пароль";
    w.SetRemoteServer(&connection);
    w.IdKart = "K1";
    w.IdGlobalClinic = kClinic;
    w.RezhimCode = "R002";
    w.SET_REZHIM_WORK();
    w.rzBtnAnkets->Click();
    ASSERT_TRUE(w.pnAnketChoice->Visible());
    w.DocCodeToEdit = "101";
    w.OpenEditedDocument();
    clientcards::Tfrm_NewMordaDocumentaEdit* frame = w.DocumentFrame;
    // Ends the test here if no document was opened, since the frame is used through the pointer
    // below.
    ASSERT_NE(frame, nullptr);
    auto& data = frame->Document->DocumentData();

    data.Edit();
    data.FieldByName("TEMPERATURE").SetAsFloat(39.5);
    frame->rzSaveBtn->Click();
    EXPECT_DOUBLE_EQ(temperature(), 39.5);
    EXPECT_TRUE(w.pnAnketChoice->Visible());
    // Saving must not take the questionnaire on which the list happens to stand.
    EXPECT_EQ(w.IdAnketa, "");

    data.Edit();
    data.FieldByName("TEMPERATURE").SetAsFloat(40.1);
    // 40.1 is in the dataset but must not reach the table: the value read afterwards is still the
    // 39.5 saved before.
    frame->rzCancelBtn->Click();
    EXPECT_FALSE(w.DocumentPanel->Visible());
    EXPECT_DOUBLE_EQ(temperature(), 39.5);
    EXPECT_TRUE(w.pnAnketChoice->Visible());

    // There is one questionnaire in the list, so it is the current row without a call of Go.
    w.RzButton1->Click();
    EXPECT_TRUE(SameKey(w.IdAnketa, kOld)) << w.IdAnketa;
    EXPECT_FALSE(w.pnAnketChoice->Visible());
    EXPECT_EQ(script.Problems(), "");
}

} // namespace
