// One world event: flags, texts, icon, objectives and effect sounds.

#include "Vara/World/Event/EvtCliEvent.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Services/File3/FileId.h"
#include "Vara/World/Event/EvtCliContext.h"

namespace EventClient {

namespace {

// Creation flag bits and the event flags they give.
constexpr struct {
    // Bit of the creation word; the two numberings differ, so the mapping must go through this
    // table. Bits without an entry are ignored.
    uint16_t creation;
    uint32_t flag;
} CREATION_FLAGS[] = {
    {0x2, EVENT_FLAG_DUNGEON}, {0x8, EVENT_FLAG_20}, {0x20, EVENT_FLAG_40},
    {0x40, EVENT_FLAG_80},     {0x800, EVENT_FLAG_800},
};

// Copies the text with its terminator, so "ab" gives a count of 3. Null and empty text both leave
// a count of 0, which readers take to mean "no text".
void CopyText(TArray<char16_t>* to, const char16_t* text) {
    to->Clear();
    if (!text || !*text)
        return;
    unsigned length = 0;
    while (text[length])
        ++length;
    to->Assign(text, length + 1);
}

}  // namespace

CEvent::CEvent(CContext* context, uint32_t key, const char16_t* nameTemplate, const char16_t* secondText,
               uint32_t serverByte, uint16_t creationFlags, uint32_t iconFileId)
    : m_context(context), m_iconFileId(iconFileId), m_serverByte(serverByte & 0xFF), m_key(key) {
    CopyText(&m_nameTemplate, nameTemplate);
    // Until a parameter is set, the display name is the bare template.
    CopyText(&m_displayName, nameTemplate);
    m_secondText = secondText ? secondText : u"";
    // Creation flags 0x0A, for example, match 0x2 and 0x8 and give EVENT_FLAG_DUNGEON |
    // EVENT_FLAG_20, that is 0x22.
    for (const auto& bit : CREATION_FLAGS)
        if (creationFlags & bit.creation)
            m_flags |= bit.flag;
    // No notification, since listeners cannot look up an event that is still being built. This may
    // already register the event for markers, so the context must have its host by now.
    UpdateIcon(false);
}

// Withdraws every pointer to this event that the host and the objectives hold. It reaches them
// through m_context, so the context and its host must outlive the event.
CEvent::~CEvent() {
    IEventHost* host = m_context->GetHost();
    if (m_flags & EVENT_MARKER_CONTEXT_REGISTERED)
        host->WatchMarkers(this, false);
    // Only ids are kept, so each objective is looked up again; one the host no longer finds is
    // skipped.
    for (unsigned i = 0; i < m_objectives.Count(); ++i)
        if (IObjective* objective = host->FindObjective(m_objectives[i]))
            objective->RemoveListener(this);
    StopEffects();
}

// The count starts at 0, so an owner must call AddRef before any Release. The last Release deletes
// the event, and the caller must not touch it afterwards.
void CEvent::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (!m_refCount)
        return;
    if (--m_refCount == 0)
        MemDelete(this);
}

bool CEvent::IsTopLevel() const { return !IsDungeonEvent() && !m_context->FindSubEventOwners(m_key); }

uint32_t CEvent::GetObjectiveId(unsigned index) const {
    ASSERTMSG(index < m_objectives.Count(), "index < m_objectiveArray.Count()");
    return index < m_objectives.Count() ? m_objectives[index] : 0;
}

void CEvent::SetIcon(const char16_t* fileName, bool notify) {
    m_iconFileName = fileName;
    // An event with an icon needs no marker. Unwatching and clearing the bit go together, so the
    // destructor does not unwatch a second time.
    if (m_flags & EVENT_MARKER_CONTEXT_REGISTERED) {
        m_context->GetHost()->WatchMarkers(this, false);
        m_flags &= ~EVENT_MARKER_CONTEXT_REGISTERED;
    }
    if (notify)
        m_context->NotifyEventChanged(m_key);
}

