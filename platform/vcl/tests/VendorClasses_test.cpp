// Vendor-named classes of stored layouts, the currency editor, the modal-frame helper and the active
// form notification.
#include <gtest/gtest.h>

#include "vcl/ComponentStream.h"
#include "vcl/CurrencyEdit.h"
#include "vcl/DataComponents.h"
#include "vcl/Dialogs.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/VendorClasses.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "rtl/Variant.h"

#include <optional>

using namespace vcl;

namespace {

// A document page as the designer stores it: a panel with its controls, in the resource form.
const char* const kPageLayout = R"(object pnlPage: TRzPanel
  Left = 0
  Top = 0
  Width = 600
  Height = 400
  TabOrder = 0
  BorderOuter = fsFlat
  VisualStyle = vsGradient
  GradientColorStop = clSkyBlue
  object RzGroupBox1: TRzGroupBox
    Left = 8
    Top = 8
    Width = 584
    Height = 200
    TabOrder = 0
    Caption = ' Жалобы '
    object RzLabel1: TRzLabel
      Left = 8
      Top = 20
      Width = 60
      Height = 13
      AutoSize = False
      Caption = 'Вес, кг'
    end
    object cxDBTextEdit1: TcxDBTextEdit
      Left = 80
      Top = 16
      Width = 121
      Height = 21
      TabOrder = 0
      Style.Color = clRed
      DataBinding.DataField = 'WEIGHT'
    end
    object cxDBMemo1: TcxDBMemo
      Left = 8
      Top = 44
      Width = 300
      Height = 89
      TabOrder = 1
      DataBinding.DataField = 'COMPLAINTS'
    end
    object cxDBCheckBox1: TcxDBCheckBox
      Left = 320
      Top = 16
      Width = 121
      Height = 21
      TabOrder = 2
      Caption = 'Привит'
      DataBinding.DataField = 'VACCINATED'
    end
    object cxDBCalcEdit1: TcxDBCalcEdit
      Left = 320
      Top = 44
      Width = 121
      Height = 21
      TabOrder = 3
      DataBinding.DataField = 'PRICE'
      Properties.DisplayFormat = ',0.000;(,0.000)'
      Properties.MaxValue = 100000.0
    end
  end
  object RzPageControl1: TRzPageControl
    Left = 8
    Top = 216
    Width = 584
    Height = 176
    TabOrder = 1
    ActivePage = RzTabSheet1
    object RzTabSheet1: TRzTabSheet
      Left = 4
      Top = 24
      Width = 576
      Height = 148
      TabOrder = 0
      Caption = 'Осмотр'
      object cxDBLookupComboBox1: TcxDBLookupComboBox
        Left = 8
        Top = 8
        Width = 200
        Height = 21
        TabOrder = 0
        DataBinding.DataField = 'KIND'
        Properties.KeyFieldNames = 'ID'
        Properties.ListFieldNames = 'NAME'
      end
      object cxDBDateEdit1: TcxDBDateEdit
        Left = 220
        Top = 8
        Width = 121
        Height = 21
        TabOrder = 1
        DataBinding.DataField = 'VISIT_DATE'
      end
    end
  end
end
)";

} // namespace

