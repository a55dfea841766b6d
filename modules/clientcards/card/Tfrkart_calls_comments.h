#pragma once
// Tfrkart_calls_comments: the comments call-centre operators left about the client (the card's panel
// "История общения call-операторов"): the list, newest first, and an editor for a new or the current
// comment ("Сохранить" writes the row through the table's row procedures; a refused write is shown in the
// worker's error question, the list refreshed) and "Удалить" after a question, disabled by the element
// right {3C0F41C5-399D-4771-98BC-76AF7EE16821}. A new comment is stamped with the current clinic and the
// author's doctor id found by the login there.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TEdit;
class TMemo;
class TRzButton;
class TRzPanel;
class TRzToolbar;
class TRzToolButton;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace clientcards {

class Tfrkart_calls_comments : public vcl::TFrame {
public:
    static constexpr const char* kDeleteElement = "{3C0F41C5-399D-4771-98BC-76AF7EE16821}";

    explicit Tfrkart_calls_comments(vcl::TComponent* owner);
    ~Tfrkart_calls_comments() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    common::TmySQL_Work& SqlWork() { return *work_; }
    std::string ClientClinic;  // the client's clinic
    std::string ClientId;
    std::string CurrentClinic; // where the comment is made
    std::string Login;
    data::TClientDataSet& Comments() { return *list_; } // clTabListQv
    data::TClientDataSet& Row() { return *row_; }       // clInsCallRecQuer

    vcl::TRzToolbar* RzToolbar1;
    vcl::TRzToolButton* RzToolButton1; // "Новый"
    vcl::TRzToolButton* RzToolButton2; // "Редактировать"
    vcl::TRzToolButton* RzToolButton3; // "Удалить"
    vcl::TDBGridEh* DBGridEh1;
    vcl::TRzPanel* pnEditor;
    vcl::TEdit* edTema;  // "Тема ответа"
    vcl::TMemo* mmText;  // "Текст ответа"
    vcl::TRzButton* RzButton1; // "Сохранить"
    vcl::TRzButton* RzButton2; // "Отмена"

    void LoadComments();
    // 1 a new comment, 2 the current one (none: the editor is hidden again).
    void BeginEdit(int mode);
    void ShowEditor();
    void HideEditor();
    void RzButton1Click(vcl::TObject* Sender = nullptr);
    void RzToolButton3Click(vcl::TObject* Sender = nullptr);

private:
    void Edit(int mode);
    std::unique_ptr<data::TClientDataSet> list_, row_;
    std::unique_ptr<data::TDataSource> source_;
    common::TmySQL_Work* work_;
};

} // namespace clientcards
