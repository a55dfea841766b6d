// Stored document layouts: panels written the way the document type designer writes them
// (vcl::WriteComponentRes) and read back through the layout reader, which creates only the classes of
// its list.

#include "common/documents/LayoutClasses.h"

#include "vcl/ComponentStream.h"
#include "vcl/DataComponents.h"
#include "vcl/DBGridEh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using common::DocumentLayoutClasses;
using common::ReadLayout;
using common::TemplateLayoutClasses;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A panel holding one component of the class (a tab sheet inside a page control), named "c".
std::unique_ptr<vcl::TRzPanel> PanelWith(const std::string& className) {
    // FindClass looks classes up by name, so they have to be registered first. The helper runs
    // once per class, so registration has to stand being repeated.
    common::RegisterLayoutClasses();
    auto panel = std::make_unique<vcl::TRzPanel>(nullptr);
    panel->SetName("pnlPage");
    // Parent and owner are kept apart: the panel owns every component, but a tab sheet needs the
    // page control as its visual parent.
    vcl::TComponent* parent = panel.get();
    if (className == "TRzTabSheet") {
        // The panel is the owner and frees the page control, so the raw pointer needs no delete.
        auto* pages = new vcl::TRzPageControl(panel.get());
        pages->SetName("pages");
        pages->SetParent(panel.get());
        parent = pages;
    }
    vcl::TComponent* c = vcl::FindClass(className).Create(panel.get());
    c->SetName("c");
    // Non-visual components have an owner but no parent, hence the test for TControl. The cast
    // down is valid because parent is either the panel or the page control, and both are windowed
    // controls.
    if (auto* control = dynamic_cast<vcl::TControl*>(c)) control->SetParent(static_cast<vcl::TWinControl*>(parent));
    return panel;
}

// Searches only the components that root owns directly, by exact name, and gives null when none
// matches. Controls nested inside others are still found, because ownership and not parentage is
// walked: the tab sheet sits in the page control but belongs to the root.
vcl::TComponent* Named(vcl::TComponent& root, const std::string& name) {
    for (int i = 0; i < root.ComponentCount(); ++i)
        if (root.Components(i)->Name() == name) return root.Components(i);
    return nullptr;
}

TEST(LayoutClasses, EveryDocumentClassIsReadBackAsItself) {
    // Walking the reader's own list means that a class added to it is tested without any change
    // here.
    for (const std::string& className : DocumentLayoutClasses()) {
        SCOPED_TRACE(className);
        auto written = PanelWith(className);
        const std::string bytes = vcl::WriteComponentRes("MKKVO", written.get());
        // The stream was written from a TRzPanel and is read into a plain TPanel, so the root
        // takes over the contents without being of the same class.
        vcl::TPanel page(nullptr);
        ReadLayout(bytes, &page, DocumentLayoutClasses());
        vcl::TComponent* back = Named(page, "c");
        // Stops the whole test at the first class that did not come back, because the next line
        // uses the pointer.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->ClassName(), className);
    }
}

