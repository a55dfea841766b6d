/*
 * Turns report text, RTF or plain lines, into paragraphs of formatted runs, and places those runs
 * as pieces on wrapped lines. For RTF a single pass gathers characters in a buffer, and a flush
 * closes them into a run under the state they were written with, so a change of character state
 * has to flush first. What a run leaves open stays unset until the layout fills it from the base
 * font. The layout then measures words, fills lines, aligns them and records pieces and line
 * bottoms in the caller's units.
 */
#include "print/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rtl/Encoding.h"

namespace print {

namespace {

// What a group inherits and may change for itself: Run saves a copy at an opening brace and
// restores it at the closing one, which also ends a skipped destination.
struct CharState {
    vcl::TFontStyles Style = 0;
    int HalfPoints = 0; // 0: the element's size
    int ColorIndex = 0; // 0: auto
    int FontIndex = -1;
    int SkipDest = 0; // inside a skipped destination
    int Uc = 1;       // characters that replace a \u
};

bool SkippedDestination(std::string_view word) {
    static const char* const names[] = {
        "fonttbl",   "colortbl",  "stylesheet",        "info",     "pict",      "header",
        "footer",    "headerl",   "headerr",           "footerl",  "footerr",   "footnote",
        "object",    "listtable", "listoverridetable", "rsidtbl",  "generator", "xmlnsdecl",
        "themedata", "datastore", "latentstyles",      "pgdsctbl", "revtbl",    "filetbl"};
    for (const char* n : names)
        if (word == n) return true;
    return false;
}

// Parses one text, once: Run advances pos_ to the end and moves the paragraphs out. s_ is only a
// view, so the text must outlive the reader.
class Reader {
public:
    // Judged once for the whole input: in valid UTF-8 the bytes from 0x80 up are copied unchanged,
    // otherwise each is one character of the code page.
    explicit Reader(std::string_view s) : s_(s), utf8_(rtl::IsValidUtf8(s)) {}

    std::vector<TRichParagraph> Run() {
        // Flush and the alignment words write to paras_.back(), so a paragraph must exist before
        // the first character.
        paras_.emplace_back();
        std::vector<CharState> stack;
        CharState st;
        bool started = false;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '{') {
                ++pos_;
                stack.push_back(st);
                started = true;
                continue;
            }
            if (c == '}') {
                ++pos_;
                if (stack.empty()) throw ERichTextError("Unbalanced braces in rich text");
                // Pending text belongs to the inner state, so it is flushed before the outer one
                // returns: in {\b x}y the x becomes bold and y does not.
                Flush(st);
                st = stack.back();
                stack.pop_back();
                if (stack.empty()) break; // the document's closing brace
                continue;
            }
            if (!started) throw ERichTextError("Rich text must start with {\\rtf");
            if (c == '\\') {
                ControlWord(st);
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++pos_;
                continue;
            }
            ++pos_;
            if (st.SkipDest) {
                CaptureDestination(st, c);
                continue;
            }
            const bool high = static_cast<unsigned char>(c) >= 0x80;
            if (pendingSkip_ > 0 || (high && !utf8_)) {
                if (!high) {
                    AddText(st, std::string(1, c));
                } else if (utf8_) {
                    // text held in memory as UTF-8: one character replaces a \u
                    size_t at = pos_ - 1;
                    // Steps over the whole multi-byte character, so that no continuation bytes are
                    // left behind in the text.
                    rtl::Utf8Next(s_, at);
                    pos_ = at;
                    --pendingSkip_;
                } else {
                    AddByte(st, c);
                }
                continue;
            }
            // a stretch of plain characters at once (UTF-8 text held in memory passes as it is)
            size_t end = pos_;
            while (end < s_.size()) {
                char d = s_[end];
                if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n' ||
                    (!utf8_ && static_cast<unsigned char>(d) >= 0x80))
                    break;
                ++end;
            }
            text_ += c;
            text_.append(s_.substr(pos_, end - pos_));
            pos_ = end;
        }
        if (!stack.empty()) throw ERichTextError("Unbalanced braces in rich text");
        Flush(st);
        // drop the empty paragraph a final \par leaves
        if (paras_.size() > 1 && paras_.back().Runs.empty()) paras_.pop_back();
        // At most one empty paragraph was dropped, and never the sole one, so the result holds at
        // least one paragraph even for an empty document.
        return std::move(paras_);
    }

