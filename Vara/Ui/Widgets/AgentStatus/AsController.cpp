// The agent status controller.

#include "Vara/Ui/Widgets/AgentStatus/AsController.h"

#include "Core/Basics/Assert.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"

namespace Ui::AgentStatus {

namespace {

// Keeps the map's kind and the controlled player's mode as a word of policy flags, and tells
// registered listeners when what they show may have changed. Initialize fills the whole word and
// reads the map flags, which then stand until it runs again. Poll compares the mode with the last
// one seen and, when it moves to or from none, has ApplyMode rewrite the mode's flags and notify.
// Some getters read the stored flags while others ask AsEnv at the time of the call.
constexpr float AS_SCALE_MODE = 1.5f;
constexpr float AS_NAME_MAX_WIDTH_MODE = 150.0f;
constexpr int AS_BAR_MODE_ACTIVE = 0, AS_BAR_MODE_DEFAULT = 3;

// The facts count only when this returns true: on false they may be unfilled or describe something
// that is not a character.
bool CharacterFacts(uint32_t agentId, AsAgentFacts* facts) {
    return agentId && AsEnv().Facts(agentId, facts) && facts->type == AS_AGENT_CHAR && facts->hasCharacter;
}

}  // namespace

CAsController::~CAsController() {
    // Floaters unregister before they go; any left at exit are a leak.
    ASSERTMSG(!m_listeners.Count(), "TagList Leak: TTagList<struct Ui::IAsControllerNotify>::~TTagList");
}

// The mode is stored first, so the next Poll does not report it as a change. With all four map
// answers false and no player mode, the word comes out as 0x35F0.
void CAsController::Initialize() {
    IAsEnv& env = AsEnv();
    const bool n = env.MapNonDefaultMode(), o = env.MapOtherMode(), w = env.MapWvw(), f = env.MapFlag25();
    m_lastMode = env.PlayerMode();
    const bool p = m_lastMode != AS_PLAYER_MODE_NONE;
    m_inGame = true;
    m_flags = 0;
    SetFlag(AS_FLAG_MODE_NOTIFIED, false);
    SetFlag(AS_FLAG_PLAYER_MODE_ACTIVE, p);
    SetFlag(AS_FLAG_TEAM_COLOR_ALLOWED, o && p);
    SetFlag(AS_FLAG_OTHER_MODE, o);
    SetFlag(AS_FLAG_PLAYER_MODE_INACTIVE, !p);
    SetFlag(AS_FLAG_DIM_ALL_AGENTS, !p);
    SetFlag(AS_FLAG_GUILD_TAG_SHOWN, !p);
    SetFlag(AS_FLAG_DEFAULT_PVE_MAP, !n && !w);
    SetFlag(AS_FLAG_PLAIN_MAP, !w && !f);
    // Plain and special are not opposites: a map where only MapNonDefaultMode holds is both, while
    // a WvW map is special but not plain.
    SetFlag(AS_FLAG_SPECIAL_MAP, n || w || f);
    SetFlag(AS_FLAG_TEAM_ICON_OPTIONAL, true);
    SetFlag(AS_FLAG_WVW_MAP, w);
    SetFlag(AS_FLAG_TITLE_SHOWN, !p);
    SetFlag(AS_FLAG_DEFAULT_ATTITUDES, !o);
    // Floaters made before the game was entered read the flags of none:
    // they take the game's now (a bar shows its name again).
    TArray<IAsControllerNotify*> listeners = m_listeners;
    for (IAsControllerNotify* listener : listeners)
        listener->OnAsBarModeChanged();
    for (IAsControllerNotify* listener : listeners)
        listener->OnAsTeamIconOptionChanged();
    for (IAsControllerNotify* listener : listeners)
        listener->OnAsSettingsChanged();
}

// Only stops Poll. Flags and listeners stay, so floaters can still ask and unregister afterwards.
void CAsController::Shutdown() { m_inGame = false; }

// The list holds bare pointers and owns nothing, so a listener must call RemoveNotify before it
// dies. It is not called back on joining and has to read the getters itself.
void CAsController::AddNotify(IAsControllerNotify* listener) {
    for (IAsControllerNotify* known : m_listeners)
        if (known == listener) {
            ASSERTMSG(false, "added");
            return;
        }
    m_listeners.Add(listener);
}

void CAsController::RemoveNotify(IAsControllerNotify* listener) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == listener) {
            m_listeners.RemoveAt(i);
            return;
        }
    ASSERTMSG(false, "removed");
}

