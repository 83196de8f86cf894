// The dialogs form (vl2-ui-dump --dialogs) drawn through the OpenGL back
// end (Mesa's software rasteriser) on a device of 1024 x 768 with the
// generated interface art and the interface's material cache, read back,
// halved and compared with PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again).
//
// First, on a 1024 x 768 screen over the dark blue clear: the hero dialog,
// the inventory and the mail dialog opened through the dialog manager, all
// three centred one over the other, the mail dialog's title band ("Mail")
// and its stone ground on top. Then, after the mail dialog was dragged to
// the right edge, its layout saved, every dialog closed and the screen
// grown to 1920 x 1080 (the device draws the larger screen scaled to its
// own size): the hero dialog and the inventory centred and the mail dialog
// back at the right edge, its ground and title band running to the edge.

#include <string>

#include "Core/Common/Random.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/UiConst.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpDialogsScene.h"

namespace {

constexpr Coord2u DIALOGS_FIRST_SCREEN{1024, 768}, DIALOGS_SECOND_SCREEN{1920, 1080};

uint32_t s_dialogsTweenNow = 1000;
Coord2u s_dialogsClient = DIALOGS_FIRST_SCREEN;

class GlUiDialogsGolden : public GlUiArtGoldenTest {
protected:
    Coord2u DeviceSize() const override { return DIALOGS_FIRST_SCREEN; }
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        s_dialogsClient = DIALOGS_FIRST_SCREEN;
        FrameSetClientSizeSource([] { return s_dialogsClient; });
        FrameSetTweenClock([] { return s_dialogsTweenNow; });
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        RandomMinStdInit(&m_random.minStd, 1);
        RandomMwcInit(&m_random.mwc, 0x1F123BB5, 0x159A55E5);
        // The slot's own generator comes back before the context goes, which frees it.
        m_ownRandom = m_props->slots[PROP_SLOT_RANDOM];
        m_props->slots[PROP_SLOT_RANDOM] = &m_random;
    }
    void StopArtUi() override {
        UiDialogsSceneDestroy(&m_scene);
        m_props->slots[PROP_SLOT_RANDOM] = m_ownRandom;
        FrameSetTweenClock(nullptr);
        FrameSetClientSizeSource(nullptr);
    }
    static void Resize(Coord2u screen) {
        s_dialogsClient = screen;
        EvtArgs args{};
        FrameOnScreenChange(args, nullptr);
    }
    // The wipes and fades settled on the tween clock, the art loaded.
    static void Settle() {
        GlUiGeneratedArt::Settle();
        for (int i = 0; i < 10; ++i) {
            s_dialogsTweenNow += 100;
            FrameUpdate(0.1f, 0, 0);
        }
    }
    // The device's picture, halved.
    static TestImage Screen() { return GlUiRenderFrame(DIALOGS_FIRST_SCREEN.x, DIALOGS_FIRST_SCREEN.y).Downscale(2); }
    static bool Matches(const TestImage& image, const char* name) { return GlUiMatchesGolden(image, name, TOLERANCE); }

    UiDialogsScene m_scene;
    RandomContext m_random{};
    void* m_ownRandom = nullptr;
};

TEST_F(GlUiDialogsGolden, DialogsOpenedThenBroughtBackWhereTheyWereLeftOnALargerScreen) {
    m_scene = UiDialogsSceneBuild();
    Settle();
    EXPECT_EQ(MaterialCacheGet()->FailedFileCount(), 0u);
    const TestImage opened = Screen();
    EXPECT_TRUE(Matches(opened, "gl-ui-dialogs-opened"));

    UiDialogsSceneDragMail(m_scene);
    Settle();
    const std::vector<uint8_t> chunk = UiDialogsSceneExport();
    ASSERT_FALSE(chunk.empty());
    UiDialogsSceneReopen(m_scene, DIALOGS_SECOND_SCREEN, Resize, chunk);
    Settle();
    const uint32_t mail = m_scene.dialogs->GetDialogFrame(UI_DIALOGS_MAIL);
    ASSERT_NE(mail, 0u);
    EXPECT_EQ(FrameGetScreenRect(mail).x1, 1920.0f) << "back at the right edge";
    const TestImage reopened = Screen();
    EXPECT_TRUE(Matches(reopened, "gl-ui-dialogs-reopened"));

    // The halved picture at the middle row (the screen's 1920 x 1080 units
    // at 512 x 384): the clear left of the centred dialogs, their ground,
    // the clear between them and the mail dialog, its ground at the edge.
    const auto blueClear = [&](float x, float y) {
        const uint8_t* p = reopened.At(static_cast<int>(x * 512 / 1920), static_cast<int>((1080 - y) * 384 / 1080));
        return p[0] == 0x10 && p[1] == 0x20 && p[2] == 0x40;
    };
    EXPECT_TRUE(blueClear(300, 540));
    EXPECT_FALSE(blueClear(960, 540)) << "the centred dialogs' ground";
    EXPECT_TRUE(blueClear(1340, 540)) << "between them and the mail dialog";
    EXPECT_FALSE(blueClear(1800, 540)) << "the mail dialog at the right edge";
}

}  // namespace
