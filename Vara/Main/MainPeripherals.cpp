// The keyboard display and the hardware lighting in Vl2.

#include "Vara/Main/MainPeripherals.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Services/HwLighting/HwlAlienFX.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Device/DvContext.h"
#include "Vara/World/Device/DvGameWorld.h"
#include "Vara/World/Device/LgDevice.h"
#include "Vara/World/HwLighting/HwlCharacterEvents.h"
#include "Vara/World/HwLighting/HwlEffectManager.h"
#include "Vara/WorldView/WvCameraLink.h"
#include "Vara/WorldView/WvContext.h"

namespace {

// The chat's new lines, told to the device context.
class CDeviceChat final : public ChatClient::IContextNotify {
public:
    void OnLineAdded(ChatClient::CChannel* channel, const ChatClient::CLine& line) override {
        Device::DvContext* context = Device::DvContextGet();
        // Lines without a channel or text are dropped, as are those that arrive while no device
        // context exists.
        if (!context || !channel || line.text.IsEmpty())
            return;
        // The 64-bit stamp goes over as two halves, low one first: 0x0000000500000007 is passed as
        // 7, then 5.
        const uint64_t key = static_cast<uint64_t>(line.stamp);
        context->OnChatLine(line.channel, static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32),
                            TextCoded(line.text.Str()));
    }
};

// Gives the collider's x and y and drops the height. On false xy is left as it was, so the caller
// must supply its own fallback.
bool AgentGroundPosition(CAgent* agent, float xy[2]) {
    IAgentCollider* collider = agent ? agent->GetCollider() : nullptr;
    if (!collider)
        return false;
    float position[3];
    collider->GetPosition(position);
    xy[0] = position[0];
    xy[1] = position[1];
    return true;
}

// The skills' content type of the configuration's revive skills.
constexpr uint32_t CONTENT_TYPE_SKILL = 47;
constexpr uint32_t CONFIG_REVIVE_SKILLS[2] = {555, 556};
constexpr uint32_t CONFIG_CONDITIONS[2] = {80, 83};

// Compares addresses, not contents: a skill matches when it is the very record the table returns
// for one of the ids. Null is refused first, so it cannot match a lookup that yields null.
bool IsConfigured(const void* skill, const uint32_t (&configs)[2]) {
    if (!skill)
        return false;
    for (uint32_t config : configs)
        if (CfgTableGetRecord(config, CONTENT_TYPE_SKILL) == skill)
            return true;
    return false;
}

// What the lighting reads of the game.
class CLightingWorld final : public HwLighting::IHwlWorld, public HwLighting::IHwlCharacterRules {
public:
    bool HasControlledCharacter() override { return CharClientControlled() != nullptr; }
    bool IsCharacterDefeated() override {
        CharClient::CCharacter* character = CharClientControlled();
        // Downed counts as defeated just as dead does; without a controlled character the answer
        // is false.
        return character && (character->IsDead() || character->IsDowned());
    }
    void CharacterPosition(float xy[2]) override {
        CharClient::CCharacter* character = CharClientControlled();
        // Without a character or a collider the position is the origin, so xy is filled on every
        // path.
        if (!character || !AgentGroundPosition(character->GetAgent(), xy))
            xy[0] = xy[1] = 0.0f;
    }
    // The world camera's eye and the point it looks at.
    bool CameraPoints(float from[3], float to[3]) override {
        // The view, its camera and the camera link must all be there before the pose is read;
        // otherwise from and to stay untouched.
        CWvContext* view = WorldViewPeek();
        if (!view || !view->IsCameraAvailable() || !WvCameraLinkGet())
            return false;
        WvCameraPose pose;
        WvCameraLinkGet()->CameraGet(true, &pose);
        from[0] = pose.eye.x, from[1] = pose.eye.y, from[2] = pose.eye.z;
        to[0] = pose.lookAt.x, to[1] = pose.lookAt.y, to[2] = pose.lookAt.z;
        return true;
    }
    // The emote records of this content name no lighting effect.
    unsigned EmoteEffect(uint32_t) override { return 0; }
    bool IsReviveSkill(const void* skill) override { return IsConfigured(skill, CONFIG_REVIVE_SKILLS); }
    bool IsConfiguredCondition(const void* skill) override { return IsConfigured(skill, CONFIG_CONDITIONS); }
    bool AgentPosition(uint32_t agentId, float xy[2]) override { return AgentGroundPosition(AgentGet(agentId), xy); }
};