private:
    // Text of the font and colour tables.
    void CaptureDestination(CharState& st, char c) {
        // A font entry looks like {\f0 Arial;}: Word has stored the number, the name builds up
        // here, and the semicolon files the pair.
        if (dest_ == Dest::Fonts) {
            if (c == ';') {
                std::string name = fontName_;
                while (!name.empty() && name.front() == ' ')
                    name.erase(name.begin());
                fonts_.push_back({fontNo_, name});
                fontName_.clear();
            } else {
                fontName_ += c;
            }
        } else if (dest_ == Dest::Colors && c == ';') {
            // Red sits in the low byte: \red255\green128\blue0; gives 255 + 128 * 256 = 33023. An
            // entry without components, such as a leading semicolon, becomes clDefault but still
            // takes an index, which keeps \cf numbers in step with the table.
            colors_.push_back(colorSet_ ? vcl::TColor(r_ | (g_ << 8) | (b_ << 16)) : vcl::clDefault);
            r_ = g_ = b_ = 0;
            colorSet_ = false;
        }
        (void)st;
    }

    void ControlWord(CharState& st) {
        ++pos_; // backslash
        if (pos_ >= s_.size()) return;
        char c = s_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            if (c == '\'') {
                if (pos_ + 2 > s_.size()) throw ERichTextError("Truncated \\' escape in rich text");
                char hex[3] = {s_[pos_], s_[pos_ + 1], 0};
                pos_ += 2;
                char* end = nullptr;
                long v = std::strtol(hex, &end, 16);
                // Both digits have to be consumed: for "4g" strtol stops after one, end is hex +
                // 1, and the escape is refused.
                if (end != hex + 2) throw ERichTextError("Bad \\' escape in rich text");
                if (pendingSkip_ > 0) {
                    --pendingSkip_;
                    return;
                }
                if (!st.SkipDest) AddByte(st, static_cast<char>(v));
            } else if (c == '*') {
                st.SkipDest = 1;
                dest_ = Dest::Other;
            } else if (c == '~') {
                if (!st.SkipDest) AddText(st, "\u00A0");
            } else if (c == '-' || c == '_') {
                if (c == '_' && !st.SkipDest) AddText(st, "-");
            } else if (c == '\\' || c == '{' || c == '}') {
                if (st.SkipDest)
                    CaptureDestination(st, c);
                else
                    AddText(st, std::string(1, c));
            } else if (c == '\n' || c == '\r') {
                if (!st.SkipDest) EndParagraph(st);
            }
            return;
        }
        size_t start = pos_;
        while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
        std::string word(s_.substr(start, pos_ - start));
        bool hasArg = false;
        long arg = 0;
        size_t numStart = pos_;
        if (pos_ < s_.size() && (s_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(s_[pos_])))) {
            ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                ++pos_;
            arg = std::strtol(std::string(s_.substr(numStart, pos_ - numStart)).c_str(), nullptr, 10);
            hasArg = true;
        }
        // A single space ends the word and is swallowed; a second one is already text.
        if (pos_ < s_.size() && s_[pos_] == ' ') ++pos_; // the delimiter space
        Word(st, word, hasArg, arg);
    }

    // Applies one control word, and the order of the tests matters. Destinations are recognised
    // first, even inside a group already being skipped; then come the font numbers and colour
    // components the tables need. Formatting is reached only in live text, so \b or \par within a
    // style sheet changes nothing.
    void Word(CharState& st, const std::string& w, bool hasArg, long arg) {
        if (w == "fonttbl") {
            st.SkipDest = 1;
            dest_ = Dest::Fonts;
            return;
        }
        if (w == "colortbl") {
            st.SkipDest = 1;
            dest_ = Dest::Colors;
            return;
        }
        if (SkippedDestination(w)) {
            st.SkipDest = 1;
            dest_ = Dest::Other;
            return;
        }
        if (st.SkipDest) {
            if (dest_ == Dest::Fonts && w == "f") fontNo_ = static_cast<int>(arg);
            if (dest_ == Dest::Colors) {
                int v = std::clamp(static_cast<int>(arg), 0, 255);
                if (w == "red") r_ = v, colorSet_ = true;
                if (w == "green") g_ = v, colorSet_ = true;
                if (w == "blue") b_ = v, colorSet_ = true;
            }
            return;
        }
        const bool on = !hasArg || arg != 0;
        if (w == "par") {
            EndParagraph(st);
        } else if (w == "line") {
            AddText(st, "\n");
        } else if (w == "tab") {
            AddText(st, "    ");
        } else if (w == "pard") {
            Flush(st);
            paras_.back().Alignment = vcl::taLeftJustify;
            paras_.back().Justify = false;
        } else if (w == "ql" || w == "qj") {
            paras_.back().Alignment = vcl::taLeftJustify;
            paras_.back().Justify = w == "qj";
        } else if (w == "qc") {
            paras_.back().Alignment = vcl::taCenter;
            paras_.back().Justify = false;
        } else if (w == "qr") {
            paras_.back().Alignment = vcl::taRightJustify;
            paras_.back().Justify = false;
        } else if (w == "b") {
            SetStyle(st, vcl::fsBold, on);
        } else if (w == "i") {
            SetStyle(st, vcl::fsItalic, on);
        } else if (w == "ul") {
            SetStyle(st, vcl::fsUnderline, on);
        } else if (w == "ulnone") {
            SetStyle(st, vcl::fsUnderline, false);
        } else if (w == "strike") {
            SetStyle(st, vcl::fsStrikeOut, on);
        } else if (w == "plain") {
            Flush(st);
            st.Style = 0;
            st.HalfPoints = 0;
            st.ColorIndex = 0;
            st.FontIndex = -1;
        } else if (w == "fs") {
            Flush(st);
            // Flush rounds half points up, so \fs21 becomes 11 points. The lower bound of 2 keeps
            // a given size from turning into 0, which would mean the base size. A bare \fs counts
            // as 24, twelve points.
            st.HalfPoints = hasArg ? std::clamp(static_cast<int>(arg), 2, 3276) : 24;
        } else if (w == "cf") {
            Flush(st);
            st.ColorIndex = std::max(0, static_cast<int>(arg));
        } else if (w == "f") {
            Flush(st);
            st.FontIndex = static_cast<int>(arg);
        } else if (w == "ansicpg") {
            codePage_ = static_cast<int>(arg);
        } else if (w == "uc") {
            st.Uc = std::max(0, static_cast<int>(arg));
        } else if (w == "u") {
            // The argument is a signed 16-bit number, so values above 32767 arrive negative: -3999
            // + 65536 = 61537, which is U+F061. Surrogate halves and values out of range have no
            // UTF-8 form and become U+FFFD.
            long cp = arg < 0 ? arg + 65536 : arg;
            if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            std::string out;
            rtl::Utf8Append(out, static_cast<char32_t>(cp));
            AddText(st, out);
            pendingSkip_ = st.Uc;
        } else if (w == "emdash") {
            AddText(st, "\u2014");
        } else if (w == "endash") {
            AddText(st, "\u2013");
        } else if (w == "bullet") {
            AddText(st, "\u2022");
        } else if (w == "lquote" || w == "rquote") {
            AddText(st, w == "lquote" ? "\u2018" : "\u2019");
        } else if (w == "ldblquote" || w == "rdblquote") {
            AddText(st, w == "ldblquote" ? "\u201C" : "\u201D");
        }
        // every other control word is formatting this reader does not keep
    }

    // Text already collected is flushed first, as it would otherwise take on the new style.
    void SetStyle(CharState& st, vcl::TFontStyle s, bool on) {
        Flush(st);
        st.Style = on ? (st.Style | s) : (st.Style & ~static_cast<unsigned>(s));
    }

    // Adds one byte of the code page as UTF-8. Under 1251 the byte 0xCF becomes U+041F; under
    // other code pages the value itself serves as the code point, so 0xE9 becomes U+00E9.
    void AddByte(const CharState& st, char c) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        std::string out;
        if (codePage_ == 1251) {
            out = rtl::Cp1251ToUtf8(std::string(1, c));
        } else {
            rtl::Utf8Append(out, static_cast<char32_t>(static_cast<unsigned char>(c)));
        }
        text_ += out;
        (void)st;
    }

    // One call counts as one replaced character whatever its length, so the four spaces of a \tab
    // use up a single count. A line break passes through and leaves the count as it is.
    void AddText(const CharState&, const std::string& t) {
        if (pendingSkip_ > 0 && t != "\n") {
            --pendingSkip_;
            return;
        }
        text_ += t;
    }

    // Ends the run collected so far with the state it was written in.
    void Flush(const CharState& st) {
        if (text_.empty()) return;
        TRichRun run;
        run.Text = std::move(text_);
        text_.clear();
        run.Style = st.Style;
        run.Size = st.HalfPoints ? (st.HalfPoints + 1) / 2 : 0;
        if (st.ColorIndex > 0 && static_cast<size_t>(st.ColorIndex) < colors_.size())
            run.Color = colors_[static_cast<size_t>(st.ColorIndex)];
        for (auto& [no, name] : fonts_)
            if (no == st.FontIndex) run.FontName = name;
        auto& runs = paras_.back().Runs;
        // A word like \b0 in regular text flushes without changing anything; joining equal
        // neighbours undoes such cuts.
        if (!runs.empty() && runs.back().Style == run.Style && runs.back().Size == run.Size &&
            runs.back().Color == run.Color && runs.back().FontName == run.FontName)
            runs.back().Text += run.Text;
        else
            runs.push_back(std::move(run));
    }

    void EndParagraph(const CharState& st) {
        Flush(st);
        vcl::TAlignment a = paras_.back().Alignment;
        bool justify = paras_.back().Justify;
        paras_.emplace_back();
        paras_.back().Alignment = a; // paragraph properties carry on until \pard
        paras_.back().Justify = justify;
    }

    enum class Dest { Other, Fonts, Colors };
    std::string_view s_;
    bool utf8_ = false;
    size_t pos_ = 0;
    std::vector<TRichParagraph> paras_;
    std::string text_;
    int codePage_ = 1251;
    int pendingSkip_ = 0;
    Dest dest_ = Dest::Other;
    std::vector<std::pair<int, std::string>> fonts_;
    int fontNo_ = 0;
    std::string fontName_;
    std::vector<vcl::TColor> colors_;
    int r_ = 0, g_ = 0, b_ = 0;
    bool colorSet_ = false;
};

} // namespace

