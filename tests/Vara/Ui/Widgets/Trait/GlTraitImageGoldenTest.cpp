// The trait icon as a player sees it, drawn through the OpenGL back end with
// the generated interface art, read back and compared with a PNG golden at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again). Left to right:
// no trait (the default icon in the slot frame); locked; highlighted with
// the glow; the two overlays; the pointer arrow at the left edge.

#include <vector>

#include "Vara/Ui/Widgets/Trait/TraitImage.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace gl_trait_image_test {

using namespace Ui;

class GlTraitImageGolden : public GlUiArtGoldenTest {
protected:
    Coord2u DeviceSize() const override { return Coord2u{560, 140}; }
    void StopArtUi() override {
        for (uint32_t frame : m_frames)
            FrameDestroy(frame);
        FrameUpdate(0, 0, 0);
    }
    TraitImage* Image(float x) {
        TraitImage* image =
            CtlInstanceCreateChild<TraitImage>(FrameGetRootId(), 0, 100 + static_cast<uint32_t>(m_frames.size()), nullptr);
        FrameSetPosSize(image->m_frameId, Coord2f{x, 20}, Coord2f{TRAIT_IMAGE_WIDTH, TRAIT_IMAGE_HEIGHT});
        m_frames.push_back(image->m_frameId);
        return image;
    }
    std::vector<uint32_t> m_frames;
};

TEST_F(GlTraitImageGolden, TheTraitIconsStates) {
    if (!m_started)
        GTEST_SKIP();
    Image(20);
    Image(120)->SetLocked(true);
    TraitImage* lit = Image(220);
    lit->SetHighlight(true);
    lit->SetGlow(true, false);
    TraitImage* overlays = Image(320);
    overlays->SetStateBit4(true);
    overlays->SetStateBit2(true);
    Image(440)->SetArrow(true);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(560, 140), "gl-trait-image"));
}

}  // namespace gl_trait_image_test
