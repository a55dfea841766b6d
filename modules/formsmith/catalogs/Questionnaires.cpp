/*
 * Runs the questionnaire pages: a grid of questionnaires from which modal forms edit a row, manage
 * its questions and answers, or chart the answers. Rows travel through client datasets opened by a
 * query under a provider name, and edits go back through ApplyUpdates, while deletions run as one
 * SQL batch. Each frame needs its server and its keys set before its load call, because the
 * queries are built from them. After an editor or a confirmed deletion the affected list is read
 * again, so the screen follows the database rather than local changes.
 */
#include "modules/formsmith/catalogs/Questionnaires.h"

#include "modules/formsmith/entry/TMenuOfEditor.h"

#include "common/documents/ProvidedQuery.h"
#include "common/entry/FrameMakers.h"
#include "common/foundation/TmySQL_Work.h"

#include "chart/Chart.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "rtl/DateTime.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/StdCtrls.h"

#include <array>

namespace formsmith {

using common::TmySQL_Work;

namespace {

// A closed or empty dataset, a missing field and a null all give an empty string. Callers rely on
// that: an empty key means there is no current row, and the action is dropped.
std::string Value(const data::TClientDataSet& ds, const char* field) {
    if (!ds.Active() || ds.IsEmpty()) return {};
    const auto* f = ds.FindField(field);
    return !f || f->IsNull() ? std::string() : f->AsString();
}

// The form file must have been read already, since the data source is looked up by name among the
// frame's components. The dataset stays the caller's, so each frame using this detaches it again
// in its destructor.
data::TDataSource* Source(vcl::TComponent& frame, const char* name, data::TClientDataSet& ds) {
    auto* source = vcl::FindAs<vcl::TDataSourceComponent>(frame, name)->SourcePtr();
    source->SetDataSet(&ds);
    return source;
}

void Bind(vcl::TComponent& frame, const char* button, std::function<void()> action) {
    vcl::FindAs<vcl::TButton>(frame, button)->OnClick = [action = std::move(action)](vcl::TObject*) { action(); };
}

// The frame fills a form of its size plus 20 by 30.
void Place(vcl::TForm& form, vcl::TFrame& frame) {
    // The size is taken while the frame still has its designed dimensions; after alClient it would
    // follow the form. A frame of 400 by 300 gives a client area of 420 by 330.
    frame.SetParent(&form);
    form.SetClientWidth(frame.Width() + 20);
    form.SetClientHeight(frame.Height() + 30);
    frame.SetAlign(vcl::alClient);
}

// A row editor in its modal form; true when it closed with OK.
template <class Editor>
bool RunRowEditor(vcl::TComponent* owner, remote::TCustomRemoteServer* server, int mode, const std::string& key,
                  const std::string& parentKey = {}) {
    // The form lives on the stack and owns the editor, so both are gone on return and nothing may
    // keep a pointer to the editor. Mode and both keys must be in place before Load, which chooses
    // its query by them. The callers here ignore the result and reload in either case.
    vcl::TForm form(owner);
    auto* editor = new Editor(&form);
    editor->SetRemoteServer(server);
    editor->Mode = mode;
    editor->Key = key;
    editor->ParentKey = parentKey;
    editor->Load();
    return form.ShowModal() == vcl::mrOk;
}

// Deletes what the batch names (the row and what hangs on it) in one batch, the key as a literal.
void DeleteWith(TmySQL_Work& work, const std::string& key, std::initializer_list<std::string> statements) {
    // With key K the batch reads declare @id, set @id to K quoted, then the given statements one
    // per line. They run in the order given, so callers list dependent rows first and the row
    // itself last, and each statement can use @id.
    std::string batch = TmySQL_Work::Lines({"declare @id uniqueidentifier;", "set @id=" + TmySQL_Work::Quoted(key) + ";"});
    for (const std::string& statement : statements) batch += "\r\n" + statement;
    common::ExecProvided(work, "clgnidf11", batch);
}

// Left open at the equals sign: the caller appends the quoted questionnaire key and the order. The
// question editor and the results form share it.
const std::string kQuestionsOf = "select * from dbo.xum_anketa_vopros where id_anketa=";

} // namespace

vcl::TColor AnketaSliceColor(int index) {
    static const std::array<const char*, 8> kColours{"clred",     "clNavy",    "clGreen",   "clYellow",
                                                     "clOlive",   "$00F2C7B7", "$0080FF80", "$00004080"};
    // Index 0 gives clred and 7 gives $00004080; 8 and above, and negative numbers as well, give
    // 255. That is the value of the VCL's red, so a ninth slice looks like the first.
    if (index < 0 || index >= static_cast<int>(kColours.size())) return static_cast<vcl::TColor>(255);
    return vcl::StringToColor(kColours[static_cast<size_t>(index)]);
}

// ---- a row's editor

TAnketaRowEditor::TAnketaRowEditor(vcl::TComponent* owner, const Table& table)
    : vcl::TFrame(owner), table_(table), row_(std::make_unique<data::TClientDataSet>()) {
    // The components come from the form file, so this must precede the lookups of dsEdit and the
    // two buttons.
    vcl::ReadFormFile(*this, table.formFile);
    work_ = new TmySQL_Work(this);
    source_ = Source(*this, "dsEdit", *row_);
    Bind(*this, "btSave", [this] { Save(); });
    Bind(*this, "btCancel", [this] { Cancel(); });
    // The form is dressed only when the owner is one; under another owner the editor stays a plain
    // frame.
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetBorderStyle(vcl::bsToolWindow);
        Place(*form, *this);
        form->SetCaption(table.caption);
        form->SetPosition(vcl::poMainFormCenter);
    }
}

