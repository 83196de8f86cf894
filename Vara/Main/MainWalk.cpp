// The play's walk over the calling thread's agent world.

#include "Vara/Main/MainWalk.h"

#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgConnSender.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Vara/Net/NetCli.h"

namespace {

// A square's three sides and back along the fourth: east, north, west,
// south, each for a second and a half at a walk.
constexpr MainWalkLeg WALK_PATH[] = {
    {0.0f, 200.0f, 1500},
    {90.0f, 200.0f, 1500},
    {180.0f, 200.0f, 1500},
    {270.0f, 200.0f, 1500},
};
constexpr unsigned WALK_LEGS = sizeof WALK_PATH / sizeof WALK_PATH[0];
constexpr float WALK_DEGREES = 3.14159265f / 180.0f;

// Looked up afresh on each call, so no pointer is held between frames; null when there is no agent
// world, no controlled agent in it, or that agent is not a character.
CAgentChar* ControlledCharacter() {
    CAgentWorld* world = AgentWorldGet();
    CAgent* agent = world ? world->GetAgent(world->GetControlledAgentId()) : nullptr;
    return agent ? agent->AsChar() : nullptr;
}

}  // namespace

const MainWalkLeg* CMainWalk::Path(unsigned* count) {
    *count = WALK_LEGS;
    return WALK_PATH;
}

CMainWalk::CMainWalk(Sink sink)
    : m_sink(sink), m_sender(MemNew<CAgentConnSender>(MemCategoryGetVara(), &NetVaraClientGetVaraConn)) {
    if (CAgentWorld* world = AgentWorldGet())
        world->SetSender(m_sender);
}

CMainWalk::~CMainWalk() {
    // The world is cleared only if it still holds this sender, so a replacement set since stays;
    // it must happen before the delete, or the world would keep a dangling pointer.
    if (CAgentWorld* world = AgentWorldGet(); world && world->GetSender() == m_sender)
        world->SetSender(nullptr);
    MemDelete(m_sender);
}

void CMainWalk::Begin() {
    // The walk runs once per object: a second call does nothing, whether the path is under way or
    // finished.
    if (m_walking || m_done)
        return;
    m_walking = true;
    m_leg = 0;
    if (!StartLeg()) {
        Print("Vl2: the walk has no character to move");
        m_walking = false;
        // A walk that cannot start also counts as done, so whoever polls IsDone is not left
        // waiting.
        m_done = true;
    }
}

// Fails only without a character. A refused order is just printed, and the leg's time still runs.
bool CMainWalk::StartLeg() {
    CAgentChar* character = ControlledCharacter();
    if (!character)
        return false;
    const MainWalkLeg& leg = WALK_PATH[m_leg];
    // A unit vector in the ground plane: yaw 90 gives about (0, 1, 0), north.
    const float direction[3] = {std::cos(leg.yawDegrees * WALK_DEGREES), std::sin(leg.yawDegrees * WALK_DEGREES), 0};
    const bool issued = character->IssueMoveDirection(direction, direction, leg.speed, leg.ms, 0, nullptr);
    float at[3];
    character->GetPosition(at);
    char line[160];
    StrPrintf(line, sizeof line, "Vl2: walk leg %u of %u: heading %.0f at %.0f for %u ms from (%.1f, %.1f, %.1f)%s",
              m_leg + 1, WALK_LEGS, static_cast<double>(leg.yawDegrees), static_cast<double>(leg.speed), leg.ms,
              static_cast<double>(at[0]), static_cast<double>(at[1]), static_cast<double>(at[2]),
              issued ? (character->GetController() ? "" : " (no ground to walk on)") : ": refused");
    Print(line);
    m_legLeftSeconds = static_cast<float>(leg.ms) / 1000.0f;
    return true;
}

void CMainWalk::Step(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0))
        return;
    if (m_scene) {
        m_scene->Advance(seconds);
    } else {
        // Frames far shorter than a tick add up to one.
        m_carrySeconds += seconds;
        // The cast drops the fraction: a carry worth 2.5 ticks steps two and leaves half a tick
        // for later frames.
        const uint32_t ticks = static_cast<uint32_t>(m_carrySeconds * 1000.0f / AGENT_TICK_MS);
        m_carrySeconds -= static_cast<float>(ticks * AGENT_TICK_MS) / 1000.0f;
        if (ticks)
            AgentWorldStepBy(ticks * AGENT_TICK_MS);
    }
    if (!m_walking)
        return;
    // Overshoot is not passed on: with 0.4 s frames a 1.5 s leg ends on the fourth, at 1.6 s, and
    // the next still gets its full time.
    m_legLeftSeconds -= seconds;
    if (m_legLeftSeconds > 0)
        return;
    // The bound is tested first, so StartLeg never reads past the path's end; a character gone
    // missing midway also ends the walk.
    if (++m_leg < WALK_LEGS && StartLeg())
        return;
    m_walking = false;
    m_done = true;
    // Zeros are what the closing line shows if the character is gone.
    float at[3] = {0, 0, 0};
    if (CAgentChar* character = ControlledCharacter())
        character->GetPosition(at);
    char line[128];
    StrPrintf(line, sizeof line, "Vl2: the walk is done at (%.1f, %.1f, %.1f), %u reports sent", static_cast<double>(at[0]),
              static_cast<double>(at[1]), static_cast<double>(at[2]), m_sender->GetSent());
    Print(line);
}