TEST(LayoutClasses, DataFieldsAndDesignerPropertiesSurviveTheRoundTrip) {
    common::RegisterLayoutClasses();
    vcl::TRzPanel written(nullptr);
    written.SetName("pnlExam");
    // Height and colour belong to the root itself, so they show that its own properties are
    // restored and not just its children.
    written.SetHeight(900);
    written.SetColor(vcl::clInfoBk);
    auto* temp = new vcl::TcxDBTextEdit(&written);
    // Children created with new are owned by the panel on the stack and are freed with it.
    temp->SetName("edTemp");
    temp->SetParent(&written);
    temp->SetDataField("TEMPERATURE");
    auto* check = new vcl::TcxDBCheckBox(&written);
    check->SetName("chVaccinated");
    check->SetParent(&written);
    check->SetDataField("IS_VACC");
    check->SetValueChecked("1");
    check->SetValueUnchecked("0");
    auto* combo = new vcl::TcxDBComboBox(&written);
    combo->SetName("cbColour");
    combo->SetParent(&written);
    combo->SetDataField("COLOUR");
    // The second item has single quotes inside, which delimit strings in the text form, as well as
    // Cyrillic letters and a space.
    combo->SetItems({"белый", "рыжий 'в пятнах'"});
    auto* memo = new vcl::TcxDBMemo(&written);
    memo->SetName("mmAnamnesis");
    memo->SetParent(&written);
    memo->SetDataField("ANAMNESIS");
    memo->SetScrollBars(vcl::ssVertical);
    // No kind is set on this editor. The later check for dtkTime therefore shows that the class
    // itself supplies it.
    auto* time = new common::TcxDBTimeEdit(&written);
    time->SetName("tmVisit");
    time->SetParent(&written);
    time->SetDataField("TIME_VISIT");
    auto* lookup = new vcl::TcxDBLookupComboBox(&written);
    lookup->SetName("lcBreed");
    lookup->SetParent(&written);
    lookup->SetDataField("ID_BREED");
    lookup->SetKeyField("ID");
    lookup->SetListField("NAME");

    // The bytes serve twice: turned into text to check the stored property names, and read back to
    // check the values.
    const std::string bytes = vcl::WriteComponentRes("MKKVO", &written);
    // the designer's nested names, not the platform's flat ones
    const std::string text = vcl::ObjectBinaryToText(vcl::UnwrapResource(bytes));
    // These searches need no anchor, since the dotted prefix already makes the names distinct.
    for (const char* nested : {"DataBinding.DataField = 'TEMPERATURE'", "Properties.ValueChecked = '1'",
                               "Properties.ValueUnchecked = '0'", "DataBinding.DataField = 'COLOUR'",
                               "Properties.ScrollBars = ssVertical", "Properties.KeyFieldNames = 'ID'",
                               "Properties.ListFieldNames = 'NAME'", "object tmVisit: TcxDBTimeEdit",
                               "Properties.Items.Strings = ("})
        EXPECT_NE(text.find(nested), std::string::npos) << nested << "\n" << text;
    // The line break and four spaces pin the name to the start of a property line of a direct
    // child. DataBinding.DataField therefore does not count as a match for DataField, although it
    // ends in the same word.
    for (const char* flat : {"\n    DataField =", "\n    ValueChecked =", "\n    ScrollBars =", "\n    KeyField =",
                             "\n    Items.Strings ="})
        EXPECT_EQ(text.find(flat), std::string::npos) << flat << "\n" << text;

    vcl::TPanel page(nullptr);
    ReadLayout(bytes, &page, DocumentLayoutClasses());
    EXPECT_EQ(page.Height(), 900);
    EXPECT_EQ(page.Color(), vcl::clInfoBk);
    // A cast gives null both when the component is missing and when it came back as another class,
    // so a single assertion covers both cases before the pointers are used.
    auto* t = dynamic_cast<vcl::TcxDBTextEdit*>(Named(page, "edTemp"));
    auto* c = dynamic_cast<vcl::TcxDBCheckBox*>(Named(page, "chVaccinated"));
    auto* cb = dynamic_cast<vcl::TcxDBComboBox*>(Named(page, "cbColour"));
    auto* m = dynamic_cast<vcl::TcxDBMemo*>(Named(page, "mmAnamnesis"));
    auto* tm = dynamic_cast<common::TcxDBTimeEdit*>(Named(page, "tmVisit"));
    auto* lc = dynamic_cast<vcl::TcxDBLookupComboBox*>(Named(page, "lcBreed"));
    ASSERT_TRUE(t && c && cb && m && tm && lc);
    // The components were created under another panel; reading makes the target page both their
    // parent and their owner, so they live as long as the page does.
    EXPECT_EQ(t->Parent(), &page);
    EXPECT_EQ(t->Owner(), &page);
    EXPECT_EQ(common::LayoutDataField(*t), "TEMPERATURE");
    EXPECT_EQ(common::LayoutDataField(*c), "IS_VACC");
    EXPECT_EQ(c->ValueChecked(), "1");
    EXPECT_EQ(c->ValueUnchecked(), "0");
    EXPECT_EQ(common::LayoutDataField(*cb), "COLOUR");
    EXPECT_EQ(cb->Items().ToVector(), (std::vector<std::string>{"белый", "рыжий 'в пятнах'"}));
    EXPECT_EQ(m->ScrollBars(), vcl::ssVertical);
    EXPECT_EQ(tm->Kind(), vcl::dtkTime);
    EXPECT_EQ(common::LayoutDataField(*tm), "TIME_VISIT");
    EXPECT_EQ(lc->KeyField(), "ID");
    EXPECT_EQ(lc->ListField(), "NAME");
    // A control that has no data field gives an empty string, so callers can ask any component
    // without checking its class first.
    EXPECT_EQ(common::LayoutDataField(page), "");
}

