/*
 * Finds and runs external programs and turns their output into values that tests can compare. Run
 * is the centre: it starts a child with pipes on its three standard streams and serves them in one
 * poll loop until they are closed. HavePythonModule, Python and Soffice build an argument list and
 * go through it. SofficeSheetsAsCsv converts a spreadsheet with Soffice and reads the resulting
 * files back, and ParseCsv splits such text into rows and fields.
 */
#include "readers/Readers.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

extern char** environ;

namespace test {

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

bool HaveProgram(const std::string& program) {
    // A name with a slash is tested as a path, without searching PATH.
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t pos = 0;
    // The <= lets the last entry take part. For "/a:/b" the entries start at 0 and 3, then pos
    // becomes 6, past the size of 5, and the loop ends. Empty entries are skipped.
    while (pos <= p.size()) {
        auto next = p.find(':', pos);
        if (next == std::string::npos) next = p.size();
        auto dir = p.substr(pos, next - pos);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        pos = next + 1;
    }
    return false;
}

bool HavePythonModule(const std::string& module) {
    return HaveProgram("/usr/bin/python3") && Run({"/usr/bin/python3", "-c", "import " + module}).status == 0;
}

RunResult Run(const std::vector<std::string>& argv, const std::string& input) {
    RunResult result;
    int in[2], out[2], err[2];
    // Close-on-exec leaves the child only the copies that dup2 makes on 0, 1 and 2. If it also
    // inherited the write end of its own stdin, it would never see end of file there.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return result;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<std::string> env;
    // Drops the variables that are set anew below, so each occurs once, and LD_PRELOAD, so a
    // library preloaded into the test is not loaded into the child.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) && std::strncmp(*e, "LANG=", 5) && std::strncmp(*e, "LD_PRELOAD=", 11))
            env.emplace_back(*e);
    env.emplace_back("LC_ALL=C.UTF-8");
    env.emplace_back("LANG=C.UTF-8");
    // These hold pointers into the strings of env and argCopy, so neither vector may change
    // between here and the spawn.
    std::vector<char*> envp, args;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    // The parent closes its copies of the child's ends; while it held a write end open, reading
    // the outputs would never reach end of file.
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        return result;
    }
    std::size_t written = 0;
    // With no input the child gets end of file on stdin at once.
    if (input.empty()) ::close(in[1]);
    int inFd = input.empty() ? -1 : in[1];
    // A blocking write of a large input could hang while the child itself waits for someone to
    // empty its full output pipe.
    if (inFd >= 0) ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    int outFd = out[0], errFd = err[0];
    while (outFd >= 0 || errFd >= 0 || inFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                auto w = ::write(inFd, input.data() + written, input.size() - written);
                // A write may take only part of the input; written marks where the next one
                // continues.
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 || written == input.size()) {
                    ::close(inFd);
                    inFd = -1;
                }
                continue;
            }
            char buf[65536];
            auto r = ::read(fds[i].fd, buf, sizeof buf);
            // Zero means the child's side is closed. Setting the descriptor to -1 takes it out of
            // the next poll, and the loop ends when all three are gone.
            if (r <= 0) {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            } else {
                (fds[i].fd == outFd ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit code of 3 gives 3; death by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

RunResult Python(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", program};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

RunResult Soffice(const std::filesystem::path& file, const std::string& filter, const std::filesystem::path& outDir) {
    static std::atomic<int> counter{0};
    // The process id separates parallel test programs, the counter separates runs within one, and
    // the random number avoids a directory left by an earlier process with the same id.
    auto profile = std::filesystem::temp_directory_path() /
                   ("corvalt-lo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                    std::to_string(std::random_device{}()));
    auto r = Run({"soffice", "-env:UserInstallation=file://" + profile.string(), "--headless", "--norestore",
                  "--nolockcheck", "--convert-to", filter, "--outdir", outDir.string(), file.string()});
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing and losing the result.
    std::filesystem::remove_all(profile, ec);
    return r;
}

std::map<std::string, std::string> SofficeSheetsAsCsv(const std::filesystem::path& file,
                                                      const std::filesystem::path& workDir) {
    auto outDir = workDir / ("csv-" + file.stem().string());
    std::filesystem::create_directories(outDir);
    // UTF-8, "," and '"', cells as shown, every sheet into a file of its own (<stem>-<sheet>.csv).
    auto r = Soffice(file, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1", outDir);
    std::map<std::string, std::string> sheets;
    const std::string prefix = file.stem().string() + "-";
    for (const auto& e : std::filesystem::directory_iterator(outDir)) {
        if (e.path().extension() != ".csv") continue;
        auto stem = e.path().stem().string();
        // rfind from position 0 matches only at the start: for book.ods, "book-Sheet1" becomes
        // "Sheet1". A stem without the prefix is used whole.
        auto sheet = stem.rfind(prefix, 0) == 0 ? stem.substr(prefix.size()) : stem;
        std::ifstream in(e.path(), std::ios::binary);
        sheets[sheet].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Failure is judged by the files found, not by the exit code.
    if (sheets.empty()) ADD_FAILURE() << "LibreOffice did not convert " << file << ": " << r.out << r.err;
    return sheets;
}

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // any records that the current row has begun, even if its fields are empty so far.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, so "a""b" gives a"b; commas and line
            // breaks there belong to the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one line end. An empty line gives a row with one empty field.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Adds a last row that has no line end: "a," gives the fields "a" and "". After a final line
    // end any is false, so no extra row appears.
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace test
