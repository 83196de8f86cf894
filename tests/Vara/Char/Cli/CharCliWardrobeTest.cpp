// A character's wardrobe through the message table (unlock sets as sent,
// ids past the content refused, equip and unequip notifications, dyes and
// the hidden flag), its rules (default glider and mail carrier, latches,
// unavailable outfits), the colour channel materials of a skin, and its
// requests against the loopback game peer.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using namespace CharClient;

// Skins 300 (armor, slot 2, own dye 11 in slot 0), 301 (armor, slot 4, not
// selectable) and 302 (no armor); outfits 20 (skins 300 and 301), 21 (300),
// 22 (unavailable) and 23 (no skins); glider skins 1-64 with default 5;
// mail carriers 2 (default), 3 and 4; dyes 1 (default), 11, 12 and 13,
// whose material for mode m is {10 * dye + m, ...}.
class CWardrobeTestContent final : public IWardrobeContent {
public:
    // An id outside these three returns false and leaves out untouched, which is how the tests get
    // a skin the content lacks.
    bool FindSkin(uint32_t id, WardrobeSkinDef* out) override {
        switch (id) {
        case 300: *out = {300, true, 2, 0, 7, {11, 0, 0, 0}}; return true;
        case 301: *out = {301, true, 4, SKIN_FLAG_NOT_SELECTABLE, 7, {}}; return true;
        case 302: *out = {302, false, 2, 0, 7, {}}; return true;
        default: return false;
        }
    }
    // The pointer leads into this object, so it is good only as long as the test content lives.
    // The same holds for FindDye.
    const WardrobeOutfitDef* FindOutfit(uint32_t id) override {
        for (const WardrobeOutfitDef& outfit : m_outfits)
            if (outfit.id == id)
                return &outfit;
        return nullptr;
    }
    bool HasGliderSkin(uint32_t id) override { return id >= 1 && id <= 64; }
    bool HasMailCarrier(uint32_t id) override { return id >= 2 && id <= 4; }
    // Walks the carriers in id order and ends with 0: from 0 it gives 2, then 3, then 4, then 0.
    uint32_t NextMailCarrier(uint32_t id) override { return id < 2 ? 2 : id < 4 ? id + 1 : 0; }
    const WardrobeDyeDef* FindDye(uint32_t id) override {
        for (WardrobeDyeDef& dye : m_dyes)
            if (dye.id == id)
                return &dye;
        return nullptr;
    }
    uint32_t GetDefaultDye() override { return 1; }
    uint32_t GetDefaultGliderSkin() override { return 5; }
    uint32_t GetDefaultMailCarrier() override { return 2; }
    // Knows only what a test puts in carriers. The default carrier 2 is not added here; that it
    // counts as owned has to come from the wardrobe.
    bool IsMailCarrierUnlocked(uint32_t id) override { return carriers.count(id) != 0; }
    uint32_t GetChannelMode(uint32_t slot, uint32_t, uint32_t, uint32_t token) override {
        // Each skin above carries 7 as its fifth value, so this shows that the skin's own value is
        // passed on to the channel mode query.
        EXPECT_EQ(token, 7u);
        return modes[slot];
    }
    uint32_t GetTeamColorDye(const CCharacter*, uint32_t slot) override { return teamDyes[slot]; }
    uint32_t GetTeamColorOption() override { return option; }
    EWardrobeMapKind GetMapKind() override { return map; }
    bool HasControlledCharacter() override { return true; }
    bool IsWvwTeamMatch(const CCharacter*) override { return wvwMatch; }
    uint32_t GetAttitudeToward(const CCharacter*) override { return attitude; }

