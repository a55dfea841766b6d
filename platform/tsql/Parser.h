#pragma once
// The T-SQL lexer and parser (internal). Parse() turns a batch into statements or raises SqlError
// 102/156 ("Incorrect syntax near ...") with the line of the offending token.

#include "tsql/Ast.h"

#include <string>
#include <string_view>
#include <vector>

namespace tsql {

enum class Tok { End, Ident, QIdent, Var, Global, Str, NStr, Int, Dec, Float, Bin, Op };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier/literal content (quotes removed), operator text
    std::string upper; // upper-case text of identifiers and keywords
    int line = 1;
    size_t pos = 0, end = 0; // byte range in the source
};

std::vector<Token> Lex(std::string_view source);
// The same into out (emptied first), whose room is used again.
void Lex(std::string_view source, std::vector<Token>& out);

Batch Parse(std::string_view source);
Batch Parse(std::string_view source, std::vector<Token> tokens); // tokens: Lex(source)

// The value and type a literal token stands for (numbers, strings, N'' strings, 0x binaries); false for
// any other token. Throws as the parser does for a number out of range.
bool TokenLiteral(const Token& t, Value& v, SqlType& type);

// Splits a script at lines that hold only GO (optionally "GO n"); returns the batches and their first lines.
struct ScriptBatch {
    std::string text;
    int firstLine = 1;
    int repeat = 1;
};
std::vector<ScriptBatch> SplitScript(std::string_view script);

// Expression text written back as T-SQL (for defaults and computed columns in the catalog).
std::string SourceText(std::string_view source, size_t from, size_t to);

} // namespace tsql
