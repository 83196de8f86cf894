// The PvP hero tooltip over hero records the test writes into the content
// arena and a local player: the hero's name, its status from the player's
// hero collection, and the two lines in a column.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Widgets/ToolTip/TtPvpHero.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace tt_pvp_hero_test {

using namespace Ui;
using namespace ContentSchema;

// Each test case builds a hero record in the content arena, opens a tooltip frame over it and
// reads the child texts back as notation strings, so expectations compare text ids rather than
// displayed words. The fixture joins a local player and installs fixed group rules first, because
// the status line depends on both. Note keeps two cases apart: "-" means the child frame does not
// exist, while an empty string means it exists without text. The fixture holds one tooltip at a
// time, and opening another destroys the last.
std::string Note(uint32_t frame, uint32_t code) {
    const uint32_t child = FrameGetChild(frame, code);
    if (!child)
        return "-";
    TArray<char16_t> coded;
    CtlTextGetCodedText(child, &coded);
    if (!coded.Count() || !coded[0])
        return "";
    TArray<char16_t> out;
    TextNotationFormat(coded.Data(), 4096, &out);
    std::string text;
    for (unsigned i = 0; i < out.Count() && out[i]; ++i)
        text += static_cast<char>(out[i]);
    return text;
}

// Heroes 7 and 8 are a group whose base is 7.
class CGroupRules final : public CharClient::IPvpGameRules {
public:
    bool IsHeroChangeBlocked() const override { return false; }
    // Zero stands for no group. Hero 7 gets its own id back and hero 8 gets 7, which gives the
    // test an ungrouped hero, a base and a plain member.
    uint32_t GetHeroGroupBase(uint32_t heroId) const override { return heroId == 7 || heroId == 8 ? 7 : 0; }
};

class TtPvpHeroTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<UiCtlTest>::SetUp();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        for (const auto& [id, text] : {std::pair<uint32_t, const char16_t*>{49787, u"%str1%"}, {265695, u"Unlocked"},
                                       {265689, u"Locked"}, {633995, u"Win a match to unlock."}, {49785, u" "},
                                       {49801, u"\n"}, {582930, u"A member of a group."}, {586374, u"Not owned."}})
            m_strings.Set(0, id, text);
        // The arena must be up before Hero allocates from it. If either assertion here fails,
        // gtest skips the test body but still runs TearDown, with m_tip still 0.
        ASSERT_TRUE(ContentArenaStartup());
        ASSERT_NE(JoinLocalPlayer(1, 40), nullptr);
        CharClient::CharSetPvpGameRules(&m_rules);
    }
    void TearDown() override {
        // The rules object is a member of the fixture, so its pointer is withdrawn before the
        // fixture goes away.
        CharClient::CharSetPvpGameRules(nullptr);
        FrameDestroyIfValid(m_tip);
        Update();
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    static void Put(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }
    // Builds the record in three arena blocks linked by offsets, not pointers: the record points
    // to a name record, which points to the text. ContentArenaRange turns an offset into an
    // address at each use.
    static const void* Hero(uint32_t heroId, const char16_t* name) {
        const uint32_t record = ContentArenaAlloc(RECORD_HEADER_BYTES);
        Put(record + RECORD_TYPE, CharClient::CONTENT_TYPE_PVP_HERO);
        Put(record + RECORD_DATA_ID, heroId);
        // The terminator is counted too: "Vanguard" takes (8 + 1) * 2 = 18 bytes.
        const size_t bytes = (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t);
        const uint32_t text = ContentArenaAlloc(static_cast<uint32_t>(bytes));
        const uint32_t nameRecord = ContentArenaAlloc(NAME_RECORD_BYTES);
        std::memcpy(ContentArenaRange(text, static_cast<uint32_t>(bytes)), name, bytes);
        Put(nameRecord + NAME_TEXT, text);
        Put(record + RECORD_NAME, nameRecord);
        return ContentArenaRange(record, RECORD_HEADER_BYTES);
    }
    uint32_t Open(const void* hero) {
        FrameDestroyIfValid(m_tip);
        // This local ends with Open, so the pointer passed to FrameCreate is good only during this
        // call.
        TtPvpHeroData data{hero};
        m_tip = FrameCreate(m_parent, 0, 9, TtPvpHeroProc, &data);
        const Coord2f size = FrameMeasure(m_tip, Coord2f{400, 400});
        FrameSetPosSize(m_tip, Coord2f{0, 0}, size);
        Update();
        Update();
        return m_tip;
    }

    CGroupRules m_rules;
    uint32_t m_tip = 0;
};

TEST_F(TtPvpHeroTest, TheNameOverTheStatusTheHeroCollectionGives) {
    const struct {
        uint32_t heroId;
        const char* status;
    } cases[] = {
        {3, "{265695}"},                                             // no group: unlocked
        {7, "{265695}{49801}{49801}{586374}"},                       // the group's base, not owned
        {8, "{265689}{49785}{49785}{633995}{49801}{49801}{582930}"},  // a locked member
    };
    for (const auto& c : cases) {
        Open(Hero(c.heroId, u"Vanguard"));
        // Searches for the name within the notation, since a literal string is shown there with
        // its wrapping code.
        EXPECT_NE(Note(m_tip, TT_PVP_HERO_CHILD_NAME).find("Vanguard"), std::string::npos)
            << Note(m_tip, TT_PVP_HERO_CHILD_NAME);
        EXPECT_EQ(Note(m_tip, TT_PVP_HERO_CHILD_DESCRIPTION), c.status) << c.heroId;
    }
    // The name above the status, the tooltip taking no mouse input.
    Step(0);
    // m_tip is still the tooltip of the last case, hero 8, whose status has the most parts.
    FrameSetPosSize(m_tip, Coord2f{0, 0}, FrameMeasure(m_tip, Coord2f{400, 400}));
    Step(0);
    const Rect2f name = FrameGetRect(FrameGetChild(m_tip, TT_PVP_HERO_CHILD_NAME));
    const Rect2f status = FrameGetRect(FrameGetChild(m_tip, TT_PVP_HERO_CHILD_DESCRIPTION));
    EXPECT_NE(name.y0, status.y0) << name.y0 << " " << name.y1 << " / " << status.y0 << " " << status.y1;
    // Passes when the two vertical spans do not overlap, in either order; touching edges count as
    // apart.
    EXPECT_TRUE(name.y1 <= status.y0 || status.y1 <= name.y0);
    EXPECT_EQ(FrameGetMouseInput(m_tip), 0u);
}

}  // namespace tt_pvp_hero_test