    std::set<uint32_t> carriers;
    uint32_t modes[4] = {0, 1, 2, 0};
    uint32_t teamDyes[4] = {};
    uint32_t option = WARDROBE_TEAM_COLORS_OFF;
    EWardrobeMapKind map = WARDROBE_MAP_OTHER;
    bool wvwMatch = false;
    uint32_t attitude = 0;

private:
    // The first value tells both the dye and the mode: dye 12 in mode 2 gives 122. The other four
    // are the same for each dye, so tests compare the first value alone.
    static WardrobeDyeDef Dye(uint32_t id) {
        WardrobeDyeDef dye{id, {}};
        for (unsigned mode = 0; mode < 3; ++mode)
            dye.variants[mode] = {{float(10 * id + mode), 1.0f, 0.0f, 1.0f, 1.0f}};
        return dye;
    }
    // The outfits below point at these arrays in the same object. A copy of the content would
    // still point into the original, so it is installed by address and stays in place.
    const uint32_t m_skins20[2] = {300, 301};
    const uint32_t m_skins21[1] = {300};
    const WardrobeOutfitDef m_outfits[4] = {
        {20, 0, m_skins20, 2}, {21, 0, m_skins21, 1}, {22, OUTFIT_FLAG_UNAVAILABLE, m_skins21, 1}, {23, 0, nullptr, 0}};
    WardrobeDyeDef m_dyes[4] = {Dye(1), Dye(11), Dye(12), Dye(13)};
};

// The highest ids the unlock sets accept. 70000 makes skin 70001 read as locked, and 64 refuses
// glider 0xFFFF. The outfit limit of 31 lets id 30 through, so that one is refused for having no
// outfit behind it.
uint32_t WardrobeTestLimit(uint32_t contentType) {
    switch (contentType) {
    case CONTENT_TYPE_SKIN_DEF: return 70000;
    case CONTENT_TYPE_OUTFIT_DEF: return 31;
    case CONTENT_TYPE_GLIDER_SKIN_DEF: return 64;
    default: return 0;
    }
}

// Installs the test content for the life of a test.
class WardrobeContent {
public:
    // The latches last for the whole process, so they are reset on both ends: here against what
    // earlier tests left, and in the destructor for the tests that follow.
    WardrobeContent() {
        CharSetWardrobeContent(&content);
        CharUnlockSetLimitSource(&WardrobeTestLimit);
        // Accepts each id but 0 and 999.
        CharCollectionSetContentCheck([](uint32_t, uint32_t id) { return id != 0 && id != 999; });
        CWardrobeMgr::ResetLatchesForTests();
    }
    ~WardrobeContent() {
        CharSetWardrobeContent(nullptr);
        CharUnlockSetLimitSource(nullptr);
        CharCollectionSetContentCheck(nullptr);
        CWardrobeMgr::ResetLatchesForTests();
    }
    CWardrobeTestContent content;
};

class CWardrobeRecorder final : public IWardrobeMgrNotify {
public:
    void OnSkinsReplaced(CWardrobeMgr*) override { heard.push_back("skins"); }
    void OnSkinUnlocked(CWardrobeMgr*, uint32_t id) override { heard.push_back("skin " + std::to_string(id)); }
    void OnWardrobeMgrDestroyed(CWardrobeMgr* wardrobe) override { wardrobe->UnregisterNotify(this); }
    void OnGliderDyesChanged(CWardrobeMgr*) override { heard.push_back("glider dyes"); }
    void OnGliderSkinEquipped(CWardrobeMgr*, uint32_t id) override { heard.push_back("glider " + std::to_string(id)); }
    void OnGliderSkinsReplaced(CWardrobeMgr*) override { heard.push_back("gliders"); }
    void OnGliderSkinUnlocked(CWardrobeMgr*, uint32_t id) override {
        heard.push_back("glider unlocked " + std::to_string(id));
    }
    void OnMailCarrierEquipped(CWardrobeMgr*, uint32_t id) override { heard.push_back("carrier " + std::to_string(id)); }
    void OnOutfitUnlocked(CWardrobeMgr*, uint32_t id) override { heard.push_back("outfit unlocked " + std::to_string(id)); }
    void OnOutfitsReplaced(CWardrobeMgr*, CCharacter* owner) override {
        heard.push_back("outfits of " + std::to_string(owner ? owner->GetAgentId() : 0));
    }
    void OnOutfitDyesChanged(CWardrobeMgr*) override { heard.push_back("outfit dyes"); }
    void OnOutfitEquipped(CWardrobeMgr*, uint32_t id) override { heard.push_back("equipped " + std::to_string(id)); }
    // The last number is 1 when another outfit takes this one's place and 0 when it is simply
    // taken off.
    void OnOutfitUnequipped(CWardrobeMgr*, uint32_t id, bool replaced) override {
        heard.push_back("unequipped " + std::to_string(id) + " " + std::to_string(replaced));
    }
    void OnOutfitHiddenChanged(CWardrobeMgr*, uint32_t id, uint32_t hidden) override {
        heard.push_back("hidden " + std::to_string(id) + " " + std::to_string(hidden));
    }
    std::vector<std::string> Take() { return std::exchange(heard, {}); }
    std::vector<std::string> heard;
};

