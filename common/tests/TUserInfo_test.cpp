/*
 * Checks how a user record copies itself, which connection it starts on and what stays out of its
 * written form. Records point at connections they do not own, so the copy test hands them stack
 * objects that raise a flag when destroyed. Filled derives the text fields from one suffix, which
 * shows at a glance where a copied value came from.
 */
#include "common/foundation/TUserInfo.h"

#include "remote/Connections.h"
#include "vcl/ComponentStream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A connection that records its own destruction, standing for the host application's connection.
class HostConnection : public remote::TLocalConnection {
public:
    // The flag belongs to the test and must outlive the connection, because the destructor writes
    // through the reference.
    explicit HostConnection(bool& freed) : freed_(freed) {}
    ~HostConnection() override { freed_ = true; }

private:
    bool& freed_;
};

common::TUserInfo* Filled(vcl::TComponent* owner, const std::string& suffix) {
    auto* u = new common::TUserInfo(owner);
    u->Login = "login" + suffix;
    u->UserName = "Имя " + suffix;
    u->Password = "pw" + suffix;
    u->DoctorId = "1" + suffix;
    u->GroupId = "2" + suffix;
    u->ExtraFlag = true;
    u->ExtraValue = 7;
    return u;
}

TEST(TUserInfoTest, AssignToTakesTheArgumentsValuesAndKeepsBothConnections) {
    vcl::TComponent owner(nullptr);
    bool freedA = false, freedB = false;
    HostConnection connA(freedA), connB(freedB);
    auto* target = new common::TUserInfo(&owner);
    auto* source = Filled(&owner, "B");
    target->RemoteServer = &connA;
    source->RemoteServer = &connB;

    // Values flow from the argument into the object the call is made on; the connection pointer is
    // left out of the copy.
    target->AssignTo(source);

    EXPECT_EQ(target->Login, "loginB");
    EXPECT_EQ(target->UserName, "Имя B");
    EXPECT_EQ(target->Password, "pwB");
    EXPECT_EQ(target->DoctorId, "1B");
    EXPECT_EQ(target->GroupId, "2B");
    EXPECT_TRUE(target->ExtraFlag);
    EXPECT_EQ(target->ExtraValue, 7);
    EXPECT_EQ(target->RemoteServer, &connA);
    EXPECT_EQ(source->RemoteServer, &connB);
    // The argument is left alone.
    EXPECT_EQ(source->Login, "loginB");

    // Freeing the records leaves the host's connections alone.
    delete target;
    delete source;
    // Both connections are still in scope here, so a raised flag could only come from the deletion
    // of a record.
    EXPECT_FALSE(freedA);
    EXPECT_FALSE(freedB);
}

TEST(TUserInfoTest, AssignToRefusesOtherClassesAndNothing) {
    common::TUserInfo u(nullptr);
    u.Login = "kept";
    vcl::TComponent other(nullptr);
    try {
        u.AssignTo(&other);
        FAIL() << "no error";
    } catch (const rtl::EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TUserInfo to a TComponent");
    }
    // Null is refused with the same exception type, and neither refusal may touch a field first.
    EXPECT_THROW(u.AssignTo(nullptr), rtl::EConvertError);
    EXPECT_EQ(u.Login, "kept");
}

TEST(TUserInfoTest, StartsOnItsOwnPlaceholderConnection) {
    common::TUserInfo a(nullptr), b(nullptr);
    ASSERT_NE(a.RemoteServer, nullptr);
    EXPECT_EQ(a.RemoteServer, a.Placeholder());
    EXPECT_NE(a.RemoteServer, b.RemoteServer);
    EXPECT_FALSE(a.RemoteServer->Connected());
}

TEST(TUserInfoTest, ThePasswordIsWrittenNowhere) {
    vcl::TComponent owner(nullptr);
    owner.SetName("Frame1");
    auto* u = Filled(&owner, "X");
    u->SetName("UserInfo1");
    // A distinctive value replaces the suffixed one, so a match in the text cannot be chance.
    u->Password = "Sekret-42";
    const std::string text = vcl::ObjectBinaryToText(vcl::WriteComponent(&owner));
    EXPECT_EQ(text.find("Sekret-42"), std::string::npos) << text;
}

} // namespace
