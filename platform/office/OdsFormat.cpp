// OpenDocument forms of what the workbook model keeps in Excel's form: formulas ("=SUM(A1:B2)" against
// "of:=SUM([.A1:.B2])", "='Прайс-лист'!F8" against "of:=[$'Прайс-лист'.F8]") and number formats (Excel's
// format codes against the data styles of OpenDocument).
#include "office/OdsFormat.h"

#include "office/Xml.h"
#include "xml/XmlDocument.h"

#include <cctype>

namespace office::detail {
namespace {

// Bytes of 0x80 and above count as word bytes, so a UTF-8 name such as Лист1 stays in one piece;
// '$' and '.' count so that $B$12 and 1.5 are not split.
bool WordByte(char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '.' || c == '$' || u >= 0x80;
}

// "A1", "$B$12", "AA100" (columns up to three letters).
bool IsCellRef(const std::string& w) {
    // Checks the shape in one pass: optional '$', letters, optional '$', digits. The size of a
    // sheet is not checked, and LOG10 passes as well, so OdfFormula also looks for a following
    // '('.
    std::size_t i = 0;
    if (i < w.size() && w[i] == '$') ++i;
    std::size_t letters = 0;
    while (i < w.size() && std::isalpha(static_cast<unsigned char>(w[i]))) {
        ++i;
        ++letters;
    }
    if (letters < 1 || letters > 3) return false;
    if (i < w.size() && w[i] == '$') ++i;
    std::size_t digits = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
        ++i;
        ++digits;
    }
    // Wants at least one digit, nothing after the digits and no leading zero: A10 passes, A01 and
    // A1B do not. Testing digits > 0 first keeps the index inside the string.
    return digits > 0 && i == w.size() && w[w.size() - digits] != '0';
}

// Doubles each apostrophe so that one inside the name cannot end the literal: it's becomes
// 'it''s'. Unquoted undoes this.
std::string Quoted(const std::string& name) {
    std::string out = "'";
    for (char c : name) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// A sheet name as a formula of the model writes it: bare when it is a plain word, else quoted.
std::string A1SheetName(const std::string& name) {
    bool plain = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80))
            plain = false;
    return plain ? name : Quoted(name);
}

// Copies a quoted literal starting at f[i] (quote q, doubled inside) and moves i past it.
std::string TakeQuoted(const std::string& f, std::size_t& i, char q) {
    // f[i] must be the opening quote. The result keeps the outer quotes and the doubled ones, so a
    // caller can copy it as it stands or pass it to Unquoted. An unclosed literal runs to the end
    // of f.
    std::size_t start = i++;
    while (i < f.size()) {
        if (f[i] == q) {
            if (i + 1 < f.size() && f[i + 1] == q) {
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        ++i;
    }
    return f.substr(start, i - start);
}

std::string Unquoted(const std::string& q) {
    if (q.size() < 2) return q;
    std::string out;
    for (std::size_t i = 1; i + 1 < q.size(); ++i) {
        out += q[i];
        // The bound i + 2 < q.size() keeps the closing quote out of the pair. In 'it''s', seven
        // characters, i = 3 finds the second quote at 4 and skips it, which leaves it's.
        if (q[i] == q.front() && i + 2 < q.size() && q[i + 1] == q.front()) ++i;
    }
    return out;
}

std::string Word(const std::string& f, std::size_t& i) {
    std::size_t start = i;
    while (i < f.size() && WordByte(f[i]))
        ++i;
    return f.substr(start, i - start);
}

} // namespace

// One scan over the formula in which every branch takes a token and leaves i on the next one.
// Literals are taken whole, so commas and cell-like text inside them survive. For example
// =SUM(a1:b2,"x,y") gives of:=SUM([.A1:.B2];"x,y").
std::string OdfFormula(const std::string& formula) {
    const std::string& f = formula;
    std::string out = "of:=";
    std::size_t i = f.empty() || f[0] != '=' ? 0 : 1;
    // A reference after "sheet!" or a bare one: "A1" or "A1:B2".
    auto reference = [&](const std::string* sheet, std::string first) {
        std::string second;
        // If no cell follows the colon, i goes back to it and the main loop copies the colon as
        // ordinary text.
        std::size_t save = i;
        if (i < f.size() && f[i] == ':') {
            ++i;
            auto w = Word(f, i);
            if (IsCellRef(w))
                second = w;
            else
                i = save;
        }
        for (auto* part : {&first, &second})
            for (auto& ch : *part)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        out += "[";
        // The sheet is written for the first corner only, always quoted and marked absolute:
        // Sheet1!A1:B2 becomes [$'Sheet1'.A1:.B2].
        if (sheet) out += "$" + Quoted(*sheet);
        out += "." + first;
        if (!second.empty()) out += ":." + second;
        out += "]";
    };
    while (i < f.size()) {
        char c = f[i];
        if (c == '"') {
            out += TakeQuoted(f, i, '"');
        } else if (c == '\'') {
            std::string q = TakeQuoted(f, i, '\'');
            std::size_t save = i;
            if (i < f.size() && f[i] == '!') {
                ++i;
                auto w = Word(f, i);
                if (IsCellRef(w)) {
                    std::string sheet = Unquoted(q);
                    reference(&sheet, w);
                    continue;
                }
            }
            i = save;
            out += q;
        } else if (std::isdigit(static_cast<unsigned char>(c)) && !(i > 0 && WordByte(f[i - 1]))) {
            // A number: digits, a point, an exponent.
            while (i < f.size() && (std::isdigit(static_cast<unsigned char>(f[i])) || f[i] == '.'))
                out += f[i++];
            if (i + 1 < f.size() && (f[i] == 'E' || f[i] == 'e') &&
                (std::isdigit(static_cast<unsigned char>(f[i + 1])) || f[i + 1] == '+' || f[i + 1] == '-')) {
                out += f[i++];
                out += f[i++];
                while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i])))
                    out += f[i++];
            }
        } else if (WordByte(c)) {
            auto w = Word(f, i);
            if (i < f.size() && f[i] == '!') {
                // save is the position of the '!'. For something like Sheet1!Total the word is
                // copied as it is and the loop goes on from the '!'.
                std::size_t save = i++;
                auto r = Word(f, i);
                if (IsCellRef(r)) {
                    reference(&w, r);
                    continue;
                }
                i = save;
                out += w;
            } else if (IsCellRef(w) && !(i < f.size() && f[i] == '(')) {
                // A word before '(' does not get here, so LOG10(5) stays a function call, while
                // LOG10 on its own is column LOG, row 10.
                reference(nullptr, w);
            } else {
                out += w;
            }
        } else {
            out += c == ',' ? ';' : c;
            ++i;
        }
    }
    return out;
}