class CharCliWardrobe : public CharCliLocalTest {
protected:
    void SetUp() override {
        CharCliLocalTest::SetUp();
        m_hero = JoinLocalPlayer(1, 40);
    }
    // Feed must accept the message even when its handler refuses it; the refusal shows in the drop
    // count alone.
    uint32_t Drops(const std::string& message) {
        return DropsDuring([&] { EXPECT_TRUE(Feed(message)); });
    }

    // As a member it is installed before SetUp joins the player and removed only after TearDown,
    // so the character never runs without the test content.
    WardrobeContent m_content;
    CWardrobeRecorder m_heard;
    CCharacter* m_hero = nullptr;
};

TEST_F(CharCliWardrobe, UnlocksArriveAsSentAndIdsPastTheContentOrWithoutAWardrobeAreDropped) {
    // The bare unlocks go to a wardrobe the character already has; they make none.
    EXPECT_EQ(Drops(MsgPeerWriter(463).Word(300)), 1u);
    EXPECT_EQ(m_hero->FindWardrobeMgr(), nullptr);
    // GetWardrobeMgr makes the wardrobe that FindWardrobeMgr has just reported missing, so the
    // same message 463 is accepted from here on.
    CWardrobeMgr& wardrobe = m_hero->GetWardrobeMgr();
    wardrobe.RegisterNotify(&m_heard);
    // A second registration must not double the notifications: the rows below expect each line
    // once.
    wardrobe.RegisterNotify(&m_heard);  // once
    Monster(41);
    // The rows run in order against one wardrobe, and the checks after the loop read what they add
    // up to. A refused row must also leave the listener silent.
    struct Case {
        std::string message;
        uint32_t drops;
        std::vector<std::string> heard;
    } cases[] = {
        {MsgPeerWriter(464).Packed(40).Word(2).Packed(0x1).Packed(0x80000000), 0, {"skins"}},
        {MsgPeerWriter(463).Word(300), 0, {"skin 300"}},
        {MsgPeerWriter(463).Word(303), 0, {"skin 0"}},  // a skin the content lacks
        {MsgPeerWriter(298).Packed(40).Byte(1).Packed(0x00300000), 0, {"outfits of 40"}},
        {MsgPeerWriter(299).Word(23), 0, {"outfit unlocked 23"}},
        {MsgPeerWriter(299).Word(30), 1, {}},  // no such outfit
        {MsgPeerWriter(182).Packed(40).Word(1).Packed(0x4), 0, {"gliders"}},
        {MsgPeerWriter(181).Word(40), 0, {"glider unlocked 40"}},
        {MsgPeerWriter(181).Word(0xFFFF), 1, {}},    // past the content
        {MsgPeerWriter(464).Packed(41).Word(0), 1, {}},  // a monster has no wardrobe
        {MsgPeerWriter(464).Packed(77).Word(0), 1, {}},  // no such character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drops(c.message), c.drops) << VaraCharHex(c.message);
        EXPECT_EQ(m_heard.Take(), c.heard) << VaraCharHex(c.message);
    }
    // Words as sent: bit 0, bit 63, then the single unlocks.
    EXPECT_EQ(wardrobe.GetSkins().GetWordCount(), 10u);
    // Bit 0 was sent as set but is passed over, since 0 means no skin; the first unlocked one is
    // bit 31 of the second word, 32 + 31 = 63.
    EXPECT_EQ(wardrobe.GetFirstUnlockedSkin(), 0u + 63);
    EXPECT_EQ(wardrobe.GetNextUnlockedSkin(63), 300u);
    // The listener heard id 0 for this skin because the content lacks it, yet its bit is kept.
    EXPECT_TRUE(wardrobe.IsSkinUnlocked(303));
    EXPECT_FALSE(wardrobe.IsSkinUnlocked(70001));
    EXPECT_TRUE(wardrobe.IsSkinSelectable(300));
    EXPECT_FALSE(wardrobe.IsSkinSelectable(301));
    // The word 0x00300000 holds bits 20 and 21, and message 299 added 23. From 21 the walk
    // therefore skips 22, and after 23 it ends with 0.
    EXPECT_EQ(wardrobe.GetFirstUnlockedOutfit(), 20u);
    EXPECT_EQ(wardrobe.GetNextUnlockedOutfit(21), 23u);
    EXPECT_EQ(wardrobe.GetNextUnlockedOutfit(23), 0u);
    EXPECT_TRUE(wardrobe.IsGliderSkinUnlocked(2));
    EXPECT_TRUE(wardrobe.IsGliderSkinUnlocked(40));
    EXPECT_FALSE(wardrobe.IsGliderSkinUnlocked(3));
    // The set arrived as one word with bit 2; unlocking 40, which is bit 8 of the second word,
    // made it grow to two.
    EXPECT_EQ(wardrobe.GetGliderSkins().GetWordCount(), 2u);
    wardrobe.UnregisterNotify(&m_heard);
}

