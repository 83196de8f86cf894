#pragma once
// The scene context: spoken lines. Lines the game server sends (message 944,
// ScnCliMsg.h: speech of characters and NPCs with voice files, speech
// bubbles, a copy in the chat) and the chatter the client picks for the
// player's character and pets. Ambient chatter is rationed by a global
// pause and a pause per voice file. It also keeps two voice-over channels
// that other features drive: the hint voice and the letter voice. One
// context per client context thread, in property slot 71.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Frame/WldContext.h"

namespace SceneClient {

// The largest chatter line type; 200 is never spoken.
constexpr uint32_t CHATTER_LINE_TYPES = 201;
// Kinds 3 and 4 are chatter; kinds below 3 may be copied to the chat.
constexpr uint32_t SCENE_KIND_CHATTER_FIRST = 3;

enum : uint32_t {
    SCENE_FLAG_SPEAK_WHEN_DOWN = 0x1,
    SCENE_FLAG_COPY_TO_CHAT = 0x4,
    SCENE_FLAG_SECOND_NAME_CODE = 0x8,
    SCENE_FLAG_SPEAK_AS_PLAYER = 0x10,
};
// The audio name codes a line plays under.
constexpr uint64_t SCENE_NAME_CODE_FIRST = 0x53706565636830ull;   // "Speech0"
constexpr uint64_t SCENE_NAME_CODE_SECOND = 0x53706565636831ull;  // "Speech1"

struct SceneLineParams {
    uint32_t chatterLineType;
    uint8_t param2;
    uint32_t param3;
};

struct SceneLine {
    const char16_t* text = nullptr;         // coded
    const char16_t* speakerName = nullptr;  // coded
    uint32_t voiceFile = 0;
    uint32_t secondVoiceFile = 0;
    float duration = 0;  // seconds
    uint32_t speaker = 0;
    float position[3] = {};
    uint32_t kind = 0;
    uint32_t flags = 0;
    const SceneLineParams* params = nullptr;
};

struct SceneChatterEntry {
    const char16_t* text;  // coded
    uint32_t voiceFile;
    uint32_t lineType;
};

class ISceneHost {
public:
    // The controlled character's agent (0: none).
    virtual uint32_t GetControlledAgent() { return 0; }
    virtual bool CharacterExists(uint32_t agentId) { (void)agentId; return false; }
    // Life state 1: down.
    virtual bool IsCharacterDown(uint32_t agentId) { (void)agentId; return false; }
    virtual const char16_t* GetCharacterName(uint32_t agentId) { (void)agentId; return nullptr; }
    // The character says the line through its own speak operation.
    virtual void Speak(uint32_t agentId, const SceneLine& line, uint64_t nameCode) {
        (void)agentId, (void)line, (void)nameCode;
    }
    // Plays the voice files once at a position (an emitter made and released).
    virtual void PlayAt(const float position[3], uint32_t voiceFile, uint32_t secondVoiceFile, uint64_t nameCode) {
        (void)position, (void)voiceFile, (void)secondVoiceFile, (void)nameCode;
    }
    virtual void ChatSpeech(const char16_t* codedText, const char16_t* codedSpeaker) { (void)codedText, (void)codedSpeaker; }
    // Command-line flag 48: every line goes to the chat.
    virtual bool EchoEveryLine() { return false; }
    // A voice file's decryption key for the asset layer (key null: none).
    virtual void AddVoiceKey(uint32_t fileId, const uint8_t* key8) { (void)fileId, (void)key8; }
    // The chatter set of the character's race and sex (null: none).
    virtual const SceneChatterEntry* GetChatterSet(uint32_t agentId, unsigned* count) {
        (void)agentId;
        *count = 0;
        return nullptr;
    }
    // A two-dimensional sound of the voice files (0: none), and its end.
    virtual uint64_t Play2D(uint32_t voiceFile, uint32_t secondVoiceFile) { (void)voiceFile, (void)secondVoiceFile; return 0; }
    virtual bool IsSoundPlaying(uint64_t sound) { (void)sound; return false; }
    virtual void StopSound(uint64_t sound) { (void)sound; }
    virtual void ReleaseSound(uint64_t sound) { (void)sound; }
    // Draws in [0, 1), and any whole number.
    virtual float RandomFloat01();
    virtual uint32_t RandomUnsigned();

protected:
    ~ISceneHost() = default;
};

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // True when the line was spoken or copied to the chat.
    bool PlayLine(const SceneLine& line);
    void PlayCharacterChatter(uint32_t agentId, uint32_t lineType);
    void PlayHintVoice(uint32_t voiceFile, uint32_t secondVoiceFile) { PlayVoice(&m_hintVoice, voiceFile, secondVoiceFile); }
    void StopHintVoice() { StopVoice(&m_hintVoice); }
    void PlayLetterVoice(uint32_t voiceFile, uint32_t secondVoiceFile) {
        PlayVoice(&m_letterVoice, voiceFile, secondVoiceFile);
    }
    void StopLetterVoice() { StopVoice(&m_letterVoice); }
    void StopVoices() {
        StopHintVoice();
        StopLetterVoice();
    }

    uint32_t GetNextChatterTime() const { return m_nextChatterMs; }
    // The time until which chatter may not play the file again (0: none).
    uint32_t GetVoicePause(uint32_t voiceFile) const;
    uint64_t GetHintVoice() const { return m_hintVoice; }

    ISceneHost* GetHost() const { return m_host; }
    void SetHost(ISceneHost* host);

private:
    bool PassesPacing(const SceneLine& line);
    bool IsPaused(uint32_t voiceFile);
    void PlayVoice(uint64_t* voice, uint32_t voiceFile, uint32_t secondVoiceFile);
    void StopVoice(uint64_t* voice);

    uint32_t m_nextChatterMs = 0;
    TSortedArray<uint32_t> m_pauses;
    uint64_t m_hintVoice = 0;
    uint64_t m_letterVoice = 0;
    ISceneHost* m_host;
};

// The HUD's speech bubble shows kinds 0, 2, 3 and 4; kinds below 3 echo to chat.
inline bool ScnKindShowsBubble(uint32_t kind) { return kind == 0 || (kind >= 2 && kind <= 4); }
inline bool ScnKindEchoesToChat(uint32_t kind) { return kind < 3; }

}  // namespace SceneClient

constexpr unsigned PROP_SLOT_SCENE_CLIENT = 71;
using CSceneContextSlot = TWorldContextSlot<SceneClient::CContext, PROP_SLOT_SCENE_CLIENT>;

inline SceneClient::CContext* SceneClientContext() { return CSceneContextSlot::Get(); }
void ScnCliContextStartup();
