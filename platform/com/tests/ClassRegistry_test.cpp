/*
 * Exercises creating automation objects through the class registry, with one small in-process
 * driver class as the subject. Each test that creates the driver holds a ClassRegistration for its
 * own scope, so the process-wide default registry knows the class only while that test runs.
 * Creation then goes by ProgID, by class id or through the remote activator, and failures are
 * compared by error code. The remote activator is shared state too, so the test that changes it
 * puts the former one back.
 */
#include "com/ClassRegistry.h"

#include <gtest/gtest.h>

#include "com/ComErrors.h"

namespace {

class TDriver : public com::Dispatch {
public:
    const com::MethodTable& Methods() const override {
        // Shared by all instances and returned by reference, so it must outlive each driver; a
        // function-local static does.
        static const com::MethodTable t =
            com::MethodTable::Builder("IDriver")
                .Method("open", {}, [](com::Dispatch&, com::CallArgs& a) { a.SetResult(0); })
                .Method("boom", {}, [](com::Dispatch&, com::CallArgs&) { throw rtl::Exception("no paper"); })
                .Build();
        return t;
    }
};

com::ClassInfo DriverClass() {
    com::ClassInfo info;
    info.progId = "AddIn.TestFptr";
    // Written in lower case on purpose: a later check expects Find to return it in upper case, so
    // registration has to normalise it.
    info.clsid = "{2a0e4c21-7e11-4a0e-9a39-0d1f3c5b7e01}";
    info.threading = com::ThreadingModel::Both;
    // Builds a new object on each call, which is why two creations give different pointers.
    info.factory = [] { return std::make_shared<TDriver>(); };
    return info;
}

// Returns 0 when f raises nothing. Exceptions other than EOleException pass through and fail the
// test.
int RegistryCodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::EOleException& e) {
        return e.ErrorCode();
    }
    return 0;
}

TEST(ClassRegistry, CreatesByProgIdOrClsidWithoutRegardToCase) {
    com::ClassRegistration reg(DriverClass());
    auto a = com::CreateOleObject("addin.testfptr");
    auto b = com::CreateOleObject("{2A0E4C21-7E11-4A0E-9A39-0D1F3C5B7E01}");
    // CreateComObject also takes a class id without braces.
    auto c = com::CreateComObject("2a0e4c21-7e11-4a0e-9a39-0d1f3c5b7e01");
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b); // many instances
    EXPECT_EQ(a->Call("open"), rtl::Variant(0));
    auto info = com::ClassRegistry::Default().Find("AddIn.TestFptr");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->clsid, "{2A0E4C21-7E11-4A0E-9A39-0D1F3C5B7E01}");
    EXPECT_EQ(info->threading, com::ThreadingModel::Both);
}

TEST(ClassRegistry, ErrorsNameTheProgIdAsTheirSource) {
    com::ClassRegistration reg(DriverClass());
    try {
        com::CreateOleObject("AddIn.TestFptr")->Call("boom");
        FAIL();
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.Source(), "AddIn.TestFptr");
        EXPECT_EQ(e.Message(), "no paper");
    }
}

TEST(ClassRegistry, UnknownClassesFailAsTheSystemReportsThem) {
    EXPECT_EQ(RegistryCodeOf([] { com::CreateOleObject("AddIn.Fptr99"); }), com::CO_E_CLASSSTRING);
    // A well-formed class id that nobody registered gives "not registered", while text that names
    // no class gives CO_E_CLASSSTRING.
    EXPECT_EQ(RegistryCodeOf([] { com::CreateOleObject("{00000000-0000-0000-0000-000000000001}"); }),
              com::REGDB_E_CLASSNOTREG);
    EXPECT_EQ(RegistryCodeOf([] { com::CreateComObject("not a guid"); }), com::CO_E_CLASSSTRING);
}

TEST(ClassRegistry, RegistrationEndsWithItsObjectAndReplacesTheSameClass) {
    {
        com::ClassRegistration reg(DriverClass());
        auto second = DriverClass();
        second.progId = "AddIn.TestFptr"; // same class again: replaced, not doubled
        com::ClassRegistry::Default().Register(second);
        int n = 0;
        for (auto& c : com::ClassRegistry::Default().Classes())
            if (c.progId == "AddIn.TestFptr") ++n;
        EXPECT_EQ(n, 1);
    }
    // The second Register replaced the entry that reg had made, yet the end of reg still removes
    // the class.
    EXPECT_FALSE(com::ClassRegistry::Default().Find("AddIn.TestFptr"));
}

TEST(ClassRegistry, MalformedRegistrationsAreRefused) {
    com::ClassRegistry r;
    com::ClassInfo noFactory;
    noFactory.progId = "X.Y";
    EXPECT_THROW(r.Register(noFactory), rtl::EArgumentException);
    auto bad = DriverClass();
    // The factory is present here, so the malformed class id alone must cause the refusal.
    bad.clsid = "{123}";
    EXPECT_THROW(r.Register(bad), rtl::EArgumentException);
}

TEST(CreateRemoteComObject, WithoutAnActivatorALocalClassIsCreatedInProcess) {
    com::ClassRegistration reg(DriverClass());
    auto previous = com::SetRemoteActivator(nullptr);
    EXPECT_TRUE(com::CreateRemoteComObject("", "{2A0E4C21-7E11-4A0E-9A39-0D1F3C5B7E01}"));
    // A named computer never falls back to the local class, although that class is registered
    // here.
    EXPECT_EQ(
        RegistryCodeOf([] { com::CreateRemoteComObject("far-away", "{2A0E4C21-7E11-4A0E-9A39-0D1F3C5B7E01}"); }),
        com::REGDB_E_CLASSNOTREG);
    std::string seen;
    com::SetRemoteActivator([&](std::string_view computer, std::string_view cls) -> com::DispatchPtr {
        seen = std::string(computer) + "|" + std::string(cls);
        return std::make_shared<TDriver>();
    });
    EXPECT_TRUE(com::CreateRemoteComObject("clinic-srv", "{X}"));
    EXPECT_EQ(seen, "clinic-srv|{X}");
    // The activator refers to the local variable seen, so it must be replaced before this test
    // returns.
    com::SetRemoteActivator(previous);
}

} // namespace
