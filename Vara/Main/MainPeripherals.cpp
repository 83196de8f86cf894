// The keyboard display and the hardware lighting in Vl2.

#include "Vara/Main/MainPeripherals.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/HwLighting/HwlAlienFX.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/Device/DvContext.h"
#include "Vara/World/Device/DvGameWorld.h"
#include "Vara/World/Device/LgDevice.h"
#include "Vara/World/HwLighting/HwlEffectManager.h"

namespace {

CharClient::CCharacter* Controlled() {
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

// The chat's new lines, told to the device context.
class CDeviceChat final : public ChatClient::IContextNotify {
public:
    void OnLineAdded(ChatClient::CChannel* channel, const ChatClient::CLine& line) override {
        Device::DvContext* context = Device::DvContextGet();
        if (!context || !channel || line.text.IsEmpty())
            return;
        const uint64_t key = static_cast<uint64_t>(line.stamp);
        context->OnChatLine(line.channel, static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32),
                            TextCoded(line.text.Str()));
    }
};

// What the lighting reads of the game.
class CLightingWorld final : public HwLighting::IHwlWorld {
public:
    bool HasControlledCharacter() override { return Controlled() != nullptr; }
    bool IsCharacterDefeated() override {
        CharClient::CCharacter* character = Controlled();
        return character && (character->IsDead() || character->IsDowned());
    }
    void CharacterPosition(float xy[2]) override { xy[0] = xy[1] = 0.0f; }
    bool CameraPoints(float*, float*) override { return false; }
};

struct DeviceState {
    Device::DvGameWorld world;
    CDeviceChat chat;
    CLightingWorld lighting;
    bool chatListening = false;
    bool hadCharacter = false;
    uint32_t level = 0;
};

DeviceState* s_state = nullptr;

// The chat's lines reach the context once the chat runs; the level goes to
// the lighting too.
void DeviceStep(void*, const View::ViewStepArgs& args) {
    Device::DvContext* context = Device::DvContextGet();
    if (!context || !s_state)
        return;
    if (!s_state->chatListening)
        if (ChatClient::CContext* chat = ChatClientContext()) {
            chat->AddListener(&s_state->chat);
            s_state->chatListening = true;
        }
    const uint32_t level = context->HasCharacter() ? s_state->world.CharacterLevel() : 0;
    if (level > s_state->level && s_state->level)
        HwLighting::HwlEffectManagerOnLevel(s_state->level, level);
    s_state->level = level;
    context->Advance(args.ms);
    const bool character = context->HasCharacter();
    if (character != s_state->hadCharacter) {
        s_state->hadCharacter = character;
        if (character)
            HwLighting::HwlEffectManagerOnCharacterAvailable();
        else
            HwLighting::HwlEffectManagerOnCharacterLost();
    }
}

void LightingStep(void*, const View::ViewStepArgs& args) { HwLighting::HwlEffectManagerUpdate(args.a); }

}  // namespace

void MainPeripheralsStart(void (*line)(const char* text)) {
    if (s_state)
        return;
    s_state = MemNew<DeviceState>(MemCategoryGetVara());
    Device::DvContextCreate(&s_state->world);
    HwlCreate();
    HwLighting::HwlEffectManagerCreate(&s_state->lighting);
    View::ViewSetStepSlot(View::STEP_DEVICE, DeviceStep, nullptr);
    View::ViewSetStepSlot(View::STEP_HARDWARE_LIGHTING, LightingStep, nullptr);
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

void MainPeripheralsStop() {
    if (!s_state)
        return;
    View::ViewSetStepSlot(View::STEP_DEVICE, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_HARDWARE_LIGHTING, nullptr, nullptr);
    if (s_state->chatListening)
        if (ChatClient::CContext* chat = ChatClientContext())
            chat->RemoveListener(&s_state->chat);
    HwLighting::HwlEffectManagerDestroy();
    HwlDestroy();
    Device::DvContextDestroy();
    MemDelete(s_state);
    s_state = nullptr;
}