TEST(VendorClasses, AStoredDocumentPageIsReadPaintedAndWrittenBack) {
    // The text becomes binary and is wrapped under a resource name, the form ReadComponentRes
    // takes. The same blob is the reference for the comparison at the end.
    std::string blob = WrapResource("MKKVO", ObjectTextToBinary(kPageLayout));
    TForm host(nullptr);
    // Declared after its owner, the page is destroyed first, while the host still exists.
    TRzPanel page(&host);
    page.SetParent(&host);
    ReadComponentRes(blob, &page);
    // the classes keep their own names, as the page's binding code tests them exactly
    auto* edit = page.FindComponent("cxDBTextEdit1");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->ClassName(), "TcxDBTextEdit");
    // Dotted names in the layout, such as DataBinding.DataField and Style.Color, arrive in the
    // control's plain DataField and Color.
    EXPECT_EQ(static_cast<TcxDBTextEdit*>(edit)->DataField(), "WEIGHT");
    // Colours keep red in the lowest byte, so clRed is 255.
    EXPECT_EQ(static_cast<TcxDBTextEdit*>(edit)->Color(), 255);
    EXPECT_EQ(page.VisualStyle(), rvsGradient);
    // clSkyBlue is 0xF0CAA6, that is blue 240, green 202 and red 166 from the high byte down.
    EXPECT_EQ(page.GradientColorStop(), 15780518);
    // FindComponent is asked on the page although the edit sits inside the group box: the
    // components read are owned by the root and merely parented by their containers. A name not
    // found gives null through the cast as well, which the assertion catches.
    auto* calc = dynamic_cast<TcxDBCalcEdit*>(page.FindComponent("cxDBCalcEdit1"));
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->DisplayFormat(), ",0.000;(,0.000)");
    EXPECT_EQ(calc->MaxValue(), 100000);
    auto* pages = dynamic_cast<TRzPageControl*>(page.FindComponent("RzPageControl1"));
    ASSERT_NE(pages, nullptr);
    // The layout names ActivePage before the sheet itself appears, so the reference can be settled
    // only once the sheet has been read.
    EXPECT_EQ(pages->ActivePage()->ClassName(), "TRzTabSheet");
    auto* lookup = dynamic_cast<TcxDBLookupComboBox*>(page.FindComponent("cxDBLookupComboBox1"));
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->KeyField(), "ID");
    // Owned by the page, yet placed on the sheet: nesting in the layout sets the parent.
    EXPECT_EQ(lookup->Parent()->Name(), "RzTabSheet1");

    // the data row's source is set after loading, as the page does
    data::TClientDataSet row;
    row.FieldDefs().Add("WEIGHT", data::TFieldType::ftFloat);
    row.FieldDefs().Add("COMPLAINTS", data::TFieldType::ftString, 200);
    row.FieldDefs().Add("VACCINATED", data::TFieldType::ftBoolean);
    row.FieldDefs().Add("PRICE", data::TFieldType::ftFloat);
    row.FieldDefs().Add("KIND", data::TFieldType::ftInteger);
    row.FieldDefs().Add("VISIT_DATE", data::TFieldType::ftDateTime);
    row.CreateDataSet();
    // The values follow the order of the field definitions; KIND and VISIT_DATE are left null.
    row.AppendRecord({rtl::Variant(4.5), rtl::Variant("кашель"), rtl::Variant(true), rtl::Variant(-1234.5),
                      rtl::Null(), rtl::Null()});
    data::TDataSource source(&row);
    // The data link is a separate base class of the data-aware controls, so the cast picks them
    // out and passes over labels, boxes and sheets.
    for (int i = 0; i < page.ComponentCount(); ++i)
        if (auto* link = dynamic_cast<TDBControlLink*>(page.Components(i))) link->SetDataSource(&source);
    // The section after the semicolon is for negative values and supplies the parentheses in place
    // of a minus. The leading comma in the format asks for grouping: -1234.5 shows with a no-break
    // space after the 1, a decimal comma and three decimals.
    EXPECT_EQ(calc->Text(), "(1\u00A0234,500)");
    auto ops = page.PaintToOps();
    bool sawMemo = false;
    for (auto& op : ops)
        if (op.Text == "кашель") sawMemo = true;
    EXPECT_TRUE(sawMemo);

    // written back: the same stored layout (data sources made in code are not stored)
    EXPECT_EQ(ObjectBinaryToText(UnwrapResource(WriteComponentRes("MKKVO", &page))),
              ObjectBinaryToText(UnwrapResource(blob)));
}

// Reading must stop with an error that names the class; skipping the object would lose it when the
// layout is written back.
TEST(VendorClasses, AnUnknownClassInAStoredLayoutStillFails) {
    TRzPanel page(nullptr);
    try {
        ReadComponent(ObjectTextToBinary("object p: TRzPanel\n  object x: TcxDBRichEditX\n  end\nend\n"),
                      &page);
        // Reached only if the read returned normally, since a test with nothing thrown would
        // otherwise pass.
        ADD_FAILURE() << "no error";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TcxDBRichEditX not found");
    }
}

