// The group-finding app data of a channel: numbers as C reads them, the
// description kept to what a listing shows, the leader's three parts, the
// defaults a removed key comes back to.

#include "Vara/Lfg/Cli/LfgCliAppData.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/LogCapture.h"

namespace {

using namespace LfgClient;

TEST(LfgAppData, NumbersParseAsFarAsTheyCanAndWhatDoesNotParseChangesNothing) {
    CLogCapture log;
    LfgAppData data;
    EXPECT_EQ(data.memberCount, 0xFFFFFFFFu);
    EXPECT_EQ(data.language, -1);
    struct Case {
        uint32_t key;
        const char* value;
        uint32_t count, limit;
        int32_t language;
    } cases[] = {
        {LFG_APP_KEY_MEMBER_COUNT, "12", 12, 0xFFFFFFFF, -1},
        {LFG_APP_KEY_MEMBER_LIMIT, "0x14", 12, 20, -1},
        {LFG_APP_KEY_LANGUAGE, "3 and more", 12, 20, 3},
        {LFG_APP_KEY_MEMBER_COUNT, "many", 12, 20, 3},
        {LFG_APP_KEY_MEMBER_COUNT, "010", 8, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        data.SetKey(c.key, c.value);
        EXPECT_EQ(data.memberCount, c.count);
        EXPECT_EQ(data.memberLimit, c.limit);
        EXPECT_EQ(data.language, c.language);
    }
    data.ResetKey(LFG_APP_KEY_MEMBER_LIMIT);
    EXPECT_EQ(data.memberLimit, 0xFFFFFFFFu);
    EXPECT_EQ(data.memberCount, 8u);
}

TEST(LfgAppData, TheDescriptionIsCutToWhatAListingShowsOnACharacterBoundary) {
    LfgAppData data;
    const std::string guid = "0123ABCD-4567-89AB-CDEF-0123456789AB;";
    const std::string fits = guid + std::string(132 - guid.size(), 'a');
    data.SetKey(LFG_APP_KEY_DESCRIPTION, fits.c_str());
    EXPECT_EQ(std::string(data.description), fits) << "132 characters are kept";
    data.SetKey(LFG_APP_KEY_DESCRIPTION, (fits + "b").c_str());
    EXPECT_EQ(std::string(data.description), fits) << "the 133rd goes";
    // A two-byte character across the cut goes whole.
    data.SetKey(LFG_APP_KEY_DESCRIPTION, (fits.substr(0, 131) + "\xC3\xA9xyz").c_str());
    EXPECT_EQ(std::string(data.description), fits.substr(0, 131));
    data.SetKey(LFG_APP_KEY_DESCRIPTION, (fits.substr(0, 130) + "\xC3\xA9xyz").c_str());
    EXPECT_EQ(std::string(data.description), fits.substr(0, 130) + "\xC3\xA9");
    data.ResetKey(LFG_APP_KEY_DESCRIPTION);
    EXPECT_EQ(std::string(data.description), "");
}

TEST(LfgAppData, TheLeadersThreePartsAreTakenTogetherAndItsRemovalZeroesOnlyTheId) {
    CLogCapture log;
    LfgAppData data;
    data.SetKey(LFG_APP_KEY_LEADER, "0123ABCD-4567-89AB-CDEF-0123456789AB,7,Ren\xC3\xA9");
    EXPECT_EQ(data.leaderId.data1, 0x0123ABCDu);
    EXPECT_EQ(data.leaderProfession, 7);
    EXPECT_EQ(std::u16string(data.leaderName), u"Ren\u00E9");
    for (const char* bad : {"0123ABCD-4567-89AB-CDEF-0123456789AB,7", "not a guid,7,Ren", "0123ABCD-4567-89AB-CDEF-0123456789AB,x,Ren"}) {
        SCOPED_TRACE(bad);
        data.SetKey(LFG_APP_KEY_LEADER, bad);
        EXPECT_EQ(data.leaderId.data1, 0x0123ABCDu);
        EXPECT_EQ(data.leaderProfession, 7);
    }
    data.ResetKey(LFG_APP_KEY_LEADER);
    EXPECT_EQ(data.leaderId.data1, 0u);
    EXPECT_EQ(data.leaderProfession, 7);
    EXPECT_EQ(std::u16string(data.leaderName), u"Ren\u00E9");
    // A key outside the five is bad data, logged and ignored.
    log.Take();
    data.SetKey(99, "1");
    EXPECT_FALSE(log.Take().empty());
}

}  // namespace
