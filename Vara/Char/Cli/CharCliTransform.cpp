// The transformation slots of a player and the camera pair they borrow.

#include "Vara/Char/Cli/CharCliTransform.h"

#include <cfloat>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"

namespace CharClient {

namespace {

// Shared by every manager. While it is null no id resolves, so slots set in that state end up
// empty.
ITransformationContent* s_transformationContent = nullptr;
IWorldCameraPair* s_cameraPair = nullptr;

}  // namespace

void CharSetTransformationContent(ITransformationContent* content) { s_transformationContent = content; }
void CharSetWorldCameraPair(IWorldCameraPair* camera) { s_cameraPair = camera; }

// End runs first so that a borrowed camera gets its own pair back. Listeners must unregister
// inside the callback, since the list has to be empty right after it.
CTransformationMgr::~CTransformationMgr() {
    if (const TransformationDef* active = Active())
        End(*active);
    m_notify.Notify(&ITransformationSlotsNotify::OnTransformationMgrDestroyed, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notifier.IsEmpty()");
}

// The lowest held slot wins, so the debug species in slot 2 is in force only while slots 0 and 1
// are empty. The result points into m_defs and shows whatever is written to that slot later.
const TransformationDef* CTransformationMgr::Active() const {
    for (uint32_t slot = 0; slot < TRANSFORMATION_SLOTS; ++slot)
        if (m_held[slot])
            return &m_defs[slot];
    return nullptr;
}

uint32_t CTransformationMgr::GetActive(uint32_t* slot) const {
    const TransformationDef* active = Active();
    if (slot)
        *slot = active ? static_cast<uint32_t>(active - m_defs) : TRANSFORMATION_SLOT_NONE;
    return active ? active->id : 0;
}

bool CTransformationMgr::IsTransformationSkill(uint32_t skillId) const {
    const TransformationDef* active = Active();
    return active && s_transformationContent && s_transformationContent->HasSkill(active->id, skillId);
}

void CTransformationMgr::RegisterNotify(ITransformationSlotsNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "!m_notifier.IsRegistered(handler)");
    m_notify.Add(notify);
}
void CTransformationMgr::UnregisterNotify(ITransformationSlotsNotify* notify) {
    ASSERTMSG(notify && m_notify.IsRegistered(notify), "m_notifier.IsRegistered(handler)");
    m_notify.Remove(notify);
}

bool CTransformationMgr::SetTransformation(uint32_t transformationId, uint32_t slot) {
    DATA_CHECK(slot < TRANSFORMATION_SLOTS && slot != TRANSFORMATION_SLOT_DEBUG_SPECIES, false,
               "transformation slot %u", slot);
    const TransformationDef* before = Active();
    // A copy is needed because before points into m_defs, and the write below may replace that
    // very slot. From then on before serves only as a null test.
    const TransformationDef old = before ? *before : TransformationDef{};
    TransformationDef def = {};
    m_held[slot] = transformationId && s_transformationContent &&
                   s_transformationContent->FindTransformation(transformationId, &def);
    DATA_CHECK_OK(!transformationId || m_held[slot], "transformation %u not in the content", transformationId);
    m_defs[slot] = m_held[slot] ? def : TransformationDef{};
    const TransformationDef* after = Active();
    const uint32_t oldId = before ? old.id : 0;
    const uint32_t newId = after ? after->id : 0;
    // A change behind the slot in force ends here: with id 7 in slot 0, putting 9 in slot 1
    // touches neither camera nor listeners.
    if (oldId == newId && (before != nullptr) == (after != nullptr))
        return true;
    // End must come before Begin: it restores the camera's own pair and clears m_saved, so Begin
    // saves that pair and not the old transformation's values.
    if (before)
        End(old);
    if (after)
        Begin(*after);
    m_notify.Notify(&ITransformationSlotsNotify::OnTransformationChanged, this, newId, oldId);
    return true;
}

void CTransformationMgr::SetDebugSpecies(uint32_t speciesId) {
    uint32_t oldSlot = TRANSFORMATION_SLOT_NONE;
    const uint32_t oldId = GetActive(&oldSlot);
    TransformationDef def = {};
    const bool held = speciesId && s_transformationContent && s_transformationContent->FindSpecies(speciesId, &def);
    m_held[TRANSFORMATION_SLOT_DEBUG_SPECIES] = held;
    m_defs[TRANSFORMATION_SLOT_DEBUG_SPECIES] = held ? def : TransformationDef{};
    uint32_t newSlot = TRANSFORMATION_SLOT_NONE;
    const uint32_t newId = GetActive(&newSlot);
    // Listeners hear of it only if the debug slot was in force before or is now. With slot 0 held,
    // both lookups give 0 and nothing is sent.
    if (oldSlot == TRANSFORMATION_SLOT_DEBUG_SPECIES || newSlot == TRANSFORMATION_SLOT_DEBUG_SPECIES)
        m_notify.Notify(&ITransformationSlotsNotify::OnTransformationChanged, this, newId, oldId);
}

void CTransformationMgr::Begin(const TransformationDef& def) {
    if (!def.hasCamera || !s_cameraPair || CharClientContext()->GetControlledPlayer() != m_player)
        return;
    // Saving only once keeps the camera's own pair from being overwritten by values a
    // transformation has set.
    if (!m_saved) {
        s_cameraPair->GetCameraPair(&m_savedCamera[0], &m_savedCamera[1]);
        m_saved = true;
    }
    s_cameraPair->SetCameraPair(def.camera[0], def.camera[1]);
}

void CTransformationMgr::End(const TransformationDef& def) {
    // m_saved tells whether this manager borrowed the camera, so the pair is restored even if the
    // player is no longer the controlled one.
    if (!def.hasCamera || !m_saved || !s_cameraPair)
        return;
    s_cameraPair->SetCameraPair(m_savedCamera[0], m_savedCamera[1]);
    m_savedCamera[0] = m_savedCamera[1] = -FLT_MAX;
    m_saved = false;
}

}  // namespace CharClient
