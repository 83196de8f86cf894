/*
 * Runs one character's animations through pending and current slots for the full body and the
 * overlay. A play call fills a pending slot; Commit hands it to the model, moves it into the
 * current slot with the returned handle and drops what it replaced. Update sets the rates and
 * flags finished slots, which a later Commit empties. An overlay on layer 0 takes the whole body
 * and keeps full-body requests waiting, while one on layer 1 plays above them. A slot owns one
 * counted reference to its handle, so copying a slot means clearing the handle in one of the two.
 */
#include "Vara/Animation/AvCharAnimation.h"

#include <algorithm>
#include <cstring>

#include "Vara/Animation/AvCharMotion.h"

namespace {

constexpr float IDENTITY[4] = {0.0f, 0.0f, 0.0f, 1.0f};

bool SameRotation(const float a[4], const float b[4]) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }

uint32_t SlotFirstLetter(Token64 token) { return static_cast<uint32_t>(token.Bits() & 0x1F); }
uint32_t SlotLetterCode(char letter) {
    return letter >= 'a' && letter <= 'z' ? static_cast<uint32_t>(letter - 'a' + 1) : 0;
}

// The rotation of a full-body request as the rows of a 3 x 4 transform.
void RotationTransform(const float q[4], float out[12]) {
    // Expects a unit quaternion. The first three rows are the turned axes and the last, the
    // translation, is zero: a quarter turn about z (z = w = 0.7071) gives a first row of 0, 1, 0.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float rows[12] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
                            2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
                            2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y),
                            0,                       0,                       0};
    std::memcpy(out, rows, sizeof rows);
}

}  // namespace

// The handle is given back before the fields are overwritten, since the assignment alone would
// lose the reference. handleRequired survives because it belongs to the slot, not to the request
// in it.
void CAvCharAnimationSlot::Reset() {
    const uint32_t required = handleRequired;
    SetHandle(nullptr);
    *this = CAvCharAnimationSlot{};
    handleRequired = required;
}

// Takes over the caller's reference without adding one.
void CAvCharAnimationSlot::SetHandle(IAvAnimHandle* newHandle) {
    if (handle)
        handle->Release();
    handle = newHandle;
}

// Overlay slots count as finished without a handle, full-body slots do not: a full-body request
// that got no handle stays active until DetectEnd flags it. Reset keeps this setting.
void CAvCharAnimation::Init() {
    Release();
    m_overlay.handleRequired = 1;
    m_overlayPending.handleRequired = 1;
    m_hitPauseRate = 1.0f;
    m_hitPauseLeft = 0.0f;
    m_stance[0] = 'u';
    m_stance[1] = 'u';
    m_stance[2] = 0;
}

void CAvCharAnimation::Release() {
    for (CAvCharAnimationSlot* slot : m_table)
        slot->Reset();
}

void CAvCharAnimation::ClearAll() { Release(); }

// Asking again for what already runs changes nothing, so a caller may repeat its request. Token,
// rotation and length decide this; new blend times or flags alone are ignored. Another request
// overwrites one still waiting for Commit.
bool CAvCharAnimation::PlayFullBody(Token64 token, float length, float blendIn, float blendOut,
                                    const float rotation[4], uint32_t flags) {
    const float* turn = rotation ? rotation : IDENTITY;
    if (token == m_full.token && SameRotation(turn, m_full.rotation) && length == m_full.length && m_full.IsActive())
        return true;
    m_fullPending.Reset();
    std::memcpy(m_fullPending.rotation, turn, sizeof m_fullPending.rotation);
    m_fullPending.token = token;
    m_fullPending.length = length;
    m_fullPending.blendIn = blendIn;
    m_fullPending.blendOut = blendOut;
    m_fullPending.flags = flags;
    if ((flags & AV_PLAY_SYNC) && m_full.handle)
        m_fullPending.syncTime = m_full.handle->GetPosition();
    return true;
}

// Layer 0 means the overlay owns the whole body; otherwise the channel doubles as the layer.
// AV_PLAY_STAY_LAYERED overrules the whole-body query but not a standing mode.
uint32_t CAvCharAnimation::OverlayLayer(uint32_t channel, uint32_t flags) const {
    if (AvIsStandingMode(m_host->GetMovementMode()) || (m_host->IsWholeBody() && !(flags & AV_PLAY_STAY_LAYERED)))
        return 0;
    return channel;
}

