#pragma once
// TForm2 "Свойства объекта": the properties of one control of a page being designed. The tab
// "Свойства объекта" is a property inspector on the control; "Сведения по данным" shows what the
// database knows of the field behind it (by the control's class: its description, whether it is
// described and present in the kind's table, the mandatory flag, the reference book it is bound to,
// the norms switch) with the commands that pick, describe, create and bind the field.

#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace data {
class TClientDataSet;
}
namespace vcl {
class TButton;
class TCheckBox;
class TComboBox;
class TControl;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TPropertyInspector;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class TForm2 : public vcl::TForm {
public:
    explicit TForm2(vcl::TComponent* owner);
    ~TForm2() override;

    std::string KindCode, TNN;
    void SetRemoteServer(remote::TCustomRemoteServer* server);

    // Inspects the control, fills the data tab for its class and shows its name.
    void InspectControl(vcl::TControl* control);
    vcl::TControl* Inspected() const { return control_; }
    // The field's descriptor row (key and list fields of its book to a look-up) and the norm types.
    void LoadFieldBinding();

    // The data tab's look-ups, again.
    void RefreshFieldData();
    const std::string& FieldName() const { return fieldName_; }
    // Rebinds the inspected control's data field (the list of fields' double click).
    void ChooseField(const std::string& name);
    // "Изменить описание поля" with the text typed; "Изменить состояние поля"; "Создать справочник".
    void EditDescription(const std::string& text);
    void ToggleMandatory();
    void CreateReferenceBook(const std::string& table);
    // "Текст метки:" changed.
    void SetLabelText(const std::string& text);
    // Renames the component (an invalid name is ignored).
    void RenameComponent(const std::string& name);
    // Binds a book of the kind's list (field, key field, list field) to a look-up.
    void BindKindBook(const std::string& field, const std::string& key, const std::string& list);
    // Binds a system book to the field.
    void BindSystemBook(int bookCode);
    // "Применить": the descriptor row's norms switch and type.
    void Apply();

    vcl::TPageControl* PageControl1 = nullptr;
    vcl::TPropertyInspector* Inspector = nullptr;
    vcl::TLabel* lbHeader = nullptr;
    vcl::TGroupBox *gbLabel = nullptr, *gbField = nullptr, *gbSprav = nullptr;
    vcl::TEdit *edLabelText = nullptr, *edFieldName = nullptr, *edCompName = nullptr;
    vcl::TLabel *lbDescr = nullptr, *lbInDescr = nullptr, *lbInBase = nullptr, *lbControl = nullptr,
                *lbCompName = nullptr, *lbSprCode = nullptr, *lbSprName = nullptr, *lbSprIn = nullptr,
                *lbKey = nullptr, *lbList = nullptr;
    vcl::TCheckBox* cbNorms = nullptr;
    vcl::TComboBox* cbTypeNorms = nullptr;

private:
    std::string Lookup(const std::string& sql);
    void OpenFieldList();
    void OpenKindBooks();
    void OpenSystemBooks();
    void OpenNorms();
    void OpenNewField();
    remote::TCustomRemoteServer* server_ = nullptr;
    common::TmySQL_Work* work_ = nullptr;
    vcl::TControl* control_ = nullptr;
    std::string fieldName_;
    std::string descriptorKey_;
    std::vector<std::string> normTypeKeys_;
    bool filling_ = false;
};

// The class of a control the data tab knows: 0 none, else its row of the table (1 label ... 8 time edit).
int ElementDataClass(const vcl::TControl& control);
// The header the data tab shows for that class.
std::string ElementDataHeader(int dataClass);

// The designer's opening of the form for a control: kind code, TNN and server set, the control inspected,
// the binding loaded (errors ignored), shown modally.
void ShowElementProperties(vcl::TComponent* owner, remote::TCustomRemoteServer* server, const std::string& kindCode,
                           const std::string& tnn, vcl::TControl& control);

} // namespace formsmith
