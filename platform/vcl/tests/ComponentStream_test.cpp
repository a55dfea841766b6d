/*
 * Checks the component streams at three levels: text and binary forms converted through a
 * TStreamNode tree, live components filled from a stream and written back, and the class registry
 * that supplies classes and properties by name. ReadComponent fills a root the caller has already
 * made and creates the children under it. The class registry is one shared instance, so a class
 * registered by one test stays known to those that run after it. For that reason the names used
 * for registration must differ between tests, and a test that expects a name to be unknown must
 * run before anything registers it.
 */
#include <gtest/gtest.h>

#include "vcl/ComCtrls.h"
#include "vcl/ComponentStream.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

// The layout mixes the cases the tests need: Cyrillic and plain text, a doubled quote, a set, a
// string list, a collection and a nested menu. PopupMenu names pmEdit before that menu has been
// read. The tests use child positions and exact numbers from here (edName is child 1, the root is
// 600 wide), so edits here affect them.
const char* kLayout = R"(object pnlPage: TPanel
  Left = 0
  Top = 0
  Width = 600
  Height = 450
  Caption = 'Пусто'
  Color = 14154239
  ParentColor = False
  TabOrder = 0
  object lblName: TLabel
    Left = 8
    Top = 10
    Width = 40
    Height = 13
    Caption = 'Кличка'
    Font.Charset = RUSSIAN_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'Tahoma'
    Font.Style = [fsBold, fsUnderline]
    ParentFont = False
  end
  object edName: TEdit
    Left = 60
    Top = 8
    Width = 121
    Height = 21
    Tag = 1001
    TabOrder = 0
    Text = 'Мурзик'
    Anchors = [akLeft, akTop, akRight]
    PopupMenu = pmEdit
  end
  object memNotes: TMemo
    Left = 8
    Top = 40
    Width = 185
    Height = 89
    Lines.Strings = (
      'первая'
      'it''s second')
    TabOrder = 1
  end
  object sbInfo: TStatusBar
    Left = 0
    Top = 431
    Width = 600
    Height = 19
    Panels = <
      item
        Text = 'Готово'
        Width = 150
      end
      item
        Width = 50
      end>
  end
  object pmEdit: TPopupMenu
    object miCopy: TMenuItem
      Caption = 'Копировать'
      ShortCut = 16451
    end
    object miSep: TMenuItem
      Caption = '-'
    end
  end
end
)";

} // namespace

// The text is compared with what WriteTextStream makes of the node and not with kLayout itself,
// because the writer may lay out the same content differently.
TEST(Streams, TextBinaryTextIsExact) {
    TStreamNode node = ReadTextStream(kLayout);
    EXPECT_EQ(node.ClassName, "TPanel");
    ASSERT_EQ(node.Children.size(), 5u);
    std::string binary = WriteBinaryStream(node);
    EXPECT_EQ(binary.substr(0, 4), "TPF0");
    TStreamNode again = ReadBinaryStream(binary);
    EXPECT_EQ(again, node);
    EXPECT_EQ(WriteBinaryStream(again), binary);
    EXPECT_EQ(ObjectBinaryToText(binary), WriteTextStream(node));
    EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(binary)), binary);
    // Cyrillic text is stored as a wide string, ASCII as a short one
    EXPECT_EQ(node.Find("Caption")->Type, vaWString);
    // The writer takes the smallest integer type that holds the value: 60 fits in a signed byte,
    // 1001 needs 16 bits and 14154239 needs 32.
    EXPECT_EQ(node.Children[1].Find("Left")->Type, vaInt8);
    EXPECT_EQ(node.Children[1].Find("Tag")->Type, vaInt16);
    EXPECT_EQ(node.Find("Color")->Type, vaInt32);
}

