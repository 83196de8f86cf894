// The HUD's shared animation state.

#include "Vara/Ui/Services/AnimController/AcController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Engine/Agent/AgAgent.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/World/Hint/HintContext.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"

namespace Ui {

namespace {

// The springs' smoothing times by value number (0: none).
constexpr float AC_SMOOTH_TIMES[ANIM_VALUES] = {
    0,    0.1f, 0.1f, 0.25f, 0.25f, 0.5f, 0.3f, 0.1f, 0.1f, 0.1f,  // 0-9
    0.1f, 0,    0.3f, 0.1f,  0.3f,  0,    0,    0,    0.3f, 0.3f,  // 10-19
    0.3f, 0,    1.0f, 0.1f,  0.1f,  0.1f, 0.1f, 0.5f, 0.5f,        // 20-28
};

constexpr float AC_CAMERA_NEAR_RATIO = 0.85f;
// Negative because the fade grows as the camera comes nearer: it is 0 at 0.85 of the farthest zoom
// and full at 0.15.
constexpr float AC_CAMERA_FADE_SPAN = -0.70000005f;
constexpr float AC_NO_DIRECTION = 0.010000001f;
// A thousandth squared, since Advance compares it with a squared distance and so needs no root.
constexpr float AC_TRIM_EASE = 0.001f * 0.001f;
constexpr uint32_t AC_PROFESSION_FIVE = 5;

void AcAgentXy(const CAgent* agent, Coord2f* out) {
    float p[3] = {0, 0, 0};
    // Without an agent or a collider the position stays (0, 0).
    if (IAgentCollider* collider = agent ? agent->GetCollider() : nullptr)
        collider->GetPosition(p);
    *out = Coord2f{p[0], p[1]};
}

// The world camera's, by default.
bool AcWorldCameraDistance(float* distance, float* maximum) {
    CWvCameraManager* camera = CameraManager();
    if (!camera)
        return false;
    *distance = camera->GetDistance();
    *maximum = camera->GetCameraA()->m_zoomMax;
    return true;
}

bool AcWorldCameraFacing(Coord2f* facing) {
    CWvCameraManager* camera = CameraManager();
    if (!camera)
        return false;
    // Only the ground plane counts for the side a hit comes from. A camera looking straight down
    // leaves next to nothing here, which AcNormalise then refuses.
    const Coord3f f = camera->GetFacing();
    *facing = Coord2f{f.x, f.y};
    return true;
}

AnimControllerHooks AcDefaultHooks() {
    // Only the camera hooks are set here. The others keep what the struct gives them, so their
    // users test each one before calling it.
    AnimControllerHooks hooks;
    hooks.cameraDistance = AcWorldCameraDistance;
    hooks.cameraFacing = AcWorldCameraFacing;
    return hooks;
}
AnimControllerHooks s_acHooks = AcDefaultHooks();

bool AcNormalise(Coord2f* v) {
    const float length = std::sqrt(v->x * v->x + v->y * v->y);
    // Written as a negated test so that a NaN length is refused too; the vector is then left as it
    // was.
    if (!(length > 1e-6f))
        return false;
    v->x /= length;
    v->y /= length;
    return true;
}

}  // namespace

// The controller's ears on the instance and hint contexts of the thread,
// registered while it is bound; a context that goes first says so.
class AcController::CContextListeners final : private InstanceClient::IContextNotify,
                                                private HintClient::IHintContextNotify {
public:
    explicit CContextListeners(AcController* owner) : m_owner(owner) {
        // Either context may be missing at the bind; its pointer then stays null and the
        // destructor skips it.
        if ((m_instance = InstanceClientContext()))
            m_instance->AddListener(static_cast<InstanceClient::IContextNotify*>(this));
        if ((m_hints = HintClientContext()))
            m_hints->AddNotify(static_cast<HintClient::IHintContextNotify*>(this));
    }
    ~CContextListeners() {
        // Only from the contexts still in place.
        if (m_instance && m_instance == InstanceClientContext())
            m_instance->RemoveListener(static_cast<InstanceClient::IContextNotify*>(this));
        if (m_hints && m_hints == HintClientContext() &&
            m_hints->IsRegistered(static_cast<HintClient::IHintContextNotify*>(this)))
            m_hints->RemoveNotify(static_cast<HintClient::IHintContextNotify*>(this));
    }
    CContextListeners(const CContextListeners&) = delete;
    CContextListeners& operator=(const CContextListeners&) = delete;

private:
    void OnRemovalState(bool canLeave) override { m_owner->OnInstanceLeaveChanged(canLeave); }
    // Slots 0 and 1 are the two frames hints may force to show.
    void OnDisplaySlotChanged(uint32_t slot) override {
        // The event only names the slot, so the state is asked from the context. Slots past the
        // forced frames are ignored.
        if (m_hints && slot < UI_FORCE_SHOW_FOR_HINT_FRAMES)
            m_owner->OnHintForceShowChanged(slot, m_hints->IsDisplaySlot(slot));
    }
    void OnContextDestroyed() override {
        if (m_hints)
            m_hints->RemoveNotify(static_cast<HintClient::IHintContextNotify*>(this));
        // With the pointer cleared, neither the destructor nor a late slot event follows a context
        // that has gone.
        m_hints = nullptr;
    }

    AcController* m_owner;
    InstanceClient::CContext* m_instance = nullptr;
    HintClient::CContext* m_hints = nullptr;
};

// The bound character's core stats, heard from when they report (at the
// bind, or when the character's stats come later) until they go.
class AcController::CStatsListener final : private CharClient::ICoreStatsNotify {
public:
    explicit CStatsListener(AcController* owner) : m_owner(owner) {}
    ~CStatsListener() { Detach(); }
    CStatsListener(const CStatsListener&) = delete;
    CStatsListener& operator=(const CStatsListener&) = delete;

