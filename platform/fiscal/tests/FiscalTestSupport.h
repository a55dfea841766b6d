/*
 * Gives a test a fresh folder, made in the constructor and deleted with its contents in the
 * destructor, and reads files back whole, as bytes.
 */
#pragma once
// Temporary register folders for the fiscal tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fiscal_test {

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class TempFolderTest : public ::testing::Test {
protected:
    TempFolderTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "fiscal_test_XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // buffer.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder_ = pattern;
    }
    ~TempFolderTest() override {
        std::error_code ec;
        // The error_code form does not throw on failure, which matters inside a destructor.
        std::filesystem::remove_all(folder_, ec);
    }
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace fiscal_test
