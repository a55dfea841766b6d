// The lexer's tokens: operators of one and two characters, what follows them, and the characters it refuses.

#include "tsql/Parser.h"
#include "tsql/SqlError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tokens of a text as "text" for operators and "<text>" for everything else, blank-separated.
std::string Tokens(const std::string& text) {
    std::string out;
    for (const tsql::Token& t : tsql::Lex(text)) {
        if (t.kind == tsql::Tok::End) break;
        if (!out.empty()) out += ' ';
        out += t.kind == tsql::Tok::Op ? t.text : "<" + t.text + ">";
    }
    return out;
}

TEST(Lexer, OperatorsOfOneAndTwoCharacters) {
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"a<=b", "<a> <= <b>"},
        {"a>=b", "<a> >= <b>"},
        {"a<>b", "<a> <> <b>"},
        {"a!=b a!<b a!>b", "<a> != <b> <a> !< <b> <a> !> <b>"},
        {"x+=1 x-=1 x*=2 x/=2 x%=3 x&=1 x|=1 x^=1", "<x> += <1> <x> -= <1> <x> *= <2> <x> /= <2> <x> %= <3> "
                                                  "<x> &= <1> <x> |= <1> <x> ^= <1>"},
        {"t::f", "<t> :: <f>"},
        // no two-character operator: each character on its own
        {"a==b", "<a> = = <b>"},
        {"a=<b", "<a> = < <b>"},
        {"a><b", "<a> > < <b>"},
        {"a<=>b", "<a> <= > <b>"},
        {"a:b", "<a> : <b>"},
        {"a~b", "<a> ~ <b>"},
        {"(a),b.c;{d}", "( <a> ) , <b> . <c> ; { <d> }"},
        {"a =-1", "<a> = - <1>"},
        // an operator at the very end
        {"a <", "<a> <"},
        {"a !", "<a> !"},
        {"a :", "<a> :"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(Lexer, RefusesCharactersOfNoToken) {
    for (const char* text : {"select ?", "a ? b", "select `x`", "a\\b"}) {
        try {
            tsql::Lex(text);
            ADD_FAILURE() << text;
        } catch (const tsql::SqlError& e) {
            EXPECT_EQ(e.Number(), 102) << text;
        }
    }
}

} // namespace