    void Attach(CharClient::CCharacter* character) {
        CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
        // The bind and OnCoreStatsReady can both bring the same stats; returning here keeps the
        // listener from being registered twice. A null character ends up detaching.
        if (stats == m_stats)
            return;
        Detach();
        if ((m_stats = stats))
            m_stats->RegisterNotify(this);
    }
    void Detach() {
        // The member is cleared before the call, so a Detach that comes in during the
        // unregistering finds nothing left to do.
        if (m_stats)
            std::exchange(m_stats, nullptr)->UnregisterNotify(this);
    }

private:
    void OnProfessionChanged(CharClient::CCharacter* character, uint32_t previous) override {
        m_owner->OnProfessionChanged(character, previous);
    }
    void OnCoreStatsUnreport(CharClient::CCharacter*) override { Detach(); }

    AcController* m_owner;
    CharClient::CCoreStats* m_stats = nullptr;
};

AcController::AcController() {
    // The numbers without a smoothing time (0, 11, 15 to 17 and 21) are the ones Advance does not
    // step. A new animated value needs both a time in the table and a Step call.
    for (uint32_t n = 0; n < ANIM_VALUES; ++n)
        m_values[n].smoothTime = AC_SMOOTH_TIMES[n];
    for (SpringTween& t : m_hidable)
        t.smoothTime = 0.1f;
    for (SpringTween& t : m_hintForceShow)
        t.smoothTime = 0.2f;
}

AcController::~AcController() { Unbind(); }

float AcController::GetValue(uint32_t number) const {
    // Value 11 is no spring: Advance moves it in a straight line and keeps it in m_dyeFade, so its
    // slot in m_values is not read.
    if (number == 11)
        return m_dyeFade;
    return number < ANIM_VALUES ? m_values[number].value : 0.0f;
}

float AcController::GetHidableFrameTween(uint32_t frameIndex) const {
    ASSERTMSG(frameIndex < UI_HIDABLE_FRAMES, "frameIndex < m_hidableFrameTweens.Count()");
    // The range is tested again so that a bad index reads as 0 where the assert lets execution go
    // on.
    return frameIndex < UI_HIDABLE_FRAMES ? m_hidable[frameIndex].value : 0.0f;
}

float AcController::GetHintForceShowTween(uint32_t frameIndex) const {
    ASSERTMSG(frameIndex < UI_FORCE_SHOW_FOR_HINT_FRAMES, "frameIndex < m_hintForceShowTweens.Count()");
    return frameIndex < UI_FORCE_SHOW_FOR_HINT_FRAMES ? m_hintForceShow[frameIndex].value : 0.0f;
}

bool AcController::IsInterfaceHidden() const {
    return (m_flags & FLAG_INTERFACE_HIDDEN) || (s_acHooks.mapHidesInterface && s_acHooks.mapHidesInterface());
}

// ---- setters ----

void AcController::SetFlag0(bool on) { m_flags = on ? m_flags | FLAG_0 : m_flags & ~FLAG_0; }

void AcController::SetOverlayHighlight(bool on, bool animate) {
    m_values[2].target = on ? 1.0f : 0.0f;
    // The snap skips the easing. OnOverlayHighlight is sent only from Advance, when a step there
    // moves the value.
    if (!animate)
        m_values[2].Snap();
}

void AcController::SetMeterHighlight(bool on, bool animate) {
    m_values[9].target = on ? 1.0f : 0.0f;
    if (!animate)
        m_values[9].Snap();
}

void AcController::SetInterfaceHidden(bool on) {
    // The effective state is compared, not the flag: while the map hook hides the interface,
    // switching the flag changes nothing the listeners could see and they are not called.
    const bool before = IsInterfaceHidden();
    m_flags = on ? m_flags | FLAG_INTERFACE_HIDDEN : m_flags & ~FLAG_INTERFACE_HIDDEN;
    const bool now = IsInterfaceHidden();
    if (now != before)
        m_notifier.Notify(&IAnimControllerNotify::OnInterfaceHiddenChanged, now);
}

// The flag and the listeners' call take effect at once, while the value only gets a new target and
// eases there in Advance. The state is not compared first, so setting the same state twice
// notifies twice.
void AcController::Button(uint32_t flag, uint32_t value, bool on, void (IAnimControllerNotify::*notify)(bool)) {
    m_flags = on ? m_flags | flag : m_flags & ~flag;
    m_values[value].target = on ? 1.0f : 0.0f;
    m_notifier.Notify(notify, on);
}

void AcController::SetHeroButton(bool on) { Button(FLAG_HERO_BUTTON, 14, on, &IAnimControllerNotify::OnHeroButton); }
void AcController::SetInventoryButton(bool on) {
    Button(FLAG_INVENTORY_BUTTON, 18, on, &IAnimControllerNotify::OnInventoryButton);
}
void AcController::SetGuildButton(bool on) { Button(FLAG_GUILD_BUTTON, 12, on, &IAnimControllerNotify::OnGuildButton); }
void AcController::SetFlag64(bool on) { Button(FLAG_64, 19, on, &IAnimControllerNotify::OnFlag64); }
void AcController::SetPartyPopup(bool on) { Button(FLAG_PARTY_POPUP, 20, on, &IAnimControllerNotify::OnPartyPopup); }
void AcController::SetFlag512(bool on) { Button(FLAG_512, 22, on, &IAnimControllerNotify::OnFlag512); }

// No notice of its own: the listeners hear of value 4 through OnChatFade once Advance moves it.
void AcController::SetChatInput(bool on) {
    m_flags = on ? m_flags | FLAG_CHAT_INPUT : m_flags & ~FLAG_CHAT_INPUT;
    m_values[4].target = on ? 1.0f : 0.0f;
}

void AcController::SetRewardWindow(bool on) {
    m_flags = on ? m_flags | FLAG_REWARD_WINDOW : m_flags & ~FLAG_REWARD_WINDOW;
    m_notifier.Notify(&IAnimControllerNotify::OnRewardWindow, on);
}

void AcController::SetHidableFrame(uint32_t frameIndex, bool hidden, bool animate) {
    // UI_HIDABLE_FRAMES itself is a valid index here and means all the frames, hence the test with
    // <= where the getter uses <.
    ASSERTMSG(frameIndex <= UI_HIDABLE_FRAMES, "frameIndex <= Content::UI_HIDABLE_FRAMES");
    if (frameIndex > UI_HIDABLE_FRAMES)
        return;
    const uint32_t first = frameIndex == UI_HIDABLE_FRAMES ? 0 : frameIndex;
    const uint32_t last = frameIndex == UI_HIDABLE_FRAMES ? UI_HIDABLE_FRAMES : frameIndex + 1;
    for (uint32_t i = first; i < last; ++i) {
        m_hidable[i].target = hidden ? 1.0f : 0.0f;
        if (!animate)
            m_hidable[i].Snap();
    }
    // An animated change is reported by Advance while the frames move. A snapped one leaves no
    // movement to detect, so it is told here, with the index as given, including the one for all
    // frames.
    if (!animate)
        m_notifier.Notify(&IAnimControllerNotify::OnHidableFrame, frameIndex);
}

void AcController::OnHintForceShowChanged(uint32_t index, bool forced) {
    if (index < UI_FORCE_SHOW_FOR_HINT_FRAMES)
        m_hintForceShow[index].target = forced ? 1.0f : 0.0f;
}

// ---- hits ----

void AcController::OnHit(CharClient::CCharacter* character, float amount, CAgent* source) {
    // A hit the previous character heard after a rebind, or any other's.
    if (!character || character != m_character || !(amount < 0))
        return;
    const CharClient::CHealth* health = character->GetHealth();
    const float maximum = health ? health->GetMaxHealth() : 0.0f;
    // Without a maximum the hit has no measure: nothing lights.
    const float s = maximum > 0 ? std::min(-amount / maximum, 1.0f) : 0.0f;
    // Without a source, without a camera facing, or with the source on the character's own spot,
    // the hit has no side and all four trims light equally.
    float weights[4] = {1, 1, 1, 1};
    Coord2f facing{0, 0};
    if (source && s_acHooks.cameraFacing && s_acHooks.cameraFacing(&facing) && AcNormalise(&facing)) {
        Coord2f at, from;
        AcAgentXy(character->GetAgent(), &at);
        AcAgentXy(source, &from);
        Coord2f toSource{from.x - at.x, from.y - at.y};
        if (AcNormalise(&toSource)) {
            const float d = toSource.x * facing.x + toSource.y * facing.y;
            // d is the part of the direction that lies ahead of the camera, c the part along the
            // facing turned by a quarter, (facing.y, -facing.x). Facing (0, 1) with the source at
            // offset (3, 4) gives d = 0.8 and c = 0.6, so the weights become 0, 0, 0.6 and 0.8.
            const float c = toSource.y * -facing.x + toSource.x * facing.y;
            if (d * d + c * c > AC_NO_DIRECTION) {
                weights[0] = std::max(-d, 0.0f);
                weights[1] = std::max(-c, 0.0f);
                weights[2] = std::max(c, 0.0f);
                weights[3] = std::max(d, 0.0f);
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        // A hit replaces what an earlier one left and does not add to it. With the weights 0.6 and
        // 0.8, a hit of 250 on a maximum of 1000 has s = 0.25 and stores 0.15 and 0.2. The
        // velocity is cleared so that the fade starts from rest.
        m_trim1.value[i] = weights[i] * s;
        m_trim1.velocity[i] = 0;
    }
}

// ---- the frame's advance ----

bool AcController::Step(float dt, std::initializer_list<uint32_t> values) {
    // One call steps a whole group and answers whether at least one of its values changed, so that
    // the caller can send a single notice for the group. No value is skipped once another has
    // moved.
    bool moved = false;
    for (uint32_t n : values) {
        const float before = m_values[n].value;
        m_values[n].Advance(dt);
        moved |= m_values[n].value != before;
    }
    return moved;
}

float AcController::CameraTarget() const {
    float distance = 0, maximum = 0;
    if (!s_acHooks.cameraDistance || !s_acHooks.cameraDistance(&distance, &maximum))
        return 0.0f;
    // A camera without a farthest zoom has no ratio: the HUD stays.
    if (!(maximum > 0))
        return 0.0f;
    // At half the farthest zoom this is (0.5 - 0.85) / -0.7 = 0.5. Beyond 0.85 the quotient is
    // negative and the clamp holds it at 0.
    const float value = std::clamp((distance / maximum - AC_CAMERA_NEAR_RATIO) / AC_CAMERA_FADE_SPAN, 0.0f, 1.0f);
    // The clamp lets a NaN through; only a NaN differs from itself, and it becomes 0 before it can
    // reach the spring.
    return value == value ? value : 0.0f;
}

// Runs group by group: set the targets that are polled, step, then notify if something moved.
// Listeners are called in between, so a value of a later group still has last frame's state when
// an earlier group's listener reads it.
void AcController::Advance(float dt, float dt2) {
    (void)dt2;
    // The chat's active fade follows the chat's state as it changes.
    if (s_acHooks.chatState)
        m_values[3].target = s_acHooks.chatState() ? 1.0f : 0.0f;
    if (Step(dt, {3, 4}))
        m_notifier.Notify(&IAnimControllerNotify::OnChatFade, m_values[3].value, m_values[4].value);
    if (Step(dt, {5}))
        m_notifier.Notify(&IAnimControllerNotify::OnCharacterFlagFade, m_values[5].value);

    const float dyeBefore = m_dyeFade;
    const bool dye = s_acHooks.dyeActive && s_acHooks.dyeActive();
    // A straight ramp of one unit per unit of dt: steps of 0.25 take four calls from 0 to 1, and
    // the same back.
    m_dyeFade = std::clamp(m_dyeFade + (dye ? dt : -dt), 0.0f, 1.0f);
    // A NaN would otherwise stay in the sum for good, so the fade jumps to the end it was heading
    // for.
    if (!(m_dyeFade == m_dyeFade))
        m_dyeFade = dye ? 1.0f : 0.0f;
    if (m_dyeFade != dyeBefore)
        m_notifier.Notify(&IAnimControllerNotify::OnDyeFade, m_dyeFade);

    // The trims: the hit's stage fades out; the shown stage follows it.
    float trimBefore[4];
    // Two springs in a chain: the first falls from the hit's strength to 0, and the second chases
    // the first one's new value. The shown trim therefore rises softly after a hit although the
    // first stage jumps.
    for (int i = 0; i < 4; ++i) {
        trimBefore[i] = m_trim2.value[i];
        SpringTween::Step(m_trim1.smoothTime, dt, 0.0f, &m_trim1.value[i], &m_trim1.velocity[i]);
        m_trim2.target[i] = m_trim1.value[i];
        SpringTween::Step(m_trim2.smoothTime, dt, m_trim2.target[i], &m_trim2.value[i], &m_trim2.velocity[i]);
    }
    // Stepped before the trims are settled because the camera fade and the trims share one notice,
    // OnCameraFade, further down.
    m_values[6].target = CameraTarget();
    const bool cameraMoved = Step(dt, {6});
    // Each stage lands once within a thousandth of where it goes: the hit's
    // stage would otherwise creep toward 0 for ever, and the listeners hear
    // of the trim every frame.
    for (Trim* trim : {&m_trim1, &m_trim2}) {
        float distance2 = 0;
        for (int i = 0; i < 4; ++i) {
            // The first stage has no use for its target array: it always heads for 0.
            const float goal = trim == &m_trim1 ? 0.0f : trim->target[i];
            distance2 += (trim->value[i] - goal) * (trim->value[i] - goal);
        }
        // The four distances are judged together: 0.0004 off on each side sums to 0.00000064 and
        // lands, 0.0006 on each sums to 0.00000144 and does not. A NaN fails its comparison with
        // itself and is landed too, which clears it.
        if (distance2 <= AC_TRIM_EASE || !(distance2 == distance2))
            for (int i = 0; i < 4; ++i) {
                trim->value[i] = trim == &m_trim1 ? 0.0f : trim->target[i];
                trim->velocity[i] = 0;
                // When the first stage lands on 0, the second must aim at that 0 in the same
                // frame. The loop takes the first stage first, so the second is then measured
                // against the new target.
                m_trim2.target[i] = m_trim1.value[i];
            }
    }
    bool trimMoved = false;
    for (int i = 0; i < 4; ++i)
        trimMoved |= m_trim2.value[i] != trimBefore[i];
    if (cameraMoved || trimMoved)
        m_notifier.Notify(&IAnimControllerNotify::OnCameraFade, m_values[6].value,
                          static_cast<const float*>(m_trim2.value));

    if (Step(dt, {7, 13, 26}))
        m_notifier.Notify(&IAnimControllerNotify::OnCharacterStateFades, m_values[7].value, m_values[13].value,
                          m_values[26].value);
    if (Step(dt, {1}))
        m_notifier.Notify(&IAnimControllerNotify::OnCombatPulse, m_values[1].value);
    if (Step(dt, {10, 8, 25}))
        m_notifier.Notify(&IAnimControllerNotify::OnCharacterEventFades, m_values[10].value, m_values[8].value,
                          m_values[25].value);
    // The movement of these values is not announced; Button told the listeners when the state was
    // switched, and the eased value is read through GetValue.
    Step(dt, {12, 20, 22, 14});

    // All frames are stepped before a listener is called, so the listeners find each tween at this
    // frame's value.
    bool moved[UI_HIDABLE_FRAMES];
    uint32_t count = 0;
    for (uint32_t i = 0; i < UI_HIDABLE_FRAMES; ++i) {
        const float before = m_hidable[i].value;
        m_hidable[i].Advance(dt);
        moved[i] = m_hidable[i].value != before;
        count += moved[i];
    }
    // When all the frames moved, one call with the index for all replaces the single ones.
    if (count == UI_HIDABLE_FRAMES)
        m_notifier.Notify(&IAnimControllerNotify::OnHidableFrame, UI_HIDABLE_FRAMES);
    else
        for (uint32_t i = 0; i < UI_HIDABLE_FRAMES; ++i)
            if (moved[i])
                m_notifier.Notify(&IAnimControllerNotify::OnHidableFrame, i);

    bool forced[UI_FORCE_SHOW_FOR_HINT_FRAMES];
    for (uint32_t i = 0; i < UI_FORCE_SHOW_FOR_HINT_FRAMES; ++i) {
        const float before = m_hintForceShow[i].value;
        m_hintForceShow[i].Advance(dt);
        forced[i] = m_hintForceShow[i].value != before;
    }
    // Indexes 0 and 1 are written out, which holds only while UI_FORCE_SHOW_FOR_HINT_FRAMES is 2;
    // a change of that constant needs this test changed as well.
    if (forced[0] && forced[1])
        m_notifier.Notify(&IAnimControllerNotify::OnHintForceShow, UI_FORCE_SHOW_FOR_HINT_FRAMES);
    else
        for (uint32_t i = 0; i < UI_FORCE_SHOW_FOR_HINT_FRAMES; ++i)
            if (forced[i])
                m_notifier.Notify(&IAnimControllerNotify::OnHintForceShow, i);

    Step(dt, {18, 19});
    if (Step(dt, {27}))
        m_notifier.Notify(&IAnimControllerNotify::OnCharacterModeTwo, m_values[27].value);
    if (Step(dt, {28}))
        m_notifier.Notify(&IAnimControllerNotify::OnCharacterModeActive, m_values[28].value);
    if (Step(dt, {24}))
        m_notifier.Notify(&IAnimControllerNotify::OnPlayerFade, m_values[24].value);
    if (Step(dt, {23}))
        m_notifier.Notify(&IAnimControllerNotify::OnPlayerMembershipFade, m_values[23].value);
    if (Step(dt, {2}))
        m_notifier.Notify(&IAnimControllerNotify::OnOverlayHighlight, m_values[2].value);
    if (Step(dt, {9}))
        m_notifier.Notify(&IAnimControllerNotify::OnMeterHighlight, m_values[9].value);
}

// ---- binding ----

void AcController::Register(IAnimControllerNotify* notify) {
    // A second registration of the same listener is ignored, so one Unregister is enough.
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void AcController::Unregister(IAnimControllerNotify* notify) { m_notifier.Remove(notify); }

void AcController::Bind() {
    if (m_bound)
        return;
    CharClient::CContext* context = CharClientContext();
    // Without a character context nothing is marked bound, so Bind can be called again later.
    if (!context)
        return;
    m_bound = true;
    context->AddNotify(this);
    m_contexts = MemNew<CContextListeners>(MemCategoryGetUI(), this);
    // Made before BindCharacter, which attaches it to the character's stats; the other way round
    // the stats of the first character would not be heard.
    m_stats = MemNew<CStatsListener>(MemCategoryGetUI(), this);
    BindCharacter();
    BindPlayer();
    SetInterfaceHidden(false);
    // Value 5 is set to rest here because BindCharacter does not touch it.
    m_values[5].target = 0;
    m_values[5].Snap();
}

// Only the two chat values are put in place at once; the bindings and the other values stay as
// they are.
void AcController::Reset() {
    m_values[3].target = s_acHooks.chatState && s_acHooks.chatState() ? 1.0f : 0.0f;
    m_values[3].Snap();
    m_values[4].target = 0;
    m_values[4].Snap();
}

void AcController::Unbind() {
    if (!m_bound)
        return;
    // The character goes first: UnbindCharacter detaches the stats listener, which is deleted
    // further down.
    UnbindCharacter();
    UnbindPlayer();
    MemDelete(m_contexts);
    m_contexts = nullptr;
    MemDelete(m_stats);
    m_stats = nullptr;
    // The character context may already be gone, and then there is nothing to leave.
    if (CharClient::CContext* context = CharClientContext())
        context->RemoveNotify(this);
    m_bound = false;
}

void AcController::BindCharacter() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
    // The same character again keeps its running fades: nothing is snapped and no one is notified.
    // This also covers no character following no character.
    if (character == m_character)
        return;
    UnbindCharacter();
    m_character = character;
    if (m_character) {
        m_character->AddNotify(this);
        m_character->GetCombatant()->AddCombatantNotify(this);
    }
    // The previous character's fades must not run on under the new one. Value 6 gets its target
    // from the camera again in the next Advance and eases in from 0.
    for (uint32_t n : {1u, 7u, 13u, 26u, 6u}) {
        m_values[n].target = 0;
        m_values[n].Snap();
    }
    for (Trim* trim : {&m_trim1, &m_trim2})
        for (int i = 0; i < 4; ++i)
            trim->value[i] = trim->target[i] = trim->velocity[i] = 0;
    // The frames are shown again without an OnHidableFrame call; OnBindingChanged at the end is
    // the listeners' cue.
    for (SpringTween& t : m_hidable) {
        t.target = 0;
        t.Snap();
    }
    // Down or dead characters start with their state shown.
    const bool down = m_character && (m_character->IsDowned() || m_character->IsDead());
    m_values[7].target = down && m_character->IsDowned() ? 1.0f : 0.0f;
    m_values[13].target = down && m_character->IsDead() ? 1.0f : 0.0f;
    m_values[7].Snap();
    m_values[13].Snap();
    // Value 10 rests at 1 and drops while the character's agent runs a
    // sequence; value 8 stands while its agent is revealed.
    m_values[10].target = m_character && m_character->IsSequenceRunning() ? 0.0f : 1.0f;
    m_values[10].Snap();
    const CAgent* agent = m_character ? m_character->GetAgent() : nullptr;
    m_values[8].target = agent && agent->TestFlags(AGENT_FLAG_REVEALED) ? 1.0f : 0.0f;
    m_values[8].Snap();
    // LocaleTargets sets targets only. The snaps after it put a character bound in water in that
    // state at once, while OnLocaleChanged lets the same values ease.
    LocaleTargets();
    m_values[27].Snap();
    m_values[28].Snap();
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    // A character whose stats have not reported yet starts at 0.
    m_values[25].target = stats && stats->GetProfession() == AC_PROFESSION_FIVE ? 1.0f : 0.0f;
    m_values[25].Snap();
    if (m_stats)
        m_stats->Attach(m_character);
    // Sent last, so that listeners reading the values find those of the new character already in
    // place.
    m_notifier.Notify(&IAnimControllerNotify::OnBindingChanged);
}

void AcController::UnbindCharacter() {
    // Detached before the test below, so that it happens even when no character is bound.
    if (m_stats)
        m_stats->Detach();
    if (!m_character)
        return;
    // The combatant is reached through the character, so this has to come before m_character is
    // cleared.
    m_character->GetCombatant()->RemoveCombatantNotify(this);
    m_character->RemoveNotify(this);
    m_character = nullptr;
}

void AcController::BindPlayer() {
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
    if (player == m_player)
        return;
    UnbindPlayer();
    m_player = player;
    if (m_player)
        m_player->AddNotify(this);
    // Snapped to the player's present state; OnLocationSet and OnLocationCleared ease it from then
    // on.
    m_values[24].target = m_player && m_player->HasLocation() ? 1.0f : 0.0f;
    m_values[24].Snap();
    m_values[23].target = 0;
    m_values[23].Snap();
    m_notifier.Notify(&IAnimControllerNotify::OnBindingChanged);
}

void AcController::UnbindPlayer() {
    if (!m_player)
        return;
    m_player->RemoveNotify(this);
    m_player = nullptr;
}

// The argument is not used: BindCharacter asks the context for the controlled character, as the
// first bind does.
void AcController::OnControlledCharacterChanged(CharClient::CCharacter*) { BindCharacter(); }
void AcController::OnControlledPlayerChanged(CharClient::CPlayer*) { BindPlayer(); }

void AcController::OnCharacterRemoved(CharClient::CCharacter* character) {
    if (character && character == m_character) {
        // Nothing new is bound here and the values stay as they were; they are set again when
        // BindCharacter finds another character.
        UnbindCharacter();
        m_notifier.Notify(&IAnimControllerNotify::OnBindingChanged);
    }
}

// If the removal was heard first, m_character is already null and this second call does nothing.
void AcController::OnCharacterDestroyed(CharClient::CCharacter* character) { OnCharacterRemoved(character); }

void AcController::OnCoreStatsReady(CharClient::CCharacter* character) {
    // For a character bound before its stats existed: BindCharacter then had none to attach to.
    if (m_stats && character && character == m_character)
        m_stats->Attach(character);
}

// Value 25 follows whether the character plays profession 5: leaving it
// drops the value, taking it raises it.
void AcController::OnProfessionChanged(CharClient::CCharacter* character, uint32_t previous) {
    if (!character || character != m_character)
        return;
    const CharClient::CCoreStats* stats = character->GetCoreStats();
    // Going from 5 to 2 meets only this test and drops the value; going from 2 to 5 meets only the
    // next one. The test of the present profession comes second, so it wins if both hold.
    if (previous == AC_PROFESSION_FIVE)
        m_values[25].target = 0;
    if (stats && stats->GetProfession() == AC_PROFESSION_FIVE)
        m_values[25].target = 1;
}

void AcController::OnPlayerDeleted(CharClient::CPlayer* player) {
    if (player && player == m_player) {
        UnbindPlayer();
        m_notifier.Notify(&IAnimControllerNotify::OnBindingChanged);
    }
}

// Damage of 250 goes on as -250. An amount of 0 or less does not come out negative, and OnHit
// ignores it.
void AcController::OnCharacterEvent14(CharClient::CCharacter* character, float a, float, const void*, int32_t,
                                      int32_t, CAgent* source, uint8_t, uint16_t) {
    // The combat event carries the damage as a positive amount (the combat
    // tracker records it negated): a hit is its negative.
    OnHit(character, -a, source);
}

void AcController::OnDowned(CharClient::CCharacter* character, uint32_t) {
    // Null or another character leaves the values alone, here and in the handlers that follow.
    // Only the target is set; Advance does the easing and the notifying.
    if (character && character == m_character)
        m_values[7].target = 1;
}

void AcController::OnDied(CharClient::CCharacter* character, uint32_t) {
    if (character && character == m_character) {
        // Death takes over from the downed state: value 7 falls while value 13 rises, so the two
        // cross over.
        m_values[7].target = 0;
        m_values[13].target = 1;
    }
}

void AcController::OnRevived(CharClient::CCharacter* character, uint32_t, uint8_t) {
    if (character && character == m_character)
        m_values[7].target = m_values[13].target = 0;
}

// The character's state 0x20 (the locked state of combat) fades value 5.
void AcController::OnState20Changed(CharClient::CCharacter* character, bool on) {
    if (character && character == m_character)
        m_values[5].target = on ? 1.0f : 0.0f;
}

void AcController::OnCharacterEvent135(CharClient::CCharacter* character) {
    // This event and OnCharacterEvent136 keep value 8 up to date after the bind, which took it
    // from the agent's revealed flag.
    if (character && character == m_character)
        m_values[8].target = 0;
}

void AcController::OnCharacterEvent136(CharClient::CCharacter* character) {
    if (character && character == m_character)
        m_values[8].target = 1;
}

void AcController::OnAgentState61(CharClient::CCharacter* character, bool started, uint32_t, const uint8_t*) {
    // Inverted: the value rests at 1 and goes to 0 while the sequence runs, the same sense as in
    // BindCharacter.
    if (character && character == m_character)
        m_values[10].target = started ? 0.0f : 1.0f;
}

// Value 28 stands while the character is in water, value 27 in the second
// in-water locale.
void AcController::LocaleTargets() {
    // No character counts as on land, which sends both values to 0.
    const uint32_t locale = m_character ? m_character->GetLocale() : ::CHAR_LOCALE_LAND;
    m_values[27].target = locale == ::CHAR_LOCALE_WATER_OTHER ? 1.0f : 0.0f;
    // Every locale other than land counts, so the second water locale raises value 28 together
    // with value 27.
    m_values[28].target = locale != ::CHAR_LOCALE_LAND ? 1.0f : 0.0f;
}

void AcController::OnLocaleChanged(CharClient::CCharacter* character, uint32_t) {
    if (character && character == m_character)
        LocaleTargets();
}

void AcController::OnLocationSet(CharClient::CPlayer* player) {
    if (player && player == m_player)
        m_values[24].target = 1;
}

void AcController::OnLocationCleared(CharClient::CPlayer* player) {
    if (player && player == m_player)
        m_values[24].target = 0;
}

bool AcController::IsBoundCombatant(const CombatClient::ICombatant* combatant) const {
    // Both sides are tested for null first, so a null combatant does not pass for the bound one.
    return combatant && m_character && combatant == m_character->GetCombatant();
}

// A buff coming on pulses value 1; one going lets it fall.
void AcController::OnBuffActivated(CombatClient::ICombatant* combatant, const CombatClient::BuffData&) {
    // The target stays at 1 until a removal is heard. Buffs are not counted: the latest event
    // decides, so one removal lowers the value even if others are still active.
    if (IsBoundCombatant(combatant))
        m_values[1].target = 1;
}

void AcController::OnBuffRemoved(CombatClient::ICombatant* combatant, const CombatClient::BuffData&) {
    if (IsBoundCombatant(combatant))
        m_values[1].target = 0;
}

void AcController::OnCombatantDestroyed(CombatClient::ICombatant* combatant) {
    if (IsBoundCombatant(combatant)) {
        // The whole character is let go, not just its combatant, so its later events fail the
        // handlers' tests against m_character.
        UnbindCharacter();
        m_notifier.Notify(&IAnimControllerNotify::OnBindingChanged);
    }
}

AcController* AnimControllerGet() {
    // Built at the first call and kept until the program ends; Bind is a separate step.
    static AcController s_controller;
    return &s_controller;
}

// Replaces the whole set. A hook left empty in the argument is switched off, the camera ones
// included; to change just one, start from AnimControllerGetHooks.
void AnimControllerSetHooks(const AnimControllerHooks& hooks) { s_acHooks = hooks; }
void AnimControllerResetHooks() { s_acHooks = AcDefaultHooks(); }
const AnimControllerHooks& AnimControllerGetHooks() { return s_acHooks; }

}  // namespace Ui
