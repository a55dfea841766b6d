/*
 * Throws an OLE exception, catches it by its base type, and checks that the message, error code
 * and source can still be read from it.
 */
#include "rtl/Exception.h"

#include <gtest/gtest.h>

TEST(Exception, CarriesMessageAndOleDetails) {
    try {
        throw rtl::EOleException("Unknown name.", static_cast<int>(0x80020006u), "Pelmora.PelmoServer");
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Unknown name.");
        auto* ole = dynamic_cast<const rtl::EOleException*>(&e);
        ASSERT_NE(ole, nullptr);
        EXPECT_EQ(static_cast<unsigned>(ole->ErrorCode()), 0x80020006u);
        EXPECT_EQ(ole->Source(), "Pelmora.PelmoServer");
    }
}
