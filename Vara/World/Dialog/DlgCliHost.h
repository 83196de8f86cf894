#pragma once
// What the NPC dialogs read and drive outside themselves, through one host
// interface: dialog definitions, the speaking characters, voices with their
// jaw animation, fixed-position emitters, the chat and the completion
// report to the server. The default host knows no definitions and has no
// sound device: its voices never report a length, so every line lasts the
// 5000 ms a line without voice-over lasts.

#include <cstdint>

namespace DialogClient {

// ---- Definitions (content type 143) ----

enum : uint32_t {
    DIALOG_DEF_FLAG_CHAT_ECHO = 0x2,
    DIALOG_DEF_FLAG_NO_TALK_TIMING = 0x4,
    DIALOG_DEF_FLAG_QUEUEABLE = 0x8,
    DIALOG_DEF_FLAG_SPEAK_TRANSFORMED = 0x10,
};
enum : uint32_t {
    DIALOG_VARIANT_FLAG_PLAY_OUT = 0x1,
    DIALOG_VARIANT_FLAG_NARRATIVE = 0x2,
    DIALOG_VARIANT_FLAG_NO_TALK_TIMING = 0x4,
    DIALOG_VARIANT_FLAG_NO_CHAT = 0x8,
};
// Speaker definitions: the player character, or one of the dialog's speakers.
constexpr uint32_t DIALOG_SPEAKER_PLAYER = 144;
constexpr uint32_t DIALOG_SPEAKER_NPC = 145;
constexpr uint32_t DIALOG_SELECTOR_PLAYER = 1;

struct DialogVoiceVariant {
    uint32_t key;
    uint32_t flags;
    float leadIn;  // seconds
};

// A look-at target or a subject: a kind and, for kind 2, another selector.
struct DialogTarget {
    bool present = false;
    uint32_t kind = 0;
    uint32_t selector = 0;
};

struct DialogLineDef {
    const char16_t* text = nullptr;  // coded, or null
    const DialogVoiceVariant* variants = nullptr;
    unsigned variantCount = 0;
    uint32_t speakerType = DIALOG_SPEAKER_NPC;
    const char16_t* speakerName = nullptr;  // coded, or null
    DialogTarget lookAt;
    DialogTarget subject;
};

struct DialogSelectorDef {
    uint32_t kind = 0;
    uint64_t animation = 0;
    bool looping = false;
    const DialogLineDef* lines = nullptr;
    unsigned lineCount = 0;
};

struct DialogDef {
    uint32_t uniqueId = 0;
    const char* name = "";
    uint32_t flags = 0;
    uint32_t narrativeKind = 0;  // 1: narrative
    uint32_t priority = 0;       // 0 Ambient, 1 Greet, 2 Battle, 3 Story
    float replayMin = 0;         // seconds
    float replayMax = 0;
    uint32_t speakerCount = 0;
    const DialogSelectorDef* selectors = nullptr;
    unsigned selectorCount = 0;
};

// ---- Voices ----

class IDialogVoice {
public:
    // Ready to be started (loaded enough).
    virtual bool IsReady() = 0;
    // Whole file loaded (a voice with a known length must be before it plays).
    virtual bool IsLoaded() { return IsReady(); }
    // The voice-over's length; 0 when unknown.
    virtual float GetLengthSeconds() = 0;
    virtual void Play() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Stop() = 0;
    virtual void SetPriority(uint64_t token) { (void)token; }
    virtual void SetScale(float scale) { (void)scale; }
    // The jaw's current lip value.
    virtual float GetLipValue() { return 0; }
    // Stops nothing; frees the voice (it may play out).
    virtual void Release() = 0;

protected:
    ~IDialogVoice() = default;
};

enum class EDialogCharacter {
    NONE,         // no character of that agent
    UNAVAILABLE,  // in its unavailable state
    TRANSFORMED,
    PRESENT,
};

struct DialogVec3 {
    float x, y, z;
};

class IDialogHost {
public:
    virtual const DialogDef* FindDialogDef(uint32_t uniqueId) { (void)uniqueId; return nullptr; }
    virtual bool IsPlayerReady() { return true; }
    // A whole number in [low, high] (the replay delay's draw).
    virtual uint32_t RandomRange(uint32_t low, uint32_t high);
    virtual bool AgentExists(uint32_t agentId) { return agentId != 0; }
    virtual EDialogCharacter GetCharacter(uint32_t agentId) { (void)agentId; return EDialogCharacter::NONE; }
    virtual bool GetAgentPosition(uint32_t agentId, DialogVec3* position) {
        (void)agentId, (void)position;
        return false;
    }
    // The controlled character's position; false without one.
    virtual bool GetPlayerPosition(DialogVec3* position) { (void)position; return false; }
    // The current voice key of the audio context (the variant played).
    virtual uint32_t GetVoiceKey() { return 0; }
    // The range of an audio category (game units before the scale to metres).
    virtual float GetCategoryRange(uint64_t category) { (void)category; return 0; }

    // A fixed-position emitter; 0 when none can be made.
    virtual uint64_t CreateEmitter(const DialogVec3& position) { (void)position; return 1; }
    virtual void ReleaseEmitter(uint64_t emitter) { (void)emitter; }
    // The voice of a line on a character (agent) or an emitter; null on failure.
    virtual IDialogVoice* CreateVoice(uint32_t agentId, uint64_t emitter, uint64_t category,
                                      const uint32_t assetKeyIds[2]);
    // The character's jaw: started (running false) or fed (running true);
    // true while it moves.
    virtual bool StartTalk(uint32_t agentId, IDialogVoice* voice, bool running) {
        (void)agentId, (void)voice, (void)running;
        return false;
    }
    virtual void StopTalk(uint32_t agentId) { (void)agentId; }
    // The character turns to the target (0: none).
    virtual void LookAt(uint32_t agentId, uint32_t targetAgentId) { (void)agentId, (void)targetAgentId; }

    virtual void PostChat(const char16_t* codedText, const char16_t* codedSender) { (void)codedText, (void)codedSender; }
    // The server hears that a dialog completed (client message 185).
    virtual void SendDialogEnded(uint32_t uniqueId);

protected:
    ~IDialogHost() = default;
};

}  // namespace DialogClient