std::vector<TRichParagraph> ParseRichText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    if (text.substr(i, 5) == "{\\rtf") return Reader(text.substr(i)).Run();
    std::vector<TRichParagraph> out;
    size_t start = 0;
    // The equality lets an empty remainder count as a line: "" gives one empty paragraph and "a\n"
    // gives two.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string line(
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        TRichParagraph p;
        if (!line.empty()) {
            TRichRun run;
            run.Text = std::move(line);
            p.Runs.push_back(std::move(run));
        }
        out.push_back(std::move(p));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

// Breaks from \line are already "\n" in the run text, so in the result they look the same as
// paragraph ends.
std::string RichPlainText(const std::vector<TRichParagraph>& paragraphs) {
    std::string out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i) out += '\n';
        for (auto& r : paragraphs[i].Runs)
            out += r.Text;
    }
    return out;
}

// Works paragraph by paragraph: cuts runs into words, measures them, fills each line with as many
// as fit, joins them into pieces, then aligns. y is the top of the current line and runs on across
// paragraphs, so no extra space separates them.
TRichLayout LayoutRichText(const std::vector<TRichParagraph>& paragraphs, const vcl::TFont& base, int width,
                           double unitsPerInch) {
    const double k = unitsPerInch / 96.0;
    // Measurements come at 96 per inch. For 300 units per inch k is 3.125, so 10 pixels become 31
    // units; each measurement is rounded by itself.
    auto scale = [k](int px) { return static_cast<int>(std::lround(px * k)); };
    TRichLayout out;
    int y = 0;
    for (const auto& para : paragraphs) {
        // words of the paragraph, each with its run; a word is text up to and with its spaces
        struct Word {
            TRichRun run;
            bool breakAfter = false; // a \line inside the run
            int width = 0, trimmed = 0, height = 0;
        };
        std::vector<Word> words;
        for (const auto& run : para.Runs) {
            TRichRun r = run;
            if (r.FontName.empty()) r.FontName = base.Name();
            if (r.Size == 0) r.Size = base.Size();
            if (r.Color == vcl::clDefault) r.Color = base.Color();
            // segments between \line breaks, each cut into words that keep their trailing spaces
            size_t seg = 0;
            for (;;) {
                size_t nl = run.Text.find('\n', seg);
                std::string part =
                    run.Text.substr(seg, nl == std::string::npos ? std::string::npos : nl - seg);
                size_t i = 0;
                // "one  two" is cut into "one  " and "two". Spaces at the start form a word of
                // their own with a trimmed width of 0.
                while (i < part.size()) {
                    size_t j = i;
                    while (j < part.size() && part[j] != ' ')
                        ++j;
                    while (j < part.size() && part[j] == ' ')
                        ++j;
                    Word w;
                    w.run = r;
                    w.run.Text = part.substr(i, j - i);
                    words.push_back(std::move(w));
                    i = j;
                }
                if (nl == std::string::npos) break;
                // \line marks the word before it, even one from an earlier run. If there is none,
                // or it already carries a break, an empty word takes the mark, so two breaks in a
                // row give a blank line of that run's height.
                if (words.empty() || words.back().breakAfter) {
                    Word w;
                    w.run = r;
                    w.run.Text.clear();
                    words.push_back(std::move(w));
                }
                words.back().breakAfter = true;
                seg = nl + 1;
            }
        }
        // lines
        size_t w0 = 0;
        auto fontOf = [](const TRichRun& r, vcl::TFont& f) {
            f.SetName(r.FontName);
            f.SetSize(r.Size);
            f.SetStyle(r.Style);
            f.SetColor(r.Color);
        };
        vcl::TFont f;
        auto widthOf = [&](const TRichRun& r, const std::string& t) {
            fontOf(r, f);
            return scale(vcl::TextExtentOf(f, t).cx);
        };
        auto heightOf = [&](const TRichRun& r) {
            fontOf(r, f);
            return scale(vcl::FontLineHeight(f));
        };
        // each word measured once: with and without its trailing spaces, and its line height
        for (auto& w : words) {
            std::string trimmed = w.run.Text;
            while (!trimmed.empty() && trimmed.back() == ' ')
                trimmed.pop_back();
            fontOf(w.run, f);
            w.width = scale(vcl::TextExtentOf(f, w.run.Text).cx);
            w.trimmed =
                trimmed.size() == w.run.Text.size() ? w.width : scale(vcl::TextExtentOf(f, trimmed).cx);
            w.height = scale(vcl::FontLineHeight(f));
        }
        // An empty paragraph still takes one line, as high as the base font, but has no pieces.
        if (words.empty()) {
            TRichRun r;
            r.FontName = base.Name();
            r.Size = base.Size();
            y += heightOf(r);
            out.LineBottoms.push_back(y);
            continue;
        }
        while (w0 < words.size()) {
            size_t w1 = w0;
            int lineW = 0;
            // The first word is accepted without a test, so a word wider than the line still gets
            // placed and the loop moves on. With width 100 and words 50 and 55 wide, the second 50
            // when trimmed, both fit: 50 + 50 is not above 100.
            while (w1 < words.size()) {
                // trailing spaces do not count against the width
                if (w1 > w0 && lineW + words[w1].trimmed > width) break;
                lineW += words[w1].width;
                ++w1;
                if (words[w1 - 1].breakAfter) break;
            }
            // the line's pieces: neighbouring words of one run join
            int lineH = 0;
            for (size_t i = w0; i < w1; ++i)
                lineH = std::max(lineH, words[i].height);
            std::vector<TRichPiece> pieces;
            int x = 0;
            // a full line of a justified paragraph (not its last, not one ended by \line)
            const bool spread = para.Justify && w1 < words.size() && !words[w1 - 1].breakAfter && w1 - w0 > 1;
            for (size_t i = w0; i < w1; ++i) {
                const TRichRun& r = words[i].run;
                // In a spread line each word stays its own piece, because each moves by a
                // different amount.
                if (!spread && !pieces.empty() && pieces.back().Run.Style == r.Style &&
                    pieces.back().Run.Size == r.Size && pieces.back().Run.Color == r.Color &&
                    pieces.back().Run.FontName == r.FontName) {
                    pieces.back().Run.Text += r.Text;
                } else {
                    TRichPiece p;
                    p.X = x;
                    p.Run = r;
                    pieces.push_back(std::move(p));
                }
                x += words[i].width;
            }
            // widths without the line's trailing spaces
            int used = 0;
            // Joined text is measured again as a whole. Only the last piece loses its trailing
            // spaces, as the inner ones are part of the gaps. The last pass leaves used at the
            // right edge of the line.
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (i + 1 == pieces.size())
                    while (!pieces[i].Run.Text.empty() && pieces[i].Run.Text.back() == ' ')
                        pieces[i].Run.Text.pop_back();
                pieces[i].Width = widthOf(pieces[i].Run, pieces[i].Run.Text);
                used = pieces[i].X + pieces[i].Width;
            }
            if (spread && pieces.size() > 1 && used < width) {
                // the free width shared out between the words' gaps
                const int gaps = static_cast<int>(pieces.size()) - 1, extra = width - used;
                // Multiplying before dividing keeps rounding from adding up: 10 spare units over 3
                // gaps move the pieces by 3, 6 and 10, so the last word ends exactly at the width.
                for (size_t i = 1; i < pieces.size(); ++i)
                    pieces[i].X +=
                        static_cast<int>(static_cast<long long>(extra) * static_cast<long long>(i) / gaps);
                used = width;
            }
            // For a word wider than the line the shift is negative: with width 100 and used 120, a
            // centred one starts at -10 and a right-aligned one at -20.
            int shift = para.Alignment == vcl::taCenter         ? (width - used) / 2
                        : para.Alignment == vcl::taRightJustify ? width - used
                                                                : 0;
            for (auto& p : pieces) {
                // An empty word from \line draws nothing, but its line still counts in the height
                // and in LineBottoms.
                if (p.Run.Text.empty()) continue;
                p.X += shift;
                // runs of one line share the bottom: smaller text sits lower
                p.Y = y + lineH - heightOf(p.Run);
                p.Line = static_cast<int>(out.LineBottoms.size());
                out.Pieces.push_back(std::move(p));
            }
            y += lineH;
            out.LineBottoms.push_back(y);
            w0 = w1;
        }
    }
    out.Height = y;
    return out;
}

} // namespace print
