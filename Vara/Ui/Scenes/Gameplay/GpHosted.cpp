// The adapters that put the hosted gameplay parts in the scene's slots.

#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"

#include <utility>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpAgentDebug.h"
#include "Vara/Ui/Scenes/Gameplay/GpDebugProp.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "Vara/Ui/Scenes/Gameplay/GpGroundTargeting.h"
#include "Vara/Ui/Scenes/Gameplay/GpPvp.h"
#include "Vara/Ui/Scenes/Gameplay/GpPvpExternal.h"
#include "Vara/Ui/Scenes/Gameplay/GpTournament.h"
#include "Vara/Ui/Scenes/Gameplay/GpWvw.h"

namespace {

// The environments the hosted parts work against, shared by the whole file. GpHostedInstall fills
// this copy and registers a maker for each slot whose environment is given; a maker later builds a
// slot, whose constructor hands its part the matching environment from here. From then on the slot
// turns the scene's calls and notifications into calls on its part, and GpHostedGet finds that
// part again. CGroundSlot also reads the ground entries while it runs, so they must stay set as
// long as it aims.
GpHostedEnvs s_envs;

// Filled by position, so the order here must follow the member order of GpFrameRanges.
GpFrameRanges FrameRanges(uint32_t sceneFrameId, const GpPartRanges& r) {
    return GpFrameRanges{sceneFrameId, r.childFirst, r.childTerm, r.layerFirst, r.layerTerm, r.timerFirst, r.timerTerm};
}

// The slot's side of a hosted part: it owns the part, creates it with the
// slot's ranges at initialisation and destroys it with the slot. The
// hosted parts check their own ranges, so the slot needs none.
template <class T>
class CHostedSlot : public GpPart {
public:
    // The arguments go straight to the part's constructor. The part exists from here on but has no
    // frame or ranges until OnInitialize calls Create.
    template <class... A>
    explicit CHostedSlot(A&&... args) : GpPart({0, 0, 0}), m_part(std::forward<A>(args)...) {}
    ~CHostedSlot() override {
        // A slot destroyed before it was initialised never called Create, so Destroy is skipped.
        // This body runs before the part's own destructor, so the part is still whole here.
        if (m_created)
            m_part.Destroy();
    }
    void OnInitialize() override {
        m_part.Create(FrameRanges(SceneFrame(), Ranges()));
        m_created = true;
        // The part says itself when it has work each frame.
        FollowUpdates(m_part.UpdatesFlag());
    }
    void OnUpdate(float elapsed) override { m_part.Update(elapsed); }
    // Two numberings arrive here. A part notice carries a ready-made GpPartNotice in data and the
    // addressed slot in a; every other kind goes to Translate.
    void OnNotify(const GpNotification& note) override {
        // A notice in the part's own numbering, passed through by the game.
        if (note.kind == GP_NOTIFY_PART_NOTICE) {
            // The cast relies on the sender putting a GpPartNotice behind data. With null data, or
            // another slot in a, the notice is dropped.
            if (note.data && note.a == Slot())
                m_part.Notify(*static_cast<const GpPartNotice*>(note.data));
            // Returns even when the notice was for another slot, so Translate never sees this
            // kind.
            return;
        }
        Translate(note);
    }
    T& Part() { return m_part; }

protected:
    // The slot's own identity, compared with the address of a part notice.
    virtual GpPartSlot Slot() const = 0;
    // The scene's notifications the part understands, in its numbering.
    virtual void Translate(const GpNotification& note) { (void)note; }
    // The notice is a temporary, and record may point at a caller's local, as in
    // CDebugPropSlot::OnMouse, so both can be relied on only during the Notify call.
    void Tell(uint32_t kind, uint64_t a = 0, uint64_t b = 0, const void* record = nullptr) {
        m_part.Notify(GpPartNotice{kind, a, b, record});
    }

