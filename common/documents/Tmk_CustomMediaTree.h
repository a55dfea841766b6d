#pragma once
// The input assistant of the documents' memos: a pop-up panel listing the comment templates of one
// memo field of a document kind (cfg_hh_doc_usercomments). A double click on a template appends its
// text to the target memo; the list's edit panel (Tfr_EditUserComment) creates, edits and deletes
// templates.
//
// The owner's opening sequence: SetCaption("Ассистент ввода данных"), SetFieldName(the memo's data
// field), SetDocCode(the kind), SQLWork().SetRemoteServer(connection), LoadComments(), show the panel,
// List().SetTarget(memo, its class name).

#include "common/foundation/FormPanel.h"
#include "common/frames/Tfr_listSystemModuls.h"

#include "vcl/Forms.h"

#include <string>

namespace vcl {
class TDataSourceComponent;
class TcxDBMemo;
class TControl;
} // namespace vcl

namespace common {

class TmySQL_Work;

// The edit panel of one template: the label "Значение" and a memo over valueComm of dsMainData.
class Tfr_EditUserComment : public vcl::TFrame {
public:
    explicit Tfr_EditUserComment(vcl::TWinControl* owner);
    vcl::TcxDBMemo* cxDBMemo1;
    vcl::TDataSourceComponent* dsMainData;
};

class Tmk_ListComments : public Tfr_listSystemModuls {
public:
    explicit Tmk_ListComments(vcl::TWinControl* owner);
    ~Tmk_ListComments() override;

    std::string FieldName;
    std::string DocCode;
    Tfr_EditUserComment* EditPanel() const { return editPanel_; }
    vcl::TPopupMenu* CommentsMenu() const { return popup_; }
    vcl::TMenuItem* ChildItem() const { return childItem_; }

    // The memo that a template goes into and the name of its class ("TRzDBMemo" or "TcxDBMemo"); a memo
    // of another class receives nothing.
    void SetTarget(vcl::TControl* memo, const std::string& className);
    vcl::TControl* Target() const { return target_; }

    void LoadData() override;
    // 1 new template, 2 edit the selected one, 3 delete it (after the question), 4 a new template under
    // the selected one.
    void EditRecord(int mode) override;
    void SetupGrid() override;
    // The double click on a row: the memo's field becomes its value followed by the row's ValueComm.
    void InsertSelectedTemplate();

private:
    void OpenTemplate(const std::string& key);
    Tfr_EditUserComment* editPanel_ = nullptr;
    vcl::TPopupMenu* popup_ = nullptr;
    vcl::TMenuItem* childItem_ = nullptr;
    vcl::TControl* target_ = nullptr;
    std::string targetClass_;
};

class Tmk_CustomMediaTree : public TmkS_CustomFormPanel {
public:
    explicit Tmk_CustomMediaTree(vcl::TWinControl* owner);
    ~Tmk_CustomMediaTree() override;

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    const std::string& DocCode() const { return docCode_; }
    void SetDocCode(const std::string& code);
    TmySQL_Work& SQLWork() { return *sqlWork_; }
    Tmk_ListComments& List() { return *list_; }
    // The list takes the connection of the assistant's SQL worker and reloads.
    void LoadComments();

private:
    std::string fieldName_, docCode_;
    TmySQL_Work* sqlWork_ = nullptr;
    Tmk_ListComments* list_ = nullptr;
};

} // namespace common
