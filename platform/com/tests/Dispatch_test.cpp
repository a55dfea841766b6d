/*
 * Checks late-bound calls from the caller's side: a name or id is resolved through a method table,
 * the arguments pass through CallArgs to a handler, and results, written-back arguments or an
 * EOleException come out. Most tests call one sample server whose table mixes methods, a property,
 * a constant, optional parameters and a variadic method. Its handlers are deliberately tiny, so a
 * wrong value points at the dispatch layer and not at them. The later tests build method tables
 * directly, to check name matching, uniqueness and inheritance, and end with members supplied
 * outside the table.
 */
#include "com/Dispatch.h"

#include <gtest/gtest.h>

#include "com/ComErrors.h"
#include "rtl/Exception.h"

namespace {

using com::CallArgs;
using com::InvokeKind;
using rtl::Variant;

// A small server class in the manner of the server interfaces: ids from 301, out-parameters, a property.
class TSample : public com::Dispatch {
public:
    const com::MethodTable& Methods() const override {
        // Declaration order fixes the ids: a member inserted before DOCUMCODE would shift the 305
        // and 306 the tests expect. A property takes one id for read and write. The explicit 384
        // moves the counter, so the next members get 385, 386 and 387.
        static const com::MethodTable table =
            com::MethodTable::Builder("ISample", 301)
                .Method("getError", {com::Out("ErrCode")}, &TSample::getError)
                .Method("ReturnAge",
                        {com::In("DB"), com::In("DE"), com::Out("Y"), com::Out("M"), com::Out("D")},
                        &TSample::ReturnAge)
                .Method("ReversReturnAge", {com::In("DB"), com::Ref("DE")}, &TSample::ReversReturnAge)
                .Method("SetConnectString", {com::InRef("exeParam"), com::Out("ErrCode")},
                        &TSample::SetConnectString)
                .Property("DOCUMCODE", &TSample::GetDocumCode, &TSample::SetDocumCode)
                .Method("Fail", {}, &TSample::Fail)
                .Method("FailOle", {}, &TSample::FailOle)
                .Method("Echo", {com::In("Value")}, &TSample::Echo)
                .Method("Opt", {com::In("A"), com::Optional(com::In("B")), com::Optional(com::Out("C"))},
                        &TSample::Opt)
                .Method(384, "Explicit", {}, &TSample::Echo0)
                .Method("AfterExplicit", {}, &TSample::Echo0)
                .Constant("LIBFPTR_PARAM_DOCUMENT_CLOSED", 65644)
                .VarArgMethod("Sum", &TSample::Sum)
                .Build();
        return table;
    }

    // The value getError hands back. It is not zero, so a result that was never written cannot
    // pass for it.
    int status = 100;
    int config = 0;
    std::string documCode;

    void getError(CallArgs& a) { a.Out(0) = status; }
    // Y is the plain difference DE - DB: 10 and 15 give 5. The out parameters follow the two
    // inputs, hence the indexes 2 to 4.
    void ReturnAge(CallArgs& a) {
        a.Out(2) = a[1].AsInteger() - a[0].AsInteger();
        a.Out(3) = 0;
        a.Out(4) = 0;
    }
    // DE is a Ref parameter, so it still holds the caller's value on entry and is then
    // overwritten: 10 and 4 give 6.
    void ReversReturnAge(CallArgs& a) { a.Out(1) = a[0].AsInteger() - a[1].AsInteger(); }
    // Reads its argument by parameter name and leaves ErrCode unwritten, which lets a test see
    // that out arguments are cleared on entry.
    void SetConnectString(CallArgs& a) { config = a["exeParam"].AsInteger(); }
    void GetDocumCode(CallArgs& a) { a.SetResult(documCode); }
    void SetDocumCode(CallArgs& a) { documCode = a.Value().AsString(); }
    void Fail(CallArgs&) { throw rtl::EDatabaseError("Invalid object name 'nosuch'."); }
    // Carries its own code and source, unlike Fail, so a test can tell whether dispatch keeps them
    // or puts in its defaults.
    void FailOle(CallArgs&) { throw rtl::EOleException("Driver said no", -42, "Driver"); }
    void Echo(CallArgs& a) { a.SetResult(a[0]); }
    // Returns the id of the member it was called as, so one handler can serve several table
    // entries.
    void Echo0(CallArgs& a) { a.SetResult(a.Declared().id); }
    // B and C may both be missing from the call. An omitted B reads as empty, and writing C must
    // work even when the caller gave only A, as in the call with the single argument 1.
    void Opt(CallArgs& a) {
        a.SetResult(a[1].IsEmpty() ? "no B" : "B");
        a.Out(2) = "C set";
    }
    // Count() is the number of arguments actually passed, since a variadic member declares no
    // parameters.
    void Sum(CallArgs& a) {
        int s = 0;
        for (std::size_t i = 0; i < a.Count(); ++i)
            s += a[i].AsInteger();
        a.SetResult(s);
    }
};

// Returns the error code of the EOleException f raises, or 0 when it raises nothing. Other
// exception types escape and fail the test, so this also checks that errors were converted.
int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::EOleException& e) {
        return e.ErrorCode();
    }
    return 0;
}