TAnketaRowEditor::~TAnketaRowEditor() {
    // row_ is a member and is destroyed before the base frame with its components, so the source
    // must let go of it first.
    source_->SetDataSet(nullptr);
}

void TAnketaRowEditor::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

// Mode 1 prepares an insert; every other mode opens the row named by Key. The table and key names
// come from table_, which is how the three editors share this code.
void TAnketaRowEditor::Load() {
    row_->Close();
    const std::string table = std::string("dbo.") + table_.table;
    if (Mode == 1) {
        // The new key is made by the server and kept in Key, so it is known before the row is
        // saved.
        data::TClientDataSet id;
        common::OpenProvided(*work_, id, "clgnidf", "select newid()");
        Key = id.Fields()[0].AsString();
        // One existing row is read only to give the dataset its columns; the insert that follows
        // is a separate record and leaves that row unchanged.
        common::OpenProvided(*work_, *row_, table_.provider, "select top 1 * from " + table);
        row_->Insert();
        row_->FieldByName(table_.key).SetAsString(Key);
        if (table_.parentKey) row_->FieldByName(table_.parentKey).SetAsString(ParentKey);
        // Comes after the keys are written, so a derived editor adds its own values to a row that
        // already has them.
        Fill(*row_);
    } else {
        common::OpenProvided(*work_, *row_, table_.provider,
                             "select * from " + table + " where " + table_.key + "=" + TmySQL_Work::Quoted(Key));
        // When no row has this key any more, the dataset stays open and empty and no edit is
        // begun.
        if (!row_->IsEmpty()) row_->Edit();
    }
}

void TAnketaRowEditor::Save() {
    if (row_->Active()) {
        // Typed values still sit in the edit buffer; Post moves them to the change log, the only
        // thing ApplyUpdates sends.
        if (row_->State() == data::TDataSetState::dsInsert || row_->State() == data::TDataSetState::dsEdit)
            row_->Post();
        row_->OnReconcileError = [](data::TClientDataSet&, data::EReconcileError&, data::TUpdateKind,
                                    data::TReconcileAction& action) { action = data::TReconcileAction::raCancel; };
        // The argument 0 tolerates no errors and the result is the number met. Anything above zero
        // discards the pending changes, so the dataset keeps nothing unsent.
        if (row_->ApplyUpdates(0) > 0) row_->CancelUpdates();
    }
    Close(vcl::mrOk);
}

void TAnketaRowEditor::Cancel() {
    if (row_->Active() &&
        (row_->State() == data::TDataSetState::dsInsert || row_->State() == data::TDataSetState::dsEdit))
        row_->Cancel();
    Close(vcl::mrCancel);
}

void TAnketaRowEditor::Close(int result) {
    // Setting the modal result is what ends ShowModal in RunRowEditor. With an owner that is not a
    // form nothing happens.
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) form->SetModalResult(result);
}

// The parent key is nullptr because a questionnaire is the top level, so Load skips the parent
// column.
Tfr_NewAnketa::Tfr_NewAnketa(vcl::TComponent* owner)
    : TAnketaRowEditor(owner, {"Tfr_NewAnketa.vfm", "Редактирование анкеты", "xum_anketa_list", "id_anketa", nullptr,
                               "clavnewAnket"}) {}

void Tfr_NewAnketa::Fill(data::TClientDataSet& row) {
    // The list is ordered by dt descending, so the current time puts a new questionnaire at the
    // top. It is set only for a new row, and an edit keeps the stored date.
    row.FieldByName("dt").SetAsDateTime(rtl::Now());
}