    T m_part;
    bool m_created = false;
};

class CDownedSlot final : public CHostedSlot<CGpDownedManager> {
public:
    CDownedSlot() : CHostedSlot(s_envs.downed) {}
    void OnArrange(const Rect2f& safe, Rect2f*) override { m_part.Arrange(safe); }
    // False for a timer outside this slot's range. One of its own may change what the part shows,
    // so a new arrangement is requested after the part has handled it.
    bool OnTimer(uint32_t timerId) override {
        if (!OwnsTimer(timerId))
            return false;
        m_part.OnTimer(timerId);
        FrameInvalidateArrange(SceneFrame());
        return true;
    }

private:
    GpPartSlot Slot() const override { return GP_PART_DOWNED; }
    void Translate(const GpNotification& note) override {
        Downed(note);
        // A state change may bring children: the scene places them in its
        // next arrangement.
        FrameInvalidateArrange(SceneFrame());
    }
    void Downed(const GpNotification& note) {
        switch (note.kind) {
        // The controlled character's value comes from b here, while the downed, defeated and
        // revived notices take theirs from a.
        case GP_NOTIFY_CONTROLLED_CHARACTER: Tell(GP_DOWNED_NOTICE_CONTROLLED_CHANGED, note.b); break;
        case GP_NOTIFY_CONTROLLED_PLAYER: Tell(GP_DOWNED_NOTICE_PLAYER_CHANGED); break;
        case GP_NOTIFY_SPECTATE_CHANGED: Tell(GP_DOWNED_NOTICE_SPECTATE_CHANGED, note.a, note.b); break;
        case GP_NOTIFY_CHARACTER_DOWNED: Tell(GP_DOWNED_NOTICE_DOWNED, note.a); break;
        case GP_NOTIFY_CHARACTER_DEFEATED: Tell(GP_DOWNED_NOTICE_DEFEATED, note.a); break;
        case GP_NOTIFY_CHARACTER_REVIVED: Tell(GP_DOWNED_NOTICE_REVIVED, note.a, note.b); break;
        default: break;
        }
    }
};

// Ground targeting takes the skill bar's presses of ground-aimed skills,
// the mouse over the world, the snap bindings and the cancel key.
class CGroundSlot final : public CHostedSlot<CGpGroundTargeting> {
public:
    CGroundSlot() : CHostedSlot(s_envs.ground) {}
    // Aiming needs the controlled character: when it has gone, aiming ends
    // before the part would ask for it again.
    void OnUpdate(float elapsed) override {
        KeepCaster();
        m_part.Update(elapsed);
    }
    bool OnMouse(uint32_t msgId, void* in, void*) override {
        // Done before every message, including plain moves, so that no mouse handler of the part
        // runs while aiming without a character.
        KeepCaster();
        const auto* record = static_cast<const FrameMouseRecord*>(in);
        switch (msgId) {
        case FRAME_MSG_MOUSE_DOWN:
            return record && m_part.OnMouseDown(record->button, record->extra, Coord2f{record->x, record->y});
        case FRAME_MSG_MOUSE_UP: return record && m_part.OnMouseUp(record->button);
        case FRAME_MSG_MOUSE_MOVE:
            // The mouse part keeps following the pointer as well.
            if (record)
                m_part.OnPointerMove(Coord2f{record->x, record->y});
            return false;
        case FRAME_MSG_MOUSE_RAW_MOVE: {
            // Window pixels: the part turns on the movement since the last.
            if (!record)
                return false;
            const Coord2f at{record->x, record->y};
            // The first raw message has nothing to be measured from and gives a zero movement. If
            // it is at (400, 300) and the next at (412, 295), the part gets (0, 0) and then (12,
            // -5).
            const Coord2f delta = m_hasRaw ? at - m_raw : Coord2f{0, 0};
            m_raw = at;
            m_hasRaw = true;
            return m_part.OnCapturedMove(delta);
        }
        // Only whether the pointer is null counts here: non-null means the mouse is over the
        // world, null that it is not.
        case FRAME_MSG_MOUSE_OVER: m_part.SetMouseOverWorld(in != nullptr); return false;
        default: return false;
        }
    }
    bool OnBinding(const GpKeyEvent& binding) override {
        KeepCaster();
        return binding.down ? m_part.OnActionPressed(binding.code) : m_part.OnActionReleased(binding.code);
    }
    bool OnCancel() override { return m_part.Cancel(); }
    uint64_t OnQuery(uint32_t query) const override {
        switch (query) {
        case GP_QUERY_AIMING: return m_part.IsAiming();
        case GP_QUERY_AIM_IN_RANGE: return m_part.IsInRange();
        // Shifted by one so that 0 can mean "not aiming": slot 0 answers 1 and slot 18 answers 19.
        // A caller subtracts one to get the slot.
        case GP_QUERY_AIM_SKILL_SLOT: return m_part.IsAiming() ? m_aimedSlot + 1 : 0;
        default: return 0;
        }
    }

private:
    GpPartSlot Slot() const override { return GP_PART_GROUND_TARGETING; }
    void Translate(const GpNotification& note) override {
        // The skill bar ends the aimed skill (a cancel, another skill, the
        // character gone): aiming ends with it.
        if (note.kind == GP_NOTIFY_SKILL_RELEASED && m_part.IsAiming() && note.a == m_aimedSlot) {
            // Only the release of the slot being aimed gets here; with slot 5 aimed, a release of
            // slot 3 changes nothing. m_aimedSlot keeps its old value after End, which is why
            // IsAiming is tested along with it.
            m_part.End();
            return;
        }
        // The skill bar asks for the place (its held slot pressed again):
        // the aimed area is confirmed as a click confirms it.
        if (note.kind == GP_NOTIFY_SKILL_PLACE) {
            GpGroundCaster caster;
            // The result of Confirm is not needed: when the place is refused, aiming simply goes
            // on.
            if (m_part.IsAiming() && s_envs.ground->Caster(&caster))
                m_part.Confirm();
            return;
        }
        if (note.kind != GP_NOTIFY_SKILL_PRESSED || !s_envs.groundSkill)
            return;
        // Filled as a local first, so a press that fails the tests below leaves the skill being
        // aimed untouched.
        GpGroundSkill skill;
        GpGroundCaster caster;
        // a is the skill bar slot, 0 to 18, and b is what groundSkill looks the skill up by. If
        // the slot is out of range, the lookup fails or there is no character, the press is
        // ignored and any current aiming continues. The bound also makes the narrowing to 32 bits
        // below lossless.
        if (note.a >= GP_SKILLBAR_SLOTS || !s_envs.groundSkill(note.b, &skill) || !s_envs.ground->Caster(&caster))
            return;
        // Begin keeps a pointer: the slot holds the skill while it is aimed.
        m_part.End();
        // Overwritten only after End, because until then the part still points at this same
        // object.
        m_skill = skill;
        m_aimedSlot = static_cast<uint32_t>(note.a);
        m_part.Begin(m_aimedSlot, &m_skill);
    }
    // Asks for the caster only while aiming and uses just the yes or no; the filled record is
    // thrown away.
    void KeepCaster() {
        GpGroundCaster caster;
        if (m_part.IsAiming() && !s_envs.ground->Caster(&caster))
            m_part.End();
    }
    GpGroundSkill m_skill;
    // Meaningful only while the part is aiming.
    uint32_t m_aimedSlot = 0;
    Coord2f m_raw{0, 0};
    bool m_hasRaw = false;
};

class CPvpSlot final : public CHostedSlot<CGpPvp> {
public:
    CPvpSlot() : CHostedSlot(s_envs.pvp) {}
    void OnArrange(const Rect2f& safe, Rect2f* remaining) override {
        // Without a remaining rectangle the part gets the safe one for both.
        m_part.Arrange(safe, remaining ? *remaining : safe);
    }
    bool OnBinding(const GpKeyEvent& binding) override {
        // Only presses are passed on, and the binding is never claimed.
        if (binding.down)
            Tell(GP_PVP_NOTICE_BINDING, binding.code);
        return false;
    }

private:
    GpPartSlot Slot() const override { return GP_PART_PVP; }
    void Translate(const GpNotification& note) override {
        if (note.kind == GP_NOTIFY_PVP_STATE)
            Tell(GP_PVP_NOTICE_STATE, note.a, note.b);
        else if (note.kind == GP_NOTIFY_MAP_CHANGED)
            Tell(GP_PVP_NOTICE_REFRESH);
    }
};

class CPvpExternalSlot final : public CHostedSlot<CGpPvpExternal> {
public:
    CPvpExternalSlot() : CHostedSlot(s_envs.pvpExternal) {}

private:
    GpPartSlot Slot() const override { return GP_PART_PVP_EXTERNAL; }
};

class CTournamentSlot final : public CHostedSlot<CGpTournament> {
public:
    CTournamentSlot() : CHostedSlot(s_envs.tournament) {}

private:
    GpPartSlot Slot() const override { return GP_PART_TOURNAMENT; }
};

class CWvwSlot final : public CHostedSlot<CGpWvw> {
public:
    CWvwSlot() : CHostedSlot(s_envs.wvw) {}
    // The part takes a single extent, so only the far corner is passed; it equals the size when
    // the rectangle starts at zero.
    void OnArrange(const Rect2f& size, Rect2f*) override { m_part.Arrange(Coord2f{size.x1, size.y1}); }

private:
    GpPartSlot Slot() const override { return GP_PART_WVW; }
};

class CDebugPropSlot final : public CHostedSlot<CGpDebugProp> {
public:
    CDebugPropSlot() : CHostedSlot(s_envs.debugProp) {}
    bool OnMouse(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_MOUSE_MOVE && in) {
            const auto* record = static_cast<const FrameMouseRecord*>(in);
            const Coord2f at{record->x, record->y};
            // Passes the address of a local, which is gone once this call returns.
            Tell(GP_DEBUG_PROP_NOTICE_MOUSE_MOVE, 0, 0, &at);
        }
        return false;
    }
    bool OnBinding(const GpKeyEvent& binding) override {
        Tell(binding.down ? GP_DEBUG_PROP_NOTICE_PRESSED : GP_DEBUG_PROP_NOTICE_RELEASED, binding.code);
        return false;
    }

private:
    GpPartSlot Slot() const override { return GP_PART_DEBUG_PROP; }
};

