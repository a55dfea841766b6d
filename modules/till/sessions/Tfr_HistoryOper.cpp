// The receipt history page (Tfr_HistoryOper.h).

#include "modules/till/sessions/Tfr_HistoryOper.h"

#include "modules/till/register/TillData.h"

#include "common/foundation/PeriodTexts.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/DataComponents.h"
#include "vcl/VendorClasses.h"

namespace till {

using common::TmySQL_Work;

// Shows the rows of VV_AA_MKASSA whose dtcheck falls within a period, which the constructor sets
// to the current day. SetServer has to come before LoadData, which closes the form's data set and
// opens it again for PeriodBegin and PeriodEnd.
Tfr_HistoryOper::Tfr_HistoryOper(vcl::TComponent* owner) : vcl::TFrame(owner) {
    vcl::ReadFormFile(*this, "Tfr_HistoryOper.vfm");
    DBGridEh1 = vcl::FindAs<vcl::TDBGridEh>(*this, "DBGridEh1");
    clKSoper = &vcl::FindAs<vcl::TClientDataSetComponent>(*this, "clKSoper")->DataSet();
    SetAlign(vcl::alClient);
    PeriodBegin = rtl::Date();
    PeriodEnd = common::PeriodEnd(rtl::Date());
}

Tfr_HistoryOper::~Tfr_HistoryOper() {
    clKSoper->Close();
}

void Tfr_HistoryOper::LoadData() {
    clKSoper->Close();
    // The date part has no separators because SQL Server reads yyyymmdd the same way under every
    // DATEFORMAT setting. The milliseconds matter to the inclusive between: 23:59:59.996 is
    // rounded to .997, the last datetime value of that day.
    auto stamp = [](rtl::TDateTime t) { return TmySQL_Work::Quoted(rtl::FormatDateTime("yyyymmdd hh:nn:ss.zzz", t)); };
    OpenThrough(server_, "clKSM",
                TmySQL_Work::Lines({"declare @dtbeg datetime; ", "declare @dtend datetime; ",
                                    " set @dtbeg=" + stamp(PeriodBegin), " set @dtend=" + stamp(PeriodEnd),
                                    "SELECT * FROM VV_AA_MKASSA  ", "where dtcheck between @dtbeg and @dtend "}),
                *clKSoper);
}

} // namespace till
