#pragma once
// The cinematic context: the game's owner of in-world cinematics. It plays
// cinematic scenes that the engine cinema renders, keeps at most one of them
// playing, keeps the cinematics the server asked to preload, turns the game
// server's cinematic messages (521 play, 522 stop, 523 dialogue scene, and
// 337 preload through the character messages) into play and stop requests,
// tells the server when a cinematic it started ends (174, skipped or not)
// and answers the ".cinema" chat command. One per client context thread,
// advanced by the view once a frame (STEP_CINEMATIC_CLIENT) and told by it
// when the map has loaded (ResumePending) and when the game contexts reset
// (StopAll).
//
// What the context needs from the rest of the client goes through its host
// (CinCliHost): the view's cinematic views, the game audio's snapshots,
// the server connection, the content records and the chat line; a hook
// left empty does nothing.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Cinematic/Cli/CinCliCinematic.h"

namespace Cinema {
class CScene;
class ISceneNotify;
}  // namespace Cinema

namespace CinematicClient {

// The content types of the two definitions.
constexpr uint32_t CONTENT_TYPE_CINEMATIC = 6;
constexpr uint32_t CONTENT_TYPE_LIMITED_CINEMATIC = 27;
// The command-line flag that turns dialogue scenes off: each is answered
// at once as skipped.
constexpr uint32_t PARAM_FLAG_NO_LIMITED_CINEMATICS = 51;
// The audio snapshots a playing cinematic holds (the game audio's types).
constexpr uint32_t SNAPSHOT_CINEMATIC = 11;
constexpr uint32_t SNAPSHOT_DIALOG = 2;
constexpr uint32_t SNAPSHOT_STORY = 8;

// A cinematic or dialogue-scene definition as the content holds it.
struct Definition {
    uint32_t contentType;  // CONTENT_TYPE_*
    uint32_t dataId;
    const char16_t* fileName;
    uint32_t playFlags;
    uint32_t dialogId;  // the NPC dialog it speaks, 0 for none
    // A dialogue scene's lines, roles and conditions (null for a cinematic).
    const struct LimitedDefinition* limited = nullptr;
    // A cinematic's texts by position (1-based in the scene's questions).
    const uint32_t* texts = nullptr;
    uint32_t textCount = 0;
};

struct LcCharacter;
struct LcAnimation;
// A decoded text (null when the id has none), for the param it was asked with.
using TextDone = void (*)(void* param, const char16_t* text);

struct Host {
    // Whether the game-load view shows.
    bool (*gameLoadShows)();
    // The world view held (true) and let go (false).
    void (*holdWorldView)(bool hold);
    // The view enters its cinematic view (definition null for a file),
    // switches it to its playing form, and leaves it.
    void (*enterView)(const Definition* definition);
    void (*playView)();
    void (*leaveView)();
    // The game audio's snapshots.
    void (*setSnapshot)(uint32_t type);
    void (*removeSnapshot)(uint32_t type);
    // Message 174 to the game server; false while the connection is down.
    bool (*sendEnded)(bool skipped);
    // The engine scene for a file name with its host; null: the cinema
    // context's LoadScene.
    Cinema::CScene* (*loadScene)(const char16_t* fileName, Cinema::ISceneNotify* notify);
    // The definition of a content type and data id, or of a GUID text; null
    // when the content holds none.
    const Definition* (*findDefinition)(uint32_t contentType, uint32_t dataId);
    const Definition* (*findDefinitionByGuid)(const char16_t* guid);
    // A line for the chat log.
    void (*print)(const char16_t* text);
    // A command-line flag by id.
    bool (*flagSet)(uint32_t id);