TEST(CurrencyEdit, FormatsAndLimits) {
    struct Case {
        const char* format;
        // Both limits at zero mean no limit, as 1234.5 passes with 0 and 0. Any other pair
        // applies, even an equal one: with 5 and 5, a typed 3 becomes 5. With 0 and 100 the zero
        // is a real lower limit, so -5 becomes 0.
        double min, max;
        const char* typed;
        double value;
        const char* shown;
    };
    // A comma or a point is taken as the decimal sign, spaces between digits are ignored,
    // parentheses mean a negative number and empty text means 0. Rounding touches just the shown
    // text: -0,456 shows as -0,46 while the value stays -0.456.
    const Case cases[] = {
        {",0.00;-,0.00", 0, 0, "1234,5", 1234.5, "1\u00A0234,50"},
        {",0.00;-,0.00", 0, 0, "-0,456", -0.456, "-0,46"},
        {",0.00;-,0.00", 0, 0, "1 000 000", 1000000, "1\u00A0000\u00A0000,00"},
        {",0.00;-,0.00", 0, 0, "", 0, "0,00"},
        {",0.000;(,0.000)", 0, 0, "-1234.5", -1234.5, "(1\u00A0234,500)"},
        {",0.000;(,0.000)", 0, 0, "(12,25)", -12.25, "(12,250)"},
        {",0.000;(,0.000)", 0, 0, "7", 7, "7,000"},
        {",0.00;-,0.00", 0, 100, "150", 100, "100,00"},
        {",0.00;-,0.00", 0, 100, "-5", 0, "0,00"},
        {",0.00;-,0.00", -10, 10, "-15", -10, "-10,00"},
        {",0.00;-,0.00", 5, 5, "3", 5, "5,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.typed);
        // A new edit for each row, so that no limit or value carries over from the row before.
        TCurrencyEdit edit(nullptr);
        edit.SetDisplayFormat(c.format);
        edit.SetMinValue(c.min);
        edit.SetMaxValue(c.max);
        edit.SetText(c.typed);
        // Validation does three things at once: it reads the typed text, brings the number within
        // the limits and rewrites the text in the display format. That is why both Value and Text
        // are checked after it.
        edit.ValidateEdit();
        EXPECT_DOUBLE_EQ(edit.Value(), c.value);
        EXPECT_EQ(edit.Text(), c.shown);
    }
    TCurrencyEdit edit(nullptr);
    edit.SetValue(3);
    edit.SetText("три");
    EXPECT_THROW(edit.ValidateEdit(), rtl::EConvertError);
    // The failed validation must leave the earlier value in place.
    EXPECT_EQ(edit.Value(), 3);
}

// A sum typed and taken at once (the dialog's OK clicked, or Enter pressing its default button while the
// edit keeps the focus) is the value the edit gives: it is read from the typed text, not only on leaving.
TEST(CurrencyEdit, TheTypedSumIsItsValueBeforeTheEditIsLeft) {
    // A new form is built for each way of accepting, so the second pass does not start with the
    // sum typed in the first.
    for (const bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "a click on OK");
        TForm form(nullptr);
        form.SetBounds(0, 0, 300, 200);
        auto* edit = new TCurrencyEdit(&form);
        edit->SetParent(&form);
        edit->SetBounds(8, 8, 120, 21);
        auto* ok = new TButton(&form);
        ok->SetParent(&form);
        ok->SetBounds(8, 40, 75, 25);
        ok->SetDefault(true);
        // A value the edit never gives here, so a handler that did not run cannot be taken for a
        // sum of zero.
        double taken = -1;
        ok->OnClick = [&](TObject*) { taken = edit->Value(); };
        form.Show();
        edit->SetFocus();
        // With everything selected, the typed digits replace the formatted text instead of being
        // inserted into it.
        edit->SelectAll();
        TInput::Type(&form, "1500");
        // The edit still has the focus and nothing has validated it, so 1500 can come only from
        // the text as typed.
        EXPECT_DOUBLE_EQ(edit->Value(), 1500);
        if (byEnter)
            TInput::Key(&form, VK_RETURN);
        else
            TInput::Click(ok);
        EXPECT_DOUBLE_EQ(taken, 1500);
    }
    // text that is no number keeps the value it had
    TCurrencyEdit edit(nullptr);
    edit.SetValue(3);
    edit.SetText("три");
    // Reading Value is lenient where ValidateEdit is strict: the same text raises an error there,
    // and here gives the last good value.
    EXPECT_EQ(edit.Value(), 3);
    edit.SetMaxValue(100);
    edit.SetText("250");
    // The limit applies on reading too: 250 comes back as 100 with no validation in between.
    EXPECT_EQ(edit.Value(), 100);
}

