/*
 * Routes sounds to one process-wide output, which may be absent. The player turns a file name into
 * a native path in Open and hands that path to the output in Play. The recorder puts itself in as
 * the output while it lives and stores what it is given under a mutex.
 */
#include "vcl/MPlayer.h"

#include "os/Paths.h"

#include <atomic>
#include <filesystem>

namespace vcl {

namespace {

std::atomic<TSoundOutput*> g_output{nullptr};

} // namespace

TSoundOutput::~TSoundOutput() = default;

TSoundOutput* CurrentSoundOutput() {
    return g_output.load();
}

TSoundOutput* InstallSoundOutput(TSoundOutput* output) {
    return g_output.exchange(output);
}

void MessageBeep(unsigned) {
    if (auto* output = CurrentSoundOutput()) output->Beep();
}

// ---- the player

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(Left(), Top(), 253, 30);
}

TMediaPlayer::~TMediaPlayer() = default;

void TMediaPlayer::Open() {
    // Closing first means that a failed Open leaves the player in mpNotReady with no file.
    Close();
    std::filesystem::path file;
    try {
        file = os::MapPath(fileName_);
    } catch (const rtl::Exception& e) {
        // Turns a path mapping failure into the one exception type that callers of Open expect.
        throw EMCIDeviceError(e.Message());
    }
    // With an error code, is_regular_file returns false instead of throwing.
    std::error_code ec;
    if (fileName_.empty() || !std::filesystem::is_regular_file(file, ec))
        throw EMCIDeviceError("The file \"" + fileName_ + "\" cannot be opened");
    opened_ = file.string();
    mode_ = mpStopped;
}

void TMediaPlayer::Close() {
    opened_.clear();
    mode_ = mpNotReady;
}

void TMediaPlayer::Play() {
    if (opened_.empty() && autoOpen_) Open();
    if (opened_.empty()) throw EMCIDeviceError("No media device is open");
    if (auto* output = CurrentSoundOutput()) output->PlayFile(opened_);
    // Reached only if PlayFile did not throw, so a failure leaves the mode unchanged.
    mode_ = mpPlaying;
}

void TMediaPlayer::Stop() {
    if (!opened_.empty()) mode_ = mpStopped;
}

// ---- the recorder

TSoundRecorder::TSoundRecorder() : previous_(InstallSoundOutput(this)) {}

TSoundRecorder::~TSoundRecorder() {
    // Puts back the output found at construction, so nested recorders must end in reverse order.
    InstallSoundOutput(previous_);
}

void TSoundRecorder::PlayFile(const std::string& file) {
    std::lock_guard lock(mutex_);
    if (failing_) throw EMCIDeviceError("The sound device is not ready");
    sounds_.push_back(file);
}

void TSoundRecorder::Beep() {
    std::lock_guard lock(mutex_);
    sounds_.push_back(kBeep);
}

std::vector<std::string> TSoundRecorder::Sounds() const {
    std::lock_guard lock(mutex_);
    return sounds_;
}

void TSoundRecorder::Clear() {
    std::lock_guard lock(mutex_);
    sounds_.clear();
}

void TSoundRecorder::SetFailing(bool v) {
    std::lock_guard lock(mutex_);
    failing_ = v;
}

} // namespace vcl
