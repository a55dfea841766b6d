#include "net/SecretMask.h"

#include <gtest/gtest.h>

using namespace net;

TEST(SecretMask, UrlsLoseTheirCredentials) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {
             Case{"https://api.telegram.org/bot123456:ABC-def_GH/sendMessage",
                  "https://api.telegram.org/bot***/sendMessage"},
             Case{"https://api.telegram.org/bot123456:ABC/getUpdates?offset=7",
                  "https://api.telegram.org/bot***/getUpdates?offset=7"},
             Case{"ftp://user:pa55@host:21/ALL_DATAFILES/", "ftp://user:***@host:21/ALL_DATAFILES/"},
             Case{"http://host/send?phone=7900&token=abc123&x=1",
                  "http://host/send?phone=7900&token=***&x=1"},
             Case{"http://host/a?apikey=k1&Password=p", "http://host/a?apikey=***&Password=***"},
             Case{"http://host/robots/bottom", "http://host/robots/bottom"},
             Case{"http://127.0.0.1:8080/rpc", "http://127.0.0.1:8080/rpc"},
         })
        EXPECT_EQ(MaskUrl(c.in), c.out);
}

TEST(SecretMask, TextsLoseSecretsThatShowByTheirForm) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {
             Case{"> Authorization: Basic dXNlcjpwYXNz", "> Authorization: Basic ***"},
             Case{"Authorization: 0f3c-77aa", "Authorization: ***"},
             Case{"X-Api-Key: abc", "X-Api-Key: ***"},
             Case{"PASS hunter2", "PASS ***"},
             Case{"> AUTH PLAIN AGpvZQBzZWNyZXQ=", "> AUTH PLAIN ***"},
             Case{"body=hi&phone=7900&token=t0k3n&msgtype=0", "body=hi&phone=7900&token=***&msgtype=0"},
             Case{"{\"login\": \"a\", \"password\": \"p\\\"w\"}",
                  "{\"login\": \"a\", \"password\": \"***\"}"},
             Case{"Ошибка в get запросе: https://x/bot1:Z/getMe",
                  "Ошибка в get запросе: https://x/bot***/getMe"},
             Case{"Content-Type: application/json", "Content-Type: application/json"},
         })
        EXPECT_EQ(MaskSecrets(c.in), c.out);
}

TEST(SecretMask, MaskerReplacesLiteralSecretsAndTheirEncodings) {
    TSecretMasker masker;
    masker.Add("s3cr3t!");
    masker.Add("ab"); // too short to mask literally
    EXPECT_EQ(masker.Mask("login failed for s3cr3t! and czNjcjN0IQ== and s3cr3t%21"),
              "login failed for *** and *** and ***");
    EXPECT_EQ(masker.Mask("ab cd"), "ab cd");
    masker.AddSaslPlain("joe", "pw-123");
    EXPECT_EQ(masker.Mask("AGpvZQBwdy0xMjM="), "***"); // "\0joe\0pw-123"
}
