#pragma once
// The screens of the template documents: the catalogue Tfr_ListShablDocuments (menu code 121002), the
// new-type form Tfr_infSoglas and the template editor Tfr_EditorShablona (the HTML as text and in the
// browser editor, the extra SQL text, the fields of the query function, the function and dispatcher made
// and run, the ".shdoc" export and import).

#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TButton;
class TCheckBox;
class TDBGridEh;
class TEdit;
class TListBox;
class TMemo;
class TPageControl;
} // namespace vcl
namespace web {
class TChromium;
}
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_infSoglas : public vcl::TFrame {
public:
    explicit Tfr_infSoglas(vcl::TComponent* owner);
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    // "Сохранить": a new type of the typed name (an empty name does nothing); true when one was made.
    bool SaveType();
    vcl::TEdit* edName = nullptr;

private:
    common::TmySQL_Work* work_ = nullptr;
};

class Tfr_EditorShablona : public vcl::TFrame {
public:
    explicit Tfr_EditorShablona(vcl::TComponent* owner);
    ~Tfr_EditorShablona() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    void LoadType(const std::string& typeId);
    // "...": the query function's columns.
    void ListFields();
    // A field's placeholder at the caret of "html код", or into the editor on "Html Вид".
    void InsertField(const std::string& field);
    void InsertAtCaret(const std::string& text);
    // "Сохранить": the template text and the SQL text stored.
    void Save();
    // "Создать функцию": the type's function, then the dispatcher; the log shows each step.
    void MakeFunctions();
    // "html шаблон": the editor page in the browser.
    void LoadEditor();
    // "Сохранить изменения": the editor's text taken, stored and the functions made.
    void TakeEditor();
    std::string ExportFile() const;
    void ImportFile(const std::string& bytes);

    std::string TypeId;
    std::string TemplateText; // the template as the editor and "Сохранить" use it
    vcl::TMemo *meHtml = nullptr, *meSql = nullptr, *meLog = nullptr;
    vcl::TEdit *edQuery = nullptr, *edFn = nullptr;
    vcl::TListBox* lbFields = nullptr;
    vcl::TPageControl* PageControl1 = nullptr;
    vcl::TCheckBox* cbToFile = nullptr;
    web::TChromium* Browser = nullptr;
    bool EditorLoaded() const { return editorLoaded_; }

private:
    void Log(const std::string& line);
    common::TmySQL_Work* work_ = nullptr;
    bool editorLoaded_ = false;
};

class Tfr_ListShablDocuments : public vcl::TFrame {
public:
    explicit Tfr_ListShablDocuments(vcl::TComponent* owner);
    ~Tfr_ListShablDocuments() override;
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    void LoadList();
    void EditCurrent();
    void NewType();
    // "Удалить": the current type, without a question.
    void DeleteCurrent();
    data::TClientDataSet& Rows() { return *rows_; }
    vcl::TDBGridEh* Grid = nullptr;

private:
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    std::unique_ptr<data::TClientDataSet> rows_;
    data::TDataSource* source_ = nullptr;
};

// Registers the catalogue as the designer menu's page 121002.
void RegisterTemplatePages();

} // namespace formsmith
