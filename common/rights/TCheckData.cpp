// The rights check and menu builder of the module entries, in the builds of the modules.

#include "common/rights/TCheckData.h"

#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "remote/Connections.h"
#include "rtl/Exception.h"
#include "rtl/Strings.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/VendorClasses.h"

#include <algorithm>
#include <initializer_list>

namespace common {

namespace {

// Decides whether a user may open a window and builds that window's menus from the rows of
// V_AA_CLASSES. Get_GO leaves groupId_ and windowObjectId_ behind, and both menu builders turn
// them into selects through MenuSelect, so a menu built earlier would query with zeros. The option
// set picked in the constructor steers the providers, the handling of failures and the ordering.
// The icon load, the user lookup and the rights read take turns on dataSet_, while the menu
// builders open two local datasets so that the outer level keeps its row during the inner one.
constexpr const char* kIconsSelect = "SELECT * FROM AA_AA_ICONS";
constexpr const char* kIconsBox = "Ошибка открытия таблицы иконок AA_AA_ICONS ";
// UserValue replaces {col} with "id" or "IDDoctor". A column name cannot be a query parameter, so
// it goes into the text, while login and password stay parameters.
constexpr const char* kUserSelect = "select {col} from mkuser where mklog=:mklog and mkpas=:mkpas";

std::string Lines(std::initializer_list<std::string> lines) {
    return TmySQL_Work::Lines(lines);
}

// A client dataset on one of the server's providers, opened on a statement.
void OpenOn(data::TClientDataSet& ds, remote::TCustomRemoteServer* server, const std::string& provider,
            const std::string& text) {
    // The dataset may still be open on an earlier statement or server, so it is closed before
    // anything about it changes.
    ds.Close();
    // UserValue leaves mklog and mkpas in the shared dataset. The statements opened here have no
    // parameters, so the list is emptied first.
    ds.Params().Clear();
    ds.SetRemoteServer(server);
    ds.SetProviderName(provider);
    ds.SetCommandText(text);
    ds.Open();
}

} // namespace

TCheckDataOptions TCheckDataOptions::Of(TCheckDataBuild build) {
    using P = Providers;
    using I = IconFailure;
    TCheckDataOptions o;
    switch (build) {
    // Storeroom keeps the defaults of the struct: providers made on request, a failed icon load
    // refuses access, no ordering of the menus, and a doctor id.
    case TCheckDataBuild::Storeroom:
        break;
    case TCheckDataBuild::ClientCards:
        o.ClinicUserLookup = true;
        o.Provider = P::Executor;
        o.Icons = I::Offered;
        // The order text is joined to the select after a line break, so a leading space makes no
        // difference here.
        o.TopOrder = " ORDER BY pnomber";
        o.TopItemsCarryCode = true;
        o.HasDoctorId = false;
        break;
    case TCheckDataBuild::Steward:
        o.Provider = P::Prepared;
        o.Icons = I::BoxAndSkip;
        o.ButtonFaceGroups = true;
        break;
    case TCheckDataBuild::Frontdesk:
        o.Provider = P::Prepared;
        o.Icons = I::BoxAndSkip;
        o.ButtonFaceGroups = true;
        o.TopOrder = "order by pnomber";
        o.TopRootWarning = true;
        break;
    case TCheckDataBuild::Analytics:
        o.Provider = P::Prepared;
        o.Icons = I::NotCaught;
        o.ButtonFaceGroups = true;
        break;
    case TCheckDataBuild::Phonedesk:
        o.Provider = P::Prepared;
        o.Icons = I::NotCaught;
        o.ButtonFaceGroups = true;
        o.LeftItemsOrder = " ORDER BY pnomber ";
        break;
    case TCheckDataBuild::Treasury:
        o.Provider = P::Prepared;
        o.Icons = I::NotCaught;
        o.HasDoctorId = false;
        break;
    }
    return o;
}

TCheckData::TCheckData(vcl::TComponent* owner, TCheckDataBuild build)
    : vcl::TComponent(owner), options_(TCheckDataOptions::Of(build)),
      ownServer_(std::make_unique<remote::TDCOMConnection>()), dataSet_(std::make_unique<data::TClientDataSet>()) {
    // Until mk_GetRSS is called the queries go to the component's own connection, so remoteServer_
    // is not null from here on.
    remoteServer_ = ownServer_.get();
    IMAGE_LIST_MAIN = new vcl::TImageList(this);
    IMAGE_LIST_MAIN->SetName("IMAGE_LIST_MAIN");
    // Like the image list, the helper is created with this component as its owner, which is why
    // the raw pointer is not deleted in the destructor.
    work_ = new TmySQL_Work(this);
}

TCheckData::~TCheckData() {
    // The destructor body runs before the members are released, so ownServer_ and dataSet_ still
    // exist during this call.
    Destroying();
}

void TCheckData::mk_GetRSS(remote::TCustomRemoteServer* server) {
    // Passing null goes back to the component's own connection. The helper is switched along with
    // remoteServer_, so that its queries and those of the plain datasets reach the same server.
    remoteServer_ = server ? server : ownServer_.get();
    work_->SetRemoteServer(remoteServer_);
}

void TCheckData::MakeProvider(const std::string& name) {
    // Does nothing in builds with ready providers, so LOAD_IMAGE_LIST_DATA can call it without
    // looking at the build.
    if (options_.Provider == TCheckDataOptions::Providers::Made) work_->MakeProvider(name);
}

int TCheckData::UserValue(const std::string& column) {
    const bool made = options_.Provider == TCheckDataOptions::Providers::Made;
    if (made) MakeProvider("MKPravo");
    auto& ds = *dataSet_;
    ds.Close();
    ds.SetRemoteServer(remoteServer_);
    // The same provider name serves both cases: "MKPravo" was just made on the server, or the
    // server already offers "dsMKPravo".
    ds.SetProviderName("dsMKPravo");
    ds.SetCommandText(rtl::StringReplace(kUserSelect, "{col}", column));
    // The list is rebuilt from empty on each call. Get_ID_GROUP and Get_DOCTOR_ID both come
    // through here on the same dataset, and without this the second call would add mklog and mkpas
    // again.
    ds.Params().Clear();
    ds.Params().CreateParam(data::TFieldType::ftWideString, "mklog").SetAsString(login_);
    ds.Params().CreateParam(data::TFieldType::ftWideString, "mkpas").SetAsString(password_);
    ds.Open();
    // No row and a null column both give 0, and Get_GO refuses any id below 1. If several rows
    // match, the first one counts.
    const int value = ds.IsEmpty() || ds.Fields()[0].IsNull() ? 0 : ds.Fields()[0].AsInteger();
    ds.Close();
    return value;
}

int TCheckData::Get_ID_GROUP() {
    if (options_.ClinicUserLookup) {
        const std::string clinic = work_->GetClinicID();
        std::int32_t id = 0;
        // The executor's lookup returns text, so anything that is not a whole number becomes 0,
        // the same "not found" value that UserValue gives.
        return rtl::TryStrToInt(work_->GetUserIdByLogin(login_, clinic), id) ? id : 0;
    }
    return UserValue("id");
}

// Depends on the login, the password and the connection but not on the results of Get_GO, and it
// runs a query of its own.
int TCheckData::Get_DOCTOR_ID() {
    if (!options_.HasDoctorId) return 0;
    return UserValue("IDDoctor");
}

void TCheckData::LOAD_IMAGE_LIST_DATA() {
    using I = TCheckDataOptions::IconFailure;
    auto& ds = *dataSet_;
    // In this branch a failure is read from ErrorCount after the call. The return leaves the image
    // list as it was, and Get_GO still goes on to the rights check.
    if (options_.Provider == TCheckDataOptions::Providers::Executor) {
        work_->OpenQuery(kIconsSelect, "clSP_Icons", ds);
        if (work_->ErrorCount() > 0) {
            work_->ShowErrors();
            return;
        }
    } else if (options_.Icons == I::BoxAndSkip) {
        try {
            OpenOn(ds, remoteServer_, "dsclIcon", kIconsSelect);
        } catch (const rtl::Exception&) {
            vcl::MessageDlg(kIconsBox, vcl::mtError, vcl::mbOK);
            // The icons are not a condition for access in this build: after the box Get_GO
            // continues with the user lookup.
            return;
        }
    } else {
        MakeProvider("clIcon");
        OpenOn(ds, remoteServer_, "dsclIcon", kIconsSelect);
    }
    // Cleared after the open has succeeded, so a failed reload keeps the icons loaded before.
    IMAGE_LIST_MAIN->Clear();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        vcl::TBitmap bmp;
        try {
            bmp.LoadFromBytes(ds.FieldByName("icon").AsBytes());
            IMAGE_LIST_MAIN->AddMasked(bmp, bmp.Pixel(0, 0));
        } catch (const rtl::Exception&) {
            // With Refuse the exception goes to the handler in Get_GO, which denies access; with
            // NotCaught it leaves Get_GO altogether. The dataset stays open in both cases, which
            // does no harm because its next user closes it first.
            if (options_.Icons == I::Refuse || options_.Icons == I::NotCaught) throw;
            // a bitmap that fails is skipped
        }
    }
    ds.Close();
}

