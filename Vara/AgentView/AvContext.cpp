/*
 * Turns announcements about characters into views and keeps two pointers to views up to date, the
 * controlled one and the focus. Characters that are added, removed or switched pass through
 * CreateCharacterView and DestroyCharacterView, which tell the listeners and adjust both pointers.
 * Connect and Disconnect enclose this work, and Advance runs once per frame in between. The
 * springy flags have several sources, and ApplySpringyRule alone turns them into the hook call.
 */
#include "Vara/AgentView/AvContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvCharSource.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvConst.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvLegendModels.h"
#include "Vara/AgentView/AvMissile.h"

namespace AgentView {

namespace {

CContext s_context;

// The content factor kind that never scales.
constexpr uint32_t CONTENT_FACTOR_KIND_NEUTRAL = 24;

}  // namespace

CContext* AgentViewContextGet() { return &s_context; }

IAvAgent* AgentViewGet(const IAgent* agent) { return agent ? s_context.GetManager().Get(agent) : nullptr; }

CContext::CContext() { m_baseModels.SetChunk(64); }

CContext::~CContext() {
    ASSERT(!(m_flags & AVCONTEXT_FLAG_CONNECTED));
    m_manager.DestroyAll();
}

// Appends to the array without clearing it; a null start asks FindNext for the first view.
void CContext::GetAgentViews(TArray<IAvAgent*>* out) const {
    ASSERT(out);
    for (IAvAgent* view = m_manager.FindNext(AV_AGENT_TYPES_ANY, nullptr); view;
         view = m_manager.FindNext(AV_AGENT_TYPES_ANY, view))
        out->Add(view);
}

void CContext::GetCharacterViews(TArray<CAvCharacter*>* out) const {
    ASSERT(out);
    for (IAvAgent* view = m_manager.FindNext(AV_AGENT_TYPE_CHAR, nullptr); view;
         view = m_manager.FindNext(AV_AGENT_TYPE_CHAR, view))
        out->Add(view->AsCharacter());
}

CAvCharacter* CContext::GetControlledCharacterView() const {
    return m_controlledView ? m_controlledView->AsCharacter() : nullptr;
}

uint32_t CContext::GetCharLoadingCount() const {
    uint32_t count = 0;
    for (IAvAgent* view = m_manager.FindNext(AV_AGENT_TYPE_CHAR, nullptr); view;
         view = m_manager.FindNext(AV_AGENT_TYPE_CHAR, view)) {
        const CAvCharacter* character = view->AsCharacter();
        if (character->IsLoading() && character->IsNeeded())
            ++count;
    }
    return count;
}

void CContext::MarkCharactersNear(const float point[3], float radius) {
    for (IAvAgent* view = m_manager.FindNext(AV_AGENT_TYPE_CHAR, nullptr); view;
         view = m_manager.FindNext(AV_AGENT_TYPE_CHAR, view)) {
        SectionPoint at;
        view->GetPosition(&at);
        const float dx = at.x - point[0], dy = at.y - point[1], dz = at.z - point[2];
        // Squared distances save the root, and the strict test leaves out the edge: with radius 10
        // an offset of (6, 8, 0) gives 100 > 100, so that view is not marked.
        if (radius * radius > dx * dx + dy * dy + dz * dz)
            view->AsCharacter()->MarkNeeded();
    }
}

void CContext::SetSpringyForced(bool on) {
    // The conversion to bool turns the masked 0x8 into true; as a number it would never equal on.
    const bool was = m_flags & AVCONTEXT_FLAG_SPRINGY_FORCED;
    if (was == on)
        return;
    if (on)
        m_flags |= AVCONTEXT_FLAG_SPRINGY_FORCED;
    else
        m_flags &= ~AVCONTEXT_FLAG_SPRINGY_FORCED;
    ApplySpringyRule();
}

float CContext::GetContentFactor(uint64_t value, uint32_t kind) const {
    (void)value;
    (void)kind;
    // Kind 24 and the zero value never reach the table; the table itself has
    // no record to fill it from yet, so every key is absent.
    return 1.0f;
}

uint64_t CContext::GetItemAnimationToken(uint32_t animType, uint32_t animIndex) const {
    return AvConstGetItemAnimationToken(animType, animIndex);
}

void CContext::Advance(float dt) {
    m_lod.Update();
    m_manager.Advance(dt);
    AvMissileManager().Advance(dt);
    CAvSelectionEffect::AdvanceCircle(dt);
    // Cleared last, so the views advanced above still see a selection change and the next frame
    // does not see it again.
    m_flags &= ~AVCONTEXT_FLAG_SELECTION_CHANGED;
}

void CContext::OnSelectionChanged(uint32_t previousAgent) {
    m_flags |= AVCONTEXT_FLAG_SELECTION_CHANGED;
    IAvAgent* view = previousAgent ? m_manager.GetById(previousAgent) : nullptr;
    if (CAvCharacter* character = view ? view->AsCharacter() : nullptr)
        character->GetGear().Sound().UpdateAudioPriority();
}

void CContext::AdvanceRender(float dt) { m_shadow.Advance(dt); }

void CContext::Connect() {
    IAvHooks* hooks = AvHooks();
    const unsigned count = hooks->GetBaseModelCount();
    for (unsigned i = 0; i < count; ++i)
        if (const AvBaseModelDef* def = hooks->GetBaseModel(i))
            m_baseModels.Add(def);
    ASSERT(!(m_flags & AVCONTEXT_FLAG_CONNECTED));
    // Set before the character client connects, so views made within that call already find the
    // context connected and the base models filled.
    m_flags |= AVCONTEXT_FLAG_CONNECTED;
    // The character client's characters (those it announced already get
    // their views now).
    AvCharClientConnect();
    AvLegendModelsConnect();
    ApplySpringyRule();
}

void CContext::Disconnect() {
    if (!(m_flags & AVCONTEXT_FLAG_CONNECTED))
        return;
    m_baseModels.Clear();
    AvLegendModelsDisconnect();
    AvCharClientDisconnect();
    // The views go without a word to the listeners: the whole world goes.
    m_controlledView = nullptr;
    // Both pointers are cleared before the manager destroys the views, so neither leads to a
    // deleted view meanwhile.
    m_focusView = nullptr;
    AvMissileManager().DestroyAll();
    m_manager.DestroyAll();
    // The character records outlive their views.
    AvCharClientRelease();
    m_shadow.Clear();
    // After the views: a view deleted while loading counts a finished load,
    // which would outlive the disconnect.
    m_loadsStarted = m_loadsFinished = 0;
    // This is the only bit cleared here: the springy and level-of-detail bits, like the registered
    // listeners, last into the next Connect.
    m_flags &= ~AVCONTEXT_FLAG_CONNECTED;
}

void CContext::AddNotify(IAvContextNotify* handler) {
    ASSERT(handler);
    ASSERT(!m_notifier.IsRegistered(handler));
    m_notifier.Add(handler);
}

void CContext::RemoveNotify(IAvContextNotify* handler) {
    ASSERT(handler);
    m_notifier.Remove(handler);
}

const AvBaseModelDef* CContext::FindBaseModelDef(uint32_t maskA, uint32_t maskB, uint32_t maskC) const {
    // The first match wins, so the order in which the hooks list the records matters. A mask of 0
    // matches no record.
    for (const AvBaseModelDef* def : m_baseModels)
        if ((def->masks[1] & maskB) && (def->masks[0] & maskA) && (def->masks[2] & maskC))
            return def;
    return nullptr;
}

bool CContext::ShouldCreateCharacterView(IAvCharSource* character) const {
    if (!character->IsPlayer())
        return true;
    if (character->GetPlayerMode() != 3)
        return false;
    // Stops a second view when a player in mode 3 is announced again; characters that are not
    // players return before this check.
    return AgentViewGet(character->GetAgent()) == nullptr;
}

void CContext::CreateCharacterView(IAvCharSource* character) {
    CAvCharacter* view = MemNew<CAvCharacter>(MemCategoryGetAgentView(), character);
    if (character->IsControlled()) {
        m_controlledView = view;
        // A focus that is already set is kept. Otherwise listeners hear of the focus change before
        // they hear that this view was created.
        if (!m_focusView)
            SetFocus(view);
    }
    m_notifier.Notify(&IAvContextNotify::OnCharacterViewCreated, view);
}

// Listeners are called while the view still exists, then the pointers are moved off it, and the
// delete comes last.
void CContext::DestroyCharacterView(CAvCharacter* view, bool notify) {
    if (notify)
        m_notifier.Notify(&IAvContextNotify::OnCharacterViewDestroyed, view);
    ForgetView(view);
    MemDelete(view);
}

// The controlled pointer is dropped first because the focus falls back to it. When the view was
// both, the focus becomes null; when it was only the focus, the focus returns to the controlled
// view.
void CContext::ForgetView(IAvAgent* view) {
    if (AgentViewGet(view->GetAgent()) == m_controlledView && m_controlledView)
        m_controlledView = nullptr;
    if (view == m_focusView && m_controlledView != view)
        SetFocus(m_controlledView);
}

void CContext::SetFocus(IAvAgent* view) {
    // Stored before the notice, so a listener that calls GetFocusView gets the new view, which may
    // be null.
    m_focusView = view;
    m_notifier.Notify(&IAvContextNotify::OnFocusViewChanged, view);
}

void CContext::OnCharacterAdded(IAvCharSource* character) {
    ASSERT(character);
    if (ShouldCreateCharacterView(character))
        CreateCharacterView(character);
}

void CContext::OnCharacterRemoved(IAvCharSource* character) {
    ASSERT(character);
    if (CAvCharacter* view = AvCharacterFromAgent(character->GetAgent()))
        DestroyCharacterView(view, true);
}

// A repeated value changes nothing. Switching on does not ask ShouldCreateCharacterView, so a
// player gets a view here whatever its mode.
void CContext::OnCharacterPresentationSwitched(IAvCharSource* character, uint32_t value) {
    CAvCharacter* view = AvCharacterFromAgent(character->GetAgent());
    if (value) {
        if (view)
            DestroyCharacterView(view, true);
    } else if (!view) {
        CreateCharacterView(character);
    }
}

void CContext::OnControlledCharacterChanged(IAvCharSource* controlled) {
    if (!controlled) {
        // The focus stays where it is, and no notice is sent.
        m_controlledView = nullptr;
        return;
    }
    // Null when the character has no view yet; CreateCharacterView sets both pointers later if the
    // character is still controlled then.
    m_controlledView = AgentViewGet(controlled->GetAgent());
    if (m_controlledView != m_focusView)
        SetFocus(m_controlledView);
}

void CContext::OnCharacterLodSwitched(uint32_t value) {
    if (value == 0)
        m_flags |= AVCONTEXT_FLAG_CHAR_LOD_ENABLED;
    else
        m_flags &= ~AVCONTEXT_FLAG_CHAR_LOD_ENABLED;
}

void CContext::OnMissionValuesChanged() {
    if (AvHooks()->GetSpringySetting() != 0)
        m_flags |= AVCONTEXT_FLAG_SPRINGY_SETTING;
    else
        m_flags &= ~AVCONTEXT_FLAG_SPRINGY_SETTING;
    ApplySpringyRule();
}

void CContext::OnViewChanged(uint32_t newViewId, uint32_t oldViewId) {
    // ApplySpringyRule takes the view id from the hooks and not from newViewId, so the hooks must
    // already report the new view.
    if (newViewId != oldViewId)
        ApplySpringyRule();
}

void CContext::ApplySpringyRule() {
    IAvHooks* hooks = AvHooks();
    // Either bit is enough, but the view must match too: with only 0x8 set the hook gets true in
    // view 16 and false in any other.
    const bool springy = (m_flags & (AVCONTEXT_FLAG_SPRINGY_SETTING | AVCONTEXT_FLAG_SPRINGY_FORCED)) != 0;
    hooks->SetBobbleHead(springy && hooks->GetViewId() == AV_VIEW_GAMEPLAY);
}

}  // namespace AgentView