// A new question gets the questionnaire's key in id_anketa. On an edit the parent key is not
// passed and the column is left as read.
Tfr_newVopros::Tfr_newVopros(vcl::TComponent* owner)
    : TAnketaRowEditor(owner, {"Tfr_newVopros.vfm", "Вопрос настройка", "xum_anketa_vopros", "id_vopros", "id_anketa",
                               "clEdVopros"}) {}

// Works as the question editor does, one level lower: the parent written to a new answer is its
// question.
Tfr_newOtvet::Tfr_newOtvet(vcl::TComponent* owner)
    : TAnketaRowEditor(owner, {"Tfr_newOtvet.vfm", "Ответ настройка", "xum_anketa_otvet", "id_otvet", "id_vopros",
                               "clEdOtvet"}) {}

// ---- questions and answers

Tfr_propAnketa::Tfr_propAnketa(vcl::TComponent* owner)
    : vcl::TFrame(owner), questions_(std::make_unique<data::TClientDataSet>()),
      answers_(std::make_unique<data::TClientDataSet>()) {
    vcl::ReadFormFile(*this, "Tfr_propAnketa.vfm");
    work_ = new TmySQL_Work(this);
    lbTopic = vcl::FindAs<vcl::TLabel>(*this, "lbTopic");
    lbQuestion = vcl::FindAs<vcl::TLabel>(*this, "lbQuestion");
    questionsSource_ = Source(*this, "dsQuestions", *questions_);
    answersSource_ = Source(*this, "dsAnswers", *answers_);
    // Moving to another question reloads the answers, so the lower list follows the upper one
    // without a call from the buttons.
    questions_->AfterScroll = [this](data::TDataSet&) { LoadAnswers(); };
    Bind(*this, "btAddQuestion", [this] { AddQuestion(); });
    Bind(*this, "btEditQuestion", [this] { EditQuestion(); });
    Bind(*this, "btDeleteQuestion", [this] { DeleteQuestion(); });
    Bind(*this, "btAddAnswer", [this] { AddAnswer(); });
    Bind(*this, "btEditAnswer", [this] { EditAnswer(); });
    Bind(*this, "btDeleteAnswer", [this] { DeleteAnswer(); });
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        form->SetBorderStyle(vcl::bsToolWindow);
        Place(*form, *this);
        form->SetCaption("Настройка анкеты");
        form->SetPosition(vcl::poMainFormCenter);
    }
}

Tfr_propAnketa::~Tfr_propAnketa() {
    // Members are destroyed in reverse order, answers_ before questions_. A scroll raised while
    // questions_ goes down would make LoadAnswers use a dead dataset, so the handler is removed
    // first.
    questions_->AfterScroll = nullptr;
    questionsSource_->SetDataSet(nullptr);
    answersSource_->SetDataSet(nullptr);
}

void Tfr_propAnketa::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

std::string Tfr_propAnketa::CurrentQuestion() const {
    return Value(*questions_, "id_vopros");
}

std::string Tfr_propAnketa::CurrentAnswer() const {
    return Value(*answers_, "id_otvet");
}

// AnketaId and AnketaName must be set beforehand. Questions come in the order of their pn column.
void Tfr_propAnketa::LoadQuestions() {
    lbTopic->SetCaption(AnketaName);
    questions_->Close();
    common::OpenProvided(*work_, *questions_, "clAnkVopros",
                         kQuestionsOf + TmySQL_Work::Quoted(AnketaId) + " order by pn");
}

void Tfr_propAnketa::LoadAnswers() {
    // Closing comes before the key check, so when there is no current question the previous
    // question's answers do not stay on screen.
    answers_->Close();
    lbQuestion->SetCaption(Value(*questions_, "text_voprosa"));
    const std::string question = CurrentQuestion();
    if (question.empty()) return;
    common::OpenProvided(*work_, *answers_, "clListOtv",
                         "select * from dbo.xum_anketa_otvet where id_vopros=" + TmySQL_Work::Quoted(question) +
                             " order by pn");
}

void Tfr_propAnketa::AddQuestion() {
    // The key is left empty because Load obtains one in mode 1; the questionnaire's key goes in as
    // the parent.
    RunRowEditor<Tfr_newVopros>(this, server_, 1, {}, AnketaId);
    LoadQuestions();
}

void Tfr_propAnketa::EditQuestion() {
    const std::string question = CurrentQuestion();
    if (question.empty()) return;
    RunRowEditor<Tfr_newVopros>(this, server_, 2, question);
    LoadQuestions();
}

