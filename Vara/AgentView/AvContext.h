#pragma once
// The agent-view context: the one place where the game layer's characters
// turn into presentation. It makes a view for each announced character,
// files it by agent id, tracks the controlled character's view and the focus
// view that the camera and the interface follow, tells its listeners about
// every view that comes and goes, and advances every view once per frame.
// It owns the LOD and shadow managers. One context per process, on the
// client context thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvCharLod.h"

namespace AgentView {

class CAvCharacter;
class IAvCharSource;
struct AvBaseModelDef;

class IAvContextNotify {
public:
    virtual void OnCharacterViewCreated(CAvCharacter* view) { (void)view; }
    virtual void OnCharacterViewDestroyed(CAvCharacter* view) { (void)view; }
    virtual void OnFocusViewChanged(IAvAgent* view) { (void)view; }

protected:
    ~IAvContextNotify() = default;
};

enum : uint32_t {
    AVCONTEXT_FLAG_CONNECTED = 0x1,
    AVCONTEXT_FLAG_CHAR_LOD_ENABLED = 0x2,
    AVCONTEXT_FLAG_SPRINGY_SETTING = 0x4,
    AVCONTEXT_FLAG_SPRINGY_FORCED = 0x8,
    AVCONTEXT_FLAG_SELECTION_CHANGED = 0x10,
};

// The view id of the gameplay view.
constexpr uint32_t AV_VIEW_GAMEPLAY = 16;

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // ---- Views ----
    void GetAgentViews(TArray<IAvAgent*>* out) const;
    void GetCharacterViews(TArray<CAvCharacter*>* out) const;
    CAvCharacter* GetControlledCharacterView() const;
    CAvCharacter* GetPlayerCharacterView() const { return GetControlledCharacterView(); }
    IAvAgent* GetFocusView() const { return m_focusView; }
    CAvManager& GetManager() { return m_manager; }
    CAvCharLodManager& GetLodManager() { return m_lod; }
    CAvShadowManager& GetShadowManager() { return m_shadow; }

    // ---- Loading ----
    uint32_t GetCharLoadsStarted() const { return m_loadsStarted; }
    uint32_t GetCharLoadsFinished() const { return m_loadsFinished; }
    void ResetCharLoadCounts() { m_loadsStarted = m_loadsFinished = 0; }
    void CountCharLoadStarted() { ++m_loadsStarted; }
    void CountCharLoadFinished() { ++m_loadsFinished; }
    uint32_t GetCharLoadingCount() const;
    void MarkCharactersNear(const float point[3], float radius);

    // ---- Settings ----
    uint32_t GetCharModelLimit() const { return m_lod.GetLimitIndex(); }
    uint32_t GetCharModelQuality() const { return m_lod.GetQualityIndex(); }
    void SetCharModelLimit(uint32_t value) { m_lod.SetLimitIndex(value); }
    void SetCharModelQuality(uint32_t value) { m_lod.SetQualityIndex(value); }
    void SetSpringyForced(bool on);
    uint32_t GetFlags() const { return m_flags; }
    bool IsCharLodEnabled() const { return m_flags & AVCONTEXT_FLAG_CHAR_LOD_ENABLED; }
    bool IsConnected() const { return m_flags & AVCONTEXT_FLAG_CONNECTED; }
    // The content factor of a key; 1.0 for kind 24, a zero value or a key
    // that the table lacks (no table is loaded yet).
    float GetContentFactor(uint64_t value, uint32_t kind) const;
    uint64_t GetItemAnimationToken(uint32_t animType, uint32_t animIndex) const;

    // ---- Frame ----
    void Advance(float dt);
    void AdvanceRender(float dt);
    void Connect();
    void Disconnect();
    void Initialize() {}

    void AddNotify(IAvContextNotify* handler);
    void RemoveNotify(IAvContextNotify* handler);

    // The first base-model record whose masks hold a bit of each of the
    // three masks (null when none).
    const AvBaseModelDef* FindBaseModelDef(uint32_t maskA, uint32_t maskB, uint32_t maskC) const;

    // ---- What the character context announces ----
    void OnCharacterAdded(IAvCharSource* character);
    void OnCharacterRemoved(IAvCharSource* character);
    // Value not 0 switches the character's presentation off, 0 on.
    void OnCharacterPresentationSwitched(IAvCharSource* character, uint32_t value);
    // The controlled character (null: none now).
    void OnControlledCharacterChanged(IAvCharSource* controlled);
    // The server's level-of-detail switch: 0 enables level of detail.
    void OnCharacterLodSwitched(uint32_t value);
    void OnForcedSpringyReset() { m_flags &= ~AVCONTEXT_FLAG_SPRINGY_FORCED; }
    // The agent selection's target changed (the previous target's agent, 0
    // for none): the frame's views see the flag, and the previous target's
    // sound takes its priority again at once.
    void OnSelectionChanged(uint32_t previousAgent);
    // The mission client's values and the view context's view changed.
    void OnMissionValuesChanged();
    void OnViewChanged(uint32_t newViewId, uint32_t oldViewId);

private:
    bool ShouldCreateCharacterView(IAvCharSource* character) const;
    void CreateCharacterView(IAvCharSource* character);
    void DestroyCharacterView(CAvCharacter* view, bool notify);
    void ForgetView(IAvAgent* view);
    void SetFocus(IAvAgent* view);
    void ApplySpringyRule();

    CAvManager m_manager;
    CAvCharLodManager m_lod;
    CAvShadowManager m_shadow;
    TArray<const AvBaseModelDef*> m_baseModels;
    uint32_t m_loadsStarted = 0;
    uint32_t m_loadsFinished = 0;
    uint32_t m_flags = 0;
    TTagList<IAvContextNotify> m_notifier;
    IAvAgent* m_controlledView = nullptr;
    IAvAgent* m_focusView = nullptr;
};

CContext* AgentViewContextGet();
// The view of an agent (null for a null agent or one without a view).
IAvAgent* AgentViewGet(const IAgent* agent);

}  // namespace AgentView