std::string A1Formula(const std::string& odf) {
    // Works the other way round: strips at most one namespace prefix, rewrites each bracketed
    // reference and turns ';' into ',' outside literals and brackets.
    std::string f = odf;
    for (const char* prefix : {"of:", "oooc:", "msoxl:"})
        if (f.rfind(prefix, 0) == 0) {
            f = f.substr(std::string(prefix).size());
            break;
        }
    std::string out;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '"') {
            out += TakeQuoted(f, i, '"');
        } else if (c == '[') {
            // [$'Sheet'.A1:.B2], [.A1], [Sheet1.A1:Sheet1.B2]
            ++i;
            std::vector<std::pair<std::string, std::string>> parts(1); // sheet, cell
            std::string* cur = &parts.back().second;
            bool sheetSeen = false;
            while (i < f.size() && f[i] != ']') {
                char d = f[i];
                if (d == '\'') {
                    parts.back().first = Unquoted(TakeQuoted(f, i, '\''));
                    sheetSeen = true;
                    continue;
                }
                if (d == ':') {
                    parts.emplace_back();
                    // emplace_back may move the vector's elements, so cur has to be pointed at the
                    // new entry afterwards.
                    cur = &parts.back().second;
                    sheetSeen = false;
                } else if (d == '.') {
                    // Characters collected before the first '.' were an unquoted sheet name and
                    // move over: $Sheet1.$A$1 gives Sheet1 and $A$1. The '$' of the sheet is
                    // dropped since nothing is collected yet; those after the '.' are kept.
                    if (!sheetSeen && !cur->empty()) {
                        parts.back().first = *cur;
                        cur->clear();
                    }
                    sheetSeen = true;
                } else if (d == '$' && !sheetSeen && cur->empty()) {
                    // an absolute sheet
                } else {
                    *cur += d;
                }
                ++i;
            }
            if (i < f.size()) ++i;
            // Only the first corner's sheet is written, so [Sheet1.A1:Sheet1.B2] becomes
            // Sheet1!A1:B2.
            if (!parts[0].first.empty()) out += A1SheetName(parts[0].first) + "!";
            out += parts[0].second;
            for (std::size_t k = 1; k < parts.size(); ++k)
                out += ":" + parts[k].second;
        } else {
            out += c == ';' ? ',' : c;
            ++i;
        }
    }
    // Every result starts with '='; an empty input gives just "=".
    if (out.empty() || out[0] != '=') out = "=" + out;
    return out;
}