// Which reader may create which class: the page reader of documents and the template readers differ.
TEST(LayoutClasses, EachReaderCreatesOnlyItsOwnClasses) {
    // The flags tell which reader accepts the class: TcxDBTextEdit passes both, TRzDBMemo only the
    // document reader, TButton neither. PanelWith can still create a TButton, so what refuses it
    // is the list passed to the reader, not a missing registration.
    struct Case {
        const char* className;
        bool document;
        bool templates;
    } cases[] = {
        {"TcxDBTextEdit", true, true},  {"TcxDBTimeEdit", true, true},     {"TRzDBEdit", true, true},
        {"TRzPageControl", true, false}, {"TRzDBMemo", true, false},        {"TRzTabScroller", true, false},
        {"TButton", false, false},       {"TcxDBCurrencyEdit", false, false}, {"TEdit", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        auto written = PanelWith(c.className);
        const std::string bytes = vcl::WriteComponentRes("MKKVO", written.get());
        // The same bytes are read once with each list, so a difference in outcome can come only
        // from the list.
        for (bool document : {true, false}) {
            const auto& list = document ? DocumentLayoutClasses() : TemplateLayoutClasses();
            const bool allowed = document ? c.document : c.templates;
            EXPECT_EQ(Contains(list, c.className), allowed);
            vcl::TPanel page(nullptr);
            // An arbitrary width that serves as a marker: if the refused stream had set the root's
            // properties first, 77 would be gone.
            page.SetWidth(77);
            try {
                ReadLayout(bytes, &page, list);
                // Reached only when nothing was raised, so a forbidden class that slips through
                // fails here; the handler below catches the opposite mistake.
                EXPECT_TRUE(allowed);
                EXPECT_NE(Named(page, "c"), nullptr);
            } catch (const vcl::EReadError& e) {
                EXPECT_FALSE(allowed);
                // refused as a whole: nothing of the stream reached the page
                EXPECT_STREQ(e.what(), (std::string("Class ") + c.className + " may not be created here").c_str());
                // Together with the width this shows that a refusal leaves no half-built page
                // behind, so the caller may go on using it.
                EXPECT_EQ(page.ComponentCount(), 0);
                EXPECT_EQ(page.Width(), 77);
            }
        }
    }
}

TEST(LayoutClasses, AStreamWithoutTheResourceHeaderIsNotALayout) {
    common::RegisterLayoutClasses();
    vcl::TRzPanel written(nullptr);
    written.SetName("pnl");
    vcl::TPanel page(nullptr);
    // WriteComponent gives the bare component stream, without the header that WriteComponentRes
    // puts in front. The exception type is the same as for a refused class, so one handler covers
    // both.
    EXPECT_THROW(ReadLayout(vcl::WriteComponent(&written), &page, DocumentLayoutClasses()), vcl::EReadError);
}

} // namespace
