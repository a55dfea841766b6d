#include "common/admin/AdminScreens.h"

#include "common/admin/Blanks.h"
#include "common/admin/Loyalty.h"
#include "common/admin/Templates.h"

#include "common/entry/FrameMakers.h"

namespace common {

namespace {

template <class Frame, class Load>
void Register(const char* className, Load load) {
    for (const char* family : {"steward", "frontdesk"})
        RegisterFrameMaker(family, className, [load](vcl::TWinControl& parent, const TFrameContext& context) -> vcl::TControl* {
            auto* frame = new Frame(&parent);
            frame->RemoteServer = context.Server;
            load(*frame);
            return frame;
        });
}

[[maybe_unused]] const bool kRegistered = (RegisterAdminScreens(), true);

} // namespace

void RegisterAdminScreens() {
    Register<Tfr_newblanks>("Tfr_newblanks", [](Tfr_newblanks& f) { f.LoadSeries(); });
    Register<TFrBlankKvoFin>("TFrBlankKvoFin", [](TFrBlankKvoFin& f) { f.LoadClinics(); });
    Register<Tfr_userskid>("Tfr_userskid", [](Tfr_userskid& f) { f.LoadData(); });
    Register<Tfr_useraction>("Tfr_useraction", [](Tfr_useraction& f) { f.LoadData(); });
    Register<Tfr_listshablons>("Tfr_listshablons", [](Tfr_listshablons& f) { f.LoadData(); });
    Register<Tfr_listshablonsdocum>("Tfr_listshablonsdocum", [](Tfr_listshablonsdocum& f) { f.LoadData(); });
    Register<Tfr_mailset>("Tfr_mailset", [](Tfr_mailset& f) { f.LoadData(); });
    for (const char* family : {"steward", "frontdesk"})
        RegisterFrameMaker(family, "Tfr_userbonus", [](vcl::TWinControl& parent, const TFrameContext&) -> vcl::TControl* {
            return new Tfr_userbonus(&parent);
        });
}

} // namespace common