namespace {

// Returns the part before the first ';' that is neither quoted nor escaped: #,##0;-0 gives #,##0.
// TakeQuoted is called only to move i past a literal.
std::string Section(const std::string& format) {
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '"')
            TakeQuoted(format, i, '"');
        else if (format[i] == '\\')
            i += 2;
        else if (format[i] == ';')
            return format.substr(0, i);
        else
            ++i;
    }
    return format;
}

// Literal text gathers in pending and is written before each field, which keeps the order of the
// format; clearing it stops it from being written twice.
void AddText(std::string& x, std::string& pending) {
    if (pending.empty()) return;
    x += "<number:text>" + xml::EscapeText(pending) + "</number:text>";
    pending.clear();
}

// The text a "[$₽-419]" bracket shows ("₽"); colours, conditions and elapsed-time marks show nothing.
std::string BracketText(const std::string& inner) {
    if (inner.empty() || inner[0] != '$') return {};
    auto dash = inner.find('-');
    // In $₽-419 the dash is at byte 4, since ₽ takes three bytes, so substr(1, 3) gives ₽. For
    // $-419 the count is 0 and nothing is shown.
    return inner.substr(1, dash == std::string::npos ? std::string::npos : dash - 1);
}

// Scans the format once; the length of a run of letters picks the element: d is a day, dd a day in
// long style, ddd a weekday and dddd a weekday in long style.
std::string DateStyle(const std::string& fmt, const std::string& name) {
    std::string x = "<number:date-style style:name=\"" + name + "\">";
    std::string pending;
    // Set by an hours field and cleared by the next run of m. In hh:mm dd.mm the first mm
    // therefore becomes minutes and the second a month.
    bool afterHours = false;
    std::size_t i = 0;
    auto run = [&](char ch) {
        std::size_t n = 0;
        while (i < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[i])) == ch) {
            ++i;
            ++n;
        }
        return n;
    };
    auto secondsFollow = [&] {
        for (std::size_t k = i; k < fmt.size(); ++k) {
            char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[k])));
            if (ch == 's') return true;
            if (std::isalpha(static_cast<unsigned char>(ch))) return false;
        }
        return false;
    };
    while (i < fmt.size()) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
        if (fmt[i] == '"') {
            pending += Unquoted(TakeQuoted(fmt, i, '"'));
        } else if (fmt[i] == '\\' && i + 1 < fmt.size()) {
            pending += fmt[i + 1];
            i += 2;
        } else if (fmt[i] == '[') {
            auto close = fmt.find(']', i);
            if (close == std::string::npos) close = fmt.size() - 1;
            pending += BracketText(fmt.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (fmt.compare(i, 5, "AM/PM") == 0 || fmt.compare(i, 5, "am/pm") == 0) {
            // This has to be matched before the single letters: the m of AM/PM would otherwise
            // become a month or minutes.
            AddText(x, pending);
            x += "<number:am-pm/>";
            i += 5;
        } else if (c == 'd') {
            AddText(x, pending);
            auto n = run('d');
            x += n == 1   ? "<number:day/>"
                 : n == 2 ? "<number:day number:style=\"long\"/>"
                 : n == 3 ? "<number:day-of-week/>"
                          : "<number:day-of-week number:style=\"long\"/>";
        } else if (c == 'y') {
            AddText(x, pending);
            x += run('y') <= 2 ? "<number:year/>" : "<number:year number:style=\"long\"/>";
        } else if (c == 'h') {
            AddText(x, pending);
            x += run('h') == 1 ? "<number:hours/>" : "<number:hours number:style=\"long\"/>";
            afterHours = true;
        } else if (c == 's') {
            AddText(x, pending);
            x += run('s') == 1 ? "<number:seconds/>" : "<number:seconds number:style=\"long\"/>";
        } else if (c == 'm') {
            AddText(x, pending);
            bool minutes = afterHours || secondsFollow();
            auto n = run('m');
            // mmm and mmmm are month names even right after hours.
            if (minutes && n <= 2)
                x += n == 1 ? "<number:minutes/>" : "<number:minutes number:style=\"long\"/>";
            else
                x += n == 1   ? "<number:month/>"
                     : n == 2 ? "<number:month number:style=\"long\"/>"
                     : n == 3 ? "<number:month number:textual=\"true\"/>"
                              : "<number:month number:style=\"long\" number:textual=\"true\"/>";
            afterHours = false;
        } else {
            pending += fmt[i++];
        }
    }
    AddText(x, pending);
    return x + "</number:date-style>";
}

