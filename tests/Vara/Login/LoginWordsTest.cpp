// The login's errors as the terminal and the launcher window put them: the
// words, then the number.

#include <gtest/gtest.h>

#include <string>

#include "Vara/Login/LoginPortal.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"

namespace {

TEST(LoginWords, ErrorsReadInWordsWithTheirNumberAfter) {
    ParamReset();
    ParamSetString(PARAM_STRING_AUTHSRV, u"127.0.0.1:6112");
    const struct {
        uint32_t code;
        bool play;
        const char* text;
    } cases[] = {
        {11, false, "wrong account name or password (error 11)"},
        {7, true, "log in first (error 7)"},
        // No portal was named: the login service is not configured at all.
        {7, false, "no login service is configured (error 7)"},
        {58, false, "cannot reach the login service at 127.0.0.1:6112 (error 58)"},
        {99, false, "error 99"},
        {11, true, "wrong account name or password (error 11)"},
    };
    for (const auto& c : cases) {
        char text[256];
        LoginFormatError(c.code, c.play, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text) << c.code << " " << c.play;
    }
    ParamReset();
}

}  // namespace
