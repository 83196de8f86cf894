// The skin tooltip as a player sees it, drawn through the OpenGL back end
// with the generated interface art, read back and compared with a PNG
// golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again): a
// light armour shoulder skin of exotic rarity that the local player cannot
// wear and has not unlocked: its icon frame, its name in the rarity's
// colour, the weight and piece, the refusal and the locked notice.

#include "Core/Basics/Bytes.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkin.h"
#include "Vara/World/Item/ItemConst.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace gl_tt_skin_test {

using namespace Ui;
using namespace ContentSchema;

class CLockedEnv final : public ITtSkinEnv {
public:
    bool HasAchievementLine(CharClient::CCharacter*, const void*) override { return false; }
    uint32_t Restrictions(CharClient::CCharacter*, const void*) override { return CHAR_EQUIP_FAIL_WEIGHT; }
    bool IsSkinUnlocked(CharClient::CCharacter*, const void*) override { return false; }
};

class GlTtSkinGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    Coord2u DeviceSize() const override { return Coord2u{360, 260}; }
    void SetUp() override {
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        static const struct {
            uint32_t id;
            const char16_t* text;
        } TEXTS[] = {
            {47773, u"<c=%str1%>%str2%</c>"}, {49789, u""}, {49801, u"\n"}, {960, u"Gilded Mantle"},
            {47297, u"<c=#FF5555>%str1%</c>"}, {49383, u"Your profession cannot wear this."},
            {300528, u"Not yet unlocked."}, {49358, u"Light"}, {48527, u"Shoulders"},
        };
        for (const auto& t : TEXTS)
            m_strings.Set(0, t.id, t.text);
        hero = JoinLocalPlayer(1, 40);
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->CreateCoreStats(), nullptr);
        ASSERT_TRUE(ContentArenaStartup());
        TtSkinSetEnv(&m_env);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_tooltip);
        FrameUpdate(0, 0, 0);
        TtSkinSetEnv(nullptr);
    }
    static void Put(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }

    CharClient::CCharacter* hero = nullptr;
    CLockedEnv m_env;
    uint32_t m_tooltip = 0;
};

TEST_F(GlTtSkinGolden, ALockedSkinTheHeroCannotWear) {
    const uint32_t record = ContentArenaAlloc(ITEM_RECORD_BYTES);
    Put(record + RECORD_TYPE, 49);
    Put(record + SKIN_TYPE, ConstItem::ITEM_TYPE_ARMOR);
    Put(record + ITEM_RARITY, 5);
    Put(record + ITEM_NAME_TEXT, 960);
    const uint32_t data = ContentArenaAlloc(ARMOR_DATA_BYTES);
    Put(data + ARMOR_DATA_TYPE, 3);
    Put(data + ARMOR_DATA_WEIGHT, 1);
    Put(record + SKIN_TYPE_DATA, data);
    m_tooltip = CtlTooltipCreate(FrameGetRootId(), 30, CtlTooltipContent{0, TtSkinProc, nullptr});
    TtSkin* skin = TtSkinGet(CtlTooltipGetContentFrame(m_tooltip));
    ASSERT_NE(skin, nullptr);
    skin->SetSkin(hero, ContentArenaRange(record, ITEM_RECORD_BYTES));
    GlUiGeneratedArt::Settle();
    const Coord2f size = FrameMeasure(m_tooltip, Coord2f{CTL_TOOLTIP_MAX_WIDTH + 10, 150});
    FrameSetPosSize(m_tooltip, Coord2f{10, 10}, size);
    FrameUpdate(0.5f, 0, 0);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(360, 260), "gl-tt-skin"));
}

}  // namespace gl_tt_skin_test