TEST(CurrencyEdit, TheDataAwareFormWritesTheClampedValue) {
    data::TClientDataSet ds;
    ds.FieldDefs().Add("SUM", data::TFieldType::ftFloat);
    ds.CreateDataSet();
    ds.AppendRecord({rtl::Variant(10.0)});
    data::TDataSource source(&ds);
    TDBCurrencyEdit edit(nullptr);
    // The limit is set before any data is shown; the stored 10 lies under it and appears
    // unchanged, as 10,00.
    edit.SetMaxValue(500);
    edit.SetDataSource(&source);
    edit.SetDataField("SUM");
    EXPECT_EQ(edit.Text(), "10,00");
    // typed over the shown text
    edit.SelectAll();
    for (char c : std::string("750")) {
        std::string key(1, c);
        edit.KeyPress(key);
    }
    // The edit is neither left nor validated before this, so posting has to end with the typed 750
    // held to 500 both in the field and in the text.
    ds.Post();
    EXPECT_EQ(ds.FieldByName("SUM").AsFloat(), 500);
    EXPECT_EQ(edit.Text(), "500,00");
}

TEST(ShowFrameModal, SizesCentresAndReturnsTheModalResult) {
    TDialogScript script;
    TFrame frame(nullptr);
    frame.SetBounds(0, 0, 300, 200);
    // Measured inside the modal handler and kept in locals, since the form that holds the frame is
    // gone once the call returns.
    int width = 0, height = 0;
    bool centred = false;
    script.OnModal("TForm", [&](TCustomForm& f) {
        width = f.ClientWidth();
        height = f.ClientHeight();
        TRect r = f.BoundsRect();
        // Only the horizontal centre is compared, with whole-number halves on both sides.
        centred = r.Left + r.Width() / 2 == Screen->Width() / 2;
        // The result is posted to the event loop, so it is set after this handler has returned,
        // while the form is shown modally. The reference stays good because the form lives until
        // its modal run ends.
        os::EventLoop::Main().Post([&f] { f.SetModalResult(mrYes); });
    });
    EXPECT_EQ(ShowFrameModal(frame, 20, 30, "Выбор"), mrYes);
    // The two numbers passed are room added to the frame's own size: 300 + 20 wide and 200 + 30
    // high.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 230);
    EXPECT_TRUE(centred);
    EXPECT_EQ(frame.Parent(), nullptr); // given back, not freed with the form
    EXPECT_EQ(frame.Width(), 300);
    EXPECT_EQ(script.Problems(), "");
}

TEST(Screen, OnActiveFormChangeFollowsTheActiveForm) {
    std::vector<std::string> seen;
    // The event carries no form, so the handler asks Screen for the active one and notes "-" when
    // there is none.
    Screen->OnActiveFormChange = [&](TObject*) {
        seen.push_back(Screen->ActiveForm() ? Screen->ActiveForm()->Name() : "-");
    };
    {
        // The forms live in an inner block so that their destruction happens while the handler is
        // still attached.
        TForm a(nullptr), b(nullptr);
        a.SetName("a");
        b.SetName("b");
        a.Activate();
        b.Activate();
        b.Activate();
        b.Deactivate();
        a.Activate();
    }
    // Screen outlives the test and the handler captures a local vector, so it must be detached
    // before that vector goes.
    Screen->OnActiveFormChange = nullptr;
    // Activating b a second time is no change and adds nothing. The first "-" is b being
    // deactivated, the last one is a being destroyed while active; b is destroyed before it, but
    // is no longer active and leaves no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "-", "a", "-"}));
}

