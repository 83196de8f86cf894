// The profession bar drawn through the OpenGL back end with the generated
// interface art over the real character client, read back and compared with
// PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes them again):
// a Thief's five pips, three of them full; a Warrior's three bars at one and
// two fifths (the first full and pulsing, the second 40 % filled); a
// Necromancer's fill bar at a quarter with its number; a Reckoner's two
// legend slots (each framed by its border: the slot-12 legend's grey-blue on
// the left, the slot-16 legend's gold), swap button and energy bar at 62 %
// in its first legend's look, its upkeep of 2.4 a second lighting two
// chevrons on the left; an
// Illusionist's two pips of five over its slots; the Guardian's three and
// the Engineer's five empty slot frames; a Ranger with its pet out: the
// pet's frame and the pet commands beside it; a Stormcaller attuned to its
// second element, whose slot stands large among the three small ones.

#include <bit>

#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfession.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionMeters.h"
#include "Vara/Ui/Widgets/AgentStatus/AsProfessionReckoner.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/Skillbar/SbPet.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiProfessionTests {

using namespace Ui;
using namespace Ui::AgentStatus;

namespace {

constexpr uint32_t HERO = 40;

class GlUiProfessionGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    void SetUp() override {
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        // The character client's property context takes the texts too.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 49780, u"%num1%");
        hero = JoinLocalPlayer(1, HERO);
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(Feed(std::string(MsgPeerWriter(147).Packed(HERO).Raw(std::string(45, '\x01')).Byte(2).Byte(2).Byte(3))));
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_bar);
        FrameUpdate(0, 0, 0);
    }
    // The bar for the hero of the profession, the record at value of maximum.
    // Drawn at full opacity: the Warrior and the Necromancer fade with their
    // profession slots, which stand empty here, and are drawn as they show
    // once a skill stands there.
    TestImage Render(uint32_t profession, uint32_t maximum, uint32_t value) {
        const uint16_t id = hero->GetProfession() ? 340 : 338;
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(id).Packed(HERO).Packed(maximum).Packed(value))));
        EXPECT_TRUE(Feed(std::string(MsgPeerWriter(157).Packed(HERO).Byte(static_cast<uint8_t>(profession)))));
        if (!m_bar) {
            m_bar = FrameCreate(FrameGetRootId(), 0x10, 5, AsProfessionProc, nullptr);
            FrameSetPosSize(m_bar, Coord2f{100, 140}, Coord2f{AS_PROFESSION_WIDTH, AS_PROFESSION_HEIGHT});
            uint32_t agent = HERO;
            FrameSendMsg(m_bar, HUD_PANEL_MSG_BIND, &agent, nullptr);
        }
        // The fills settle; the Warrior's pulse stands where two seconds take it.
        for (int i = 0; i < 40; ++i)
            FrameUpdate(0.05f, 0, 0);
        FrameSetOpacity(FrameGetChild(m_bar, 0), 1.0f);
        GlUiGeneratedArt::Settle();
        return GlUiRenderFrame();
    }
    // The bar made for the hero as it stands, drawn once everything settled.
    // The bar's tweens (the energy's rate, which drives its textures'
    // drift) run on a clock that the frames' updates advance, not the
    // machine's: a busy machine draws the same picture.
    static inline uint32_t s_tweenMs = 0;
    TestImage RenderBar(void (*prepare)(uint32_t display)) {
        s_tweenMs = 0;
        FrameSetTweenClock([] { return s_tweenMs; });
        m_bar = FrameCreate(FrameGetRootId(), 0x10, 5, AsProfessionProc, nullptr);
        FrameSetPosSize(m_bar, Coord2f{100, 140}, Coord2f{AS_PROFESSION_WIDTH, AS_PROFESSION_HEIGHT});
        uint32_t agent = HERO;
        FrameSendMsg(m_bar, HUD_PANEL_MSG_BIND, &agent, nullptr);
        prepare(FrameGetChild(m_bar, 0));
        for (int i = 0; i < 40; ++i) {
            s_tweenMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
        GlUiGeneratedArt::Settle();
        TestImage image = GlUiRenderFrame();
        FrameSetTweenClock(nullptr);
        return image;
    }
    CharClient::CCharacter* hero = nullptr;
    uint32_t m_bar = 0;
};

TEST_F(GlUiProfessionGolden, TheThiefsPipsTheWarriorsBarsAndTheNecromancersFill) {
    EXPECT_TRUE(GlUiMatchesGolden(Render(AS_PROFESSION_THIEF, 5, 3), "gl-ui-profession-thief"));
    EXPECT_TRUE(GlUiMatchesGolden(Render(AS_PROFESSION_WARRIOR, 30, 14), "gl-ui-profession-warrior"));
    EXPECT_TRUE(GlUiMatchesGolden(Render(AS_PROFESSION_NECROMANCER, 20, 5), "gl-ui-profession-necromancer"));
}

TEST_F(GlUiProfessionGolden, TheIllusionistsPipsAndTheGuardiansAndEngineersSlots) {
    EXPECT_TRUE(GlUiMatchesGolden(Render(AS_PROFESSION_ILLUSIONIST, 5, 2), "gl-ui-profession-illusionist"));
    EXPECT_TRUE(GlUiMatchesGolden(Render(AS_PROFESSION_GUARDIAN, 5, 2), "gl-ui-profession-guardian"));
    EXPECT_TRUE(GlUiMatchesGolden(Render(AS_PROFESSION_ENGINEER, 5, 2), "gl-ui-profession-engineer"));
}