void CAvCharAnimation::PlayOverlay(uint32_t channel, Token64 token, float length, float blendIn, float blendOut,
                                   uint32_t flags) {
    m_overlayPending.Reset();
    m_overlayPending.token = token;
    m_overlayPending.length = length;
    m_overlayPending.blendIn = blendIn;
    m_overlayPending.blendOut = blendOut;
    m_overlayPending.flags = flags;
    m_overlayPending.channel = channel;
    m_overlayPending.layer = OverlayLayer(channel, flags);
    // A whole-body overlay in the character's own stance plays out: with a blend-out of 0,
    // DetectEnd flags it when the remaining time is used up.
    if (m_overlayPending.layer == 0 && SlotFirstLetter(token) == SlotLetterCode(m_stance[0]))
        m_overlayPending.blendOut = 0.0f;
    if ((flags & AV_PLAY_SYNC) && m_overlay.handle)
        m_overlayPending.syncTime = m_overlay.handle->GetPosition();
}

void CAvCharAnimation::PlayFlinch(Token64 token, float length, float blendIn, float blendOut) {
    IAvAnimModel* model = m_host->GetAnimModel();
    if (!model || !m_host->IsAlive() || (!m_full.handle && !m_overlay.handle))
        return;
    ModelAnimPlayDesc request;
    request.Init(token.Bits());
    request.duration = length;
    request.easeIn = blendIn;
    request.easeOut = blendOut;
    request.flags = m_host->IsControlled() ? 0x80u : 0u;
    model->PlayAdditive(request);
}

// The rate is replaced at once, but a running pause keeps its remaining time, so quick hits do not
// add up. A duration of 0 sets the rate without starting a pause.
void CAvCharAnimation::SetHitPause(float duration, float rate) {
    m_hitPauseRate = rate;
    if (m_hitPauseLeft <= 0.0f && duration > 0.0f)
        m_hitPauseLeft = duration;
    ApplyRates(0.0f);
}

void CAvCharAnimation::MarkEnded(CAvCharAnimationSlot* slot) {
    if (slot->HoldsAnimation())
        slot->flags |= AV_SLOT_ENDED;
}

void CAvCharAnimation::FadeOutOverlay() {
    if (m_overlay.handle) {
        m_overlay.handle->FadeOut(0.25f);
        m_overlay.blendOut = 0.25f;
        m_host->PlayWeaponLoops();
    }
    MarkEnded(&m_overlay);
    m_overlayPending.Reset();
}

// Turns an open-ended overlay into one that can finish: DetectEnd does not end a playing slot with
// AV_PLAY_MANUAL_END or a length of -1, so both have to go. The length of 0 also keeps a second
// call from stopping the handle again.
void CAvCharAnimation::EndOverlay() {
    m_overlay.flags &= ~AV_PLAY_MANUAL_END;
    if (m_overlay.handle && m_overlay.length != 0.0f) {
        m_overlay.handle->Stop(m_overlay.layer == 1);
        m_overlay.length = 0.0f;
    }
    m_host->PlayWeaponLoops();
    m_overlayPending.Reset();
}

void CAvCharAnimation::SetOverlayRate(float rate) {
    if (m_overlayPending.HoldsAnimation())
        m_overlayPending.rate = rate;
    else if (m_overlay.HoldsAnimation())
        m_overlay.rate = rate;
}

void CAvCharAnimation::SetOverlayChannel(uint32_t channel) {
    if (m_overlayPending.HoldsAnimation())
        m_overlayPending.channel = channel;
    else if (m_overlay.HoldsAnimation())
        m_overlay.channel = channel;
}

