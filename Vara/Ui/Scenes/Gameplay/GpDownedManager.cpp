// The downed-state part: condition bits, the state table and the widgets and
// tints of each change.

#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"

#include <initializer_list>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Frame/FrameContent.h"

namespace {

// Turns notices about one watched character into a state, and changes of state into widgets, a
// tint and a timer. Notify edits condition bits in m_bits; Reevaluate takes the lowest set bit as
// the wanted state, and Transition applies the step from m_state. SetCharacter is the reset: it
// drops the old character's widgets, timer and bits, then reads the new one's conditions. Create
// has to run first, since the child codes, the timer id and the scene frame come from its ranges.
constexpr uint32_t TIMERS = 1;
// How long the delay timer leaves the going-downed bit set before OnTimer clears it and the downed
// state can follow.
constexpr float GOING_DOWNED_SECONDS = 2.0f;

// Placement of each child: centred horizontally, offset from the bottom.
struct ChildPlace {
    float dx, dy;
};
constexpr ChildPlace PLACES[GP_DOWNED_CHILDREN] = {{0, 90}, {0, 160}, {0, 160}, {0, 100}, {0, 0}, {0, 95}, {225, 93}};

constexpr uint32_t Bit(uint32_t state) { return 1u << state; }

}  // namespace

CGpDownedManager::~CGpDownedManager() { Destroy(); }

// Gives 0 once the scene frame is gone, so callers can treat a lost scene like a child that was
// not created.
uint32_t CGpDownedManager::GetChild(uint32_t child) const {
    return m_sceneFrameId && FrameIsValid(m_sceneFrameId) ? FrameGetChild(m_sceneFrameId, m_childCodeFirst + child) : 0;
}

void CGpDownedManager::Create(const GpFrameRanges& ranges) {
    ASSERT(ranges.sceneFrameId);
    ASSERTMSG(GP_DOWNED_CHILDREN < ranges.childCodeTerm - ranges.childCodeFirst,
              "CHILDREN < childCodeTerm - childCodeFirst");
    ASSERTMSG(GP_DOWNED_CHILDREN < ranges.layerTerm - ranges.layerFirst, "CHILDREN < layerTerm - layerFirst");
    ASSERTMSG(TIMERS < ranges.timerTerm - ranges.timerFirst, "TIMERS < timerTerm - timerFirst");
    m_sceneFrameId = ranges.sceneFrameId;
    m_childCodeFirst = ranges.childCodeFirst;
    m_layerFirst = ranges.layerFirst;
    m_timerFirst = ranges.timerFirst;
    m_registered = true;
    // SetCharacter wipes m_bits when the character changes, so the spectate bit has to be added
    // after it.
    SetCharacter(ResolveCharacter());
    UpdateSpectate();
}

void CGpDownedManager::Destroy() {
    if (!m_registered)
        return;
    m_registered = false;
    // Needs the scene frame id for the widgets and the timer, so the id is cleared last. With no
    // character set it returns early, which is why the tint is also stopped below.
    SetCharacter(0);
    if (!m_env->PlayerKeepsTint())
        m_env->TintStop(0.0f);
    m_sceneFrameId = 0;
}

bool CGpDownedManager::IsOurs(uint32_t character) const {
    return DATA_CHECK_OK(character && character == m_character, "downed: notice for character %u, watching %u",
                         character, m_character);
}

