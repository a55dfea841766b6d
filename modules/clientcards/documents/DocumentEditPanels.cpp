// The edit panels of the card's directions, prescriptions and recommendation templates lists.

#include "modules/clientcards/documents/DocumentEditPanels.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TDataSource.h"
#include "rtl/TStringList.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

namespace {

constexpr int kLeft = 10;
constexpr int kEditorLeft = 190;

vcl::TLabel* AddLabel(vcl::TWinControl* parent, const char* caption, int top, int width = kEditorLeft - kLeft - 5) {
    auto* label = new vcl::TLabel(parent);
    label->SetParent(parent);
    label->SetBounds(kLeft, top + 3, width, 17);
    label->SetWordWrap(true);
    label->SetCaption(caption);
    return label;
}

// A captioned data-aware editor of the given class on the field, right of its caption.
template <class Editor>
Editor* AddEditor(vcl::TWinControl* parent, const char* name, const char* caption, int top, data::TDataSource* source,
                  const char* field, int width, int height = 21) {
    AddLabel(parent, caption, top);
    auto* editor = new Editor(parent);
    editor->SetName(name);
    editor->SetParent(parent);
    editor->SetBounds(kEditorLeft, top, width, height);
    editor->SetDataSource(source);
    editor->SetDataField(field);
    return editor;
}

vcl::TcxDBLookupComboBox* AddLookup(vcl::TWinControl* parent, const char* name, const char* caption, int top,
                                    data::TDataSource* source, const char* field, int width, const char* key = "",
                                    const char* list = "") {
    auto* lookup = AddEditor<vcl::TcxDBLookupComboBox>(parent, name, caption, top, source, field, width);
    if (*key) lookup->SetKeyField(key);
    if (*list) lookup->SetListField(list);
    return lookup;
}

// Before the frame's own members go: the editors forget the sources they are bound to.
template <class... Editors> void Unbind(Editors*... editors) {
    (editors->SetDataSource(nullptr), ...);
}
template <class... Lookups> void UnbindLists(Lookups*... lookups) {
    (lookups->SetListSource(nullptr), ...);
}

void Dock(vcl::TFrame& frame, const char* name, int width, int height) {
    frame.SetName(name);
    frame.SetBounds(0, 0, width, height);
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(frame.Owner())) frame.SetParent(parent);
    frame.SetAlign(vcl::alClient);
}

} // namespace

// ---- directions

Tfruser_EditNaprav::Tfruser_EditNaprav(vcl::TComponent* owner)
    : vcl::TFrame(owner), main_(std::make_unique<data::TDataSource>()), kinds_(std::make_unique<data::TDataSource>()),
      doctors_(std::make_unique<data::TDataSource>()) {
    Dock(*this, "fruser_EditNaprav", 500, 200);
    lcKind = AddLookup(this, "lcKind", "Тип направления", 10, main_.get(), "id_kind_naprav", 290);
    mmComments = AddEditor<vcl::TcxDBMemo>(this, "mmComments", "Комментарий", 40, main_.get(), "txt_comments", 290, 90);
    lcDoctorOpen = AddLookup(this, "lcDoctorOpen", "Инициатор направления", 140, main_.get(), "id_doctor_open", 290);
    lcDoctorOpen->SetListSource(doctors_.get());
}

Tfruser_EditNaprav::~Tfruser_EditNaprav() {
    Unbind(lcKind, mmComments, lcDoctorOpen);
    UnbindLists(lcKind, lcDoctorOpen);
    Destroying();
}

Tfruser_ConfermNaprav::Tfruser_ConfermNaprav(vcl::TComponent* owner)
    : vcl::TFrame(owner), main_(std::make_unique<data::TDataSource>()), doctors_(std::make_unique<data::TDataSource>()) {
    Dock(*this, "fruser_ConfermNaprav", kWidth, kHeight);
    lcDoctorClose = AddLookup(this, "lcDoctorClose", "Врач, закрывающий направление", 10, main_.get(), "", 290);
}

Tfruser_ConfermNaprav::~Tfruser_ConfermNaprav() {
    Unbind(lcDoctorClose);
    UnbindLists(lcDoctorClose);
    Destroying();
}