// Splits the format into text before the digits, one run of digit placeholders and text after it.
// With #,##0.00 "₽" the digits are #,##0.00 and the suffix is a space and ₽.
std::string NumberStyle(const std::string& fmt, const std::string& name) {
    std::string prefix, suffix, digits;
    bool percent = false;
    std::size_t i = 0;
    bool inDigits = false, digitsDone = false;
    auto text = [&](const std::string& t) { (digitsDone || inDigits ? suffix : prefix) += t; };
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c == '"') {
            text(Unquoted(TakeQuoted(fmt, i, '"')));
            if (inDigits) digitsDone = true, inDigits = false;
            continue;
        }
        if (c == '\\' && i + 1 < fmt.size()) {
            if (inDigits) digitsDone = true, inDigits = false;
            text(fmt.substr(i + 1, 1));
            i += 2;
            continue;
        }
        if (c == '[') {
            auto close = fmt.find(']', i);
            if (close == std::string::npos) close = fmt.size() - 1;
            if (inDigits) digitsDone = true, inDigits = false;
            text(BracketText(fmt.substr(i + 1, close - i - 1)));
            i = close + 1;
            continue;
        }
        if (c == '_' || c == '*') { // padding and fill: one character wide, nothing shown
            i += 2;
            continue;
        }
        if (!digitsDone && (c == '0' || c == '#' || c == '?' || ((c == ',' || c == '.') && inDigits) ||
                            ((c == 'E' || c == 'e') && inDigits))) {
            inDigits = true;
            digits += c;
            ++i;
            if ((c == 'E' || c == 'e') && i < fmt.size() && (fmt[i] == '+' || fmt[i] == '-')) digits += fmt[i++];
            continue;
        }
        // The sign sets the kind of style and still goes into the text, because it has to be
        // shown: 0.0% has the suffix %.
        if (c == '%') percent = true;
        if (inDigits) digitsDone = true, inDigits = false;
        text(std::string(1, c));
        ++i;
    }
    // e is npos without an exponent, and substr then returns the whole string. 0.00E+00 splits
    // into mantissa 0.00 and exponent +00: two decimals, one integer digit, two exponent digits.
    auto e = digits.find_first_of("Ee");
    std::string mantissa = digits.substr(0, e);
    auto point = mantissa.find('.');
    std::string intPart = mantissa.substr(0, point), frac = point == std::string::npos ? "" : mantissa.substr(point + 1);
    int minInt = 0, dec = 0, minDec = 0;
    for (char c : intPart)
        if (c == '0') ++minInt;
    for (char c : frac)
        if (c == '0' || c == '#' || c == '?') {
            // Every placeholder counts as a decimal place, but only '0' as a required one: 0.0#
            // gives dec = 2 and minDec = 1.
            ++dec;
            if (c == '0') ++minDec;
        }
    // A comma groups only when something follows it in the integer part, so #,##0 is grouped and
    // "0," is not.
    bool grouping = intPart.find(',') != std::string::npos && intPart.find(',') + 1 < intPart.size();
    const char* tag = percent ? "number:percentage-style" : "number:number-style";
    std::string x = std::string("<") + tag + " style:name=\"" + name + "\">";
    AddText(x, prefix);
    if (e != std::string::npos) {
        int expDigits = 0;
        for (std::size_t k = e + 1; k < digits.size(); ++k)
            if (digits[k] == '0') ++expDigits;
        x += "<number:scientific-number number:decimal-places=\"" + std::to_string(dec) +
             "\" number:min-integer-digits=\"" + std::to_string(std::max(minInt, 1)) +
             "\" number:min-exponent-digits=\"" + std::to_string(std::max(expDigits, 1)) + "\"/>";
    } else if (!digits.empty()) {
        x += "<number:number number:decimal-places=\"" + std::to_string(dec) + "\" number:min-decimal-places=\"" +
             std::to_string(minDec) + "\" number:min-integer-digits=\"" + std::to_string(minInt) + "\"" +
             (grouping ? " number:grouping=\"true\"" : "") + "/>";
    }
    AddText(x, suffix);
    return x + "</" + tag + ">";
}

} // namespace

// General returns kind None with empty xml before anything is built. "@" and dates are tested on
// the first section, and what is left counts as a number.
DataStyle OdfDataStyle(const std::string& format, const std::string& name) {
    if (format.empty() || format == "General" || format == "general") return {};
    std::string fmt = Section(format);
    if (fmt == "@") return {DataStyle::Text, "<number:text-style style:name=\"" + name +
                                                 "\"><number:text-content/></number:text-style>"};
    if (IsDateFormat(fmt)) return {DataStyle::Date, DateStyle(fmt, name)};
    auto x = NumberStyle(fmt, name);
    // NumberStyle returns only xml, so the kind is read back from its opening tag; a change of the
    // tag there must be followed here.
    return {x.rfind("<number:percentage-style", 0) == 0 ? DataStyle::Percent : DataStyle::Number, x};
}

} // namespace office::detail
