/*
 * Runs a timed screen adjustment that fades in, holds and fades out. Registration supplies the two
 * functions that decode a record and make the effect. OnUpdate then advances a scaled clock, turns
 * it into a weight through Tween and adds the weighted values to the context's shared sums. Since
 * it only adds, several such effects can contribute in the same frame.
 */
#include "Vara/Effect/Cli/EfxPostProc.h"

#include <algorithm>

#include "Core/Basics/Math.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxExtras.h"
#include "Vara/Effect/Cli/EfxKinds.h"

namespace EffectClient {

namespace {

// Used when a def has no data. Its times are all zero, so the total is zero and the effect stops
// at its first update.
const EffectPostProcData s_emptyPostProc;

const EffectPostProcData& PostProcDataOf(const EffectDef* def) {
    const EffectPostProcData* data = def ? def->Data<EffectPostProcData>() : nullptr;
    return data ? *data : s_emptyPostProc;
}

CEffect* PostProcMake(const EffectCreate& create) { return MemNew<CEffectPostProc>(MemCategoryGetEffects(), create); }

const void* PostProcRead(CEffectDefTable& table, const void* bytes) {
    if (!bytes)
        return nullptr;
    EffectPostProcData* data = table.Make<EffectPostProcData>();
    data->fadeInMs = EffectRecordDurationMs(bytes, 0);
    data->fadeOutMs = EffectRecordDurationMs(bytes, 4);
    data->holdMs = EffectRecordDurationMs(bytes, 8);
    // The order here fixes the offsets: a is read at 12, b at 16, and so on up to e at 28.
    float* amounts[5] = {&data->a, &data->b, &data->c, &data->d, &data->e};
    for (uint32_t i = 0; i < 5; ++i)
        *amounts[i] = EffectRecordFloat(bytes, 12 + 4 * i);
    // Channels come from the low byte upwards and the top byte is ignored: 0x00332211 gives 0x11,
    // 0x22, 0x33.
    const uint32_t c1 = EffectRecordU32(bytes, 32), c2 = EffectRecordU32(bytes, 36);
    for (uint32_t i = 0; i < 3; ++i) {
        data->colour1[i] = static_cast<uint8_t>(c1 >> (8 * i));
        data->colour2[i] = static_cast<uint8_t>(c2 >> (8 * i));
    }
    return data;
}

}  // namespace

CEffectPostProc::CEffectPostProc(const EffectCreate& create)
    : CEffect(create), m_own((create.createFlags & EFFECT_CREATE_OWN) != 0), m_timeScale(create.scale) {}

// With fade-in 200, hold 1000 and fade-out 400 the total is 1600: at 50 the result is 50/200 =
// 0.25, at 1000 it is 1, and at 1500 the remaining 100 gives 100/400 = 0.25. A zero fade time
// never reaches its division, because the comparison before it sends the call elsewhere. The sum
// is 64-bit so that three large times cannot wrap.
float CEffectPostProc::Tween(const EffectPostProcData& data, uint32_t elapsedMs) {
    const uint64_t total = uint64_t{data.fadeInMs} + data.fadeOutMs + data.holdMs;
    if (elapsedMs < data.fadeInMs)
        return static_cast<float>(elapsedMs) / static_cast<float>(data.fadeInMs);
    const uint64_t remaining = total > elapsedMs ? total - elapsedMs : 0;
    if (remaining >= data.fadeOutMs)
        return 1.0f;
    return static_cast<float>(remaining) / static_cast<float>(data.fadeOutMs);
}

void CEffectPostProc::OnUpdate(float seconds, const Coord3f&) {
    const EffectPostProcData& data = PostProcDataOf(m_def);
    // Each frame is rounded to whole milliseconds after scaling: 0.016 s at scale 2 adds 32.
    m_elapsed += MathRoundToUnsigned(seconds * m_timeScale * 1000.0f);
    const uint64_t total = uint64_t{data.fadeInMs} + data.fadeOutMs + data.holdMs;
    // Tested before anything is added, so an effect of another character never touches the sums.
    if (!m_own || m_elapsed >= total) {
        Stop();
        return;
    }
    CEffectExtras* extras = EffectExtrasOf(m_context);
    if (!extras)
        return;
    const float tween = std::clamp(Tween(data, m_elapsed), 0.0f, 1.0f);
    CPostProcOverrideAccum& sums = extras->PostProc();
    sums.AddA(data.a * tween);
    sums.AddB(data.b * tween);
    uint8_t colour1[3], colour2[3];
    // The colours fade along with the amounts: a channel of 200 at weight 0.25 becomes 50. The
    // clamp above keeps the product within a byte.
    for (int i = 0; i < 3; ++i) {
        colour1[i] = static_cast<uint8_t>(MathRoundToUnsigned(static_cast<float>(data.colour1[i]) * tween));
        colour2[i] = static_cast<uint8_t>(MathRoundToUnsigned(static_cast<float>(data.colour2[i]) * tween));
    }
    sums.AddTint(data.c * tween, colour1, colour2, data.d * tween, data.e * tween);
}

void EfxPostProcRegister() {
    EffectKind kind;
    kind.name = "post-process";
    kind.make = PostProcMake;
    kind.read = PostProcRead;
    kind.dataBytes = EFFECT_POST_PROC_BYTES;
    EffectKindSet(EFFECT_DEF_TYPE_POST_PROC, kind);
}

}  // namespace EffectClient
