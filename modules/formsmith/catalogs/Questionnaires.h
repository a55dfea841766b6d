#pragma once
// The questionnaires (menu page 121003): the list Tfr_listAnkets, newest first; a questionnaire edited in
// Tfr_NewAnketa, its questions and their answers in Tfr_propAnketa (each edited in Tfr_newVopros and
// Tfr_newOtvet), and the answers' counts of a question as a pie in Tfr_resultsOfAnketa. Deleting a
// questionnaire takes its questions, their answers and the answers clients gave; deleting a question
// takes its answers and the clients' answers to it; deleting an answer takes the clients' choices of it.
// The editors are frames in modal forms of their size plus 20 by 30, centred, tool windows.

#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <memory>
#include <string>

namespace chart {
class TChart;
class TChartSeries;
} // namespace chart
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TDBGridEh;
class TLabel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

// The colour of a pie's slice by its number from 0: eight colours, then 255 for every later one.
vcl::TColor AnketaSliceColor(int index);

// One row's editor in a modal form: mode 1 makes a new row under a new key (with its parent's key when it
// has one), mode 2 opens the row of the key. Save posts, applies (a rejected change is undone without a
// word) and closes OK; Cancel drops the pending change and closes Cancel.
class TAnketaRowEditor : public vcl::TFrame {
public:
    struct Table {
        const char* formFile;
        const char* caption;
        const char* table;
        const char* key;
        const char* parentKey; // nullptr: none
        const char* provider;
    };
    TAnketaRowEditor(vcl::TComponent* owner, const Table& table);
    ~TAnketaRowEditor() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    int Mode = 1;
    std::string Key, ParentKey;
    void Load();
    void Save();
    void Cancel();
    data::TClientDataSet& Row() { return *row_; }

protected:
    // a new row's own values
    virtual void Fill(data::TClientDataSet&) {}

private:
    void Close(int result);
    Table table_;
    common::TmySQL_Work* work_ = nullptr;
    std::unique_ptr<data::TClientDataSet> row_;
    data::TDataSource* source_ = nullptr;
};

class Tfr_NewAnketa : public TAnketaRowEditor {
public:
    explicit Tfr_NewAnketa(vcl::TComponent* owner);

protected:
    void Fill(data::TClientDataSet& row) override;
};

class Tfr_newVopros : public TAnketaRowEditor {
public:
    explicit Tfr_newVopros(vcl::TComponent* owner);
};

class Tfr_newOtvet : public TAnketaRowEditor {
public:
    explicit Tfr_newOtvet(vcl::TComponent* owner);
};

class Tfr_propAnketa : public vcl::TFrame {
public:
    explicit Tfr_propAnketa(vcl::TComponent* owner);
    ~Tfr_propAnketa() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string AnketaId, AnketaName;
    void LoadQuestions();
    // the current question's answers (none when it has no key)
    void LoadAnswers();
    void AddQuestion();
    void EditQuestion();
    void DeleteQuestion();
    void AddAnswer();
    void EditAnswer();
    void DeleteAnswer();
    data::TClientDataSet& Questions() { return *questions_; }
    data::TClientDataSet& Answers() { return *answers_; }
    vcl::TLabel* lbTopic = nullptr;
    vcl::TLabel* lbQuestion = nullptr;

private:
    std::string CurrentQuestion() const;
    std::string CurrentAnswer() const;
    common::TmySQL_Work* work_ = nullptr;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<data::TClientDataSet> questions_, answers_;
    data::TDataSource *questionsSource_ = nullptr, *answersSource_ = nullptr;
};

class Tfr_resultsOfAnketa : public vcl::TFrame {
public:
    explicit Tfr_resultsOfAnketa(vcl::TComponent* owner);
    ~Tfr_resultsOfAnketa() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    std::string AnketaId;
    void LoadQuestions();
    // the chart of the current question
    void ShowQuestion();
    data::TClientDataSet& Questions() { return *questions_; }
    chart::TChart* Chart = nullptr;
    chart::TChartSeries* Series = nullptr;

private:
    common::TmySQL_Work* work_ = nullptr;
    std::unique_ptr<data::TClientDataSet> questions_;
    data::TDataSource* questionsSource_ = nullptr;
};

class Tfr_listAnkets : public vcl::TFrame {
public:
    explicit Tfr_listAnkets(vcl::TComponent* owner);
    ~Tfr_listAnkets() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void LoadList();
    void AddAnketa();
    void EditAnketa();
    void DeleteAnketa();
    void OpenProps();
    void OpenResults();
    data::TClientDataSet& Rows() { return *rows_; }
    vcl::TDBGridEh* Grid = nullptr;

private:
    std::string Current(const char* field) const;
    void RunEditor(int mode, const std::string& key);
    common::TmySQL_Work* work_ = nullptr;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<data::TClientDataSet> rows_;
    data::TDataSource* source_ = nullptr;
};

void RegisterQuestionnairePages();

} // namespace formsmith
