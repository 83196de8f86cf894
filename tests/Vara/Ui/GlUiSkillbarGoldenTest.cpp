// The skill bar's looks drawn through the OpenGL back end (Mesa's software
// rasteriser) with the generated interface art and the interface's
// material cache, read back and compared with a PNG golden at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// Top row, skill icons of 64 units: empty with the plain border; with slot
// 5's key bar red for a target out of range and its key's name ("1", the
// default bindings'); recharging half way (the dark sweep over the part
// still to come); both the ammunition and the recharge sweeps; the skill
// lock in its dark red (reason 0); the slot lock; the unlock wipe a quarter
// across (the sweeps moved there after a first drawing). Below: a cast bar's segment filling half way, one stopped half
// way (a charge stage's scheme) and one just completed (the channel's
// scheme).

#include <string>

#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSegment.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

class GlUiSkillbarGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, 49787, u"%str1%");
        // The key labels name the default bindings, whatever a test before
        // in the same program left bound.
        InputBinding::InputBindingContext()->ReloadActions();
    }
    void StopArtUi() override {
        for (uint32_t frame : m_frames)
            FrameDestroy(frame);
        FrameUpdate(0, 0, 0);
    }
    Ui::SkillImage* Image(float x) {
        Ui::SkillImage* image = CtlInstanceCreateChild<Ui::SkillImage>(FrameGetRootId(), 0, 100 + m_frames.size(),
                                                                       nullptr);
        FrameSetPosSize(image->m_frameId, Coord2f{x, 220}, Coord2f{48, 48});
        m_frames.push_back(image->m_frameId);
        return image;
    }
    uint32_t Segment(float y, float fraction, uint32_t scheme, uint32_t endMsg) {
        const uint32_t frame = FrameCreate(FrameGetRootId(), 0, 200 + m_frames.size(), Ui::SkpSegmentProc, nullptr);
        FrameSetPosSize(frame, Coord2f{40, y}, Coord2f{200, 30});
        float range[3] = {0, 1, 1};
        FrameSendMsg(frame, Ui::SKP_SEGMENT_MSG_SET_RANGE, range, nullptr);
        FrameSendMsg(frame, Ui::SKP_SEGMENT_MSG_SET_SCHEME, reinterpret_cast<void*>(uintptr_t{scheme}), nullptr);
        // The fill's clock is the segment's own: a speed of the fraction over
        // one update of a second.
        float speed = fraction;
        FrameSendMsg(frame, Ui::SKP_SEGMENT_MSG_SET_SPEED, &speed, nullptr);
        FrameSendMsg(frame, Ui::SKP_SEGMENT_MSG_START, nullptr, nullptr);
        m_frames.push_back(frame);
        m_ends.push_back({frame, endMsg});
        return frame;
    }
    std::vector<uint32_t> m_frames;
    std::vector<std::pair<uint32_t, uint32_t>> m_ends;
};

TEST_F(GlUiSkillbarGolden, IconsAndCastSegments) {
    Image(20);
    Ui::SkillImage* range = Image(84);
    range->SetSkillbarSlot(5, false);
    range->SetOutOfRange(true);
    // The two recharging icons are drawn further back first; their sweeps
    // then move on without a redraw, as a running recharge's do, and must
    // show where they moved to.
    Ui::SkillImage* half = Image(148);
    half->SetRecharge(true, 0.1f, 1.0f);
    Ui::SkillImage* both = Image(212);
    both->SetAmmunitionRecharge(true, 0.05f);
    both->SetRecharge(true, 0.2f, 1.0f);
    FrameUpdate(0, 0, 0);
    FrameUpdate(0, 0, 0);
    half->SetRecharge(true, 0.5f, 1.0f);
    both->SetAmmunitionRecharge(true, 0.25f);
    both->SetRecharge(true, 0.75f, 1.0f);
    Ui::SkillImage* locked = Image(276);
    locked->SetSkillLocked(true);
    locked->SetLockReason(0);
    Image(340)->SetSlotLocked(true, false);
    Image(404)->SetUnlockRatio(0.25f);
    Segment(150, 0.5f, 5, 0);
    Segment(100, 0.5f, 1, Ui::SKP_SEGMENT_MSG_STOP);
    Segment(50, 1.0f, 0, Ui::SKP_SEGMENT_MSG_COMPLETE);
    FrameUpdate(1.0f, 0, 0);  // the segments' one second
    // Then held where they are while the art settles.
    float still = 0;
    for (const auto& [frame, msg] : m_ends) {
        if (msg)
            FrameSendMsg(frame, msg, nullptr, nullptr);
        FrameSendMsg(frame, Ui::SKP_SEGMENT_MSG_SET_SPEED, &still, nullptr);
    }
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-skillbar"));
}

}  // namespace
