// Requests to a script instance: the posting operations and their messages,
// the scheduled queue, handler runs, cues, metasound plays with their budget,
// instrument notes and the property traffic between the two threads.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuMetaSound.h"
#include "Engine/Audio/AuObjectPool.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Services/Random/RandomGenerators.h"
#include "Services/Script/ScriptContext.h"

namespace Audio {

// An entry of an instance's queue. The due time is absolute, the posting time plus the delay, so
// the list can be kept sorted by it.
struct CScript::Node {
    Message message;
    float due = 0.0f;
    Node* next = nullptr;
};

namespace {

constexpr unsigned QUEUE_LOCKS = 31;
// A fixed set of locks shared among the instances: each queue is guarded by the one at its
// m_queueLock. Two instances with the same number merely wait for each other, as no queue
// operation here holds two of these at once.
CCriticalSection s_queueLocks[QUEUE_LOCKS + 1];
constinit std::atomic<uint32_t> s_queueCounter{0};

// Message parameters are 32-bit words, so a float travels as its exact bits and WordFloat restores
// it unchanged. memcpy does this without breaking the aliasing rules.
uint32_t FloatWord(float value) {
    uint32_t word;
    memcpy(&word, &value, 4);
    return word;
}

float WordFloat(uint32_t word) {
    float value;
    memcpy(&value, &word, 4);
    return value;
}

// A delay from a caller: what is not a finite number counts as none.
float SafeDelay(float delay) { return std::isfinite(delay) && delay > 0.0f ? delay : 0.0f; }

// A note number from a script value: a value that is not a whole note of
// 0 to 255 plays nothing.
bool NoteFromFloat(float value, uint8_t* note) {
    // The negated range refuses NaN too, and its upper bound keeps the cast within what a uint8_t
    // can hold.
    if (!(value >= 0.0f && value < 256.0f))
        return false;
    *note = static_cast<uint8_t>(value);
    return true;
}

// The first file of a metasound whose note range holds note; -1 when none does.
int NoteFile(const MetaSoundData& record, uint8_t note) {
    // Both ends of a range are included and the first match wins: with files for 0 to 59 and 50 to
    // 127, note 55 picks file 0.
    for (unsigned f = 0; f < record.fileName.Count(); ++f)
        if (record.fileName[f].noteMin <= note && note <= record.fileName[f].noteMax)
            return static_cast<int>(f);
    return -1;
}

}  // namespace

// Hands out 1 to 31 in turn and leaves slot 0 out: a counter of 0 gives 1, 30 gives 31 and 31
// gives 1 again.
unsigned ScriptQueueNextLock() { return s_queueCounter.fetch_add(1, std::memory_order_relaxed) % QUEUE_LOCKS + 1; }

// Nodes come from one pool; the pool has its own lock.
constinit TAuObjectPool<CScript::Node, 256> s_nodePool;

// ---- Posting ----

void CScript::Post(const Message& message) {
    // Messages to a failed or destroyed instance are dropped without notice, as are those sent
    // while audio is not running.
    const int status = GetStatus();
    if (status == SCRIPT_STATUS_ERROR || status == SCRIPT_STATUS_DESTROYED || !AudioIsRunning())
        return;
    // A message runs at once only on the audio thread, on a ready instance and without a delay.
    // Otherwise it waits for RunQueue, with play requested first so that the instance gets going.
    if (!IsReady() || !AuIsAudioThread() || message.delay > 0.0f) {
        Play();
        Enqueue(message);
        return;
    }
    // This runs ahead of whatever is still queued, so a call on the audio thread can overtake
    // messages posted earlier from another thread.
    RunMessage(message);
}

void CScript::Post(uint8_t type, Token64 token, std::initializer_list<uint32_t> params) {
    // The count must fit Message::params, because the copy below sets no limit of its own.
    ASSERT(params.size() <= sizeof(Message::params) / sizeof(Message::params[0]));
    Message m;
    m.type = type;
    m.token = token;
    m.paramCount = static_cast<uint8_t>(params.size());
    std::copy(params.begin(), params.end(), m.params);
    Post(m);
}

void CScript::Play() {
    if (IsPlaying())
        return;
    // The request is marked before posting because Post calls Play again when it has to queue the
    // message; the mark is there for the nested call to see.
    SetFlags(SCRIPT_FLAG_PLAY_REQUESTED);
    Post(SCRIPT_MSG_PLAY);
}

void CScript::Stop() {
    if (GetStatus() == SCRIPT_STATUS_ERROR)
        return;
    Post(SCRIPT_MSG_STOP);
}

void CScript::StopFade(float seconds) {
    // Float arguments go into params as raw bits. The message's own delay is a separate thing: it
    // says when the message runs, not how long the fade lasts.
    Post(SCRIPT_MSG_STOP_FADE, Token64(), {FloatWord(seconds)});
}

void CScript::Pause() {
    if (GetStatus() == SCRIPT_STATUS_ERROR)
        return;
    Post(SCRIPT_MSG_PAUSE);
}

void CScript::Resume() {
    Post(SCRIPT_MSG_RESUME);
}

void CScript::StopMetaSound(Token64 name) {
    if (GetStatus() == SCRIPT_STATUS_ERROR)
        return;
    Post(SCRIPT_MSG_STOP_METASOUND, name);
}

void CScript::StopAllMetaSounds() {
    Post(SCRIPT_MSG_STOP_ALL_METASOUNDS);
}

void CScript::PlayHandler(Token64 name) {
    Post(SCRIPT_MSG_PLAY_HANDLER, name);
}

void CScript::PlayMetaSound(Token64 name) {
    Message m;
    m.type = SCRIPT_MSG_PLAY_METASOUND;
    m.token = name;
    // A delay above zero sends this through the queue even on the audio thread, so the metasound
    // starts a tenth of a second later at the earliest. Unlike PlayMetaSoundEx, the message does
    // not search the subscripts.
    m.delay = 0.1f;
    Post(m);
}

void CScript::PlayMetaSoundEx(Token64 name, float volumeDb, float pitchSemitones, float startOffset) {
    // The order of the three words is fixed by RunMessage, which reads volume, pitch and start
    // offset from params 0, 1 and 2.
    Post(SCRIPT_MSG_PLAY_METASOUND_EX, name, {FloatWord(volumeDb), FloatWord(pitchSemitones), FloatWord(startOffset)});
}

void CScript::PlayMetaSoundFile(Token64 name, uint32_t fileIndex) {
    Post(SCRIPT_MSG_PLAY_FILE, name, {fileIndex});
}

void CScript::PlayInstrument(Token64 name, float note, float velocity) {
    Post(SCRIPT_MSG_PLAY_INSTRUMENT, name, {FloatWord(note), FloatWord(velocity)});
}

void CScript::PlayInstrumentByte(Token64 name, uint8_t note, float velocity) {
    // The byte is sent as a float so that both instrument messages can share one case in
    // RunMessage: 60 travels as 60.0 and comes back as 60.
    Post(SCRIPT_MSG_PLAY_INSTRUMENT_BYTE, name, {FloatWord(note), FloatWord(velocity)});
}

void CScript::PlayRandomInstrument(Token64 name, float velocity) {
    Post(SCRIPT_MSG_PLAY_RANDOM_INSTRUMENT, name, {FloatWord(velocity)});
}

void CScript::PlayNote(uint8_t note, float velocity) {
    // The note takes the place of the name: it sits in the token's low word, and RunMessage
    // narrows it back to a byte.
    Post(SCRIPT_MSG_PLAY_NOTE, Token64(uint64_t{note}), {FloatWord(velocity)});
}

void CScript::StopNote(uint8_t note) {
    Post(SCRIPT_MSG_STOP_NOTE, Token64(uint64_t{note}));
}

void CScript::PostValue(Token64 name) {
    Post(SCRIPT_MSG_POST_VALUE, name);
}

// True means that the cue was taken or an equal one was already waiting, not that a handler or
// metasound of that name was found. Delays that are negative or not finite count as none.
bool CScript::SetCue(Token64 cue, float delay, bool noDuplicate) {
    if (!AudioIsRunning()) {
        Fail(SCRIPT_REASON_NOT_RUNNING);
        return false;
    }
    if (GetStatus() == SCRIPT_STATUS_ERROR || GetStatus() == SCRIPT_STATUS_DESTROYED)
        return false;
    delay = SafeDelay(delay);
    if (IsReady() && AuIsAudioThread() && delay <= 0.0f) {
        Cue(cue);
        return true;
    }
    if (noDuplicate && HasQueuedCue(cue, delay))
        return true;
    // The cue goes to Enqueue directly, without Post, so play has to be requested here.
    Play();
    Message m;
    m.type = SCRIPT_MSG_CUE;
    m.token = cue;
    m.delay = delay;
    Enqueue(m);
    return true;
}

void CScript::SetScale(float scale) {
    // Other threads send the change as a message, and RunMessage calls this method again on the
    // audio thread to apply it.
    if (!AuIsAudioThread()) {
        Post(SCRIPT_MSG_SET_SCALE, Token64(), {FloatWord(scale)});
        return;
    }
    // A scale that is not finite is ignored and the former one stays. A good one is stored in both
    // the field and the property, then passed down through the whole subscript tree.
    if (!std::isfinite(scale))
        return;
    m_scale = scale;
    PropertySetSetFloat(m_audioThreadProperties, AU_PROPERTY_SCALE, scale);
    for (const SubscriptEntry& s : m_subscripts)
        s.script->SetScale(scale);
}

void CScript::SetInheritedVolume(float value, float seconds) {
    // The inherited volume is changed on the audio thread; other threads get there by message.
    if (!AuIsAudioThread()) {
        Post(SCRIPT_MSG_SET_INHERITED_VOLUME, Token64(), {FloatWord(value), FloatWord(seconds)});
        return;
    }
    m_inheritedVolume.Start(value, seconds);
}

// ---- Properties ----

PropertySet* CScript::ThreadProperties() {
    // Each side reads its own set, so a property set on the game side shows on the audio side only
    // after its message has run.
    return AuIsAudioThread() ? m_audioThreadProperties : m_gameThreadProperties;
}

// Shared by the number and token setters. The caller supplies the matching set function, the
// message type and the value already packed into words.
template <class T>
void CScript::SetScriptProperty(Token64 name, T value, bool (*set)(PropertySet*, Token64, T), uint8_t type,
                                std::initializer_list<uint32_t> words) {
    if (GetStatus() == SCRIPT_STATUS_ERROR || GetStatus() == SCRIPT_STATUS_DESTROYED)
        return;
    // On the audio thread the value goes straight into that thread's set, and nothing is posted
    // back to the game-thread set.
    if (AuIsAudioThread()) {
        if (m_audioThreadProperties)
            set(m_audioThreadProperties, name, value);
        return;
    }
    // Only a change travels, so both sets see the same values in posting order.
    if (!m_gameThreadProperties || !set(m_gameThreadProperties, name, value))
        return;
    Post(type, name, words);
}

void CScript::SetScriptPropertyNumber(Token64 name, float value) {
    SetScriptProperty(name, value, PropertySetSetFloat, SCRIPT_MSG_SET_NUMBER, {FloatWord(value)});
}

void CScript::SetScriptPropertyToken(Token64 name, Token64 value) {
    // Low word first; RunMessage puts params 1 above params 0 when it rebuilds the token.
    SetScriptProperty(name, value, PropertySetSetToken, SCRIPT_MSG_SET_TOKEN, {value.Low(), value.High()});
}

float CScript::GetPropertyNumber(Token64 name) {
    // Zero is also the answer when there is no property set, so DoesScriptPropertyExist is the way
    // to tell a stored zero from an absent property.
    float value = 0.0f;
    PropertySet* set = ThreadProperties();
    if (set)
        PropertySetGetFloat(set, name, &value);
    return value;
}

Token64 CScript::GetPropertyToken(Token64 name) {
    Token64 value = TOKEN64_INVALID;
    PropertySet* set = ThreadProperties();
    if (set)
        PropertySetGetToken(set, name, &value);
    return value;
}

bool CScript::DoesScriptPropertyExist(Token64 name) {
    PropertySet* set = ThreadProperties();
    return set && PropertySetContains(set, name);
}

bool CScript::CopyScriptProperty(Token64 name, CScript* to) {
    // Reads the game-thread set, so this belongs to that side. A missing target is reported with
    // the same trace text as a missing property.
    AU_ASSERT_VARA_THREAD();
    PropertySet* set = m_gameThreadProperties;
    if (!to || !set || !PropertySetContains(set, name)) {
        char text[32];
        Token64::ToString(text, 32, name);
        AuTraceText("Failed to copy script property %s because property didn't exist.", text);
        return false;
    }
    // A property holds a number or a token; the copy keeps its kind.
    Token64 token;
    PropertySetGetToken(set, name, &token);
    // The kind is found by asking for a token first; when none comes back the property is taken as
    // a number. Either way the target's own setter is used, so the change also reaches its
    // audio-thread set.
    if (token.IsValid()) {
        to->SetScriptPropertyToken(name, token);
    } else {
        float number;
        PropertySetGetFloat(set, name, &number);
        to->SetScriptPropertyNumber(name, number);
    }
    return true;
}

void CScript::SetStoredValue(float value) {
    // Slot 0 holds the latest value and slot 1 the one before. The old value must move first or it
    // would be lost: storing 3 and then 5 leaves 5 in slot 0 and 3 in slot 1.
    m_storedValues[1].store(m_storedValues[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_storedValues[0].store(value, std::memory_order_relaxed);
}

// ---- Running a message ----

void CScript::RunMessage(const Message& m) {
    // Reached from Post at once or from RunQueue later. Each case unpacks token and params just as
    // the posting method packed them, so the two have to change together.
    switch (m.type) {
        case SCRIPT_MSG_SET_NUMBER: PropertySetSetFloat(m_audioThreadProperties, m.token, WordFloat(m.params[0])); break;
        case SCRIPT_MSG_SET_TOKEN:
            PropertySetSetToken(m_audioThreadProperties, m.token,
                                Token64((uint64_t{m.params[1]} << 32) | m.params[0]));
            break;
        case SCRIPT_MSG_PLAY: Activate(); break;
        case SCRIPT_MSG_STOP: StopNow(false, 0.0f); break;
        case SCRIPT_MSG_STOP_FADE: StopNow(true, WordFloat(m.params[0])); break;
        case SCRIPT_MSG_STOP_METASOUND: StopMetaSoundNow(m.token, true); break;
        case SCRIPT_MSG_PAUSE: PauseNow(); break;
        case SCRIPT_MSG_RESUME: ResumeNow(); break;
        case SCRIPT_MSG_PLAY_FILE: PlayFileIndex(m.token, m.params[0]); break;
        case SCRIPT_MSG_PLAY_INSTRUMENT:
        case SCRIPT_MSG_PLAY_INSTRUMENT_BYTE: {
            uint8_t note;
            if (NoteFromFloat(WordFloat(m.params[0]), &note))
                PlayInstrumentNote(m.token, note, WordFloat(m.params[1]));
            break;
        }
        case SCRIPT_MSG_POST_VALUE: break;
        case SCRIPT_MSG_STOP_ALL_METASOUNDS:
            // Stops this instance's own metasounds with a fade; those of the subscripts play on,
            // unlike with a stop by name.
            for (CMetaSound* ms : m_playing)
                ms->Stop(true);
            break;
        case SCRIPT_MSG_STOP_NOTE: StopNoteNow(static_cast<uint8_t>(m.token.Low())); break;
        case SCRIPT_MSG_PLAY_NOTE: PlayAnyNote(static_cast<uint8_t>(m.token.Low()), WordFloat(m.params[0])); break;
        case SCRIPT_MSG_PLAY_HANDLER:
            // Cleared before the handler runs, so code called from the handler already sees the
            // flag down.
            ClearFlags(SCRIPT_FLAG_START_PENDING);
            RunHandlerByName(m.token);
            break;
        case SCRIPT_MSG_PLAY_METASOUND:
            ClearFlags(SCRIPT_FLAG_START_PENDING);
            PlayMetaSoundWithParams(m.token, 1.0f, 1.0f, 0.0f, false, false);
            break;
        case SCRIPT_MSG_PLAY_METASOUND_EX:
            ClearFlags(SCRIPT_FLAG_START_PENDING);
            // Decibels and semitones become ratios here: 0 and 0 give a volume and pitch of 1.0,
            // and 12 semitones give a pitch of 2.0. The last argument lets the search go on into
            // subscripts.
            PlayMetaSoundWithParams(m.token, AuDbToLinear(WordFloat(m.params[0])),
                                    AuSemitonesToRatio(WordFloat(m.params[1])), WordFloat(m.params[2]), false, true);
            break;
        case SCRIPT_MSG_PLAY_RANDOM_INSTRUMENT: PlayRandomFile(m.token, WordFloat(m.params[0])); break;
        case SCRIPT_MSG_SET_SCALE: SetScale(WordFloat(m.params[0])); break;
        case SCRIPT_MSG_SET_INHERITED_VOLUME:
            // A fade time that is negative or not finite becomes zero.
            m_inheritedVolume.Start(WordFloat(m.params[0]), SafeDelay(WordFloat(m.params[1])));
            break;
        case SCRIPT_MSG_CUE: Cue(m.token); break;
        default: break;
    }
}

// ---- The scheduled queue ----

void CScript::Enqueue(const Message& message) {
    // Taken and filled before the queue lock is entered, which keeps the locked part down to the
    // list walk.
    Node* node = s_nodePool.New();
    node->message = message;
    node->message.delay = SafeDelay(message.delay);
    node->due = AuTimeGetTotalAnyThread() + node->message.delay;
    CCriticalSectionScope scope(s_queueLocks[m_queueLock]);
    // Before the first node due later: equal due times keep posting order.
    Node** at = &m_queue;
    // With nodes due at 1.0, 2.0 and 3.0, a new one due at 2.0 passes the first two and goes in
    // before the last. Walking the links, not the nodes, makes insertion at the head no special
    // case.
    while (*at && (*at)->due <= node->due)
        at = &(*at)->next;
    node->next = *at;
    *at = node;
}

void CScript::RunQueue() {
    // Takes one message per pass until the front is not yet due. A message posted without delay by
    // a running one can therefore run in this same call.
    for (;;) {
        Message message;
        {
            // The lock covers only the removal. RunMessage runs outside it, because a handler may
            // post, look for or clear cues on this same queue.
            CCriticalSectionScope scope(s_queueLocks[m_queueLock]);
            Node* front = m_queue;
            // The list is sorted by due time, so when the front is not due nothing behind it is
            // either.
            if (!front || AuTimeGetTotal() < front->due)
                return;
            // Asked again on each pass, as the message just run may have changed the status. The
            // test relies on the order of the status values; outside the range the messages stay
            // queued.
            const int status = GetStatus();
            if (status < SCRIPT_STATUS_READY || status > SCRIPT_STATUS_INACTIVE)
                return;
            m_queue = front->next;
            // Copied out because the node goes back to the pool before the message runs.
            message = front->message;
            s_nodePool.Delete(front);
        }
        RunMessage(message);
    }
}

void CScript::ClearQueue(bool cuesOnly) {
    CCriticalSectionScope scope(s_queueLocks[m_queueLock]);
    Node** at = &m_queue;
    while (*at) {
        // After a removal the link already points to the following node, so it advances only past
        // nodes that are kept.
        Node* node = *at;
        if (!cuesOnly || node->message.type == SCRIPT_MSG_CUE) {
            *at = node->next;
            s_nodePool.Delete(node);
        } else {
            at = &node->next;
        }
    }
}

unsigned CScript::GetQueuedCount() const {
    CCriticalSectionScope scope(s_queueLocks[m_queueLock]);
    unsigned count = 0;
    for (const Node* node = m_queue; node; node = node->next)
        ++count;
    return count;
}

bool CScript::HasQueuedCue(Token64 cue, float delay) {
    // Compares the delays as requested, not the due times: a cue posted with 1.0 still matches a
    // request for 1.0 half a second later. A delay of 1.005 matches 1.0 too, while 1.02 does not.
    // Queued delays have been through SafeDelay, so the caller's should have been as well.
    CCriticalSectionScope scope(s_queueLocks[m_queueLock]);
    for (const Node* node = m_queue; node; node = node->next)
        if (node->message.type == SCRIPT_MSG_CUE && node->message.token == cue &&
            std::fabs(node->message.delay - delay) <= 0.01f)
            return true;
    return false;
}

// Other messages, delayed metasound plays among them, stay in the queue.
void CScript::StopScriptCues() { ClearQueue(true); }

// ---- Handlers and cues ----

bool CScript::RunHandlerByName(Token64 name) {
    const ScriptFileData* data = GetData();
    if (!data) {
        Fail(SCRIPT_REASON_NO_DATA);
        return false;
    }
    if (!name.IsValid()) {
        AuTraceText("Attempting to play a null cue id on script %s", m_name);
        return false;
    }
    // Looks in this instance's own data; CallHandler and Cue are the ways into subscripts. An
    // unknown name returns false without a trace.
    const int index = AuScriptFind(data->handler, name);
    return index >= 0 && RunHandler(data->handler[static_cast<unsigned>(index)]);
}

bool CScript::RunHandler(const HandlerData& handler) {
    const Token64 name = handler.name;
    // Pushed before the limits are tested, so each way out below has to pop it again to keep the
    // list in step with the nesting.
    m_handlerNames.Add(name);
    // Two limits work together. The run count does not drop when a handler returns, so it bounds
    // the total work of an update; the depth does drop, and bounds handlers that call each other
    // or themselves.
    if (m_handlerRuns >= SCRIPT_HANDLER_RUNS_PER_UPDATE) {
        AuTraceText("Handler runs exceeded in script %s", m_name);
        m_handlerNames.Pop();
        return false;
    }
    if (m_handlerDepth >= SCRIPT_HANDLER_DEPTH_MAX) {
        AuTraceText("PlayHandler stack overflow in in script %s", m_name);
        m_handlerNames.Pop();
        return false;
    }
    ++m_handlerRuns;
    ++m_handlerDepth;
    CScriptContext* machine = AudioGetScriptMachine();
    // The bytecode may call built-ins that run further handlers, so this method can be entered
    // again before the call returns.
    const bool ran = machine->ScriptVmRun(handler.byteCode.data, handler.byteCode.Count(), this);
    // The error text is read before Reset clears the machine. The pop and the depth decrement
    // after it apply to failed runs too.
    if (!ran) {
        char text[32];
        Token64::ToString(text, 32, name);
        AuTraceText("Handler '%s' script execution error: %s in script %s", text, machine->GetErrorText(), m_name);
        machine->Reset();
    }
    m_handlerNames.Pop();
    --m_handlerDepth;
    return ran;
}

bool CScript::CallHandler(Token64 name) {
    const ScriptFileData* data = GetData();
    // An own handler settles the call, even when it fails to run; subscripts are asked, depth
    // first, only when there is none.
    if (data && AuScriptFind(data->handler, name) >= 0)
        return RunHandlerByName(name);
    for (const SubscriptEntry& s : m_subscripts)
        if (s.script->CallHandler(name))
            return true;
    return false;
}

bool CScript::HandlerExists(Token64 name) const {
    const ScriptFileData* data = GetData();
    return data && AuScriptFind(data->handler, name) >= 0;
}

bool CScript::MetaSoundExists(Token64 name) const {
    const ScriptFileData* data = GetData();
    return data && AuScriptFind(data->metaSound, name) >= 0;
}

void CScript::Cue(Token64 name) {
    // A handler comes before a metasound of the same name, and both come before the subscripts. If
    // the handler exists but fails, nothing else is tried.
    if (HandlerExists(name)) {
        RunHandlerByName(name);
        return;
    }
    if (MetaSoundExists(name)) {
        PlayMetaSoundWithParams(name, 1.0f, 1.0f, 0.0f, false, false);
        return;
    }
    CueInSubscripts(name);
}

bool CScript::CueInSubscripts(Token64 name) {
    // Goes depth first: a subscript's handler, its metasound, then its own subscripts, before the
    // next one in the list. The first match ends the search with its result, even if that is
    // false.
    for (const SubscriptEntry& s : m_subscripts) {
        CScript* sub = s.script;
        ASSERTMSG(sub->IsSubscript(), "IsSubscript()");
        if (sub->HandlerExists(name))
            return sub->RunHandlerByName(name);
        if (sub->MetaSoundExists(name))
            return sub->PlayMetaSoundWithParams(name, 1.0f, 1.0f, 0.0f, false, false);
        if (sub->CueInSubscripts(name))
            return true;
    }
    return false;
}

// ---- Metasounds ----

CMetaSound* CScript::StartMetaSound(const MetaSoundData& record, int fileIndex, uint8_t note, float velocity) {
    CMetaSound* m = CMetaSound::Create();
    if (!m)
        return nullptr;
    // A negative index starts the metasound as a plain script sound; otherwise one file is played
    // as a note with the given velocity.
    if (fileIndex < 0)
        m->InitForScript(&record, this);
    else
        m->InitForNote(&record, static_cast<unsigned>(fileIndex), note, velocity, this);
    // Listed before it starts, so whatever the start sets off already finds it among the playing
    // ones.
    m_playing.Add(m);
    m->Start();
    return m;
}

bool CScript::PlayMetaSoundWithParams(Token64 name, float volume, float pitch, float startOffset, bool ignoreMute,
                                      bool searchSubscripts) {
    const ScriptFileData* data = GetData();
    if (!data) {
        char text[32];
        Token64::ToString(text, 32, name);
        AuTraceText("CScript::PlayMetaSound () Could not play metasound id: %s", text);
        Fail(SCRIPT_REASON_METASOUND_NO_DATA);
        return false;
    }
    const int index = AuScriptFind(data->metaSound, name);
    // The subscript search passes on the same volume, pitch and offset, and stops at the first
    // subscript that plays.
    if (index < 0) {
        if (searchSubscripts)
            for (const SubscriptEntry& s : m_subscripts)
                if (s.script->PlayMetaSoundWithParams(name, volume, pitch, startOffset, ignoreMute, true))
                    return true;
        return false;
    }
    // Taken only after the name is found, by the instance that owns the metasound, so a search
    // that finds nothing costs no budget.
    if (!TakePlayBudget())
        return false;
    CMetaSound* m = StartMetaSound(data->metaSound[static_cast<unsigned>(index)], -1, 0, 1.0f);
    if (!m)
        return false;
    m->SetPlayParams(volume, pitch, startOffset);
    m->SetIgnoreMute(ignoreMute);
    // Comes last, so a play that failed does not activate the instance.
    Activate();
    return true;
}

void CScript::StopMetaSoundNow(Token64 name, bool withFade) {
    // Stops every playing match, not just the first, and then does the same in the subscripts.
    // Nothing leaves m_playing here.
    for (CMetaSound* m : m_playing)
        if (m->GetName() == name)
            m->Stop(withFade);
    for (const SubscriptEntry& s : m_subscripts)
        s.script->StopMetaSoundNow(name, withFade);
}

void CScript::StopAll() {
    for (CMetaSound* m : m_playing)
        m->Stop(true);
}

bool CScript::CancelLoopingMetaSound(Token64 name) {
    for (CMetaSound* m : m_playing) {
        // One started match is enough: a second metasound of the same name keeps looping until the
        // next call.
        if (m->GetName() == name && m->IsStarted()) {
            m->CancelLoops();
            return true;
        }
    }
    for (const SubscriptEntry& s : m_subscripts)
        if (s.script->CancelLoopingMetaSound(name))
            return true;
    return false;
}

bool CScript::CacheMetaSound(Token64 name) {
    const ScriptFileData* data = GetData();
    const int index = data ? AuScriptFind(data->metaSound, name) : -1;
    if (index < 0)
        return false;
    // A name is cached once. False thus also means that it was cached already, not just that it
    // could not be.
    for (CMetaSound* m : m_cached)
        if (m->GetName() == name)
            return false;
    CMetaSound* m = CMetaSound::Create();
    if (!m)
        return false;
    m->InitForScript(&data->metaSound[static_cast<unsigned>(index)], this);
    m->SetCaching(true);
    m->Start();
    // The list keeps the reference from Create until UnCacheMetaSound releases it. Cached
    // metasounds are not in m_playing, so the stops and queries here pass them by.
    m_cached.Add(m);
    return true;
}

void CScript::UnCacheMetaSound(Token64 name) {
    for (unsigned i = 0; i < m_cached.Count(); ++i) {
        CMetaSound* m = m_cached[i];
        if (m->GetName() == name) {
            // Its sounds are stopped before the reference goes. Returning right after the removal
            // is enough, as a name is cached at most once, and avoids walking on with shifted
            // indices.
            m->StopSoundsNow();
            m_cached.RemoveAt(i);
            m->Release();
            return;
        }
    }
}

unsigned CScript::GetActiveMetaSoundCount(Token64 name) const {
    unsigned count = 0;
    // Metasounds that have ended may still be in the list, so they are left out of the count.
    for (const CMetaSound* m : m_playing)
        if (m->GetName() == name && !m->HasEnded())
            ++count;
    return count;
}

bool CScript::IsMetaSoundAudible(Token64 name) const {
    // An invalid name matches whatever is playing, which turns the question into whether this
    // instance can be heard at all; subscripts are not asked.
    for (const CMetaSound* m : m_playing)
        if ((!name.IsValid() || m->GetName() == name) && m->IsAudible())
            return true;
    return false;
}

bool CScript::IsMetaSoundPlaying(Token64 name) const {
    for (const CMetaSound* m : m_playing)
        if ((!name.IsValid() || m->GetName() == name) && m->IsStarted())
            return true;
    return false;
}

// ---- Instrument notes ----

const ScriptFileData* CScript::InstrumentData() {
    const ScriptFileData* data = GetData();
    // The instrument plays share this check, so they all report missing data with the same reason.
    if (!data)
        Fail(SCRIPT_REASON_INSTRUMENT_NO_DATA);
    return data;
}

// Takes nothing from the play budget, which PlayMetaSoundWithParams alone draws on among the
// methods here.
bool CScript::StartInstrumentFile(const MetaSoundData& record, unsigned file, uint8_t note, float velocity) {
    if (!StartMetaSound(record, static_cast<int>(file), note, velocity))
        return false;
    Activate();
    return true;
}

bool CScript::PlayFileIndex(Token64 name, uint32_t fileIndex) {
    const ScriptFileData* data = InstrumentData();
    if (!data)
        return false;
    const int index = AuScriptFind(data->metaSound, name);
    if (index < 0) {
        for (const SubscriptEntry& s : m_subscripts)
            if (s.script->PlayFileIndex(name, fileIndex))
                return true;
        return false;
    }
    const MetaSoundData& record = data->metaSound[static_cast<unsigned>(index)];
    const unsigned count = record.fileName.Count();
    if (!count)
        return false;
    // The index wraps around: 5 with 3 files gives file 2. The test for no files above also keeps
    // this from dividing by zero.
    const unsigned file = fileIndex % count;
    return StartInstrumentFile(record, file, record.fileName[file].noteBase, 1.0f);
}

bool CScript::PlayInstrumentNote(Token64 name, uint8_t note, float velocity) {
    const ScriptFileData* data = InstrumentData();
    if (!data)
        return false;
    const int index = AuScriptFind(data->metaSound, name);
    if (index >= 0) {
        const MetaSoundData& record = data->metaSound[static_cast<unsigned>(index)];
        const int file = NoteFile(record, note);
        // A metasound of the right name without a file for the note does not end the search; a
        // subscript may have one that covers it.
        if (file >= 0)
            return StartInstrumentFile(record, static_cast<unsigned>(file), note, velocity);
    }
    for (const SubscriptEntry& s : m_subscripts)
        if (s.script->PlayInstrumentNote(name, note, velocity))
            return true;
    return false;
}

bool CScript::PlayAnyNote(uint8_t note, float velocity) {
    const ScriptFileData* data = InstrumentData();
    if (!data)
        return false;
    // Takes the first metasound in table order with a file for the note and starts only that one;
    // subscripts are not searched.
    for (const MetaSoundData& record : data->metaSound) {
        const int file = NoteFile(record, note);
        if (file >= 0)
            return StartInstrumentFile(record, static_cast<unsigned>(file), note, velocity);
    }
    return false;
}

bool CScript::PlayRandomFile(Token64 name, float velocity) {
    const ScriptFileData* data = InstrumentData();
    if (!data)
        return false;
    const int index = AuScriptFind(data->metaSound, name);
    if (index < 0)
        return false;
    const MetaSoundData& record = data->metaSound[static_cast<unsigned>(index)];
    const unsigned count = record.fileName.Count();
    // Without this return, count - 1 below would wrap to the largest unsigned value.
    if (!count)
        return false;
    // Both ends of the range can come up, so count - 1 is the last valid file. The chosen file
    // plays at its own base note.
    const unsigned choice = GetRandomGenerator(name)->Range(0, count - 1);
    ASSERTMSG(choice < count, "randomChoice < data->fileNameCount");
    return StartInstrumentFile(record, choice, record.fileName[choice].noteBase, velocity);
}

void CScript::StopNoteNow(uint8_t note) {
    // Notes are told apart by number alone, so this stops that note in whichever of the instance's
    // instruments is playing it; plain metasounds are left alone.
    for (CMetaSound* m : m_playing)
        if (m->IsInstrument() && m->GetNote() == note)
            m->Stop(true);
}

}  // namespace Audio