TEST(DBNavigator, ButtonsFollowTheDatasetAndRunTheirActions) {
    data::TClientDataSet ds;
    ds.FieldDefs().Add("N", data::TFieldType::ftInteger);
    ds.CreateDataSet();
    for (int i = 1; i <= 3; ++i)
        ds.AppendRecord({rtl::Variant(i)});
    // Appending leaves the cursor on the last record. From the first one, Prior has nowhere to go
    // and Next does, which is what the next checks need.
    ds.First();
    data::TDataSource source(&ds);
    TDBNavigator nav(nullptr);
    nav.SetDataSource(&source);
    std::vector<TNavigateBtn> clicked;
    // Notes the buttons that really ran: the disabled Prior pressed below must be missing from the
    // list.
    nav.OnClick = [&](TObject*, TNavigateBtn b) { clicked.push_back(b); };
    EXPECT_FALSE(nav.ButtonEnabled(nbPrior));
    EXPECT_TRUE(nav.ButtonEnabled(nbNext));
    EXPECT_FALSE(nav.ButtonEnabled(nbPost));
    nav.BtnClick(nbPrior); // disabled: nothing
    nav.BtnClick(nbLast);
    EXPECT_EQ(ds.FieldByName("N").AsInteger(), 3);
    EXPECT_FALSE(nav.ButtonEnabled(nbNext));
    nav.BtnClick(nbEdit);
    // Editing turns Post on and Refresh off. Cancel then returns the dataset to browsing, so the
    // later moves start with no pending change.
    EXPECT_TRUE(nav.ButtonEnabled(nbPost));
    EXPECT_FALSE(nav.ButtonEnabled(nbRefresh));
    nav.BtnClick(nbCancel);
    // a click on the first button's place
    TRect first = nav.ButtonRect(nbFirst);
    // Two pixels inside the button's corner; pressing the mouse is enough to run the action. The
    // cursor stood on record 3, so First is enabled and brings it to 1.
    nav.MouseDown(mbLeft, 0, first.Left + 2, first.Top + 2);
    EXPECT_EQ(ds.FieldByName("N").AsInteger(), 1);
    EXPECT_EQ(clicked, (std::vector<TNavigateBtn>{nbLast, nbEdit, nbCancel, nbFirst}));
    // delete asks first
    TDialogScript script;
    // The same question is answered in turn: the first delete is cancelled and keeps three
    // records, the second is confirmed and leaves two.
    script.Answer("Удалить запись?", mrCancel).Answer("Удалить запись?", mrOk);
    nav.BtnClick(nbDelete);
    EXPECT_EQ(ds.RecordCount(), 3);
    nav.BtnClick(nbDelete);
    EXPECT_EQ(ds.RecordCount(), 2);
    // hidden buttons take no room
    nav.SetVisibleButtons((1u << nbPrior) | (1u << nbNext));
    // The mask has one bit per button. A hidden one has an empty place, and the two that remain
    // share the full width: Prior starts at 0 and Next ends at the right edge.
    EXPECT_EQ(nav.ButtonRect(nbFirst).Width(), 0);
    EXPECT_EQ(nav.ButtonRect(nbPrior).Left, 0);
    EXPECT_EQ(nav.ButtonRect(nbNext).Right, nav.Width());
    EXPECT_EQ(script.Problems(), "");
}

TEST(ImageComboBox, ValuesPickItemsAndTheItemsStream) {
    TForm form(nullptr);
    auto* combo = new TcxImageComboBox(&form);
    combo->SetName("cbKind");
    combo->SetParent(&form);
    // The last argument is the value looked up by SetValue, the first is the text shown: "2" finds
    // the second item, so the index is 1.
    combo->AddItem("Кошка", 0, "1");
    combo->AddItem("Собака", 1, "2");
    combo->SetValue("2");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "Собака");
    combo->SetValue("9");
    // A value no item has clears the choice and is not remembered: Value gives an empty string,
    // not "9".
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Value(), "");
    std::string saved = WriteComponent(combo);
    // The items must be stored as a collection, or the copy read from this stream would have
    // nothing to choose from.
    EXPECT_NE(ObjectBinaryToText(saved).find("Properties.Items = <"), std::string::npos);
    TForm other(nullptr);
    TcxImageComboBox copy(&other);
    ReadComponent(saved, &copy);
    ASSERT_EQ(copy.ItemsEx().Count(), 2);
    // Choosing by value in the copy shows that text and value came through the stream as a pair,
    // not just the number of items.
    copy.SetValue("1");
    EXPECT_EQ(copy.Text(), "Кошка");
}