void Tfr_propAnketa::DeleteQuestion() {
    const std::string question = CurrentQuestion();
    if (question.empty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить вопрос?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    // The clients' answers carry only id_otvet and are found through the answers table, so they
    // must go while the question's answers still exist. The question itself goes last.
    DeleteWith(*work_, question,
               {"delete from dbo.xum_anketa_otvet_client where id_otvet in "
                "(select id_otvet from dbo.xum_anketa_otvet where id_vopros=@id);",
                "delete from dbo.xum_anketa_otvet where id_vopros=@id;",
                "delete from dbo.xum_anketa_vopros where id_vopros=@id;"});
    LoadQuestions();
}

void Tfr_propAnketa::AddAnswer() {
    const std::string question = CurrentQuestion();
    if (question.empty()) return;
    RunRowEditor<Tfr_newOtvet>(this, server_, 1, {}, question);
    // Only the answers are read again; the question list is unchanged and keeps its current row.
    LoadAnswers();
}

void Tfr_propAnketa::EditAnswer() {
    const std::string answer = CurrentAnswer();
    // Both keys are required, so an answer is edited only while its question is current.
    if (CurrentQuestion().empty() || answer.empty()) return;
    RunRowEditor<Tfr_newOtvet>(this, server_, 2, answer);
    LoadAnswers();
}

void Tfr_propAnketa::DeleteAnswer() {
    const std::string answer = CurrentAnswer();
    if (CurrentQuestion().empty() || answer.empty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить ответ?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    // The clients' choices refer to the answer by id_otvet and are removed ahead of it.
    DeleteWith(*work_, answer,
               {"delete from dbo.xum_anketa_otvet_client where id_otvet=@id;",
                "delete from dbo.xum_anketa_otvet where id_otvet=@id;"});
    LoadAnswers();
}

// ---- results

Tfr_resultsOfAnketa::Tfr_resultsOfAnketa(vcl::TComponent* owner)
    : vcl::TFrame(owner), questions_(std::make_unique<data::TClientDataSet>()) {
    vcl::ReadFormFile(*this, "Tfr_resultsOfAnketa.vfm");
    work_ = new TmySQL_Work(this);
    Chart = vcl::FindAs<chart::TChart>(*this, "Chart");
    Series = Chart->AddSeries(chart::TSeriesKind::Pie);
    Series->SetShowMarks(true);
    // Each slice is marked with its answer's text and its percentage; the percentages are worked
    // out by the chart from the plain counts added in ShowQuestion.
    Series->SetMarksStyle(chart::smsLabelPercent);
    questionsSource_ = Source(*this, "dsQuestions", *questions_);
    questions_->AfterScroll = [this](data::TDataSet&) { ShowQuestion(); };
    if (auto* form = dynamic_cast<vcl::TForm*>(owner)) {
        Place(*form, *this);
        form->SetPosition(vcl::poMainFormCenter);
    }
}

Tfr_resultsOfAnketa::~Tfr_resultsOfAnketa() {
    // The handler uses the chart and the query object, so it is taken off before teardown begins.
    questions_->AfterScroll = nullptr;
    questionsSource_->SetDataSet(nullptr);
}

void Tfr_resultsOfAnketa::SetRemoteServer(remote::TCustomRemoteServer* server) {
    work_->SetRemoteServer(server);
}

void Tfr_resultsOfAnketa::LoadQuestions() {
    questions_->Close();
    common::OpenProvided(*work_, *questions_, "clAnkVopros",
                         kQuestionsOf + TmySQL_Work::Quoted(AnketaId) + " order by pn");
}

void Tfr_resultsOfAnketa::ShowQuestion() {
    Chart->SetTitle(Value(*questions_, "text_voprosa"));
    // Cleared before the key check, so a missing question leaves an empty pie and not the slices
    // of the previous one.
    Series->Clear();
    const std::string question = Value(*questions_, "id_vopros");
    if (question.empty()) return;
    data::TClientDataSet counts;
    common::OpenProvided(*work_, counts, "clkofogo",
                         "SELECT * FROM dbo.fn_tab_Data_for_Char_AnketaVopros(" + TmySQL_Work::Quoted(question) + ")");
    int i = 0;
    // The row number picks the colour, so colours follow the order in which the function returns
    // its rows. Counts of 3 and null, for example, give a slice of 3 in clred and one of 0 in
    // clNavy.
    for (counts.First(); !counts.Eof(); counts.Next(), ++i) {
        const auto& count = counts.FieldByName("CNT");
        Series->Add(count.IsNull() ? 0.0 : count.AsFloat(), counts.FieldByName("text_otvet").AsString(),
                    AnketaSliceColor(i));
    }
}

// ---- the list

Tfr_listAnkets::Tfr_listAnkets(vcl::TComponent* owner)
    : vcl::TFrame(owner), rows_(std::make_unique<data::TClientDataSet>()) {
    vcl::ReadFormFile(*this, "Tfr_listAnkets.vfm");
    work_ = new TmySQL_Work(this);
    Grid = vcl::FindAs<vcl::TDBGridEh>(*this, "Grid");
    // The flag is added to the options from the form file, which stay as they are; it turns on the
    // grid's search by typing.
    Grid->SetOptionsEh(Grid->OptionsEh() | vcl::dghIncSearch);
    source_ = Source(*this, "dsList", *rows_);
    Bind(*this, "btAdd", [this] { AddAnketa(); });
    Bind(*this, "btEdit", [this] { EditAnketa(); });
    Bind(*this, "btDelete", [this] { DeleteAnketa(); });
    Bind(*this, "btProps", [this] { OpenProps(); });
    Bind(*this, "btResults", [this] { OpenResults(); });
}

Tfr_listAnkets::~Tfr_listAnkets() {
    source_->SetDataSet(nullptr);
}

void Tfr_listAnkets::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

std::string Tfr_listAnkets::Current(const char* field) const {
    return Value(*rows_, field);
}

void Tfr_listAnkets::LoadList() {
    rows_->Close();
    common::OpenProvided(*work_, *rows_, "clListAllAnkets", "select * from dbo.xum_anketa_list order by dt desc");
}

// Reads the list again even after Cancel, which costs one query and also shows changes made by
// others.
void Tfr_listAnkets::RunEditor(int mode, const std::string& key) {
    RunRowEditor<Tfr_NewAnketa>(this, server_, mode, key);
    LoadList();
}

void Tfr_listAnkets::AddAnketa() {
    RunEditor(1, {});
}

void Tfr_listAnkets::EditAnketa() {
    const std::string key = Current("id_anketa");
    if (!key.empty()) RunEditor(2, key);
}

void Tfr_listAnkets::DeleteAnketa() {
    const std::string key = Current("id_anketa");
    if (key.empty()) return;
    if (vcl::MessageDlg("Вы действительно хотите удалить анктеу?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return;
    // Works from the bottom up: clients' answers, answers, questions, then the questionnaire. Each
    // subquery needs rows that a later statement deletes, so the order cannot be changed.
    DeleteWith(*work_, key,
               {"delete from dbo.xum_anketa_otvet_client where id_otvet in (select o.id_otvet from dbo.xum_anketa_otvet o "
                "join dbo.xum_anketa_vopros v on v.id_vopros=o.id_vopros where v.id_anketa=@id);",
                "delete from dbo.xum_anketa_otvet where id_vopros in "
                "(select id_vopros from dbo.xum_anketa_vopros where id_anketa=@id);",
                "delete from dbo.xum_anketa_vopros where id_anketa=@id;",
                "delete from dbo.xum_anketa_list where id_anketa=@id;"});
    LoadList();
}

void Tfr_listAnkets::OpenProps() {
    const std::string key = Current("id_anketa");
    if (key.empty()) return;
    vcl::TForm form(this);
    auto* props = new Tfr_propAnketa(&form);
    props->SetRemoteServer(server_);
    // The key and the name are both read by LoadQuestions and so are set first. The list is not
    // reloaded afterwards, since this form edits only questions and answers.
    props->AnketaId = key;
    props->AnketaName = Current("name_anketa");
    props->LoadQuestions();
    form.ShowModal();
}

void Tfr_listAnkets::OpenResults() {
    const std::string key = Current("id_anketa");
    if (key.empty()) return;
    vcl::TForm form(this);
    // The results frame sets only the form's size and position, so the caption is given here.
    form.SetCaption(Current("name_anketa"));
    auto* results = new Tfr_resultsOfAnketa(&form);
    results->SetRemoteServer(server_);
    results->AnketaId = key;
    results->LoadQuestions();
    form.ShowModal();
}

void RegisterQuestionnairePages() {
    // The maker runs for each page opened. The parent owns the page, and the server is set before
    // LoadList because the query goes through it.
    common::RegisterFrameMaker(kEditorMenuFamily, "121003", [](vcl::TWinControl& parent, const common::TFrameContext& c) {
        auto* page = new Tfr_listAnkets(&parent);
        page->SetParent(&parent);
        page->SetAlign(vcl::alClient);
        page->SetRemoteServer(c.Server);
        page->LoadList();
        return page;
    });
}

} // namespace formsmith