void CGpDownedManager::Notify(const GpPartNotice& notice) {
    if (!m_registered)
        return;
    const auto character = static_cast<uint32_t>(notice.a);
    switch (notice.kind) {
    case GP_DOWNED_NOTICE_CONTROLLED_CHANGED:
        SetCharacter(ResolveCharacter());
        return;
    case GP_DOWNED_NOTICE_SPECTATE_CHANGED:
        UpdateSpectate();
        return;
    case GP_DOWNED_NOTICE_PLAYER_CHANGED:
        UpdateSpectate();
        SetCharacter(ResolveCharacter());
        return;
    case GP_DOWNED_NOTICE_DEFEATED:
        if (!IsOurs(character))
            return;
        m_bits |= Bit(GP_DOWNED_DEFEATED);
        // Alive is a lower bit than defeated and wins in Reevaluate: both together are 0x30 and
        // give state 4, defeated alone is 0x20 and gives 5.
        if (m_env->PlayerState() != 3)
            m_bits |= Bit(GP_DOWNED_ALIVE);
        else
            m_bits &= ~Bit(GP_DOWNED_ALIVE);
        m_bits &= ~(Bit(GP_DOWNED_GOING_DOWNED) | Bit(GP_DOWNED_DOWNED));
        break;
    case GP_DOWNED_NOTICE_GOING_AWAY:
        if (!IsOurs(character))
            return;
        // Only the watch and the id are dropped. The state is not evaluated again, and later
        // notices for this character fail IsOurs.
        m_env->Watch(m_character, false);
        m_character = 0;
        return;
    case GP_DOWNED_NOTICE_DOWNED:
        if (!IsOurs(character))
            return;
        // Both bits are set so that the lower one, going downed, is the state during the delay.
        // When the timer clears it, the downed bit is already there to take over.
        m_bits |= Bit(GP_DOWNED_GOING_DOWNED) | Bit(GP_DOWNED_DOWNED);
        m_bits &= ~(Bit(GP_DOWNED_ALIVE) | Bit(GP_DOWNED_DEFEATED));
        break;
    case GP_DOWNED_NOTICE_PROFESSION:
        if (!IsOurs(character))
            return;
        if (m_env->CharProfessionState(character) == 5)
            m_bits |= Bit(GP_DOWNED_PROFESSION);
        else
            m_bits &= ~Bit(GP_DOWNED_PROFESSION);
        break;
    case GP_DOWNED_NOTICE_REVIVED:
        if (!IsOurs(character))
            return;
        if (notice.b == 1)
            Show(GP_DOWNED_CHILD_RALLY_BANNER, false);
        m_bits |= Bit(GP_DOWNED_ALIVE);
        m_bits &= ~(Bit(GP_DOWNED_GOING_DOWNED) | Bit(GP_DOWNED_DOWNED) | Bit(GP_DOWNED_DEFEATED));
        break;
    case GP_DOWNED_NOTICE_TIMER:
        OnTimer(character);
        return;
    case GP_DOWNED_NOTICE_ARRANGE:
        if (notice.record)
            Arrange(*static_cast<const Rect2f*>(notice.record));
        return;
    default:
        return;
    }
    Reevaluate();
}

// Spectating without a target character falls back to the player's own.
uint32_t CGpDownedManager::ResolveCharacter() {
    if (!m_env->HasControlledPlayer())
        return 0;
    if (m_env->PlayerSpectating()) {
        if (const uint32_t target = m_env->SpectateTargetCharacter())
            return target;
    }
    return m_env->PlayerCharacter();
}

void CGpDownedManager::SetCharacter(uint32_t character) {
    if (character == m_character)
        return;
    if (m_character)
        m_env->Watch(m_character, false);
    m_character = character;
    if (character)
        m_env->Watch(character, true);
    // These are destroyed at once, not faded, so the old character's widgets don't linger beside
    // the new one's.
    for (const uint32_t child : {0u, 1u, 2u, 3u, 5u})
        Kill(child);
    KillTimer();
    TintOffAtOnce();
    // Starting from none makes Reevaluate play a full entry for the new character, even if its
    // state equals the old one's.
    m_state = GP_DOWNED_NONE;
    m_bits = 0;
    if (!character)
        return;
    if (m_env->CharProfessionState(character) == 5)
        m_bits |= Bit(GP_DOWNED_PROFESSION);
    // The going-downed bit is not set here, so a character found already downed goes straight to
    // state 3 without the delay.
    if (m_env->CharDowned(character))
        m_bits |= Bit(GP_DOWNED_DOWNED);
    if (m_env->CharDefeated(character))
        m_bits |= Bit(GP_DOWNED_DEFEATED);
    if (m_env->CharAlive(character))
        m_bits |= Bit(GP_DOWNED_ALIVE);
    Reevaluate();
}

