// What the server makes the character client say, into the character
// views: weapon states, hits, deaths, downings and revivals as agent events
// of any bytes, blow-outs, knock-backs, knock-downs and evades of any agent
// and value, emotes of any id, presentation switches, control moving
// between characters, positions of any value (non-finite, huge), scales,
// core stats made with any appearance and withdrawn, and frames,
// with the views' state machine over a writer-made animation pack. Nothing
// may reach an assertion; every transform the views give out stays valid.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Basics/MathTypes.h"
#include "Vara/AgentView/AvCharAnimator.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Animation/AnimManager.h"
#include "Vara/Animation/AnimPackWriter.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"

using namespace AgentView;
using CharClient::CCharacter;

namespace {

constexpr uint32_t OGRE = 41, WOLF = 42;

class CFuzzModel final : public IAvModel {
public:
    void AddRef() override { ++m_refs; }
    void Release() override {
        if (--m_refs == 0)
            delete this;
    }
    bool IsLoaded() override { return true; }
    void SetHidden(bool) override {}
    void SetFade(float) override {}
    void SetTransform(const Matrix43& transform, uint32_t) override {
        if (!transform.IsValid())
            std::abort();
    }
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 4000.0f; }
    uint32_t PlayAnimation(uint32_t, const AvAnimPlay&) override { return ++m_played; }
    bool GetAnimationTimes(uint32_t, float* current, float* remaining) override {
        *current = 0.0f;
        *remaining = 0.5f;
        return true;
    }

private:
    int m_refs = 1;
    uint32_t m_played = 0;
};

class CFuzzMaker final : public IAvModelMaker {
public:
    IAvModel* CreateFromFile(const char16_t*, uint32_t) override { return new CFuzzModel; }
    IAvModel* CreateQuad(uint32_t, uint32_t) override { return new CFuzzModel; }
};

class CFuzzHooks final : public IAvHooks {
public:
    unsigned GetBaseModelCount() override { return 1; }
    const AvBaseModelDef* GetBaseModel(unsigned) override { return &m_base; }

private:
    AvBaseModelDef m_base{u"human.mdl", {~0u, ~0u, ~0u}};
};

class CFuzzContent final : public IAvCharContent {
public:
    bool GetEmote(uint32_t emoteId, AvCharEmote* out) override {
        if (emoteId % 3)
            return false;
        out->token = Token64("wave");
        out->contentFlags = emoteId & 3;
        return true;
    }
    const char16_t* GetSpeciesModelFile(uint32_t) override { return u"ogre.mdl"; }
};

CAnimManager* s_anims = nullptr;
CFuzzMaker s_maker;
CFuzzHooks s_hooks;
CFuzzContent s_content;

void LoadPack() {
    AnimPackDesc pack;
    AnimPackMachine& m = pack.AddMachine();
    for (uint32_t state = 0; state < CHAR_STATES; state += 1 + state % 3)
        m.AddState(CharStateGetName(state)).actions.Play("loop", 0.1f, 0.1f, state % 2 ? 0x20 : 0x10);
    s_anims = new CAnimManager;
    if (!AnimPackLoad(pack, s_anims))
        std::abort();
}

CCharacter* Creature(CharClient::CContext* context, uint32_t agentId, uint32_t species) {
    chartest::CreateChar(agentId, 2u << 28 | species);
    CCharacter* character = context->CharacterGet(agentId);
    if (character)
        character->FinalizeCreate();
    return character;
}

// Every transform a view gives out is a valid one.
void CheckViews() {
    TArray<CAvCharacter*> views;
    AgentViewContextGet()->GetCharacterViews(&views);
    for (CAvCharacter* view : views) {
        Matrix43 transform;
        view->GetTransform(&transform, 1.0f);
        if (!transform.IsValid())
            std::abort();
    }
}

uint32_t Word(const uint8_t* body, uint8_t length, unsigned at) {
    uint32_t value = 0;
    for (unsigned i = 0; i < 4 && at + i < length; ++i)
        value |= uint32_t{body[at + i]} << (8 * i);
    return value;
}