// The icon comes from the event's own file id, else from a marker of the
// map that stands for the event; without either the event waits for one.
void CEvent::UpdateIcon(bool notify) {
    // A resolved icon is final; later calls change nothing.
    if (!m_iconFileName.IsEmpty())
        return;
    // An id of 0 or one above the encodable maximum cannot name a file and falls through to the
    // markers.
    if (m_iconFileId && m_iconFileId <= FILE_ID_MAX_ENCODABLE) {
        char16_t path[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(m_iconFileId, 0, path);
        SetIcon(path, notify);
        return;
    }
    const char16_t* markerIcon = m_context->GetHost()->FindEventMarkerIcon(m_key);
    if (markerIcon && *markerIcon) {
        SetIcon(markerIcon, notify);
        return;
    }
    // The bit keeps repeated calls from registering the event twice.
    if (!(m_flags & EVENT_MARKER_CONTEXT_REGISTERED)) {
        m_context->GetHost()->WatchMarkers(this, true);
        m_flags |= EVENT_MARKER_CONTEXT_REGISTERED;
    }
}

void CEvent::OnMarkerIcon(const char16_t* iconFileName) {
    ASSERTMSG(iconFileName && *iconFileName, "filename");
    // The first icon wins, so a late marker cannot replace it.
    if (!m_iconFileName.IsEmpty() || !iconFileName || !*iconFileName)
        return;
    SetIcon(iconFileName, true);
}

void CEvent::OnMarkerContextDestroyed() {
    ASSERTMSG(m_flags & EVENT_MARKER_CONTEXT_REGISTERED, "m_flags.TestBits(EVENT_MARKER_CONTEXT_REGISTERED)");
    if (!(m_flags & EVENT_MARKER_CONTEXT_REGISTERED))
        return;
    m_context->GetHost()->WatchMarkers(this, false);
    m_flags &= ~EVENT_MARKER_CONTEXT_REGISTERED;
}

void CEvent::Activate(uint32_t value) {
    // Written directly, so no flag byte change is raised here, unlike in SetFlagByte.
    m_flagByte = 0;
    m_flags |= EVENT_FLAG_ACTIVE;
    for (unsigned i = 0; i < m_objectives.Count(); ++i)
        if (IObjective* objective = m_context->GetHost()->FindObjective(m_objectives[i])) {
            // Each objective is started before it gets the value.
            objective->Start();
            objective->SetValue(value);
        }
}

void CEvent::End() {
    // The bits go first, so a listener told of the flag byte change already sees the event as
    // inactive.
    m_flags &= ~(EVENT_FLAG_ACTIVE | EVENT_FLAG_08);
    SetFlagByte(0);
    StopEffects();
}

void CEvent::SetFlag08() {
    m_flags |= EVENT_FLAG_08;
    SetFlagByte(1);
}

void CEvent::ClearFlag08() {
    m_flags &= ~EVENT_FLAG_08;
    SetFlagByte(0);
}

void CEvent::SetFlagByte(uint32_t value) {
    // Masked before the comparison: 0x101 becomes 1 and raises nothing if the byte is already 1.
    value &= 0xFF;
    if (value == m_flagByte)
        return;
    const uint32_t old = m_flagByte;
    // Stored before the notification, so listeners that read the event get the new value.
    m_flagByte = value;
    m_context->NotifyFlagByteChanged(this, old, value);
}

void CEvent::SetShortText(const char16_t* text) {
    // The limit is 7 characters, 8 less the terminator. Null is stored as empty text but still
    // counts as set, so GetShortText no longer returns null.
    m_shortText.Assign(text ? text : u"", 0, SHORT_TEXT_CHARS - 1);
    m_hasShortText = true;
}

bool CEvent::SetTextParam(unsigned index, const char16_t* text) {
    ASSERTMSG(index < TEXT_PARAMS, "index < m_count");
    if (index >= TEXT_PARAMS)
        return false;
    m_params[index] = text ? text : u"";
    RenderDisplayName();
    return true;
}

// Always from the template, so that a parameter set again replaces its old
// value; parameters never set are left out (they read as empty).
void CEvent::RenderDisplayName() {
    if (!m_nameTemplate.Count())
        return;
    TextParam params[TEXT_PARAMS];
    unsigned count = 0;
    for (unsigned i = 0; i < TEXT_PARAMS; ++i)
        if (!m_params[i].IsEmpty())
            params[count++] = TextParam::Coded(TEXT_PARAM_CODED_FIRST + i, TextCoded(m_params[i].Str()));
    const TextCoded rendered = TextEncodeCodedWithParamArray(TextCoded(m_nameTemplate.Data()), params, count);
    CopyText(&m_displayName, rendered.words);
}

void CEvent::AddObjective(uint32_t objectiveId) {
    // The id is listed even when the host does not find the objective; the event then does not
    // listen to it.
    m_objectives.Add(objectiveId);
    if (IObjective* objective = m_context->GetHost()->FindObjective(objectiveId))
        objective->AddListener(this);
}

void CEvent::OnObjectiveRemoved(IObjective* objective) {
    ASSERTMSG(objective, "objective");
    if (!objective)
        return;
    objective->RemoveListener(this);
    const uint32_t id = objective->GetId();
    for (unsigned i = 0; i < m_objectives.Count(); ++i)
        if (m_objectives[i] == id) {
            // The last id fills the gap, so order is not kept: removing 5 from 5, 7, 9 leaves 9,
            // 7.
            m_objectives[i] = m_objectives[m_objectives.Count() - 1];
            m_objectives.SetCount(m_objectives.Count() - 1);
            break;
        }
}

void CEvent::OnObjectiveChanged(IObjective* objective) {
    if (objective)
        m_context->NotifyObjectiveChanged(m_key, objective->GetId());
}

void CEvent::PlayEffects(uint32_t effectId) {
    if (m_flags & EVENT_FLAG_EFFECTS_PLAYING)
        return;
    // Set even if no sound starts, so further calls are ignored until StopEffects clears it.
    m_flags |= EVENT_FLAG_EFFECTS_PLAYING;
    uint64_t sounds[MAX_EFFECT_SOUNDS];
    const unsigned count = m_context->GetHost()->StartEffectSounds(effectId, sounds, MAX_EFFECT_SOUNDS);
    // The second bound keeps the read inside the array should a host report more sounds than it
    // was given room for.
    for (unsigned i = 0; i < count && i < MAX_EFFECT_SOUNDS; ++i)
        m_effects.Add(sounds[i]);
}

void CEvent::StopEffects() {
    for (unsigned i = 0; i < m_effects.Count(); ++i)
        m_context->GetHost()->StopSound(m_effects[i]);
    // Emptying the list makes a repeated call harmless: End and the destructor both stop the
    // effects.
    m_effects.Clear();
    m_flags &= ~EVENT_FLAG_EFFECTS_PLAYING;
}

}  // namespace EventClient
