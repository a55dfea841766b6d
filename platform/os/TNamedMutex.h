#pragma once
// A named mutex between programs: a lock file "<root>/locks/<name>.lock" held while the object lives.
// The first program to take a name owns it; a second instance learns that it is not alone
// (AlreadyExists) and, as on Windows, gets an object that owns nothing. The lock goes with the process,
// so a program that crashes never leaves a stale one behind.

#include <string>

namespace os {

class TNamedMutex {
public:
    explicit TNamedMutex(const std::string& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    const std::string& Name() const { return name_; }
    // True when another program (or another object of this one) holds the name.
    bool AlreadyExists() const { return !owned_; }
    bool Owned() const { return owned_; }

    // The lock file name of a mutex name (names are encoded so that any text is a safe file name).
    static std::string FileNameOf(const std::string& name);

private:
    std::string name_;
    int fd_ = -1;
    bool owned_ = false;
};

} // namespace os