bool TCheckData::Get_GO() {
    using I = TCheckDataOptions::IconFailure;
    // The Refuse build is the one whose icon failure is caught here. In the others
    // LOAD_IMAGE_LIST_DATA has dealt with the failure itself or lets the exception pass to the
    // caller.
    if (options_.Icons == I::Refuse) {
        try {
            LOAD_IMAGE_LIST_DATA();
        } catch (const rtl::Exception& e) {
            vcl::ShowMessage("LOAD_IMAGE_LIST_DATA->" + e.Message());
            return false;
        }
    } else {
        LOAD_IMAGE_LIST_DATA();
    }
    // Window has priority over the owner. With neither set the class name is empty and the rights
    // select looks for an empty classname.
    const vcl::TComponent* window = Window ? Window : Owner();
    windowClassName_ = window ? window->ClassName() : std::string();
    // Reset before the user lookup, so that a repeated check which finds no user does not keep the
    // object id of the window checked before.
    windowObjectId_ = 0;
    groupId_ = Get_ID_GROUP();
    // 0 stands for an unknown user, so the rights table is not asked at all.
    if (groupId_ < 1) return false;

    const std::string select = Lines({" SELECT * FROM V_AA_CLASSES WHERE id=" + rtl::IntToStr(groupId_),
                                      " AND classname=" + rtl::QuotedStr(windowClassName_)});
    auto& ds = *dataSet_;
    if (options_.Provider == TCheckDataOptions::Providers::Executor) {
        work_->OpenQuery(select, "clMkPravo", ds);
        if (work_->ErrorCount() > 0) {
            work_->ShowErrors();
            return false;
        }
    } else {
        const bool made = options_.Provider == TCheckDataOptions::Providers::Made;
        if (made) MakeProvider("clchpravo");
        try {
            OpenOn(ds, remoteServer_, made ? "dsclchpravo" : "dsMKPravo", select);
        } catch (const rtl::Exception& e) {
            vcl::ShowMessage(e.Message());
            return false;
        }
    }
    // A missing rights row means no access: a window has to be listed for the user's id before it
    // can open.
    if (!ds.Active() || ds.IsEmpty()) return false;
    // Stored before the answer is known, so WindowObjectId() can be set although Get_GO returns
    // false for a row that is not enabled.
    windowObjectId_ = ds.FieldByName("idobject").AsInteger();
    // A null enable counts as disabled. The menu builders read the column in the same way.
    const bool enabled = !ds.FieldByName("enable").IsNull() && ds.FieldByName("enable").AsBoolean();
    ds.Close();
    return enabled;
}

