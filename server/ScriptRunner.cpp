/*
 * Loads a SQL script into batches, executes them, and lets the user correct the failed ones in the
 * memo and save the result. Batches is the state in the middle: SplitBatches fills it, RunScript
 * executes it, SaveClick replaces one entry with the memo's lines and SaveScript writes it out,
 * while Script keeps the lines as loaded. FailedBatches holds indexes into Batches as text, and
 * PagePosition is an index into FailedBatches, not into Batches. RunMemoClick stands apart: it
 * sends the memo's text directly and changes none of these lists.
 */
#include "server/ScriptRunner.h"

#include "ado/TADOConnection.h"
#include "os/Paths.h"
#include "rtl/Encoding.h"
#include "rtl/Exception.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pelmora {

namespace {

// The parameter is unsigned so that UTF-8 bytes from 0x80 up do not count as blank; as negative
// signed values they would compare below a space and be trimmed.
bool IsBlankOrControl(unsigned char c) {
    return c <= ' ' || c == 0x7F;
}

std::string Trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlankOrControl(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && IsBlankOrControl(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The last line gets its line end too, which lets SaveScript append "GO" directly and still have
// it on a line of its own.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

// A batch with no lines at all also counts as blank, such as the one left after a closing "GO".
bool IsBlank(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (!Trimmed(l).empty()) return false;
    return true;
}

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw rtl::EInOutError("Cannot open file \"" + file.filename().string() + "\"", errno);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The byte-order mark decides first; without it, the validity check does. Plain ASCII is valid
    // UTF-8 and passes unchanged.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    else if (!rtl::IsValidUtf8(bytes))
        bytes = rtl::Cp1251ToUtf8(bytes);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF is consumed as one line end, while a lone CR or LF also ends a line. Without
            // this skip, "a\r\nb" would give an empty line between a and b.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Text after the last line end still becomes a line, but a closing line end adds none: "a\r\n"
    // gives one line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace

Tfr_exscripts::Tfr_exscripts(vcl::TComponent* AOwner)
    : TFrame(AOwner), connection_(std::make_unique<ado::TADOConnection>("AD1")) {
    SetName("fr_exscripts");
    SetBounds(0, 0, 620, 420);
    connection_->SetLoginPrompt(false);
    connection_->SetKeepConnection(false);
    // In ADO a command timeout of 0 means no limit, so a long-running batch is not cut off.
    connection_->SetCommandTimeout(0);

    ToolBar1 = new vcl::TToolBar(this);
    ToolBar1->SetName("ToolBar1");
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(vcl::alTop);
    // field is a reference to the member pointer, so the loop below both creates each button and
    // stores it in the class.
    struct Button {
        vcl::TToolButton*& field;
        const char* name;
        const char* caption;
        const char* hint;
        void (Tfr_exscripts::*action)();
    };
    Button buttons[] = {
        {OpenBtn, "OpenBtn", "Open", "Открыть скрипт для теста", &Tfr_exscripts::OpenClick},
        {SaveAllBtn, "SaveAllBtn", "Save All", "Сохранить скрипт целиком", &Tfr_exscripts::SaveAllClick},
        {PlayBtn, "PlayBtn", "Play", "Выполнить серию скриптов ", &Tfr_exscripts::RunScript},
        {PreviewPreviousPageBtn, "PreviewPreviousPageBtn", "Preview Previous Page", "Предыдущий скрипт",
         &Tfr_exscripts::PreviousClick},
        {PreviewNextPageBtn, "PreviewNextPageBtn", "Preview Next Page", "Следующий скрипт",
         &Tfr_exscripts::NextClick},
        {SaveBtn, "SaveBtn", "Save", "Сохранить изменения", &Tfr_exscripts::SaveClick},
        {NextRecordBtn, "NextRecordBtn", "Next Record", "", &Tfr_exscripts::RunMemoClick},
    };
    for (auto& b : buttons) {
        b.field = new vcl::TToolButton(this);
        b.field->SetName(b.name);
        b.field->SetParent(ToolBar1);
        b.field->SetCaption(b.caption);
        b.field->SetHint(b.hint);
        // The method pointer is copied because b refers to a table local to the constructor, which
        // is gone by the time of a click.
        auto action = b.action;
        b.field->OnClick = [this, action](vcl::TObject*) { (this->*action)(); };
    }

    StatusBar1 = new vcl::TStatusBar(this);
    StatusBar1->SetName("StatusBar1");
    StatusBar1->SetParent(this);
    StatusBar1->SetAlign(vcl::alBottom);
    StatusBar1->AddPanel("", 200);
    StatusBar1->AddPanel("", 200);

    Memo1 = new vcl::TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(this);
    Memo1->SetAlign(vcl::alClient);
    Memo1->SetScrollBars(vcl::ssBoth);
    Memo1->SetWordWrap(false);

    OpenDialog1 = new vcl::TOpenDialog(this);
    OpenDialog1->SetName("OpenDialog1");
    SaveDialog1 = new vcl::TSaveDialog(this);
    SaveDialog1->SetName("SaveDialog1");

    // The frame places itself only when its owner is a form; under another owner its parent must
    // be set from outside.
    if (dynamic_cast<vcl::TCustomForm*>(AOwner)) {
        SetParent(static_cast<vcl::TCustomForm*>(AOwner));
        SizeOwnerForm(10, 20);
    }
    SetAlign(vcl::alClient);
    // Has to follow the button loop, since it uses three of the buttons created there.
    SetPageButtons(false);
}

Tfr_exscripts::~Tfr_exscripts() = default;

bool Tfr_exscripts::IsSeparator(const std::string& line) {
    std::string t = Trimmed(line);
    // "  go\t" separates batches, but "GO 5" and "GO;" do not and stay in the batch as ordinary
    // lines.
    return t.size() == 2 && (t[0] == 'G' || t[0] == 'g') && (t[1] == 'O' || t[1] == 'o');
}

int Tfr_exscripts::SplitBatches(const std::vector<std::string>& lines) {
    // One empty batch exists from the start, so back() is valid for lines before the first
    // separator. The lines a, GO, b give two batches and the result 1.
    Batches.assign(1, {});
    int count = 0;
    for (const auto& line : lines) {
        if (IsSeparator(line)) {
            Batches.emplace_back();
            ++count;
        } else {
            Batches.back().push_back(line);
        }
    }
    return count;
}

void Tfr_exscripts::LoadScript(const std::string& fileName) {
    auto file = os::MapPath(fileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    // Reading goes into a local first, so a read error throws while the previous script and its
    // batches are still whole.
    auto lines = ReadLines(file);
    Script = std::move(lines);
    Batches.clear();
    // The recorded failures are indexes into the old Batches and would point at wrong text once it
    // is refilled.
    FailedBatches.clear();
    FailedErrors.clear();
    PagePosition = 0;
    BatchCount = SplitBatches(Script);
    StatusBar1->Panel(0)->SetText("Число запросов: " + std::to_string(BatchCount));
    StatusBar1->Panel(1)->SetText("");
    SetPageButtons(false);
}

void Tfr_exscripts::RunScript() {
    // Opened outside the try block, so a failed connection ends the run instead of being counted
    // as an error of each batch.
    connection_->Open();
    vcl::ShowMessage("Старт");
    for (std::size_t n = 0; n < Batches.size(); ++n) {
        // A skipped batch still uses up its number, so n remains the position in Batches.
        if (IsBlank(Batches[n])) continue;
        try {
            connection_->Execute(Joined(Batches[n]));
        } catch (const std::exception& e) {
            // Both lists grow together, which keeps each error at the same index as its batch
            // number. The loop then goes on with the next batch.
            FailedBatches.push_back(std::to_string(n));
            FailedErrors.push_back(e.what());
        }
    }
    connection_->Close();
    StatusBar1->Panel(1)->SetText("Ошибок " + std::to_string(FailedBatches.size()));
    SetPageButtons(!FailedBatches.empty());
    if (!FailedBatches.empty()) PagePosition = 0;
}

void Tfr_exscripts::SetPageButtons(bool enabled) {
    PreviewPreviousPageBtn->SetEnabled(enabled);
    PreviewNextPageBtn->SetEnabled(enabled);
    SaveBtn->SetEnabled(enabled);
}

void Tfr_exscripts::ShowPage() {
    if (PagePosition < 0 || PagePosition >= static_cast<int>(FailedBatches.size())) return;
    // With FailedBatches "2", "5" and PagePosition 1, the memo shows Batches[5].
    std::size_t n = std::stoul(FailedBatches[PagePosition]);
    if (n < Batches.size()) Memo1->SetLines(Batches[n]);
}

void Tfr_exscripts::PreviousClick() {
    if (PagePosition > 0) --PagePosition;
    ShowPage();
}

void Tfr_exscripts::NextClick() {
    // The size is cast before the subtraction, so an empty list compares with -1 instead of a huge
    // unsigned number. On the last page the position stays, and ShowPage reloads the batch over
    // unsaved edits.
    if (PagePosition < static_cast<int>(FailedBatches.size()) - 1) ++PagePosition;
    ShowPage();
}

void Tfr_exscripts::SaveClick() {
    if (PagePosition < 0 || PagePosition >= static_cast<int>(FailedBatches.size())) return;
    std::size_t n = std::stoul(FailedBatches[PagePosition]);
    // The change stays in memory until SaveScript writes the file.
    if (n < Batches.size()) Batches[n] = Memo1->Lines().ToVector();
}

void Tfr_exscripts::OpenClick() {
    if (OpenDialog1->Execute()) LoadScript(OpenDialog1->FileName());
}

void Tfr_exscripts::SaveAllClick() {
    if (SaveDialog1->Execute()) SaveScript(SaveDialog1->FileName());
}

void Tfr_exscripts::SaveScript(const std::string& fileName) const {
    std::string text;
    for (std::size_t n = 0; n < Batches.size(); ++n) {
        // The number line is an SQL comment, so the server ignores it, and n matches the numbers
        // in FailedBatches.
        text += "-- => " + std::to_string(n) + "\r\n";
        text += Joined(Batches[n]);
        text += "GO\r\n";
    }
    auto file = os::MapPath(fileName);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw rtl::EInOutError("Cannot create file \"" + file.filename().string() + "\"", errno);
    out << text;
    // Closing flushes the buffer, so a write error such as a full disk may show only now; the
    // stream is therefore tested after it.
    out.close();
    if (!out) throw rtl::EInOutError("Cannot write file \"" + file.filename().string() + "\"", errno);
}

void Tfr_exscripts::RunMemoClick() {
    connection_->Open();
    try {
        connection_->Execute(Memo1->Lines().Text());
    } catch (...) {
        // The connection is closed on failure too, and the error goes on to the caller instead of
        // into FailedErrors.
        connection_->Close();
        throw;
    }
    connection_->Close();
}

} // namespace pelmora