void CGpDownedManager::UpdateSpectate() {
    if (m_env->HasControlledPlayer()) {
        const bool target = m_env->HasSpectateTarget();
        const bool camera = m_env->HasSpectateCamera();
        // The server sets both; neither meaning wins, so the bit stays.
        if (!DATA_CHECK_OK(!(target && camera), "downed: spectate target and camera both set"))
            return;
        if (camera)
            m_bits |= Bit(GP_DOWNED_SPECTATE_CAMERA);
        else
            m_bits &= ~Bit(GP_DOWNED_SPECTATE_CAMERA);
    }
    Reevaluate();
}

bool CGpDownedManager::OnTimer(uint32_t timerId) {
    if (!m_registered || timerId != m_timerFirst)
        return false;
    // The timer id is this part's own in either case, so a firing in the wrong state still counts
    // as handled but changes nothing.
    if (!DATA_CHECK_OK(m_state == GP_DOWNED_GOING_DOWNED, "downed: delay timer fired in state %u", m_state))
        return true;
    m_bits &= ~Bit(GP_DOWNED_GOING_DOWNED);
    Reevaluate();
    return true;
}

void CGpDownedManager::Reevaluate() {
    const uint32_t bits = m_bits & 0x3Fu;
    // __builtin_ctz is undefined for 0, so with no condition bit set the current state stays.
    if (!bits)
        return;
    // The number of trailing zeros is the state, so a lower state number has priority. Downed with
    // going downed is 0x0C and gives 2; downed alone is 0x08 and gives 3.
    const auto target = static_cast<uint32_t>(__builtin_ctz(bits));
    if (target != m_state)
        Transition(m_state, target);
}

