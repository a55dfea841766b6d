// The media player and the beep: what they send to the sound output, the player's errors, and silence
// (no error) where no output is installed.
#include "vcl/ComponentStream.h"
#include "vcl/Forms.h"
#include "vcl/MPlayer.h"

#include "os/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

class MediaPlayerTest : public ::testing::Test {
protected:
    std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "mplayer_root";
    std::unique_ptr<os::ScopedDataRoot> scoped;
    void SetUp() override {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        scoped = std::make_unique<os::ScopedDataRoot>(root);
        const auto file = os::MapPath("c:\\corvalt\\client\\Ding.wav");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "RIFF";
    }
    void TearDown() override {
        scoped.reset();
        std::filesystem::remove_all(root);
    }
};

// Open and Play by the file and the output: a played file reaches the output by its mapped path; a
// missing file or a play with nothing open fails with EMCIDeviceError; a broken output's failure comes
// back from Play; without an output the player plays silently.
TEST_F(MediaPlayerTest, PlaysAnOpenFileThroughTheOutput) {
    const std::string mapped = os::MapPath("c:\\corvalt\\client\\Ding.wav").string();
    enum Output { none, recording, failing };
    struct Case {
        const char* name;
        const char* file;
        bool open, autoOpen;
        Output output;
        bool openFails, playFails;
        std::vector<std::string> sounds;
        vcl::TMPModes mode;
    };
    const Case cases[] = {
        {"played", "C:\\CORVALT\\CLIENT\\ding.WAV", true, false, recording, false, false, {mapped}, vcl::mpPlaying},
        {"auto-opened", "c:\\corvalt\\client\\Ding.wav", false, true, recording, false, false, {mapped},
         vcl::mpPlaying},
        {"not opened", "c:\\corvalt\\client\\Ding.wav", false, false, recording, false, true, {}, vcl::mpNotReady},
        {"missing", "c:\\corvalt\\client\\None.mp3", true, false, recording, true, true, {}, vcl::mpNotReady},
        {"no name", "", true, false, recording, true, true, {}, vcl::mpNotReady},
        {"a folder", "c:\\corvalt\\client", true, false, recording, true, true, {}, vcl::mpNotReady},
        {"no output", "c:\\corvalt\\client\\Ding.wav", true, false, none, false, false, {}, vcl::mpPlaying},
        {"broken output", "c:\\corvalt\\client\\Ding.wav", true, false, failing, false, true, {}, vcl::mpStopped},
    };
    for (const auto& c : cases) {
        std::unique_ptr<vcl::TSoundRecorder> recorder;
        if (c.output != none) recorder = std::make_unique<vcl::TSoundRecorder>();
        if (c.output == failing) recorder->SetFailing(true);
        vcl::TMediaPlayer player(nullptr);
        player.SetFileName(c.file);
        player.SetAutoOpen(c.autoOpen);
        if (c.open) {
            if (c.openFails)
                EXPECT_THROW(player.Open(), vcl::EMCIDeviceError) << c.name;
            else
                EXPECT_NO_THROW(player.Open()) << c.name;
        }
        if (c.playFails)
            EXPECT_THROW(player.Play(), vcl::EMCIDeviceError) << c.name;
        else
            EXPECT_NO_THROW(player.Play()) << c.name;
        EXPECT_EQ(player.Mode(), c.mode) << c.name;
        if (recorder) {
            EXPECT_EQ(recorder->Sounds(), c.sounds) << c.name;
        }
        EXPECT_EQ(vcl::CurrentSoundOutput(), recorder.get()) << c.name;
    }
    EXPECT_EQ(vcl::CurrentSoundOutput(), nullptr);
}

// The beep goes to the output in order with the played files; without an output it is silent.
TEST_F(MediaPlayerTest, BeepsInOrderWithThePlayedFilesAndSilentlyWithoutAnOutput) {
    EXPECT_NO_THROW(vcl::Beep());
    vcl::TSoundRecorder recorder;
    vcl::TMediaPlayer player(nullptr);
    player.SetFileName("c:\\corvalt\\client\\Ding.wav");
    vcl::Beep();
    player.Open();
    player.Play();
    vcl::MessageBeep(0);
    const std::string beep = vcl::TSoundRecorder::kBeep;
    EXPECT_EQ(recorder.Sounds(), (std::vector<std::string>{beep, os::MapPath(player.FileName()).string(), beep}));
}

// A designed player comes from a form file hidden, with its file name.
TEST_F(MediaPlayerTest, ADesignedPlayerIsReadHiddenWithItsFile) {
    vcl::TForm form(nullptr);
    vcl::ReadComponent(vcl::ObjectTextToBinary("object Form1: TForm\n"
                                               "  object MediaPlayer1: TMediaPlayer\n"
                                               "    Left = 8\n"
                                               "    Top = 8\n"
                                               "    Visible = False\n"
                                               "    FileName = 'c:\\corvalt\\client\\Ding.wav'\n"
                                               "  end\n"
                                               "end\n"),
                       &form);
    auto* player = dynamic_cast<vcl::TMediaPlayer*>(form.FindComponent("MediaPlayer1"));
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->Visible());
    EXPECT_EQ(player->FileName(), "c:\\corvalt\\client\\Ding.wav");
    EXPECT_FALSE(player->AutoOpen());
}

} // namespace