TEST(PrinterSetupDialog, GoesThroughTheDialogService) {
    TDialogScript script;
    // The answers are used in order: the first run of the dialog is accepted with a printer and
    // orientation, the second is cancelled.
    script.AnswerPrinter("Kyocera", orLandscape).Answer(mrCancel);
    TPrinterSetupDialog dialog(nullptr);
    dialog.SetPrinterName("Default");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.PrinterName(), "Kyocera");
    EXPECT_EQ(dialog.Orientation(), orLandscape);
    EXPECT_FALSE(dialog.Execute());
    // A cancelled run returns false and keeps what the accepted one chose.
    EXPECT_EQ(dialog.PrinterName(), "Kyocera");
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[0].Request.Kind, TDialogKind::PrinterSetupDialog);
    // The request holds the name set before the first run, so the dialog opens on the current
    // printer.
    EXPECT_EQ(script.Shown()[0].Request.Value, "Default");
    EXPECT_EQ(script.Problems(), "");
}

TEST(RzGroupBar, GroupsAreComponentsWithItemsThatSendTheirClicks) {
    const char* text = "object StockForm: TForm\n"
                       "  object RzGroupBar1: TRzGroupBar\n"
                       "    object RzGroup1: TRzGroup\n"
                       "      Caption = 'Работа со складом'\n"
                       "      Items = <\n"
                       "        item\n"
                       "          Caption = 'Приход'\n"
                       "          ImageIndex = 3\n"
                       "          Tag = 301\n"
                       "          OnClick = MenuItemClick\n"
                       "        end\n"
                       "        item\n"
                       "          Caption = 'Остатки'\n"
                       "          Tag = 303\n"
                       "          OnClick = MenuItemClick\n"
                       "        end>\n"
                       "    end\n"
                       "  end\n"
                       "end\n";
    std::vector<std::intptr_t> codes;
    // The layout stores a handler by name alone, and this table ties the name to code. The sender
    // must be the item itself, as its Tag tells the entries apart; any other sender is noted as
    // -1.
    std::vector<TEventMethod> methods{{"MenuItemClick", TNotifyEvent([&](TObject* sender) {
                                           auto* item = dynamic_cast<TRzGroupItem*>(sender);
                                           codes.push_back(item ? item->Tag() : -1);
                                       })}};
    TForm form(nullptr);
    ReadFormText(form, text, methods);
    auto* bar = FindAs<TRzGroupBar>(form, "RzGroupBar1");
    // The group is nested in the bar in the layout but owned by the form, so it is found among the
    // form's components.
    std::vector<TRzGroup*> groups;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* g = dynamic_cast<TRzGroup*>(form.Components(i))) groups.push_back(g);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GroupBar(), bar);
    ASSERT_EQ(bar->GroupCount(), 1);
    EXPECT_EQ(bar->Groups(0).Caption(), "Работа со складом");
    ASSERT_EQ(bar->Groups(0).ItemCount(), 2);
    EXPECT_EQ(bar->Groups(0).Items(0).ImageIndex(), 3);
    // The arguments are the group and the item within it. Clicking the second entry first gives
    // 303 and then 301, so the order shows which item was sent.
    bar->ClickItem(0, 1);
    bar->ClickItem(0, 0);
    EXPECT_EQ(codes, (std::vector<std::intptr_t>{303, 301}));
    EXPECT_EQ(WriteFormText(form).find("object RzGroup1: TRzGroup") != std::string::npos, true);
    // Two round trips: text through the parser and back, then text through a real form and back.
    // Both must give the same text.
    EXPECT_EQ(WriteTextStream(ReadTextStream(WriteFormText(form))), WriteFormText(form));
    TForm again(nullptr);
    ReadFormText(again, WriteFormText(form), methods);
    EXPECT_EQ(WriteFormText(again), WriteFormText(form));
    // a group freed leaves the bar
    delete groups[0];
    // The pointer in the vector is stale from here on; the bar must have dropped its own reference
    // when the group was destroyed.
    EXPECT_EQ(bar->GroupCount(), 0);
}

