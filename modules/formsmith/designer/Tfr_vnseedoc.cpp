/*
 * Builds and edits one page of a document form inside a design panel. OpenPages creates the page
 * host, and until it has run, placing, layout, clearing and saving return without doing anything.
 * A palette button only stores a class name in tool_; the next press goes through PageMouseDown to
 * PlaceControl, which makes the control with Create and wires it with Bind. N11Click uses the same
 * two helpers, but takes its controls from the field descriptions in the database and binds each
 * editor to its field. New controls are owned by the page container, so the name checks and
 * ClearPage work on its component list.
 */
#include "modules/formsmith/designer/Tfr_vnseedoc.h"

#include "modules/formsmith/pages/PageLayout.h"
#include "modules/formsmith/pages/Tfr_listpages.h"
#include "modules/formsmith/pages/Tfr_multipages.h"
#include "modules/formsmith/print/Tfr_objlistsee.h"
#include "modules/formsmith/props/TForm2.h"
#include "modules/formsmith/props/TmkfDop.h"

#include "common/documents/ProvidedQuery.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "rtl/Strings.h"
#include "vcl/ComCtrls.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TypInfo.h"
#include "vcl/VendorClasses.h"

namespace formsmith {

using common::TmySQL_Work;

// A palette button's Tag is the one-based position in this list, so the order of the rows is tied
// to the Tags in the palette's form file. Tag 1 gives TRzLabel, tag 13 TDBGridEh; moving a row
// changes what a button places.
const std::vector<TPaletteTool>& PaletteTools() {
    static const std::vector<TPaletteTool> tools = {
        {"Стандартные", "Надпись", "TRzLabel"},
        {"Компоненты для отображения данных", "Текстовое поле", "TcxDBTextEdit"},
        {"Компоненты для отображения данных", "Выпадающий список", "TcxDBComboBox"},
        {"Компоненты для отображения данных", "Логическое поле", "TcxDBCheckBox"},
        {"Компоненты для отображения данных", "Поле даты", "TcxDBDateEdit"},
        {"Компоненты для отображения данных", "Поле времени", "TcxDBTimeEdit"},
        {"Компоненты для отображения данных", "Поле текстовые строки", "TcxDBMemo"},
        {"Компоненты для отображения данных", "", "TRzDBMemo"},
        {"Компоненты для отображения данных", "Фотография ", "TcxDBImage"},
        {"Компоненты для отображения данных", "DBLookUp", "TcxDBLookupComboBox"},
        {"Компоненты для отображения данных", "Элемент управления", "TcxDBNavigator"},
        {"Компоненты для отображения данных", "Текст из базы", "TcxDBLabel"},
        {"Работа с данными", "Таблица", "TDBGridEh"}};
    return tools;
}

namespace {

// Looks through the components the owner owns, not the child controls shown on it, and ignores
// case, so "LAB_x" and "lab_X" count as the same name.
bool HasComponent(const vcl::TComponent& owner, const std::string& name) {
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (rtl::SameText(owner.Components(i)->Name(), name)) return true;
    return false;
}

// A control that has no data link is left as it is, without an error.
void BindField(vcl::TControl& control, const std::string& field) {
    if (auto* link = dynamic_cast<vcl::TDBControlLink*>(&control)) link->SetDataField(field);
}

} // namespace

Tfr_vnseedoc::Tfr_vnseedoc(vcl::TComponent* owner) : vcl::TFrame(owner) {
    RegisterDesignerClasses();
    vcl::ReadFormFile(*this, "Tfr_vnseedoc.vfm");
    if (auto* parent = dynamic_cast<vcl::TWinControl*>(owner)) SetParent(parent);
    work_ = new TmySQL_Work(this);
    using vcl::FindAs;
    DesignArea = FindAs<vcl::TRzPanel>(*this, "DesignArea");
    miPalette = FindAs<vcl::TMenuItem>(*this, "miPalette");
    miCatalogue = FindAs<vcl::TMenuItem>(*this, "miCatalogue");
    miObjects = FindAs<vcl::TMenuItem>(*this, "miObjects");
    miObjects->OnClick = [this](vcl::TObject*) {
        // The test runs at click time because pages_ is still null when this handler is set; an
        // empty PageId means there is no page to list.
        if (pages_ && !pages_->PageId.empty())
            ShowObjectList(this, server_, *pages_->Container, pages_->PageId, KindCode);
    };
    miAutoLayout = FindAs<vcl::TMenuItem>(*this, "miAutoLayout");
    miClear = FindAs<vcl::TMenuItem>(*this, "miClear");
    miSave = FindAs<vcl::TMenuItem>(*this, "miSave");
    miColour = FindAs<vcl::TMenuItem>(*this, "miColour");
    miShow = FindAs<vcl::TMenuItem>(*this, "miShow");
    miPalette->OnClick = [this](vcl::TObject*) { ShowPalette(); };
    miCatalogue->OnClick = [this](vcl::TObject*) {
        ShowPageTree(server_, PageRoot);
    };
    miAutoLayout->OnClick = [this](vcl::TObject*) { N11Click(); };
    miClear->OnClick = [this](vcl::TObject*) { ClearPage(); };
    miSave->OnClick = [this](vcl::TObject*) { SaveAfterQuestion(); };
    miColour->OnClick = [this](vcl::TObject*) {
        if (pages_) pages_->SetEditorsVisible(false);
    };
    miShow->OnClick = [this](vcl::TObject*) {
        if (pages_) pages_->SetEditorsVisible(true);
    };

    palette_ = std::make_unique<vcl::TForm>(nullptr);
    vcl::ReadFormFile(*palette_, "Tfr_vnseedocPalette.vfm");
    for (int i = 0; i < palette_->ComponentCount(); ++i) {
        auto* button = dynamic_cast<vcl::TToolButton*>(palette_->Components(i));
        if (!button) continue;
        const int tag = static_cast<int>(button->Tag());
        // Tag 0 is the "Select" button and maps to the empty class name. A tag outside 0 to 13
        // leaves the button without a handler, which keeps the index tag - 1 inside the list.
        if (tag < 0 || tag > static_cast<int>(PaletteTools().size())) continue;
        button->OnClick = [this, tag](vcl::TObject*) {
            ChooseTool(tag == 0 ? std::string() : PaletteTools()[static_cast<std::size_t>(tag - 1)].ClassName);
        };
    }
}

Tfr_vnseedoc::~Tfr_vnseedoc() = default;

// A page host that is already open keeps the server it was given in OpenPages.
void Tfr_vnseedoc::SetRemoteServer(remote::TCustomRemoteServer* server) {
    server_ = server;
    work_->SetRemoteServer(server);
}

void Tfr_vnseedoc::SetEditable(bool editable) {
    for (auto* item : {miPalette, miCatalogue, miObjects, miShow, miSave, miColour}) item->SetEnabled(editable);
}

// PageRoot, KindCode, TNN and the server are copied into the new host here, so the caller sets
// them first. LoadSections comes last, once the host has its data and handlers.
void Tfr_vnseedoc::OpenPages() {
    pages_ = new Tfr_multipages(DesignArea);
    pages_->SetAlign(vcl::alClient);
    pages_->PageRoot = PageRoot;
    pages_->SetRemoteServer(server_);
    pages_->KindCode = KindCode;
    pages_->TNN = TNN;
    pages_->OnLinkedForms = [this](int tag) { ShowLinkedForm(this, server_, pages_->PageId, tag); };
    pages_->OnEditProperties = [this](vcl::TControl& control) {
        ShowElementProperties(this, server_, KindCode, TNN, control);
    };
    pages_->Container->OnMouseDown = [this](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState shift, int x,
                                            int y) { PageMouseDown(*pages_->Container, button, shift, x, y); };
    pages_->LoadSections();
}

void Tfr_vnseedoc::ShowPalette() {
    palette_->Show();
}

// Returns null when the class is not registered, has no factory or does not make a control. The
// container becomes both owner and parent, and the control keeps the default size of its class.
vcl::TControl* Tfr_vnseedoc::Create(const std::string& className, const std::string& name, int x, int y) {
    const vcl::TClassInfo* info = vcl::TClassRegistry::Instance().Find(className);
    if (!info || !info->Create) return nullptr;
    auto* container = pages_->Container;
    auto* control = dynamic_cast<vcl::TControl*>(info->Create(container));
    if (!control) return nullptr;
    control->SetName(name);
    control->SetParent(container);
    control->SetBounds(x, y, control->Width(), control->Height());
    return control;
}

void Tfr_vnseedoc::Bind(vcl::TControl& control) {
    pages_->WireControl(control);
}

vcl::TControl* Tfr_vnseedoc::PlaceControl(const std::string& className, int x, int y) {
    if (!pages_) return nullptr;
    // The counter rises even when creation then fails, so numbers can be skipped.
    ++counter_;
    // Drops the leading "T"; className must not be empty, or substr throws.
    const std::string base = className.substr(1);
    std::string name = base + std::to_string(counter_);
    // With counter_ at 3, cxDBTextEdit3 already taken and 5 components in the container, the new
    // name is cxDBTextEdit7.
    if (HasComponent(*pages_->Container, name)) name = base + std::to_string(pages_->Container->ComponentCount() + 2);
    auto* control = Create(className, name, x, y);
    if (!control) return nullptr;
    if (className == "TRzLabel") control->SetCaption("Надпись");
    if (className == "TcxDBCheckBox") control->SetColor(vcl::TColor(8421631));
    // These four classes are placed without wiring, whereas N11Click also wires the lookup editors
    // it makes.
    if (className != "TcxDBLookupComboBox" && className != "TcxDBLabel" && className != "TcxDBNavigator" &&
        className != "TDBGridEh")
        Bind(*control);
    // A panel covers the container beneath it, so it needs its own handler to report presses. It
    // is assigned after Bind and so replaces any press handler set there.
    if (className == "TRzPanel")
        control->OnMouseDown = [this, control](vcl::TObject*, vcl::TMouseButton button, vcl::TShiftState shift, int px,
                                               int py) { PageMouseDown(*control, button, shift, px, py); };
    return control;
}

// Selection comes before the Ctrl test, so a Ctrl press on a panel both selects it and marks it
// for moving. That branch returns early and leaves the chosen tool waiting for the next press.
void Tfr_vnseedoc::PageMouseDown(vcl::TControl& target, vcl::TMouseButton, vcl::TShiftState shift, int x, int y) {
    const std::string c = target.ClassName();
    if (c == "TRzPanel") selected_ = static_cast<vcl::TRzPanel*>(&target);
    if ((shift & vcl::ssCtrl) && (c == "TRzDBEdit" || c == "TRzPanel" || c == "TcxDBTextEdit" || c == "TRzGroupBox")) {
        moving_ = &target;
        return;
    }
    if (tool_.empty()) return;
    PlaceControl(tool_, x, y);
    // One choice places one control; the tool is dropped even if PlaceControl returned null.
    tool_.clear();
}

void Tfr_vnseedoc::N11Click() {
    if (!pages_) return;
    data::TClientDataSet ds;
    common::OpenProvided(*work_, ds, "clautolayout",
                         TmySQL_Work::Lines({"SELECT * FROM dbo.MKUSER_GLOBAL",
                                             "WHERE HH_DOC_CODE=" + TmySQL_Work::QuotedN(KindCode),
                                             "AND HH_NAMEFIELD NOT IN  ", " ('IDKART', 'DOCUM_CODE')"}));
    auto* container = pages_->Container;
    int top = 10, left = 10, column = 1;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        const std::string name = ds.FieldByName("HH_NAMEFIELD").AsString();
        const std::string caption = ds.FieldByName("HH_DISCRFIELD").AsString();
        const int type = ds.FieldByName("HH_TYPE").AsInteger();
        const bool reference = !ds.FieldByName("HH_SPR").IsNull();
        std::string editorClass, prefix;
        // The type number picks the editor class and a name prefix. Type 56 becomes a lookup when
        // HH_SPR is filled and a text editor otherwise. A type with no case here gets a caption
        // but no editor.
        switch (type) {
        case 35: editorClass = "TcxDBMemo", prefix = "mem_"; break;
        case 36: editorClass = "TcxDBLookupComboBox", prefix = "spr_"; break;
        case 56:
            editorClass = reference ? "TcxDBLookupComboBox" : "TcxDBTextEdit";
            prefix = reference ? "spr_" : "int_";
            break;
        case 59: case 60: case 62: case 108: case 165: case 167: editorClass = "TcxDBTextEdit", prefix = "int_"; break;
        case 61: editorClass = "TcxDBDateEdit", prefix = "dat_"; break;
        case 104: editorClass = "TcxDBCheckBox", prefix = "log_"; break;
        default: break;
        }
        // Skipping fields whose editor already exists lets the layout run again on a filled page
        // and add only the missing fields.
        if (!IsComponentName(name) || (!prefix.empty() && HasComponent(*container, prefix + name))) continue;
        // Type 104 is a check box that carries the caption itself, so it gets no label.
        if (type != 104) {
            if (!HasComponent(*container, "lab_" + name)) {
                if (auto* label = Create("TRzLabel", "lab_" + name, left, top)) {
                    label->SetCaption(caption);
                    Bind(*label);
                    top += label->Height() + 2;
                }
            }
        }
        if (!editorClass.empty()) {
            const int x = type == 104 ? left : left + 10;
            if (auto* editor = Create(editorClass, prefix + name, x, top)) {
                BindField(*editor, name);
                if (editorClass == "TcxDBMemo") static_cast<vcl::TCustomMemo*>(editor)->Lines().Clear();
                if (editorClass == "TcxDBLookupComboBox") {
                    auto* look = static_cast<vcl::TcxDBLookupComboBox*>(editor);
                    look->SetKeyField(ds.FieldByName("HH_SPR_KEY").AsString());
                    look->SetListField(ds.FieldByName("HH_SPR_LIST").AsString());
                    // The Tag carries the HH_SPR number; without one the lookup keeps its default
                    // Tag.
                    if (reference) look->SetTag(ds.FieldByName("HH_SPR").AsInteger());
                }
                if (type == 104) {
                    editor->SetCaption(caption);
                    editor->SetAutoSize(true);
                    editor->SetBounds(editor->Left(), editor->Top(), 250, editor->Height());
                }
                Bind(*editor);
                // Type 61 gets a time editor on the same row, bound to the same field. With left
                // 10 and a date editor 121 wide, the date spans 20 to 141 and the time starts at
                // 151.
                if (type == 61) {
                    if (auto* time = Create("TcxDBTimeEdit", "tim_" + name, left + editor->Width() + 20, top)) {
                        BindField(*time, name);
                        Bind(*time);
                    }
                }
                top += editor->Height() + 2;
            }
        }
        // Tested only after a whole field, so a caption and its editor stay in one column. In a
        // container 600 high the next column starts once top reaches 570.
        if (top >= container->Height() - 30) {
            top = 10;
            left = 250 * column + 15;
            ++column;
        }
    }
}

// Deleting a component removes it from its owner's list, so the loop takes the last one until none
// is left. The placement counter is kept: after RzLabel1 is cleared, the next label is RzLabel2.
void Tfr_vnseedoc::ClearPage() {
    if (!pages_) return;
    auto* container = pages_->Container;
    while (container->ComponentCount() > 0) delete container->Components(container->ComponentCount() - 1);
    // Both pointers may refer to controls just deleted, so they are reset with the page.
    selected_ = nullptr;
    moving_ = nullptr;
}

// False means no open page, a declined question or a false result from SavePage; the caller cannot
// tell these apart.
bool Tfr_vnseedoc::SaveAfterQuestion() {
    if (!pages_) return false;
    if (vcl::MessageDlg("Вы действительно хотите сохранить данные?", vcl::mtConfirmation, vcl::mbYes | vcl::mbNo) !=
        vcl::mrYes)
        return false;
    return pages_->SavePage();
}

} // namespace formsmith