TEST_F(CharCliWardrobe, EquipAndUnequipNotifyInOrderAndDyesAndHiddenOnlyWhenTheyChange) {
    CWardrobeMgr& wardrobe = m_hero->GetWardrobeMgr();
    wardrobe.RegisterNotify(&m_heard);
    // Messages 294 and 180 have the same layout, the agent and then four dye ids, so one helper
    // writes both.
    auto dyes = [](uint16_t id, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
        return MsgPeerWriter(id).Packed(40).Word(a).Word(b).Word(c).Word(d).Bytes();
    };
    // Each row starts from what the rows before it left, and a repeated row must be silent. The
    // two refused outfits, 30 and 23, leave 21 equipped, as the hidden line and the final unequip
    // show.
    struct Case {
        std::string message;
        uint32_t drops;
        std::vector<std::string> heard;
    } cases[] = {
        {MsgPeerWriter(296).Packed(40).Word(20), 0, {"equipped 20"}},
        {MsgPeerWriter(296).Packed(40).Word(20), 0, {}},  // already equipped
        {MsgPeerWriter(296).Packed(40).Word(21), 0, {"unequipped 20 1", "equipped 21"}},
        {MsgPeerWriter(296).Packed(40).Word(30), 1, {}},  // no such outfit
        {MsgPeerWriter(296).Packed(40).Word(23), 1, {}},  // an outfit of no skins
        {MsgPeerWriter(300).Packed(40).Byte(1), 0, {"hidden 21 1"}},
        {MsgPeerWriter(300).Packed(40).Byte(1), 0, {}},
        {dyes(294, 11, 0, 12, 0), 0, {"outfit dyes"}},
        {dyes(294, 11, 0, 12, 0), 0, {}},
        {MsgPeerWriter(295).Packed(40), 0, {"outfit dyes"}},
        {MsgPeerWriter(295).Packed(40), 0, {}},
        {dyes(180, 13, 13, 0, 99), 0, {"glider dyes"}},
        {dyes(180, 13, 13, 0, 99), 0, {}},
        {MsgPeerWriter(179).Packed(40).Word(7), 0, {"glider 7"}},
        {MsgPeerWriter(179).Packed(40).Word(700), 0, {"glider 0"}},  // none of that id
        {MsgPeerWriter(256).Packed(40).Word(3), 0, {"carrier 3"}},
        {MsgPeerWriter(256).Packed(40).Word(9), 1, {}},
        {MsgPeerWriter(297).Packed(40), 0, {"unequipped 21 0"}},
        {MsgPeerWriter(297).Packed(40), 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drops(c.message), c.drops) << VaraCharHex(c.message);
        EXPECT_EQ(m_heard.Take(), c.heard) << VaraCharHex(c.message);
    }
    // Bad ids are treated differently: carrier 9 was refused and 3 stayed, while glider 700 was
    // taken as no glider and replaced 7 with 0.
    EXPECT_EQ(wardrobe.GetEquippedMailCarrier(), 3u);
    EXPECT_EQ(wardrobe.GetEquippedGliderSkin(), 0u);
    // A glider slot whose id is no dye (0, 99) shows the default dye.
    uint32_t glider[4];
    wardrobe.GetGliderDyes(glider);
    EXPECT_EQ(std::vector<uint32_t>(glider, glider + 4), (std::vector<uint32_t>{13, 13, 1, 1}));
    // Message 297 took the last outfit off, so there is nothing to show.
    EXPECT_FALSE(wardrobe.IsOutfitShown());
    wardrobe.UnregisterNotify(&m_heard);
}

