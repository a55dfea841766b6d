#include <gtest/gtest.h>

#include <vector>

#include "vcl/Classes.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

using namespace vcl;

namespace {

// Records the order in which components go and what it was told.
std::vector<std::string>* gLog = nullptr;

class TLogged : public TComponent {
public:
    using TComponent::TComponent;
    ~TLogged() override {
        if (gLog) gLog->push_back(Name());
    }
};

class TWatcher : public TComponent {
public:
    using TComponent::TComponent;
    TComponent* Target = nullptr;
    int Removed = 0;

protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c == Target) {
            Target = nullptr;
            ++Removed;
        }
    }
};

} // namespace

TEST(Components, OwnerFreesWhatItOwnsInReverseOrder) {
    std::vector<std::string> log;
    gLog = &log;
    {
        TComponent owner(nullptr);
        for (const char* n : {"A", "B", "C"})
            (new TLogged(&owner))->SetName(n);
        EXPECT_EQ(owner.ComponentCount(), 3);
        EXPECT_EQ(owner.FindComponent("b")->Name(), "B"); // case-insensitive
    }
    gLog = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
}

TEST(Components, NamesAreUniqueIdentifiers) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    a->SetName("Edit1");
    auto* b = new TComponent(&owner);
    EXPECT_THROW(b->SetName("EDIT1"), EComponentError);
    EXPECT_THROW(b->SetName("1abc"), EComponentError);
    EXPECT_THROW(b->SetName("a b"), EComponentError);
    b->SetName("Edit2");
    b->SetName("");
    EXPECT_EQ(b->Name(), "");
    // a component that leaves its owner is no longer found there
    owner.RemoveComponent(a);
    EXPECT_EQ(owner.FindComponent("Edit1"), nullptr);
    delete a;
}

TEST(Components, FreeNotificationClearsReferencesBothWays) {
    TComponent root(nullptr);
    auto* watcher = new TWatcher(&root);
    auto* target = new TComponent(&root);
    watcher->Target = target;
    watcher->FreeNotification(target);
    delete target;
    EXPECT_EQ(watcher->Target, nullptr);
    EXPECT_EQ(watcher->Removed, 1);

    // the watcher goes first: the target must not tell a freed watcher later
    auto* w2 = new TWatcher(nullptr);
    auto* t2 = new TComponent(nullptr);
    w2->Target = t2;
    w2->FreeNotification(t2);
    delete w2;
    delete t2; // would touch freed memory if the link were kept (ASan)
}

TEST(Components, ComponentRefClearsItself) {
    TRef<TPanel> ref;
    int cleared = 0;
    {
        TForm form(nullptr);
        auto* panel = new TPanel(&form);
        ref = panel;
        EXPECT_EQ(ref.get(), panel);
    }
    EXPECT_EQ(ref.get(), nullptr);
    TComponentRef r2;
    r2.OnCleared = [&] { ++cleared; };
    auto* c = new TComponent(nullptr);
    r2 = c;
    delete c;
    EXPECT_EQ(r2.Get(), nullptr);
    EXPECT_EQ(cleared, 1);
}

TEST(Components, OwnedControlsOnNestedParentsAreFreedOnce) {
    // children owned by the form but parented to a panel: either order of destruction is safe
    auto* form = new TForm(nullptr);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* edit = new TEdit(form);
    edit->SetParent(panel);
    auto* label = new TLabel(panel); // owned and parented by the panel
    label->SetParent(panel);
    delete panel; // takes the edit and the label with it
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->ControlCount(), 0);
    delete form;
}

TEST(Components, ClassNamesComeFromTheClass) {
    TPanel p(nullptr);
    EXPECT_EQ(p.ClassName(), "TPanel");
    EXPECT_TRUE(p.ClassNameIs("tpanel"));
    EXPECT_TRUE(p.InheritsFrom("TWinControl"));
    EXPECT_FALSE(p.InheritsFrom("TButton"));
}