void CGpDownedManager::Transition(uint32_t from, uint32_t to) {
    bool valid = true;
    // Packs both states into one number, from times 8 plus to: 2 to 5 is 21. States stay below 8,
    // so no two pairs share a value.
    switch (from * 8 + to) {
    // from none
    case 6 * 8 + 0:
    case 6 * 8 + 4:
        break;
    case 6 * 8 + 1:
        TintOn(1);
        break;
    case 6 * 8 + 3:
    case 0 * 8 + 2:
    case 0 * 8 + 3:
    case 4 * 8 + 3:
        TintOn(0);
        Show(GP_DOWNED_CHILD_HEALTH, true);
        Show(GP_DOWNED_CHILD_SKILLBAR, true);
        ShowDefeat();
        break;
    case 6 * 8 + 5:
    case 0 * 8 + 5:
        TintOn(2);
        Show(GP_DOWNED_CHILD_HEALTH, true);
        ShowRally(true);
        ShowDefeat();
        break;
    // from spectate camera
    case 0 * 8 + 1:
    case 3 * 8 + 1:
    case 4 * 8 + 1:
        TintOn(1);
        break;
    case 0 * 8 + 4:
    case 4 * 8 + 0:
        break;
    // from profession
    case 1 * 8 + 0:
    case 1 * 8 + 4:
        TintOff();
        break;
    case 1 * 8 + 2:
    case 4 * 8 + 2:
        TintOn(0);
        Show(GP_DOWNED_CHILD_OVERLAY, true);
        // If nothing else ends this state first, OnTimer does so two seconds later. Steps that
        // leave it earlier kill the timer, or it would fire in the wrong state.
        StartTimer();
        break;
    case 1 * 8 + 5:
    case 4 * 8 + 5:
        TintOn(2);
        Show(GP_DOWNED_CHILD_HEALTH, false);
        ShowRally(false);
        ShowDefeat();
        break;
    // from going downed
    case 2 * 8 + 0:
        KillTimer();
        TintOff();
        Kill(GP_DOWNED_CHILD_OVERLAY);
        // Health and skill bar can already be up in this state, because the step from 0 to 2 shows
        // them.
        Kill(GP_DOWNED_CHILD_HEALTH);
        Kill(GP_DOWNED_CHILD_SKILLBAR);
        Hide(GP_DOWNED_CHILD_DEFEAT);
        break;
    case 2 * 8 + 1:
        KillTimer();
        Hide(GP_DOWNED_CHILD_OVERLAY);
        TintOn(1);
        break;
    case 2 * 8 + 3:
        // Tint 0 was requested on the way into state 2 and carries over, so this step makes no
        // tint call.
        Show(GP_DOWNED_CHILD_HEALTH, false);
        Show(GP_DOWNED_CHILD_SKILLBAR, false);
        ShowDefeat();
        break;
    case 2 * 8 + 4:
        TintOff();
        KillTimer();
        Hide(GP_DOWNED_CHILD_OVERLAY);
        Hide(GP_DOWNED_CHILD_DEFEAT);
        break;
    case 2 * 8 + 5:
        TintOn(2);
        KillTimer();
        Hide(GP_DOWNED_CHILD_OVERLAY);
        Show(GP_DOWNED_CHILD_HEALTH, false);
        ShowRally(false);
        ShowDefeat();
        break;
    // from downed
    case 3 * 8 + 0:
        TintOff();
        Kill(GP_DOWNED_CHILD_HEALTH);
        Kill(GP_DOWNED_CHILD_SKILLBAR);
        Hide(GP_DOWNED_CHILD_DEFEAT);
        break;
    case 3 * 8 + 4:
        TintOff();
        Hide(GP_DOWNED_CHILD_HEALTH);
        Hide(GP_DOWNED_CHILD_SKILLBAR);
        Hide(GP_DOWNED_CHILD_DEFEAT);
        break;
    case 3 * 8 + 5:
        TintOn(2);
        Hide(GP_DOWNED_CHILD_SKILLBAR);
        ShowRally(false);
        ShowDefeat();
        break;
    // from defeated
    case 5 * 8 + 0:
        TintOff();
        Kill(GP_DOWNED_CHILD_HEALTH);
        Kill(GP_DOWNED_CHILD_RALLY);
        Hide(GP_DOWNED_CHILD_DEFEAT);
        break;
    case 5 * 8 + 4:
        TintOff();
        Hide(GP_DOWNED_CHILD_HEALTH);
        Hide(GP_DOWNED_CHILD_RALLY);
        Hide(GP_DOWNED_CHILD_DEFEAT);
        break;
    default:
        // 6 -> 2, 1 -> 3, 3 -> 2, 5 -> 1..3: the server's order of events
        // skipped a state; the widgets of the current one stay.
        valid = false;
        break;
    }
    // A refused step leaves m_state as it was, so the next Reevaluate starts from there again.
    if (!DATA_CHECK_OK(valid, "Invalid state transition: %d -> %d", from, to))
        return;
    m_state = to;
}

void CGpDownedManager::Show(uint32_t child, bool immediate) {
    // A child code stands for one frame, so an existing child gets a message in place of a second
    // create.
    if (const uint32_t frame = GetChild(child)) {
        FrameSendMsg(frame, FRAME_MSG_EX, nullptr, nullptr);
        return;
    }
    const FrameProc proc = m_env->ChildProc(child);
    if (!proc)
        return;
    uint32_t styles = 16;
    if (child == GP_DOWNED_CHILD_OVERLAY && m_character && m_env->CharOverlayStyle(m_character))
        styles |= immediate ? 0xC00u : 0x800u;
    const bool characterParam = child != GP_DOWNED_CHILD_RALLY && child != GP_DOWNED_CHILD_RALLY_BANNER;
    const uint32_t frame = FrameCreate(m_sceneFrameId, styles, m_childCodeFirst + child, proc,
                                       characterParam ? &m_character : nullptr);
    if (!frame || immediate)
        return;
    FrameTweenOpacity(frame, 0.0f, 1.0f, 0.5f, 0);
}

// Fades the child but does not destroy it, so GetChild still finds its frame; Kill is what removes
// it.
void CGpDownedManager::Hide(uint32_t child) {
    if (const uint32_t frame = GetChild(child))
        FrameTweenOpacity(frame, 1.0f, 0.0f, child == GP_DOWNED_CHILD_OVERLAY ? 0.25f : 0.5f, 0);
}