TEST(Streams, ValueTypesSurviveBothForms) {
    TStreamNode n;
    n.ClassName = "TThing";
    n.Name = "Thing1";
    // ChildPos is set together with its flag, and both have to come back for the nodes to compare
    // equal.
    n.Flags = ffInherited | ffChildPos;
    n.ChildPos = 3;
    // 5000000000 is above the 32-bit range, and -129 is one below the smallest signed byte, so
    // these two sit just where a too narrow type would spoil the value.
    n.Set("Big", TValue::Integer(5000000000LL));
    n.Set("Neg", TValue::Integer(-129));
    n.Set("Ratio", TValue::Extended(0.1));
    TValue cur;
    cur.Type = vaCurrency;
    // A currency value is carried in Int, not in Float, so it makes the trip without binary
    // rounding.
    cur.Int = 123450000;
    n.Set("Money", cur);
    TValue single;
    single.Type = vaSingle;
    // 1.5, like the date value 45000.25 below, has an exact binary form, so comparing for equality
    // is sound.
    single.Float = 1.5;
    n.Set("Single", single);
    TValue date;
    date.Type = vaDate;
    date.Float = 45000.25;
    n.Set("When", date);
    n.Set("Flag", TValue::Boolean(true));
    n.Set("Off", TValue::Boolean(false));
    TValue nil;
    nil.Type = vaNil;
    n.Set("Nothing", nil);
    // The length is given because the data starts with a zero byte; built from the bare literal,
    // the string would end up empty.
    n.Set("Blob", TValue::Binary(std::string("\x00\x01\xFF\x7F", 4)));
    n.Set("Empty", TValue::SetOf({}));
    // A control character, a quote and a two-byte UTF-8 letter each need special treatment in the
    // quoted text form.
    n.Set("Text", TValue::String("tab\there, quote ' and \xD1\x91"));
    // A short string has a one-byte length, at most 255, so 300 characters must be stored as
    // vaLString.
    n.Set("Long", TValue::String(std::string(300, 'x')));
    // A child with neither a name nor properties checks that the empty parts are still delimited
    // properly.
    TStreamNode child;
    child.ClassName = "TChild";
    n.Children.push_back(child);
    std::string bin = WriteBinaryStream(n);
    EXPECT_EQ(ReadBinaryStream(bin), n);
    std::string text = WriteTextStream(n);
    EXPECT_EQ(ReadTextStream(text), n) << text;
    EXPECT_EQ(n.Find("Long")->Type, vaLString);
}

TEST(Streams, BadStreamsRaiseClearErrors) {
    EXPECT_THROW(ReadBinaryStream("TPF1"), EReadError);
    std::string bin = ObjectTextToBinary(kLayout);
    // A stream cut in half must end in EReadError, not in a partly filled node.
    EXPECT_THROW(ReadBinaryStream(bin.substr(0, bin.size() / 2)), EReadError);
    EXPECT_THROW(ReadTextStream("object A: TPanel\n  Left = \nend"), EReadError);
    // The second byte is 11 where WriteComponentRes puts 10, and the data stops right after the
    // name, before the flags and the size.
    EXPECT_THROW(UnwrapResource(std::string("\xFF\x0B\x00MKKVO\x00", 9)), EReadError);
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand, and FAIL covers
    // the case where nothing is thrown.
    try {
        UnwrapResource("TPF0");
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Invalid stream format");
    }
    TPanel root(nullptr);
    try {
        ReadComponent(ObjectTextToBinary("object P: TPanel\n object X: TNoSuchThing\n end\nend"), &root);
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Class TNoSuchThing not found");
    }
    // Each failing read gets a root of its own, so nothing left by one attempt can affect the
    // next.
    TPanel root2(nullptr);
    try {
        ReadComponent(ObjectTextToBinary("object P: TPanel\n  Foo = 1\nend"), &root2);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_NE(std::string(e.what()).find("Property Foo does not exist"), std::string::npos);
    }
    TPanel root3(nullptr);
    TReadOptions skip;
    skip.SkipUnknownProperties = true;
    skip.SkipUnknownClasses = true;
    // Skipping has to step over the unknown value and the whole unknown object. Width comes after
    // Foo, so reading 77 shows that the reader kept its place.
    ReadComponent(
        ObjectTextToBinary("object P: TPanel\n  Foo = 1\n  Width = 77\n object X: TNoSuchThing\n end\nend"),
        &root3, skip);
    EXPECT_EQ(root3.Width(), 77);
    EXPECT_EQ(root3.ComponentCount(), 0);
}

