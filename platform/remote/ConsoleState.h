#pragma once
// The shared state of a server's console: the live instances and the counters that every server
// instance changes from its own thread, under one lock, with display changes handed to the console's
// main thread.
//
//     state.Change([&](ConsoleState::Data& d) { d.instances.push_back(key); ++d.connectionCount; });
//     state.ToMainThread([this] { ShowConnectionCount(); });
//
// Change runs its function under the lock and then hands OnChanged (if set) to the main thread;
// ToMainThread hands any call there without waiting. By default the main thread is the process's main
// event loop (os::TThread::Queue); SetPoster replaces it (tests run the calls at once or collect them).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace remote {

class ConsoleState {
public:
    struct Data {
        std::vector<std::string> instances; // keys of the live instances, in order of arrival
        int connectionCount = 0;
        // Further named values a console keeps (sessions, folders), text by key.
        std::map<std::string, std::string> values;
    };

    ConsoleState();
    ~ConsoleState();
    ConsoleState(const ConsoleState&) = delete;
    ConsoleState& operator=(const ConsoleState&) = delete;

    // Runs fn under the lock; then OnChanged goes to the main thread.
    void Change(const std::function<void(Data&)>& fn);
    // Reads under the lock.
    void Read(const std::function<void(const Data&)>& fn) const;
    Data Snapshot() const;

    // Hands a call to the main thread without waiting.
    void ToMainThread(std::function<void()> call);
    void SetPoster(std::function<void(std::function<void()>)> poster);

    // Runs on the main thread after each Change.
    std::function<void()> OnChanged;

    // The lock itself, for a console that guards more of its own state with it.
    std::mutex& Lock() const { return mutex_; }

private:
    mutable std::mutex mutex_;
    Data data_;
    std::mutex posterMutex_;
    std::function<void(std::function<void()>)> poster_;
};

} // namespace remote
