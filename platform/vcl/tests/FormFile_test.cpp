// Form files read into live forms: components, references, collections, events, typed look-ups.
#include <gtest/gtest.h>

#include "vcl/ComponentStream.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/ExtCtrls.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

class TOrderForm : public TForm {
public:
    explicit TOrderForm(TComponent* owner) : TForm(owner) {
        ReadFormFile(*this, "OrderForm.vfm", Methods());
        pnlTop = FindAs<TPanel>(*this, "pnlTop");
        btnOk = FindAs<TButton>(*this, "btnOk");
        edName = FindAs<TEdit>(*this, "edName");
        grid = FindAs<TDBGridEh>(*this, "grid");
        dsOrders = FindAs<TDataSourceComponent>(*this, "dsOrders");
        cdsOrders = FindAs<TClientDataSetComponent>(*this, "cdsOrders");
        DoCreate();
    }
    static const TMethodTable<TOrderForm>& Methods() {
        static const TMethodTable<TOrderForm> table{{"btnOkClick", &TOrderForm::btnOkClick},
                                                    {"edNameChange", &TOrderForm::edNameChange}};
        return table;
    }
    void btnOkClick(TObject* sender) { clicks.push_back(sender); }
    void edNameChange(TObject*) { ++changes; }

    TPanel* pnlTop;
    TButton* btnOk;
    TEdit* edName;
    TDBGridEh* grid;
    TDataSourceComponent* dsOrders;
    TClientDataSetComponent* cdsOrders;
    std::vector<TObject*> clicks;
    int changes = 0;
};

} // namespace

TEST(FormFile, ReadsIntoALiveFormAndWritesBackUnchanged) {
    TOrderForm form(nullptr);
    EXPECT_EQ(form.Caption(), "Заказы");
    // nested panels, laid out
    EXPECT_EQ(form.btnOk->Parent()->Name(), "pnlButtons");
    EXPECT_EQ(form.btnOk->Parent()->Parent(), form.pnlTop);
    EXPECT_EQ(form.pnlTop->Width(), form.ClientWidth());
    // the grid's columns and its data source, bound by name
    ASSERT_EQ(form.grid->ColumnCount(), 2);
    EXPECT_EQ(form.grid->Columns(0).FieldName(), "NAME");
    EXPECT_EQ(form.grid->Columns(0).Width(), 120);
    EXPECT_EQ(form.grid->Columns(1).TitleCaption(), "Сумма");
    EXPECT_EQ(form.grid->Columns(1).FooterValueType(), fvtSum);
    EXPECT_EQ(form.grid->DataSource(), &form.dsOrders->Source());
    EXPECT_EQ(form.dsOrders->Source().DataSet(), &form.cdsOrders->DataSet());
    // written back: the same components, properties, references, collections and events
    EXPECT_EQ(WriteFormText(form), WriteTextStream(ReadTextStream(FormFileText("OrderForm.vfm"))));
    // the events call the form's methods
    form.btnOk->Click();
    ASSERT_EQ(form.clicks.size(), 1u);
    EXPECT_EQ(form.clicks[0], form.btnOk);
    form.edName->SetText("Иванов");
    EXPECT_EQ(form.changes, 1);
}

// The file is read once for the program: whatever a window does to its components, columns and events,
// the next window made from the same file is made as designed and binds its own events.
TEST(FormFile, AWindowsChangesLeaveTheNextWindowOfTheSameFileAsDesigned) {
    const std::string designed = WriteTextStream(ReadTextStream(FormFileText("OrderForm.vfm")));
    auto first = std::make_unique<TOrderForm>(nullptr);
    first->SetCaption("Изменено");
    first->btnOk->SetCaption("Да");
    first->btnOk->SetBounds(1, 2, 3, 4);
    first->grid->Columns(0).SetWidth(7);
    first->grid->Columns(1).SetTitleCaption("Итого");
    first->btnOk->SetName("btnYes");
    delete first->edName;
    first->edName = nullptr;
    TOrderForm second(nullptr);
    EXPECT_EQ(WriteFormText(second), designed);
    EXPECT_EQ(second.btnOk->Caption(), "OK");
    EXPECT_EQ(second.grid->Columns(0).Width(), 120);
    EXPECT_EQ(second.grid->Columns(1).TitleCaption(), "Сумма");
    first.reset();
    second.btnOk->Click();
    ASSERT_EQ(second.clicks.size(), 1u);
    EXPECT_EQ(second.clicks[0], second.btnOk);
    TOrderForm third(nullptr);
    EXPECT_EQ(WriteFormText(third), designed);
}

