// The desktop's sound output: installed with the renderer; a short WAV made here plays to its end on the
// default audio output (or stays silent where the machine has none), a file the player cannot read is
// ignored, and nothing raises.
#include "QtTest.h"
#include "vcl/MPlayer.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// 50 ms of a 440 Hz square wave, 8 kHz, 8 bits, mono.
void WriteWav(const std::filesystem::path& file) {
    const std::uint32_t rate = 8000, samples = rate / 20;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    out.write("RIFF", 4);
    u32(36 + samples);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(samples);
    for (std::uint32_t i = 0; i < samples; ++i) out.put(static_cast<char>((i / 9) % 2 ? 0xC0 : 0x40));
}

// Pumps until the output has settled on the file (ended, failed or left silent) or 5 s passed.
bool Settled(const qt::detail::SoundCounts& before) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        qt::testing::Pump();
        const auto now = qt::detail::SoundsSoFar();
        if (now.Ended > before.Ended || now.Failed > before.Failed || now.Silent > before.Silent) return true;
        QThread::msleep(10);
    }
    return false;
}

TEST(QtSound, AShortWavPlaysToItsEndOrStaysSilentAndABadFileIsIgnored) {
    qt::testing::EnsureRenderer();
    if (!qt::detail::SoundFilesPlay()) GTEST_SKIP() << "built without Qt Multimedia (qt6-multimedia-dev): files stay silent";
    ASSERT_NE(vcl::CurrentSoundOutput(), nullptr);
    auto* output = vcl::CurrentSoundOutput();
    const auto dir = std::filesystem::path(::testing::TempDir()) / "qt_sound";
    std::filesystem::create_directories(dir);
    WriteWav(dir / "tone.wav");
    std::ofstream(dir / "broken.mp3", std::ios::binary) << "not a sound";

    auto before = qt::detail::SoundsSoFar();
    EXPECT_NO_THROW(output->PlayFile((dir / "tone.wav").string()));
    EXPECT_NO_THROW(output->Beep());
    ASSERT_TRUE(Settled(before));
    auto after = qt::detail::SoundsSoFar();
    if (after.Silent > before.Silent) {
        EXPECT_EQ(after.Started, before.Started);
        std::cout << "[ NOTE     ] no audio output on this machine: the file stayed silent\n";
    } else {
        EXPECT_EQ(after.Started, before.Started + 1);
        EXPECT_EQ(after.Ended, before.Ended + 1);
        EXPECT_EQ(after.Failed, before.Failed);
    }

    for (const char* name : {"broken.mp3", "missing.mp3"}) {
        before = qt::detail::SoundsSoFar();
        EXPECT_NO_THROW(output->PlayFile((dir / name).string())) << name;
        ASSERT_TRUE(Settled(before)) << name;
        after = qt::detail::SoundsSoFar();
        EXPECT_EQ(after.Ended, before.Ended) << name;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