float Float(const uint8_t* body, uint8_t length, unsigned at) {
    const uint32_t bits = Word(body, length, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CharCliFuzz::Startup({});
    CharCliFuzz::PropContextForProcess();
    LoadPack();
    AvUseCharAnimator(s_anims);
    AvSetModelMaker(&s_maker);
    AvSetHooks(&s_hooks);
    AvSetCharContent(&s_content);
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Steps: a word (the action, 8 for the hero instead of the ogre), a
        // length and the body. Weapons drawn and an alert, a hit from the
        // hero, a knock-down from it and its recovery, frames.
        seeds.Add({0, 2, 0, 1, 0, 2, 0, 3, 0, 22, 1, 40, 0, 0, 0, 0, 0, 0, 0, 255, 3, 100, 0, 0, 0, 20, 0, 0, 0, 1, 0,
                   6, 7, 1, 20, 1, 9, 5, 40, 0, 0, 0, 0, 0, 0, 0, 7, 1, 20, 1, 1, 7, 7, 1, 20});
        // Downed, up, dead, resurrected; evades; control to the ogre and
        // back; its presentation off and on; emotes.
        seeds.Add({0, 1, 3, 7, 1, 10, 0, 2, 4, 0, 0, 1, 2, 0, 2, 4, 0, 7, 1, 10, 1, 5, 8, 3, 0, 0, 0, 1, 5, 8, 12, 0,
                   0, 0, 4, 1, 1, 7, 1, 4, 4, 1, 0, 3, 1, 1, 3, 1, 0, 2, 12, 3, 0, 0, 0, 0, 0, 0, 0, 220, 5, 0, 0, 2,
                   12, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 1, 30});
        // The hero behind the ogre; a knock-back and a blow-out from it; the
        // ogre at a position and a scale that are not numbers.
        seeds.Add({14, 13, 0, 0, 0, 0xC8, 0xC2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9, 3, 40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                   7, 1, 8, 1, 9, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 7, 1, 8, 6, 13, 0, 0, 0, 0xC0, 0x7F, 0, 0, 0xC0,
                   0x7F, 0, 0, 0, 0, 7, 1, 8, 5, 5, 0, 0, 0, 0xC0, 0x7F, 7, 1, 4});
        // The hero's core stats with race 3, withdrawn, made again.
        seeds.Add({13, 29, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 7, 1, 4, 13,
                   1, 2, 7, 1, 4, 13, 1, 1, 7, 1, 4});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CharClient::CContext* context = CharClientContext();
    CContext* views = AgentViewContextGet();
    views->Connect();
    CCharacter* hero = CharCliFuzz::CreateHero(context);
    CCharacter* ogre = Creature(context, OGRE, 55);
    Creature(context, WOLF, 56);
    const uint8_t agentEvents[] = {35, 36, 37, 38, 58};
    CharCliFuzz::ForEachStep(data, size, 1, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        const uint32_t target = word & 8 ? CharCliFuzz::HERO : OGRE;
        CCharacter* character = context->CharacterGet(target);
        switch (word % 8) {
        case 0: {  // an agent event of any bytes (its code from the view's list)
            if (!length)
                break;
            uint8_t event[24] = {};
            std::memcpy(event, body, length < sizeof event ? length : sizeof event);
            event[0] = agentEvents[body[0] % sizeof agentEvents];  // the rest of the body follows the code
            const uint32_t bytes = event[0] == 36 ? 22 : event[0] == 35 || event[0] == 58 ? 2 : 12;
            chartest::PostEvent(target, 0x10, event, bytes);
            break;
        }
        case 1:  // an order's slot with any agent and value
            if (!character || length < 1)
                break;
            switch (body[0] % 10) {
            case 0: character->NotifyEvent4(Word(body, length, 1), Word(body, length, 5)); break;
            case 1: character->NotifyEvent5(); break;
            case 2: character->NotifyEvent6(); break;
            case 3: character->NotifyEvent56(Word(body, length, 1), Word(body, length, 5)); break;
            case 4: character->NotifyEvent57(); break;
            case 5: character->NotifyEvent59(Word(body, length, 1), Word(body, length, 5)); break;
            case 6: character->NotifyEvent60(); break;
            case 7: character->NotifyEvent61(); break;
            default: character->NotifyEvent73(Word(body, length, 1)); break;
            }
            break;
        case 2:  // an emote of any id and timing
            if (character)
                CharClient::CharPlayEmote(*character, Word(body, length, 0), Word(body, length, 4), Word(body, length, 8));
            break;
        case 3:  // the ogre's presentation off or on
            if (ogre && length)
                ogre->SetPreloadWanted(body[0] & 1);
            break;
        case 4:  // control moves
            if (CCharacter* controlled = length && (body[0] & 1) ? ogre : hero; controlled && controlled->IsFinalized())
                context->SetControlledCharacter(controlled);
            break;
        case 5:  // the scale, or core stats made with an appearance or withdrawn
            if (!character || !length)
                break;
            if (body[0] % 3 == 0) {
                character->SetScale(Float(body, length, 1));
            } else if (body[0] % 3 == 1) {
                CharClient::CCoreStats* stats = character->GetCoreStats();
                if (!stats && (stats = character->CreateCoreStats()))
                    character->Notify(&CharClient::ICharacterNotify::OnCoreStatsReady);
                uint8_t appearance[CharClient::CHAR_APPEARANCES] = {};
                std::memcpy(appearance, body + 1, std::min<size_t>(length - 1u, sizeof appearance));
                if (stats)
                    stats->SetAppearanceData(appearance);
            } else if (character->GetCoreStats()) {
                character->DestroyCoreStats();
            }
            break;
        case 6:  // a position of any value
            chartest::SetPosition(chartest::Find(target), Float(body, length, 1), Float(body, length, 5),
                                  Float(body, length, 9));
            break;
        default:  // frames
            for (unsigned i = 0, n = length ? body[0] % 32 : 1; i < n; ++i) {
                chartest::Advance(AGENT_TICK_MS);
                views->Advance(0.04f);
                views->AdvanceRender(0.04f);
                CheckViews();
            }
            break;
        }
    });
    CheckViews();
    views->Disconnect();
    CharCliFuzz::Empty(context);
    return 0;
}
