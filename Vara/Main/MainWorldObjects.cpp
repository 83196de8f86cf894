// The world's objects: the gadget and item clients' objects behind the
// agent views' source interfaces, a view for each, and the agents' bodies
// on the map's collision scene.

#include "Vara/Main/MainWorldObjects.h"

#include <cstring>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgBodies.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Agent/AgKinds.h"
#include "Services/File3/FileId.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvGadget.h"
#include "Vara/AgentView/AvItem.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliHealth.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliItem.h"

namespace {

using namespace AgentView;

struct ModelName {
    explicit ModelName(uint32_t fileId) { FileConvertIdToPath(fileId, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};
const ModelName s_gadgetModel(MAIN_OBJECTS_GADGET_MODEL_FILE_ID);
const ModelName s_itemModel(MAIN_OBJECTS_ITEM_MODEL_FILE_ID);

void AgentPoint(const CAgent* agent, SectionPoint* out) {
    IAgent* outer = agent ? agent->GetOuter() : nullptr;
    if (!outer) {
        *out = {};
        return;
    }
    outer->GetSectionPoint(out);
}

float AgentScale(const CAgent* agent) {
    IAgent* outer = agent ? agent->GetOuter() : nullptr;
    CAgentKeyframed* keyframed = outer ? outer->AsKeyframed() : nullptr;
    return keyframed && keyframed->GetScale() > 0.0f ? keyframed->GetScale() : 1.0f;
}

// A gadget as its view reads it. The gadget's emblem is its owner guild's:
// the source hears the gadget's owner change and tells the view, whose
// model then takes that guild's emblem.
class CGadgetSource final : public IAvGadgetSource, private GadgetClient::IGadgetNotify {
public:
    explicit CGadgetSource(GadgetClient::CGadget* gadget) : m_gadget(gadget) { gadget->RegisterNotify(this); }
    ~CGadgetSource() {
        if (m_gadget)
            m_gadget->UnregisterNotify(this);
    }
    GadgetClient::CGadget* Gadget() const { return m_gadget; }
    // The gadget goes: its view is told, then nothing reaches the gadget.
    void Forget() {
        if (IAvGadgetNotify* notify = m_notify) {
            m_notify = nullptr;
            notify->OnGadgetDestroyed();
        }
        if (m_gadget)
            m_gadget->UnregisterNotify(this);
        m_gadget = nullptr;
    }
    // A gadget that came with its owner guild: the view takes its emblem
    // as if the owner had just changed.
    void TakeKnownOwner() {
        if (m_gadget && !GuidIsZero(m_gadget->GetOwnerGuild()))
            OnOwnerGuildChanged(&m_gadget->GetOwnerGuild());
    }

    IAgent* GetAgent() override { return m_gadget ? m_gadget->GetAgent()->GetOuter() : nullptr; }
    uint32_t GetAgentId() override { return m_gadget ? m_gadget->GetAgentId() : 0; }
    uint32_t GetType() override { return m_gadget ? m_gadget->GetType() : 0; }
    const char16_t* GetName() override {
        const char16_t* name = m_gadget ? m_gadget->GetNameOverride() : nullptr;
        return name ? name : u"";
    }
    void GetPosition(SectionPoint* out) override { AgentPoint(m_gadget ? m_gadget->GetAgent() : nullptr, out); }
    float GetYaw() override {
        IAgent* agent = GetAgent();
        return agent ? agent->GetYaw() : 0.0f;
    }
    void GetEulerAngles(float out[3]) override {
        out[0] = out[1] = 0.0f;
        out[2] = GetYaw();
    }
    float GetScale() override { return AgentScale(m_gadget ? m_gadget->GetAgent() : nullptr); }
    const char16_t* GetModelFile() override { return s_gadgetModel.text; }
    bool IsInteractable() override { return m_gadget && m_gadget->CanInteract(); }
    bool IsCombatant() override { return m_gadget && m_gadget->IsCombatant(); }
    void GetHealth(float* current, float* maximum) override {
        GadgetClient::CHealth* health = m_gadget ? m_gadget->GetHealth() : nullptr;
        *current = health ? health->GetCurrent() : 0.0f;
        *maximum = health ? health->GetMax() : 0.0f;
    }
    void RegisterNotify(IAvGadgetNotify* notify) override { m_notify = notify; }
    void UnregisterNotify(IAvGadgetNotify* notify) override {
        if (m_notify == notify)
            m_notify = nullptr;
    }
    // At once when the model has loaded, else once its geometry is in
    // (a zero owner: the default emblem).
    void ApplyEmblem(IAvModel* model) override {
        if (!model || !m_gadget)
            return;
        const Guid& guild = m_gadget->GetOwnerGuild();
        model->ApplyEmblem(guild);
        if (GuidIsZero(guild))
            return;
        char id[40];
        GuidToStr(guild, id, sizeof id);
        ConsoleLine(CONSOLE_OUT, "Vl2: the gadget of agent %u takes the emblem of its guild %s", m_gadget->GetAgentId(),
                    id);
    }

private:
    // ---- GadgetClient::IGadgetNotify ----
    void OnOwnerGuildChanged(const Guid*) override {
        if (m_notify)
            m_notify->OnEmblemChanged();
    }
    // The gadget client deletes a gadget without removing it first when
    // its context goes.
    void OnGadgetDestroyed(GadgetClient::CGadget* gadget) override {
        if (gadget != m_gadget)
            return;
        m_gadget->UnregisterNotify(this);
        m_gadget = nullptr;
    }

    GadgetClient::CGadget* m_gadget;
    IAvGadgetNotify* m_notify = nullptr;
};

class CAttackTargetSource final : public IAvAttackTargetSource {
public:
    explicit CAttackTargetSource(GadgetClient::CAttackTarget* target) : m_target(target) {}
    GadgetClient::CAttackTarget* Target() const { return m_target; }
    IAgent* GetAgent() override { return m_target->GetAgent()->GetOuter(); }
    uint32_t GetAgentId() override { return m_target->GetAgentId(); }
    uint32_t GetGadgetAgentId() override { return m_target->GetOwner() ? m_target->GetOwner()->GetAgentId() : 0; }
    void GetPosition(SectionPoint* out) override { AgentPoint(m_target->GetAgent(), out); }
    uint64_t GetPointToken() override { return m_target->GetToken(); }

private:
    GadgetClient::CAttackTarget* m_target;
};

class CItemSource final : public IAvItemSource, public ItemClient::IItemAgentNotify {
public:
    // The item itself answers nothing here: the view asks its agent, which
    // this source listens to until the agent lets go of it.
    CItemSource(ItemClient::CItem*, ItemClient::CItemAgent* agent) : m_agent(agent) { agent->RegisterNotify(this); }
    ~CItemSource() {
        if (m_agent)
            m_agent->UnregisterNotify(this);
    }
    // Null once the agent has gone: the view's questions get neutral answers
    // until the object is dropped.
    ItemClient::CItemAgent* ItemAgent() const { return m_agent; }
    IAgent* GetAgent() override { return m_agent ? m_agent->GetAgent()->GetOuter() : nullptr; }
    uint32_t GetAgentId() override { return m_agentId; }
    void GetPosition(SectionPoint* out) override { AgentPoint(m_agent ? m_agent->GetAgent() : nullptr, out); }
    float GetHeight() override {
        IAgent* agent = GetAgent();
        return agent ? agent->GetHeight() : 0.0f;
    }
    const char16_t* GetModelFile() override { return s_itemModel.text; }
    bool WantsWorldEffect() override { return true; }
    // At once when the model has loaded, else once its geometry is in.
    void ApplyEmblemWhenLoaded(const Guid& guild, IAvModel* model) override {
        if (!model)
            return;
        model->ApplyEmblem(guild);
        if (GuidIsZero(guild))
            return;
        char id[40];
        GuidToStr(guild, id, sizeof id);
        ConsoleLine(CONSOLE_OUT, "Vl2: the item of agent %u takes the emblem of guild %s", m_agentId, id);
    }
    void RegisterNotify(IAvItemNotify* notify) override { m_notify = notify; }
    void UnregisterNotify(IAvItemNotify* notify) override {
        if (m_notify == notify)
            m_notify = nullptr;
    }
    // An owner the agent was told before the view was made: the view takes
    // its emblem as if the owner had just come.
    void TakeKnownOwner() {
        if (const ItMsgGuid* owner = m_agent ? m_agent->GetOwner() : nullptr)
            OnItemAgentOwner(owner);
    }
    // The item agent deletes itself right after this notice.
    void OnItemAgentRemoved() override { m_agent = nullptr; }
    // The guild whose emblem the item shows.
    void OnItemAgentOwner(const ItMsgGuid* owner) override {
        if (!m_notify)
            return;
        Guid guild;
        std::memcpy(&guild, owner->bytes, sizeof guild);
        m_notify->OnItemEmblem(guild);
    }

private:
    ItemClient::CItemAgent* m_agent;
    const uint32_t m_agentId = m_agent->GetAgent()->GetAgentId();
    IAvItemNotify* m_notify = nullptr;
};

// One object and its view; the view may already be gone when the views
// were all let go together.
struct Object {
    uint32_t agentId = 0;
    uint32_t kind = 0;  // AV_AGENT_TYPE_*
    CGadgetSource* gadget = nullptr;
    CAttackTargetSource* target = nullptr;
    CItemSource* item = nullptr;
    IAvAgent* view = nullptr;
    bool loadSaid = false;
};

class CObjects final : public GadgetClient::IContextNotify, public ItemClient::IContextNotify {
public:
    ~CObjects() {
        while (m_objects.Count())
            Drop(m_objects.Count() - 1);
    }

    void OnGadgetAdded(GadgetClient::CGadget* gadget) override {
        if (Find(gadget->GetAgentId()) >= 0)
            return;
        Object& object = m_objects.New();
        object = {};
        object.agentId = gadget->GetAgentId();
        object.kind = AV_AGENT_TYPE_GADGET;
        object.gadget = MemNew<CGadgetSource>(MemCategoryGetVara(), gadget);
        object.view = AvGadgetCreate(object.gadget);
        ConsoleLine(CONSOLE_OUT, "Vl2: the gadget of agent %u (type %u) has its view", object.agentId,
                    gadget->GetType());
        if (object.view)
            object.gadget->TakeKnownOwner();
    }
    void OnGadgetRemoved(GadgetClient::CGadget* gadget) override { Remove(gadget->GetAgentId()); }
    void OnAttackTargetAdded(GadgetClient::CAttackTarget* target) override {
        if (Find(target->GetAgentId()) >= 0)
            return;
        Object& object = m_objects.New();
        object = {};
        object.agentId = target->GetAgentId();
        object.kind = AV_AGENT_TYPE_GADGET_ATTACK_TARGET;
        object.target = MemNew<CAttackTargetSource>(MemCategoryGetVara(), target);
        object.view = AvAttackTargetCreate(object.target);
        ConsoleLine(CONSOLE_OUT, "Vl2: the attack target of agent %u (on gadget %u) has its view", object.agentId,
                    object.target->GetGadgetAgentId());
    }
    void OnAttackTargetRemoved(GadgetClient::CAttackTarget* target) override { Remove(target->GetAgentId()); }

    void OnItemAgentAdded(ItemClient::CItem* item) override {
        ItemClient::CItemAgent* agent = item->GetItemAgent();
        if (!agent)
            return;
        // An item agent of the id that went before its object was dropped.
        const int known = Find(agent->GetAgent()->GetAgentId());
        if (known >= 0 && m_objects[known].item && !m_objects[known].item->ItemAgent())
            Drop(static_cast<unsigned>(known));
        else if (known >= 0)
            return;
        Object& object = m_objects.New();
        object = {};
        object.agentId = agent->GetAgent()->GetAgentId();
        object.kind = AV_AGENT_TYPE_ITEM;
        object.item = MemNew<CItemSource>(MemCategoryGetVara(), item, agent);
        object.view = AvItemCreate(object.item);
        ConsoleLine(CONSOLE_OUT, "Vl2: the item of agent %u (item %u) lies in the world with its view",
                    object.agentId, item->GetId());
        if (object.view)
            object.item->TakeKnownOwner();
    }

    // The gadgets and targets the client knows already.
    void TakeKnown() {
        GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
        if (!gadgets)
            return;
        uint32_t cursor = 0;
        while (GadgetClient::CGadget* gadget = gadgets->GetNextGadget(&cursor))
            OnGadgetAdded(gadget);
    }

    void Advance() {
        // Items whose agent went (picked up, destroyed, the game left).
        for (unsigned i = m_objects.Count(); i-- > 0;)
            if (m_objects[i].item && !m_objects[i].item->ItemAgent())
                Drop(i);
        for (Object& object : m_objects) {
            if (object.loadSaid || !LiveView(object))
                continue;
            // A view's model comes with a reference of its own.
            IAvModel* model = object.view->GetModel();
            const bool hasModel = model != nullptr, loaded = model && model->IsLoaded();
            if (model)
                model->Release();
            if (object.kind != AV_AGENT_TYPE_GADGET_ATTACK_TARGET && !loaded)
                continue;
            object.loadSaid = true;
            SectionPoint at;
            object.view->GetPosition(&at);
            const char* what = object.kind == AV_AGENT_TYPE_GADGET ? "gadget"
                               : object.kind == AV_AGENT_TYPE_ITEM ? "item"
                                                                   : "attack target";
            ConsoleLine(CONSOLE_OUT, "Vl2: the %s of agent %u stands in the world at (%.1f, %.1f, %.1f)%s", what,
                        object.agentId, static_cast<double>(at.x), static_cast<double>(at.y),
                        static_cast<double>(at.z), hasModel ? ", its model loaded" : "");
        }
    }

    // Whether an agent's mark in the set changes to now (and changes it).
    static bool Mark(TArray<uint32_t>* set, uint32_t agentId, bool now) {
        unsigned at = 0;
        while (at < set->Count() && (*set)[at] != agentId)
            ++at;
        const bool was = at < set->Count();
        if (now == was)
            return false;
        if (now)
            set->Add(agentId);
        else
            set->RemoveAt(at);
        return true;
    }

    // The characters whose view's stun flag changed since the last frame,
    // and a stun's own effect (a daze on the character's model), as it
    // starts and as it goes.
    void WatchStuns() {
        TArray<CAvCharacter*> views;
        AgentViewContextGet()->GetCharacterViews(&views);
        for (CAvCharacter* view : views) {
            const uint32_t agentId = view->GetAgentId();
            const bool stunned = (view->GetCharFlags() & AVCHAR_FLAG_STUNNED) != 0;
            if (Mark(&m_stunned, agentId, stunned))
                ConsoleLine(CONSOLE_OUT, "Vl2: the character of agent %u is %s", agentId,
                            stunned ? "stunned" : "no longer stunned");
            const AvEffect effect = view->GetGear().Effects().GetStunEffect();
            const bool playing = effect && AvEffects()->IsAlive(effect) && !AvEffects()->IsFinished(effect);
            if (!Mark(&m_stunEffects, agentId, playing))
                continue;
            if (playing)
                ConsoleLine(CONSOLE_OUT, "Vl2: the stun effect of agent %u plays (effect definition %u)", agentId,
                            static_cast<unsigned>(AvEffects()->GetDef(effect)));
            else
                ConsoleLine(CONSOLE_OUT, "Vl2: the stun effect of agent %u is over", agentId);
        }
    }

    MainWorldObjectCounts Count() const {
        MainWorldObjectCounts counts;
        for (const Object& object : m_objects) {
            if (!LiveView(object) || (object.item && !object.item->ItemAgent()))
                continue;
            if (object.kind == AV_AGENT_TYPE_GADGET)
                ++counts.gadgets;
            else if (object.kind == AV_AGENT_TYPE_ITEM)
                ++counts.items;
            else
                ++counts.attackTargets;
            if (IAvModel* model = object.view->GetModel()) {
                if (model->IsLoaded())
                    ++counts.modelsLoaded;
                model->Release();
            }
        }
        return counts;
    }

private:
    int Find(uint32_t agentId) const {
        for (unsigned i = 0; i < m_objects.Count(); ++i)
            if (m_objects[i].agentId == agentId)
                return static_cast<int>(i);
        return -1;
    }
    // The view is still the manager's (the context's disconnect deletes
    // every view at once).
    static bool LiveView(const Object& object) {
        return object.view && AgentViewContextGet()->GetManager().GetById(object.agentId) == object.view;
    }
    void Remove(uint32_t agentId) {
        const int at = Find(agentId);
        if (at >= 0)
            Drop(static_cast<unsigned>(at));
    }
    void Drop(unsigned index) {
        Object object = m_objects[index];
        m_objects.RemoveAt(index);
        if (object.gadget)
            object.gadget->Forget();
        if (LiveView(object))
            MemDelete(object.view);
        MemDelete(object.gadget);
        MemDelete(object.target);
        MemDelete(object.item);
    }

    TArray<Object> m_objects;
    TArray<uint32_t> m_stunned;
    TArray<uint32_t> m_stunEffects;
};

constinit CObjects* s_objects = nullptr;
// Bodies on the scene of whichever map is loaded; kept for the program's
// life, as a body the scene releases late still reports to its maker.
constinit CAgentSceneBodies* s_bodies = nullptr;

}  // namespace

void MainWorldObjectsStart() {
    if (s_objects)
        return;
    if (!s_bodies)
        s_bodies = MemNew<CAgentSceneBodies>(MemCategoryGetVara());
    if (AgentContextGet() && !AgentGetColliderMaker())
        AgentSetColliderMaker(s_bodies);
    s_objects = MemNew<CObjects>(MemCategoryGetVara());
    if (GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext())
        gadgets->RegisterNotify(s_objects);
    if (ItemClient::CContext* items = ItemClient::ItemClientContext())
        items->RegisterNotify(s_objects);
    s_objects->TakeKnown();
}

void MainWorldObjectsStop() {
    if (!s_objects)
        return;
    if (GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext())
        gadgets->UnregisterNotify(s_objects);
    if (ItemClient::CContext* items = ItemClient::ItemClientContext())
        items->UnregisterNotify(s_objects);
    MemDelete(s_objects);
    s_objects = nullptr;
    if (AgentContextGet() && AgentGetColliderMaker() == s_bodies)
        AgentSetColliderMaker(nullptr);
    s_bodies->FreeRetired();
}

void MainWorldObjectsAdvance() {
    if (s_objects) {
        s_objects->Advance();
        s_objects->WatchStuns();
    }
}

MainWorldObjectCounts MainWorldObjectsCount() { return s_objects ? s_objects->Count() : MainWorldObjectCounts{}; }
