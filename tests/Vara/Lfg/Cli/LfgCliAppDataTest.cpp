// The group-finding app data of a channel: numbers as C reads them, the
// description kept to what a listing shows, the leader's three parts, the
// defaults a removed key comes back to.

#include "Vara/Lfg/Cli/LfgCliAppData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/PlEvent.h"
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


// The portal model's channel listing reads the counts and the leader through
// the group-finding app data once it is installed (as the module's start-up
// does): the counts of the game's scope as C reads them; a count of no
// scope and a leader value of the id alone keep the model's own reading,
// which without the reader is decimal.
namespace ListingRead {

std::vector<std::string> g_rows;

void Row(void*, uint32_t kind, const void*, uint32_t, const uint8_t* bytes, uint32_t count) {
    if (kind != PL_EVENT_CHANNEL_LISTING)
        return;
    TArray<uint8_t> unpacked;
    const auto* listing = static_cast<const PlEvChannelListing*>(
        MsgUnpackFromBuffer(&unpacked, PlEventGetDef(kind), count, bytes));
    ASSERT_TRUE(listing);
    for (unsigned i = 0; i < listing->count; ++i) {
        const PlListingEntry& e = listing->entries[i];
        char line[200];
        std::snprintf(line, sizeof line, "%u/%u leader %u %u", e.currentCount, e.maximumCount, e.leaderId.data1,
                      e.leaderValue);
        g_rows.push_back(line);
    }
}

}  // namespace ListingRead

TEST(LfgAppData, TheListedChannelsCountsAndLeaderAreReadThroughTheAppData) {
    std::string xml = "<Reply><Query>party</Query><Objects>"
                      "<Channel><Name>a</Name><AppData><CrCnt scope='vl2cn'>0x3</CrCnt><MxCnt scope='vl2cn'>010</MxCnt>"
                      "<Ldr scope='vl2cn'>00000007-0000-0000-0000-000000000000,4,Wren</Ldr></AppData></Channel>"
                      "<Channel><Name>b</Name><AppData><CrCnt>2</CrCnt>"
                      "<Ldr scope='vl2cn'>00000008-0000-0000-0000-000000000000</Ldr></AppData></Channel>"
                      "</Objects></Reply>";
    const auto read = [&xml] {
        std::string text = xml;
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        ListingRead::g_rows.clear();
        PlEventPackChannelListing(parser.Parse(text.data()), &buffer, &heap, 0, &ListingRead::Row, nullptr);
        return ListingRead::g_rows;
    };
    EXPECT_EQ(read(), (std::vector<std::string>{"0/10 leader 7 4", "2/0 leader 8 0"})) << "the model's own reading";
    PlSetLfgChannelReader(LfgAppDataReadListing);
    EXPECT_EQ(read(), (std::vector<std::string>{"3/8 leader 7 4", "2/0 leader 8 0"}));
    PlSetLfgChannelReader(nullptr);
}

}  // namespace
