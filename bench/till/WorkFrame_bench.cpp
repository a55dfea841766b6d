// The work frame of a register over the application server in-process (on a copy of the reference
// database), its registers on tmpfs (/dev/shm when present) and the fake clock making the register's
// pauses free:
//   BM_StartWorkDriver10   StartWork of a new frame under driver 10 with an open shift: the cashier, the
//                          settings, the state check with its summary, the session's cash operations, the
//                          rights of the cash buttons, the journal of unrecorded receipts
//   BM_Summary8            driver 8's summary grid (ShowRegisterSummary8) with the port held
#include "InProcessServer.h"

#include "modules/till/register/Tfr_KASSA_WRK.h"

#include "common/foundation/TmySQL_Work.h"
#include "common/kassa/TAtolKassa.h"

#include "fiscal/Drivers.h"
#include "fiscal/Environment.h"
#include "os/Clock.h"
#include "data/TClientDataSet.h"
#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/VendorClasses.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kKkm1 = "{1B2C3D4E-0001-4A00-8000-00000000C001}";

struct Env : InProcessServer {
    os::FakeClock clock{os::FakeClock::LocalTime(2024, 3, 5, 9, 0, 0)};
    std::unique_ptr<os::ScopedClock> scopedClock;
    std::filesystem::path registers;

    Env() : InProcessServer("till_bench") {
        scopedClock = std::make_unique<os::ScopedClock>(clock);
        clock.SetAutoAdvance(true);
        const std::filesystem::path shm = "/dev/shm";
        registers = (std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path()) /
                    ("till_bench_" + std::to_string(::getpid()));
        std::filesystem::remove_all(registers);
        fiscal::SetRegistersFolder(registers);
        fiscal::SetDurableWrites(false);
        fiscal::RegisterDrivers();
        common::TAtolKassa k(nullptr);
        k.ApplyDeviceSettings(R"({"Register": "kkm1"})");
        k.OpenShift();
        k.CashIncome(rtl::Currency(1000));
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        work.ExecSQL("insert into dbo.AA_KKM_SESSIONS (idSession, idglobal_clinic, SNKKM, dtOpen, isClose) values "
                     "('5E550000-0000-4000-8000-000000000001', dbo.getClinicID(), '" + k.QuerySerialNumber() +
                     "', '20240305 09:00:00', 0); insert into dbo.aa_kkmcash (idkkmcash, cashinput, ncash, dtcash, "
                     "idkindop, idsession) values (newid(), 1000, N'2', '20240305 09:00:00', 1, "
                     "'5E550000-0000-4000-8000-000000000001')");
        if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
    }
    ~Env() {
        scopedClock.reset();
        std::filesystem::remove_all(registers);
    }
    static void Use(int driver) {
        fiscal::DriverSettings s = fiscal::LoadDriverSettings();
        s.fptr10Installed = driver == 10;
        s.fprnM8Installed = true;
        fiscal::SaveDriverSettings(s);
    }
    // A work frame of kkm1 on a form of its own, not started.
    std::unique_ptr<vcl::TForm> NewFrame(till::Tfr_KASSA_WRK*& frame) {
        auto form = std::make_unique<vcl::TForm>(nullptr);
        form->SetBounds(0, 0, 1024, 700);
        frame = new till::Tfr_KASSA_WRK(form.get());
        frame->SetParent(form.get());
        frame->SetServer(connection.get());
        frame->RegisterId = kKkm1;
        frame->RegisterName = "kkm1";
        frame->UserGroup = 1;
        frame->Login = "admin";
        frame->DoctorId = 42;
        return form;
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_StartWorkDriver10(benchmark::State& st) {
    auto& env = TheEnv();
    Env::Use(10);
    for (auto _ : st) {
        st.PauseTiming();
        till::Tfr_KASSA_WRK* frame = nullptr;
        auto form = env.NewFrame(frame);
        if (frame->DriverVersion() != 10) {
            st.SkipWithError("driver 10 is not taken");
            break;
        }
        st.ResumeTiming();
        frame->StartWork();
        st.PauseTiming();
        const bool started = frame->Label5->Caption() == "Открыта" && frame->clCurCashInSession->RecordCount() == 1;
        form.reset();
        if (!started) {
            st.SkipWithError("the frame does not show the open shift with its cash operation");
            break;
        }
        st.ResumeTiming();
    }
}
BENCHMARK(BM_StartWorkDriver10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

void BM_Summary8(benchmark::State& st) {
    auto& env = TheEnv();
    Env::Use(8);
    till::Tfr_KASSA_WRK* frame = nullptr;
    auto form = env.NewFrame(frame);
    if (frame->DriverVersion() != 8) {
        st.SkipWithError("driver 8 is not taken");
        return;
    }
    frame->checkSvodInfoKKM->SetChecked(false);
    frame->StartWork();
    if (!frame->TakePort("")) {
        st.SkipWithError("the port is not taken");
        return;
    }
    for (auto _ : st) frame->ShowRegisterSummary8();
    frame->GivePortBack();
    if (frame->SG1->Cells(1, 4) != "1000") st.SkipWithError("the summary does not show the shift's cash in");
    Env::Use(10);
}
BENCHMARK(BM_Summary8)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
