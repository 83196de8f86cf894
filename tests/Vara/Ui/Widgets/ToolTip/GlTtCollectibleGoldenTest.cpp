// A collectible's tooltip as a player sees it, drawn through the OpenGL
// back end with the generated interface art, read back and compared with a
// PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again): a
// glider skin the player has not unlocked and the store has on sale: the
// icon frame beside its name, and the store's hint below.

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/ToolTip/TtCollectible.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace gl_tt_collectible_test {

using namespace Ui;
using namespace ContentSchema;

class COnSaleEnv final : public ITtCollectibleEnv {
public:
    bool IsUnlocked(TtCollectibleKind, const void*) override { return false; }
    uint8_t StoreFlags(const void*) override { return TT_COLLECTIBLE_STORE_PRICED | TT_COLLECTIBLE_STORE_DISCOUNT; }
    TtFinisherCharges FinisherCharges(const void*) override { return {}; }
};

class GlTtCollectibleGolden : public GlUiArtGoldenTest {
protected:
    Coord2u DeviceSize() const override { return Coord2u{360, 160}; }
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        static const struct {
            uint32_t id;
            const char16_t* text;
        } TEXTS[] = {
            {49789, u""}, {49801, u"\n"}, {962, u"Sunward Kite"},
            {303141, u"On sale now in the Trading Post store."},
        };
        for (const auto& t : TEXTS)
            m_strings.Set(0, t.id, t.text);
        ASSERT_TRUE(ContentArenaStartup());
        TtCollectibleSetEnv(&m_env);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_tooltip);
        FrameUpdate(0, 0, 0);
        TtCollectibleSetEnv(nullptr);
    }

    COnSaleEnv m_env;
    uint32_t m_tooltip = 0;
};

TEST_F(GlTtCollectibleGolden, ALockedGliderSkinOnSale) {
    const uint32_t record = ContentArenaAlloc(UNLOCK_RECORD_BYTES);
    BytesStoreLe32(ContentArenaRange(record + RECORD_TYPE, 4), 17);
    BytesStoreLe32(ContentArenaRange(record + ITEM_NAME_TEXT, 4), 962);
    TtCollectibleParams params{ContentArenaRange(record, UNLOCK_RECORD_BYTES)};
    m_tooltip = CtlTooltipCreate(FrameGetRootId(), 30, CtlTooltipContent{0, TtGliderSkinProc, &params});
    ASSERT_TRUE(CtlTooltipGetContentFrame(m_tooltip));
    GlUiGeneratedArt::Settle();
    const Coord2f size = FrameMeasure(m_tooltip, Coord2f{CTL_TOOLTIP_MAX_WIDTH + 10, 150});
    FrameSetPosSize(m_tooltip, Coord2f{10, 10}, size);
    FrameUpdate(0.5f, 0, 0);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(360, 160), "gl-tt-collectible"));
}

}  // namespace gl_tt_collectible_test