// Without AV_PLAY_BLEND_PAIR, a previous slot of length 0 hands over with its own blend-out, other
// lengths with the newcomer's blend-in. A pair flag on one side picks that side's time, and on
// both sides it gives 0.25.
float CAvCharAnimation::ComputeBlendIn(const CAvCharAnimationSlot& next, const CAvCharAnimationSlot& previous) {
    if ((previous.flags & AV_SLOT_START_FAILED) || (next.flags & AV_PLAY_OWN_BLEND_IN))
        return std::max(next.blendIn, 0.0f);
    float value;
    if (previous.flags & AV_PLAY_BLEND_PAIR)
        value = (next.flags & AV_PLAY_BLEND_PAIR) ? 0.25f : previous.blendOut;
    else
        value = ((next.flags & AV_PLAY_BLEND_PAIR) || previous.length != 0.0f) ? next.blendIn : previous.blendOut;
    // A one-shot cannot blend for longer than it still runs: with 0.25 wanted and 0.1 remaining
    // the result is 0.1. The remaining time is the one DetectEnd last stored.
    if (previous.length == 0.0f) {
        if (value == 0.0f)
            value = 0.25f;
        value = std::min(value, previous.remaining);
    }
    return std::max(value, 0.0f);
}

bool CAvCharAnimation::StartOverlay(CAvCharAnimationSlot* replaced) {
    IAvAnimModel* model = m_host->GetAnimModel();
    if (!m_overlayPending.HoldsAnimation() || !model)
        return false;
    CAvCharAnimationSlot& d = m_overlayPending;
    const bool wholeBody = d.layer == 0;
    ModelAnimPlayDesc request;
    request.Init(d.token.Bits());
    request.duration = d.length;
    request.easeOut = wholeBody ? 0.0f : d.blendOut;
    if (!wholeBody && d.blendOut == 0.0f && (d.flags & AV_PLAY_MANUAL_END))
        request.easeOut = -1.0f;
    uint32_t flags = 0;
    if (m_host->IsControlled())
        flags |= 0x80;
    if (d.flags & AV_PLAY_DEBUG)
        flags |= 0x10;
    if (wholeBody && !m_host->ModelOverlayTest())
        flags |= 0x100;
    request.flags = flags;
    float sync = d.syncTime;
    if (m_full.HoldsAnimation())
        request.easeIn = ComputeBlendIn(d, m_full);
    else if (m_overlay.HoldsAnimation())
        request.easeIn = ComputeBlendIn(d, m_overlay);
    else
        request.easeIn = d.blendIn;
    IAvAnimHandle* handle = model->Play(wholeBody ? 0 : 1, request, sync);

    // Slot B takes slot D with the new handle.
    *replaced = m_overlay;
    replaced->handle = nullptr;
    m_overlay.SetHandle(nullptr);
    m_overlay = d;
    d.handle = nullptr;
    m_overlay.handle = handle;
    m_overlay.handleRequired = 1;
    d.Reset();
    if (handle)
        m_host->PlayWeaponLoops();
    else
        m_overlay.flags |= AV_SLOT_START_FAILED;
    ApplyRates(0.0f);
    return true;
}

// While a whole-body overlay is active the request is refused but stays in its pending slot, so a
// later Commit tries it again.
bool CAvCharAnimation::StartFullBody(bool overlayStarted, const CAvCharAnimationSlot& replacedOverlay) {
    IAvAnimModel* model = m_host->GetAnimModel();
    CAvCharAnimationSlot& c = m_fullPending;
    if (!c.HoldsAnimation() || !model)
        return false;
    if (m_overlayPending.HoldsAnimation() && m_overlayPending.layer != 1)
        return false;
    if (m_overlay.IsActive() && m_overlay.layer != 1)
        return false;
    ModelAnimPlayDesc request;
    request.Init(c.token.Bits());
    request.duration = c.length;
    request.easeOut = c.blendOut;
    uint32_t flags = 0;
    if (m_host->IsControlled())
        flags |= 0x80;
    if (c.flags & AV_PLAY_DEBUG)
        flags |= 0x10;
    if (c.flags & AV_PLAY_MANUAL_END) {
        flags |= 0x40;
        request.easeOut = -1.0f;
    }
    if (c.flags & AV_PLAY_LOOP)
        request.duration = -1.0f;
    // Declared outside the block because the request points to it until Play is called.
    float rows[12];
    if (!SameRotation(c.rotation, IDENTITY)) {
        RotationTransform(c.rotation, rows);
        request.rootTransform = rows;
    }
    const CAvCharAnimationSlot* from = nullptr;
    if (overlayStarted && replacedOverlay.HoldsAnimation() && replacedOverlay.layer == 1)
        from = &replacedOverlay;
    else if (m_overlay.HoldsAnimation() && m_overlay.layer == 0)
        from = &m_overlay;
    else if (m_full.HoldsAnimation())
        from = &m_full;
    const float sync = from ? from->syncTime : c.syncTime;
    request.easeIn = from ? ComputeBlendIn(c, *from) : std::max(c.blendIn, 0.0f);
    if (request.easeIn == 0.0f && m_overlayPending.HoldsAnimation())
        request.easeIn = 0.25f;
    if (c.flags & AV_PLAY_START_AT_END) {
        flags |= 0x400;
    } else if (c.flags & AV_PLAY_RANDOM_START) {
        flags |= 0x200;
        request.startOffset = 0.2f * m_host->Random();
    }
    request.flags = flags;
    IAvAnimHandle* handle = model->Play(0, request, sync);
    m_full.SetHandle(nullptr);
    m_full = c;
    c.handle = nullptr;
    m_full.handle = handle;
    c.Reset();
    if (handle && (m_full.flags & AV_PLAY_DRIVES_FACING)) {
        handle->Notify(AV_FACING_NOTICE);
        m_host->OnFacingDriven();
    }
    if (!handle)
        m_full.flags |= AV_SLOT_START_FAILED;
    ApplyRates(0.0f);
    return true;
}

