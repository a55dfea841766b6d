/*
 * Runs a TPelmoServer inside the test process and keeps the lines it reports, so that tests can
 * check them. SetUp lays out the database and folders, reads the blob settings, hooks the
 * reporting callbacks and only then creates and connects the server. Tests reach it through client
 * datasets bound straight to the server object, while the static helpers make pictures and handle
 * files as raw bytes.
 */
#pragma once
// A session on the reference database with the picture folder (and its OLD and SMALL subfolders) and
// the data-file folder under a temporary data root; JPEG pictures made on the fly.

#include "server/BlobFiles.h"
#include "server/PelmoServer.h"
#include "server/testing/ServerData.h"
#include "server/tests/ServerFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/Graphics.h"

#include <fstream>
#include <sstream>

namespace pelmora::testing {

class BlobSessionTest : public DataRootTest {
protected:
    std::shared_ptr<ServerState> state = std::make_shared<ServerState>();
    std::unique_ptr<TPelmoServer> server;
    std::vector<std::string> events;
    std::vector<std::string> appended;
    std::vector<std::string> connectionLines;
    std::filesystem::path images, datafiles;

    void SetUp() override {
        DataRootTest::SetUp();
        auto cd = pelmora::testing::MakeServerData();
        images = os::MapPath(kImageFolder);
        std::filesystem::create_directories(images / "OLD");
        std::filesystem::create_directories(images / "SMALL");
        state->SetBlobs(BlobSettings::ReadDataFolders());
        datafiles = state->Blobs().dataFileFolder;
        // The lambdas hold a plain pointer to the fixture, so the state must not call them once
        // the fixture is gone.
        state->addEvent = [this](const std::string& l) { events.push_back(l); };
        state->appendEvent = [this](const std::string& l) { appended.push_back(l); };
        state->addConnection = [this](const std::string& l) { connectionLines.push_back(l); };
        server = std::make_unique<TPelmoServer>(state);
        server->OnCreate();
        server->SetConnectString(0);
        // A failed assertion here skips the test body but still runs TearDown, which needs the
        // server to exist by then.
        ASSERT_EQ(server->GetError(), 0);
    }
    void TearDown() override {
        server->OnDestroy();
        server.reset();
        DataRootTest::TearDown();
    }

    // Runs a batch on the session connection through the prepared "clExe".
    void Exec(const std::string& sql) {
        data::TClientDataSet cmd;
        cmd.SetAppServer(server.get());
        cmd.SetProviderName("dsclExe");
        cmd.SetCommandText(sql);
        cmd.Execute();
    }
    // A client dataset of a provider, opened with a statement.
    std::unique_ptr<data::TClientDataSet> Open(const std::string& provider, const std::string& sql) {
        auto ds = std::make_unique<data::TClientDataSet>();
        // The dataset gets a bare pointer, so it has to be gone before TearDown resets the server.
        ds->SetAppServer(server.get());
        ds->SetProviderName(provider);
        ds->SetCommandText(sql);
        ds->Open();
        return ds;
    }

public:
    // The whole bitmap gets one colour before encoding. JPEG is lossy, so a decoded colour may
    // differ slightly while width and height hold.
    static std::string Jpeg(int width, int height, vcl::TColor colour = vcl::clRed) {
        vcl::TBitmap bitmap(width, height);
        for (auto& px : bitmap.Data())
            px = colour;
        vcl::TJPEGImage jpeg;
        jpeg.Assign(bitmap);
        return jpeg.SaveToBytes();
    }
    static std::pair<int, int> SizeOf(const std::string& bytes) {
        vcl::TJPEGImage jpeg;
        jpeg.LoadFromBytes(bytes);
        return {jpeg.Width(), jpeg.Height()};
    }
    // A file that cannot be opened gives an empty string, just like an empty file.
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces a file already there; the folder must exist, or nothing is written and no error is
    // raised.
    static void Write(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }
    // The names of a folder's files (no subfolders), sorted.
    static std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order, so without the sort a comparison with a list
        // could fail by chance.
        std::sort(names.begin(), names.end());
        return names;
    }

protected:
    bool HasEvent(const std::string& line) const {
        return std::find(events.begin(), events.end(), line) != events.end();
    }
};

} // namespace pelmora::testing
