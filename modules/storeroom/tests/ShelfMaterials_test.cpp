// A shelf's materials on the database's procedures: marks in the local lists, materials put and taken off
// and the shelf cleared; the scan buffer with its recognition states, the error sound for a code above
// 1, the recognised codes put on the shelf, a new buffer per window with the older ones in the history;
// and the screen with its panels under the real fonts.

#include "StoreroomFixture.h"

#include "modules/storeroom/shelves/ShelfMaterials.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "textfit/TextFit.h"
#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/MPlayer.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

#include <fstream>
#include <memory>

namespace {

using storeroom::Tfr_setMaterialsToStelShelf;

// Global ids, the key by which a shelf row names its material. SVC_MATERIALS also has whole-number
// ids, and the last three digits here repeat them: 801, 802 and 803.
constexpr const char* kShelf = "{5E1F0000-0000-4000-8000-000000000001}";
constexpr const char* kGloves = "{A1000000-0000-4000-8000-000000000801}";
constexpr const char* kSyringe = "{A1000000-0000-4000-8000-000000000802}";
constexpr const char* kBandage = "{A1000000-0000-4000-8000-000000000803}";

// SetUp seeds one shelf and three materials, and Open builds the frame on them. OnShelf reads what
// the database holds, while Marks and Locate work on the frame's local lists, so a test can check
// both sides of a change.
class ShelfMaterialsTest : public storeroom::testing::StoreroomTest {
protected:
    void SetUp() override {
        StoreroomTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        // Kind 0 rows are the groups 800 and 810, and Kind 1 rows are materials pointing at their
        // group through ID_SVC_MATERIALS_P. Group 800 has two materials and 810 has one, so
        // marking a group differs from marking a row and from marking everything.
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, idglobal_clinic, ID_SVC_MATERIALS_P, "
             "CodeMaterial, gl_id_svc_materials) values "
             "(800, N'Перевязка', 0, " + c + ", null, null, newid()), (810, N'Инъекции', 0, " + c + ", null, null, newid()), "
             "(801, N'Перчатки смотровые', 1, " + c + ", 800, N'4601', '" + kGloves + "'), "
             "(803, N'Бинт 7х14', 1, " + c + ", 800, N'4603', '" + kBandage + "'), "
             "(802, N'Шприц 5 мл', 1, " + c + ", 810, N'4602', '" + kSyringe + "')");
        // The rack belongs to stock 2, the same number Open gives the frame as StockId.
        Exec("insert into dbo.repl_stock_stels (id_stockStel, id_Stock, idglobal_clinic, PosNomber, Name_stockStel) values "
             "('{5E170000-0000-4000-8000-000000000001}', 2, " + c + ", 1, N'Стеллаж А')");
        Exec(std::string("insert into dbo.repl_stock_stels_shelf (id_shelf, id_stockStel, nomber_shelf, name_shelf) values ('") +
             kShelf + "', '{5E170000-0000-4000-8000-000000000001}', 1, N'Верхняя')");
        // Held by pointer so that a test can destroy the recorder midway and go on with no audio
        // output at all.
        sounds = std::make_unique<vcl::TSoundRecorder>();
    }
    void TearDown() override {
        sounds.reset();
        StoreroomTest::TearDown();
    }
    // The form passed to the constructor owns the frame, so callers must not delete the pointer or
    // use it after the form is gone. The server, shelf and stock are set before the two Find
    // calls, which load the lists from them.
    Tfr_setMaterialsToStelShelf* Open(vcl::TForm& form) {
        auto* frame = new Tfr_setMaterialsToStelShelf(&form);
        frame->SetServer(&connection);
        frame->ShelfId = kShelf;
        frame->StockId = 2;
        frame->FindAllMaterials();
        frame->FindShelfMaterials();
        return frame;
    }
    // Reads the table instead of the frame's list, so a change made only locally would not pass.
    // Names come back sorted, and expected lists must be written in that order.
    std::vector<std::string> OnShelf() {
        return Select(std::string("select m.NameMaterial n from dbo.repl_stock_stels_shelf_materials x inner join "
                                  "dbo.SVC_MATERIALS m on m.gl_id_svc_materials = x.gl_id_svc_materials where x.id_shelf='") +
                          kShelf + "' order by m.NameMaterial",
                      {"n"});
    }
    // Leaves the cursor on the row found, which is what the calls acting on the current row depend
    // on. On false the cursor has run to the end.
    static bool Locate(data::TClientDataSet& list, const std::string& name) {
        for (list.First(); !list.Eof(); list.Next())
            if (list.FieldByName("NameMaterial").AsString() == name) return true;
        return false;
    }
    // Walks the list to its end and does not restore the cursor, so call Locate again before
    // anything that acts on the current row.
    static std::vector<std::string> Marks(data::TClientDataSet& list) {
        std::vector<std::string> marked;
        for (list.First(); !list.Eof(); list.Next())
            if (list.FieldByName("isChecked").AsBoolean()) marked.push_back(list.FieldByName("NameMaterial").AsString());
        return marked;
    }
    static std::string Cut(const vcl::TControl& root) { return textfit::Describe(textfit::CutCaptions(root).cut); }
    std::unique_ptr<vcl::TSoundRecorder> sounds;
};

