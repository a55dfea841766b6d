// The list frame's load of 10 000 rows of 12 columns through the application server in-process (on a
// copy of the reference database) followed by one paint of the frame; and the paint alone.
#include "bench/common/InProcessServer.h"
#include "common/foundation/TmySQL_Work.h"
#include "common/frames/Tfr_listSystemModuls.h"
#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/Forms.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// Used by the filling loop and by the shape check after the run, so the two agree when the number
// changes.
constexpr int kRows = 10000;
constexpr const char* kStatement =
    "select ID, CODE, NAME, SURNAME, PHONE, ADDRESS, CITY, PRICE, COUNTS, DISCOUNT, DATEIN, NOTE "
    "from dbo.bench_list_rows order by ID";

// A list screen with a fixed statement.
class TBenchList : public common::Tfr_listSystemModuls {
public:
    using common::Tfr_listSystemModuls::Tfr_listSystemModuls;
    // Puts the fixed statement into LoadSQL; its twelve columns are the number the check after the
    // loop expects.
    void PrepareLoadSQL() override { LoadSQL.SetText(kStatement); }
};

// Creates and fills the table once; TheEnv keeps the object until the program ends.
struct Env : InProcessServer {

    Env() : InProcessServer("list_frame_bench") {

        // the rows: 12 columns of integers, texts, a money, a float and a date
        common::TmySQL_Work work(nullptr);
        work.SetRemoteServer(connection.get());
        // Any failed batch throws out of the constructor, so no timing is taken over a half-filled
        // table. The text is cut to 300 characters.
        auto exec = [&](const std::string& batch) {
            work.Errors().Clear();
            work.ExecSQL(batch);
            if (work.ErrorCount() > 0) throw std::runtime_error(work.GetErrorText().substr(0, 300));
        };
        exec("create table dbo.bench_list_rows (ID int not null primary key, CODE int, NAME nvarchar(50), "
             "SURNAME nvarchar(50), PHONE varchar(20), ADDRESS nvarchar(100), CITY nvarchar(30), PRICE money, "
             "COUNTS float, DISCOUNT int, DATEIN datetime, NOTE nvarchar(200))");
        // Twenty batches of 500 rows. SQL Server takes at most 1000 rows in one values list, so
        // the step must stay at or below that. The second condition of the inner loop ends the
        // last batch early when kRows is not a multiple of 500.
        for (int first = 1; first <= kRows; first += 500) {
            std::string batch = "insert into dbo.bench_list_rows values ";
            for (int id = first; id < first + 500 && id <= kRows; ++id) {
                const std::string n = std::to_string(id);
                if (id != first) batch += ", ";
                // Row 123, for example, gets code 100123, house 123, price 123.50, count 4.25,
                // discount 3 and the date 20261225. The day is 10 + id % 18, from 10 to 27, so it
                // has two digits and exists in the month.
                batch += "(" + n + ", " + std::to_string(100000 + id) + ", N'Барсик " + n + "', N'Иванов " + n +
                         "', '+7 900 " + n + "', N'ул. Ленина, д. " + std::to_string(id % 300) + "', N'Москва', " +
                         std::to_string(id % 5000) + ".50, " + std::to_string(id % 17) + ".25, " +
                         std::to_string(id % 20) + ", '202612" + std::to_string(10 + id % 18) +
                         " 10:30:00', N'Осмотр и прививка по графику, запись " + n + "')";
            }
            exec(batch);
        }
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_ListFrameLoad10000x12AndPaint(benchmark::State& st) {
    auto& env = TheEnv();
    vcl::TForm window(nullptr);
    // The window is passed as the owner, and nothing here deletes the frame.
    auto* list = new TBenchList(&window);
    list->RemoteServer = env.connection.get();
    list->LoadProviderName = "clBenchList";
    list->SetShowStatusBar(true);
    // Shown before the loop, so that the first showing of the window is not counted as loading.
    window.Show();
    std::size_t ops = 0;
    for (auto _ : st) {
        // Load and paint are timed together; the number of drawing operations kept is that of the
        // last round.
        list->LoadData();
        auto paint = window.PaintToOps();
        ops = paint.size();
        benchmark::DoNotOptimize(paint.data());
    }
    // A load that failed or came back short would look fast, so the result is rejected unless it
    // holds 10 000 rows of 12 columns. The check stands outside the loop and sees only the last
    // load.
    if (list->clLoadData->RecordCount() != kRows || list->clLoadData->FieldCount() != 12)
        st.SkipWithError("wrong shape");
    st.counters["rows"] = list->clLoadData->RecordCount();
    st.counters["draw_ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_ListFrameLoad10000x12AndPaint)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