class CAgentDebugSlot final : public CHostedSlot<CGpAgentDebug> {
public:
    CAgentDebugSlot() : CHostedSlot(s_envs.agentDebugStacked) {}

private:
    GpPartSlot Slot() const override { return GP_PART_AGENT_DEBUG; }
};

template <class T>
GpPart* Make() {
    // The slot classes need constructors without arguments because they are built here with none;
    // they take their environment from s_envs instead.
    return MemNew<T>(MemCategoryGetUI());
}

struct HostedMaker {
    GpPartSlot slot;
    GpPartMaker maker;
};
// Drives both installing and looking up. A new hosted part needs an entry here, a case in Given
// and a case in GpHostedGet; without the Given case its maker is never set.
constexpr HostedMaker HOSTED[] = {
    {GP_PART_AGENT_DEBUG, Make<CAgentDebugSlot>},   {GP_PART_DEBUG_PROP, Make<CDebugPropSlot>},
    {GP_PART_DOWNED, Make<CDownedSlot>},             {GP_PART_GROUND_TARGETING, Make<CGroundSlot>},
    {GP_PART_PVP, Make<CPvpSlot>},                   {GP_PART_PVP_EXTERNAL, Make<CPvpExternalSlot>},
    {GP_PART_TOURNAMENT, Make<CTournamentSlot>},     {GP_PART_WVW, Make<CWvwSlot>},
};

