// The questionnaires: the list newest first; a new questionnaire made in its editor; deleting a
// questionnaire, a question or an answer takes what hangs on it (no orphan questions, answers or clients'
// answers) and leaves the others; the answers follow the current question and an answer needs a question;
// the results' pie: a slice per answer in order, a null count drawn as 0, the ninth slice and later ones
// in 255; the screens under the real fonts.

#include "FormsmithFixture.h"

#include "modules/formsmith/catalogs/Questionnaires.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"

namespace {

using namespace formsmith;

// Drives the questionnaire frames against a seeded database and checks both what the screens show
// and what the tables hold afterwards. SetUp seeds two questionnaires with known numbers of
// questions, answers and clients' answers, so a test can predict the totals that Counts reads
// after a delete. A frame is put on a host form, given the connection and, where it needs one, the
// questionnaire's key, then loaded and steered by moving its dataset's cursor with Locate. Editors
// and confirmations open modally inside a call, so their replies are scripted before it.
constexpr const char* kOld = "A1000000-0000-4000-8000-000000000001";
constexpr const char* kNew = "A1000000-0000-4000-8000-000000000002";
constexpr const char* kQ1 = "A2000000-0000-4000-8000-000000000001"; // of kOld, two answers
constexpr const char* kQ2 = "A2000000-0000-4000-8000-000000000002"; // of kOld, nine answers
constexpr const char* kQ3 = "A2000000-0000-4000-8000-000000000003"; // of kNew, one answer

// Builds a 36-character key from an eight-character prefix and a zero-padded number: A3000000 and
// 11 give A3000000-0000-4000-8000-000000000011. The buffer has room for that and the terminator;
// snprintf would cut the result of a prefix longer than 11 characters.
std::string Id(const char* prefix, int n) {
    char id[40];
    std::snprintf(id, sizeof id, "%s-0000-4000-8000-%012d", prefix, n);
    return id;
}

// The totals asserted in the tests are exact and cover whole tables, so a row added to this seed
// changes the expected strings of several tests.
class QuestionnairesTest : public formsmith::testing::FormsmithTest {
protected:
    // Parents go in before what refers to them: questionnaires, then questions, then answers with
    // their clients' answers.
    void SetUp() override {
        FormsmithTest::SetUp();
        Exec(std::string("insert into dbo.xum_anketa_list (id_anketa, dt, name_anketa) values ('") + kOld +
             "', '2026-01-10T10:00:00', N'Качество приёма'), ('" + kNew + "', '2026-03-01T09:00:00', N'Питание')");
        Exec(std::string("insert into dbo.xum_anketa_vopros (id_vopros, id_anketa, pn, text_voprosa) values ('") + kQ1 +
             "', '" + kOld + "', 1, N'Как вас встретили?'), ('" + kQ2 + "', '" + kOld + "', 2, N'Откуда вы узнали о нас?'), ('" +
             kQ3 + "', '" + kNew + "', 1, N'Чем кормите?')");
        // The second argument goes into the answer's key and into its clients' keys, so it must
        // differ for each answer: 1 and 2 here, 11 to 19 in the loop, 30 for the last.
        Answer(kQ1, 1, 1, "Хорошо", 3);
        Answer(kQ1, 2, 2, "Плохо", 0);
        // Answer i gets i clients, except the fourth, which gets none: 45 - 4 = 41 clients'
        // answers. With the 3 and the 1 of the other two questions the table holds 45.
        for (int i = 1; i <= 9; ++i) Answer(kQ2, 10 + i, i, "Ответ " + std::to_string(i), i == 4 ? 0 : i);
        Answer(kQ3, 30, 1, "Сухим кормом", 1);
    }
    // an answer with `clients` clients' answers
    void Answer(const char* question, int n, int pn, const std::string& text, int clients) {
        const std::string id = Id("A3000000", n);
        // The text is pasted into the SQL literal as it stands, so seed texts must not contain an
        // apostrophe.
        Exec("insert into dbo.xum_anketa_otvet (id_otvet, id_vopros, pn, text_otvet) values ('" + id + "', '" + question +
             "', " + std::to_string(pn) + ", N'" + text + "')");
        // Client keys start at n * 100: answer 12 with two clients stores 1200 and 1201. Two
        // answers' ranges stay apart as long as neither has more than 100 clients. With 0 clients
        // the loop writes nothing, which leaves an answer nobody chose.
        for (int c = 0; c < clients; ++c)
            Exec("insert into dbo.xum_anketa_otvet_client (id_client, id_otvet) values ('" + std::to_string(n * 100 + c) +
                 "', '" + id + "')");
    }
    // questions, answers and clients' answers in the database, as "q|a|c"
    std::string Counts() {
        // The counts have no filter by questionnaire, so rows left behind under a deleted parent
        // still show up in them.
        return std::to_string(Count("select count(*) from dbo.xum_anketa_vopros")) + "|" +
               std::to_string(Count("select count(*) from dbo.xum_anketa_otvet")) + "|" +
               std::to_string(Count("select count(*) from dbo.xum_anketa_otvet_client"));
    }
    // Reads one column in the dataset's own order. The loop moves the dataset's real cursor and
    // leaves it at the end, so a test that needs a certain current row has to call Locate
    // afterwards.
    static std::vector<std::string> Values(data::TClientDataSet& ds, const char* field) {
        std::vector<std::string> v;
        for (ds.First(); !ds.Eof(); ds.Next()) v.push_back(ds.FieldByName(field).AsString());
        return v;
    }
};

TEST_F(QuestionnairesTest, TheListMakesAndDeletesQuestionnairesWithWhatHangsOnThem) {
    vcl::TForm host(nullptr);
    // The host form owns the frame, which is why nothing here deletes it.
    auto* list = new Tfr_listAnkets(&host);
    list->SetParent(&host);
    list->SetRemoteServer(&connection);
    list->LoadList();
    // kNew is dated 1 March and kOld 10 January, so the row inserted second has to come out first.
    EXPECT_EQ(Values(list->Rows(), "name_anketa"), (std::vector<std::string>{"Питание", "Качество приёма"}));

    {
        vcl::TDialogScript dialogs;
        // The callback runs while AddAnketa is still waiting for the modal form, so it must be
        // registered before that call. An ASSERT that fails inside it leaves only the callback,
        // not the test.
        dialogs.OnModal("TForm", [](vcl::TCustomForm& form) {
            EXPECT_EQ(form.Caption(), "Редактирование анкеты");
            auto* editor = dynamic_cast<Tfr_NewAnketa*>(form.Components(0));
            ASSERT_TRUE(editor);
            EXPECT_EQ(form.ClientWidth(), 460 + 20) << "the frame's designed size plus 20 by 30";
            EXPECT_EQ(form.ClientHeight(), 270 + 30);
            // The apostrophes check that saving copes with quotes in a name. The SQL check further
            // down has to double them in its literal.
            editor->Row().FieldByName("name_anketa").SetAsString("Опрос о 'записи'");
            vcl::FindAs<vcl::TButton>(*editor, "btSave")->Click();
        });
        list->AddAnketa();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Values(list->Rows(), "name_anketa").front(), "Опрос о 'записи'") << "the newest first";
    // The callback filled in only the name, so a date found here came from the creation of the row
    // itself.
    EXPECT_EQ(Count("select count(*) from dbo.xum_anketa_list where name_anketa = N'Опрос о ''записи''' and dt is not null"),
              1);
    {
        vcl::TDialogScript dialogs; // "Отмена" writes nothing
        dialogs.OnModal("TForm", [](vcl::TCustomForm& form) {
            auto* editor = dynamic_cast<Tfr_NewAnketa*>(form.Components(0));
            ASSERT_TRUE(editor);
            editor->Row().FieldByName("name_anketa").SetAsString("Черновик");
            // The name is typed before cancelling, so there is a pending edit to throw away rather
            // than an untouched row.
            vcl::FindAs<vcl::TButton>(*editor, "btCancel")->Click();
        });
        list->AddAnketa();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // Two seeded questionnaires and the one saved above; the cancelled draft would have made four.
    EXPECT_EQ(Count("select count(*) from dbo.xum_anketa_list"), 3);
    // EditAnketa takes no key and works on the current row, so the cursor has to be placed first.
    ASSERT_TRUE(list->Rows().Locate("name_anketa", "Питание"));
    {
        vcl::TDialogScript dialogs; // an edit of the current questionnaire
        dialogs.OnModal("TForm", [](vcl::TCustomForm& form) {
            auto* editor = dynamic_cast<Tfr_NewAnketa*>(form.Components(0));
            ASSERT_TRUE(editor);
            // Shows that the editor opened on the located row and not on a blank one.
            EXPECT_EQ(editor->Row().FieldByName("name_anketa").AsString(), "Питание");
            editor->Row().FieldByName("discr_anketa").SetAsString("Корма и режим");
            vcl::FindAs<vcl::TButton>(*editor, "btSave")->Click();
        });
        list->EditAnketa();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // This is the fixture's Rows, which joins a row's columns with a bar, and not the frame's
    // dataset. It reads the tables afresh, and the name is still there beside the new description.
    EXPECT_EQ(Rows(std::string("select name_anketa, discr_anketa from dbo.xum_anketa_list where id_anketa = '") + kNew + "'"),
              std::vector<std::string>{"Питание|Корма и режим"});

    ASSERT_TRUE(list->Rows().Locate("name_anketa", "Качество приёма"));
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите удалить анктеу?", vcl::mrNo);
        list->DeleteAnketa();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // The refusal leaves the whole seed: 3 questions, 2 + 9 + 1 = 12 answers and 3 + 41 + 1 = 45
    // clients' answers.
    EXPECT_EQ(Counts(), "3|12|45");
    // Located again, so the second attempt does not depend on where the refused one left the
    // cursor.
    ASSERT_TRUE(list->Rows().Locate("name_anketa", "Качество приёма"));
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите удалить анктеу?", vcl::mrYes);
        list->DeleteAnketa();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Count(std::string("select count(*) from dbo.xum_anketa_list where id_anketa = '") + kOld + "'"), 0);
    EXPECT_EQ(Counts(), "1|1|1") << "the other questionnaire's question, answer and client's answer stay";
    // What remains is kNew and the questionnaire made above, which has no questions and so adds
    // nothing to the totals.
    EXPECT_EQ(list->Rows().RecordCount(), 2);
}

TEST_F(QuestionnairesTest, QuestionsAndAnswers) {
    vcl::TForm host(nullptr);
    auto* props = new Tfr_propAnketa(&host);
    props->SetParent(&host);
    props->SetRemoteServer(&connection);
    // LoadQuestions takes no argument: the key has to be set before it, and the name is what the
    // topic label shows.
    props->AnketaId = kOld;
    props->AnketaName = "Качество приёма";
    props->LoadQuestions();
    EXPECT_EQ(props->lbTopic->Caption(), "Качество приёма");
    EXPECT_EQ(Values(props->Questions(), "text_voprosa"),
              (std::vector<std::string>{"Как вас встретили?", "Откуда вы узнали о нас?"}));
    // Values has just left the cursor at the end. Moving it to the first question must change the
    // question label and refill the answers without another load.
    ASSERT_TRUE(props->Questions().Locate("text_voprosa", "Как вас встретили?"));
    EXPECT_EQ(props->lbQuestion->Caption(), "Как вас встретили?");
    EXPECT_EQ(Values(props->Answers(), "text_otvet"), (std::vector<std::string>{"Хорошо", "Плохо"}));

    // a new answer of the current question, then an edit of it
    {
        vcl::TDialogScript dialogs;
        dialogs.OnModal("TForm", [](vcl::TCustomForm& form) {
            EXPECT_EQ(form.Caption(), "Ответ настройка");
            auto* editor = dynamic_cast<Tfr_newOtvet*>(form.Components(0));
            ASSERT_TRUE(editor);
            editor->Row().FieldByName("text_otvet").SetAsString("Нормально");
            // Position 3 puts the new answer behind the seeded 1 and 2, which the order checked
            // below relies on.
            editor->Row().FieldByName("pn").SetAsInteger(3);
            vcl::FindAs<vcl::TButton>(*editor, "btSave")->Click();
        });
        props->AddAnswer();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Values(props->Answers(), "text_otvet"), (std::vector<std::string>{"Хорошо", "Плохо", "Нормально"}));
    // The editor was given no question key, so this proves that the answer was tied to the current
    // question.
    EXPECT_EQ(Count(std::string("select count(*) from dbo.xum_anketa_otvet where text_otvet = N'Нормально' and id_vopros = '") +
                    kQ1 + "'"),
              1);
    ASSERT_TRUE(props->Answers().Locate("text_otvet", "Плохо"));
    {
        vcl::TDialogScript dialogs;
        dialogs.OnModal("TForm", [](vcl::TCustomForm& form) {
            auto* editor = dynamic_cast<Tfr_newOtvet*>(form.Components(0));
            ASSERT_TRUE(editor);
            editor->Row().FieldByName("text_otvet").SetAsString("Очень плохо");
            vcl::FindAs<vcl::TButton>(*editor, "btSave")->Click();
        });
        props->EditAnswer();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Values(props->Answers(), "text_otvet"), (std::vector<std::string>{"Хорошо", "Очень плохо", "Нормально"}));

    // deleting an answer takes the clients' choices of it
    ASSERT_TRUE(props->Answers().Locate("text_otvet", "Хорошо"));
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите удалить ответ?", vcl::mrYes);
        props->DeleteAnswer();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // One answer added and one removed keep 12; the removed one had 3 clients, so 45 becomes 42.
    EXPECT_EQ(Counts(), "3|12|42");

    // deleting a question takes its answers and the clients' answers to it
    ASSERT_TRUE(props->Questions().Locate("text_voprosa", "Откуда вы узнали о нас?"));
    {
        vcl::TDialogScript dialogs;
        dialogs.Answer("Вы действительно хотите удалить вопрос?", vcl::mrYes);
        props->DeleteQuestion();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    // The question takes its 9 answers and their 41 clients' answers: 12 - 9 = 3 and 42 - 41 = 1.
    // Two of the three answers left belong to kQ1 and one to the other questionnaire.
    EXPECT_EQ(Counts(), "2|3|1");
    EXPECT_EQ(Values(props->Questions(), "text_voprosa"), std::vector<std::string>{"Как вас встретили?"});

    // a new question under this questionnaire
    {
        vcl::TDialogScript dialogs;
        dialogs.OnModal("TForm", [](vcl::TCustomForm& form) {
            EXPECT_EQ(form.Caption(), "Вопрос настройка");
            auto* editor = dynamic_cast<Tfr_newVopros*>(form.Components(0));
            ASSERT_TRUE(editor);
            editor->Row().FieldByName("text_voprosa").SetAsString("Придёте ещё?");
            // Position 2 became free with the question deleted above, so the new one sorts after
            // the first.
            editor->Row().FieldByName("pn").SetAsInteger(2);
            vcl::FindAs<vcl::TButton>(*editor, "btSave")->Click();
        });
        props->AddQuestion();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Values(props->Questions(), "text_voprosa"),
              (std::vector<std::string>{"Как вас встретили?", "Придёте ещё?"}));

    // a change the server rejects (a key taken) is undone without a word and the form still closes
    {
        vcl::TDialogScript dialogs;
        dialogs.OnModal("TForm", [](vcl::TCustomForm& form) {
            auto* editor = dynamic_cast<Tfr_newVopros*>(form.Components(0));
            ASSERT_TRUE(editor);
            // Overwrites the new row's key with that of an existing question, so the insert fails
            // at the server and not in the editor.
            editor->Row().FieldByName("id_vopros").SetAsString(kQ1);
            editor->Row().FieldByName("text_voprosa").SetAsString("Двойник");
            vcl::FindAs<vcl::TButton>(*editor, "btSave")->Click();
            // Checked right after the click, inside the modal form: the result is the same as
            // after a successful save, and no pending change may stay in the row.
            EXPECT_EQ(form.ModalResult(), vcl::mrOk);
            EXPECT_EQ(editor->Row().ChangeCount(), 0);
        });
        props->AddQuestion();
        EXPECT_EQ(dialogs.Problems(), "");
    }
    EXPECT_EQ(Count("select count(*) from dbo.xum_anketa_vopros where text_voprosa = N'Двойник'"), 0);
    EXPECT_EQ(Counts(), "3|3|1");

    // a questionnaire without questions: no answer is added, nothing opens
    props->AnketaId = Id("A1000000", 99);
    // No questionnaire has number 99, so the questions come back empty, and the answers that
    // follow them must be emptied too instead of keeping the previous question's.
    props->LoadQuestions();
    EXPECT_TRUE(props->Answers().IsEmpty());
    // No reply is registered in this script, as the three calls below are expected to return
    // without showing a form or a confirmation.
    vcl::TDialogScript none;
    props->AddAnswer();
    props->EditAnswer();
    props->DeleteQuestion();
    EXPECT_EQ(none.Problems(), "");
    EXPECT_EQ(Counts(), "3|3|1");
}

TEST_F(QuestionnairesTest, TheResultsPie) {
    // the colour list: eight colours, then 255 (the first's red)
    const vcl::TColor expected[] = {vcl::clRed,  vcl::clNavy, vcl::clGreen, vcl::clYellow, vcl::clOlive,
                                    0x00F2C7B7,  0x0080FF80,  0x00004080,   255,           255};
    // Indexes 8 and 9 go past the eight listed colours and must give 255, not wrap round to the
    // second colour or read outside the list.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(AnketaSliceColor(i), expected[i]) << i;

    vcl::TForm host(nullptr);
    auto* results = new Tfr_resultsOfAnketa(&host);
    results->SetParent(&host);
    results->SetRemoteServer(&connection);
    results->AnketaId = kOld;
    results->LoadQuestions();
    ASSERT_TRUE(results->Questions().Locate("text_voprosa", "Откуда вы узнали о нас?"));
    EXPECT_EQ(results->Chart->Title(), "Откуда вы узнали о нас?");
    // The reference is kept across the change of question below, so the frame must refill this
    // same series object and not replace it.
    auto& series = *results->Series;
    ASSERT_EQ(series.Count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(series.Point(i).Label, "Ответ " + std::to_string(i + 1)) << i;
        // Index 3 is the answer seeded without clients. It must keep its slice with the value 0,
        // or the later labels and colours would shift by one.
        EXPECT_EQ(series.Point(i).Y, i == 3 ? 0.0 : i + 1.0) << "a null count is 0: " << i;
    }
    EXPECT_EQ(series.ValueColor(8), static_cast<vcl::TColor>(255));
    // clRed is 255 in the VCL, so the ninth slice looks the same as the first.
    EXPECT_EQ(series.ValueColor(8), series.ValueColor(0));
    EXPECT_EQ(series.ValueColor(7), static_cast<vcl::TColor>(0x00004080));

    ASSERT_TRUE(results->Questions().Locate("text_voprosa", "Как вас встретили?"));
    EXPECT_EQ(results->Chart->Title(), "Как вас встретили?");
    // Nine points must shrink to two, which shows that the old slices are cleared before the new
    // question's are added.
    ASSERT_EQ(series.Count(), 2);
    EXPECT_EQ(series.Point(1).Y, 0.0);
}

TEST_F(QuestionnairesTest, TheScreensFitTheirTextsUnderTheRealFonts) {
    // Declared before the forms so that the real fonts are in force while each of them is built,
    // shown and measured.
    textfit::RealFonts fonts;
    // One generic lambda serves all six frames. Which branch is compiled depends on the methods
    // the frame type has: LoadQuestions, LoadList or, for the editors, plain Load. Being generic
    // matters, since the branches not taken use members that the type lacks.
    auto check = [&](auto* frame, const char* what) {
        // The cast is unchecked, so each caller must create the frame with a TForm as its owner.
        auto& form = *static_cast<vcl::TForm*>(frame->Owner());
        frame->SetRemoteServer(&connection);
        if constexpr (requires { frame->LoadQuestions(); }) {
            frame->AnketaId = kOld;
            frame->LoadQuestions();
        } else if constexpr (requires { frame->LoadList(); }) {
            // In this branch the test itself puts the frame on the form and sizes the form to it,
            // so that captions are measured at the designed size.
            frame->SetParent(&form);
            form.SetClientWidth(frame->Width());
            form.SetClientHeight(frame->Height());
            frame->LoadList();
        } else {
            frame->Mode = 1;
            frame->ParentKey = kOld;
            frame->Load();
        }
        // Shown only after the data is loaded, so the measured captions include texts from the
        // database.
        form.Show();
        const auto report = textfit::CutCaptions(form);
        EXPECT_EQ(textfit::Describe(report.cut), "") << what;
        EXPECT_EQ(textfit::Describe(report.blank), "") << what;
    };
    {
        vcl::TForm form(nullptr);
        check(new Tfr_listAnkets(&form), "list");
    }
    {
        vcl::TForm form(nullptr);
        check(new Tfr_NewAnketa(&form), "questionnaire");
    }
    {
        vcl::TForm form(nullptr);
        check(new Tfr_newVopros(&form), "question");
    }
    {
        vcl::TForm form(nullptr);
        check(new Tfr_newOtvet(&form), "answer");
    }
    {
        vcl::TForm form(nullptr);
        auto* props = new Tfr_propAnketa(&form);
        // The lambda sets only the key, so the name is given here for the topic label to have a
        // real text to measure.
        props->AnketaName = "Качество приёма";
        check(props, "questions and answers");
    }
    {
        vcl::TForm form(nullptr);
        check(new Tfr_resultsOfAnketa(&form), "results");
    }
}

} // namespace