TEST_F(CharCliWardrobe, DefaultsCountAsOwnedLatchesHoldAndFlaggedOutfitsAreNotAvailable) {
    CWardrobeMgr& wardrobe = m_hero->GetWardrobeMgr();
    // An empty glider set still has the default glider skin.
    EXPECT_FALSE(wardrobe.HasAnyGliderSkin());
    // The default counts as unlocked by itself, though no glider set has been sent.
    // HasAnyGliderSkin does not count it.
    EXPECT_TRUE(wardrobe.IsGliderSkinUnlocked(5));
    // The default carrier is owned and is no other carrier.
    EXPECT_TRUE(wardrobe.IsMailCarrierOwned(2));
    EXPECT_FALSE(wardrobe.IsMailCarrierOwned(3));
    EXPECT_FALSE(wardrobe.HasOtherMailCarrier());
    // Carrier 4 is not the default, so it turns the answer to true and sets the latch that the
    // next check relies on.
    m_content.content.carriers = {4};
    EXPECT_TRUE(wardrobe.HasOtherMailCarrier());
    m_content.content.carriers.clear();
    EXPECT_TRUE(wardrobe.HasOtherMailCarrier());  // latched for the process
    // Unlocked but flagged: not available.
    ASSERT_TRUE(Feed(MsgPeerWriter(298).Packed(40).Byte(1).Packed(0x00700000)));
    // The word 0x00700000 unlocks 20, 21 and 22. The content flags 22 as unavailable, so it counts
    // as unlocked and still may not be used.
    EXPECT_TRUE(wardrobe.IsOutfitUnlocked(22));
    EXPECT_FALSE(wardrobe.IsOutfitAvailable(22));
    EXPECT_TRUE(wardrobe.IsOutfitAvailable(21));
    EXPECT_TRUE(wardrobe.HasAnyOutfit());
    ASSERT_TRUE(Feed(MsgPeerWriter(298).Packed(40).Byte(0)));
    EXPECT_FALSE(wardrobe.IsOutfitUnlocked(21));
    // The empty set has locked every outfit again, but this answer was latched when it was true
    // above.
    EXPECT_TRUE(wardrobe.HasAnyOutfit());
    // The equipped outfit's skins by equip slot; the no-armor skin never.
    ASSERT_TRUE(Feed(MsgPeerWriter(296).Packed(40).Word(20)));
    // Outfit 20 is equipped although the set is empty by now: the server's word is taken without
    // an ownership check. Its skin 301 is given for slot 4 even though a player could not select
    // it.
    EXPECT_EQ(wardrobe.GetOutfitSkin(2), 300u);
    EXPECT_EQ(wardrobe.GetOutfitSkin(4), 301u);
    EXPECT_EQ(wardrobe.GetOutfitSkin(5), 0u);
    EXPECT_TRUE(wardrobe.IsOutfitEquipped(20));
    EXPECT_TRUE(wardrobe.IsOutfitShown());
}