// Tells whether a slot's environment pointer is set. A slot without one gets no maker.
bool Given(GpPartSlot slot) {
    switch (slot) {
    case GP_PART_AGENT_DEBUG: return s_envs.agentDebug;
    case GP_PART_DEBUG_PROP: return s_envs.debugProp;
    case GP_PART_DOWNED: return s_envs.downed;
    case GP_PART_GROUND_TARGETING: return s_envs.ground;
    case GP_PART_PVP: return s_envs.pvp;
    case GP_PART_PVP_EXTERNAL: return s_envs.pvpExternal;
    case GP_PART_TOURNAMENT: return s_envs.tournament;
    case GP_PART_WVW: return s_envs.wvw;
    default: return false;
    }
}

// Goes from the scene's slot object to the part inside it. The cast is unchecked, so T must be the
// class that the slot's maker built.
template <class T>
IGpPart* Hosted(GpPart* part) {
    return &static_cast<T*>(part)->Part();
}

}  // namespace

void GpHostedInstall(const GpHostedEnvs& envs) {
    // Stored before the loop because Given reads it. Hosted slots whose environment is null have
    // their maker cleared, so a second install replaces the first completely. Slots already built
    // are not rebuilt here.
    s_envs = envs;
    for (const HostedMaker& hosted : HOSTED)
        GpPartSetMaker(hosted.slot, Given(hosted.slot) ? hosted.maker : nullptr);
}

