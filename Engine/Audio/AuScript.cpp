// The script instance's life: creation, the per-update status steps, start,
// pause, resume, stop, the reap check and destruction.

#include "Engine/Audio/AuScript.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuFileList.h"
#include "Engine/Audio/AuInstrument.h"
#include "Engine/Audio/AuMetaSound.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuObjectPool.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuScriptValue.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Services/Random/RandomGenerators.h"
#include "Services/Packfile/Packfile.h"

namespace Audio {

// The striped lock a new queue takes (the messages' file owns the locks).
unsigned ScriptQueueNextLock();

namespace {

// Create takes each instance from this pool and the last Release hands it back, so an instance
// must not be freed in another way.
constinit TAuObjectPool<CScript, 64> s_scriptPool;
// Ids only have to differ from one another and order nothing else, so a relaxed add is enough even
// when several threads create instances. The first id is 1.
constinit std::atomic<uint32_t> s_nextId{1};

// Indexed by the SCRIPT_REASON_ values, so the order here must follow theirs. A reason added
// without its text would leave a null entry at the end, while one text too many does not compile.
constexpr const char* REASON_TEXTS[SCRIPT_REASONS] = {
    "None.",
    "Can't initialize audio script.",
    "Invalid Voice Id.",
    "Audio system is unitialized.",
    "No valid script data.",
    "Failed to play metasound because no valid data.",
    "Failed to play instrument because no valid data.",
    "No bank header.",
    "Build china can play no VO... currently?",
    "Found no file info for VO fallback.",
    "Found no file info for VO.",
    "Bank header timeout.",
    "Failed to initialize subscripts.",
    "Failed to load subscripts.",
    "Failed to initialize script data from filename.",
    "Failed to initialize script data from buffer.",
    "Failed to initialize script: no filename or buff.",
    "Subscript had an error.",
    "Failed because audio is out of memory.",
};

}  // namespace

// A reason past the table gives an empty string and not null, so the result can go straight into a
// format string.
const char* ScriptReasonText(unsigned reason) { return reason < SCRIPT_REASONS ? REASON_TEXTS[reason] : ""; }

CScript* CScript::Create() { return s_scriptPool.New(); }

unsigned CScript::GetLiveCount() { return s_scriptPool.InUse(); }

// A new instance is neutral: the three volumes and the pitch start at 1.0, as they are used as
// factors, and the low pass at 0.0. Property sets, emitter and parent come with Init.
CScript::CScript() : m_id(s_nextId.fetch_add(1, std::memory_order_relaxed)) {
    m_queueLock = ScriptQueueNextLock();
    m_dataVolume.SetValue(1.0f);
    m_inheritedVolume.SetValue(1.0f);
    m_scriptVolume.SetValue(1.0f);
    m_scriptPitch.SetValue(1.0f);
    m_scriptLowPass.SetValue(0.0f);
}

// A destroyed instance that the game or a running handler still holds may
// be asked for a generator or a chooser again: what it made then goes with it.
void CScript::FreeTables() {
    // The choosers and generators are owned here, so each pointer given out by GetFileChooser or
    // GetRandomGenerator dies with this call. Reload and Destroy both make it, and the destructor
    // repeats it for what was made after Destroy.
    for (AuFileList* list : m_fileChoosers)
        AuFileList::Free(list);
    m_fileChoosers.Clear();
    for (auto& entry : m_randoms)
        MemDelete(entry.value);
    m_randoms.Clear();
}

// The game thread may still post to an instance the audio thread has
// destroyed (it holds a reference): its property set and whatever it queued
// live until the last reference goes.
CScript::~CScript() {
    FreeTables();
    ClearQueue(false);
    if (m_gameThreadProperties)
        m_gameThreadProperties->Release();
}

// Drops one reference; the last one returns the object to the pool. Destroy must have run before
// that if Init had set an emitter or data, because it is what clears the two pointers asserted
// here.
void CScript::Release() {
    if (!m_refCount.Release())
        return;
    ASSERTMSG(!m_emitter, "!m_emitter");
    ASSERTMSG(!m_data, "!m_data");
    s_scriptPool.Delete(this);
}

// The reason is stored before the status, so code that sees the error status finds the reason
// already set. The ERROR step of Update then reports it and passes the error on to the parent.
void CScript::Fail(unsigned reason) {
    m_reason = static_cast<uint8_t>(reason);
    SetStatus(SCRIPT_STATUS_ERROR);
}

// Null until UpdateInit has set m_data and again after Destroy, so callers have to check the
// result.
const ScriptFileData* CScript::GetData() const { return m_data ? m_data->GetData() : nullptr; }

bool CScript::IsEmitterActive() const { return m_emitter && m_emitter->IsActive(); }

void CScript::SetUserFlag(bool on) {
    if (on)
        SetFlags(SCRIPT_FLAG_USER);
    else
        ClearFlags(SCRIPT_FLAG_USER);
}

// Tells whether waiting for the load is over, not whether it succeeded: ERROR and DESTROYED count
// as ready too. UpdateLoadingSubscripts therefore tests for ERROR before it asks this.
bool CScript::IsReady() const {
    // With audio off no update would ever move the status on, so the answer is yes and nobody
    // waits for good.
    if (!AudioIsRunning())
        return true;
    // Other threads go by the flag that Update sets once the instance has reached READY, a later
    // status or ERROR. Only the audio thread reads the status itself.
    if (!AuIsAudioThread())
        return (Flags() & SCRIPT_FLAG_UPDATED) != 0;
    // The range test relies on the order of the status values: the loading steps lie below READY,
    // and READY, ACTIVE and INACTIVE lie between it and DESTROYED.
    const int status = GetStatus();
    return status == SCRIPT_STATUS_ERROR || (status >= SCRIPT_STATUS_READY && status <= SCRIPT_STATUS_DESTROYED);
}

// The three ramps multiply: data volume 0.5, inherited volume 0.8 and script volume 1.0 give 0.4,
// and a single zero silences the instance.
float CScript::GetEffectiveVolume() const {
    return m_dataVolume.current * m_inheritedVolume.current * m_scriptVolume.current;
}

// The scopes and the containers they own are the audio thread's alone: a
// root made on the game thread gets its scope when the audio thread first
// asks for it (its first update at the latest).
CScriptScope* CScript::GetScope() {
    // One scope serves the whole tree and hangs on the root, so the walk goes up first. Destroy
    // clears m_parent, which makes a destroyed subscript its own root here.
    CScript* root = this;
    while (root->m_parent)
        root = root->m_parent;
    // The status test keeps a destroyed root from getting a new scope, as Destroy, which frees it,
    // has already run. The result is null in that case, and also on another thread before the
    // scope exists.
    const int status = root->GetStatus();
    if (!root->m_scope && AuIsAudioThread() && status != SCRIPT_STATUS_UNINITIALIZED &&
        status != SCRIPT_STATUS_ERROR && status != SCRIPT_STATUS_DESTROYED)
        root->m_scope = MemNew<CScriptScope>(MemCategoryGetAudio());
    return root->m_scope;
}

// ---- Creation ----

// Any thread: a root may be made on the game thread (its first update runs
// on the audio thread once it is listed).
bool CScript::InitFromFile(const char16_t* fileName, IAuScriptEmitter* emitter, CScript* parent, uint32_t options) {
    // A null or empty name fails at once. Later an empty m_name is how UpdateInit tells a buffer
    // instance from a file instance.
    if (!fileName || !fileName[0]) {
        Fail(SCRIPT_REASON_CANT_INIT);
        return false;
    }
    if (options & SCRIPT_INIT_HIGH_PRIORITY)
        SetFlags(SCRIPT_FLAG_HIGH_PRIORITY);
    if (options & SCRIPT_INIT_NO_RANGE_TESTS)
        SetFlags(SCRIPT_FLAG_NO_RANGE_TESTS);
    if (!Init(emitter, parent))
        return false;
    // Name and status have to be in place before AudioContextAddScript: once listed, the instance
    // can be updated on the audio thread while this call is still running on another.
    StrCopy(m_name, fileName, AU_CACHE_NAME_CHARS);
    SetStatus(SCRIPT_STATUS_INIT);
    AudioContextAddScript(this);
    return true;
}

bool CScript::InitFromBuffer(const void* bytes, uint32_t size, IAuScriptEmitter* emitter) {
    if (!Init(emitter, nullptr))
        return false;
    // Empty input is not refused here. The instance is listed with an empty buffer, and UpdateInit
    // then fails it with SCRIPT_REASON_NO_SOURCE.
    if (bytes && size)
        m_buffer.Assign(static_cast<const uint8_t*>(bytes), size);
    SetStatus(SCRIPT_STATUS_INIT);
    AudioContextAddScript(this);
    return true;
}

bool CScript::InitFromVoice(uint32_t voiceId, uint32_t preferredVoiceId, IAuScriptEmitter* emitter,
                            Token64 voiceCategory) {
    if (!voiceId) {
        Fail(SCRIPT_REASON_VOICE_ID);
        return false;
    }
    // The preferred id is tried first and voiceId is kept as the fallback. With voiceId 7 and
    // preferredVoiceId 9 the search starts with 9 and may fall back to 7; with preferredVoiceId 0
    // both are 7 and there is no second try.
    m_fallbackVoiceId = voiceId;
    m_voiceId = preferredVoiceId ? preferredVoiceId : voiceId;
    m_fellBack = false;
    m_voiceCategory = voiceCategory;
    if (!Init(emitter, nullptr))
        return false;
    // All voice lines play through the one bank script. Without its name m_name stays empty, and
    // UpdateInit fails with SCRIPT_REASON_NO_SOURCE after the bank has been found.
    const char16_t* bankScript = AudioBankGetScriptFileName();
    StrCopy(m_name, bankScript ? bankScript : u"", AU_CACHE_NAME_CHARS);
    SetStatus(SCRIPT_STATUS_VO_INIT);
    AudioContextAddScript(this);
    return true;
}

// The part shared by the three InitFrom calls. It may run once per instance, leaves the status for
// the caller to set, and does not list the instance.
bool CScript::Init(IAuScriptEmitter* emitter, CScript* parent) {
    if (!AudioIsRunning()) {
        Fail(SCRIPT_REASON_NOT_RUNNING);
        return false;
    }
    ASSERTMSG(!m_emitter && GetStatus() == SCRIPT_STATUS_UNINITIALIZED,
              "m_emitter == NULL && m_status == STATUS_UNINITIALIZED");
    if (emitter) {
        // This reference is held until Destroy, so the emitter outlives every use the script makes
        // of it.
        emitter->AddRef();
        m_emitter = emitter;
    }
    m_parent = parent;
    if (parent) {
        // A subscript shares the property sets of the root, so a value set anywhere in the tree is
        // seen by all of it. Only a root creates sets.
        CScript* root = parent;
        while (root->m_parent)
            root = root->m_parent;
        m_audioThreadProperties = root->m_audioThreadProperties;
        m_gameThreadProperties = root->m_gameThreadProperties;
    } else {
        m_audioThreadProperties = PropertySetCreate();
        m_gameThreadProperties = PropertySetCreate();
        // Off the audio thread the scope waits for it (GetScope).
        if (AuIsAudioThread())
            m_scope = MemNew<CScriptScope>(MemCategoryGetAudio());
    }
    // Each instance takes its own reference, subscripts included. Destroy gives back the one on
    // the audio thread's set; the one on the game thread's set lasts until the destructor.
    if (m_audioThreadProperties)
        m_audioThreadProperties->AddRef();
    if (m_gameThreadProperties)
        m_gameThreadProperties->AddRef();
    // Opens the first window of the play budget that TakePlayBudget counts in; Update restarts it
    // and zeroes the count each time the timer is done.
    m_budgetTimer.Start(1.0f);
    m_playBudget = 0;
    return true;
}

void CScript::ReportError() {
    // An instance in ERROR comes through here on every update, so a reason is traced only when it
    // differs from the last one traced.
    if (m_reason == m_lastReported)
        return;
    AuTraceText(" Reason: %s", ScriptReasonText(m_reason));
    m_lastReported = m_reason;
}

// ---- The update ----

void CScript::Update() {
    AU_ASSERT_AUDIO_THREAD();
    if (!m_parent)
        GetScope();
    m_handlerRuns = 0;
    m_budgetTimer.AdvanceFrame();
    if (m_budgetTimer.IsDone()) {
        m_budgetTimer.Start(1.0f);
        m_playBudget = 0;
    }
    // The value is mirrored into m_tokenValue once per update. When the property is not set, the
    // last value stays.
    Token64 value;
    if (m_audioThreadProperties && PropertySetGetToken(m_audioThreadProperties, AU_PROPERTY_TOKEN_VALUE, &value))
        m_tokenValue = value;
    // The ramps move only while the instance plays and is not paused, so a fade stops at its level
    // during a pause and goes on from there after the resume.
    const uint32_t flags = Flags();
    if ((flags & SCRIPT_FLAG_PLAYING) && !(flags & SCRIPT_FLAG_PAUSED)) {
        m_dataVolume.AdvanceFrame();
        m_inheritedVolume.AdvanceFrame();
        m_scriptVolume.AdvanceFrame();
        m_scriptPitch.AdvanceFrame();
        m_scriptLowPass.AdvanceFrame();
        // The reverb override fades with the script: its weight is recomputed from the ramps just
        // advanced, by the same product Start gave it.
        if (m_reverbOverride.linked)
            m_reverbOverride.weight = m_scriptVolume.current * m_inheritedVolume.current;
    }
    // Busy means that audio runs, the instance is not paused, and it is either still loading or
    // has an audible metasound. A loaded instance whose metasounds are all silent is not busy.
    bool audible = false;
    for (CMetaSound* m : m_playing)
        audible = audible || m->IsAudible();
    if (AudioIsRunning() && !IsPaused() && (!IsReady() || audible))
        SetFlags(SCRIPT_FLAG_BUSY);
    else
        ClearFlags(SCRIPT_FLAG_BUSY);

    // A step that moves the status on lets the next one run in the same update.
    for (int step = 0; step < 10; ++step) {
        // With PLAYING set, data already loaded and no subscript to wait for, one update can go
        // through INIT, LOADING, LOADING_SUBSCRIPTS, READY and ACTIVE, which is five of the ten
        // steps. The limit keeps a status that goes round in circles from holding up the audio
        // thread.
        const int status = GetStatus();
        switch (status) {
            case SCRIPT_STATUS_ERROR:
                // An error climbs one level per update of the failed subscript: the parent takes
                // the general subscript reason and, in its own ERROR step, hands it on to its
                // parent.
                if (m_parent) {
                    m_parent->m_reason = SCRIPT_REASON_SUBSCRIPT_ERROR;
                    m_parent->SetStatus(SCRIPT_STATUS_ERROR);
                }
                ReportError();
                ClearFlags(SCRIPT_FLAG_PLAYING | SCRIPT_FLAG_PLAY_REQUESTED);
                SetFlags(SCRIPT_FLAG_UPDATED);
                break;
            case SCRIPT_STATUS_VO_INIT: UpdateVoiceInit(); break;
            case SCRIPT_STATUS_INIT: UpdateInit(); break;
            case SCRIPT_STATUS_LOADING: UpdateLoading(); break;
            case SCRIPT_STATUS_LOADING_SUBSCRIPTS: UpdateLoadingSubscripts(); break;
            case SCRIPT_STATUS_READY: UpdateReady(); break;
            case SCRIPT_STATUS_INACTIVE: UpdateInactive(); break;
            case SCRIPT_STATUS_ACTIVE:
                SetFlags(SCRIPT_FLAG_UPDATED);
                UpdateActive();
                break;
            case SCRIPT_STATUS_DESTROYED:
                ClearFlags(SCRIPT_FLAG_PLAYING | SCRIPT_FLAG_PLAY_REQUESTED);
                SetFlags(SCRIPT_FLAG_UPDATED);
                break;
            default: break;
        }
        // An unchanged status means the step is waiting for something, so the rest is left to the
        // next update. ACTIVE ends the loop even when it has just become INACTIVE, so UpdateActive
        // runs at most once per update.
        if (GetStatus() == status || status == SCRIPT_STATUS_ACTIVE)
            break;
    }
    // The queue runs after the status steps, so its messages meet the status this update has
    // reached.
    RunQueue();
    // A play that waited in the queue for the instance to be ready starts it
    // in the update that made it ready.
    if (GetStatus() == SCRIPT_STATUS_READY && (Flags() & SCRIPT_FLAG_PLAYING))
        UpdateReady();
}

// The bank of the voice line: asked for once per id (the fallback's after
// the preferred one fails), then waited for up to SCRIPT_BANK_TIMEOUT.
bool CScript::UpdateVoiceInit() {
    if (!m_bank) {
        const uint32_t language = ContextGet().m_language.load(std::memory_order_relaxed);
        // The range test comes first because the language is used as a shift count. Language 2,
        // for example, needs bit 2 (value 4) in the mask of available languages.
        if (language >= AU_BANK_LANGUAGES || !(AudioBankGetLanguages() & (1u << language))) {
            Fail(SCRIPT_REASON_NO_VOICE_LANGUAGE);
            return false;
        }
        m_bank = AudioBankFind(m_voiceId, false, m_voiceCategory, IsEmitterActive() ? 3 : 1);
        if (!m_bank) {
            // When the preferred id has no bank, FallBack only swaps the id. The status stays
            // VO_INIT, so the next update searches again with the fallback; if that was the id
            // just tried, the instance fails.
            if (m_voiceId == m_fallbackVoiceId)
                Fail(SCRIPT_REASON_NO_BANK);
            else
                FallBack();
            return false;
        }
        m_bankTimer.Start(SCRIPT_BANK_TIMEOUT);
    }
    // The wait is counted only in updates where the bank is not ready. A timeout fails the
    // instance at once, also while it is the preferred id that is waited for.
    if (!m_bank->Poll()) {
        m_bankTimer.AdvanceFrame();
        if (m_bankTimer.IsDone()) {
            ReleaseBank();
            Fail(SCRIPT_REASON_BANK_TIMEOUT);
        }
        return false;
    }
    const TsndFileData* entry = nullptr;
    float length = 0.0f;
    TArray<uint8_t> extra;
    if (AudioBankFindVoice(m_bank, m_voiceId, &entry, &length, &extra)) {
        {
            // GetVoiceData takes the same lock and may be called from another thread. The lookup
            // fills a local array first, so the lock is held only for the assignment.
            CCriticalSectionScope scope(m_voiceDataLock);
            m_voiceData = extra;
        }
        SetStatus(SCRIPT_STATUS_INIT);
        return true;
    }
    // The bank was loaded but does not hold this voice. It has to be let go before FallBack,
    // because the next update searches for a bank only while m_bank is null.
    ReleaseBank();
    if (m_voiceId == m_fallbackVoiceId)
        Fail(m_fellBack ? SCRIPT_REASON_NO_FALLBACK_INFO : SCRIPT_REASON_NO_VOICE_INFO);
    else
        FallBack();
    return false;
}

void CScript::FallBack() {
    m_voiceId = m_fallbackVoiceId;
    m_fellBack = true;
}

// Leaves m_bank null, so a second call does nothing; Destroy can call it whether or not a bank was
// found.
void CScript::ReleaseBank() {
    if (m_bank)
        m_bank->Release();
    m_bank = nullptr;
}

// Returns false when the line carries no extra data or its bank has not been read yet; the output
// array is then empty.
bool CScript::GetVoiceData(TArray<uint8_t>* out) {
    CCriticalSectionScope scope(m_voiceDataLock);
    *out = m_voiceData;
    return out->Count() != 0;
}

// Finds the source of the script data: the cache, then the file, or the buffer when there is no
// name. On success m_data holds one reference, which Destroy or Reload gives back.
bool CScript::UpdateInit() {
    ASSERTMSG(!m_data, "!m_data");
    if (m_name[0]) {
        CCachedAudioObject* found = AudioCacheFind(AU_CACHE_KIND_SCRIPT, m_name, 0);
        if (found) {
            m_data = static_cast<CScriptData*>(found);
            SetStatus(SCRIPT_STATUS_LOADING);
            return true;
        }
        m_data = CScriptData::Create();
        if (!m_data) {
            Fail(SCRIPT_REASON_OUT_OF_MEMORY);
            return false;
        }
        if (!m_data->LoadFromFile(m_name, (Flags() & SCRIPT_FLAG_HIGH_PRIORITY) != 0)) {
            m_data->Release();
            m_data = nullptr;
            Fail(SCRIPT_REASON_FILE);
            return false;
        }
        // The data goes into the cache while its read may still be pending, so another instance of
        // the same file can find it there and poll the same object. Data from a buffer has no name
        // and is not cached.
        AudioCacheAdd(m_data);
        SetStatus(SCRIPT_STATUS_LOADING);
        return true;
    }
    if (m_buffer.Count()) {
        m_data = CScriptData::Create();
        if (!m_data) {
            Fail(SCRIPT_REASON_OUT_OF_MEMORY);
            return false;
        }
        const bool loaded = m_data->LoadFromBuffer(m_buffer.Data(), m_buffer.Count());
        m_buffer.Free();
        if (!loaded) {
            Fail(SCRIPT_REASON_BUFFER);
            return false;
        }
        SetStatus(SCRIPT_STATUS_LOADING);
        return true;
    }
    Fail(SCRIPT_REASON_NO_SOURCE);
    return false;
}

bool CScript::UpdateLoading() {
    if (!m_data->Poll()) {
        // A read that ended without data never loads: the instance fails
        // instead of waiting for it for good.
        if (m_data->HasFailed())
            Fail(m_name[0] ? SCRIPT_REASON_FILE : SCRIPT_REASON_BUFFER);
        return false;
    }
    // The subscripts are named in the data, so they can be created only after Poll succeeds.
    // Moving on to LOADING_SUBSCRIPTS ensures that this happens once per load.
    CreateSubscripts();
    if (GetStatus() == SCRIPT_STATUS_ERROR)
        return false;
    for (const SubscriptEntry& s : m_subscripts) {
        if (s.script->GetStatus() == SCRIPT_STATUS_ERROR) {
            Fail(SCRIPT_REASON_SUBSCRIPT_INIT);
            return false;
        }
    }
    SetStatus(SCRIPT_STATUS_LOADING_SUBSCRIPTS);
    return true;
}

void CScript::CreateSubscripts() {
    const ScriptFileData* data = m_data->GetData();
    // A reference whose name cannot be copied out, may not nest or cannot be created fails the
    // whole instance. Subscripts made before it stay in m_subscripts, and Destroy releases them.
    for (const ScriptRefData& ref : data->scriptRef) {
        char16_t file[AU_CACHE_NAME_CHARS];
        CScript* sub = PackTextCopy(ref.fileName, file, AU_CACHE_NAME_CHARS) && MayNestSubscript(file)
                           ? AudioContextCreateSubscript(file, m_emitter, this)
                           : nullptr;
        if (!sub) {
            Fail(SCRIPT_REASON_SUBSCRIPT_INIT);
            return;
        }
        sub->m_inheritedVolume.Start(m_inheritedVolume.current, 0.0f);
        m_subscripts.Add(SubscriptEntry{Token64(ref.name), sub});
    }
}

// Stops endless nesting by walking from this instance up to the root. A file that is already in
// the chain is refused, so A, B, A ends at the second A whatever the case of the names. The depth
// limit bounds chains of different files.
bool CScript::MayNestSubscript(const char16_t* fileName) const {
    unsigned depth = 0;
    for (const CScript* s = this; s; s = s->m_parent, ++depth)
        if (depth >= SCRIPT_SUBSCRIPT_DEPTH_MAX || StrCmpI(s->m_name, fileName) == 0)
            return false;
    return true;
}

bool CScript::UpdateLoadingSubscripts() {
    // Every subscript is checked even after one is found not ready, so an error further down the
    // list shows in the same update.
    bool ready = true;
    for (const SubscriptEntry& s : m_subscripts) {
        if (s.script->GetStatus() == SCRIPT_STATUS_ERROR) {
            Fail(SCRIPT_REASON_SUBSCRIPT_LOAD);
            return false;
        }
        ready = ready && s.script->IsReady();
    }
    if (ready)
        SetStatus(SCRIPT_STATUS_READY);
    return ready;
}

// Waits in READY until PLAYING is set, then goes ACTIVE and runs the start actions. Update can
// call it a second time, after the queue, which is harmless as the status has changed only if the
// start was made.
bool CScript::UpdateReady() {
    SetFlags(SCRIPT_FLAG_UPDATED);
    if (!(Flags() & SCRIPT_FLAG_PLAYING)) {
        // A stopped instance's metasounds still fade out and end: without
        // their updates they would play on at the fade's level for good, and
        // the instance would never be finished.
        UpdateMetaSounds();
        return false;
    }
    SetStatus(SCRIPT_STATUS_ACTIVE);
    m_dataVolume.Start(m_data->GetData()->volume, 0.0f);
    m_playTimer.StartOpen();
    // Other subscripts are started by their parent's Start. After a reload of a playing script,
    // the saved loops are replayed on top of the normal start.
    if (!m_parent || (Flags() & SCRIPT_FLAG_OWN_PROPERTIES)) {
        if (m_restorePending) {
            m_restorePending = false;
            RestoreLoopingMetaSounds();
        } else {
            Start();
        }
    }
    return true;
}

// An instance that ran out of work wakes up when it has some again, for example a queued message
// or a subscript that became active.
bool CScript::UpdateInactive() {
    SetFlags(SCRIPT_FLAG_UPDATED);
    if (!HasWork())
        return false;
    SetStatus(SCRIPT_STATUS_ACTIVE);
    return true;
}

// Looks through the whole tree. Cached metasounds count as work just as playing ones do, so an
// instance with a cached one stays ACTIVE.
bool CScript::HasWork() const {
    if (m_playing.Count() || m_cached.Count() || GetQueuedCount())
        return true;
    for (const SubscriptEntry& s : m_subscripts)
        if (s.script->GetStatus() == SCRIPT_STATUS_ACTIVE || s.script->HasWork())
            return true;
    return false;
}

void CScript::UpdateMetaSounds() {
    for (unsigned i = 0; i < m_playing.Count();) {
        CMetaSound* m = m_playing[i];
        m->Update();
        // After a removal the index stays, because another metasound now sits in that slot. The
        // list's reference is released only once the entry is gone. The cached list is updated but
        // not reaped here.
        if (m->IsFinished()) {
            m_playing.RemoveAt(i);
            m->Release();
        } else {
            ++i;
        }
    }
    for (CMetaSound* m : m_cached)
        m->Update();
}

void CScript::UpdateActive() {
    // The play time stands still during a pause, and a negative timer value reads as zero.
    if (!IsPaused()) {
        m_playTimer.AdvanceFrame();
        m_playTime = m_playTimer.elapsed < 0.0f ? 0.0f : m_playTimer.elapsed;
    }
    UpdateMetaSounds();
    // Handed down on every update, so a ramp on the inherited volume reaches each level of the
    // tree.
    for (const SubscriptEntry& s : m_subscripts)
        s.script->m_inheritedVolume.Start(m_inheritedVolume.current, 0.0f);
    // While the script works it touches its cache entry; buffer data has none. Without work
    // PLAYING is cleared together with the change to INACTIVE.
    if (HasWork()) {
        if (m_name[0])
            AudioCacheTouch(m_data);
        return;
    }
    ClearFlags(SCRIPT_FLAG_PLAYING);
    SetStatus(SCRIPT_STATUS_INACTIVE);
}

// ---- Start, pause, resume, stop ----

// The tree shares one property set: the subscripts' values go in first, so
// that a name the parent gives too keeps the parent's value.
void CScript::LoadInitialProperties() {
    for (const SubscriptEntry& s : m_subscripts)
        s.script->LoadInitialProperties();
    const ScriptFileData* data = GetData();
    if (!data)
        return;
    for (const PropertyData& p : data->property) {
        const Token64 name = p.name;
        const Token64 token = p.tokenValue;
        if (!name.IsValid())
            continue;
        // A valid token wins over the float of the same entry, so a property is stored as one or
        // the other. Entries without a valid name are skipped.
        if (token.IsValid())
            PropertySetSetToken(m_audioThreadProperties, name, token);
        else
            PropertySetSetFloat(m_audioThreadProperties, name, p.floatValue);
    }
}

// Runs the start actions once per Activate. Clearing START_PENDING first means that a second call,
// from the parent or from a handler, returns at once.
void CScript::Start() {
    if (!(Flags() & SCRIPT_FLAG_START_PENDING))
        return;
    ClearFlags(SCRIPT_FLAG_START_PENDING);
    const ScriptFileData* data = GetData();
    if (!data)
        return;
    // The order matters: the properties go in before any handler can read them, and the subscripts
    // start before this script's own handlers and metasounds.
    if (!m_parent || (Flags() & SCRIPT_FLAG_OWN_PROPERTIES))
        LoadInitialProperties();
    for (const SubscriptEntry& s : m_subscripts)
        s.script->Start();
    for (const HandlerData& h : data->handler)
        if (h.flags & AU_HANDLER_RUN_AT_START)
            RunHandler(h);
    for (const MetaSoundData& m : data->metaSound) {
        if (IsVoiceOver()) {
            // The bank script's voice-over metasound plays this instance's line.
            if (Token64(m.name) != AU_METASOUND_VOICE_OVER || !m_bank)
                continue;
            CMetaSound* line = CMetaSound::Create();
            if (!line)
                continue;
            line->InitForBank(&m, m_bank, m_voiceId, this);
            m_playing.Add(line);
            line->Start();
            SetFlags(SCRIPT_FLAG_PLAYING);
        } else if (m.flags & AU_METASOUND_AUTO_PLAY) {
            // Voice-over instances never get here, so a metasound of the bank script that is
            // marked for automatic play stays silent for them.
            PlayMetaSoundWithParams(m.name, 1.0f, 1.0f, 0.0f, false, false);
        }
    }
    if (Token64(data->musicCue).IsValid()) {
        // The tracker is a member that is linked into the music stack, so it has to be taken out
        // before its name and priority change and it is inserted again. The snapshot below follows
        // the same pattern.
        if (m_musicCue.linked)
            MusicTrackerRemove(&m_musicCue);
        m_musicCue.name = data->musicCue;
        m_musicCue.priority = data->musicCuePriority;
        m_musicCue.flags = 0;
        m_musicCueUsed = true;
        MusicStackInsert(&m_musicCue, nullptr);
    }
    if (Token64(data->reverbOverride).IsValid()) {
        m_reverbOverride.name = data->reverbOverride;
        m_reverbOverride.weight = m_scriptVolume.current * m_inheritedVolume.current;
        ReverbAddTracker(&m_reverbOverride);
    }
    if (Token64(data->snapshot).IsValid()) {
        if (m_snapshot.active)
            MixerRemoveTracker(&m_snapshot);
        m_snapshot.name = data->snapshot;
        MixerInsertTracker(&m_snapshot);
    }
}

// Sets flags only, for the whole tree; UpdateReady does the actual start. Ignored when the
// instance already plays, has failed, or audio is off.
void CScript::Activate() {
    if ((Flags() & SCRIPT_FLAG_PLAYING) || GetStatus() == SCRIPT_STATUS_ERROR || !AudioIsRunning())
        return;
    ClearFlags(SCRIPT_FLAG_PLAY_REQUESTED | SCRIPT_FLAG_PAUSED | SCRIPT_FLAG_STOPPING);
    SetFlags(SCRIPT_FLAG_PLAYING | SCRIPT_FLAG_START_PENDING);
    for (const SubscriptEntry& s : m_subscripts)
        s.script->Activate();
}

// The status does not change: the flag makes Update and UpdateActive hold the ramps and the play
// time. The early return also keeps the metasounds from being paused twice.
void CScript::PauseNow() {
    if (IsPaused())
        return;
    SetFlags(SCRIPT_FLAG_PAUSED);
    for (const SubscriptEntry& s : m_subscripts)
        s.script->PauseNow();
    for (CMetaSound* m : m_playing)
        m->Pause();
}

// START_PENDING is not set here, so a resume goes on where the pause stopped and does not repeat
// the start actions.
void CScript::ResumeNow() {
    if ((Flags() & SCRIPT_FLAG_PLAYING) && !IsPaused())
        return;
    ClearFlags(SCRIPT_FLAG_PAUSED);
    SetFlags(SCRIPT_FLAG_PLAYING);
    for (const SubscriptEntry& s : m_subscripts)
        s.script->ResumeNow();
    for (CMetaSound* m : m_playing)
        m->Resume();
}

// A stopped instance is no longer playing: the next Play starts it again,
// start actions included.
void CScript::StopNow(bool hasFade, float fade) {
    // The flag guards against a stop that arrives while RunQueue below is working, and a second
    // stop does not restart the fade.
    if (Flags() & SCRIPT_FLAG_STOPPING)
        return;
    SetFlags(SCRIPT_FLAG_STOPPING);
    ClearFlags(SCRIPT_FLAG_START_PENDING);
    const int status = GetStatus();
    // Back to READY, because that is the status from which UpdateReady starts a script again.
    if (status == SCRIPT_STATUS_ACTIVE || status == SCRIPT_STATUS_INACTIVE)
        SetStatus(SCRIPT_STATUS_READY);
    // Messages posted before the stop still run, then what is left is dropped. PLAYING is cleared
    // after that, since a queued message may have set it.
    RunQueue();
    ClearQueue(false);
    ClearFlags(SCRIPT_FLAG_PLAYING | SCRIPT_FLAG_PLAY_REQUESTED);
    // A reload that was waiting for its data has nothing left to replay.
    m_restorePending = false;
    DropSavedLoops();
    for (const SubscriptEntry& s : m_subscripts)
        s.script->StopNow(hasFade, fade);
    // The metasounds stay in m_playing while they fade, and UpdateReady removes them when they
    // end. Without a given fade, -1 is passed in its place.
    for (CMetaSound* m : m_playing)
        m->Stop(true, hasFade ? fade : -1.0f);
    RemoveStartActions();
}

// The music cue, snapshot and reverb trackers are members of this object, so they must be out of
// the shared lists before it goes back to the pool. Both StopNow and Destroy see to that.
void CScript::RemoveStartActions() {
    AuInstrumentReleaseScript(this);
    if (m_musicCue.linked)
        MusicTrackerRemove(&m_musicCue);
    if (m_snapshot.active)
        MixerRemoveTracker(&m_snapshot);
    ReverbRemoveTracker(&m_reverbOverride);
}

// ---- Script reloads ----

void CScript::SaveLoopingMetaSounds() {
    AU_ASSERT_AUDIO_THREAD();
    for (const SubscriptEntry& s : m_subscripts)
        s.script->SaveLoopingMetaSounds();
    // Looping metasounds are noted with name, volume, pitch and start offset; the others are
    // simply cut off. All of them are released, as they would otherwise point into data that
    // Reload is about to give up.
    for (CMetaSound* m : m_playing) {
        if (m->GetData() && m->GetData()->loopMode != 0)
            m_savedLoops.Add(SavedLoop{m->GetName(), m->GetPlayVolume(), m->GetPlayPitch(), m->GetStartOffset()});
        m->StopSoundsNow();
        m->Release();
    }
    m_playing.Clear();
}

void CScript::ReplaySavedLoops() {
    // The names are looked up anew, so this needs the new data loaded. The list is cleared
    // afterwards and a loop is replayed once.
    for (const SavedLoop& loop : m_savedLoops)
        PlayMetaSoundWithParams(loop.name, loop.volume, loop.pitch, loop.startOffset, false, true);
    m_savedLoops.Clear();
    for (const SubscriptEntry& s : m_subscripts)
        s.script->ReplaySavedLoops();
}

void CScript::DropSavedLoops() {
    m_savedLoops.Clear();
    for (const SubscriptEntry& s : m_subscripts)
        s.script->DropSavedLoops();
}

void CScript::RestoreLoopingMetaSounds() {
    AU_ASSERT_AUDIO_THREAD();
    // UpdateReady sets ACTIVE before it calls this. In any other status, or during a stop, the
    // saved loops are thrown away.
    if (GetStatus() != SCRIPT_STATUS_ACTIVE || (Flags() & SCRIPT_FLAG_STOPPING)) {
        DropSavedLoops();
        return;
    }
    // Reload cleared START_PENDING, and Start does nothing without it.
    SetFlags(SCRIPT_FLAG_START_PENDING);
    Start();
    ReplaySavedLoops();
}

void CScript::TakeSubscriptLoops() {
    // Works from the bottom up: each subscript first gathers the loops of its own subscripts, then
    // gives its list to this one. Called on a root, it leaves every loop of the tree in the root's
    // list.
    for (const SubscriptEntry& s : m_subscripts) {
        s.script->TakeSubscriptLoops();
        for (const SavedLoop& loop : s.script->m_savedLoops)
            m_savedLoops.Add(loop);
        s.script->m_savedLoops.Clear();
    }
}

bool CScript::Reload(const char16_t* path) {
    AU_ASSERT_AUDIO_THREAD();
    const int status = GetStatus();
    // Only a root that was made from a file and has finished loading can be reloaded. The range
    // test leaves out the loading steps, ERROR and DESTROYED.
    if (status < SCRIPT_STATUS_READY || status > SCRIPT_STATUS_INACTIVE || m_parent || IsVoiceOver() || !m_name[0] ||
        !path || !path[0])
        return false;
    // The new data is opened before anything is torn down, so on failure the script plays on
    // unchanged. The reference holder releases the new object on that path.
    TRef<CScriptData> data = TRef<CScriptData>::Adopt(CScriptData::Create());
    if (!data || !data->LoadFromFile(path, (Flags() & SCRIPT_FLAG_HIGH_PRIORITY) != 0))
        return false;
    SaveLoopingMetaSounds();
    // The subscripts and everything that points into the old data go; the
    // replay finds a saved loop in the new subscripts by its name.
    TakeSubscriptLoops();
    // The cached metasounds, the subscripts and the choosers may still use the old data, so all of
    // them go before it is released.
    for (CMetaSound* m : m_cached) {
        m->StopSoundsNow();
        m->Release();
    }
    m_cached.Clear();
    for (const SubscriptEntry& sub : m_subscripts) {
        sub.script->Destroy();
        sub.script->Release();
    }
    m_subscripts.Clear();
    FreeTables();
    // Instances made from now on share the new data under the old key.
    AudioCacheForget(m_data);
    m_data->Release();
    // The new data takes the script's own name as its key, not the path it was read from, so
    // instances that ask for that name find it.
    data->SetKey(AU_CACHE_KIND_SCRIPT, m_name, TOKEN64_INVALID, 0);
    AudioCacheAdd(data.Get());
    m_data = data.Detach();
    // Read before the flags are cleared. Play then asks for a fresh start, and m_restorePending
    // tells UpdateReady to bring the loops back with it.
    const bool playing = (Flags() & SCRIPT_FLAG_PLAYING) != 0;
    ClearFlags(SCRIPT_FLAG_PLAYING | SCRIPT_FLAG_PLAY_REQUESTED | SCRIPT_FLAG_START_PENDING);
    SetStatus(SCRIPT_STATUS_LOADING);
    // The play waits in the queue until the new data is ready, and activates
    // the new subscripts with the instance.
    m_restorePending = playing;
    if (playing)
        Play();
    else
        DropSavedLoops();
    return true;
}

// ---- Reaping and destruction ----

bool CScript::IsFinished(bool subscriptCall, unsigned links) {
    // True when the instance can be destroyed. A subscript is judged through its parent, so a
    // direct call on one returns false unless it has failed or been destroyed.
    AU_ASSERT_AUDIO_THREAD();
    const int status = GetStatus();
    if (status == SCRIPT_STATUS_ERROR || status == SCRIPT_STATUS_DESTROYED)
        return true;
    const unsigned count = GetRefCount();
    // links are references the caller knows about and takes off. A root may keep one other
    // reference: count 3 with links 1 leaves 2, so it stays. Within the parent's check a subscript
    // may have two, since its parent holds one as well.
    const unsigned refs = count > links ? count - links : 0;
    if (!subscriptCall ? (m_parent || refs >= 2) : refs >= (m_parent ? 3u : 2u))
        return false;
    if (status >= SCRIPT_STATUS_VO_INIT && status <= SCRIPT_STATUS_LOADING_SUBSCRIPTS)
        return false;
    if (!m_data || GetQueuedCount())
        return false;
    // A play was asked for but the update that starts it has not come yet.
    if (status == SCRIPT_STATUS_READY && (Flags() & SCRIPT_FLAG_PLAYING))
        return false;
    // A loop would not end by itself, so this check is not passive: it tells loops to stop, and
    // later calls return false until they have finished.
    for (CMetaSound* m : m_playing)
        if (m->GetData() && m->GetData()->loopMode != 0 && !m->IsStopping())
            m->Stop(true);
    for (CMetaSound* m : m_playing)
        if (!m->IsFinished())
            return false;
    for (const SubscriptEntry& s : m_subscripts)
        if (!s.script->IsFinished(true))
            return false;
    return true;
}

void CScript::Destroy() {
    AU_ASSERT_AUDIO_THREAD();
    // What the teardown lets go of (a music playlist this script plays as,
    // which cues its owner when released) finds the instance gone already.
    SetStatus(SCRIPT_STATUS_DESTROYED);
    // The ducker was given a pointer to m_duckView, a member of this object, so it has to let go
    // before the object can be reused.
    if (m_ducking)
        DuckerReleaseScript(&m_duckView);
    m_ducking = false;
    m_ducks.Clear();
    // The list holds a reference to each subscript. Destroy empties it, and Release gives up the
    // parent's hold; the object itself may live on if others still hold it.
    for (const SubscriptEntry& s : m_subscripts) {
        s.script->Destroy();
        s.script->Release();
    }
    m_subscripts.Clear();
    for (CMetaSound* m : m_playing) {
        m->StopSoundsNow();
        m->Release();
    }
    m_playing.Clear();
    for (CMetaSound* m : m_cached) {
        m->StopSoundsNow();
        m->Release();
    }
    m_cached.Clear();
    if (m_emitter) {
        m_emitter->Release();
        m_emitter = nullptr;
    }
    m_parent = nullptr;
    RemoveStartActions();
    ReleaseBank();
    if (m_data) {
        m_data->Release();
        m_data = nullptr;
    }
    // Drops what was queued up to now. The game thread can still post afterwards, and the
    // destructor clears that.
    ClearQueue(false);
    if (m_audioThreadProperties)
        m_audioThreadProperties->Release();
    m_audioThreadProperties = nullptr;
    MemDelete(m_scope);
    m_scope = nullptr;
    FreeTables();
    ClearFlags(SCRIPT_FLAG_PLAYING | SCRIPT_FLAG_PLAY_REQUESTED | SCRIPT_FLAG_PAUSED | SCRIPT_FLAG_STOPPING);
    // Written again at the end so that the status stands whatever the releases above have changed.
    SetStatus(SCRIPT_STATUS_DESTROYED);
}

// ---- Per-script tables ----

bool CScript::IsReplayAllowed(Token64 name) const {
    // A name without an entry may play at once. After SetReplayTime with a delay of 2.5 at time
    // 10.0, the answer is no until the time reaches 12.5.
    for (const ReplayEntry& e : m_replayDelays)
        if (e.name == name)
            return AuTimeGetTotal() >= e.time;
    return true;
}

void CScript::SetReplayTime(Token64 name, float delay) {
    const float time = AuTimeGetTotal() + delay;
    // An entry for the same name is overwritten, so each name has one time and the latest delay
    // counts, even when it is shorter.
    for (ReplayEntry& e : m_replayDelays) {
        if (e.name == name) {
            e.time = time;
            return;
        }
    }
    m_replayDelays.Add(ReplayEntry{name, time});
}

void CScript::SetMetaSoundLoopCue(Token64 name, Token64 cue, float seconds) {
    // A time that is not a finite number of milliseconds a 32-bit count can
    // hold changes nothing.
    const float ms = seconds * 1000.0f;
    // Written as a negated range so that NaN, which fails every comparison, is refused too. 1.5
    // seconds are stored as 1500; a fraction of a millisecond is cut off.
    if (!(ms >= 0.0f && ms < 4294967040.0f))
        return;
    m_loopCues.Add(name.Bits(), LoopCue{cue, static_cast<uint32_t>(ms)});
}

// The outputs are written only when there is an entry; on false they keep what the caller had in
// them.
bool CScript::GetLoopCue(Token64 name, Token64* cue, uint32_t* milliseconds) const {
    const LoopCue* entry = m_loopCues.Get(name.Bits());
    if (!entry)
        return false;
    *cue = entry->cue;
    *milliseconds = entry->milliseconds;
    return true;
}

// Each key gets a generator of its own, seeded once on first use, so draws for one key do not
// disturb the sequence of another. The script owns it.
CRandom* CScript::GetRandomGenerator(Token64 key) {
    CRandom** found = m_randoms.Get(key.Bits());
    if (found)
        return *found;
    CRandom* random = MemNew<CRandom>(MemCategoryGetAudio(), AuRandomRange(0, 0x7FFFFFFF));
    m_randoms.Add(key.Bits(), random);
    return random;
}

// Gives 0 to 180 from the cosine between the listener's second frame vector and the direction to
// the emitter: cosine 1 gives 0, 0 gives 90 and -1 gives 180. The scale is linear in the cosine,
// so 0.5, a true angle of 60 degrees, gives 45. Without an emitter it is 0.
float CScript::GetSourceAngle() const {
    if (!m_emitter)
        return 0.0f;
    float frame[9];
    AudioContextAudioThread().GetListenerFrame(frame, frame + 3, frame + 6);
    const AuVec3 at = m_emitter->GetPosition(TOKEN64_INVALID);
    const float d[3] = {at.x - frame[0], at.y - frame[1], at.z - frame[2]};
    const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float dot = 0.0f;
    // An emitter practically at the listener's position has no direction. The dot product then
    // stays 0, which gives 90, and the division by zero is avoided.
    if (lengthSq >= 1e-12f)
        dot = (d[0] * frame[3] + d[1] * frame[4] + d[2] * frame[5]) / std::sqrt(lengthSq);
    const float angle = 180.0f - (dot * 0.5f + 0.5f) * 180.0f;
    // Rounding can push the cosine slightly past 1 or -1, so the result is clamped.
    return angle < 0.0f ? 0.0f : angle > 180.0f ? 180.0f : angle;
}

AuFileList* CScript::GetFileChooser(Token64 name, const FileNameData* files, uint32_t count, uint8_t mode) {
    const AuFileListData data{name, files, count, mode, nullptr};
    // A chooser is reused when its list matches the request, so whatever it remembers of earlier
    // choices carries over between plays. The script owns it until FreeTables.
    for (AuFileList* list : m_fileChoosers)
        if (list->Matches(data))
            return list;
    AuFileList* list = AuFileList::Create(data);
    m_fileChoosers.Add(list);
    return list;
}

bool CScript::TakePlayBudget() {
    // The count stops at one past the budget (it would wrap otherwise).
    if (m_playBudget > SCRIPT_PLAY_BUDGET)
        return false;
    // With a budget of 3, the first three calls in a window return true, the fourth raises the
    // count to 4 and returns false, and later ones stop at the test above until Update resets the
    // count.
    return ++m_playBudget <= SCRIPT_PLAY_BUDGET;
}

}  // namespace Audio