TEST_F(CharCliWardrobe, SkinMaterialsTakeTeamColoursThenOutfitDyesThenTheSkinsOwnDyes) {
    CWardrobeMgr& wardrobe = m_hero->GetWardrobeMgr();
    CWardrobeTestContent& content = m_content.content;
    // Outfit dyes: 12 in slot 0, the default dye in slot 1, 13 in slot 2.
    ASSERT_TRUE(Feed(MsgPeerWriter(294).Packed(40).Word(12).Word(1).Word(13).Word(0)));
    // Slot 2 is the one slot with a team dye. It reads 112 when team colours apply and 132 when
    // the outfit's dye 13 shows instead.
    content.teamDyes[2] = 11;
    // The first value of each slot's material: 10 * dye + channel mode (0,
    // 1, 2, 0); no dye at all is 0.
    struct Case {
        uint32_t option;
        EWardrobeMapKind map;
        bool wvwMatch;
        uint32_t attitude;
        uint32_t flags;
        std::vector<float> first;
    } cases[] = {
        {WARDROBE_TEAM_COLORS_OFF, WARDROBE_MAP_OTHER, false, 0, 0, {120, 0, 132, 0}},
        {0, WARDROBE_MAP_OTHER, false, 0, 0, {120, 0, 112, 0}},
        {0, WARDROBE_MAP_OTHER, false, 0, WARDROBE_MATERIALS_NO_TEAM_COLORS, {120, 0, 132, 0}},
        {0, WARDROBE_MAP_OTHER, false, 0, WARDROBE_MATERIALS_NO_OUTFIT_DYES, {110, 0, 112, 0}},
        {WARDROBE_TEAM_COLORS_BY_MAP, WARDROBE_MAP_OTHER, false, 0, 0, {120, 0, 112, 0}},
        {WARDROBE_TEAM_COLORS_BY_MAP, WARDROBE_MAP_WVW, false, 0, 0, {120, 0, 132, 0}},
        {WARDROBE_TEAM_COLORS_BY_MAP, WARDROBE_MAP_WVW, true, 0, 0, {120, 0, 112, 0}},
        {WARDROBE_TEAM_COLORS_BY_MAP, WARDROBE_MAP_GAME_MODE, true, 0, 0, {120, 0, 132, 0}},
        {WARDROBE_TEAM_COLORS_BY_MAP, WARDROBE_MAP_GAME_MODE, false, 1, 0, {120, 0, 112, 0}},
        {WARDROBE_TEAM_COLORS_OFF, WARDROBE_MAP_OTHER, false, 0, 3, {110, 0, 0, 0}},
    };
    // The settings are changed in the installed content between calls, so GetSkinMaterials has to
    // ask for them each time. By map, a WvW map follows the team match and a game mode map follows
    // the attitude, whatever the team match says.
    for (const Case& c : cases) {
        content.option = c.option;
        content.map = c.map;
        content.wvwMatch = c.wvwMatch;
        content.attitude = c.attitude;
        WardrobeMaterial materials[4];
        ASSERT_TRUE(wardrobe.GetSkinMaterials(1, 2, 300, materials, 4, c.flags));
        std::vector<float> first;
        for (const WardrobeMaterial& m : materials)
            first.push_back(m.values[0]);
        EXPECT_EQ(first, c.first) << c.option << " " << c.map << " " << c.flags;
    }
    WardrobeMaterial materials[4];
    ASSERT_TRUE(wardrobe.GetSkinMaterials(1, 2, 300, materials, 4, 3));
    // Flags 3 leave slot 1 without a dye. Its material is still filled in, with the same last four
    // values as a dye's and 0 in front.
    EXPECT_EQ(std::vector<float>(materials[1].values, materials[1].values + 5),
              (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f, 1.0f}));
    // A skin of no armor, a missing skin and a channel mode past 2 are refused.
    EXPECT_FALSE(wardrobe.GetSkinMaterials(1, 2, 302, materials, 4, 0));
    EXPECT_FALSE(wardrobe.GetSkinMaterials(1, 2, 999, materials, 4, 0));
    // Slot 3 has no dye at all, yet its bad mode makes the whole call fail, not just that slot.
    content.modes[3] = 3;
    EXPECT_FALSE(wardrobe.GetSkinMaterials(1, 2, 300, materials, 4, 0));
}