// Asks the environment, not the flags, so scale, name width and bar mode can follow a new mode
// before Poll has updated the word.
bool CAsController::PlayerModeLive() const { return AsEnv().PlayerMode() != AS_PLAYER_MODE_NONE; }

float CAsController::GetFloaterScale() const { return PlayerModeLive() ? AS_SCALE_MODE : 1.0f; }

float CAsController::GetFloaterNameMaxWidth() const { return PlayerModeLive() ? AS_NAME_MAX_WIDTH_MODE : 0.0f; }

int CAsController::GetFloaterBarMode() const { return PlayerModeLive() ? AS_BAR_MODE_ACTIVE : AS_BAR_MODE_DEFAULT; }

bool CAsController::GetFloaterFadesWithDistance(uint32_t visibleAttitude) const {
    if (visibleAttitude == AS_VISIBLE_SQUAD)
        return true;
    if (visibleAttitude == AS_VISIBLE_PLAYER)
        return Flag(AS_FLAG_OTHER_MODE);
    return false;
}

bool CAsController::GetFloaterShowsTeamColor(uint32_t agentId) const {
    if (!Flag(AS_FLAG_TEAM_COLOR_ALLOWED))
        return false;
    AsAgentFacts facts;
    if (!CharacterFacts(agentId, &facts))
        return false;
    AsTeamRecord team;
    if (!AsEnv().TeamRecord(facts.teamId, &team))
        return false;
    // A team record whose colour fields are all zero counts as having no colour.
    return team.colorDef != 0 || team.blue != 0 || team.green != 0 || team.red != 0;
}

// The shared test behind both team icon getters; it holds nowhere but on a WvW map.
bool CAsController::TeamIconRule(uint32_t agentId) const {
    IAsEnv& env = AsEnv();
    if (!env.MapWvw())
        return false;
    AsAgentFacts facts;
    if (!CharacterFacts(agentId, &facts))
        return false;
    if (!facts.isPlayer && facts.hiddenFloater)
        return false;
    // Option 2 drops the icon for everyone and option 0 for friendly characters; other values
    // leave attitude out of it.
    const uint32_t option = env.TeamIconOption();
    if (option == 2 || (option == 0 && facts.attitude == AS_ATTITUDE_FRIENDLY))
        return false;
    // A creature passes only through its master: one led by a player gets the icon, a wild one
    // does not.
    return facts.isPlayer || facts.masterIsPlayer;
}

bool CAsController::GetFloaterShowsTeamIcon(uint32_t agentId) const {
    return Flag(AS_FLAG_WVW_MAP) && TeamIconRule(agentId);
}

// Once Initialize has run, this is true off WvW maps, where the rule fails for every agent. Before
// that the flag is clear and both icon getters say false.
bool CAsController::GetFloaterShowsNoTeamIcon(uint32_t agentId) const {
    return Flag(AS_FLAG_TEAM_ICON_OPTIONAL) && !TeamIconRule(agentId);
}

bool CAsController::GetFloaterTeamIconIsPlayer(uint32_t agentId) const {
    ASSERTMSG(GetFloaterShowsTeamIcon(agentId), "GetFloaterShowsTeamIcon(agent)");
    AsAgentFacts facts;
    return CharacterFacts(agentId, &facts) && (facts.isPlayer || facts.playerLike);
}

// Off WvW maps the answer does not depend on the agent, so its facts are not looked up, even for
// id 0.
bool CAsController::GetFloaterShowsStandingIcons(uint32_t agentId) const {
    IAsEnv& env = AsEnv();
    if (env.MapOtherMode())
        return false;
    if (!env.MapWvw())
        return true;
    AsAgentFacts facts;
    return CharacterFacts(agentId, &facts) && facts.attitude == AS_ATTITUDE_FRIENDLY;
}

