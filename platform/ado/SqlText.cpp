/*
 * Reads and rewrites SQL statements by scanning their characters, without a full parser. One walk
 * that passes over literals, bracketed names and comments finds the :name parameters, both for
 * listing them and for turning them into @name variables. A separate scan finds the table after
 * the outermost FROM. The string list holds a statement as lines and as one joined text, which is
 * rebuilt on demand after a line is added or the list is cleared.
 */
#include "ado/SqlText.h"

#include "data/Fields.h"

#include <algorithm>
#include <cctype>

namespace ado {

namespace {

// By the bytes themselves (every byte from 0x80 on belongs to a name, in any locale), without a call each.
bool NameChar(char c) {
    // Setting bit 0x20 folds capitals onto small letters, 'A' (0x41) to 'a' (0x61), so one range
    // check serves both.
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') || u == '_' || u >= 0x80;
}

// Calls visit(pos, name) for each :name; returns nothing. Skips literals and comments.
template <class F> void Walk(std::string_view s, F visit) {
    if (s.find(':') == std::string_view::npos) return; // most statements: no parameter, no walk
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\'' || c == '"' || c == '[') {
            char close = c == '[' ? ']' : c;
            ++i;
            while (i < s.size()) {
                if (s[i] == close) {
                    // A doubled closing mark stands for the character itself: in 'it''s :x' the
                    // literal goes on to the last quote, and :x is not a parameter.
                    if (i + 1 < s.size() && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            auto end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
        } else if (c == ':') {
            // A double colon, as in geometry::Parse, is passed over whole; otherwise its second
            // colon would start a parameter.
            if (i + 1 < s.size() && s[i + 1] == ':') {
                i += 2;
                continue;
            }
            std::size_t b = i + 1, e = b;
            while (e < s.size() && NameChar(s[e]))
                ++e;
            // A colon right after a name character does not start a parameter, so a:b is left
            // alone. visit gets the position of the colon and the one just past the name.
            if (e > b && (i == 0 || !NameChar(s[i - 1]))) {
                visit(i, e, s.substr(b, e - b));
                i = e;
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
}

} // namespace

std::vector<std::string> ParseParamNames(std::string_view sql) {
    std::vector<std::string> out;
    Walk(sql, [&](std::size_t, std::size_t, std::string_view name) {
        // Names are compared without regard to case, so :Id and :ID give one entry, spelled as it
        // first appears.
        for (auto& n : out)
            if (data::SameText(n, name)) return;
        out.emplace_back(name);
    });
    return out;
}

// "Id = :Id OR Parent = :id" becomes "Id = @Id OR Parent = @Id", with one pair in names: the
// parameter's name and its variable without the '@'. Both places share the variable chosen at the
// first.
std::string TranslateParams(std::string_view sql, std::vector<std::pair<std::string, std::string>>& names) {
    names.clear();
    std::string upper; // the statement in capitals, made at its first parameter
    std::string out;
    std::size_t last = 0;
    Walk(sql, [&](std::size_t b, std::size_t e, std::string_view name) {
        std::string var;
        for (auto& [n, v] : names)
            if (data::SameText(n, name)) var = v;
        if (var.empty()) {
            // A variable of the batch with the same name keeps its own meaning.
            std::string candidate(name);
            if (upper.empty()) upper = data::UpperText(sql);
            // This is a plain text search, so @IdList also makes :Id become @__p_Id.
            if (upper.find("@" + data::UpperText(candidate)) != std::string::npos)
                candidate = "__p_" + candidate;
            var = candidate;
            names.emplace_back(std::string(name), var);
        }
        out.append(sql.substr(last, b - last));
        out += "@" + var;
        last = e;
    });
    // Copies what follows the last parameter, or the whole statement when there was none.
    out.append(sql.substr(last));
    return out;
}

// Returns the first table after a FROM outside all parentheses, with its brackets kept: "SELECT
// (SELECT MAX(x) FROM A) FROM [dbo].[B] b" gives "[dbo].[B]". The result is empty when there is no
// such FROM or when a subquery follows it.
std::string BaseTableOf(std::string_view s) {
    int depth = 0;
    std::size_t i = 0;
    auto skipBlank = [&] {
        // Blanks and comments can alternate, so the loop goes on until neither is found.
        for (;;) {
            while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
                ++i;
            if (i + 1 < s.size() && s[i] == '-' && s[i + 1] == '-') {
                while (i < s.size() && s[i] != '\n')
                    ++i;
            } else if (i + 1 < s.size() && s[i] == '/' && s[i + 1] == '*') {
                auto end = s.find("*/", i + 2);
                i = end == std::string_view::npos ? s.size() : end + 2;
            } else {
                break;
            }
        }
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == '\'' || c == '"' || c == '[') {
            char close = c == '[' ? ']' : c;
            ++i;
            while (i < s.size()) {
                if (s[i] == close) {
                    if (i + 1 < s.size() && s[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (i + 1 < s.size() && ((c == '-' && s[i + 1] == '-') || (c == '/' && s[i + 1] == '*'))) {
            skipBlank();
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')') --depth;
        // The characters on both sides are checked so that names such as valid_from or fromDate do
        // not count as the keyword.
        if (depth == 0 && (c == 'f' || c == 'F') && (i == 0 || !NameChar(s[i - 1])) && i + 4 <= s.size() &&
            data::SameText(s.substr(i, 4), "from") && (i + 4 == s.size() || !NameChar(s[i + 4]))) {
            i += 4;
            skipBlank();
            std::string name;
            while (i < s.size()) {
                if (s[i] == '[') {
                    auto end = s.find(']', i);
                    if (end == std::string_view::npos) return {};
                    name.append(s.substr(i, end - i + 1));
                    i = end + 1;
                } else if (NameChar(s[i]) || s[i] == '#' || s[i] == '@') {
                    const std::size_t from = i;
                    while (i < s.size() && (NameChar(s[i]) || s[i] == '#' || s[i] == '@'))
                        ++i;
                    name.append(s.substr(from, i - from));
                } else {
                    break;
                }
                if (i < s.size() && s[i] == '.') {
                    name.push_back('.');
                    ++i;
                    continue;
                }
                break;
            }
            skipBlank();
            // A table variable, or a function call such as dbo.Split(@s), is not a base table.
            if (name.empty() || name[0] == '@' || (i < s.size() && s[i] == '(')) return {};
            return name;
        }
        ++i;
    }
    return {};
}

// Every line ends in CR LF, the last one too. The reference shows the member itself, so its
// content changes with the next edit.
const std::string& TSQLStrings::Text() const {
    if (!textMade_) {
        std::size_t size = 0;
        for (auto& l : lines_)
            size += l.size() + 2;
        text_.clear();
        text_.reserve(size);
        for (auto& l : lines_) {
            text_ += l;
            text_ += "\r\n";
        }
        textMade_ = true;
    }
    return text_;
}

void TSQLStrings::SetText(std::string_view text) {
    // the lines and the text are written over those before, keeping their room (a text of their own
    // is copied first)
    auto within = [&](const std::string& s) {
        return !s.empty() && !text.empty() && text.data() >= s.data() && text.data() < s.data() + s.size();
    };
    // Writing over the lines would destroy a text that points into them. The copy lies outside
    // both members, so the inner call does not come back here.
    if (within(text_) || std::any_of(lines_.begin(), lines_.end(), within)) {
        const std::string copy(text);
        SetText(copy);
        return;
    }
    std::size_t n = 0;
    text_.clear();
    std::size_t start = 0;
    // A line break at the end does not add an empty line: "a\nb" and "a\r\nb\r\n" both give two
    // lines and the same text.
    while (start < text.size()) {
        auto nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (n < lines_.size())
            lines_[n].assign(line);
        else
            lines_.emplace_back(line);
        ++n;
        text_.append(line).append("\r\n");
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    lines_.resize(n);
    textMade_ = true;
    if (OnChange) OnChange();
}

void TSQLStrings::Add(std::string line) {
    lines_.push_back(std::move(line));
    Changed();
}

void TSQLStrings::Clear() {
    lines_.clear();
    Changed();
}

void TSQLStrings::Changed() {
    // The mark is cleared before OnChange runs, so a handler that calls Text gets the new content.
    textMade_ = false;
    if (OnChange) OnChange();
}

} // namespace ado
