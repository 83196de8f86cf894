#pragma once
// Item views: items lying in the world. A view loads the item's model once,
// lays it on the ground under the item (tilted to the slope, upright when
// there is no ground within reach), plays the idle animation, starts the
// world effect the item asks for and applies the guild emblem it carries.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/AgentView/AvAgent.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/AgentView/AvSelection.h"

namespace AgentView {

constexpr uint64_t AVITEM_ANIM_IDLE = 0x172AB1D5;
constexpr uint32_t AVITEM_MODEL_LOAD_FLAGS = 0x20;
// The ground is looked for this far above and below the item.
constexpr float AVITEM_GROUND_REACH = 36.0f;
constexpr Guid AVITEM_WORLD_EFFECT = {0x155E609B, 0xE41B, 0x4696, {0x98, 0x50, 0x5F, 0xF7, 0x67, 0x44, 0xBF, 0xA0}};

class IAvItemNotify {
public:
    // The guild whose emblem the item shows.
    virtual void OnItemEmblem(const Guid& guild) { (void)guild; }

protected:
    ~IAvItemNotify() = default;
};

// An item agent of the item client.
class IAvItemSource {
public:
    virtual IAgent* GetAgent() { return nullptr; }
    virtual uint32_t GetAgentId() = 0;
    virtual uint32_t GetType() { return AV_AGENT_TYPE_ITEM; }
    // The name of the item's definition (null without an item).
    virtual const char16_t* GetName() { return nullptr; }
    virtual void GetPosition(SectionPoint* out) = 0;
    virtual void GetEulerAngles(float out[3]) { out[0] = out[1] = out[2] = 0.0f; }
    virtual float GetHeight() { return 0.0f; }
    // Null or empty: no model.
    virtual const char16_t* GetModelFile() = 0;
    virtual float GetIdleStart() { return 0.0f; }
    virtual bool WantsWorldEffect() { return false; }
    virtual void ApplyEmblemWhenLoaded(const Guid& guild, IAvModel* model) { (void)guild, (void)model; }
    virtual void RegisterNotify(IAvItemNotify* notify) = 0;
    virtual void UnregisterNotify(IAvItemNotify* notify) = 0;

protected:
    ~IAvItemSource() = default;
};

class CAvItem final : public IAvAgent, public IAvItemNotify {
public:
    explicit CAvItem(IAvItemSource* item);
    ~CAvItem() override;
    CAvItem(const CAvItem&) = delete;
    CAvItem& operator=(const CAvItem&) = delete;

    CAvItem* AsItem() override { return this; }
    IAgent* GetAgent() const override { return m_item->GetAgent(); }
    uint32_t GetAgentId() const override { return m_agentId; }
    const char16_t* GetName() const override;
    void GetFacing(float out[3]) const override;
    float GetYaw() const override;
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
    void GetAttachPosition(SectionPoint* out) const override;
    void GetPosition(SectionPoint* out) const override { m_item->GetPosition(out); }
    // Only the selection marks move with the frame.
    void Advance(float dt, const float cameraPoint[3]) override;
    void GetTransform(Matrix43* out, float scale) const override;
    uint32_t GetKind() const override { return m_item->GetType(); }
    IAvModel* GetModel() const override;
    const CAvSelectionEffect& GetSelection() const { return m_selection; }
    IAvItemSource* GetItem() const { return m_item; }
    AvEffect GetWorldEffect() const { return m_effect; }

    void OnItemEmblem(const Guid& guild) override;

private:
    void LayOnGround();
    void StartWorldEffect();

    IAvItemSource* m_item;
    uint32_t m_agentId;
    CAvModelRef m_model;
    AvEffect m_effect = 0;
    // An invalid matrix is logged once, until a valid one comes again.
    mutable bool m_matrixReported = false;
    CAvSelectionEffect m_selection;
};

// Creates the view of an item agent and files it.
CAvItem* AvItemCreate(IAvItemSource* item);

}  // namespace AgentView
