/*
 * Puts the content access token into a fixed path pattern to make the access cookie; both
 * functions assert that they are asked about this program.
 */
#include "Vara/Main/Launch/LaunchCookie.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Vara/Main/MainProduct.h"

namespace {

// The paths the cookie opens, separated by '!', then the token.
constexpr char COOKIE_FORMAT[] = "authCookie=access=/latest/*!/manifest/program/*!/program/*~md5=%s";

}  // namespace

unsigned AssetCookieBuild(uint32_t programId, unsigned chars, char* out) {
    ASSERTMSG(programId == ProgramId(), "programId == ProgramId()");
    if (!chars)
        return 0;
    const int length = StrPrintf(out, chars, COOKIE_FORMAT, ContentAccessToken());
    out[chars - 1] = 0;
    // A negative length counts as 0 and one past the buffer as what fits: with chars 16 and length
    // 80 the answer is 15.
    const unsigned written = length < 0 ? 0 : static_cast<unsigned>(length);
    return written < chars ? written : chars - 1;
}

const char* AssetCookieGetExtra(uint32_t programId) {
    ASSERTMSG(programId == ProgramId(), "programId == ProgramId()");
    return nullptr;
}
