// The character's movement link.

#include "Vara/Char/Cli/CharCliMoveLink.h"

#include "Core/Basics/Assert.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliRequest.h"

namespace CharClient {

namespace {

// Passes a character's movement operations to one installed context shared by all links, and tells
// the server about the controlled character's point and state. ReportPoint stores a point and
// marks it pending; the next Update hands it to the context, or ends the point if none came.
// Without a context, forwarded operations are dropped and CanControl is false, so no point is
// reported.
IMovementLinkContext* s_moveContext = nullptr;
// Points within this squared distance of the last reported one are the same.
constexpr float SAME_POINT_SQUARED = 1e-12f;

}  // namespace

// The pointer is kept without ownership, so the context must stay alive until it is replaced or
// set to null.
void CharCliSetMovementLinkContext(IMovementLinkContext* context) { s_moveContext = context; }

bool CCharacterMoveLinkHost::AccountFlag59() const { return CharWorld().AccountConfigFlag(59); }

bool CCharacterMoveLinkHost::Track0TakesClientCommands() const {
    const CAgent* agent = m_character->GetAgent();
    return agent && agent->GetWorld() && agent->GetWorld()->IsClient() && agent->IsClientControlled();
}

CCharMovementLink::CCharMovementLink(CCharacter* character, IMoveLinkHost* host) : m_host(host) {
    ASSERT(host);
    m_mover.character = character;
}

void CCharMovementLink::Forward(uint32_t operation, float value) {
    if (s_moveContext)
        s_moveContext->Forward(operation, m_mover, value);
}

void CCharMovementLink::Call(uint32_t operation) {
    if (s_moveContext)
        s_moveContext->Call(operation, m_mover);
}

void CCharMovementLink::ForwardRecord(uint32_t operation, uint32_t contentId) {
    if (s_moveContext)
        s_moveContext->ForwardRecord(operation, m_mover, contentId);
}

void CCharMovementLink::SetMoveInput(const float input[3]) {
    if (s_moveContext)
        s_moveContext->SetMoveInput(m_mover, input);
}

void CCharMovementLink::Update(float elapsed) {
    if (!CanControl()) {
        m_host->SetMovementSync(false);
        return;
    }
    m_host->SetMovementSync(true);
    if (!m_mover.pointPending) {
        Call(21);
        // The end is sent once: clearing pointReported keeps later updates without a point from
        // sending 102 again.
        if (m_mover.pointReported) {
            CharRequestSend(CharMsgCli102{102});
            m_mover.pointReported = false;
        }
    } else {
        if (s_moveContext)
            s_moveContext->SetPoint(m_mover, m_mover.point);
        m_mover.pointReported = true;
        m_mover.pointPending = false;
    }
    if (s_moveContext)
        s_moveContext->Advance(m_mover, this, elapsed);
}

uint16_t CCharMovementLink::GetMovementState() const {
    const bool timed = m_mover.character && (m_mover.character->GetFlags() & CCharacter::FLAG_AGENT_2000000);
    // The bit is added only to the returned word, so the stored one that ReportStateFlags compares
    // with stays unchanged.
    return static_cast<uint16_t>(m_mover.movementState | (timed ? 0x02 : 0));
}

bool CCharMovementLink::CanControl() const {
    if (m_host->AccountFlag59())
        return false;
    return m_host->Track0TakesClientCommands() && s_moveContext && s_moveContext->CanControl(m_mover);
}

void CCharMovementLink::Listen16() {
    if (s_moveContext)
        s_moveContext->Listen(m_mover, this);
}

void CCharMovementLink::ReportPoint(const float point[3]) {
    // Only the first point between two updates counts; later ones are dropped until Update clears
    // pointPending.
    if (!CanControl() || m_mover.pointPending)
        return;
    const float dx = point[0] - m_mover.point[0], dy = point[1] - m_mover.point[1], dz = point[2] - m_mover.point[2];
    if (!(m_mover.pointReported && dx * dx + dy * dy + dz * dz <= SAME_POINT_SQUARED))
        CharRequestSend(CharMsgCli101{101, {point[0], point[1], point[2]}});
    // Set even when an unchanged point was not sent, or the next Update would take the point as
    // ended and send 102.
    m_mover.pointPending = true;
    for (int i = 0; i < 3; ++i)
        m_mover.point[i] = point[i];
}

void CCharMovementLink::ReportStateFlags(const bool (&flags)[10]) {
    uint16_t word = 0;
    // Flag i becomes bit i: flags 0 and 3 alone give 1 | 8 = 9.
    for (unsigned i = 0; i < 10; ++i)
        word = static_cast<uint16_t>(word | (flags[i] ? 1u << i : 0u));
    if (word == m_mover.movementState)
        return;
    m_mover.movementState = word;
    CharRequestSend(CharMsgCli107{107, word});
}

}  // namespace CharClient
