#pragma once
// The NPC dialog context: the spoken conversations the game server starts
// (messages 557-560, DlgCliMsg.h). A dialog lists line selectors; the server
// picks a line of each and names the speakers, and the client plays the
// lines one after the other: it arbitrates between dialogs by priority,
// queues dialogs behind each other, keeps finished dialogs for their replay
// delay and reports completed ones. One context per client context thread,
// in property slot 30 (DialogClientContext); nothing here takes locks.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Dialog/DlgCliHost.h"
#include "Vara/World/Frame/WldContext.h"

namespace DialogClient {

enum : uint32_t {
    DIALOG_STATUS_NONE = 0,  // refused or failed
    DIALOG_STATUS_READY = 1,
    DIALOG_STATUS_QUEUED = 2,
    DIALOG_STATUS_LINE_DONE = 3,
    DIALOG_STATUS_PLAYING = 4,
    DIALOG_STATUS_COMPLETE = 5,
};
enum : uint32_t { DIALOG_SCOPE_UNSET = 0, DIALOG_SCOPE_LOCAL = 1, DIALOG_SCOPE_GLOBAL = 2 };
enum : uint32_t {
    DIALOG_FLAG_REPORT_END = 0x4,
    DIALOG_FLAG_REPLAY_DELAY = 0x8,
    DIALOG_FLAG_LOG_TIMING = 0x10,
    DIALOG_FLAGS_DEFAULT = DIALOG_FLAG_REPORT_END | DIALOG_FLAG_REPLAY_DELAY,
};
enum : uint32_t { DIALOG_STOP_CUT_VOICE = 0x1, DIALOG_STOP_COMPLETE = 0x2 };
enum : uint32_t { LINE_STATE_NEW = 0, LINE_STATE_LOADING = 1, LINE_STATE_WAITING = 2, LINE_STATE_SPEAKING = 3 };
enum : uint32_t { LINE_VOICE_NO_LENGTH = 1, LINE_VOICE_LENGTH = 2 };

// The voice's priority parameter per priority, and the audio categories.
extern const uint64_t DIALOG_PRIORITY_TOKENS[4];
constexpr uint64_t DIALOG_CATEGORY_NARRATIVE = 0x4e61727261746976ull;  // "Narrativ"
constexpr uint64_t DIALOG_CATEGORY_LOCAL = 0x4c6f63616c564f00ull;      // "LocalVO"
constexpr uint64_t DIALOG_CATEGORY_GLOBAL = 0x476c6f62616c564full;     // "GlobalVO"
const char* DialogPriorityName(uint32_t priority);

constexpr unsigned DIALOG_SPEAKERS_MAX = 16;
constexpr unsigned DIALOG_CHOICES_MAX = 32;
constexpr unsigned DIALOG_NAME_CHARS = 32;  // with the terminator
// A line whose voice-over gives no length lasts this long.
constexpr uint32_t DIALOG_LINE_DEFAULT_MS = 5000;
constexpr float DIALOG_FALLBACK_NONE = __builtin_inff();

struct DialogEmitSource {
    uint32_t agentId = 0;
    char16_t name[DIALOG_NAME_CHARS] = {};
    DialogVec3 fallback = {DIALOG_FALLBACK_NONE, DIALOG_FALLBACK_NONE, DIALOG_FALLBACK_NONE};
    bool HasFallback() const { return fallback.x != DIALOG_FALLBACK_NONE; }
};

struct DialogLineChoice {
    uint8_t lineIndex = 0;
    uint8_t speakerIndex = 0;
    uint32_t assetKeyIds[2] = {};
    uint8_t assetKeys[2][8] = {};
    uint32_t agentId = 0;
    uint32_t secondAgentId = 0;
};

// A start request (message 558).
struct DialogStartRequest {
    uint32_t uniqueId = 0;
    uint8_t held = 0;
    uint8_t scope = DIALOG_SCOPE_UNSET;
    uint32_t playerAgentId = 0;
    DialogEmitSource speakers[DIALOG_SPEAKERS_MAX];
    unsigned speakerCount = 0;
    DialogLineChoice choices[DIALOG_CHOICES_MAX];
    unsigned choiceCount = 0;
};

class CDialogContext;

// The line that plays.
struct CDialogLine {
    uint32_t lengthMs = 0;
    uint32_t loadFlags = 0;
    float nextOffset = 0;
    float leadIn = 0;
    float startTime = 0;
    float endTime = 0;
    float elapsed = 0;
    uint32_t voiceKind = 0;
    uint32_t priority = 0;
    IDialogVoice* script = nullptr;
    uint32_t state = LINE_STATE_NEW;
    uint32_t speakerAgent = 0;
};
enum : uint32_t {
    LINE_LOAD_TALKING = 0x1,
    LINE_LOAD_NO_TALK = 0x2,
    LINE_LOAD_FACE_REQUESTED = 0x4,
    LINE_LOAD_FACE_STARTED = 0x8,
    LINE_LOAD_NO_FACE = 0x10,
    LINE_LOAD_NARRATIVE = 0x20,
};

class CDialog {
public:
    CDialog(CDialogContext* context, uint32_t uniqueId);
    ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    bool IsReplayBlocked() const;
    void PlayLine();
    void StartQueued();
    void Start(const DialogStartRequest& request, const DialogDef* def);
    void Stop(uint32_t flags);
    bool GetTalkTiming(float* seconds, uint32_t* priority) const;
    bool QueueAfter(uint32_t dialogId);
    bool IsNarrative() const;
    void GetAnimation(uint64_t* token, bool* looping) const;
    const char16_t* GetLineText() const;
    const char16_t* GetSpeakerName() const;
    uint64_t GetAudioCategory() const;
    bool HasSpeaker() const { return m_activeLine && m_activeLine->speakerAgent; }

