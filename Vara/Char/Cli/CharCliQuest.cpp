// The quest and storyline state of a player and its registrations.

#include "Vara/Char/Cli/CharCliQuest.h"

#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliContext.h"

namespace CharClient {

namespace {

IQuestMarkers* s_questMarkers = nullptr;
CharQuestContextOperation s_questContextOperation = nullptr;

}  // namespace

void CharCliSetQuestMarkers(IQuestMarkers* markers) { s_questMarkers = markers; }

void CharCliSetQuestContextOperation(CharQuestContextOperation operation) { s_questContextOperation = operation; }

void CharQuestContextOperate(uint32_t value, uint8_t flag) {
    if (s_questContextOperation)
        s_questContextOperation(value, flag);
}

// The state's registration with the character context: the story context
// reaches the registered quest states through it.
class CQuestState::CContextLink final : public IContextNotify {};

CQuestState::~CQuestState() {
    if (!m_notifyList.IsEmpty())
        Notify(&IQuestNotify::OnQuestStateShutdown);
    ASSERTMSG(m_notifyList.IsEmpty(), "m_notifier.IsEmpty()");
    DropActiveQuest();
    if (m_markers)
        m_markers->RemoveQuestState(this);
    if (m_contextLink) {
        m_context->RemoveNotify(m_contextLink);
        MemDelete(m_contextLink);
    }
}

bool CQuestState::Initialize(CContext* context) {
    const bool first = !m_initialized;
    m_initialized = true;
    // Each registration once; one the marker context could not take yet
    // (none installed) is made by a later initialization.
    if (!m_markers && s_questMarkers) {
        m_markers = s_questMarkers;
        m_markers->AddQuestState(this);
    }
    if (!m_contextLink && context) {
        m_context = context;
        m_contextLink = MemNew<CContextLink>(MemCategoryGetCharClient());
        m_context->AddNotify(m_contextLink);
    }
    return first;
}

bool CQuestState::Shutdown() {
    if (!m_initialized)
        return false;
    Notify(&IQuestNotify::OnQuestStateShutdown);
    ASSERTMSG(m_notifyList.IsEmpty(), "m_notifier.IsEmpty()");
    m_initialized = false;
    DropActiveQuest();
    m_completed.Clear();
    m_second.Clear();
    return true;
}

void CQuestState::DropActiveQuest() {
    if (m_activeQuest)
        MemDelete(std::exchange(m_activeQuest, nullptr));
}

void CQuestState::SetActiveQuest(const void* questDef) {
    const void* previous = m_activeQuest ? m_activeQuest->GetQuestDef() : nullptr;
    if (previous == questDef)
        return;
    DropActiveQuest();
    if (questDef)
        m_activeQuest = MemNew<CActiveQuest>(MemCategoryGetCharClient(), questDef);
    Notify(&IQuestNotify::OnActiveQuestChanged, previous);
}

bool CQuestState::IsCompleted(const void* quest) const {
    for (const void* listed : m_completed) {
        if (listed == quest)
            return true;
    }
    return false;
}

bool CQuestState::Complete(const void* quest) {
    if (IsCompleted(quest))
        return false;
    m_completed.Add(quest);
    if (m_activeQuest && m_activeQuest->GetQuestDef() == quest)
        Notify(&IQuestNotify::OnActiveQuestCompleted);
    return true;
}

void CQuestState::RemoveCompleted(const void* quest) {
    for (unsigned i = 0; i < m_completed.Count(); ++i) {
        if (m_completed[i] == quest) {
            m_completed.RemoveAt(i);
            return;
        }
    }
}

bool CQuestState::SetGuestCompletion(bool available, const void* successor) {
    if (available == m_guestAvailable && successor == m_successor)
        return false;
    m_guestAvailable = available;
    m_successor = successor;
    return true;
}

void CQuestState::AddStoryline(uint32_t storylineId) {
    for (uint32_t listed : m_storylines) {
        if (listed == storylineId)
            return;
    }
    m_storylines.Add(storylineId);
}

void CQuestState::RemoveStoryline(uint32_t storylineId) {
    for (unsigned i = 0; i < m_storylines.Count(); ++i) {
        if (m_storylines[i] == storylineId) {
            m_storylines.RemoveAt(i);
            return;
        }
    }
}

void CQuestState::AddNotify(IQuestNotify* notify) {
    ASSERTMSG(notify, "handler");
    if (!m_notifyList.IsRegistered(notify))
        m_notifyList.Add(notify);
}

void CQuestState::RemoveNotify(IQuestNotify* notify) { m_notifyList.Remove(notify); }

}  // namespace CharClient
