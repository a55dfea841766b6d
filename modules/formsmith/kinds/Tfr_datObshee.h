#pragma once
// Tfr_datObshee: the section "Общее" of the kind editor: the kind row (code, caption, table name,
// description, in use, user form, form version; the switches of "Настройки элементов", one check box
// cb_<column> per column) and its type: "Пользовательский" in green or "Системный" in red. A double click
// on the type asks "Сменить тип документа?" and switches isus (no right of its own). "Сохранить" writes
// the row. "Структура документа" shows for a kind with a page tree (disabled for a system kind) and opens
// the page tree editor, "Настройка показателей" for a kind with monitoring and opens its indicators.

#include "vcl/Forms.h"

#include <string>
#include <vector>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TCheckBox;
class TEdit;
class TMemo;
class TRzLabel;
} // namespace vcl
namespace common {
class TmySQL_Work;
}

namespace formsmith {

class Tfr_datObshee : public vcl::TFrame {
public:
    explicit Tfr_datObshee(vcl::TComponent* owner);

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    std::string KindCode;

    void SetEditable(bool editable);
    void LoadKind();
    void Save();
    // "Сменить тип документа?"; Yes switches isus and loads the kind again.
    void SwitchType();
    // The switch columns of the check boxes.
    static const std::vector<std::string>& SwitchColumns();

    vcl::TRzLabel* lbType = nullptr;
    vcl::TEdit* edCode = nullptr;
    vcl::TEdit* edName = nullptr;
    vcl::TEdit* edTNN = nullptr;
    vcl::TEdit* edVersion = nullptr;
    vcl::TMemo* meContext = nullptr;
    vcl::TButton* btStructure = nullptr;
    vcl::TButton* btIndicators = nullptr;
    vcl::TCheckBox* Switch(const std::string& column) const;

private:
    common::TmySQL_Work* work_ = nullptr;
    bool editable_ = true;
    std::string kindName_;
    std::string pageRoot_; // the kind's IDGUID
};

} // namespace formsmith
