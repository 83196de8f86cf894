/*
 * Lets the slots, the machine and the motion run against one scripted character, with no real
 * model or agent behind it. Starting an animation through Play adds a handle that records the
 * request, and Advance then moves each handle's position; nothing ends by itself, so a test clears
 * playing when an animation should be over. CFakeCharacter owns that model and answers the three
 * host interfaces from plain fields, which the test may change between calls. Its motion and
 * machine pointers are optional and link the real components to each other through it.
 */
#pragma once
// A character for the animation components: a model whose animations run
// on a test clock, and the character view's answers, all set by the test.

#include <memory>
#include <string>
#include <vector>

#include "Vara/Animation/AvCharAnimation.h"
#include "Vara/Animation/AvCharMachine.h"
#include "Vara/Animation/AvCharMotion.h"

class CFakeHandle final : public IAvAnimHandle {
public:
    void AddRef() override { ++refs; }
    // Only counts and never deletes: the model's vector owns the handle, so a test can still read
    // refs after it has dropped to 0.
    void Release() override { --refs; }
    bool IsPlaying() const override { return playing; }
    float GetRemainingTime() const override { return duration - position; }
    float GetPosition() const override { return position; }
    float GetRate() const override { return rate; }
    void SetRate(float value) override { rate = value; }
    float GetMoveSpeed() const override { return moveSpeed; }
    void FadeOut(float seconds) override { fadeOut = seconds; }
    // 1 means stopped at once, 2 stopped after the blend-out, 0 not stopped. The playing flag is
    // left as it was.
    void Stop(bool afterBlendOut) override { stopped = afterBlendOut ? 2 : 1; }
    void Notify(uint32_t value) override { notices.push_back(value); }

    std::string name;
    uint32_t layer = 0;
    ModelAnimPlayDesc request{};
    int refs = 1;
    bool playing = true;
    float duration = 1.0f;
    float position = 0.0f;
    float rate = 1.0f;
    float moveSpeed = 0.0f;
    // Negative until FadeOut is called, so a fade of 0 seconds can be told from none.
    float fadeOut = -1.0f;
    int stopped = 0;
    std::vector<uint32_t> notices;
};

class CFakeModel : public IAvAnimModel {
public:
    IAvAnimHandle* Play(uint32_t layer, const ModelAnimPlayDesc& request, float) override {
        auto handle = std::make_unique<CFakeHandle>();
        char text[16];
        Token64::ToString(text, sizeof text, Token64(request.token));
        handle->name = text;
        handle->layer = layer;
        handle->request = request;
        // A request with a duration of 0 or less gets the model's default: -1 gives 1.0 here,
        // while 0.25 stays 0.25.
        handle->duration = request.duration > 0.0f ? request.duration : duration;
        handles.push_back(std::move(handle));
        // The pointer stays good as more animations start, because a growing vector moves the
        // unique_ptrs and not the handles.
        return handles.back().get();
    }
    void PlayAdditive(const ModelAnimPlayDesc& request) override { additive.push_back(request); }
    void Advance(float dt) {
        for (auto& handle : handles)
            handle->position += dt * handle->rate;
    }
    CFakeHandle* Last() { return handles.empty() ? nullptr : handles.back().get(); }
    // Lists the layer's animations in the order they started, stopped ones and repeats included,
    // since nothing takes a handle out.
    std::vector<std::string> Names(uint32_t layer) const {
        std::vector<std::string> names;
        for (const auto& handle : handles)
            if (handle->layer == layer)
                names.push_back(handle->name);
        return names;
    }

    float duration = 1.0f;  // of animations played to their end
    std::vector<std::unique_ptr<CFakeHandle>> handles;
    std::vector<ModelAnimPlayDesc> additive;
};

class CFakeCharacter : public IAvCharAnimationHost, public IAvCharMachineHost, public IAvCharMotionHost {
public:
    // Slots.
    IAvAnimModel* GetAnimModel() override { return &model; }
    // With a motion attached its own mode is used, which can lag behind a stop;
    // GetAgentMovementState hands the motion the raw field, so the two do not call each other in a
    // circle.
    uint32_t GetMovementMode() const override { return motion ? motion->GetMovementMode() : mode; }
    bool IsWholeBody() const override { return wholeBody; }
    bool IsFrozen() const override { return frozen; }
    float GetSpeed() const override { return speed; }
    bool IsModelLoading() const override { return loading; }
    float Random() override { return random; }
    bool IsAlert() const override { return alert; }
    bool GetMainHandWield(char* first, char* second) const override {
        if (!wield[0])
            return false;
        *first = wield[0];
        *second = wield[1];
        return true;
    }
    // Machine.
    const char16_t* GetModelFileName() const override { return u"Art\\Char\\Test.model"; }
    bool IsDead() const override { return dead; }
    bool WeaponsOut() const override { return weaponsOut; }
    uint32_t GetMainHandItemKind() const override { return mainHandKind; }
    bool IsJumping() const override { return jumping; }
    bool IsPlayer() const override { return player; }
    bool InWater() const override { return water; }
    float GetAgentSpeed() const override { return speed; }
    float GetAgentTurnRate() const override { return turnRate; }
    // Records the request and fires nothing. KillTimer leaves the list alone, so timers is a
    // history of requests, not the set still running.
    void SetTimer(uint32_t key, uint32_t ms) override { timers.push_back({key, ms}); }
    void KillTimer(uint32_t) override {}
    uint32_t NowMs() const override { return nowMs; }
    void GetVariantTokens(uint64_t* t1, uint64_t* t2) const override {
        *t1 = token1;
        *t2 = 0;
    }
    bool GetEmoteTimings(uint32_t emoteId, float* blendIn, float* blendOut) const override {
        if (emoteId != 7)
            return false;
        *blendIn = 0.3f;
        *blendOut = 0.4f;
        return true;
    }
    // Motion.
    uint32_t GetLocale() const override { return 0; }
    bool GetFloatRate(float* rate) const override {
        *rate = 0.0f;
        return true;
    }
    AvSectionPoint GetAgentPosition() const override { return position; }
    AvVec3 GetAgentVelocity() const override { return velocity; }
    AvVec3 GetAgentFacing() const override { return facing; }
    uint32_t GetAgentMedium() const override { return water ? 2 : 0; }
    uint32_t GetAgentMovementState() const override { return mode; }
    float GetAgentCurrentSpeed() const override { return speed; }
    bool HasStopTimer() const override { return false; }
    void AddStopTimer(uint32_t) override {}
    void RemoveStopTimer() override {}
    void OnTurn(int index) override {
        if (machine)
            machine->OnTurn(index);
    }

    CFakeModel model;
    // Neither pointer is owned. The motion takes its host's address when built, so a test can set
    // this one only after the character exists.
    const CAvCharMotion* motion = nullptr;
    CAvCharMachine* machine = nullptr;
    uint32_t mode = 1;
    bool wholeBody = false;
    bool frozen = false;
    bool loading = false;
    bool alert = false;
    bool dead = false;
    bool weaponsOut = false;
    uint32_t mainHandKind = AV_ITEM_KIND_NONE;
    bool jumping = false;
    bool player = true;
    bool water = false;
    float speed = 0.0f;
    float turnRate = 0.0f;
    float random = 0.0f;
    char wield[2] = {0, 0};
    uint64_t token1 = 0;
    uint32_t nowMs = 100000;
    AvSectionPoint position;
    AvVec3 velocity;
    AvVec3 facing{1, 0, 0};
    std::vector<std::pair<uint32_t, uint32_t>> timers;
};