TEST(FormFile, MissingNamesAndWrongClassesFailAtConstructionWithTheName) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        // the code looks for a component the file does not have
        {"object OrderForm: TOrderForm\n"
         "  object pnlTop: TPanel\n  end\n"
         "end\n",
         "Component btnOk not found in OrderForm"},
        // the file has it, of another class
        {"object OrderForm: TOrderForm\n"
         "  object pnlTop: TPanel\n  end\n"
         "  object btnOk: TLabel\n  end\n"
         "end\n",
         "Component btnOk of OrderForm is a TLabel, not a TButton"},
        // an event bound to a method the class does not declare
        {"object OrderForm: TOrderForm\n"
         "  object btnOk: TButton\n    OnClick = btnOkClik\n  end\n"
         "end\n",
         "Error reading btnOk.OnClick: method btnOkClik not found in TForm"},
        // an unknown class keeps its error
        {"object OrderForm: TOrderForm\n"
         "  object btnOk: TFancyButton\n  end\n"
         "end\n",
         "Class TFancyButton not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TForm form(nullptr);
        std::vector<TEventMethod> methods{{"btnOkClick", TNotifyEvent([](TObject*) {})}};
        try {
            ReadFormText(form, c.text, methods);
            FindAs<TPanel>(form, "pnlTop");
            FindAs<TButton>(form, "btnOk");
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// A class derived from a screen reads its base's file, then a file of its own additions: its new
// components, and the base's components written "inherited", which keep what they have, take the
// properties given and stand under the component they are written in.
TEST(FormFile, ADerivedScreensFileMovesAndChangesTheBasesComponents) {
    const char* base = "object Base: TForm\n"
                       "  object bar: TPanel\n    Height = 30\n    Align = alTop\n"
                       "    object btnAdd: TButton\n      Caption = 'Добавить'\n      Width = 90\n    end\n"
                       "  end\n"
                       "  object grid: TDBGridEh\n    Align = alClient\n  end\n"
                       "end\n";
    const char* derived = "inherited Derived: TForm\n"
                          "  Caption = 'Прайс'\n"
                          "  object pnRight: TPanel\n    Width = 300\n    Align = alRight\n"
                          "    inherited bar: TPanel\n"
                          "      inherited btnAdd: TButton\n        Hint = 'Новая услуга'\n      end\n"
                          "    end\n"
                          "    inherited grid: TDBGridEh\n      Height = 99\n    end\n"
                          "  end\n"
                          "end\n";
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 400);
    ReadFormText(form, base);
    auto* btnAdd = FindAs<TButton>(form, "btnAdd");
    ReadFormText(form, derived);
    EXPECT_EQ(form.Caption(), "Прайс");
    auto* right = FindAs<TPanel>(form, "pnRight");
    EXPECT_EQ(FindAs<TPanel>(form, "bar")->Parent(), right);
    EXPECT_EQ(FindAs<TDBGridEh>(form, "grid")->Parent(), right);
    // the same button, with its own caption and width kept and the new hint
    EXPECT_EQ(FindAs<TButton>(form, "btnAdd"), btnAdd);
    EXPECT_EQ(btnAdd->Parent()->Name(), "bar");
    EXPECT_EQ(btnAdd->Caption(), "Добавить");
    EXPECT_EQ(btnAdd->Width(), 90);
    EXPECT_EQ(btnAdd->Hint(), "Новая услуга");
    // laid out in their new parent: the bar across its top, the grid below it
    EXPECT_EQ(FindAs<TPanel>(form, "bar")->Width(), FindAs<TDBGridEh>(form, "grid")->Width());
    EXPECT_LT(FindAs<TPanel>(form, "bar")->Top(), FindAs<TDBGridEh>(form, "grid")->Top());
    EXPECT_EQ(form.ComponentCount(), 4);

    // an inherited component the base lacks, or of another class, fails with its name
    const std::pair<const char*, const char*> errors[] = {
        {"inherited D: TForm\n  inherited btnDel: TButton\n  end\nend\n",
         "Inherited component btnDel not found in Base"},
        {"inherited D: TForm\n  inherited grid: TPanel\n  end\nend\n",
         "Inherited component grid is a TDBGridEh, not a TPanel"},
    };
    for (const auto& [text, message] : errors) {
        SCOPED_TRACE(message);
        try {
            ReadFormText(form, text);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

TEST(FormFile, AMethodOfAnotherTypeDoesNotBind) {
    TForm form(nullptr);
    std::vector<TEventMethod> methods{{"gridKeyDown", std::function<void(TObject*, int&, TShiftState)>(
                                                          [](TObject*, int&, TShiftState) {})}};
    try {
        ReadFormText(form, "object F: TForm\n  object b: TButton\n    OnClick = gridKeyDown\n  end\nend\n",
                     methods);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Error reading b.OnClick: method gridKeyDown does not fit the event OnClick");
    }
    EXPECT_THROW(FormFileText("Nowhere.vfm"), EComponentError);
}

TEST(FormFile, GridLayoutIsSavedAndRestoredThroughAStream) {
    TForm form(nullptr);
    auto* grid = new TDBGridEh(&form);
    grid->SetName("grid");
    grid->SetParent(&form);
    auto& a = grid->AddColumn("CODE");
    a.SetWidth(40);
    a.SetTitleCaption("Код|Внутр.");
    a.SetTitleOrientation(tohVertical);
    a.SetTitleButton(true);
    auto& b = grid->AddColumn("PRICE");
    b.SetDisplayFormat(",0.00");
    b.SetVisible(false);
    b.SetFooterValueType(fvtStaticText);
    b.SetFooterValue("Итого");
    b.SetFooterAlignment(taRightJustify);
    std::string saved = WriteComponent(grid);

    TForm other(nullptr);
    auto* restored = new TDBGridEh(&other);
    restored->SetParent(&other);
    restored->AddColumn("OLD");
    ReadComponent(saved, restored);
    ASSERT_EQ(restored->ColumnCount(), 2);
    EXPECT_EQ(restored->Columns(0).FieldName(), "CODE");
    EXPECT_EQ(restored->Columns(0).Width(), 40);
    EXPECT_EQ(restored->Columns(0).TitleCaption(), "Код|Внутр.");
    EXPECT_EQ(restored->Columns(1).DisplayFormat(), ",0.00");
    EXPECT_FALSE(restored->Columns(1).Visible());
    EXPECT_EQ(restored->Columns(1).FooterValue(), "Итого");
    EXPECT_EQ(restored->Columns(0).TitleOrientation(), tohVertical);
    EXPECT_TRUE(restored->Columns(0).TitleButton());
    EXPECT_FALSE(restored->Columns(1).TitleButton());
    EXPECT_NE(saved.find("Title.TitleButton"), std::string::npos);
    EXPECT_EQ(restored->Columns(1).FooterAlignment(), taRightJustify);
    EXPECT_EQ(WriteComponent(restored), saved);
    // a grid with its columns made from the fields writes none
    TDBGridEh plain(nullptr);
    EXPECT_EQ(WriteComponentNode(&plain).Find("Columns"), nullptr);
}