TEST(Streams, ReadIntoLiveControlsAndWriteBackExactly) {
    std::string bin = ObjectTextToBinary(kLayout);
    TPanel root(nullptr);
    // The root already exists, so the stream only gives it its name and properties; the objects
    // nested in the stream are created here.
    ReadComponent(bin, &root);
    EXPECT_EQ(root.Name(), "pnlPage");
    EXPECT_EQ(root.Caption(), "Пусто");
    EXPECT_EQ(root.Color(), 14154239);
    ASSERT_EQ(root.ComponentCount(), 7); // four controls, the menu and its two items, all owned by the root
    auto* label = dynamic_cast<TLabel*>(root.FindComponent("lblName"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), &root);
    EXPECT_EQ(label->Font().Name(), "Tahoma");
    // Font.Height = -13 is in pixels: 13 * 72 / 96 = 9.75 points, which rounds to 10.
    EXPECT_EQ(label->Font().Size(), 10);
    EXPECT_EQ(label->Font().Style(), fsBold | fsUnderline);
    // The layout gives the identifier RUSSIAN_CHARSET, and the font holds its number, 204.
    EXPECT_EQ(label->Font().Charset(), 204);
    EXPECT_EQ(label->Font().Color(), clRed);
    auto* edit = dynamic_cast<TEdit*>(root.FindComponent("edName"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "Мурзик");
    EXPECT_EQ(edit->Tag(), 1001);
    EXPECT_EQ(edit->Anchors(), akLeft | akTop | akRight);
    auto* menu = dynamic_cast<TPopupMenu*>(root.FindComponent("pmEdit"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(edit->PopupMenu(), menu); // bound after the whole stream was read
    ASSERT_EQ(menu->Items()->Count(), 2);
    // The stored 16451 is 16384 for Ctrl plus 67, the code of 'C'.
    EXPECT_EQ(menu->Items()->Items(0)->ShortCut(), ShortCut('C', ssCtrl));
    auto* memo = dynamic_cast<TMemo*>(root.FindComponent("memNotes"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Lines().Count(), 2);
    EXPECT_EQ(memo->Lines()[1], "it's second");
    auto* sb = dynamic_cast<TStatusBar*>(root.FindComponent("sbInfo"));
    ASSERT_NE(sb, nullptr);
    ASSERT_EQ(sb->Panels().Count(), 2);
    EXPECT_EQ(sb->Panel(0)->Text(), "Готово");
    EXPECT_EQ(sb->Panel(0)->Width(), 150);

    // written back and read again into a fresh root, the streams agree exactly
    std::string written = WriteComponent(&root);
    // The second writing is compared with the first one and not with kLayout, since properties at
    // their defaults are left out when writing.
    TPanel copy(nullptr);
    ReadComponent(written, &copy);
    EXPECT_EQ(WriteComponent(&copy), written);
    TStreamNode w = ReadBinaryStream(written);
    // only what differs from the defaults is written
    EXPECT_EQ(w.Find("Visible"), nullptr);
    EXPECT_NE(w.Find("Caption"), nullptr);
    // the anchors react to the root's size after loading
    root.SetWidth(700);
    // edName is anchored left and right, so it takes up the whole growth of the root: 121 + (700 -
    // 600) = 221.
    EXPECT_EQ(edit->Width(), 221);
}

TEST(Streams, StoredLayoutResourceAndRenamingBySuffix) {
    TPanel source(nullptr);
    source.SetName("Page");
    auto* e = new TEdit(&source);
    e->SetName("edA");
    e->SetParent(&source);
    auto* l = new TLabel(&source);
    l->SetName("lbA");
    l->SetParent(&source);
    l->SetCaption("Вес");
    std::string blob = WriteComponentRes("mkkvo", &source);
    // The header takes 15 bytes: one marker byte, two for the type, six for "MKKVO" with its
    // ending zero, two for the flags and four for the size.
    ASSERT_GE(blob.size(), 15u);
    EXPECT_EQ(static_cast<unsigned char>(blob[0]), 0xFF);
    EXPECT_EQ(blob[1], 10);
    // The name was passed in lower case and is stored in upper case.
    EXPECT_EQ(blob.substr(3, 6), std::string("MKKVO\0", 6));
    EXPECT_EQ(static_cast<unsigned char>(blob[9]), 0x30);
    EXPECT_EQ(static_cast<unsigned char>(blob[10]), 0x10);
    EXPECT_EQ(blob.substr(15, 4), "TPF0");
    // Only the two low bytes of the little-endian size are put together, which is enough while the
    // stream stays below 65536 bytes.
    std::uint32_t len = static_cast<unsigned char>(blob[11]) | static_cast<unsigned char>(blob[12]) << 8;
    EXPECT_EQ(len, blob.size() - 15);

    TForm host(nullptr);
    TPanel* pages[2];
    // Both panels belong to the same host and the blob names each of them "Page". The first must
    // be renamed before the second is read, or the second would meet a name already taken in its
    // owner.
    for (int i = 0; i < 2; ++i) {
        pages[i] = new TPanel(&host);
        pages[i]->SetParent(&host);
        ReadComponentRes(blob, pages[i]);
        RenameWithSuffix(pages[i], std::to_string(i));
    }
    EXPECT_EQ(pages[0]->Name(), "Page_0");
    EXPECT_EQ(pages[1]->Name(), "Page_1");
    EXPECT_NE(pages[0]->FindComponent("edA_0"), nullptr);
    // The suffix reaches the components inside the page as well. They are owned by the page, so
    // the search starts there and not at the host.
    auto* lb = dynamic_cast<TLabel*>(pages[1]->FindComponent("lbA_1"));
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(lb->Caption(), "Вес");
}

TEST(Registry, PropertiesByNameForAnInspector) {
    TButton b(nullptr);
    SetPropValue(b, "Caption", TValue::String("ОК"));
    SetPropValue(b, "Font.Style", TValue::SetOf({"fsBold"}));
    SetPropValue(b, "ModalResult", TValue::Integer(mrOk));
    EXPECT_EQ(b.Caption(), "ОК");
    EXPECT_EQ(b.Font().Style(), fsBold);
    EXPECT_EQ(GetPropValue(b, "ModalResult").AsInteger(), mrOk);
    // An enumerated property is returned as its identifier, not as a number.
    EXPECT_EQ(GetPropValue(b, "Align").Str, "alNone");
    EXPECT_THROW(GetPropValue(b, "NoSuch"), EReadError);
    // An identifier outside the enumeration is refused and not turned into some default value.
    EXPECT_THROW(SetPropValue(b, "Align", TValue::Ident("alSideways")), EReadError);
    auto list = ListProperties(b);
    bool sawCaption = false, sawFont = false;
    for (auto& p : list) {
        // Values are listed as the text stream writes them: the two Cyrillic letters appear as
        // their code points, 1054 and 1050. An object property such as Font shows only its class
        // in brackets.
        if (p.Name == "Caption") sawCaption = p.Value == "#1054#1050";
        if (p.Name == "Font") sawFont = p.Value == "(TFont)";
    }
    EXPECT_TRUE(sawCaption);
    EXPECT_TRUE(sawFont);
    // a class of the system's own, registered as a kind of panel, is read by its name
    class TShopPanel : public TPanel {
    public:
        using TPanel::TPanel;
    };
    // The alias takes over the properties of TPanel, and the factory decides which C++ class is
    // really created.
    RegisterClassAlias("TShopPanel", "TPanel", [](TComponent* o) { return new TShopPanel(o); });
    TPanel root(nullptr);
    ReadComponent(ObjectTextToBinary("object P: TPanel\n object Rz: TShopPanel\n  Caption = 'x'\n end\nend"),
                  &root);
    auto* rz = root.FindComponent("Rz");
    ASSERT_NE(rz, nullptr);
    EXPECT_EQ(rz->ClassName(), "TShopPanel");
    EXPECT_EQ(static_cast<TPanel*>(rz)->Caption(), "x");
    EXPECT_THROW(FindClass("TUnknown"), EClassNotFound);
}

// The registry's answers follow every registration, whatever was asked before, and names are found in
// any case.
TEST(Registry, LookUpsFollowRegistrationsAndIgnoreCase) {
    auto& reg = TClassRegistry::Instance();
    const TPropInfo* caption = reg.FindProperty("TButton", "Caption");
    ASSERT_NE(caption, nullptr);
    // The same record must be returned, not just an equal one, so pointers are compared.
    EXPECT_EQ(reg.FindProperty("tbutton", "CAPTION"), caption);
    EXPECT_EQ(reg.FindProperty("TButton", "caption"), caption);
    // A shortened name must not match, even though it is the beginning of a real one.
    EXPECT_EQ(reg.FindProperty("TButton", "Captio"), nullptr);
    EXPECT_EQ(GetClass("tbutton"), GetClass("TButton"));

    class TProbePanel : public TPanel {
    public:
        using TPanel::TPanel;
        int Probe = 0;
    };
    // The object is made before its class is registered, so the later ClassOf check shows that the
    // answer depends on the registry's present state and not on the time of creation.
    TProbePanel probe(nullptr);
    ASSERT_NE(reg.ClassOf(probe), nullptr);
    EXPECT_EQ(reg.ClassOf(probe)->Name, "TPanel"); // the nearest registered ancestor
    // These misses are asked for on purpose before the registration: an answer remembered from
    // here would make the same questions fail after it.
    EXPECT_EQ(GetClass("TProbePanel"), nullptr);
    EXPECT_EQ(reg.FindProperty("TProbePanel", "Caption"), nullptr);
    RegisterClassAlias("TProbePanel", "TPanel", [](TComponent* o) { return new TProbePanel(o); });
    ASSERT_NE(GetClass("tprobepanel"), nullptr);
    EXPECT_EQ(reg.ClassOf(probe), GetClass("TProbePanel"));
    EXPECT_EQ(reg.FindProperty("TProbePanel", "Caption"), reg.FindProperty("TPanel", "Caption"));

    // Another miss before AddProperties, for the same reason: the property must be found once it
    // has been added.
    EXPECT_EQ(reg.FindProperty("TProbePanel", "Probe"), nullptr);
    TPropInfo p;
    p.Name = "Probe";
    // The casts are unchecked, so this record may be registered only for TProbePanel or classes
    // derived from it.
    p.Get = [](const TPersistent& o) { return TValue::Integer(static_cast<const TProbePanel&>(o).Probe); };
    p.Set = [](TPersistent& o, const TValue& v) { static_cast<TProbePanel&>(o).Probe = static_cast<int>(v.AsInteger()); };
    reg.AddProperties("TProbePanel", {p});
    ASSERT_NE(reg.FindProperty("tProbePanel", "probe"), nullptr);
    TPanel root(nullptr);
    ReadComponent(ObjectTextToBinary("object P: TPanel\n object Pr: TPROBEPANEL\n  PROBE = 7\n  caption = 'x'\n "
                                     "end\nend"),
                  &root);
    auto* read = dynamic_cast<TProbePanel*>(root.FindComponent("Pr"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Probe, 7);
    EXPECT_EQ(read->Caption(), "x");
}

TEST(Streams, FormStreamsWithDesignerPropertiesAreRead) {
    // The layout carries properties such as OldCreateOrder, TextHeight and ParentShowHint. They
    // must be accepted although the options do not ask for unknown properties to be skipped.
    const char* text = R"(object fmMain: TForm
  Left = 10
  Top = 20
  BorderStyle = bsDialog
  Caption = 'Main'
  ClientHeight = 200
  ClientWidth = 300
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object btOk: TButton
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Caption = 'OK'
    ModalResult = 1
    ParentShowHint = False
    TabOrder = 0
    OnClick = btOkClick
  end
end
)";
    TForm form(nullptr);
    std::vector<std::string> events;
    TReadOptions opts;
    // An event comes as a pair of names and the caller decides what to bind. The component's own
    // name is already set at this point, as the expected "btOk.OnClick=btOkClick" needs it.
    opts.OnEvent = [&](TComponent* c, const std::string& event, const std::string& method) {
        events.push_back(c->Name() + "." + event + "=" + method);
    };
    ReadComponent(ObjectTextToBinary(text), &form, opts);
    EXPECT_EQ(form.ClientWidth(), 300);
    EXPECT_EQ(form.ClientHeight(), 200);
    EXPECT_EQ(form.BorderStyle(), bsDialog);
    auto* ok = dynamic_cast<TButton*>(form.FindComponent("btOk"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_EQ(events, (std::vector<std::string>{"btOk.OnClick=btOkClick"}));
    // what is written back carries no designer leftovers
    TStreamNode back = WriteComponentNode(&form);
    EXPECT_EQ(back.Find("OldCreateOrder"), nullptr);
    EXPECT_EQ(back.Children[0].Find("ParentShowHint"), nullptr);
}

TEST(Streams, AllowedClassesRefuseAnyOtherClassBeforeReading) {
    const std::vector<std::string> allowed = {"TPanel", "tgroupbox"};
    // The options keep only a pointer to the list, so the list has to live as long as they are
    // used. "tgroupbox" is in lower case to show that case is ignored.
    TReadOptions only;
    only.AllowedClasses = &allowed;
    TPanel root(nullptr);
    ReadComponent(ObjectTextToBinary("object P: TPanel\n  Width = 50\n  object A: TPanel\n    object B: TGroupBox\n"
                                     "    end\n  end\nend"),
                  &root, only);
    EXPECT_EQ(root.ComponentCount(), 2);
    // a class deep in the tree refuses the whole stream: nothing of it is read
    TPanel other(nullptr);
    try {
        ReadComponent(ObjectTextToBinary("object P: TPanel\n  Width = 50\n  object A: TPanel\n    object E: TEdit\n"
                                         "    end\n  end\nend"),
                      &other, only);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Class TEdit may not be created here");
    }
    EXPECT_EQ(other.ComponentCount(), 0);
    // Width stands before the TEdit in the stream, so it would be 50 already if the classes were
    // checked only as the objects were reached.
    EXPECT_NE(other.Width(), 50);
    // Here the root is created from the stream too, so its own class is held to the list as well.
    EXPECT_THROW(ReadNewComponent(ObjectTextToBinary("object E: TEdit\nend"), nullptr, nullptr, only), EReadError);
}
