// The keyboard display and the hardware lighting in Vl2.

#include "Vara/Main/MainPeripherals.h"

#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/HwLighting/HwlAlienFX.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/World/Device/DvContext.h"
#include "Vara/World/Device/LcdApp.h"
#include "Vara/World/Device/LgDevice.h"
#include "Vara/World/HwLighting/HwlEffectManager.h"
#include "Vara/World/Wvw/WvwCliContext.h"

namespace {

CharClient::CCharacter* Controlled() {
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

CharClient::CCoreStats* CoreStats() {
    CharClient::CCharacter* character = Controlled();
    return character ? character->GetCoreStats() : nullptr;
}

// What the keyboard display reads of the game.
class CDeviceWorld final : public Device::IDvWorld {
public:
    bool mapLoaded = false;

    bool HasControlledCharacter() override { return Controlled() != nullptr; }
    const char16_t* CharacterName() override {
        CharClient::CCharacter* character = Controlled();
        return character ? character->GetName() : u"";
    }
    uint32_t CharacterLevel() override {
        CharClient::CCoreStats* stats = CoreStats();
        return stats ? stats->GetLevel() : 0;
    }
    TextCoded ProfessionName() override { return TextCoded(); }
    uint32_t CharacterForm() override { return 2; }
    TextCoded MapName() override { return TextCoded(); }
    uint32_t Attribute(unsigned index) override {
        CharClient::CCoreStats* stats = CoreStats();
        return stats ? stats->GetAttributeValue(index) : 0;
    }
    float Health() override {
        CharClient::CCharacter* character = Controlled();
        return character && character->GetHealth() ? character->GetHealth()->GetHealth() : 0.0f;
    }
    // The completion counts come with the points-of-interest progress,
    // which the client does not keep per map: none are reported.
    void Completion(uint32_t, uint32_t, uint32_t* done, uint32_t* total) override { *done = *total = 0; }
    bool IsMapLoaded() override { return mapLoaded; }
    bool IsOnWvwMap() override {
        WvwClient::CContext* wvw = WvwClientContext();
        return wvw && wvw->IsOnWvwMap();
    }
    uint32_t WvwCountdownMs() override {
        WvwClient::CContext* wvw = WvwClientContext();
        return wvw ? wvw->GetCountdownB() : 0;
    }
    const void* LastCompletedTier() override {
        WvwClient::CContext* wvw = WvwClientContext();
        return wvw ? wvw->GetLastCompletedTier() : nullptr;
    }
    bool ScoreTier(uint32_t* start, uint32_t* end, float* bonus, TextCoded* name) override {
        WvwClient::CContext* wvw = WvwClientContext();
        *bonus = 0.0f;
        *name = TextCoded();
        return wvw && wvw->GetScoreTier(wvw->GetClientTeam(), start, end) != nullptr;
    }
    uint32_t CharacterWvwTeam() override {
        WvwClient::CContext* wvw = WvwClientContext();
        return wvw ? wvw->GetClientTeam() : 0;
    }
    uint32_t TeamScore(uint32_t team) override {
        WvwClient::CContext* wvw = WvwClientContext();
        return wvw ? wvw->GetScore(team) : 0;
    }
    bool TeamHasWorld(uint32_t team) override {
        WvwClient::CContext* wvw = WvwClientContext();
        if (!wvw)
            return false;
        const Guid world = wvw->GetTeamWorld(team);
        const Guid zero{};
        return std::memcmp(&world, &zero, sizeof world) != 0;
    }
    TextCoded TeamName(uint32_t team) override {
        WvwClient::CContext* wvw = WvwClientContext();
        return wvw ? wvw->GetTeamName(team) : TextCoded();
    }
    // The device's images are read only once a display manager asks for
    // the pages, which never happens without one.
    const uint8_t* LockImage(unsigned, uint32_t*, uint32_t*, uint32_t*) override { return nullptr; }
    void UnlockImage(unsigned) override {}
};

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
    CDeviceWorld world;
    CDeviceChat chat;
    CLightingWorld lighting;
    bool chatListening = false;
    bool hadCharacter = false;
    uint32_t level = 0;
    float health = 0.0f;
};

DeviceState* s_state = nullptr;

// The character's level and health, told to the context when they change.
void DeviceStep(void*, const View::ViewStepArgs& args) {
    Device::DvContext* context = Device::DvContextGet();
    if (!context || !s_state)
        return;
    if (!s_state->chatListening)
        if (ChatClient::CContext* chat = ChatClientContext()) {
            chat->AddListener(&s_state->chat);
            s_state->chatListening = true;
        }
    if (context->HasCharacter()) {
        const uint32_t level = s_state->world.CharacterLevel();
        if (level != s_state->level) {
            if (s_state->level)
                HwLighting::HwlEffectManagerOnLevel(s_state->level, level);
            s_state->level = level;
            context->OnLevelChanged();
        }
        const float health = s_state->world.Health();
        if (health != s_state->health) {
            s_state->health = health;
            context->OnHealthChanged();
        }
    }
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
        s_state->world.mapLoaded = true;
    HwLighting::HwlEffectManagerOnLoadEnd();
}

void MainPeripheralsMapLeft() {
    if (s_state)
        s_state->world.mapLoaded = false;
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