void CGpDownedManager::Kill(uint32_t child) { FrameDestroyIfValid(GetChild(child)); }

void CGpDownedManager::ShowRally(bool immediate) {
    if (m_env->PlayerSpectating() || m_env->InstanceBlocksRally() || m_env->MissionBlocksRally())
        return;
    if (m_env->MapMode() == GP_MAP_OTHER && m_env->PvpGameBlocksRally())
        return;
    Show(GP_DOWNED_CHILD_RALLY, immediate);
}

void CGpDownedManager::ShowDefeat() {
    // An existing defeat widget is left alone, so transitions can call this repeatedly without
    // starting its fade again.
    if (GetChild(GP_DOWNED_CHILD_DEFEAT) || !m_character || !m_env->HasControlledPlayer())
        return;
    if (m_env->MapMode() != GP_MAP_DEFAULT || m_env->MapIsWvw())
        return;
    Show(GP_DOWNED_CHILD_DEFEAT, false);
}

void CGpDownedManager::TintOn(uint32_t which) {
    // The order is B, C, A, so 0 gives B, 1 gives C and 2 gives A. The index is not checked;
    // callers pass 0 to 2. Tint 2 starts even for a player who keeps the tint.
    static constexpr const GpDownedTint* TINTS[] = {&GP_DOWNED_TINT_B, &GP_DOWNED_TINT_C, &GP_DOWNED_TINT_A};
    if (which != 2 && m_env->PlayerKeepsTint())
        return;
    float fadeIn = GP_DOWNED_TINT_FADE_IN;
    if (!m_env->ConfigNumber(GP_DOWNED_FADE_IN_GUID, &fadeIn))
        fadeIn = GP_DOWNED_TINT_FADE_IN;
    const GpDownedTint& tint = *TINTS[which];
    m_env->TintStart(tint.colour, tint.p0, tint.p1, tint.p2, fadeIn);
}

void CGpDownedManager::TintOff() {
    if (m_env->PlayerKeepsTint())
        return;
    float fadeOut = GP_DOWNED_TINT_FADE_OUT;
    if (!m_env->ConfigNumber(GP_DOWNED_FADE_OUT_GUID, &fadeOut))
        fadeOut = GP_DOWNED_TINT_FADE_OUT;
    m_env->TintStop(fadeOut);
}

void CGpDownedManager::TintOffAtOnce() {
    if (!m_env->PlayerKeepsTint())
        m_env->TintStop(0.0f);
}

void CGpDownedManager::StartTimer() { FrameSetTimer(m_sceneFrameId, m_timerFirst, GOING_DOWNED_SECONDS); }

void CGpDownedManager::KillTimer() {
    // SetCharacter also comes here during teardown, when the scene frame may already be gone.
    if (m_sceneFrameId && FrameIsValid(m_sceneFrameId))
        FrameKillTimer(m_sceneFrameId, m_timerFirst);
}

void CGpDownedManager::Arrange(const Rect2f& rect) {
    const float centre = (rect.x0 + rect.x1) * 0.5f;
    for (uint32_t child = 0; child < GP_DOWNED_CHILDREN; ++child) {
        const uint32_t frame = GetChild(child);
        if (!frame)
            continue;
        if (child == GP_DOWNED_CHILD_RALLY_BANNER) {
            // Insets the rectangle by 100 on each side: 0 to 1000 becomes 100 to 900.
            FrameSetRect(frame, Rect2f{rect.x0 + 100, rect.y0 + 100, rect.x1 - 100, rect.y1 - 100});
            continue;
        }
        // The size is needed to centre the child. In a rectangle from x 0 to 1000, a child 200
        // wide starts at 400 with dx 0 and at 625 with dx 225.
        const Coord2f size = FrameGetNativeSizeOrZero(frame);
        const ChildPlace& place = PLACES[child];
        // Frames grow upwards here: the child's lower edge sits dy above the
        // rectangle's lower edge, over the skill bar, clear of the target
        // frame at the top of the screen.
        FrameSetPosSize(frame, Coord2f{centre - size.x * 0.5f + place.dx, rect.y0 + place.dy}, size);
    }
}