TEST_F(ShelfMaterialsTest, MarkedMaterialsArePutOnTheShelfTakenOffAndTheShelfCleared) {
    vcl::TDialogScript script;
    vcl::TForm form(nullptr);
    auto* frame = Open(form);
    // The reference is used again after a later FindAllMaterials, so the frame has to refill this
    // data set and not replace it.
    auto& all = *frame->clListMatsSeeAll;
    ASSERT_EQ(all.RecordCount(), 3);
    // the dressings' group marked, then put
    ASSERT_TRUE(Locate(all, "Бинт 7х14"));
    // The current row is the bandage of group 800, so the gloves are marked with it and the
    // syringe of group 810 is not.
    frame->MarkGroup();
    EXPECT_EQ(Marks(all), (std::vector<std::string>{"Бинт 7х14", "Перчатки смотровые"}));
    frame->PutMarked();
    EXPECT_EQ(OnShelf(), (std::vector<std::string>{"Бинт 7х14", "Перчатки смотровые"}));
    // Counts the bare table, since the join and the shelf condition in OnShelf would hide a stray
    // row.
    EXPECT_EQ(Select("select count(*) n from dbo.repl_stock_stels_shelf_materials", {"n"}), std::vector<std::string>{"2"});
    // Enter puts the current row's material; a second put keeps one row
    ASSERT_TRUE(Locate(all, "Шприц 5 мл"));
    frame->PutCurrent();
    frame->PutCurrent();
    // Two from the group and one syringe make 3; a duplicate from the second put would make 4. The
    // list is read without a reload by the test.
    EXPECT_EQ(frame->clListMatShelf->RecordCount(), 3);
    // the search of the stock list shows where a material lies
    frame->edFindAll->SetText("Бинт");
    frame->FindAllMaterials();
    ASSERT_EQ(all.RecordCount(), 1);
    EXPECT_EQ(all.FieldByName("Name_stockStel").AsString() + "/" + all.FieldByName("name_shelf").AsString(),
              "Стеллаж А/Верхняя");
    // "Инвертировать" on the shelf list: the marked unmarked, the others marked; then taken off
    auto& shelf = *frame->clListMatShelf;
    ASSERT_TRUE(Locate(shelf, "Шприц 5 мл"));
    // With only the syringe marked, inverting leaves the other two marked, and taking those off
    // keeps the syringe.
    Tfr_setMaterialsToStelShelf::ToggleMark(shelf);
    frame->miShelfInvertClick(nullptr);
    EXPECT_EQ(Marks(shelf), (std::vector<std::string>{"Бинт 7х14", "Перчатки смотровые"}));
    frame->RemoveMarked();
    EXPECT_EQ(OnShelf(), std::vector<std::string>{"Шприц 5 мл"});
    // Delete takes the current row off
    frame->PutMaterial(kGloves);
    frame->FindShelfMaterials();
    ASSERT_TRUE(Locate(shelf, "Перчатки смотровые"));
    frame->RemoveCurrent();
    EXPECT_EQ(OnShelf(), std::vector<std::string>{"Шприц 5 мл"});
    // the shelf cleared only on Yes
    script.Answer("Вы хотите очистить полку?", vcl::mrNo);
    frame->ClearShelf();
    EXPECT_EQ(OnShelf().size(), 1u);
    script.Answer("Вы хотите очистить полку?", vcl::mrYes);
    frame->ClearShelf();
    EXPECT_EQ(OnShelf(), std::vector<std::string>{});
    // The local list must be emptied along with the table, with no reload by the test.
    EXPECT_EQ(shelf.RecordCount(), 0);
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(ShelfMaterialsTest, ScannedCodesAreRecognisedErrorsSoundAndRecognisedOnesGoOnTheShelf) {
    const auto sound = os::MapPath("c:\\corvalt\\client\\ErrStock01.mp3");
    // Opening a file for writing does not create its directories.
    std::filesystem::create_directories(sound.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // first scan.
    std::ofstream(sound, std::ios::binary) << "ID3";
    vcl::TDialogScript script;
    // Declared outside the block because the first buffer's id is needed after its window is
    // destroyed.
    std::string first;
    {
        vcl::TForm form(nullptr);
        auto* frame = Open(form);
        EXPECT_FALSE(frame->edBarcode->Enabled());
        frame->ToggleBuffer();
        EXPECT_TRUE(frame->BufferPanel->Visible());
        EXPECT_TRUE(frame->edBarcode->Enabled());
        first = frame->BufferId;
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(frame->HistoryPanel->List->clLoadData->RecordCount(), 1);
        // The first 4601 gives 0 and its repeat 1, both silent; 400 and 501 are above 1 and sound.
        // The code with a quote and SQL text must come back as merely unknown, and 4602 shows that
        // scanning goes on after errors.
        const struct {
            const char* code;
            int state;
            bool sound;
        } scans[] = {{"4601", 0, false}, {"4601", 1, false}, {"999'; DROP TABLE x --", 400, true}, {" ", 501, true},
                     {"4602", 0, false}};
        for (const auto& s : scans) {
            // Cleared for each scan, so that a sound left from the one before cannot satisfy the
            // check.
            sounds->Clear();
            EXPECT_EQ(frame->AddScannedCode(s.code), s.state) << s.code;
            EXPECT_EQ(sounds->Sounds(), s.sound ? std::vector<std::string>{sound.string()} : std::vector<std::string>{})
                << s.code;
        }
        auto& rows = *frame->BufferPanel->List->clLoadData;
        // Five scans leave four rows, so not every scan gets a row of its own.
        EXPECT_EQ(rows.RecordCount(), 4);
        // recognised rows are green, the unknown one is not
        for (rows.First(); !rows.Eof(); rows.Next())
            EXPECT_EQ(frame->BufferPanel->List->RowColour() >= 0, rows.FieldByName("idSostFind").AsInteger() < 2)
                << rows.FieldByName("SCode").AsString();
        EXPECT_EQ(storeroom::TListMaterialsBuffer::StatePicture(400), 8);
        // "из Буфера" skips the unrecognised row
        frame->PutFromBuffer();
        // 4601 was scanned twice, yet the gloves lie on the shelf once.
        EXPECT_EQ(OnShelf(), (std::vector<std::string>{"Перчатки смотровые", "Шприц 5 мл"}));
        // a code deleted from the buffer
        rows.First();
        // The answer is queued first because the question is asked inside EditRecord, which here
        // deletes the current row.
        script.Answer("Вы хотите удалить данную позицию?", vcl::mrYes);
        frame->BufferPanel->List->EditRecord(3);
        EXPECT_EQ(rows.RecordCount(), 3);
        // closed, the barcode box is disabled; shown again, the same buffer
        frame->BufferPanel->CancelClick(nullptr);
        EXPECT_FALSE(frame->edBarcode->Enabled());
        frame->ToggleBuffer();
        EXPECT_EQ(frame->BufferId, first);
    }
    // without the sound file the error is silent
    std::filesystem::remove(sound);
    vcl::TForm form(nullptr);
    auto* frame = Open(form);
    frame->ToggleBuffer();
    // A new window starts its own buffer, whereas hiding and showing the panel above kept the same
    // one.
    EXPECT_NE(frame->BufferId, first);
    sounds->Clear();
    EXPECT_EQ(frame->AddScannedCode("0000"), 400);
    EXPECT_TRUE(sounds->Sounds().empty());
    // a broken audio output, or none: silent, and the scan goes on
    std::ofstream(sound, std::ios::binary) << "ID3";
    sounds->SetFailing(true);
    EXPECT_EQ(frame->AddScannedCode("0001"), 400);
    EXPECT_TRUE(sounds->Sounds().empty());
    // From here the pointer is null, so the remaining checks look at states and rows only.
    sounds.reset();
    EXPECT_EQ(frame->AddScannedCode("0002"), 400);
    // The scans 0000, 0001 and 0002 are all unknown and still stored as rows.
    EXPECT_EQ(frame->BufferPanel->List->clLoadData->RecordCount(), 3);
    // the older buffer stays in the history; a double click makes it current, its delete asks
    frame->ToggleHistory();
    EXPECT_TRUE(frame->miHistory->Checked());
    auto& history = *frame->HistoryPanel->List->clLoadData;
    ASSERT_EQ(history.RecordCount(), 2);
    frame->UseBuffer(first);
    // The first buffer's four rows less the one deleted.
    EXPECT_EQ(frame->BufferPanel->List->clLoadData->RecordCount(), 3);
    for (history.First(); !history.Eof(); history.Next())
        if (history.FieldByName("idTempTable").AsString() == first) break;
    script.Answer("Вы хотите очистить выбранный буфер?", vcl::mrYes);
    frame->HistoryPanel->List->EditRecord(3);
    EXPECT_EQ(history.RecordCount(), 1);
    // Counted over the whole table: the deleted buffer's rows must go with it, leaving the three
    // of the second buffer.
    EXPECT_EQ(Select("select count(*) n from dbo.tmp_stock_BufferTablesData", {"n"}), std::vector<std::string>{"3"});
    frame->HistoryPanel->CancelClick(nullptr);
    EXPECT_FALSE(frame->miHistory->Checked());
    EXPECT_EQ(script.Problems(), "");
}

// The shelves list opens the screen by its maker with the shelf and the stock; both lists are loaded.
TEST_F(ShelfMaterialsTest, TheMakerOpensTheShelfWithBothListsLoaded) {
    struct Restore {
        // The registry outlives the test, so the maker found now is put back by the destructor,
        // even when an ASSERT returns early. This must stand before RegisterShelfScreens, or the
        // replaced maker would be the one saved.
        common::TFrameMaker maker = common::FindFrameMaker("storeroom", "Tfr_setMaterialsToStelShelf");
        ~Restore() { common::RegisterFrameMaker("storeroom", "Tfr_setMaterialsToStelShelf", maker); }
    } restore;
    storeroom::RegisterShelfScreens();
    // Inserted before the maker runs, since the test makes no Find call and the maker itself must
    // load both lists.
    Exec(std::string("insert into dbo.repl_stock_stels_shelf_materials (id_shelf, gl_id_svc_materials) values ('") +
         kShelf + "', '" + kSyringe + "')");
    vcl::TForm form(nullptr);
    common::TFrameContext context;
    context.Server = &connection;
    // The context carries the shelf id in TableKey and the stock number in RunCode.
    context.TableKey = kShelf;
    context.RunCode = 2;
    // The cast gives null if the maker returns another kind of control, and the ASSERT then stops
    // before the pointer is used.
    auto* frame = dynamic_cast<Tfr_setMaterialsToStelShelf*>(
        common::FindFrameMaker("storeroom", "Tfr_setMaterialsToStelShelf")(form, context));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->StockId, 2);
    EXPECT_EQ(frame->clListMatsSeeAll->RecordCount(), 3);
    ASSERT_EQ(frame->clListMatShelf->RecordCount(), 1);
    EXPECT_EQ(frame->clListMatShelf->FieldByName("NameMaterial").AsString(), "Шприц 5 мл");
}

TEST_F(ShelfMaterialsTest, TheScreenAndItsPanelsShowTheirCaptionsWhole) {
    textfit::RealFonts fonts;
    vcl::TForm form(nullptr);
    auto* frame = Open(form);
    form.Show();
    EXPECT_EQ(form.ClientWidth(), 1100 + 20);
    EXPECT_EQ(Cut(form), "") << "shelf";
    // Each panel is measured only after its toggle has shown it; the check of the form above ran
    // before either was opened.
    frame->ToggleBuffer();
    EXPECT_EQ(Cut(*frame->BufferPanel), "") << "buffer";
    frame->ToggleHistory();
    EXPECT_EQ(Cut(*frame->HistoryPanel), "") << "history";
}

} // namespace
