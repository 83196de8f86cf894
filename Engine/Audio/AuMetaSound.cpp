/*
 * Plays one metasound record on behalf of a script: it decides when sounds start, repeat, fade and
 * end, and which file each play uses. An Init method binds the record and script, Start merely
 * marks the metasound as pending, and the next Update begins it, at once or after an initial
 * delay. From then on Update drives everything once per audio frame: retries, timers, the fade,
 * repeats, the sounds themselves and the test for the end. Stop likewise starts a ramp and leaves
 * it to a later Update to stop the sounds. All metasounds share one count of the sounds they hold,
 * which the voice limits are tested against, and one engine state with the solo category and
 * quality.
 */
#include "Engine/Audio/AuMetaSound.h"

#include <cfloat>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuFileList.h"
#include "Engine/Audio/AuMusic.h"
#include "Engine/Audio/AuObjectPool.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"

namespace Audio {

namespace {

constinit TAuObjectPool<CMetaSound, 64> s_metaSoundPool;
// Counts every sound held in some m_sounds list, including held and caching ones. CreateSound
// raises it; ReleaseFinishedSounds and the destructor lower it, so a sound must not leave a list
// in another way.
unsigned s_playingSounds = 0;
MetaSoundEngineState s_engine;

// A range of 0 to 0 means the record leaves the value out.
bool IsSet(const RangeData& range) { return range.min != 0.0f || range.max != 0.0f; }

// A drawn time or count: data that gives no finite number counts as 0.
float Draw(const RangeData& range) {
    const float value = AuRangeRandom(range);
    return std::isfinite(value) ? value : 0.0f;
}

uint16_t WholeCount(float value) {
    // Written as a negated test so that NaN gives 0 too. Fractions are cut and large values held
    // at the limit: 3.9 becomes 3 and 70000 becomes 65535.
    if (!(value >= 0.0f))
        return 0;
    return value >= 65535.0f ? uint16_t{65535} : static_cast<uint16_t>(value);
}

bool IsZeroPosition(const AuVec3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

// A fade time of the file: what is not a positive number of seconds is none
// (a ramp of NaN seconds would never end).
float Seconds(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

}  // namespace

MetaSoundEngineState& MetaSoundEngine() { return s_engine; }

unsigned MetaSoundPlayingSounds() { return s_playingSounds; }

CMetaSound* CMetaSound::Create() {
    AU_ASSERT_AUDIO_THREAD();
    CMetaSound* m = s_metaSoundPool.New();
    m->m_fade.SetValue(1.0f);
    return m;
}

unsigned CMetaSound::GetLiveCount() { return s_metaSoundPool.InUse(); }

CMetaSound::~CMetaSound() {
    // Does not wait for CanRelease as ReleaseFinishedSounds does: every sound is stopped and its
    // reference given back at once.
    for (CSound* s : m_sounds) {
        s->Stop();
        s->Release();
        --s_playingSounds;
    }
}

void CMetaSound::Release() {
    ASSERT(m_refCount > 0);
    if (--m_refCount)
        return;
    AU_ASSERT_AUDIO_THREAD();
    s_metaSoundPool.Delete(this);
}

namespace {

// A voice-over instance plays in its voice category.
Token64 MetaSoundCategoryOf(const MetaSoundData* record, const CScript* script) {
    return script->GetVoiceCategory().IsValid() ? script->GetVoiceCategory() : Token64(record->category);
}

}  // namespace

// Sets no file chooser: with a bank, Play creates its sound without a file and the voice id goes
// along in the parameters.
void CMetaSound::InitForBank(const MetaSoundData* record, CAudioBank* bank, uint32_t voiceId, CScript* script) {
    m_data = record;
    m_script = script;
    m_category = AuCategoryFind(MetaSoundCategoryOf(record, script));
    m_bank = bank;
    m_voiceId = voiceId;
    if (script->IsEmitterActive())
        m_flags |= METASOUND_EMITTER_ACTIVE;
}

void CMetaSound::InitForScript(const MetaSoundData* record, CScript* script) {
    m_data = record;
    m_script = script;
    m_category = AuCategoryFind(MetaSoundCategoryOf(record, script));
    if (record->playbackMode != AU_PLAYBACK_MODE_DSP_STREAM) {
        const FileNameData* files = record->fileName.data;
        uint32_t count = record->fileName.Count();
        uint8_t mode = record->fileIterateMode;
        // A metasound that names an external playlist plays the user's files, shuffled.
        if (Token64(record->playlistId).IsValid())
            if (const CMusicExternalPlaylist* external = AuMusicFindExternal(record->playlistId)) {
                files = external->GetEntries();
                count = external->GetEntryCount();
                mode = 2;
                m_external = true;
            }
        // An empty playlist leaves no chooser although m_external is set; Play then falls back to
        // the record's first file, if it has one.
        if (count)
            m_chooser = script->GetFileChooser(record->name, files, count, mode);
    }
    if (script->IsEmitterActive())
        m_flags |= METASOUND_EMITTER_ACTIVE;
}

void CMetaSound::InitForNote(const MetaSoundData* record, unsigned fileIndex, uint8_t note, float velocity,
                             CScript* script) {
    // The index is kept in 8 bits, hence the bound of 256. A refused call leaves m_data as it was;
    // while that is null, Start does nothing and Update returns at once.
    if (!record || !script || fileIndex >= 256)
        return;
    ASSERTMSG(fileIndex < record->fileName.Count(), "m_fileNameIndex < m_data->fileNameCount");
    m_data = record;
    m_script = script;
    // Takes the record's category directly; unlike the other Init methods it does not look at the
    // script's voice category.
    m_category = AuCategoryFind(record->category);
    if (script->IsEmitterActive())
        m_flags |= METASOUND_EMITTER_ACTIVE;
    m_fileIndex = static_cast<uint8_t>(fileIndex);
    m_note = note;
    // Note 72 on a file with noteBase 60 gives +12 semitones, while note 48 gives -12.
    m_pitch = AuSemitonesToRatio(static_cast<float>(note) - static_cast<float>(record->fileName[fileIndex].noteBase));
    m_volume = std::isfinite(velocity) ? velocity : 0.0f;
    m_instrument = true;
}

// Values that are not finite are replaced by neutral ones: full volume, unchanged pitch and no
// offset.
void CMetaSound::SetPlayParams(float volume, float pitch, float startOffset) {
    m_volume = std::isfinite(volume) ? volume : 1.0f;
    m_pitch = std::isfinite(pitch) ? pitch : 1.0f;
    m_startOffset = std::isfinite(startOffset) ? startOffset : 0.0f;
}

void CMetaSound::SetIgnoreMute(bool on) {
    if (on)
        m_flags |= METASOUND_IGNORE_MUTE;
    else
        m_flags &= ~METASOUND_IGNORE_MUTE;
}

void CMetaSound::SetCaching(bool on) {
    if (on)
        m_flags |= METASOUND_CACHING;
    else
        m_flags &= ~METASOUND_CACHING;
}

// Makes no sound yet. Calling it again while started has no effect, so a running metasound is not
// restarted.
void CMetaSound::Start() {
    if (m_flags & METASOUND_STARTED)
        return;
    // Without a record, a category or some source of sound there is nothing to begin. A DSP stream
    // is let through with no files because it is played without one.
    if (!m_data || !m_category ||
        (!m_bank && !m_data->fileName.Count() && !m_external && m_data->playbackMode != AU_PLAYBACK_MODE_DSP_STREAM)) {
        m_flags &= ~(METASOUND_STARTED | METASOUND_PAUSED);
        return;
    }
    m_flags |= METASOUND_STARTED | METASOUND_BEGIN_PENDING;
    char name[32];
    Token64::ToString(name, 32, m_data->name);
    const char* doing = (m_flags & METASOUND_CACHING) ? "caching" : "playing";
    if (m_script->GetParent())
        AuTraceText("Script %s (parent: %s) is %s metasound '%s'", m_script->GetName(),
                    m_script->GetParent()->GetName(), doing, name);
    else
        AuTraceText("Script %s %s metasound '%s'", m_script->GetName(), doing, name);
}

// ---- The update ----

void CMetaSound::Update() {
    // Pausing freezes the delay, the play length, the repeats and the fade together, since none of
    // their timers advance.
    if (!m_data || (m_flags & METASOUND_PAUSED))
        return;
    // While one category is soloed, metasounds of other categories are cut without a fade. One
    // that is already stopping is left to finish its ramp.
    const Token64 solo = s_engine.soloCategory;
    if (solo.IsValid() && solo != GetCategoryToken() && !IsStopping())
        StopSoundsNow();
    // Comes before the stop test, so a metasound started since the last update begins in this one.
    if (m_flags & METASOUND_BEGIN_PENDING)
        Begin();
    // Covers both ways of stopping: a fade-out in progress, and an immediate stop, which has
    // cleared the started flag and set a ramp of zero length. Until the ramp is done, the update
    // goes on so that the fade is heard.
    if (IsStopping() || !IsStarted()) {
        // A ramp that never ran counts as finished.
        if (m_fade.IsDone() || m_fade.duration == -1.0f) {
            StopSoundsNow();
            return;
        }
    }
    if (m_flags & METASOUND_WAITING_VOICE)
        Play();
    // Nothing else runs while the initial delay lasts. When it is over, the steps are those Begin
    // takes when there is no delay.
    if ((m_flags & METASOUND_DELAYING) && !IsStopping()) {
        m_delayTimer.AdvanceFrame();
        if (!m_delayTimer.IsDone())
            return;
        m_flags &= ~METASOUND_DELAYING;
        m_fade.SetValue(0.0f);
        m_fade.Start(1.0f, Seconds(m_data->fadeInTime));
        SetUpPlayLength();
        Play();
    }
    // SetUpPlayLength leaves the timer stopped when the end has to be worked out from the sounds.
    // That can be done once all of them are playing.
    if (m_playLengthTimer.IsRunning() || !AllSoundsPlaying()) {
        m_playLengthTimer.AdvanceFrame();
    } else if (m_data->flags & AU_METASOUND_REPEAT) {
        m_playLengthTimer.StartOpen();
    } else {
        float remaining = 0.0f;
        for (const CSound* s : m_sounds)
            remaining = std::fmax(remaining, s->GetRemainingTime());
        // A remaining time this large stands for a sound without an end, so no stop is scheduled.
        if (remaining >= FLT_MAX / 2.0f)
            m_playLengthTimer.StartOpen();
        else
            m_playLengthTimer.Start(std::fabs(remaining - Seconds(m_data->fadeOutTime)));
    }
    m_fade.AdvanceFrame();
    UpdateRepeats();
    const unsigned before = m_sounds.Count();
    // A sound stopped since the last update goes before it is updated (an
    // update would take a stopped sound for one to suspend).
    ReleaseFinishedSounds();
    for (CSound* s : m_sounds)
        s->Update();
    // Sounds that stopped during their own update go now, so the end test below already sees the
    // list without them.
    ReleaseFinishedSounds();
    // Taken from before the releases, so for the limit test in Play a sound released in this
    // update still counts until the next one. Held at 255 to fit its 8 bits.
    m_soundCount = static_cast<uint8_t>(before > 255 ? 255 : before);
    if (m_data->flags & AU_METASOUND_CHANNEL_MAX) {
        unsigned playing = 0;
        for (const CSound* s : m_sounds)
            if (s->IsPlayRequested() && !(s->GetFlags() & SOUND_FLAG_STOPPING))
                ++playing;
        // With channelMax 2 and five sounds playing, three are stopped. For each call to pick a
        // different sound, a stopped one has to drop out of the test StopFurthest makes.
        for (; playing > m_data->channelMax; --playing)
            StopFurthest();
    }
    // An empty sound list does not mean the end while a voice or the initial delay is still
    // awaited.
    if (!IsStarted() || IsStopping() || (m_flags & (METASOUND_WAITING_VOICE | METASOUND_DELAYING)))
        return;
    bool done = m_playLengthTimer.IsDone();
    // With no sounds left, a plain metasound is over, a counted repeat is over once its plays are
    // used up, and an unlimited repeat goes on.
    if (!done && m_sounds.Count() == 0) {
        if (!(m_data->flags & AU_METASOUND_REPEAT) || (m_flags & METASOUND_CACHING))
            done = true;
        else if (!(m_data->flags & AU_METASOUND_REPEAT_UNLIMITED))
            done = m_playCount >= m_repeatTarget;
    }
    if (!done)
        return;
    Stop(true);
    // The cue goes out when the closing fade starts, not when the last sound falls silent. Stop
    // itself posts none, and a caching run ends without one.
    if (!(m_flags & METASOUND_CACHING))
        PostEndCue();
}

void CMetaSound::Begin() {
    m_flags &= ~(METASOUND_STOPPING | METASOUND_BEGIN_PENDING);
    // Caching skips the initial delay, as nothing will be heard.
    if ((m_flags & METASOUND_CACHING) || !IsSet(m_data->initialDelay)) {
        SetUpPlayLength();
        m_fade.SetValue(0.0f);
        m_fade.Start(1.0f, Seconds(m_data->fadeInTime));
        Play();
        return;
    }
    m_flags |= METASOUND_DELAYING;
    m_delayTimer.Start(Draw(m_data->initialDelay));
}

// Chooses between three states of the timer. Repeating and caching metasounds get an open one, as
// do those with neither a length nor a fade-out, and end through other tests. A given length is
// shortened by the fade: 10 s with a fade of 2 s stops at 8 s and is silent at 10 s. With just a
// fade-out the timer stays stopped, which makes Update measure the sounds.
void CMetaSound::SetUpPlayLength() {
    if ((m_data->flags & AU_METASOUND_REPEAT) || (m_flags & METASOUND_CACHING))
        m_playLengthTimer.StartOpen();
    else if (IsSet(m_data->playLength))
        m_playLengthTimer.Start(Draw(m_data->playLength) - Seconds(m_data->fadeOutTime));
    else if (Seconds(m_data->fadeOutTime) == 0.0f)
        m_playLengthTimer.StartOpen();
    else
        m_playLengthTimer.Stop();
}

bool CMetaSound::RepeatDue() const {
    if (m_data->flags & AU_METASOUND_REPEAT_UNLIMITED)
        return true;
    return m_playCount < m_repeatTarget;
}

void CMetaSound::UpdateRepeats() {
    if (!(m_data->flags & AU_METASOUND_REPEAT) || (m_flags & METASOUND_CACHING) || IsStopping() || !IsStarted())
        return;
    // With 0 the interval runs from the start of one play to the start of the next, so plays can
    // overlap.
    if (m_data->repeatTimeFrom == 0) {
        if (m_repeatTimer.IsDone()) {
            if (m_data->flags & AU_METASOUND_REPEAT_UNLIMITED) {
                // For an unlimited repeat the count is no end but a threshold: once that many
                // plays were made, each new one first stops the sound that has played longest.
                if (m_playCount >= m_repeatTarget)
                    StopFurthest();
                Play();
            } else if (RepeatDue()) {
                Play();
            }
        }
        m_repeatTimer.AdvanceFrame();
        return;
    }
    // In this mode the interval is a gap that begins when the last sound is gone.
    if (m_sounds.Count())
        return;
    // Play leaves the timer open in this mode and it is advanced nowhere but here, so an elapsed
    // time of 0 marks a gap that has not begun. Without the test, the gap would be started anew at
    // each update.
    if (m_repeatTimer.elapsed <= 0.0f)
        m_repeatTimer.Start(Draw(m_data->repeatTime));
    m_repeatTimer.AdvanceFrame();
    if (m_repeatTimer.IsDone() && RepeatDue())
        Play();
}

// ---- One play ----

void CMetaSound::Play() {
    if (!m_data || !m_category)
        return;
    char name[32];
    Token64::ToString(name, 32, m_data->name);
    // Two counts are tested because m_soundCount dates from the last update, while m_sounds also
    // has those created since.
    if (m_soundCount >= METASOUND_SOUND_LIMIT || m_sounds.Count() >= METASOUND_SOUND_LIMIT) {
        AuTraceText("Metasound %s in script %s has exceeded sound limit!", name, m_script->GetName());
        return;
    }
    // A play retried for a voice was counted (and its replay time set) the first time.
    if (!(m_flags & METASOUND_WAITING_VOICE)) {
        if (m_playCount == 0 && IsSet(m_data->replayDelay)) {
            // The script keeps the replay time under the record's name, so this also blocks a
            // later metasound of the same record in that script. A blocked play is not counted;
            // without a repeat, Update then finds no sounds and ends the metasound.
            if (!m_script->IsReplayAllowed(m_data->name)) {
                AuTraceText("Metasound %s in script %s was blocked due to replay delay", name, m_script->GetName());
                return;
            }
            m_script->SetReplayTime(m_data->name, Draw(m_data->replayDelay));
        }
        // Counted before the tests below, so a play that ends up suspended still uses up one
        // repeat.
        ++m_playCount;
        if (m_data->flags & AU_METASOUND_REPEAT) {
            const float time = Draw(m_data->repeatTime);
            // An open timer suits both cases: with repeatTimeFrom set, UpdateRepeats starts the
            // gap itself later, and a time of 0 gives no interval to run.
            if (m_data->repeatTimeFrom || time == 0.0f)
                m_repeatTimer.StartOpen();
            else
                m_repeatTimer.Start(Draw(m_data->repeatTime));
            // Drawn again at each counted play, so a range makes the total vary. With 3 to 3, the
            // third play is the last.
            m_repeatTarget = WholeCount(Draw(m_data->repeatCount));
        }
    }
    const Token64 solo = s_engine.soloCategory;
    if (solo.IsValid() && solo != GetCategoryToken())
        return;
    int reason = SuspendTest();
    const FileNameData* chosen = nullptr;
    bool lookedForCached = false;
    // Plain plays choose a file and may swap it for a cached one. Caching, instrument, bank and
    // other playback modes instead face the voice limit and the cache budget below.
    const bool plain = !(m_flags & METASOUND_CACHING) && !m_instrument && !m_bank && m_data->playbackMode == 0;
    if (reason == METASOUND_SUSPEND_NONE && plain) {
        if (m_chooser && m_chooser->Next())
            chosen = m_chooser->Current();
        if (chosen && PrefersCachedFile(chosen)) {
            lookedForCached = true;
            chosen = ReplaceWithCached(chosen);
        }
    } else if (reason == METASOUND_SUSPEND_NONE) {
        const int quality = s_engine.quality;
        // Qualities outside 0 to 3 have no voice limit.
        if (quality >= 0 && quality < 4 && s_playingSounds >= METASOUND_VOICE_LIMITS[quality]) {
            if (m_voiceRetries < METASOUND_VOICE_RETRIES) {
                // The flag makes Update call Play again each frame. When the retries are used up
                // the flag is cleared and this play is given up.
                m_flags |= METASOUND_WAITING_VOICE;
                ++m_voiceRetries;
            } else {
                m_flags &= ~METASOUND_WAITING_VOICE;
            }
            return;
        }
        m_flags &= ~METASOUND_WAITING_VOICE;
        if (AudioCacheIsOverBudget()) {
            AuTraceText("Suspending metasound %s because cache is full.", name);
            reason = METASOUND_SUSPEND_CACHE_FULL;
        }
    }
    // A suspended play is dropped, except for a loop whose record asks to be kept: its sounds are
    // created in the held state.
    if (reason != METASOUND_SUSPEND_NONE && !(m_data->loopMode && (m_data->flags & AU_METASOUND_KEEP_SUSPENDED_LOOP)))
        return;
    const bool held = reason != METASOUND_SUSPEND_NONE;
    if (m_flags & METASOUND_CACHING) {
        // Caching creates a held sound for every file of the record, whatever the playback mode,
        // and CreateSound does not play them.
        for (const FileNameData& f : m_data->fileName)
            CreateSound(&f, true);
    } else if (m_instrument) {
        CreateSound(&m_data->fileName[m_fileIndex], held);
    } else if (m_bank) {
        CreateSound(nullptr, held);
    } else if (m_data->playbackMode == 0) {
        // No file was chosen if the play is held, or if there is no chooser or it had nothing to
        // give. The record's first file then stands in.
        if (!chosen && m_data->fileName.Count())
            chosen = &m_data->fileName[0];
        // If the sound could not be made, one more try is made with a cached file of the record.
        // It is left out when the cache was already searched above or when the files are the
        // user's own.
        if (chosen && !CreateSound(chosen, held) && !lookedForCached && !m_external) {
            const FileNameData* cached = FindCachedFile();
            if (cached && cached != chosen) {
                AuTraceText("%S was not in the cache. Using %S instead.", chosen->fileName, cached->fileName);
                CreateSound(cached, held);
            }
        }
    } else if (m_data->playbackMode == 1) {
        // In this mode all files of the record start together as one play. The first failure ends
        // the loop, and the sounds already made stay.
        for (const FileNameData& f : m_data->fileName)
            if (!CreateSound(&f, held))
                break;
    } else if (m_data->playbackMode == AU_PLAYBACK_MODE_DSP_STREAM) {
        CreateSound(nullptr, held);
    }
}

namespace {

bool IsCached(const FileNameData& file) {
    if (!file.fileName)
        return false;
    char16_t path[260];
    // The cache is asked by resolved path, so the name in the record has to be resolved first.
    AuResolveFilePath(file.fileName, path, 260, nullptr);
    return AudioCacheContains(AU_CACHE_KIND_SOUND_DATA, path, TOKEN64_INVALID, 0);
}

}  // namespace

// Once the category's memory pool is more than 60% full, a file that would still have to be loaded
// gives way to a cached one. Scripts with an active emitter and external playlists keep the file
// they chose.
bool CMetaSound::PrefersCachedFile(const FileNameData* chosen) const {
    return AudioCacheGetPoolFill(m_category->GetMemoryPool()) > 0.6f && !(m_flags & METASOUND_EMITTER_ACTIVE) &&
           !m_external && !IsCached(*chosen);
}

// Returns the first cached file in the record's order, so under memory pressure the choice is no
// longer that of the chooser.
const FileNameData* CMetaSound::FindCachedFile() const {
    for (const FileNameData& f : m_data->fileName)
        if (IsCached(f))
            return &f;
    return nullptr;
}

const FileNameData* CMetaSound::ReplaceWithCached(const FileNameData* chosen) const {
    const FileNameData* cached = FindCachedFile();
    if (!cached)
        return chosen;
    AuTraceText("%S was not in the cache. Using %S instead.", chosen->fileName, cached->fileName);
    return cached;
}

bool CMetaSound::CreateSound(const FileNameData* file, bool held) {
    CSound* sound = CSound::Create();
    if (!sound)
        return false;
    AuSoundParams params;
    params.category = m_category;
    params.metaSound = m_data;
    params.file = file;
    params.voice = m_bank != nullptr;
    params.voiceId = m_voiceId;
    // The user's playlist entries stream from disk; the record's own files come from the archive.
    const FileNameData* own = m_data->fileName.data;
    // With an external playlist the file may still be the record's own, through the fallback in
    // Play, so its address decides. A null file, as for a bank or a DSP stream, is not from the
    // record.
    const bool fromRecord = file >= own && file < own + m_data->fileName.Count();
    params.fileSource = m_external && file && !fromRecord ? FILE_SOURCE_DISK_EXTERNAL : FILE_SOURCE_DEFAULT;
    params.basePitch = m_pitch;
    params.baseVolume = m_volume;
    params.flags = (m_flags & METASOUND_IGNORE_MUTE) ? 4 : 0;
    sound->Initialize(params, this, held);
    // Initialize has to come first. A caching sound is set up but not asked to play.
    if (!(m_flags & METASOUND_CACHING))
        sound->Play();
    // The list now holds the reference from Create, which is given back when the sound is
    // released.
    m_sounds.Add(sound);
    ++s_playingSounds;
    return true;
}

// Gives the first reason that applies. The order runs from the emitter's own position, distance
// and occlusion to the state of the whole category. Without an emitter, or when the script turns
// range tests off, just the category counts.
int CMetaSound::SuspendTest() {
    if (m_flags & METASOUND_CACHING)
        return METASOUND_SUSPEND_NONE;
    IAuScriptEmitter* emitter = m_script->GetEmitter();
    if (emitter && !(m_script->GetFlags() & SCRIPT_FLAG_NO_RANGE_TESTS)) {
        // A position of exactly 0, 0, 0 counts as none.
        if (IsZeroPosition(emitter->GetPosition(m_data->offsetBone)))
            return METASOUND_SUSPEND_NO_POSITION;
        const float scale = (m_data->flags & AU_METASOUND_SCALED) ? m_script->GetScale() : 1.0f;
        const CategoryData* category = m_category->GetData();
        float audible = AU_MAX_AUDIBLE_DISTANCE;
        // If the category has an attenuation, it is combined with the metasound's own; otherwise
        // the metasound's own is used alone, and with neither the general maximum stays.
        if (category->attenuation) {
            const MetaSoundAttenuation own{m_data->attenuation, m_data->flags};
            audible = AuAttenuationMaxDistance(&own, category->attenuation, scale);
        } else if (m_data->attenuation) {
            audible = AuCategoryMaxDistance(m_data->attenuation);
        }
        // The margin of 10% keeps a play from being refused right at the edge: with an audible
        // distance of 50, it is suspended beyond 55.
        if (m_data->positionMode == 0 && GetDistance() > 1.1f * audible)
            return METASOUND_SUSPEND_DISTANCE;
        if (GetOcclusion() > 0.99f)
            return METASOUND_SUSPEND_OCCLUDED;
    }
    if (s_engine.noCategoryChecks)
        return METASOUND_SUSPEND_NONE;
    if (m_category->IsOverMaxAudible()) {
        char name[32];
        char category[32];
        Token64::ToString(name, 32, m_data->name);
        Token64::ToString(category, 32, GetCategoryToken());
        AuTraceText("Suspending metasound %s because category %s is full.", name, category);
        return METASOUND_SUSPEND_CATEGORY_FULL;
    }
    if (m_category->IsOverChannelBudget())
        return METASOUND_SUSPEND_CATEGORY_REFUSES;
    return METASOUND_SUSPEND_NONE;
}

// ---- Sounds ----

bool CMetaSound::AllSoundsPlaying() const {
    for (const CSound* s : m_sounds)
        if (s->GetState() != SOUND_STATE_PLAYING)
            return false;
    return true;
}

// Furthest means furthest into its playback, not furthest away: of sounds that have played 1, 4
// and 3 s, the second is stopped. On a tie the earlier one in the list goes.
void CMetaSound::StopFurthest() {
    CSound* furthest = nullptr;
    for (CSound* s : m_sounds)
        if (s->IsPlayRequested() && !(s->GetFlags() & SOUND_FLAG_STOPPING) &&
            (!furthest || s->GetPlayTime() > furthest->GetPlayTime()))
            furthest = s;
    if (furthest)
        furthest->Stop();
}

void CMetaSound::ReleaseFinishedSounds() {
    for (unsigned i = 0; i < m_sounds.Count();) {
        CSound* s = m_sounds[i];
        // A stopped sound that cannot be released yet stays in the list for a later call.
        if (s->GetState() == SOUND_STATE_STOPPED && s->CanRelease()) {
            // The index stays put, because another sound now takes this place.
            m_sounds.RemoveAt(i);
            s->Release();
            --s_playingSounds;
        } else {
            ++i;
        }
    }
}

void CMetaSound::Stop(bool withFade, float fadeTime) {
    // Done even when nothing has started, so a pending Begin cannot run after a stop.
    m_flags &= ~METASOUND_BEGIN_PENDING;
    if (!IsStarted())
        return;
    // A paused metasound cannot run a fade, as Update returns early. A record without a fade-out
    // stops at once even if the caller passes a fade time. This test precedes the one for
    // stopping, so an immediate stop also cuts a running fade short.
    if (!withFade || Seconds(m_data->fadeOutTime) == 0.0f || (m_flags & METASOUND_PAUSED)) {
        m_flags &= ~METASOUND_STARTED;
        // A ramp of zero length, which the next unpaused Update takes as the sign to stop the
        // sounds.
        m_fade.Start(0.0f, 0.0f);
        return;
    }
    // A second stop does not restart the fade.
    if (IsStopping())
        return;
    // A fade time that is not a number of seconds uses the record's.
    m_fade.Start(0.0f, fadeTime >= 0.0f && std::isfinite(fadeTime) ? fadeTime : Seconds(m_data->fadeOutTime));
    m_flags |= METASOUND_STOPPING;
}

void CMetaSound::Pause() {
    if (m_flags & METASOUND_PAUSED)
        return;
    m_flags |= METASOUND_PAUSED;
    for (CSound* s : m_sounds)
        s->Pause();
}

void CMetaSound::Resume() {
    if (!(m_flags & METASOUND_PAUSED)) {
        // On a metasound that is not paused, resuming is the same as starting.
        Start();
        return;
    }
    m_flags &= ~METASOUND_PAUSED;
    for (CSound* s : m_sounds)
        s->Unpause();
    // Goes straight to full volume; a fade that the pause interrupted is not continued.
    m_fade.Start(1.0f, 0.0f);
}

// Sounds that cannot be released yet remain listed. Update calls this again while the metasound is
// not started and its ramp is done, until they are gone.
void CMetaSound::StopSoundsNow() {
    for (CSound* s : m_sounds)
        s->Stop();
    ReleaseFinishedSounds();
    m_flags &= ~(METASOUND_STARTED | METASOUND_STOPPING);
}

void CMetaSound::CancelLoops() {
    for (CSound* s : m_sounds)
        s->CancelLoop();
}

void CMetaSound::PostSoundCue(Token64 cue) {
    // Cues from sounds are passed on in playback mode 0; in the other modes they are dropped.
    if (m_data && m_data->playbackMode == 0 && cue.IsValid())
        m_script->SetCue(cue, 0.0f, true);
}

bool CMetaSound::GetLoopCue(Token64* cue, uint32_t* milliseconds) const {
    return m_data && m_script->GetLoopCue(m_data->name, cue, milliseconds);
}

void CMetaSound::PostEndCue() {
    // The flag lets the end cue out once, even if the end is reached again.
    if (m_flags & METASOUND_ENDED)
        return;
    m_flags |= METASOUND_ENDED;
    if (Token64(m_data->endCue).IsValid())
        m_script->SetCue(m_data->endCue, 0.0f, true);
}

// ---- Queries ----

bool CMetaSound::IsFinished() const {
    // More than one reference means someone besides the last holder still uses it. During a
    // fade-out the started flag is still set, so a fading metasound is not finished either.
    if (m_refCount > 1 || (m_flags & (METASOUND_CACHING | METASOUND_STARTED | METASOUND_BEGIN_PENDING)))
        return false;
    return m_sounds.Count() == 0;
}

bool CMetaSound::IsAudible() const {
    for (const CSound* s : m_sounds)
        if (s->IsAudible())
            return true;
    return false;
}

Token64 CMetaSound::GetCategoryToken() const {
    // Falls back to the record's own token when no category was found, so the solo test still has
    // something to compare.
    return m_category ? m_category->GetName() : Token64(m_data ? Token64(m_data->category) : TOKEN64_INVALID);
}

float CMetaSound::GetDistance() {
    IAuScriptEmitter* emitter = m_script ? m_script->GetEmitter() : nullptr;
    // Without an emitter, or with a positionMode other than 0, the distance is 0.
    if (!emitter || !m_data || m_data->positionMode)
        return 0.0f;
    return emitter->GetDistance(m_data->offsetBone);
}

float CMetaSound::GetOcclusion() {
    IAuScriptEmitter* emitter = m_script ? m_script->GetEmitter() : nullptr;
    // Reads as 0 when occlusion is off for the audio context or for this record, so the occlusion
    // test in SuspendTest cannot apply.
    if (!emitter || !m_data || !AudioContextAudioThread().GetOcclusion() ||
        (m_data->flags & AU_METASOUND_NO_OCCLUSION))
        return 0.0f;
    return emitter->GetOcclusion(m_data->offsetBone);
}

Token64 CMetaSound::GetMemoryPool() { return m_category ? m_category->GetMemoryPool() : TOKEN64_INVALID; }

// Script volume times the fade: 0.5 with the fade half way gives 0.25. The metasound's own
// m_volume is left out, as each sound received it as its base volume.
float CMetaSound::GetVolume(bool) { return m_script->GetEffectiveVolume() * m_fade.current; }

float CMetaSound::GetDistanceScale() { return m_script->GetScale(); }

float CMetaSound::GetLowPass() { return m_script->GetLowPass(); }

float CMetaSound::GetPitch() { return m_script->GetPitch(); }

IAuSoundEmitter* CMetaSound::GetEmitter() { return m_script ? m_script->GetEmitter() : nullptr; }

}  // namespace Audio
