// The card window's questionnaire panel "Анкетирование": the owner's answers to a chosen questionnaire.
// "Анкеты" shows or hides the panel (the choice of a questionnaire first while none is chosen); "ОК" or a
// double click in the list (only while the choice shows) takes the current questionnaire and loads its
// questions; the answer variants follow the current question; a double click on a variant records it
// and refreshes the questions and the variants, the client's given answers in light green.

#include "modules/clientcards/card/TnewMorda.h"

#include "modules/clientcards/card/CardFrameKit.h"
#include "modules/clientcards/card/CardSql.h"
#include "modules/clientcards/card/TmkUniversalPanel.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "vcl/DBCtrls.h"
#include "vcl/DBGridEh.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

using common::TmySQL_Work;

// Looks the column up with FindField, so a missing column counts as false, just like a closed set,
// an empty set or a null. That suits AnswerColour, which runs while the grid is drawing.
bool FieldIsTrue(const data::TClientDataSet& ds, const char* name) {
    if (!ds.Active() || ds.IsEmpty()) return false;
    const auto* f = ds.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

} // namespace

void TnewMorda::CreateQuestionnaireParts() {
    // The order of this list fixes the indexes used below: 0 questionnaires, 1 questions, 2
    // answers. The vectors own the sets and sources while the members only point to them. Both
    // vectors must be empty on entry, so this runs once per window.
    for (auto* set : {&clListActiveAncets, &clListVoprosovv, &clListOtvetovv}) {
        questionnaireSets_.push_back(std::make_unique<data::TClientDataSet>());
        *set = questionnaireSets_.back().get();
        questionnaireSources_.push_back(std::make_unique<data::TDataSource>(*set));
    }
    auto* anketsSource = questionnaireSources_[0].get();
    auto* questionsSource = questionnaireSources_[1].get();
    auto* answersSource = questionnaireSources_[2].get();

    using vcl::FindAs;
    // The controls are found by name, so renaming one in the form needs the same change here.
    rzInformer_Ankets = FindAs<TmkUniversalPanel>(*this, "rzInformer_Ankets");
    rzInformer_Ankets->BringToFront();
    RzLabel12 = FindAs<vcl::TRzLabel>(*this, "RzLabel12");
    DBGridEh1 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    DBGridEh1->SetDataSource(questionsSource);
    cxDBTextEdit1 = FindAs<vcl::TDBMemo>(*this, "cxDBTextEdit1");
    cxDBTextEdit1->SetDataSource(questionsSource);
    DBGridEh2 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh2");
    DBGridEh2->SetDataSource(answersSource);
    DBGridEh2->OnGetCellParams = [this](vcl::TObject*, vcl::TColumnEh*, vcl::TFont&, vcl::TColor& background,
                                        vcl::TGridDrawState) { background = AnswerColour(background); };
    // the answers follow the current question
    clListVoprosovv->AfterScroll = [this](data::TDataSet&) { cxDBTextEdit1PropertiesChange(); };
    // A refresh that stays on the same question need not count as a scroll, so it gets its own
    // handler; DBGridEh2DblClick relies on it to renew the answers.
    clListVoprosovv->AfterRefresh = [this](data::TDataSet&) { cxDBTextEdit1PropertiesChange(); };
    pnAnketChoice = FindAs<vcl::TRzPanel>(*this, "pnAnketChoice");
    DBGridEh3 = FindAs<vcl::TDBGridEh>(*this, "DBGridEh3");
    DBGridEh3->SetDataSource(anketsSource);
    RzButton1 = FindAs<vcl::TRzButton>(*this, "RzButton1");
    RzButton2 = FindAs<vcl::TRzButton>(*this, "RzButton2");
    rzInformer_Ankets->Dock(*FindAs<vcl::TPanel>(*this, "pnAnkets"));
    rzInformer_Ankets->SetTop(50);

    rzBtnAnkets->OnClick = [this](vcl::TObject* s) { RzToolButton10Click(s); };
}

void TnewMorda::RzToolButton10Click(vcl::TObject*) {
    if (rzInformer_Ankets->Visible()) {
        rzInformer_Ankets->SetVisible(false);
        return;
    }
    // IdAnketa survives hiding the panel, so a chosen questionnaire comes back with its questions.
    // The list is loaded only while nothing is chosen.
    if (IdAnketa.empty()) LoadQuestionnaires();
    rzInformer_Ankets->SetVisible(true);
    rzInformer_Ankets->BringToFront();
}