// The overlay goes first because StartFullBody depends on the layer of the overlay now in place
// and on the one it replaced. The extra reference keeps the old full-body handle valid after its
// slot lets go, so it can still get the facing notice.
void CAvCharAnimation::Commit() {
    IAvAnimHandle* oldFull = m_full.handle;
    const uint32_t oldFullFlags = m_full.flags;
    if (oldFull)
        oldFull->AddRef();
    CAvCharAnimationSlot replaced;
    const bool overlayStarted = StartOverlay(&replaced);
    const bool fullStarted = StartFullBody(overlayStarted, replaced);
    if (fullStarted) {
        if ((oldFullFlags & AV_PLAY_DRIVES_FACING) && oldFull)
            oldFull->Notify(AV_FACING_NOTICE);
    } else if (m_full.IsFinished() || (overlayStarted && m_overlay.layer == 0)) {
        if ((m_full.flags & AV_PLAY_DRIVES_FACING) && m_full.handle)
            m_full.handle->Notify(AV_FACING_NOTICE);
        m_full.Reset();
    }
    // An empty slot also counts as finished; the HoldsAnimation test keeps it from calling the
    // weapon loops in every Commit.
    if (!overlayStarted && m_overlay.IsFinished() && m_overlay.HoldsAnimation()) {
        m_overlay.Reset();
        m_host->PlayWeaponLoops();
    }
    if (oldFull)
        oldFull->Release();
}

// Freezing beats a hit pause, which beats speed matching. The full body takes the hit pause only
// under a whole-body overlay; below a layered one the locomotion keeps its pace.
void CAvCharAnimation::ApplyRates(float) {
    const bool frozen = m_host->IsFrozen();
    const bool pause = m_hitPauseLeft > 0.0f;
    if (m_full.handle) {
        float rate = 1.0f;
        if (frozen) {
            rate = 0.0f;
        } else if (pause && m_overlay.HoldsAnimation() && m_overlay.layer == 0) {
            rate = m_hitPauseRate;
        } else if (m_full.HoldsAnimation()) {
            // At speed 300 an animation with a move speed of 200 runs at 1.5, before the model's
            // own scale. A move speed of 0 leaves the rate at 1.
            const float moveSpeed = m_full.handle->GetMoveSpeed();
            if (moveSpeed != 0.0f)
                rate = m_host->GetSpeed() / moveSpeed;
            if (!(m_full.flags & AV_PLAY_NO_SPEED_SCALE))
                rate *= m_host->GetModelSpeedScale();
        }
        m_full.handle->SetRate(rate);
    }
    if (m_overlay.handle)
        m_overlay.handle->SetRate(frozen ? 0.0f : pause ? m_hitPauseRate : m_overlay.rate);
}

