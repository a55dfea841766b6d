/*
 * Seals texts with os::Protect and opens them again with os::Unprotect, then feeds the latter
 * changed, shortened and foreign input. The key comes from a file that belongs to the current data
 * root, so each test works with a key of its own.
 */
#include "os/Secrets.h"

#include "TempRoot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Secrets, RoundTripWithAMachineKeyOnlyItsOwnerReads) {
    TempRoot root;
    const std::string texts[] = {"", "masterkey", "пароль с пробелами", std::string(1000, 'x')};
    for (const std::string& text : texts) {
        const std::string sealed = os::Protect(text);
        EXPECT_TRUE(os::IsProtected(sealed));
        // An empty text would be found at position 0 of any string, so a control byte is looked
        // for instead.
        EXPECT_EQ(sealed.find(text.empty() ? "\x01" : text), std::string::npos);
        EXPECT_EQ(os::Unprotect(sealed), text);
    }
    // A fresh nonce each time: the same text never gives the same form.
    EXPECT_NE(os::Protect("same"), os::Protect("same"));
    struct stat st {};
    ASSERT_EQ(::stat(os::MachineKeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST(Secrets, TamperingAndForeignKeysAreDetected) {
    TempRoot root;
    const std::string sealed = os::Protect("sa-password");
    // Every changed character of the Base64 body is caught.
    for (std::size_t i = 5; i < sealed.size() - 2; i += 3) {
        std::string changed = sealed;
        changed[i] = changed[i] == 'A' ? 'B' : 'A';
        EXPECT_THROW(os::Unprotect(changed), os::ESecretError) << i;
    }
    EXPECT_THROW(os::Unprotect(sealed.substr(0, sealed.size() - 4)), os::ESecretError);
    EXPECT_THROW(os::Unprotect("sa-password"), os::ESecretError);
    EXPECT_THROW(os::Unprotect("CVS1:!!!!"), os::ESecretError);
    EXPECT_THROW(os::Unprotect("CVS1:"), os::ESecretError);

    // The newer root takes over as the data root and brings another key.
    TempRoot otherMachine;
    EXPECT_THROW(os::Unprotect(sealed), os::ESecretError);
}

} // namespace