TEST(Dispatch, IdsFollowTableOrderFromTheFirstIdAndExplicitIdsContinueTheCount) {
    TSample s;
    EXPECT_EQ(s.GetIDOfName("getError"), 301);
    EXPECT_EQ(s.GetIDOfName("ReturnAge"), 302);
    EXPECT_EQ(s.GetIDOfName("DOCUMCODE"), 305); // one id for read and write
    EXPECT_EQ(s.GetIDOfName("Fail"), 306);
    EXPECT_EQ(s.GetIDOfName("Explicit"), 384);
    EXPECT_EQ(s.GetIDOfName("AfterExplicit"), 385);
}

TEST(Dispatch, NamesAreMatchedWithoutRegardToCase) {
    TSample s;
    EXPECT_EQ(s.GetIDOfName("GETERROR"), 301);
    Variant err;
    s.Call("geterror", {com::ByRef(err)});
    EXPECT_EQ(err, Variant(100));
}

TEST(Dispatch, UnknownNameFailsWithTheUnknownNameError) {
    TSample s;
    try {
        // The argument does not matter: the name is looked up first, so the error is about the
        // name and not about a count.
        s.Call("MakeProviderR", {"clExe"});
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), com::DISP_E_UNKNOWNNAME);
        EXPECT_EQ(e.Message(), "Unknown name.");
        // No error source was set on the object, so the name of its table stands in.
        EXPECT_EQ(e.Source(), "ISample");
    }
    EXPECT_EQ(CodeOf([&] { s.GetIDOfName("MakePr"); }), com::DISP_E_UNKNOWNNAME);
}

TEST(Dispatch, OutArgumentsAreClearedOnEntryAndWrittenBack) {
    TSample s;
    // All three start with old values of differing types, so a result that was not written back
    // would show.
    Variant y = "stale", m = 7, d = 8;
    s.Call("ReturnAge", {10, 15, com::ByRef(y), com::ByRef(m), com::ByRef(d)});
    EXPECT_EQ(y, Variant(5));
    EXPECT_EQ(m, Variant(0));

    // A method that does not write its out argument leaves it empty, not the caller's old value.
    Variant err = 55;
    s.Call("SetConnectString", {3, com::ByRef(err)});
    EXPECT_TRUE(err.IsEmpty());
    EXPECT_EQ(s.config, 3);
}

TEST(Dispatch, ByReferenceArgumentIsReadAndReceivesTheResult) {
    TSample s;
    Variant de = 4;
    s.Call("ReversReturnAge", {10, com::ByRef(de)});
    EXPECT_EQ(de, Variant(6));
}

TEST(Dispatch, PropertyGetAndPutShareOneMember) {
    TSample s;
    s.Put("DOCUMCODE", "QV-1");
    EXPECT_EQ(s.Get("documcode"), Variant("QV-1"));
    // A property read through a method call, as late binding does not tell them apart.
    EXPECT_EQ(s.Call("DOCUMCODE"), Variant("QV-1"));
    // A method cannot be assigned.
    EXPECT_EQ(CodeOf([&] { s.Put("Echo", 1); }), com::DISP_E_MEMBERNOTFOUND);
}

