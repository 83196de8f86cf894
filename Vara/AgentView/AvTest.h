#pragma once
// The developer's "/.av" chat commands: play a test effect model, switch
// off the effects a character plays, give a character another model or a
// species, toggle bobble heads. Every answer is a local chat line. What the
// commands touch outside the views (chat, file search, species records,
// the effect switch) goes through the host, which the program installs.

#include <cstdint>

#include "Core/Collections/Array.h"

namespace AgentView {

class CAvCharacter;
class IAvModel;

// One file the search found: kind bits (0x1 file, 0x2 folder, 0x4 hidden,
// 0x8 system), size, last write and path.
struct AvFoundFile {
    uint32_t kindBits = 0;
    uint64_t size = 0;
    uint64_t lastWrite = 0;
    char16_t path[260] = {};
};

class IAvTestHost {
public:
    // A local chat line (chat channel 12).
    virtual void ShowLine(const char16_t* text) = 0;
    // Fills out with the files the pattern matches ("**" descends).
    virtual void FindFiles(const char16_t* pattern, TArray<AvFoundFile>* out) = 0;
    // The character view the camera follows, and the selected target's.
    virtual CAvCharacter* GetFocusCharacterView() = 0;
    virtual CAvCharacter* GetSelectedCharacterView() = 0;
    virtual void SetBobbleHead(bool on) = 0;
    virtual void SetEffectsEnabled(CAvCharacter* view, bool on) = 0;
    // A species record by its full content name (0: none).
    virtual uint32_t FindSpecies(const char16_t* name) = 0;
    virtual void SetSpeciesOverride(CAvCharacter* view, uint32_t species) = 0;
    virtual void ClearSpeciesOverride(CAvCharacter* view) = 0;
    // A model of the file (one reference; null when it cannot be made).
    virtual IAvModel* CreateModel(const char16_t* path) = 0;
    // Shows a test effect model in the world on its own.
    virtual void ShowEffectModel(IAvModel* model) = 0;
    virtual void ApplyModel(CAvCharacter* view, IAvModel* model) = 0;

protected:
    ~IAvTestHost() = default;
};

// The host over the agent-view context, the hooks and the model maker; the
// chat line goes to the log, and species and the effect switch are not
// there yet (no species is found, the switch does nothing).
IAvTestHost* AvDefaultTestHost();

// The "/.av" text the chat hands over, for the process's one command object
// over the default host.
void AvProcessTestCommand(const char16_t* text);

constexpr const char16_t* AVTEST_EFFECT_PATTERN = u"R:/Effect/Test/**.tmdl2";
constexpr const char16_t* AVTEST_MODEL_PATTERN = u"R:/Player/VLtest/**.tmdl2";

class CAvTest {
public:
    explicit CAvTest(IAvTestHost* host = nullptr);
    void ProcessCommand(const char16_t* text);
    bool IsBobbleHead() const { return m_bobbleHead; }
    unsigned GetEffectCount() const { return m_effects.Count(); }
    unsigned GetModelCount() const { return m_models.Count(); }

private:
    enum : uint32_t { FLAG_EFFECTS_BUILT = 0x1, FLAG_MODELS_BUILT = 0x2 };

    void Effect(const char16_t* argument);
    void EnableEffects(const char16_t* argument);
    void Shapeshift(const char16_t* argument);
    void BuildList(TArray<AvFoundFile>* list, const char16_t* pattern, uint32_t flag);
    void ShowList(const char16_t* title, const TArray<AvFoundFile>& list);
    void ShowShapeshiftHelp();
    CAvCharacter* ViewFor(bool target);
    bool ApplySpecies(CAvCharacter* view, const char16_t* name);

    IAvTestHost* m_host;
    TArray<AvFoundFile> m_effects;
    TArray<AvFoundFile> m_models;
    uint32_t m_flags = 0;
    bool m_bobbleHead = false;
};

}  // namespace AgentView