// The card's buttons are Raize tool buttons on Raize tool bars and on plain panels, none with
// ShowCaptions: on a bar each keeps its own size in the bar's order, widened to its caption, and draws
// the caption right of its image where it has one.
TEST(RzToolButton, KeepsItsSizeAndDrawsItsCaptionBesideItsImage) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 200);
    auto* bar = new TRzToolbar(&form);
    bar->SetParent(&form);
    auto* images = new TImageList(&form);
    images->SetWidth(16);
    images->SetHeight(16);
    // An empty bitmap of the list's own size is enough: it makes image index 0 valid, and only the
    // caption's place is checked.
    TBitmap square;
    square.SetSize(16, 16);
    images->Add(square);
    bar->SetImages(images);
    auto* owner = new TRzToolButton(&form);
    owner->SetParent(bar);
    owner->SetBounds(92, 0, 90, 28);
    owner->SetCaption("Владелец");
    owner->SetImageIndex(0);
    auto* panel = new TRzPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 100, 200, 40);
    auto* open = new TRzToolButton(&form);
    open->SetParent(panel);
    open->SetBounds(2, 2, 60, 24);
    open->SetCaption("Открыть");

    // Finds the first drawn text that matches, either whole or by its first line, as a caption may
    // be recorded split into lines. No match gives nullopt, so a caption that was never drawn
    // differs from one drawn at 0, 0.
    auto textRect = [](const std::vector<TDrawOp>& ops, const std::string& text) -> std::optional<TRect> {
        for (const auto& op : ops)
            if (op.Kind == TDrawKind::DrawText &&
                (op.Text == text || (!op.Lines.empty() && op.Lines.front() == text)))
                return op.Rect;
        return std::nullopt;
    };
    auto* pays = new TRzToolButton(&form);
    pays->SetParent(bar);
    // On a bar the Left given here decides just the order. The button lands at 90, where the one
    // before it ends, and not at 434.
    pays->SetBounds(434, 0, 60, 28);
    pays->SetCaption("Платежи");
    auto* print = new TRzToolButton(&form); // made in code without a size
    print->SetParent(bar);
    // A Left far beyond the others puts this button last in the row, so it starts at 90 + 60 =
    // 150.
    print->SetLeft(2000);
    print->SetCaption("Печать документа");
    bar->ArrangeButtons();
    EXPECT_EQ(owner->BoundsRect(), Rect(0, 0, 90, 28)) << "not the bar's 23 x 22";
    EXPECT_EQ(pays->BoundsRect(), Rect(90, 0, 150, 28));
    TCanvas measure;
    // The width is measured in the bar's font, or the comparison would be with text of another
    // size.
    measure.SetFont(bar->Font());
    EXPECT_EQ(print->Left(), 150);
    EXPECT_GE(print->Width(), measure.TextWidth("Печать документа") + 6) << "widened to its caption";

    const auto barOps = bar->PaintToOps();
    const auto caption = textRect(barOps, "Владелец");
    ASSERT_TRUE(caption.has_value());
    // The button stands at 0, so its caption has to begin at 19 or further right, past the 16-wide
    // image.
    EXPECT_GE(caption->Left, owner->Left() + 3 + 16) << "right of the image";
    EXPECT_EQ(caption->Top, 0) << "on the image's line, not under it (the button is 28 high)";
    EXPECT_TRUE(textRect(panel->PaintToOps(), "Открыть").has_value()) << "a button on a panel";
}