// Installing an empty set clears the maker of every slot in HOSTED.
void GpHostedUninstall() { GpHostedInstall(GpHostedEnvs{}); }

IGpPart* GpHostedGet(GpPartSlot slot) {
    GpPart* part = GameplaySceneGetPart(slot);
    const GpPartMaker maker = GpPartGetMaker(slot);
    // Null both when the scene has no such part and when nothing is registered to make it.
    if (!part || !maker)
        return nullptr;
    for (const HostedMaker& hosted : HOSTED) {
        // The slot number alone does not prove the type, since another maker may be registered for
        // the same slot. Only when the registered maker is the one from this table does the cast
        // below match the object.
        if (hosted.slot != slot || hosted.maker != maker)
            continue;
        // Turns the slot known at run time into the class the cast needs at compile time; each
        // case must name the same class as the slot's entry in HOSTED.
        switch (slot) {
        case GP_PART_AGENT_DEBUG: return Hosted<CAgentDebugSlot>(part);
        case GP_PART_DEBUG_PROP: return Hosted<CDebugPropSlot>(part);
        case GP_PART_DOWNED: return Hosted<CDownedSlot>(part);
        case GP_PART_GROUND_TARGETING: return Hosted<CGroundSlot>(part);
        case GP_PART_PVP: return Hosted<CPvpSlot>(part);
        case GP_PART_PVP_EXTERNAL: return Hosted<CPvpExternalSlot>(part);
        case GP_PART_TOURNAMENT: return Hosted<CTournamentSlot>(part);
        case GP_PART_WVW: return Hosted<CWvwSlot>(part);
        default: return nullptr;
        }
    }
    return nullptr;
}

const char* GpPartSlotName(GpPartSlot slot) {
    // Indexed by the slot's value, so the order must follow GpPartSlot. Too many names fail to
    // compile, but too few leave null entries at the end.
    static constexpr const char* NAMES[GP_PART_SLOTS] = {
        "agent debug", "announcement", "conversation", "cursor",  "debug prop",  "downed",
        "ground targeting", "mouse",  "prompt",      "pvp",     "pvp roster",  "reward",
        "skill bar",   "tournament",   "world trims",  "wvw",
    };
    // Values past the last slot give "?" instead of reading outside the table.
    return slot < GP_PART_SLOTS ? NAMES[slot] : "?";
}