void TnewMorda::LoadQuestionnaires() {
    kit::BindOn(*clListActiveAncets, server_, "clListActiveAncets", "SELECT * FROM dbo.xum_anketa_list order by dt desc");
    clListActiveAncets->Open();
    clListActiveAncets->SetReadOnly(true);
    // The choice is shown after the list has opened, so a failed load does not bring up an empty
    // choice.
    pnAnketChoice->SetVisible(true);
}

void TnewMorda::RzButton1Click(vcl::TObject*) {
    // The double click in the list also ends up here, hence the check that the choice is showing.
    // With no current row the earlier questionnaire stays in force.
    if (!pnAnketChoice->Visible()) return;
    if (!clListActiveAncets->Active() || clListActiveAncets->IsEmpty()) return;
    // LoadQuestions builds its query from IdAnketa, so the id is stored first.
    IdAnketa = clListActiveAncets->FieldByName("id_anketa").AsString();
    pnAnketChoice->SetVisible(false);
    LoadQuestions();
}

void TnewMorda::DBGridEh3DblClick(vcl::TObject* Sender) { RzButton1Click(Sender); }

// Closing the choice leaves IdAnketa alone: the earlier questionnaire stays, or, if there was
// none, the next showing of the panel loads the list again.
void TnewMorda::RzButton2Click(vcl::TObject*) { pnAnketChoice->SetVisible(false); }

// Brings the choice back without reading the list again; the current questions remain until
// another questionnaire is confirmed.
void TnewMorda::RzLabel12Click(vcl::TObject*) { pnAnketChoice->SetVisible(true); }

void TnewMorda::LoadQuestions() {
    kit::BindOn(*clListVoprosovv, server_, "clListVoprosovv",
                "select * from dbo.xum_anketa_vopros  where id_anketa=" + Q(IdAnketa));
    // Opening the set places it on the first question and fires AfterScroll, which loads that
    // question's answers.
    clListVoprosovv->Open();
    clListVoprosovv->SetReadOnly(true);
}

void TnewMorda::cxDBTextEdit1PropertiesChange(vcl::TObject*) {
    // Closed before the checks, so that the previous question's answers disappear even when there
    // is no current question.
    clListOtvetovv->Close();
    if (!clListVoprosovv->Active() || clListVoprosovv->IsEmpty()) return;
    const auto& question = clListVoprosovv->FieldByName("id_vopros");
    if (question.IsNull()) return;
    // The server works out hv for each variant: whether this client has given that answer.
    // AnswerColour reads it to paint the row.
    kit::BindOn(*clListOtvetovv, server_, "clListOtvetovv",
                "select *, dbo.fn_haveOtvetUseraInAnketa(" + Q(IdClient) +
                    ", id_otvet) as hv  from dbo.xum_anketa_otvet where id_vopros=" + Q(question.AsString()));
    clListOtvetovv->Open();
    clListOtvetovv->SetReadOnly(true);
}

void TnewMorda::DBGridEh2DblClick(vcl::TObject*) {
    if (!clListOtvetovv->Active() || clListOtvetovv->IsEmpty()) return;
    const auto& answer = clListOtvetovv->FieldByName("id_otvet");
    if (answer.IsNull()) return;
    data::TClientDataSet ds;
    // The command text takes the answer's id now, because the refresh below closes and reopens the
    // set that `answer` belongs to.
    kit::BindOn(ds, server_, "clLopAsh", "EXEC dbo.pr_insert_otvet_in_anketa  " + Q(IdClient) + "," + Q(answer.AsString()));
    ds.Execute();
    // the questions again (their counts) on the same question; the answers follow it (AfterRefresh)
    clListVoprosovv->Refresh();
}

// While the grid draws, its set stands on the row being painted, so hv belongs to that row and not
// to the selected one. Other rows keep the colour passed in.
vcl::TColor TnewMorda::AnswerColour(vcl::TColor normal) const {
    return FieldIsTrue(*clListOtvetovv, "hv") ? kGivenAnswer : normal;
}

} // namespace clientcards