    // Line advance (status 4).
    void AdvanceLine(float seconds);
    // Moves to the next line; false when none remains.
    bool NextLine();
    // The talking speaker stops (jaw and face).
    void StopTalking();
    // StopAll's part: voice, line and links gone, status complete.
    void Abort();
    // Speakers and choices released (a completed dialog kept for its delay).
    void ResetSpeakers();
    // The definition went: the dialog stops at once, forgets it and is
    // refused (collected at the next frame).
    void Refuse();

    uint32_t GetUniqueId() const { return m_uniqueId; }
    const DialogDef* GetDef() const { return m_def; }
    uint32_t GetStatus() const { return m_status; }
    void SetStatus(uint32_t status) { m_status = status; }
    uint32_t GetSelectIndex() const { return m_activeSelectIndex; }
    uint32_t GetQueuedId() const { return m_queuedId; }
    void SetQueuedId(uint32_t id) { m_queuedId = id; }
    uint32_t GetReplayDelayMs() const { return m_replayDelayMs; }
    bool IsHeld() const { return m_held != 0; }
    uint32_t GetScope() const { return m_scope; }
    const CDialogLine* GetActiveLine() const { return m_activeLine; }
    uint32_t GetSpeakerAgent() const;
    // The look-at target of the current line (0: none).
    uint32_t GetLookAtAgent() const;

private:
    const DialogLineDef* CurrentLine() const;
    const DialogLineDef* LineOf(uint32_t selector) const;
    const DialogVoiceVariant* CurrentVariant() const;
    uint32_t SelectorSpeaker(uint32_t selector) const;
    const DialogEmitSource* EmitSourceOf(uint32_t selector) const;
    void EndLine(bool playOut);
    void ReleaseFallback();
    void Complete();
    void ReportEnd();
    bool CanHear() const;

    CDialogContext* m_context;
    uint32_t m_uniqueId;
    const DialogDef* m_def = nullptr;
    uint32_t m_status = DIALOG_STATUS_READY;
    uint32_t m_activeSelectIndex = 255;
    uint32_t m_replayDelayMs = 0;
    uint32_t m_startTime = 0;
    bool m_started = false;
    uint32_t m_queuedId = 0;
    CDialogLine* m_activeLine = nullptr;
    uint64_t m_fallbackEmitter = 0;
    DialogEmitSource m_player;
    uint8_t m_held = 0;
    uint8_t m_scope = DIALOG_SCOPE_UNSET;
    TArray<DialogEmitSource> m_emitSources{64};
    TArray<DialogLineChoice> m_choices{4};
};

class CDialogContext {
public:
    CDialogContext();
    ~CDialogContext();
    CDialogContext(const CDialogContext&) = delete;
    CDialogContext& operator=(const CDialogContext&) = delete;

    CDialog* AdvanceDialog(uint32_t id);
    CDialog* FindDialog(uint32_t id) const;
    void Advance(float seconds);
    // Every diagnostic of the dialogs; written to the log.
    void Log(const char* format, uint32_t value = 0);
    void StopAll();
    void StartQueued(uint32_t id);
    void Reset();
    void StartFromMessage(const DialogStartRequest& request);
    void StopDialog(uint32_t id, uint32_t flags);
    void InterruptNear(const DialogVec3& position, float radius);
    // True when the requested dialog may speak now.
    bool Arbitrate(const DialogDef* active, const DialogDef* requested);

    uint32_t GetServerFlags() const { return m_serverFlags; }
    void SetServerFlags(uint32_t flags) { m_serverFlags = flags; }
    unsigned GetDialogCount() const { return m_dialogs.Count(); }
    CDialog* GetDialogAt(unsigned index) const { return m_dialogs[index]; }

    // The dialog a character speaks, by agent (0: none).
    uint32_t GetSpeakingDialog(uint32_t agentId) const;
    void SetSpeakingDialog(uint32_t agentId, uint32_t dialogId);

    IDialogHost* GetHost() const { return m_host; }
    void SetHost(IDialogHost* host);

private:
    void Destroy(unsigned index);

    uint32_t m_serverFlags = DIALOG_FLAGS_DEFAULT;
    TArray<CDialog*> m_dialogs{8};
    struct Speaking {
        uint32_t agentId;
        uint32_t dialogId;
    };
    TArray<Speaking> m_speaking;
    IDialogHost* m_host;
};

}  // namespace DialogClient

constexpr unsigned PROP_SLOT_DIALOG_CLIENT = 30;
using CDialogContextSlot = TWorldContextSlot<DialogClient::CDialogContext, PROP_SLOT_DIALOG_CLIENT>;

inline DialogClient::CDialogContext* DialogClientContext() { return CDialogContextSlot::Get(); }
void DlgCliContextStartup();