// Selects the rows directly below one object for the current user. With groupId_ 7, parent 40 and
// "TMenu" the conditions are id=7, idobject_p=40 and classname='TMenu', which finds the root of
// the menu; with an empty class name the last condition is left out and the children of any class
// come back.
std::string TCheckData::MenuSelect(int parent, const std::string& className) const {
    std::string text = Lines({" SELECT * FROM V_AA_CLASSES WHERE id=" + rtl::IntToStr(groupId_),
                              " AND idobject_p=" + rtl::IntToStr(parent)});
    if (!className.empty()) text += "\r\n AND classname='" + className + "'";
    return text;
}

void TCheckData::CREATE_MENU_LEFT(vcl::TRzGroupBar& bar) {
    // the bar's groups go, also those that are components of some window
    std::vector<vcl::TComponent*> groups;
    // Groups built below are owned by the window, others may belong to the owner of the bar, so
    // both are searched.
    const vcl::TComponent* roots[] = {Owner(), bar.Owner()};
    for (const vcl::TComponent* root : roots)
        if (root)
            bar.GetChildren(
                [&](vcl::TComponent* c) {
                    // When both roots are the same component, or both report a group, it must
                    // enter the list once, since the loop below would otherwise delete it twice.
                    if (dynamic_cast<vcl::TRzGroup*>(c) && std::find(groups.begin(), groups.end(), c) == groups.end())
                        groups.push_back(c);
                },
                root);
    // Deleted after both searches have ended, because deleting inside the callback would change
    // the list of children while it is being walked.
    for (auto* g : groups) delete g;
    bar.ClearGroups();
    bar.SetImages(IMAGE_LIST_MAIN);
    if (options_.ButtonFaceGroups) {
        bar.SetColor(vcl::clBtnFace);
        bar.SetGradientColorStyle(vcl::rgcsCustom);
        bar.SetGradientColorStart(vcl::clBtnFace);
        bar.SetGradientColorStop(vcl::clBtnFace);
    }
    data::TClientDataSet outer, inner;
    OpenOn(outer, remoteServer_, "dsclSave", MenuSelect(windowObjectId_, "TMenu"));
    // The old groups are already gone, so a missing, null or disabled root row leaves the bar
    // empty.
    if (outer.IsEmpty() || outer.FieldByName("enable").IsNull() || !outer.FieldByName("enable").AsBoolean()) return;
    // The id has to be read now: the next OpenOn closes this dataset and reopens it on the root's
    // children.
    const int root = outer.FieldByName("idobject").AsInteger();
    OpenOn(outer, remoteServer_, "dsclSave", MenuSelect(root, {}));
    vcl::TComponent* window = Owner() ? Owner() : this;
    for (outer.First(); !outer.Eof(); outer.Next()) {
        auto* group = new vcl::TRzGroup(window);
        group->SetCaption(outer.FieldByName("nameobject").AsString());
        group->SetGroupBar(&bar);
        if (auto* g = group->Group()) {
            g->SetEnabled(!outer.FieldByName("enable").IsNull() && outer.FieldByName("enable").AsBoolean());
            // -1 stands for no icon. 0 would not do, as it is the position of the first image in
            // the list.
            g->SetImageIndex(outer.FieldByName("idicon").IsNull() ? -1 : outer.FieldByName("idicon").AsInteger());
        }
        std::string items = MenuSelect(outer.FieldByName("idobject").AsInteger(), {});
        // The order applies to the items inside a group; the select of the groups themselves goes
        // out without one.
        if (!options_.LeftItemsOrder.empty()) items += "\r\n" + options_.LeftItemsOrder;
        OpenOn(inner, remoteServer_, "dsqMultiSave", items);
        for (inner.First(); !inner.Eof(); inner.Next()) {
            auto& item = group->AddItem(inner.FieldByName("nameobject").AsString(),
                                        inner.FieldByName("idicon").IsNull() ? -1
                                                                             : inner.FieldByName("idicon").AsInteger(),
                                        inner.FieldByName("codobject").IsNull()
                                            ? 0
                                            : inner.FieldByName("codobject").AsInteger());
            item.SetEnabled(!inner.FieldByName("enable").IsNull() && inner.FieldByName("enable").AsBoolean());
        }
    }
}