// ---- prescriptions

Tfr_edit_Prescription::Tfr_edit_Prescription(vcl::TComponent* owner)
    : vcl::TFrame(owner), main_(std::make_unique<data::TDataSource>()),
      tradeNameColumns_{{"name_trade_name_drug", "Наименование", 120, 80}, {"registration_number", "Рег №", 80, 60}} {
    Dock(*this, "fr_edit_Prescription", kWidth, kHeight);
    data::TDataSource* row = main_.get();
    lcTradeName = AddLookup(this, "lcTradeName", "Торговое наименование", 10, row, "id_trade_name_drug", 390,
                            "id_trade_name_drug", "name_trade_name_drug;registration_number");
    edDosage = AddEditor<vcl::TcxDBTextEdit>(this, "edDosage", "Дозировка", 40, row, "dosage", 390);
    edDose = AddEditor<vcl::TcxDBTextEdit>(this, "edDose", "Доза", 70, row, "dose", 390);
    edFrequency = AddEditor<vcl::TcxDBTextEdit>(this, "edFrequency", "Частота", 100, row, "frequency", 390);
    edDuration = AddEditor<vcl::TcxDBTextEdit>(this, "edDuration", "Длительность", 130, row, "duration", 390);
    edApplicationTime =
        AddEditor<vcl::TcxDBTextEdit>(this, "edApplicationTime", "Время применения", 160, row, "application_time", 390);
    mmMethod = AddEditor<vcl::TcxDBMemo>(this, "mmMethod", "Способ применения", 190, row, "method_of_application", 390,
                                         60);
    lcDoctor = AddLookup(this, "lcDoctor", "Выдал:", 260, row, "idDoctor", 390, "IdDoctor", "NameDoc");
    lcUrgent = AddLookup(this, "lcUrgent", "срочное или немедленное изготовление и отпуск", 290, row,
                         "id_urgent_or_immediate", 390, "id_urgent_or_immediate", "name_urgent_or_immediate");
    lcRelativeFeeding = AddLookup(this, "lcRelativeFeeding",
                                  "время применения относительно кормления (до кормления, во время кормления, после "
                                  "кормления):",
                                  340, row, "id_time_use_relative_feeding", 390, "id_time_use_relative_feeding",
                                  "name_relative_feeding");
}

Tfr_edit_Prescription::~Tfr_edit_Prescription() {
    Unbind(lcTradeName, edDosage, edDose, edFrequency, edDuration, edApplicationTime, mmMethod, lcDoctor, lcUrgent,
           lcRelativeFeeding);
    UnbindLists(lcTradeName, lcDoctor, lcUrgent, lcRelativeFeeding);
    Destroying();
}

// ---- recommendation templates

Tfr_newrec::Tfr_newrec(vcl::TComponent* owner)
    : vcl::TFrame(owner), main_(std::make_unique<data::TDataSource>()), lines_(std::make_unique<rtl::TStringList>()) {
    work_ = new common::TmySQL_Work(this);
    SetName("fr_newrec");
    SetBounds(0, 0, kWidth, kHeight);
    edTopic = AddEditor<vcl::TcxDBTextEdit>(this, "edTopic", "Тема рекомендации", 10, main_.get(), "NShablone", 270);
    chkSelf = new vcl::TcxDBCheckBox(this);
    chkSelf->SetName("chkSelf");
    chkSelf->SetParent(this);
    chkSelf->SetBounds(kEditorLeft, 40, 270, 21);
    chkSelf->SetCaption("Для личного пользования");
    chkSelf->SetDataSource(main_.get());
    chkSelf->SetDataField("SelfShablone");
    lbRecommendation = AddLabel(this, "Рекомендация", 70);
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(owner)) {
        form->SetWidth(kWidth + 20);
        form->SetHeight(kHeight + 30);
        form->SetPosition(vcl::poMainFormCenter);
        form->SetCaption(kFormCaption);
    }
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    SetAlign(vcl::alClient);
}

Tfr_newrec::~Tfr_newrec() {
    Unbind(edTopic, chkSelf);
    Destroying();
}

} // namespace clientcards