class CharCliWardrobeRequests : public CharCliRequestTest {};

TEST_F(CharCliWardrobeRequests, RequestsLeaveOnlyWhenTheirTestPassesAndFourNullDyesOnlyOverSetOnes) {
    // This fixture has no wardrobe content of its own, so the test installs it for its own length.
    WardrobeContent content;
    content.content.carriers = {3};
    const std::vector<std::string> sent = Sent([] {
        // Made without a character: the checks here need only the wardrobe's own state and the
        // installed content.
        CWardrobeMgr wardrobe(nullptr);
        const uint32_t none[4] = {0, 0, 0, 0};
        const uint32_t some[4] = {11, 0, 12, 0};
        const uint32_t tooBig[4] = {0x10000, 0, 0, 0};
        EXPECT_FALSE(wardrobe.EquipGliderSkin(6));   // locked
        EXPECT_TRUE(wardrobe.EquipGliderSkin(5));    // the default
        EXPECT_FALSE(wardrobe.EquipMailCarrier(4));  // not owned
        EXPECT_TRUE(wardrobe.EquipMailCarrier(3));
        EXPECT_FALSE(wardrobe.EquipOutfit(21));      // locked
        const uint32_t outfits = 0x00600000;         // 21 and 22
        // Sets the unlocks directly, as a message from the server would, so that 21 passes the
        // ownership check and 22 fails on its flag alone.
        wardrobe.ReplaceOutfits(&outfits, 1);
        EXPECT_FALSE(wardrobe.EquipOutfit(22));      // unavailable
        EXPECT_TRUE(wardrobe.EquipOutfit(21));
        EXPECT_FALSE(wardrobe.UnequipOutfit());      // nothing equipped yet
        // EquipOutfit above only sent a request and changed nothing here, which is why
        // UnequipOutfit was still refused. This call stands in for the server's answer and sends
        // nothing itself.
        EXPECT_TRUE(wardrobe.SetEquippedOutfit(21));
        EXPECT_TRUE(wardrobe.UnequipOutfit());
        EXPECT_FALSE(wardrobe.SetOutfitDyes(none));  // nothing to take off
        EXPECT_TRUE(wardrobe.SetOutfitDyes(some));
        // Each dye travels as a 16-bit word, and 0x10000 does not fit into one.
        EXPECT_FALSE(wardrobe.SetOutfitDyes(tooBig));
        // Sending dyes does not store them either. The wardrobe has to hold a dye from the server
        // before four nulls have something to take off.
        wardrobe.SetOutfitDyesFromServer({0, 0, 12, 0});
        EXPECT_TRUE(wardrobe.SetOutfitDyes(none));   // takes dye 12 off
        // The outfit is not hidden, so asking to show it changes nothing and is not sent.
        EXPECT_FALSE(wardrobe.SetOutfitHidden(0));
        EXPECT_TRUE(wardrobe.SetOutfitHidden(1));
        EXPECT_FALSE(wardrobe.SetGliderDyes(none));
        EXPECT_TRUE(wardrobe.SetGliderDyes(some));
    });
    // Eight messages for the eight accepted requests, in hex with the low byte first: 6a00 is the
    // message id and 1500 is outfit 21. SetEquippedOutfit returned true as well but adds no entry.
    EXPECT_EQ(sent, (std::vector<std::string>{"32000500", "5a000300", "6a001500", "6f00", "6c000b0000000c000000",
                                              "6c000000000000000000", "6d0001", "33000b0000000c000000"}));
}

}  // namespace
