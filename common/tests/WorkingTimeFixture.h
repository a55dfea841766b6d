#pragma once
// The month editor of doctor 5 for February 2026 in this clinic, over the rows a test seeds, against the
// application server in-process on the reference database.

#include "common/reception/TOperator.h"
#include "common/schedule/Tfr_grafwork.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

namespace common::testing {

class WorkingTimeTest : public ExecutorTest {
protected:
    static constexpr const char* kClinicId = "6A1D2F3E-0B7C-4E55-9A3B-1C2D3E4F5A60";
    std::unique_ptr<vcl::TForm> window;
    Tfr_grafwork* editor = nullptr;

    // Runs the seed, then shows the editor refreshed.
    void OpenEditor(const std::string& seed) {
        Exec(seed);
        window = std::make_unique<vcl::TForm>(nullptr);
        editor = new Tfr_grafwork(window.get());
        editor->SetRemoteServer(&connection);
        editor->Operator->SetRemoteServer(&connection);
        editor->IdGlobalClinic = kClinicId;
        editor->IdDoctor = "5";
        editor->MonthDate = rtl::EncodeDateTime(2026, 2, 10, 12, 0, 0, 0);
        window->Show();
        editor->RefreshData();
    }
    void TearDown() override {
        window.reset();
        os::EventLoop::Main().ProcessMessages();
        ExecutorTest::TearDown();
    }
    // The doctor's intervals as "yyyymmdd hh:nn-yyyymmdd hh:nn", in order.
    std::vector<std::string> Intervals(int doctor = 5) {
        data::TClientDataSet ds;
        work->OpenQuery("select DTBeg, DTEnd from repl_AAV_LISTGWORK where IDDoctor=" + std::to_string(doctor) +
                            " order by DTBeg",
                        "clCheckGW", ds);
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out.push_back(rtl::FormatDateTime("yyyymmdd hh:nn", ds.FieldByName("DTBeg").AsDateTime()) + "-" +
                          rtl::FormatDateTime("yyyymmdd hh:nn", ds.FieldByName("DTEnd").AsDateTime()));
        return out;
    }
};

} // namespace common::testing
