// The lexer's tokens: operators of one and two characters, what follows them, and the characters it refuses.

#include "tsql/Parser.h"
#include "tsql/SqlError.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The tokens of a text as "text" for operators and "<text>" for everything else, blank-separated.
std::string Tokens(const std::string& text) {
    // Only operators stand bare, so the expected strings show how a text was split as well as its
    // characters: "a<=b" gives "<a> <= <b>", while a split operator would give "<a> < = <b>".
    // Quotes and token kinds other than Op are not told apart here.
    std::string out;
    for (const tsql::Token& t : tsql::Lex(text)) {
        // The closing End token is not part of the expected strings; without this stop it would
        // add a bracketed item to each of them.
        if (t.kind == tsql::Tok::End) break;
        if (!out.empty()) out += ' ';
        out += t.kind == tsql::Tok::Op ? t.text : "<" + t.text + ">";
    }
    return out;
}

// Operators are taken from left to right, two characters when they form a known pair and otherwise
// one. So "a<=>b" yields <= and then a lone >, while "a=<b" yields two operators because =< is no
// pair. A minus before a number stays an operator of its own: "=-1" is three tokens.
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
    // Comparing the whole joined string also catches a missing or surplus token.
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(Lexer, QuotedTextsWithDoubledClosersAndLineBreaks) {
    // the token's text, its line, and the line of the name after it
    struct Case {
        const char* text;
        // The value is what lies between the quotes, without the N prefix and with each doubled
        // closer made one.
        tsql::Tok kind;
        const char* value;
        int line, nextLine;
    } cases[] = {
        {"'it''s' x", tsql::Tok::Str, "it's", 1, 1},
        {"''''x", tsql::Tok::Str, "'", 1, 1},
        {"'' x", tsql::Tok::Str, "", 1, 1},
        {"N'a\nb\n''c''' x", tsql::Tok::NStr, "a\nb\n'c'", 1, 3},
        {"\n'\n\n' x", tsql::Tok::Str, "\n\n", 2, 4},
        {"[a]]b\nc] x", tsql::Tok::QIdent, "a]b\nc", 1, 2},
        {"\"a\"\"b\" x", tsql::Tok::QIdent, "a\"b", 1, 1},
        // a line break inside a double-quoted name is not counted
        {"\"a\nb\" x", tsql::Tok::QIdent, "a\nb", 1, 1},
        {"'{00000003-0000-4000-8000-00000000000a}' x", tsql::Tok::Str,
         "{00000003-0000-4000-8000-00000000000a}", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto tokens = tsql::Lex(c.text);
        // The quoted token, x and End. The check must stop the test on a mismatch, since tokens[0]
        // and tokens[1] are read below.
        ASSERT_EQ(tokens.size(), 3u);
        EXPECT_EQ(tokens[0].kind, c.kind);
        EXPECT_EQ(tokens[0].text, c.value);
        EXPECT_EQ(tokens[0].line, c.line);
        EXPECT_EQ(tokens[1].text, "x");
        EXPECT_EQ(tokens[1].line, c.nextLine);
        // Each text ends in the one-character name x, so its zero-based offset is the length less
        // one. For "'it''s' x" that is 8 of 9 bytes: positions count the source text, not the
        // shortened value.
        EXPECT_EQ(tokens[1].pos, std::string(c.text).size() - 1);
    }
    // a text that ends before its closer: the error names all of it
    const std::vector<std::pair<std::string, std::string>> unclosed = {
        {"select 'ab''c\nd", "Unclosed quotation mark after the character string 'ab'c\nd'."},
        {"select [ab]]", "Unclosed quotation mark after the character string 'ab]'."},
        {"select 'x''", "Unclosed quotation mark after the character string 'x''."},
    };
    // Doubled closers are already made one in the message. In "[ab]]" the two brackets are read as
    // a pair, which leaves nothing to close the name and gives 'ab]'.
    for (const auto& [text, message] : unclosed) {
        SCOPED_TRACE(text);
        try {
            tsql::Lex(text);
            // Reached only when nothing was thrown; without it a text that lexes quietly would
            // pass.
            ADD_FAILURE();
        } catch (const tsql::SqlError& e) {
            EXPECT_EQ(e.Number(), 105);
            EXPECT_EQ(e.Message(), message);
        }
    }
}

TEST(Lexer, RefusesCharactersOfNoToken) {
    // One refused character fails the whole text, wherever it stands: at the end, between names or
    // inside what would be a name.
    for (const char* text : {"select ?", "a ? b", "select `x`", "a\\b"}) {
        try {
            tsql::Lex(text);
            ADD_FAILURE() << text;
        } catch (const tsql::SqlError& e) {
            EXPECT_EQ(e.Number(), 102) << text;
        }
    }
}

TEST(Lexer, AVectorThatHeldTheTokensOfAnotherTextGivesWhatAnEmptyOneGives) {
    // Each text lexed into one vector after the texts before it, also after a text that failed half-way.
    const std::vector<std::string> texts = {
        "select * from repl_AA_D_SCLADTREE \r\nwhere idglobal_clinic='{00000003-0000-4000-8000-000000000000}'"
        "\r\nand id_parent=12 and ((isClose=0) or  (isClose is NULL))",
        "x",
        "select N'It''s', [a long ] ] name], \"dq\", 0x0aFF, 1.5e3, .5, $2.50, @v, @@ROWCOUNT -- note\n/* "
        "a\nb */ y",
        "select 'unclosed",
        "SELECT a.b FROM t WHERE c <> 'x' + N'y'",
        "",
        "exec dbo.p @a = 1, @b = N'два'",
    };
    // Declared outside the loop so that each text meets what the one before it left. The order of
    // the texts matters: "x" follows a much longer text, so leftover tokens would show in the
    // size.
    std::vector<tsql::Token> reused;
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        std::vector<tsql::Token> fresh;
        bool failed = false;
        try {
            fresh = tsql::Lex(text);
        } catch (const tsql::SqlError&) {
            // The run into an empty vector decides whether this text must fail; the reused vector
            // has to agree.
            failed = true;
        }
        try {
            tsql::Lex(text, reused);
            EXPECT_FALSE(failed);
        } catch (const tsql::SqlError&) {
            EXPECT_TRUE(failed);
            // After a failure the vector's contents are not compared, only passed on to the next
            // text as they are.
            continue;
        }
        // The loop indexes both vectors by the fresh one's size, so unequal sizes must end the
        // test here.
        ASSERT_EQ(reused.size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(reused[i].kind, fresh[i].kind);
            EXPECT_EQ(reused[i].text, fresh[i].text);
            // Every field is compared because one not set again for a token would still hold the
            // value of an earlier text.
            EXPECT_EQ(reused[i].upper, fresh[i].upper);
            EXPECT_EQ(reused[i].line, fresh[i].line);
            EXPECT_EQ(reused[i].pos, fresh[i].pos);
            EXPECT_EQ(reused[i].end, fresh[i].end);
        }
    }
}

} // namespace