// Buttons made in code join their bar first and get their captions after, as the card's view toolbar
// makes them: each caption widens its button and the bar lays the row out again, so every button is as
// wide as its caption and none lies over another (the last one kept the width it joined with and was
// drawn cut under the one before it).
TEST(RzToolbar, ACaptionGivenAfterTheButtonJoinedWidensItInTheRow) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 900, 200);
    auto* bar = new TRzToolbar(&form);
    bar->SetParent(&form);
    bar->SetBounds(0, 0, 900, 30);
    std::vector<TRzToolButton*> buttons;
    for (const char* caption : {"Печать документа", "Печать счета", "Прикрепить Файл", "Экспорт в Word"}) {
        auto* b = new TRzToolButton(&form);
        b->SetParent(bar);
        // No call arranges the row in this test: setting the caption must itself widen the button
        // and move the others.
        b->SetCaption(caption);
        buttons.push_back(b);
    }
    TCanvas measure;
    measure.SetFont(bar->Font());
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(buttons[i]->Caption());
        EXPECT_GE(buttons[i]->Width(), measure.TextWidth(buttons[i]->Caption()) + 6);
        // Each pair is compared once. Buttons that merely touch pass, because rectangles sharing
        // an edge have an empty intersection.
        for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_TRUE(IntersectRect(buttons[i]->BoundsRect(), buttons[j]->BoundsRect()).IsEmpty())
                << "over " << buttons[j]->Caption();
    }
    // a new caption later widens its button again and moves the ones after it
    buttons[0]->SetCaption("Документ - просмотр, печать, отправка");
    EXPECT_GE(buttons[0]->Width(), measure.TextWidth(buttons[0]->Caption()) + 6);
    // Only the first button grew, so it is compared with those after it: they must have moved
    // right by the time SetCaption returns.
    for (size_t i = 1; i < buttons.size(); ++i)
        EXPECT_TRUE(IntersectRect(buttons[0]->BoundsRect(), buttons[i]->BoundsRect()).IsEmpty())
            << buttons[i]->Caption();
}

// A bar places the labels and panels that stand on it in the same row as its buttons, in the order of
// their Left and with their own sizes, so the buttons after them start where they end instead of
// running under them.
TEST(RzToolbar, LabelsAndPanelsTakeTheirPlacesAmongTheButtons) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 200);
    auto* bar = new TRzToolbar(&form);
    bar->SetParent(&form);
    bar->SetBounds(0, 0, 800, 30);
    // The size is set before the caption, and these captions are short enough for 60, so the
    // expected places below can be exact numbers.
    auto button = [&](int left, const char* caption) {
        auto* b = new TRzToolButton(&form);
        b->SetParent(bar);
        b->SetBounds(left, 0, 60, 28);
        b->SetCaption(caption);
        return b;
    };
    auto* bonus = button(0, "Бонусы");
    auto* id = new TRzLabel(&form);
    id->SetParent(bar);
    id->SetBounds(10, 7, 100, 13);
    auto* balance = button(20, "Баланс");
    auto* plastic = new TRzPanel(&form);
    plastic->SetParent(bar);
    plastic->SetBounds(30, 3, 100, 20);
    auto* hidden = new TRzPanel(&form);
    hidden->SetParent(bar);
    hidden->SetBounds(35, 0, 300, 20);
    // Hidden but 300 wide, and ordered just before the last button: if it were counted, that
    // button would start at 620 instead of 320.
    hidden->SetVisible(false);
    auto* ankets = button(40, "Анкеты");
    // each control added arranged the bar: the order is given again, as a form does after adding them
    int left = 0;
    // The numbers 0 to 5 are ranks rather than places: the controls would overlap at them until
    // the bar is arranged.
    for (TControl* c : std::initializer_list<TControl*>{bonus, id, balance, plastic, hidden, ankets})
        c->SetLeft(left++);
    bar->ArrangeButtons();
    EXPECT_EQ(bonus->BoundsRect(), Rect(0, 0, 60, 28));
    // The row adds up widths from the left: 60, then 100 for the label, 60 and 100 again, giving
    // 60, 160, 220 and 320. The tops of 7 and 3 set earlier are replaced by the row's 0, while the
    // heights stay.
    EXPECT_EQ(id->BoundsRect(), Rect(60, 0, 160, 13)) << "its own size, after the button before it";
    EXPECT_EQ(balance->BoundsRect(), Rect(160, 0, 220, 28));
    EXPECT_EQ(plastic->BoundsRect(), Rect(220, 0, 320, 20));
    EXPECT_EQ(ankets->Left(), 320) << "a hidden control takes no place";
}
