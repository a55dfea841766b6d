#pragma once
// The media player (TMediaPlayer) and the system's beep.
//
// What sounds goes to the process's sound output (TSoundOutput): a renderer installs the desktop's audio;
// headless, or where the machine has no audio output, none is installed and nothing sounds, without an
// error. TSoundRecorder takes the output's place in tests and records what would have sounded.
//
// TMediaPlayer: FileName is a Windows path of the system (mapped under the data root).
// Open fails with EMCIDeviceError when the file is not there; Play fails with it when no file is open
// (AutoOpen opens FileName at the first Play). A designed player is usually hidden (Visible = False);
// shown, it is an empty panel (the buttons of the device are not drawn).

#include "vcl/Controls.h"

#include "rtl/Exception.h"

#include <mutex>
#include <string>
#include <vector>

namespace vcl {

class EMCIDeviceError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class TSoundOutput {
public:
    virtual ~TSoundOutput();
    // Starts a sound file (a native path) and returns at once; a file the output cannot play stays silent.
    virtual void PlayFile(const std::string& file) = 0;
    // The system's default beep.
    virtual void Beep() = 0;
};
TSoundOutput* CurrentSoundOutput();
// Installs an output (nullptr for none) and returns the previous one.
TSoundOutput* InstallSoundOutput(TSoundOutput* output);

// The system's default beep (MessageBeep(0)); silent without a sound output.
void MessageBeep(unsigned type = 0);
inline void Beep() { MessageBeep(0); }

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

class TMediaPlayer : public TCustomControl {
public:
    explicit TMediaPlayer(TComponent* AOwner);
    ~TMediaPlayer() override;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& v) { fileName_ = v; }
    bool AutoOpen() const { return autoOpen_; }
    void SetAutoOpen(bool v) { autoOpen_ = v; }
    TMPModes Mode() const { return mode_; }

    // Opens FileName (closing what was open).
    void Open();
    void Close();
    // Plays the open file from its start.
    void Play();
    void Stop();

private:
    std::string fileName_;
    std::string opened_; // the native path of the open file
    bool autoOpen_ = false;
    TMPModes mode_ = mpNotReady;
};

// A test's sound output: installs itself for its lifetime and records every sound in order, a played
// file by its native path and a beep as kBeep. SetFailing(true) makes each play fail as a broken device
// would (EMCIDeviceError).
class TSoundRecorder : public TSoundOutput {
public:
    static constexpr const char* kBeep = "beep";
    TSoundRecorder();
    ~TSoundRecorder() override;
    TSoundRecorder(const TSoundRecorder&) = delete;
    TSoundRecorder& operator=(const TSoundRecorder&) = delete;

    void PlayFile(const std::string& file) override;
    void Beep() override;
    std::vector<std::string> Sounds() const;
    void Clear();
    void SetFailing(bool v);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> sounds_;
    bool failing_ = false;
    TSoundOutput* previous_;
};

} // namespace vcl
