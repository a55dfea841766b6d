// The sound output of the desktop: files through Qt Multimedia's player on the default audio output, the
// beep through the window system. Where Qt Multimedia is not built in, or the machine has no audio output,
// files stay silent; a file the player cannot read is ignored.
#include "qt/Renderer.h"

#include "vcl/MPlayer.h"

#include <QApplication>
#include <QThread>

#if CORVALT_QT_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#endif

#include <atomic>
#include <memory>

namespace qt::detail {

namespace {

std::atomic<long> g_started{0}, g_ended{0}, g_failed{0}, g_silent{0};

bool OnMainThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs f on the main thread (at once when already there).
template <class F> void OnMain(F f) {
    if (OnMainThread())
        f();
    else if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, f, Qt::QueuedConnection);
}

class QtSoundOutput : public vcl::TSoundOutput {
public:
    void PlayFile(const std::string& file) override {
        OnMain([this, file] { Start(file); });
    }
    void Beep() override {
        OnMain([] { QApplication::beep(); });
    }

private:
#if CORVALT_QT_MULTIMEDIA
    // One player for the process: a new sound ends the one still playing.
    void Start(const std::string& file) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            ++g_silent;
            return;
        }
        if (!player_) {
            player_ = std::make_unique<QMediaPlayer>();
            audio_ = std::make_unique<QAudioOutput>();
            player_->setAudioOutput(audio_.get());
            QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, [](QMediaPlayer::MediaStatus s) {
                if (s == QMediaPlayer::EndOfMedia) ++g_ended;
            });
            QObject::connect(player_.get(), &QMediaPlayer::errorOccurred,
                             [](QMediaPlayer::Error, const QString&) { ++g_failed; });
        }
        audio_->setDevice(device);
        player_->stop();
        player_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
        player_->play();
        ++g_started;
    }
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QMediaPlayer> player_;
#else
    void Start(const std::string&) { ++g_silent; }
#endif
};

} // namespace

bool SoundFilesPlay() {
    return CORVALT_QT_MULTIMEDIA;
}

vcl::TSoundOutput* InstallSoundOutput() {
#if CORVALT_QT_MULTIMEDIA
    // Qt 6.4's GStreamer backend crashes making a player where GStreamer's base plugins are missing;
    // the FFmpeg backend (in the same package) needs nothing more. Chosen before Qt Multimedia's first
    // use, unless the environment names a backend.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
#endif
    static QtSoundOutput output;
    vcl::InstallSoundOutput(&output);
    return &output;
}

SoundCounts SoundsSoFar() {
    return {g_started.load(), g_ended.load(), g_failed.load(), g_silent.load()};
}

} // namespace qt::detail