void TCheckData::CREATE_MENU_TOP_(vcl::TMainMenu& menu) {
    CREATE_MENU_TOP_(Owner() ? Owner() : this, menu);
}

void TCheckData::CREATE_MENU_TOP_(vcl::TComponent* itemOwner, vcl::TMainMenu& menu) {
    // Emptied before the root is read, so a failed select or a root that is not enabled leaves an
    // empty menu and not the previous one.
    menu.Items()->Clear();
    menu.SetImages(IMAGE_LIST_MAIN);
    auto ordered = [&](std::string text) {
        if (!options_.TopOrder.empty()) text += "\r\n" + options_.TopOrder;
        return text;
    };
    auto enabled = [](const data::TClientDataSet& ds) {
        return !ds.FieldByName("enable").IsNull() && ds.FieldByName("enable").AsBoolean();
    };
    auto icon = [](const data::TClientDataSet& ds) {
        return ds.FieldByName("idicon").IsNull() ? -1 : ds.FieldByName("idicon").AsInteger();
    };
    auto code = [](const data::TClientDataSet& ds) {
        return ds.FieldByName("codobject").IsNull() ? 0 : ds.FieldByName("codobject").AsInteger();
    };
    data::TClientDataSet outer, inner;
    const std::string rootSelect = ordered(MenuSelect(windowObjectId_, "TMainMenu"));
    if (options_.TopRootWarning) {
        try {
            OpenOn(outer, remoteServer_, "dsclSave", rootSelect);
        } catch (const rtl::Exception&) {
            vcl::MessageDlg("Err in sql: " + rootSelect, vcl::mtWarning, vcl::mbOK);
            return;
        }
    } else {
        OpenOn(outer, remoteServer_, "dsclSave", rootSelect);
    }
    if (outer.IsEmpty() || !enabled(outer)) return;
    // The argument text is complete before OpenOn runs, so idobject still comes from the root row
    // although outer is then closed and reopened on that root's children.
    OpenOn(outer, remoteServer_, "dsclSave", ordered(MenuSelect(outer.FieldByName("idobject").AsInteger(), {})));
    for (outer.First(); !outer.Eof(); outer.Next()) {
        auto* top = new vcl::TMenuItem(itemOwner);
        top->SetCaption(outer.FieldByName("nameobject").AsString());
        top->SetEnabled(enabled(outer));
        top->SetImageIndex(icon(outer));
        if (options_.TopItemsCarryCode) top->SetTag(code(outer));
        menu.Items()->Add(top);
        // The second dataset is reopened for each top item, and outer stays on its row so that the
        // loop can move on.
        OpenOn(inner, remoteServer_, "dsqMultiSave",
               ordered(MenuSelect(outer.FieldByName("idobject").AsInteger(), {})));
        for (inner.First(); !inner.Eof(); inner.Next()) {
            // itemOwner decides who frees the item; its place in the menu comes from the Add call
            // below.
            auto* sub = new vcl::TMenuItem(itemOwner);
            sub->SetCaption(inner.FieldByName("nameobject").AsString());
            sub->SetTag(code(inner));
            sub->SetImageIndex(icon(inner));
            sub->SetEnabled(enabled(inner));
            top->Add(sub);
        }
    }
}

} // namespace common
