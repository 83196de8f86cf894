// The NPC dialogs: arbitration, queueing, replay delays and the playback of
// each line on its speaker.

#include "Vara/World/Dialog/DlgCliContext.h"

#include <algorithm>

#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"

namespace DialogClient {

// Indexed by a definition's priority, in the same order as the names below. AdvanceLine masks the
// index with 3, so a priority of 5 would take entry 1 and not read past the end.
const uint64_t DIALOG_PRIORITY_TOKENS[4] = {0x416d6269656e7400ull, 0x4772656574000000ull, 0x426174746c650000ull,
                                            0x53746f7279000000ull};

// For log texts. Values of 4 and above give "Unknown" instead of reading past the table.
const char* DialogPriorityName(uint32_t priority) {
    static const char* const NAMES[] = {"Ambient", "Greet", "Battle", "Story"};
    return priority < 4 ? NAMES[priority] : "Unknown";
}

namespace {

// A voice wait ends after this long even when the voice never got ready.
constexpr float VOICE_WAIT_SECONDS = 3.0f;
// The voice-over's length is stretched a little so the line never cuts it.
constexpr float VOICE_LENGTH_SCALE = 1.02f;
// Passed to SetScale for narrative voices, before they start to play.
constexpr float NARRATIVE_SCALE = 0.8f;
// Hearing range: a share of the category's range, in metres.
constexpr float HEARING_SHARE = 0.75f;
// Converts the category range from metres to world units. A range of 20 metres is heard up to 20 *
// 0.75 * 39.37, about 590 units.
constexpr float UNITS_PER_METRE = 39.37f;

// The voice of a client without a sound device: ready at once, of unknown
// length, never playing.
class CSilentVoice final : public IDialogVoice {
public:
    // Being ready at once with a length of 0, this voice sends AdvanceLine down its no-length
    // path: the line gets a default duration, its text can still be echoed, and Play is not
    // called.
    bool IsReady() override { return true; }
    float GetLengthSeconds() override { return 0; }
    void Play() override {}
    bool IsPlaying() override { return false; }
    void Stop() override {}
    // Deletes the object itself, matching the MemNew in CreateVoice. The voice must not be touched
    // after Release.
    void Release() override { MemDelete(this); }
};

class CDefaultHost final : public IDialogHost {};
// Stands in whenever no host is set, so m_host is never null and calls through it need no test.
CDefaultHost s_defaultHost;

float NowSeconds() { return static_cast<float>(TimeGetMs()) / 1000.0f; }

}  // namespace

uint32_t IDialogHost::RandomRange(uint32_t low, uint32_t high) { return RandomRangeUnsigned(low, high); }

// Returns a new voice on each call. The dialog line that receives it has to end it with Release,
// as EndLine does.
IDialogVoice* IDialogHost::CreateVoice(uint32_t, uint64_t, uint64_t, const uint32_t*) {
    return MemNew<CSilentVoice>(WldMemCategory());
}

// ---- CDialog ----

CDialog::CDialog(CDialogContext* context, uint32_t uniqueId) : m_context(context), m_uniqueId(uniqueId) {}

// Reaches the host through m_context to release the emitter, so the context has to outlive its
// dialogs. Its own destructor ensures this by destroying them in Reset.
CDialog::~CDialog() {
    EndLine(false);
    ReleaseFallback();
}

// True while the delay drawn at the last accepted start is running and the server has switched
// delays on. With a start at 10000 and a delay of 5000, 14999 is blocked and 15000 is not.
bool CDialog::IsReplayBlocked() const {
    return (m_context->GetServerFlags() & DIALOG_FLAG_REPLAY_DELAY) && m_started &&
           TimeGetMs() - m_startTime < m_replayDelayMs;
}

// A definition can be narrative as a whole, or single voice variants can be. In the second case
// the answer changes with the active line, and with it the audio category and the hearing test.
bool CDialog::IsNarrative() const {
    if (m_def && m_def->narrativeKind == 1)
        return true;
    const DialogVoiceVariant* variant = CurrentVariant();
    return variant && (variant->flags & DIALOG_VARIANT_FLAG_NARRATIVE);
}

uint64_t CDialog::GetAudioCategory() const {
    if (IsNarrative())
        return DIALOG_CATEGORY_NARRATIVE;
    return m_scope == DIALOG_SCOPE_GLOBAL ? DIALOG_CATEGORY_GLOBAL : DIALOG_CATEGORY_LOCAL;
}

// Combines the definition's selector with the line chosen for it by the start request. Each index
// is checked because the two can disagree: Start replaces m_def before it decides whether to
// accept the request, and ResetSpeakers frees the choices.
const DialogLineDef* CDialog::LineOf(uint32_t selector) const {
    if (!m_def || selector >= m_def->selectorCount || selector >= m_choices.Count())
        return nullptr;
    const DialogSelectorDef& sel = m_def->selectors[selector];
    const unsigned index = m_choices[selector].lineIndex;
    return index < sel.lineCount ? &sel.lines[index] : nullptr;
}

const DialogLineDef* CDialog::CurrentLine() const { return LineOf(m_activeSelectIndex); }

// The variant of the audio's voice key, else the one of key 0.
static const DialogVoiceVariant* VariantOf(const DialogLineDef* line, uint32_t voiceKey) {
    if (!line)
        return nullptr;
    const DialogVoiceVariant* fallback = nullptr;
    for (unsigned i = 0; i < line->variantCount; ++i) {
        if (line->variants[i].key == voiceKey)
            return &line->variants[i];
        // The first variant of key 0 wins, but the search goes on, since an exact match may still
        // follow.
        if (line->variants[i].key == 0 && !fallback)
            fallback = &line->variants[i];
    }
    return fallback;
}

const DialogVoiceVariant* CDialog::CurrentVariant() const {
    return VariantOf(CurrentLine(), m_context->GetHost()->GetVoiceKey());
}

// Finds who speaks a selector's line: the player's source for player lines, else the speaker
// picked by the request. A line found by LineOf also proves that m_choices[selector] exists.
const DialogEmitSource* CDialog::EmitSourceOf(uint32_t selector) const {
    const DialogLineDef* line = LineOf(selector);
    if (!line)
        return nullptr;
    if (line->speakerType == DIALOG_SPEAKER_PLAYER)
        return &m_player;
    const unsigned index = m_choices[selector].speakerIndex;
    return index < m_emitSources.Count() ? &m_emitSources[index] : nullptr;
}

uint32_t CDialog::SelectorSpeaker(uint32_t selector) const {
    if (!m_def || selector >= m_def->selectorCount)
        return 0;
    // Player selectors are answered from the selector's kind alone, without looking at the chosen
    // line.
    if (m_def->selectors[selector].kind == DIALOG_SELECTOR_PLAYER)
        return m_player.agentId;
    const DialogEmitSource* source = EmitSourceOf(selector);
    return source ? source->agentId : 0;
}

uint32_t CDialog::GetSpeakerAgent() const {
    const DialogEmitSource* source = EmitSourceOf(m_activeSelectIndex);
    return source ? source->agentId : 0;
}

// The agent the speaker should face, or 0 for none. The line's own look-at setting comes first; if
// it yields nobody, a neighbouring selector's speaker is used.
uint32_t CDialog::GetLookAtAgent() const {
    const DialogLineDef* line = CurrentLine();
    if (!line)
        return 0;
    uint32_t target = 0;
    if (line->lookAt.present) {
        switch (line->lookAt.kind) {
            case 0:
            case 3: target = m_choices[m_activeSelectIndex].agentId; break;
            case 1: target = m_player.agentId; break;
            case 2: target = SelectorSpeaker(line->lookAt.selector); break;
            default: break;
        }
    }
    // Takes the next selector's speaker, or the previous one's on the last line: of three
    // selectors, 0 looks at 1 and 2 looks back at 1. The test for more than one selector keeps the
    // subtraction from going below zero.
    if (!target && m_def->selectorCount > 1)
        target = SelectorSpeaker(m_activeSelectIndex + 1 < m_def->selectorCount ? m_activeSelectIndex + 1
                                                                                 : m_activeSelectIndex - 1);
    // A speaker is not told to look at itself.
    return target == GetSpeakerAgent() ? 0 : target;
}

const char16_t* CDialog::GetLineText() const {
    const DialogLineDef* line = CurrentLine();
    return line ? line->text : nullptr;
}

// A name set on the line overrides that of the speaker. An empty name becomes null, which
// AdvanceLine takes as a reason not to post the line to chat.
const char16_t* CDialog::GetSpeakerName() const {
    const DialogLineDef* line = CurrentLine();
    if (line && line->speakerName)
        return line->speakerName;
    const DialogEmitSource* source = EmitSourceOf(m_activeSelectIndex);
    return source && source->name[0] ? source->name : nullptr;
}

void CDialog::GetAnimation(uint64_t* token, bool* looping) const {
    // After the last selector the outputs are 0 and false, so callers need not check the index.
    const bool has = m_def && m_activeSelectIndex < m_def->selectorCount;
    *token = has ? m_def->selectors[m_activeSelectIndex].animation : 0;
    *looping = has && m_def->selectors[m_activeSelectIndex].looping;
}

// Narrative and global lines are heard everywhere. Others need the player within range of the
// speaker's position, and an unknown player position counts as not hearing.
bool CDialog::CanHear() const {
    if (IsNarrative() || m_scope == DIALOG_SCOPE_GLOBAL)
        return true;
    IDialogHost* host = m_context->GetHost();
    DialogVec3 player{}, speaker{};
    if (!host->GetPlayerPosition(&player))
        return false;
    const DialogEmitSource* source = EmitSourceOf(m_activeSelectIndex);
    if (!source || !host->GetAgentPosition(source->agentId, &speaker)) {
        // When the agent has no position the request's fallback position is used; without one the
        // line cannot be placed and is not heard.
        if (!source || !source->HasFallback())
            return false;
        speaker = source->fallback;
    }
    const float dx = player.x - speaker.x, dy = player.y - speaker.y, dz = player.z - speaker.z;
    const float range = host->GetCategoryRange(GetAudioCategory()) * HEARING_SHARE * UNITS_PER_METRE;
    // Compares squares to save the square root. A player exactly at the range no longer hears the
    // line.
    return dx * dx + dy * dy + dz * dz < range * range;
}

// The outputs are written on success alone; on false they keep the caller's values.
bool CDialog::GetTalkTiming(float* seconds, uint32_t* priority) const {
    const DialogVoiceVariant* variant = CurrentVariant();
    if (!m_def || !m_activeLine || (m_def->flags & DIALOG_DEF_FLAG_NO_TALK_TIMING) ||
        (variant && (variant->flags & DIALOG_VARIANT_FLAG_NO_TALK_TIMING)))
        return false;
    if (m_context->GetHost()->GetCharacter(m_activeLine->speakerAgent) == EDialogCharacter::NONE || !CanHear())
        return false;
    *seconds = static_cast<float>(m_activeLine->lengthMs) / 1000.0f;
    *priority = m_def->priority;
    return true;
}

// May be called at any time: 0 means no emitter, and resetting it to 0 prevents a second release.
void CDialog::ReleaseFallback() {
    if (m_fallbackEmitter)
        m_context->GetHost()->ReleaseEmitter(m_fallbackEmitter);
    m_fallbackEmitter = 0;
}

// The voice is stopped first unless it may play out.
void CDialog::EndLine(bool playOut) {
    if (!m_activeLine)
        return;
    if (!playOut)
        m_activeLine->script->Stop();
    // The line owns its voice, so the voice is released before the record that points to it is
    // deleted. Clearing the pointer makes a second EndLine do nothing.
    m_activeLine->script->Release();
    MemDelete(m_activeLine);
    m_activeLine = nullptr;
}

// Takes the speaker from the active line, so it has to run before EndLine or Stop, which delete
// that line.
void CDialog::StopTalking() {
    if (m_activeLine && m_activeLine->speakerAgent)
        m_context->GetHost()->StopTalk(m_activeLine->speakerAgent);
}

void CDialog::ReportEnd() {
    if (m_context->GetServerFlags() & DIALOG_FLAG_REPORT_END)
        m_context->GetHost()->SendDialogEnded(m_uniqueId);
}

// The regular end after the last line. The voice may play out, and the dialog queued behind this
// one is started.
void CDialog::Complete() {
    EndLine(true);
    ReleaseFallback();
    // Has to come before StartQueued: the queued dialog may use the same speaker, and PlayLine
    // would arbitrate against this dialog if it still counted as playing.
    m_status = DIALOG_STATUS_COMPLETE;
    const uint32_t queued = m_queuedId;
    // The link is cleared before it is used, so it starts its dialog just once even if that start
    // leads back to this dialog.
    m_queuedId = 0;
    if (queued)
        m_context->StartQueued(queued);
    ReportEnd();
}

// Moves to the next selector and returns true if there is a line to play, which the caller then
// starts with PlayLine. With two selectors the first call goes from 0 to 1, and the second reaches
// 2 and completes the dialog.
bool CDialog::NextLine() {
    if (m_status == DIALOG_STATUS_PLAYING)
        StopTalking();
    if (m_status == DIALOG_STATUS_PLAYING || m_status == DIALOG_STATUS_LINE_DONE)
        ++m_activeSelectIndex;
    // The range test depends on the order of the status constants, so a new status must be placed
    // with care.
    if (m_status >= DIALOG_STATUS_READY && m_status <= DIALOG_STATUS_PLAYING && m_def &&
        m_activeSelectIndex < m_def->selectorCount) {
        m_status = DIALOG_STATUS_PLAYING;
        return true;
    }
    Complete();
    return false;
}

// Ends the active line early. The voice plays out unless the flags cut it. The dialog is left as
// complete or as line done, and in the second state Advance keeps it if it is held or queueable.
void CDialog::Stop(uint32_t flags) {
    EndLine(!(flags & DIALOG_STOP_CUT_VOICE));
    ReleaseFallback();
    // Noted before the status changes, so that a dialog already complete does not report its end
    // again.
    const bool wasComplete = m_status == DIALOG_STATUS_COMPLETE;
    if (!m_def) {
        m_queuedId = 0;
        m_status = DIALOG_STATUS_COMPLETE;
        return;
    }
    m_status = (flags & DIALOG_STOP_COMPLETE) ? DIALOG_STATUS_COMPLETE : DIALOG_STATUS_LINE_DONE;
    // A queueable dialog reports nothing here, since QueueAfter may have stopped it just to play
    // it later.
    if (!wasComplete && !(m_def->flags & DIALOG_DEF_FLAG_QUEUEABLE))
        ReportEnd();
}

// Ends without reporting and without starting the queued dialog. Definition, start time and delay
// remain, so StopAll can still ask whether a replay is blocked.
void CDialog::Abort() {
    EndLine(false);
    ReleaseFallback();
    m_queuedId = 0;
    m_status = DIALOG_STATUS_COMPLETE;
}

// Reduces the dialog to a record of its replay delay: speakers and choices go, start time and
// delay stay. In the READY state Advance removes it once the delay has run out.
void CDialog::ResetSpeakers() {
    m_emitSources.Free();
    m_choices.Free();
    m_player = DialogEmitSource();
    m_status = DIALOG_STATUS_READY;
}

// StopTalking comes first because it needs the line that EndLine deletes. The status NONE lets
// Advance remove the dialog later.
void CDialog::Refuse() {
    StopTalking();
    EndLine(false);
    ReleaseFallback();
    m_def = nullptr;
    m_queuedId = 0;
    m_status = DIALOG_STATUS_NONE;
}

// Does not reset the active selector, so a dialog interrupted at its second line and queued
// resumes with that line.
void CDialog::StartQueued() {
    m_status = DIALOG_STATUS_QUEUED;
    PlayLine();
}

// Puts the dialog with the given id behind this one, at the end of its chain. That dialog is
// stopped in either case; false means that it was not found or cannot wait, so it will not be
// played later.
bool CDialog::QueueAfter(uint32_t dialogId) {
    ASSERTMSG(dialogId != m_uniqueId, "toQueueDialogId != m_dialogDef->GetUniqueId()");
    CDialog* other = dialogId != m_uniqueId ? m_context->FindDialog(dialogId) : nullptr;
    if (!other)
        return false;
    other->StopTalking();
    other->Stop(DIALOG_STOP_CUT_VOICE);
    if (!other->m_def || !(other->m_def->flags & DIALOG_DEF_FLAG_QUEUEABLE))
        return false;
    // The end of this dialog's chain; a chain never runs longer than the table.
    CDialog* tail = this;
    // With A followed by B, queueing C walks to B and links C there. A link to a dialog that no
    // longer exists ends the walk and is overwritten.
    for (unsigned guard = m_context->GetDialogCount(); guard && tail->m_queuedId; --guard) {
        CDialog* next = m_context->FindDialog(tail->m_queuedId);
        if (!next || next == other)
            break;
        tail = next;
    }
    if (tail->m_queuedId != dialogId)
        tail->m_queuedId = dialogId;
    // Set after Stop, which left another status. As queued, the dialog is not collected by
    // Advance, and a new start request for it is ignored.
    other->m_status = DIALOG_STATUS_QUEUED;
    return true;
}

// The request must agree with the definition; a request that does not is
// refused like every other failed start.
static bool RequestFits(const DialogStartRequest& request, const DialogDef* def) {
    if (request.scope != DIALOG_SCOPE_LOCAL && request.scope != DIALOG_SCOPE_GLOBAL)
        return false;
    // More choices than selectors are allowed; Start copies just the first selectorCount of them.
    if (request.choiceCount < def->selectorCount)
        return false;
    for (unsigned i = 0; i < def->selectorCount; ++i) {
        const DialogSelectorDef& selector = def->selectors[i];
        const DialogLineChoice& choice = request.choices[i];
        if (choice.lineIndex >= selector.lineCount)
            return false;
        const DialogLineDef& line = selector.lines[choice.lineIndex];
        // An NPC line needs a speaker index within the definition's speakers. For any other line
        // the type has to be the player, whose source needs no index.
        if (line.speakerType == DIALOG_SPEAKER_NPC ? choice.speakerIndex >= def->speakerCount
                                                   : line.speakerType != DIALOG_SPEAKER_PLAYER)
            return false;
        // Kind 2 names another selector, so that selector has to exist. The other permitted kinds
        // carry no index to check.
        if ((line.lookAt.present && (line.lookAt.kind > 3 || (line.lookAt.kind == 2 &&
                                                               line.lookAt.selector >= def->selectorCount))) ||
            (line.subject.present && (line.subject.kind > 2 || (line.subject.kind == 2 &&
                                                                 line.subject.selector >= def->selectorCount))))
            return false;
    }
    return true;
}

void CDialog::Start(const DialogStartRequest& request, const DialogDef* def) {
    // Stored before the checks, so even a refused request replaces the definition. The definition
    // is kept by pointer and has to stay valid while the dialog refers to it.
    m_def = def;
    // A blocked request returns without touching the status or the start time, so repeated
    // requests do not prolong the delay.
    if (IsReplayBlocked()) {
        m_context->Log("Blocked by replay delay of %ums.", m_replayDelayMs);
        return;
    }
    if (!def->selectorCount) {
        m_context->Log("No Lines Found.");
        m_status = DIALOG_STATUS_NONE;
        return;
    }
    if (m_status == DIALOG_STATUS_PLAYING) {
        m_context->Log("Dialog already active: Start request ignored.");
        return;
    }
    if (m_status == DIALOG_STATUS_QUEUED) {
        m_context->Log("Dialog already queued: Start request ignored.");
        return;
    }
    // Comes before any speaker or choice is replaced, so a request that does not fit leaves the
    // earlier ones in place.
    if (!RequestFits(request, def)) {
        m_context->Log("Start request for dialog %u does not fit its definition: Dialog not started.", m_uniqueId);
        m_status = DIALOG_STATUS_NONE;
        return;
    }
    m_emitSources.Clear();
    m_player = DialogEmitSource();
    m_player.agentId = request.playerAgentId;
    if (!m_context->GetHost()->AgentExists(request.playerAgentId)) {
        m_context->Log("Player character attempted to be set but not found: Dialog not started.");
        m_status = DIALOG_STATUS_NONE;
        return;
    }
    // Missing entries are speakers without agent.
    for (unsigned i = 0; i < def->speakerCount; ++i)
        m_emitSources.Add(i < request.speakerCount ? request.speakers[i] : DialogEmitSource());
    m_scope = request.scope;
    m_choices.Assign(request.choices, def->selectorCount);
    // The replay delay counts from the accepted start, not from the end of the dialog.
    m_startTime = TimeGetMs();
    m_started = true;
    // Accepts the limits in either order and lifts negative ones to 0: 5 and 2 give 2000 to 5000
    // ms, -1 and 3 give 0 to 3000 ms.
    const float low = std::max(0.0f, std::min(def->replayMin, def->replayMax));
    const float high = std::max(0.0f, std::max(def->replayMin, def->replayMax));
    const uint32_t lowMs = static_cast<uint32_t>(low * 1000), highMs = static_cast<uint32_t>(high * 1000);
    // Equal limits need no random draw and give the fixed delay.
    m_replayDelayMs = lowMs == highMs ? lowMs : m_context->GetHost()->RandomRange(lowMs, highMs);
    m_activeSelectIndex = 0;
    m_held = request.held;
    // A held dialog stays in this state without playing; Advance does not collect it.
    m_status = DIALOG_STATUS_QUEUED;
    if (!m_held)
        PlayLine();
}

// Starts the line of the active selector: ends the line before, finds the speaker or a fallback
// position, creates the voice and settles who may speak. Each failure ends in Stop, so the dialog
// does not stay in the playing state without a line.
void CDialog::PlayLine() {
    // After NextLine the index already points to the new line, so its variant decides whether the
    // voice of the line before may play out.
    const DialogVoiceVariant* variant = CurrentVariant();
    ReleaseFallback();
    EndLine(m_status == DIALOG_STATUS_PLAYING && variant && (variant->flags & DIALOG_VARIANT_FLAG_PLAY_OUT));
    if (!m_def) {
        Stop(0);
        return;
    }
    if (m_activeSelectIndex >= m_def->selectorCount) {
        m_context->Log("Attempted to play line after the dialog has completed.");
        return;
    }
    IDialogHost* host = m_context->GetHost();
    const DialogEmitSource* source = EmitSourceOf(m_activeSelectIndex);
    // The assertion reports the broken rule, and the test after it still ends the dialog in order
    // where assertions do not stop the program.
    ASSERTMSG(source, "emitSrc");
    if (!source) {
        Stop(0);
        return;
    }
    uint32_t speaker = 0;
    const EDialogCharacter character =
        source->agentId ? host->GetCharacter(source->agentId) : EDialogCharacter::NONE;
    // The talk is stopped by agent id, as EndLine has already deleted the line that StopTalking
    // would read.
    if (character == EDialogCharacter::UNAVAILABLE) {
        host->StopTalk(source->agentId);
        Stop(0);
        return;
    }
    if (character == EDialogCharacter::TRANSFORMED && !(m_def->flags & DIALOG_DEF_FLAG_SPEAK_TRANSFORMED)) {
        m_context->Log("Dialog Ended Abruptly: Character at index '%u' is in transform, which dialog does not support.",
                       m_activeSelectIndex);
        host->StopTalk(source->agentId);
        Stop(0);
        return;
    }
    // With a character the voice is tied to that agent. Without one, speaker stays 0 and the voice
    // needs a fallback emitter, unless the line is narrative and needs no place at all.
    if (character != EDialogCharacter::NONE) {
        speaker = source->agentId;
    } else if (!IsNarrative()) {
        // A local dialog that is not held needs its character present. Held and global ones may
        // speak from the fallback position.
        if (m_scope == DIALOG_SCOPE_LOCAL && !m_held) {
            m_context->Log("Dialog Ended Abruptly: Character not found for line at index %u.", m_activeSelectIndex);
            Stop(0);
            return;
        }
        if (!source->HasFallback()) {
            m_context->Log("Dialog Ended Abruptly: Fallback position not provided for speaker at index %u.",
                           m_activeSelectIndex);
            Stop(0);
            return;
        }
        m_fallbackEmitter = host->CreateEmitter(source->fallback);
        if (!m_fallbackEmitter) {
            m_context->Log("Failed to initialize emitter for line %u.", m_activeSelectIndex);
            Stop(0);
            return;
        }
    }
    // At most one of speaker and emitter is set; both are 0 for a narrative line without a
    // character.
    IDialogVoice* voice =
        host->CreateVoice(speaker, m_fallbackEmitter, GetAudioCategory(), m_choices[m_activeSelectIndex].assetKeyIds);
    if (!voice) {
        m_context->Log("Dialog Ended Abruptly: Failed to create audio script for character at index '%u'.",
                       m_activeSelectIndex);
        if (speaker)
            host->StopTalk(speaker);
        // Also releases the fallback emitter that may have been created above.
        Stop(DIALOG_STOP_CUT_VOICE);
        return;
    }
    // Holds because EndLine ran at the top. A line still present here would lose its voice and its
    // record when the pointer is replaced.
    ASSERTMSG(!m_activeLine, "!m_activeLine");
    m_activeLine = MemNew<CDialogLine>(WldMemCategory());
    m_activeLine->priority = m_def->priority;
    m_activeLine->script = voice;
    m_activeLine->speakerAgent = speaker;
    if (IsNarrative())
        m_activeLine->loadFlags |= LINE_LOAD_NARRATIVE;
    // Must be set before arbitration, which may stop or queue this very dialog; setting it
    // afterwards would overwrite that result.
    m_status = DIALOG_STATUS_PLAYING;
    if (!speaker) {
        m_context->Arbitrate(nullptr, m_def);
        return;
    }
    // The character speaks one dialog at a time: the one it speaks decides
    // by priority whether this one may interrupt it.
    const uint32_t activeId = m_context->GetSpeakingDialog(speaker);
    CDialog* active = activeId && activeId != m_uniqueId ? m_context->FindDialog(activeId) : nullptr;
    // After a refusal the speaker's entry is left alone and keeps naming the dialog that goes on
    // speaking.
    if (active && active->m_status == DIALOG_STATUS_PLAYING && !m_context->Arbitrate(active->m_def, m_def))
        return;
    m_context->SetSpeakingDialog(speaker, m_uniqueId);
}

// Carries the active line through new, loading, waiting and speaking. The blocks follow each other
// without else, so a line that is ready can pass several states in one call; a return means
// waiting for the next call.
void CDialog::AdvanceLine(float seconds) {
    CDialogLine* line = m_activeLine;
    if (!line)
        return;
    IDialogHost* host = m_context->GetHost();
    const DialogVoiceVariant* variant = CurrentVariant();
    if (line->state == LINE_STATE_NEW) {
        // Held dialogs have no lead-in, and a negative one is cut to 0 here. Its negative part
        // took effect on the line before, through nextOffset.
        line->leadIn = m_held || !variant ? 0 : std::max(0.0f, variant->leadIn);
        const DialogVoiceVariant* next =
            m_activeSelectIndex + 1 < m_def->selectorCount
                ? VariantOf(LineOf(m_activeSelectIndex + 1), host->GetVoiceKey())
                : nullptr;
        // Left negative on purpose of the overlap test below: a negative lead-in makes the next
        // line begin before this one has ended.
        line->nextOffset = m_held || !next ? 0 : next->leadIn;
        line->state = LINE_STATE_LOADING;
    }
    line->elapsed += seconds;
    if (line->state == LINE_STATE_LOADING) {
        // elapsed counts from the first call for this line, so the loading time is part of it.
        if (line->elapsed < VOICE_WAIT_SECONDS && !line->script->IsReady())
            return;
        // Face animations come with the model runtime's voice scripts; a
        // voice here carries none.
        line->loadFlags |= LINE_LOAD_NO_FACE;
        const float voiceSeconds = line->script->GetLengthSeconds();
        if (voiceSeconds <= 0) {
            // A length already set is kept; otherwise the default keeps a line without a voice
            // length readable for a while.
            if (!line->lengthMs)
                line->lengthMs = DIALOG_LINE_DEFAULT_MS;
            line->voiceKind = LINE_VOICE_NO_LENGTH;
        } else {
            // A voice of 2 seconds gives a line of about 2040 ms.
            line->lengthMs = static_cast<uint32_t>(voiceSeconds * VOICE_LENGTH_SCALE * 1000.0f);
            line->voiceKind = LINE_VOICE_LENGTH;
        }
        // Measured on the same clock as elapsed. A length of 2 s, a lead-in of 0.5, 0.25 already
        // elapsed and a next offset of -0.5 give 2.25; a positive next offset does not lengthen
        // the line.
        line->endTime = static_cast<float>(line->lengthMs) / 1000.0f + line->leadIn + line->elapsed +
                        std::min(0.0f, line->nextOffset);
        line->startTime = NowSeconds();
        line->state = LINE_STATE_WAITING;
    }
    if (line->state == LINE_STATE_WAITING) {
        // With a lead-in of 0 the line goes on as soon as any time has passed.
        if (line->elapsed <= line->leadIn)
            return;
        if (line->voiceKind == LINE_VOICE_LENGTH && !line->script->IsLoaded())
            return;
        if (line->voiceKind == LINE_VOICE_NO_LENGTH)
            m_context->Log("VO load timeout for selector index '%u'", m_activeSelectIndex);
        if (line->speakerAgent)
            host->LookAt(line->speakerAgent, GetLookAtAgent());
        // A voice without a length is not played; its line runs by time alone.
        if (line->voiceKind == LINE_VOICE_LENGTH) {
            line->script->SetPriority(DIALOG_PRIORITY_TOKENS[line->priority & 3]);
            if (line->loadFlags & LINE_LOAD_NARRATIVE)
                line->script->SetScale(NARRATIVE_SCALE);
            line->script->Play();
        }
        line->state = LINE_STATE_SPEAKING;
        const char16_t* text = GetLineText();
        const char16_t* name = GetSpeakerName();
        // Needs the definition's echo flag, a variant that does not forbid it, and both text and
        // name. Local lines that are not held are posted only if the player can hear them; for the
        // others distance does not matter.
        if ((m_def->flags & DIALOG_DEF_FLAG_CHAT_ECHO) && !(variant && (variant->flags & DIALOG_VARIANT_FLAG_NO_CHAT)) &&
            text && name && ((m_scope != DIALOG_SCOPE_LOCAL || m_held) || CanHear()))
            host->PostChat(text, name);
        if (m_context->GetServerFlags() & DIALOG_FLAG_LOG_TIMING) {
            LogPrintfA(LOG_DEBUG, "Line %u Length: %.2fs", m_activeSelectIndex,
                       static_cast<double>(line->lengthMs) / 1000.0);
            LogPrintfA(LOG_DEBUG, "Line %u Elapsed: %.2fs", m_activeSelectIndex, static_cast<double>(line->elapsed));
        }
    }
    // Repeated on each call while the line speaks. The flag hands the last result back to the
    // host, so it can tell a first attempt from talk already under way.
    if (line->voiceKind == LINE_VOICE_LENGTH && !(line->loadFlags & LINE_LOAD_NO_TALK) && line->speakerAgent) {
        if (host->StartTalk(line->speakerAgent, line->script, line->loadFlags & LINE_LOAD_TALKING))
            line->loadFlags |= LINE_LOAD_TALKING;
        else
            line->loadFlags &= ~LINE_LOAD_TALKING;
    }
    // An overlapping line ends by time alone while its voice may still sound. Other lines need the
    // time to be over and the voice to be silent.
    const bool overlaps = line->nextOffset < 0;
    if ((overlaps || !line->script->IsPlaying()) && line->elapsed > line->endTime) {
        StopTalking();
        // AdvanceDialog can complete the dialog and delete the active line, so line must not be
        // used after it. Held dialogs do not move on by themselves.
        if (!m_held && m_context->AdvanceDialog(m_uniqueId) && m_status == DIALOG_STATUS_PLAYING)
            PlayLine();
    }
}

// ---- CDialogContext ----

CDialogContext::CDialogContext() : m_host(&s_defaultHost) {}

CDialogContext::~CDialogContext() { Reset(); }

// The host is not owned. Null brings back the default host, which keeps m_host valid.
void CDialogContext::SetHost(IDialogHost* host) { m_host = host ? host : &s_defaultHost; }

// Passes one number to each format. Texts without a placeholder may use it too, as printf ignores
// surplus arguments.
void CDialogContext::Log(const char* format, uint32_t value) { LogPrintfA(LOG_DEBUG, format, value); }

CDialog* CDialogContext::FindDialog(uint32_t id) const {
    for (unsigned i = 0; i < m_dialogs.Count(); ++i)
        if (m_dialogs[i]->GetUniqueId() == id)
            return m_dialogs[i];
    return nullptr;
}

// Returns the dialog if it has another line to play, and null if the id is unknown or the dialog
// has just completed.
CDialog* CDialogContext::AdvanceDialog(uint32_t id) {
    CDialog* dialog = FindDialog(id);
    return dialog && dialog->NextLine() ? dialog : nullptr;
}

// 0 stands for nobody, both for an agent without an entry and for one whose dialog was destroyed.
uint32_t CDialogContext::GetSpeakingDialog(uint32_t agentId) const {
    for (unsigned i = 0; i < m_speaking.Count(); ++i)
        if (m_speaking[i].agentId == agentId)
            return m_speaking[i].dialogId;
    return 0;
}

// Keeps one entry per agent: a known agent's entry is overwritten, including one that Destroy has
// set to 0.
void CDialogContext::SetSpeakingDialog(uint32_t agentId, uint32_t dialogId) {
    for (unsigned i = 0; i < m_speaking.Count(); ++i)
        if (m_speaking[i].agentId == agentId) {
            m_speaking[i].dialogId = dialogId;
            return;
        }
    m_speaking.Add({agentId, dialogId});
}

void CDialogContext::Destroy(unsigned index) {
    CDialog* dialog = m_dialogs[index];
    m_dialogs.RemoveAt(index);
    // Clears the speaker entries while the dialog's id can still be read, so that no entry names a
    // destroyed dialog.
    for (unsigned i = 0; i < m_speaking.Count(); ++i)
        if (m_speaking[i].dialogId == dialog->GetUniqueId())
            m_speaking[i].dialogId = 0;
    MemDelete(dialog);
}

// Gathers the dialogs to remove, advances the playing ones, then removes. A dialog that completes
// while advancing is therefore still in the table until a later call.
void CDialogContext::Advance(float seconds) {
    TArray<CDialog*> collected;
    for (unsigned i = 0; i < m_dialogs.Count(); ++i) {
        CDialog* dialog = m_dialogs[i];
        // Stays in the table although finished, because the start time and delay that block a
        // replay are stored in it.
        if (dialog->IsReplayBlocked())
            continue;
        const uint32_t status = dialog->GetStatus();
        // Held and queueable dialogs survive the end of a line, since they may be started again.
        const bool kept = dialog->IsHeld() || (dialog->GetDef() && (dialog->GetDef()->flags & DIALOG_DEF_FLAG_QUEUEABLE));
        if (status == DIALOG_STATUS_NONE || status == DIALOG_STATUS_READY || status == DIALOG_STATUS_COMPLETE ||
            (status == DIALOG_STATUS_LINE_DONE && !kept))
            collected.Add(dialog);
    }
    for (unsigned i = 0; i < m_dialogs.Count(); ++i)
        if (m_dialogs[i]->GetStatus() == DIALOG_STATUS_PLAYING)
            m_dialogs[i]->AdvanceLine(seconds);
    for (unsigned c = 0; c < collected.Count(); ++c)
        for (unsigned i = 0; i < m_dialogs.Count(); ++i)
            if (m_dialogs[i] == collected[c]) {
                // Looked up by pointer each time, as every removal shifts the positions of the
                // dialogs behind it.
                Destroy(i);
                break;
            }
}

void CDialogContext::StopAll() {
    // Runs backwards so that removing an entry does not move those still to be visited.
    for (unsigned i = m_dialogs.Count(); i-- > 0;) {
        CDialog* dialog = m_dialogs[i];
        dialog->StopTalking();
        dialog->Abort();
        // Dialogs under a replay delay are kept as bare records, so stopping everything does not
        // lift the delay.
        if (dialog->IsReplayBlocked())
            dialog->ResetSpeakers();
        else
            Destroy(i);
    }
    m_speaking.Clear();
    // Reset last, because IsReplayBlocked above still has to read the flags the server had set.
    m_serverFlags = DIALOG_FLAGS_DEFAULT;
}

void CDialogContext::StartQueued(uint32_t id) {
    if (CDialog* dialog = FindDialog(id))
        dialog->StartQueued();
}

void CDialogContext::Reset() {
    // Destroy reads m_speaking, so both arrays are freed only after the last dialog is gone.
    while (m_dialogs.Count())
        Destroy(m_dialogs.Count() - 1);
    m_dialogs.Free();
    m_speaking.Free();
}

void CDialogContext::StartFromMessage(const DialogStartRequest& request) {
    if (!m_host->IsPlayerReady())
        return;
    const DialogDef* def = m_host->FindDialogDef(request.uniqueId);
    if (!def) {
        Log("Failed to start dialog with unique id %u as it was not found", request.uniqueId);
        // A dialog of that id the table still holds is refused with it.
        if (CDialog* stale = FindDialog(request.uniqueId))
            stale->Refuse();
        return;
    }
    // One dialog exists per id. A repeated request reaches the same object, which lets Start see
    // its replay delay and its present status.
    CDialog* dialog = FindDialog(request.uniqueId);
    if (!dialog) {
        dialog = MemNew<CDialog>(WldMemCategory(), this, request.uniqueId);
        m_dialogs.Add(dialog);
    }
    dialog->Start(request, def);
}

void CDialogContext::StopDialog(uint32_t id, uint32_t flags) {
    if (CDialog* dialog = FindDialog(id)) {
        // The talk has to end first, while the active line still names the speaker.
        dialog->StopTalking();
        dialog->Stop(flags);
    }
}

// Stops playing dialogs whose speaker stands closer than the radius; a distance equal to it is
// outside. Stop gets no flags, so the voices play out. Stopping removes nothing from the table,
// which keeps the loop index valid.
void CDialogContext::InterruptNear(const DialogVec3& position, float radius) {
    for (unsigned i = 0; i < m_dialogs.Count(); ++i) {
        CDialog* dialog = m_dialogs[i];
        DialogVec3 at{};
        if (dialog->GetStatus() != DIALOG_STATUS_PLAYING || !m_host->GetAgentPosition(dialog->GetSpeakerAgent(), &at))
            continue;
        const float dx = at.x - position.x, dy = at.y - position.y, dz = at.z - position.z;
        if (dx * dx + dy * dy + dz * dz < radius * radius) {
            dialog->StopTalking();
            dialog->Stop(0);
        }
    }
}

// Decides whether the requested dialog may speak in place of the active one and queues or stops
// the loser. True means that the requested one goes ahead; without an active dialog it always
// does.
bool CDialogContext::Arbitrate(const DialogDef* active, const DialogDef* requested) {
    if (!active)
        return true;
    if (active == requested) {
        StopDialog(requested->uniqueId, DIALOG_STOP_CUT_VOICE);
        return true;
    }
    CDialog* wanted = FindDialog(requested->uniqueId);
    if (!wanted)
        return false;
    // Equal priority favours the newcomer. A request of 2 against an active 1 stops the active
    // dialog and, if that is queueable, lets it follow afterwards.
    if (requested->priority >= active->priority) {
        wanted->QueueAfter(active->uniqueId);
        return true;
    }
    CDialog* playing = FindDialog(active->uniqueId);
    // A weaker request waits behind the active dialog if it can. QueueAfter stops it even when it
    // cannot wait, so a denied request does not go on playing.
    if (playing && playing->QueueAfter(requested->uniqueId))
        return false;
    LogPrintfA(LOG_DEBUG,
               "Dialog request to play '%s' was denied due to lower priority of '%s' where active dialog priority is "
               "'%s'",
               requested->name, DialogPriorityName(requested->priority), DialogPriorityName(active->priority));
    return false;
}

}  // namespace DialogClient

void DlgCliContextStartup() { CDialogContextSlot::Register(); }