// Holds in one allocation the objects whose addresses are handed to the device context, the chat
// and the effect manager, so it must outlive those uses. lighting is declared before
// lightingEvents, which takes its address.
struct DeviceState {
    Device::DvGameWorld world;
    CDeviceChat chat;
    CLightingWorld lighting;
    HwLighting::CHwlCharacterEvents lightingEvents{&lighting};
    bool chatListening = false;
    bool hadCharacter = false;
};

// Null before the start and after the stop. The frame steps test it, and a second start returns at
// once.
DeviceState* s_state = nullptr;

// The chat's lines reach the context once the chat runs. Without a display
// (the manager refused the binding for good) the context has nothing to
// draw for, and the frames leave it alone.
void DeviceStep(void*, const View::ViewStepArgs& args) {
    Device::DvContext* context = Device::DvContextGet();
    if (!context || !s_state || !context->Device()->HasApp())
        return;
    // The chat may come up later than the peripherals, so this is tried each frame until it
    // exists; the flag keeps the listener from being added twice.
    if (!s_state->chatListening)
        if (ChatClient::CContext* chat = ChatClientContext()) {
            chat->AddListener(&s_state->chat);
            s_state->chatListening = true;
        }
    context->Advance(args.ms);
}

// The lighting follows the controlled character and hears its events.
void LightingStep(void*, const View::ViewStepArgs& args) {
    if (!s_state)
        return;
    CharClient::CCharacter* controlled = CharClientControlled();
    // Reports only the change between some character and none. When one character replaces another
    // in a single frame, both sides are true and nothing is sent; only Follow below sees the swap.
    if ((controlled != nullptr) != s_state->hadCharacter) {
        s_state->hadCharacter = controlled != nullptr;
        if (controlled)
            HwLighting::HwlEffectManagerOnCharacterAvailable();
        else
            HwLighting::HwlEffectManagerOnCharacterLost();
    }
    // Called every frame, with null too, so that the events let go of a character that is gone.
    s_state->lightingEvents.Follow(controlled);
    HwLighting::HwlEffectManagerUpdate(args.a);
}

}  // namespace

void MainPeripheralsStart(void (*line)(const char* text)) {
    if (s_state)
        return;
    s_state = MemNew<DeviceState>(MemCategoryGetVara());
    // The state has to exist first, since the context takes its world by address; the same goes
    // for the manager and the lighting below.
    Device::DvContextCreate(&s_state->world);
    HwlCreate();
    HwLighting::HwlEffectManagerCreate(&s_state->lighting);
    View::ViewSetStepSlot(View::STEP_DEVICE, DeviceStep, nullptr);
    View::ViewSetStepSlot(View::STEP_HARDWARE_LIGHTING, LightingStep, nullptr);
    // Both can be asked only after the creations above. An absent part changes just the message:
    // the step slots stay set either way.
    const bool display = Device::DvContextGet()->Device()->HasApp();
    const bool lighting = HwLighting::HwlEffectManagerExists();
    if (line && (!display || !lighting)) {
        const char* text = !display && !lighting ? "Vl2: the keyboard display and the hardware lighting are absent"
                           : !display            ? "Vl2: the keyboard display is absent"
                                                 : "Vl2: the hardware lighting is absent";
        line(text);
    }
}

void MainPeripheralsMapLoaded() {
    if (s_state)
        s_state->world.SetMapLoaded(true);
    HwLighting::HwlEffectManagerOnLoadEnd();
}

void MainPeripheralsMapLeft() {
    if (s_state)
        s_state->world.SetMapLoaded(false);
    HwLighting::HwlEffectManagerOnLoadStart();
}

// Takes things down in the reverse order of the start: effect manager, lighting service, device
// context. The state goes last, because the others were given addresses inside it.
void MainPeripheralsStop() {
    if (!s_state)
        return;
    // The steps leave the view first, so no later frame runs them on objects that are going away.
    View::ViewSetStepSlot(View::STEP_DEVICE, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_HARDWARE_LIGHTING, nullptr, nullptr);
    // The chat context may already be gone; then there is no list to leave.
    if (s_state->chatListening)
        if (ChatClient::CContext* chat = ChatClientContext())
            chat->RemoveListener(&s_state->chat);
    // Lets go of the character while lightingEvents still exists.
    s_state->lightingEvents.Follow(nullptr);
    HwLighting::HwlEffectManagerDestroy();
    HwlDestroy();
    Device::DvContextDestroy();
    MemDelete(s_state);
    s_state = nullptr;
}