TEST(Dispatch, ConstantsReadAsProperties) {
    TSample s;
    // A constant has a getter and no setter: reading works, while a put fails just as a put to a
    // method does.
    EXPECT_EQ(s.Get("LIBFPTR_PARAM_DOCUMENT_CLOSED"), Variant(65644));
    EXPECT_EQ(CodeOf([&] { s.Put("LIBFPTR_PARAM_DOCUMENT_CLOSED", 1); }), com::DISP_E_MEMBERNOTFOUND);
}

TEST(Dispatch, ServerExceptionBecomesOleErrorAndTheObjectStaysUsable) {
    TSample s;
    try {
        s.Call("Fail");
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.Message(), "Invalid object name 'nosuch'.");
        // An exception without an OLE code of its own is reported as E_UNEXPECTED with its message
        // kept.
        EXPECT_EQ(e.ErrorCode(), com::E_UNEXPECTED);
        EXPECT_EQ(e.Source(), "ISample");
    }
    try {
        s.Call("FailOle");
        FAIL() << "no error";
    } catch (const rtl::EOleException& e) {
        EXPECT_EQ(e.ErrorCode(), -42);
        // An EOleException passes with its own code and source; "ISample" does not replace
        // "Driver".
        EXPECT_EQ(e.Source(), "Driver");
    }
    EXPECT_EQ(s.Call("Echo", {"still here"}), Variant("still here"));
}

