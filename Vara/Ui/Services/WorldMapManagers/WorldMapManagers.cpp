// The world map's prompts and a cinematic's prepared maps.

#include "Vara/Ui/Services/WorldMapManagers/WorldMapManagers.h"

#include "Core/Basics/Assert.h"

namespace Ui::WorldMapManagers {

CWorldMapManagers::~CWorldMapManagers() { m_prepared.Clear(); }

// Forgets the answer of the session before, so GetLastAnswer fails until a new one comes. The
// registered listeners stay.
void CWorldMapManagers::StartUp() {
    m_prepared.Clear();
    m_answered = false;
    m_started = true;
}

void CWorldMapManagers::ShutDown() {
    m_prepared.Clear();
    m_started = false;
}

// Null and a listener already in the list are ignored, so adding one twice still brings it a
// single call.
void CWorldMapManagers::AddPromptNotify(IPromptNotify* notify) {
    if (notify && !m_prompts.IsRegistered(notify))
        m_prompts.Add(notify);
}

void CWorldMapManagers::RemovePromptNotify(IPromptNotify* notify) { m_prompts.Remove(notify); }

// True means only that the listeners were told. The answer comes later through OnPromptAnswer.
bool CWorldMapManagers::AskPrompt(uint32_t rawCode, const char16_t* text) {
    if (!m_started || m_prompts.IsEmpty())
        return false;
    m_prompts.Notify(&IPromptNotify::OnShowPrompt, rawCode, text);
    return true;
}

// The answer is stored before the listeners hear of it, so GetLastAnswer called from
// PromptAnswered already gives this one.
void CWorldMapManagers::OnPromptAnswer(uint32_t rawCode, bool refused) {
    m_lastCode = rawCode;
    m_lastRefused = refused;
    m_answered = true;
    m_prompts.Notify(&IPromptNotify::PromptAnswered, rawCode, refused);
}

bool CWorldMapManagers::GetLastAnswer(uint32_t* rawCode, bool* refused) const {
    if (!m_answered)
        return false;
    *rawCode = m_lastCode;
    *refused = m_lastRefused;
    return true;
}

// Ids add up over calls: with 5 prepared, {5, 7, 7} adds just one 7. A null array counts as empty.
void CWorldMapManagers::PrepareMaps(const uint32_t* mapIds, unsigned count) {
    for (unsigned i = 0; mapIds && i < count; ++i) {
        bool known = false;
        for (uint32_t id : m_prepared)
            known |= id == mapIds[i];
        if (!known)
            m_prepared.Add(mapIds[i]);
    }
}

void CWorldMapManagers::ReleaseCinematicSectors() { m_prepared.Clear(); }

CWorldMapManagers* WorldMapManagersGet() {
    static CWorldMapManagers s_managers;
    return &s_managers;
}

}  // namespace Ui::WorldMapManagers