TEST_F(GlUiProfessionGolden, TheReckonersLegendsSwapButtonAndEnergy) {
    m_strings.Set(0, AS_RECKONER_TEXT_PERCENT, u"%str1%");
    hero->SetState20(true);  // the legends' maximum as the server sends it
    // No action table: the swap button without its key's name.
    GlUiClearBindings();
    const auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
    ASSERT_TRUE(Feed(std::string(MsgPeerWriter(356).Packed(HERO).Byte(2).Byte(11).Byte(12)) +
                     std::string(MsgPeerWriter(360).Packed(HERO).Packed(11)) +
                     std::string(MsgPeerWriter(359).Packed(HERO).Dword(f(62)).Dword(f(100)).Dword(f(-2.4f))) +
                     std::string(MsgPeerWriter(157).Packed(HERO).Byte(AS_PROFESSION_RECKONER))));
    EXPECT_TRUE(GlUiMatchesGolden(RenderBar([](uint32_t display) {
                                      // The energy's textures from fixed points, not random ones.
                                      if (auto* energy = static_cast<CAsReckonerEnergyBar*>(FrameGetInstance(
                                              FrameGetChild(display, CAsProfessionReckoner::CHILD_ENERGY))))
                                          energy->SetDrift(10, 20, 100, 60);
                                  }),
                                  "gl-ui-profession-reckoner"));
}

TEST_F(GlUiProfessionGolden, TheRangersPetFrameAndThePetCommands) {
    // The kennel (mode 0) and its pet of slot 0, a beast whose master is the hero.
    ASSERT_TRUE(Feed(MsgPeerWriter(239).Packed(HERO).Byte(3).Byte(0).Byte(0).Bytes()));
    CharClient::CCharacter* pet = Monster(51);
    ASSERT_NE(pet, nullptr);
    ASSERT_TRUE(Feed(One(136, 51)));
    pet->SetMaster(HERO, Guid{}, 0, 0);
    ASSERT_TRUE(Feed(MsgPeerWriter(244).Packed(HERO).Byte(0).Packed(51).Bytes()));
    const TestImage image = Render(AS_PROFESSION_RANGER, 0, 0);
    const uint32_t commands = FrameGetChild(FrameGetChild(m_bar, 0), 1);
    ASSERT_NE(commands, 0u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(commands, SB_PET_CHILD_ATTACK)));
    EXPECT_TRUE(GlUiMatchesGolden(image, "gl-ui-profession-ranger"));
}

// With the skill content loaded and the elemental mechanic's palette (entry
// 420) naming Bolt for any slot, which the player knows: the four
// attunement slots stand.
class GlUiStormcallerGolden : public GlUiProfessionGolden {
protected:
    void SetUp() override {
        ContentTestStartup();
        TestRandomStartup();
        GlUiProfessionGolden::SetUp();
        if (!m_started)
            return;
        ASSERT_TRUE(m_content.Open(m_root));
        ASSERT_TRUE(m_content.Load());
        m_config.cell = ContentValueInitRecord(CharClient::CHAR_PROFESSION_RESOURCE_TYPE,
                                               CharClient::SkillGetPalette(CharClient::SkillFind(SkillContent::BOLT)));
        ContentConfigSetTable(&m_config);
    }
    void TearDown() override {
        ContentConfigSetTable(nullptr);
        GlUiProfessionGolden::TearDown();
        m_content.Close();
    }
    struct Config final : IContentConfigTable {
        const ContentValueCell* GetValue(uint32_t entry) override { return entry == 420 ? &cell : nullptr; }
        ContentValueCell cell = {};
    } m_config;
    SkillContent::CArchive m_content;
};

TEST_F(GlUiStormcallerGolden, TheStormcallersAttunementSlotsTheCurrentOneLarge) {
    ASSERT_TRUE(Feed(std::string(MsgPeerWriter(341).Packed(HERO).Packed(10).Packed(4)) +
                     std::string(MsgPeerWriter(360).Packed(HERO).Packed(2)) + One(452, HERO) +
                     std::string(MsgPeerWriter(448).Packed(SkillContent::BOLT).Byte(0).Packed(1)) +
                     std::string(MsgPeerWriter(157).Packed(HERO).Byte(AS_PROFESSION_STORMCALLER))));
    for (uint32_t slot = 12; slot <= 15; ++slot)
        ASSERT_NE(hero->GetSkillbar()->GetSlotSkillDef(slot), nullptr) << slot;
    const TestImage image = RenderBar([](uint32_t) {});
    const uint32_t display = FrameGetChild(m_bar, 0);
    ASSERT_NE(FrameGetChild(display, 3), 0u);
    EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(display, 1)).x1 - FrameGetRect(FrameGetChild(display, 1)).x0, 48.0f);
    // One baseline: the bottoms (y0, frame coordinates growing upwards) meet.
    for (uint32_t code = 1; code < 4; ++code)
        EXPECT_FLOAT_EQ(FrameGetRect(FrameGetChild(display, code)).y0, FrameGetRect(FrameGetChild(display, 0)).y0);
    EXPECT_TRUE(GlUiMatchesGolden(image, "gl-ui-profession-stormcaller"));
}

}  // namespace
}  // namespace GlUiProfessionTests