TEST(Dispatch, ArgumentCountsAreChecked) {
    TSample s;
    EXPECT_EQ(CodeOf([&] { s.Call("Echo"); }), com::DISP_E_BADPARAMCOUNT);
    // Too many arguments are refused as well as too few; only a variadic member such as Sum takes
    // any number.
    EXPECT_EQ(CodeOf([&] { s.Call("Echo", {1, 2}); }), com::DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(s.Call("Opt", {1}), Variant("no B"));
    Variant c;
    EXPECT_EQ(s.Call("Opt", {1, 2, com::ByRef(c)}), Variant("B"));
    EXPECT_EQ(c, Variant("C set"));
    EXPECT_EQ(s.Call("Sum", {1, 2, 3, 4}), Variant(10));
}

TEST(Dispatch, InvokeByIdUsesTheSameMembers) {
    TSample s;
    // Invoke works on the caller's list in place, so the out value appears in args[0] without
    // ByRef. The slot must exist beforehand.
    std::vector<Variant> args{Variant()};
    s.Invoke(s.GetIDOfName("getError"), InvokeKind::Method, args);
    EXPECT_EQ(args[0], Variant(100));
    // An unknown id gives a different code from an unknown name, because no name lookup takes
    // place.
    EXPECT_EQ(CodeOf([&] { s.Invoke(999, InvokeKind::Method, args); }), com::DISP_E_MEMBERNOTFOUND);
}

TEST(Dispatch, WritingAnInArgumentIsAProgrammingError) {
    class TBad : public com::Dispatch {
    public:
        const com::MethodTable& Methods() const override {
            static const com::MethodTable t =
                com::MethodTable::Builder("IBad")
                    .Method("W", {com::In("x")}, [](com::Dispatch&, CallArgs& a) { a.Out(0) = 1; })
                    .Build();
            return t;
        }
    } bad;
    // Parameter x is declared In, so Out(0) raises inside the handler, and the caller receives
    // that as an EOleException like any other failure.
    EXPECT_THROW(bad.Call("W", {0}), rtl::EOleException);
}

TEST(MethodTable, DuplicateNamesAndIdsAreRejected) {
    auto noop = [](com::Dispatch&, CallArgs&) {};
    // Names that differ only in case are duplicates, because a lookup could not tell them apart.
    EXPECT_THROW(com::MethodTable::Builder("I").Method("A", {}, noop).Method("a", {}, noop).Build(),
                 rtl::EInvalidOperation);
    EXPECT_THROW(com::MethodTable::Builder("I").Method(5, "A", {}, noop).Method(5, "B", {}, noop).Build(),
                 rtl::EInvalidOperation);
}

// Only the ASCII letters match their other case, at every place of a name, long names as well; the
// signs beside the letters in the character table ('@' '[' '`' '{') and other bytes match only themselves.
TEST(MethodTable, NamesMatchWithoutRegardToTheCaseOfLettersOnly) {
    auto noop = [](com::Dispatch&, CallArgs&) {};
    // The odd names sit next to the letters on purpose. '@' and '`', '[' and '{', and the bytes A9
    // and 89 each differ only in the bit 0x20, just as 'A' and 'a' do, so a comparison that
    // ignored this bit everywhere would match them wrongly. The 31-character name covers
    // comparison in blocks, with differences at its very end.
    const com::MethodTable t = com::MethodTable::Builder("I", 1)
                                   .Method("a@b", {}, noop)
                                   .Method("z[y", {}, noop)
                                   .Method("AS_GetRecordsAndMoreThanSixteen", {}, noop)
                                   .Method("Name\xC3\xA9", {}, noop)
                                   .Method("Q", {}, noop)
                                   .Build();
    struct Case {
        const char* asked;
        int id; // 0: not found
    } cases[] = {
        {"A@B", 1},
        {"a`b", 0},
        {"a@B", 1},
        {"Z[Y", 2},
        {"z{y", 0},
        {"as_getrecordsandmorethansixteen", 3},
        {"AS_GETRECORDSANDMORETHANSIXTEEN", 3},
        {"AS_GetRecordsAndMoreThanSixteeN", 3},
        {"AS_GetRecordsAndMoreThanSixtee", 0},
        {"AS_GetRecordsAndMoreThanSixteen_", 0},
        {"AS_GetRecordsAndMoreThanSixtefn", 0},
        {"NAME\xC3\xA9", 4},
        {"name\xC3\x89", 0}, // a capital beyond ASCII is another name
        {"q", 5},
        {"", 0},
        {"QQ", 0},
    };
    for (const auto& c : cases) {
        const com::Member* m = t.Find(c.asked);
        // Ids start at 1 in this table, so 0 is free to mean "not found".
        EXPECT_EQ(m ? m->id : 0, c.id) << c.asked;
    }
}

TEST(MethodTable, DerivedTableExtendsItsBase) {
    auto noop = [](com::Dispatch&, CallArgs&) {};
    // The derived table refers to its base by pointer, so the base must live at least as long.
    static const com::MethodTable base =
        com::MethodTable::Builder("IBase", 1).Method("AS_X", {}, noop).Build();
    const com::MethodTable derived =
        com::MethodTable::Builder("IDerived", 301, &base).Method("Y", {}, noop).Build();
    ASSERT_NE(derived.Find("as_x"), nullptr);
    // An inherited member keeps the id its base table gave it.
    EXPECT_EQ(derived.Find("as_x")->id, 1);
    EXPECT_EQ(derived.Find(301)->name, "Y");
    EXPECT_EQ(derived.Find("nothing"), nullptr);
    // Ids must be unique across the whole chain: Z would get id 1, which AS_X already has in the
    // base. Starting at 301, as above, avoids the clash.
    EXPECT_THROW(com::MethodTable::Builder("I2", 1, &base).Method("Z", {}, noop).Build(),
                 rtl::EInvalidOperation);
}

// Members made at call time (names that no table lists).
TEST(Dispatch, DynamicMembersAnswerNamesTheTableLacks) {
    class TDyn : public com::Dispatch {
    public:
        const com::MethodTable& Methods() const override {
            static const com::MethodTable t = com::MethodTable::Builder("IDyn").Build();
            return t;
        }

    protected:
        // Returns a pointer into the object itself, so the member stays valid after the return,
        // until the next lookup fills it again. The comparison here is exact, unlike a table
        // lookup, and nullptr makes the call fail as an unknown name.
        const com::Member* FindDynamic(std::string_view name) override {
            if (name != "Cells") return nullptr;
            member_.name = "Cells";
            // Lookup by id asks only the table, so this member is reached by name and not through
            // this number.
            member_.id = 1000;
            member_.isProperty = true;
            member_.params = {com::In("Row"), com::In("Col")};
            member_.getter = [](com::Dispatch&, CallArgs& a) {
                a.SetResult(a[0].AsInteger() * 100 + a[1].AsInteger());
            };
            return &member_;
        }

    private:
        com::Member member_;
    } dyn;
    // The index arguments arrive in call order: 2 * 100 + 3 = 203, so swapped arguments would give
    // 302.
    EXPECT_EQ(dyn.Get("Cells", {2, 3}), Variant(203));
    EXPECT_EQ(CodeOf([&] { dyn.Get("Rows"); }), com::DISP_E_UNKNOWNNAME);
}

} // namespace
