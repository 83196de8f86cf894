// The services page's pop animation: an icon frame placed by the frame
// animation helper, which scales it from a fifth of its size past its full
// size and back while it fades in, printed at the start, at the peak and
// once it has settled.

#include "tools/UiDump/UiDumpServicesPop.h"

#include <cstdio>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Services/FrameAnimHelper/FrameAnimHelper.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// AREA's middle is (512, 384), which is also the middle of the 1024 x 768 client area.
constexpr Coord2f ICON{64, 64};
constexpr Rect2f AREA{400, 300, 624, 468};
constexpr uint32_t CENTRED = FRAME_MARGINS_PLACE_CENTER;

void IconProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CONTENT) {
        FrameContentParams params;
        params.SetLayer(0);
        params.SetMaterialDefault(g_material);
        params.SetModelRect(static_cast<FrameContentRecord*>(in)->rect);
        params.SetColor(0xFFE0B040u);
        FrameAddContentModel(hdr->frameId, params);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// Makes a key that follows *last, adds it to the animation and moves *last on, so calls must come
// in playing order. *last is null for the first key. Durations are in seconds and count from the
// key before.
void Key(Ui::FrameAnim* anim, Ui::FrameAnimKey** last, float duration, float scale, float opacity,
         uint32_t easing) {
    Ui::FrameAnimKey* key = Ui::FrameAnimKeyCreate(*last);
    key->SetValue(Ui::FRAME_ANIM_DURATION, duration);
    key->SetValue(Ui::FRAME_ANIM_SCALE, scale);
    key->SetValue(Ui::FRAME_ANIM_OPACITY, opacity);
    key->SetEasing(easing);
    anim->AddKey(key);
    *last = key;
}

void Print(uint32_t ms, const Ui::FrameAnim& anim, uint32_t icon) {
    const Rect2f r = FrameGetRect(icon);
    std::printf("pop at %.2f s: key %u, scale %.3f, opacity %.3f, %s, rect %s\n", ms / 1000.0, anim.KeyIndex(),
                static_cast<double>(anim.Values()[Ui::FRAME_ANIM_SCALE]),
                static_cast<double>(FrameGetOpacity(icon)), FrameIsShown(icon) ? "shown" : "hidden", Rect(r).c_str());
}

}  // namespace

void UiDumpServicesPopSection() {
    std::printf("== a pop animation\n");
    const uint32_t icon = FrameCreate(FrameGetRootId(), 0, 0, IconProc, nullptr);
    Ui::FrameAnim* anim = Ui::FrameAnimCreate();
    anim->Attach(icon);
    Ui::FrameAnimKey* last = nullptr;
    // The keys end at 0, 0.15 and 0.25 s: scale 0.2 and clear, then 1.25 and opaque, then 1. The
    // samples at 50, 150 and 300 ms so fall on the rise, at the peak and 50 ms past the end.
    Key(anim, &last, 0, 0.2f, 0, FRAME_TWEEN_LINEAR);
    Key(anim, &last, 0.15f, 1.25f, 1, FRAME_TWEEN_EASE_OUT_QUAD);
    Key(anim, &last, 0.1f, 1, 1, FRAME_TWEEN_SMOOTHERSTEP);
    anim->Play();
    uint32_t elapsed = 0;
    for (uint32_t at : {50u, 150u, 300u}) {
        // The sample times are multiples of 25 ms, so elapsed lands on each exactly, after 2, 4
        // and 6 steps in turn.
        while (elapsed < at) {
            // The tween clock, the frames and the animation each take their time separately, so
            // all three move by the same 25 ms.
            g_tweenNow += 25;
            elapsed += 25;
            FrameUpdate(0.025f, 0, 0);
            anim->Advance(0.025f);
        }
        anim->Arrange(ICON, CENTRED, AREA);
        // An update of no time lets the frames take the new placement before Print reads it,
        // without moving the animation on.
        FrameUpdate(0, 0, 0);
        Print(elapsed, *anim, icon);
    }
    // The animation goes first, while the frame it is attached to still exists.
    Ui::FrameAnimDestroy(anim);
    FrameDestroy(icon);
    FrameUpdate(0, 0, 0);
}