void CAvCharAnimation::DetectEnd(CAvCharAnimationSlot* slot, float dt) {
    if (!slot->HoldsAnimation())
        return;
    if (!slot->handle) {
        if (slot->flags & AV_PLAY_MANUAL_END)
            return;
        if (slot->length == -1.0f && m_host->IsModelLoading())
            return;
        slot->flags |= AV_SLOT_ENDED;
        return;
    }
    if (!slot->handle->IsPlaying() || slot->length == -1.0f)
        return;
    slot->remaining = slot->handle->GetRemainingTime();
    const float rate = slot->handle->GetRate();
    if ((slot->flags & AV_PLAY_MANUAL_END) || !(rate > 0.0f) || m_hitPauseLeft > 0.0f)
        return;
    // Remaining time is animation time, so blend-out and step are scaled by the rate. With
    // blend-out 0.25, rate 2, dt 0.05 and 0.55 left, 0.5 is at least 0.45, and the slot ends now
    // so that the fade fits into what is left.
    if (slot->blendOut * rate >= slot->remaining - rate * dt)
        slot->flags |= AV_SLOT_ENDED;
}

// Rates are set before the end test because DetectEnd reads the rate back from the handle.
void CAvCharAnimation::Update(float dt) {
    m_hitPauseLeft = std::max(m_hitPauseLeft - dt, 0.0f);
    UpdateStanceLetters();
    ApplyRates(dt);
    DetectEnd(&m_full, dt);
    DetectEnd(&m_overlay, dt);
    if (m_overlayPending.HoldsAnimation()) {
        m_overlayPending.layer = OverlayLayer(m_overlayPending.channel, m_overlayPending.flags);
    } else if (m_overlay.HoldsAnimation()) {
        const uint32_t layer = OverlayLayer(m_overlay.channel, m_overlay.flags);
        // A whole-body overlay that becomes layered is played again, from its current position and
        // without a blend-in, because its handle runs on model layer 0. The other way round just
        // the stored layer changes.
        if (layer != m_overlay.layer && layer == 1)
            PlayOverlay(m_overlay.channel, m_overlay.token, m_overlay.length, 0.0f, 0.25f,
                        AV_PLAY_OWN_BLEND_IN | AV_PLAY_SYNC);
        else
            m_overlay.layer = layer;
    }
}

// The copies drop their handles, as Release gives those references back. Emptying the slots also
// stops PlayFullBody from taking the request for a repeat.
void CAvCharAnimation::Restart() {
    CAvCharAnimationSlot full = m_fullPending.HoldsAnimation() ? m_fullPending : m_full;
    const bool current = !m_fullPending.HoldsAnimation();
    CAvCharAnimationSlot overlay = m_overlayPending.HoldsAnimation() ? m_overlayPending : m_overlay;
    full.handle = nullptr;
    overlay.handle = nullptr;
    Release();
    if (full.HoldsAnimation())
        PlayFullBody(full.token, full.length, full.blendIn, full.blendOut, full.rotation,
                     (full.flags & ~(AV_SLOT_ENDED | AV_SLOT_START_FAILED)) | (current ? AV_PLAY_SYNC : 0));
    if (overlay.HoldsAnimation())
        PlayOverlay(overlay.channel, overlay.token, overlay.length, overlay.blendIn, overlay.blendOut,
                    overlay.flags & ~(AV_SLOT_ENDED | AV_SLOT_START_FAILED));
}

void CAvCharAnimation::UpdateStanceLetters() {
    int kind = 0;
    if (m_host->GetTransformationKind(&kind)) {
        m_stance[0] = (kind == 1 || kind == 2) ? 'h' : 'w';
        return;
    }
    if (!m_host->ShowsEquipment()) {
        m_stance[0] = m_stance[1] = 'u';
        return;
    }
    if (m_host->IsSpecialStance()) {
        m_stance[0] = m_stance[1] = 'u';
        return;
    }
    char l1 = 'u', l2 = 'u';
    if (!m_host->GetMainHandWield(&l1, &l2)) {
        l1 = l2 = 'u';
        if (m_host->OffHandHasWeapon())
            l1 = l2 = 'w';
    }
    // With the pair 'a', 'b' an alert character gets a, a, b, while a relaxed one with a composite
    // appearance gets u, a, u.
    if (m_host->HasCompositeAppearance() && !m_host->IsAlert()) {
        m_stance[0] = 'u';
        m_stance[2] = 'u';
        m_stance[1] = l1;
    } else {
        m_stance[0] = l1;
        m_stance[1] = l1;
        m_stance[2] = l2;
    }
}