bool CAsController::GetFloaterDimsAgent(uint32_t agentId) const {
    if (Flag(AS_FLAG_DIM_ALL_AGENTS))
        return true;
    AsAgentFacts facts;
    if (CharacterFacts(agentId, &facts) && (facts.isPlayer || facts.playerLike))
        return false;
    // An agent whose facts cannot be read ends here too and is dimmed.
    return true;
}

// The flags change before anyone is told, because listeners read them back through the getters.
// Flags that describe the map alone are left as Initialize set them. Each kind of notice goes to
// the whole list before the next kind starts.
void CAsController::ApplyMode(bool active) {
    SetFlag(AS_FLAG_MODE_NOTIFIED, active);
    SetFlag(AS_FLAG_PLAYER_MODE_ACTIVE, active);
    SetFlag(AS_FLAG_TEAM_COLOR_ALLOWED, active);
    SetFlag(AS_FLAG_PLAYER_MODE_INACTIVE, !active);
    SetFlag(AS_FLAG_DIM_ALL_AGENTS, !active);
    SetFlag(AS_FLAG_GUILD_TAG_SHOWN, !active);
    SetFlag(AS_FLAG_TITLE_SHOWN, !active);
    // A listener may remove itself while it is told: the walk is over a copy.
    TArray<IAsControllerNotify*> listeners = m_listeners;
    for (IAsControllerNotify* listener : listeners)
        listener->OnAsScaleChanged();
    for (IAsControllerNotify* listener : listeners)
        listener->OnAsBarModeChanged();
    for (IAsControllerNotify* listener : listeners)
        listener->OnAsSettingsChanged();
}

void CAsController::OnPlayerModeSet(bool controlledPlayer) {
    if (controlledPlayer)
        ApplyMode(true);
}

void CAsController::OnPlayerModeCleared(bool controlledPlayer) {
    if (controlledPlayer)
        ApplyMode(false);
}

// No flag changes here: TeamIconRule reads the option on each call, so listeners only need a
// prompt to ask again.
void CAsController::OnTeamIconOptionChanged() {
    if (!AsEnv().MapWvw())
        return;
    TArray<IAsControllerNotify*> listeners = m_listeners;
    for (IAsControllerNotify* listener : listeners)
        listener->OnAsTeamIconOptionChanged();
}

void CAsController::Poll() {
    if (!m_inGame)
        return;
    const uint32_t mode = AsEnv().PlayerMode();
    if (mode == m_lastMode)
        return;
    // Must be read before m_lastMode is overwritten. A move from none to a mode sets, a move back
    // to none clears, and a move between two modes is stored but told to nobody.
    const bool wasActive = m_lastMode != AS_PLAYER_MODE_NONE;
    m_lastMode = mode;
    if (mode == AS_PLAYER_MODE_NONE)
        OnPlayerModeCleared(true);
    else if (!wasActive)
        OnPlayerModeSet(true);
}

CAsController* AsControllerGet() {
    static CAsController controller;
    return &controller;
}

// The tests run in order of precedence: the controlled agent is SELF whatever its attitude, and a
// hostile player is HOSTILE even with a VIP level or another target.
uint32_t AsVisibleAttitude(const AsAgentFacts* facts, uint32_t controlledAgent, uint32_t target) {
    if (!facts)
        return AS_VISIBLE_NONE;
    if (facts->type != AS_AGENT_CHAR || !facts->hasCharacter)
        return AS_VISIBLE_NONE;
    if (facts->id == controlledAgent)
        return AS_VISIBLE_SELF;
    if (facts->isPlayer)
        return facts->attitude == AS_ATTITUDE_HOSTILE ? AS_VISIBLE_HOSTILE
               : facts->vipLevel                      ? AS_VISIBLE_VIP
                                                      : AS_VISIBLE_PLAYER;
    switch (facts->attitude) {
    // For hostile agent 7, target 9 gives NONE, while target 7 or no target gives HOSTILE.
    case AS_ATTITUDE_HOSTILE:
        // A hostile agent while another is the target steps back.
        return target && target != facts->id ? AS_VISIBLE_NONE : AS_VISIBLE_HOSTILE;
    case AS_ATTITUDE_FRIENDLY:
        return AS_VISIBLE_FRIENDLY;
    default:
        return AS_VISIBLE_NEUTRAL;
    }
}

}  // namespace Ui::AgentStatus