    // What a dialogue scene asks. The character of an agent (0: the
    // controlled one); false when there is none.
    bool (*character)(uint32_t agentId, LcCharacter* out);
    // The members of the local party besides the player; their count.
    unsigned (*partyMembers)(LcCharacter* out, unsigned max);
    // The player's answer to a biography question; false without one.
    bool (*biographyAnswer)(uint32_t questionNumber, const char16_t* question, uint32_t* answerNumber,
                            const char16_t** answer);
    // Whether the player reached a step of a story progress: 1 yes, 0 no,
    // -1 for a progress the player has not.
    int (*progressReached)(uint32_t progressId, uint32_t step);
    // Decodes a text id; done may come at once or on a later frame. A
    // cancel drops the requests of a param.
    void (*decodeText)(uint32_t textId, TextDone done, void* param);
    void (*cancelText)(TextDone done, void* param);
    // The two voice-over files of a text for a race and sex; false for none.
    bool (*textVoice)(uint32_t textId, uint32_t race, uint32_t sex, uint32_t files[2]);
    // A voice started (0: it did not), its length in seconds (0 while
    // unknown), paused or resumed, and stopped and let go of.
    uint64_t (*startVoice)(uint32_t file, uint32_t second);
    float (*voiceLength)(uint64_t voice);
    void (*pauseVoice)(uint64_t voice, bool paused);
    void (*stopVoice)(uint64_t voice);
    // A spoken line for the chat log.
    void (*speakerLine)(const char16_t* speaker, const char16_t* text);
    // A mood's music entry added (true) or removed.
    void (*moodMusic)(const char16_t* entry, bool add);
    // A role's model, made in the renderer the scene draws through: a copy
    // of the player character's model for a player role (player: the
    // character its selector gives), the model of its species for a
    // species role, the stand-in model otherwise. False: the client makes
    // no models (no renderer); true with a null model: this one failed.
    bool (*roleModel)(const struct LcRole& role, const LcCharacter* player, void** model);
    // Whether a role's model has loaded its resources; a role's model let
    // go of (once the scene has let go of it).
    bool (*roleModelLoaded)(void* model);
    void (*releaseRoleModel)(void* model);
    // The record of an animation a track names, with its race and sex
    // variants; false: the animation plays as it is.
    bool (*animation)(uint64_t animation, LcAnimation* out);
    // An animation played on a role's model: on an animation channel,
    // blending in over seconds, limited to a bone group (0: the whole),
    // from the offset (seconds into it); looping, or once to its end.
    void (*playAnimation)(void* model, uint64_t animation, uint32_t channel, float blend, uint64_t boneGroup,
                          float startOffset, bool once);
    // A role's model looks through the look-at chain (LC_LOOK_AT_CHAIN)
    // toward the other model's head (none: ahead), as far as the weight
    // (0..1); its eyes follow by the eye weight (0: they do not).
    void (*lookAt)(void* model, void* other, float weight, float eyeWeight);
};

class CContext {
public:
    // The default takes the host CinematicClientSetHost installed.
    CContext();
    explicit CContext(const Host& host);
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    CCinematic* GetPlayingCinematic() const { return m_playing; }
    void SetEnabled(bool enabled) { m_disabled = !enabled; }
    bool IsEnabled() const { return !m_disabled; }
    void StopAll();
    void ResumePending();
    void ForceStart();
    // Plays a scene file; the start's answer is false when it ended at once.
    bool PlayFile(const char16_t* fileName, uint32_t playFlags, float startTime, uint32_t starAgentId, bool reportEnd,
                  bool performance);
    bool PlayDefinition(const Definition* definition, float startTime, uint32_t starAgentId, bool reportEnd,
                        bool performance);
    // Message 337: the named definition's scene kept for a later play.
    void Preload(uint32_t definitionId, uint8_t playFlags);
    void HandleCommand(const char16_t* text);
    void Advance(float seconds);

    // The message handlers' side.
    void PlayLimited(const Definition* limited, uint32_t starAgentId, uint8_t startLine);
    void StopByDefinitionId(uint32_t id);
    // The cinematic ended: it is let go of on the next advance or StopAll
    // (it may be in its scene's call now).
    void ReleasePlaying(CCinematic* cinematic);

    const Host& GetHost() const { return m_host; }
    unsigned GetPreloadCount() const { return m_preloaded.Count(); }
    const Definition* GetPendingLimited() const { return m_pendingLimited; }

private:
    bool PlayCore(const Definition* definition, const char16_t* fileName, uint32_t playFlags, float startTime,
                  uint32_t starAgentId, bool reportEnd, bool performance);
    void DestroyEnded();
    void Print(const char16_t* text);

    Host m_host;
    CCinematic* m_playing = nullptr;
    TArray<CCinematic*> m_preloaded;
    TArray<CCinematic*> m_ended;
    bool m_disabled = false;
    const Definition* m_pendingLimited = nullptr;
    // The dialogue scene's definition once its start was taken.
    const Definition* m_playingLimited = nullptr;
    uint8_t m_pendingLine = 0;
};

// The help text of ".cinema".
extern const char16_t CINEMA_COMMAND_HELP[];
extern const char16_t CINEMA_COMMAND_NOT_FOUND[];

}  // namespace CinematicClient

constexpr unsigned PROP_SLOT_CINEMATIC_CLIENT = 20;

// The calling thread's cinematic context (property slot 20); null before
// the start-up.
CinematicClient::CContext* CinematicClientContext();
// The host every context made from now on takes (the program's, before its
// client context thread starts).
void CinematicClientSetHost(const CinematicClient::Host& host);
// Registers the slot and the server's messages (start-up list).
void CinematicClientStartup();
// Message 174 on the game connection; false while it is down.
bool CinematicClientSendEnded(bool skipped);
