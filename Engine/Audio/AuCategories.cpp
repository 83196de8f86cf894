/*
 * Keeps one category object per distinct name in the audio settings and runs them from a single
 * locked table. On the audio thread AuCategoriesUpdate goes through the categories in order: each
 * first applies the volume and pitch requests queued by other threads, then advances its ramps,
 * recounts its sounds, may trade one audible sound for a waiting one, and sends its volume to the
 * device group when that changed. Device groups can be released and resolved again while the
 * categories keep their ramps and sounds. The categories point into the settings data, so that
 * data must outlive the table.
 */
#include "Engine/Audio/AuCategories.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuVolume.h"

namespace {

// Per audio quality 0 to 4.
constexpr float MAX_AUDIBLE_SCALE[AUDIO_QUALITIES] = {0.6f, 0.8f, 1.0f, 1.1f, 1.2f};
constexpr float CHANNEL_BUDGET_SCALE[AUDIO_QUALITIES] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
constexpr unsigned STREAM_LIMIT[AUDIO_QUALITIES] = {15, 25, 30, 35, 50};

constexpr float DUCK_STEP = 0.05f;
constexpr float DUCK_RAMP_SECONDS = 0.01f;
constexpr float PITCH_SCALE_MAX = 4.0f;
constexpr float PITCH_SCALE_MIN = 0.01f;
// Both limits are in bytes. AuLoadModeForSize treats this one as exclusive (a file of exactly
// 4194304 bytes is refused) and SMALL_FILE as inclusive (262144 bytes may still go into memory).
constexpr uint32_t IN_MEMORY_LIMIT = 0x400000;
constexpr uint32_t SMALL_FILE = 262144;

enum CategoryMessage : uint32_t { CATEGORY_MSG_VOLUME = 0, CATEGORY_MSG_PITCH = 1 };
// Travels through the message port as raw bytes and is rebuilt with memcpy, so it must stay
// trivially copyable. Both message kinds share this layout.
struct CategoryMessageValues {
    float value;
    float seconds;
};

// byName and inOrder hold the same pointers: the first serves look-ups by the bits of the name,
// the second gives the update order and the indices used by AuCategorySetVolumeByIndex. A category
// must be entered in both or in neither.
struct CategoryTable {
    CCriticalSection lock;
    const AudioSettingsData* settings = nullptr;
    TDictionary<uint64_t, AuCategory*> byName{16};
    TArray<AuCategory*> inOrder;
    unsigned streamingCount = 0;
    unsigned created = 0;
};

CategoryTable& CategoryTableGet() {
    static CategoryTable s_table;
    return s_table;
}

// Clamps the setting to a valid index, because the result goes straight into the per-quality
// arrays: -1 gives 0 and 7 gives 4.
int CategoryQuality() {
    const int quality = Audio::ContextGet().m_quality.load(std::memory_order_relaxed);
    return quality < 0 ? 0 : (quality >= AUDIO_QUALITIES ? AUDIO_QUALITIES - 1 : quality);
}

// Outside values may be NaN: it counts as 0.
float CategoryClamp(float value, float low, float high) {
    // The comparison is negated on purpose: NaN fails every comparison, so it takes this branch
    // and returns low. With value <= low it would slip through to the last line and return high.
    if (!(value > low))
        return low;
    return value < high ? value : high;
}

// Returns null when the device cannot create the group. The category then works without one:
// Update skips sending the volume, and ResolveGroup tries again.
AuSoundGroup* CategoryCreateGroup(Token64 name) {
    char16_t text[32];
    Token64::ToString(text, 32, name);
    AuSoundGroup* group = nullptr;
    if (!AudioDeviceGet()->CreateCategory(text, &group))
        return nullptr;
    return group;
}

}  // namespace

AuCategory::AuCategory(const CategoryData* data) : m_data(data) {
    m_volumeGroup = VolumeGroupFind(true, data->volumeGroupName);
    m_group = CategoryCreateGroup(data->name);
    for (AuFade* fade : {&m_lowPass, &m_highPass, &m_nonFocusGain, &m_reverbDirect, &m_reverbRoom})
        fade->Reset();
    // These are multipliers, so they start at 1. A 0 in the snapshot, script or duck ramp would
    // make the product in GetUnmutedVolume 0 and silence the category until something started a
    // new ramp.
    for (AuFade* fade : {&m_snapshotVolume, &m_scriptVolume, &m_duck, &m_pitchScale})
        fade->SetValue(1.0f);
    m_number = ++CategoryTableGet().created;
}

AuCategory::~AuCategory() {
    ReleaseGroup();
}

// Counts the sound at once, so IsOverMaxAudible already sees it before the next Update recounts
// the list. The list holds a plain pointer and takes no ownership; the sound must be removed
// before it is destroyed.
void AuCategory::AddSound(IAuCategorySound* sound) {
    m_sounds.Add(sound);
    if (sound->GetState() != AU_SOUND_STATE_SUSPENDED)
        ++m_playing;
}

// Removes the first match and ignores a sound that is not listed. m_playing keeps its value until
// the next Update recounts it.
void AuCategory::RemoveSound(IAuCategorySound* sound) {
    for (unsigned i = 0; i < m_sounds.Count(); ++i)
        if (m_sounds[i] == sound) {
            m_sounds.RemoveAt(i);
            return;
        }
}

// Covers the engine-wide mute only. The category's own m_mute is applied in Update, to the volume
// sent to the device group.
float AuCategory::GetVolume(bool includeMuted) const {
    if (!includeMuted && AudioContextAudioThread().GetMuteAll())
        return 0.0f;
    return GetUnmutedVolume();
}

// Off the audio thread the request is queued unclamped, and the port is created on first use.
// ProcessMessages later calls this method again on the audio thread, where the value is clamped
// and the ramp starts. There is no finite upper limit; negative values and NaN become 0.
void AuCategory::SetVolume(float value, float seconds) {
    if (!AuIsAudioThread()) {
        if (!m_port)
            m_port = AuMessagePort::Create();
        const CategoryMessageValues values{value, seconds};
        m_port->PushBytes(CATEGORY_MSG_VOLUME, &values, sizeof(values));
        return;
    }
    m_scriptVolume.Start(CategoryClamp(value, 0.0f, HUGE_VALF), seconds);
}

void AuCategory::SetPitchScale(float value, float seconds) {
    if (!AuIsAudioThread()) {
        if (!m_port)
            m_port = AuMessagePort::Create();
        const CategoryMessageValues values{value, seconds};
        m_port->PushBytes(CATEGORY_MSG_PITCH, &values, sizeof(values));
        return;
    }
    m_pitchScale.Start(CategoryClamp(value, PITCH_SCALE_MIN, PITCH_SCALE_MAX), seconds);
}

// The scaled limit is truncated: a maxAudible of 5 at quality 3 gives 5.5, so 5, and the fifth
// playing sound already reaches it. A limit of 0 is reached even with no sound playing.
bool AuCategory::IsOverMaxAudible() const {
    const unsigned limit = static_cast<unsigned>(static_cast<float>(m_data->maxAudible) * MAX_AUDIBLE_SCALE[CategoryQuality()]);
    return m_playing >= limit;
}

// Unlike the audible limit, reaching the budget exactly is still allowed: 64 software channels at
// quality 0 give 38.4, truncated to 38, and the answer turns true at 39 playing channels.
bool AuCategory::IsOverChannelBudget() const {
    IAudioDevice* device = AudioDeviceGet();
    const int budget =
        static_cast<int>(static_cast<float>(device->GetSoftwareChannels()) * CHANNEL_BUDGET_SCALE[CategoryQuality()]);
    return budget < device->GetNumPlayingChannels();
}

void AuCategory::SetDuck(float amount) {
    amount = CategoryClamp(amount, 0.0f, 1.0f);
    const float current = m_duck.current;
    float target = amount;
    if (std::fabs(current - amount) > DUCK_STEP) {
        if (amount > current)
            target = current + DUCK_STEP > 1.0f ? 1.0f : current + DUCK_STEP;
        else
            target = current - DUCK_STEP < 0.0f ? 0.0f : current - DUCK_STEP;
    }
    m_duck.Start(target, DUCK_RAMP_SECONDS);
    m_groupVolumeDirty = true;
}

void AuCategory::SetMute(bool mute) {
    m_mute = mute;
    m_groupVolumeDirty = true;
}

// Replaces only the ramps a snapshot controls. Script volume, duck gain and pitch scale keep
// running, and the first two go on multiplying the new snapshot volume.
void AuCategory::ApplySnapshot(const CategoryDynamicData& entry, float seconds) {
    m_lowPass.Start(entry.lowPass, seconds);
    m_highPass.Start(entry.highPass, seconds);
    m_snapshotVolume.Start(entry.volume, seconds);
    m_nonFocusGain.Start(entry.nonFocusGain, seconds);
    m_reverbDirect.Start(entry.reverbDirect, seconds);
    m_reverbRoom.Start(entry.reverbRoom, seconds);
    m_groupVolumeDirty = true;
}

// Must run on the audio thread: elsewhere SetVolume and SetPitchScale would push the values back
// into the port being drained, and the loop would keep feeding itself.
void AuCategory::ProcessMessages() {
    if (!m_port)
        return;
    uint32_t id = 0;
    AuMessageData* data = nullptr;
    TArray<uint8_t> bytes;
    while (m_port->Pop(&id, &data, nullptr, &bytes)) {
        ASSERTMSG(bytes.Count() >= sizeof(CategoryMessageValues), "category message without parameters");
        CategoryMessageValues values;
        // Copied out rather than cast, since a byte array promises no alignment for the floats.
        memcpy(&values, bytes.Data(), sizeof(values));
        if (id == CATEGORY_MSG_VOLUME)
            SetVolume(values.value, values.seconds);
        else if (id == CATEGORY_MSG_PITCH)
            SetPitchScale(values.value, values.seconds);
        if (data)
            AuMessageDataDestroy(data);
    }
}

// Adds to *streamingCount instead of setting it, so the caller can sum over all categories.
// Messages are handled first, so that a ramp requested since the last update already advances in
// this one.
void AuCategory::Update(unsigned* streamingCount) {
    ProcessMessages();
    const float dt = AuTimeGetDelta();
    for (AuFade* fade : {&m_lowPass, &m_highPass, &m_nonFocusGain, &m_reverbDirect, &m_reverbRoom, &m_snapshotVolume,
                         &m_scriptVolume, &m_duck, &m_pitchScale}) {
        fade->Advance(dt);
        if (fade->HasChanged())
            m_groupVolumeDirty = true;
    }

    unsigned playing = 0;
    // Stays 4 when no sound can be suspended; otherwise it ends as the priority of the sound with
    // the lowest score.
    m_lowestPriority = 4;
    IAuCategorySound* promote = nullptr;
    float promoteScore = 0.0f;
    IAuCategorySound* steal = nullptr;
    float stealScore = 0.0f;
    // A sound's score is asked only of the candidates: most sounds are
    // neither suspended nor old enough to be suspended.
    auto Score = [](const IAuCategorySound* sound) {
        // The +1 keeps volume relevant at priority 0. A priority 2 sound at volume 0.5 scores 1.5
        // and outranks a priority 0 sound at full volume, which scores 1.0.
        return static_cast<float>(sound->GetPriority() + 1) * sound->GetAudibleVolume();
    };
    // The pass reads the first cache line of each sound (its state and what
    // CanSuspend looks at first); the sounds are separate objects, so the
    // ones a few places ahead are fetched while this one is asked.
    constexpr unsigned PREFETCH_AHEAD = 4;
    // The loop reads the list's storage directly, so nothing called inside it may add or remove
    // sounds. Suspend and Unsuspend therefore wait until the loop has ended.
    IAuCategorySound* const* sounds = m_sounds.Data();
    const unsigned count = m_sounds.Count();
    for (unsigned i = 0; i < count; ++i) {
        if (i + PREFETCH_AHEAD < count)
            __builtin_prefetch(sounds[i + PREFETCH_AHEAD]);
        IAuCategorySound* sound = sounds[i];
        const int state = sound->GetState();
        if (state == AU_SOUND_STATE_LOADING || state == AU_SOUND_STATE_CREATING_SOURCE)
            ++*streamingCount;
        if (state == AU_SOUND_STATE_SUSPENDED) {
            if (!sound->ShouldUnsuspend())
                continue;
            const float score = Score(sound);
            if (!promote || score > promoteScore) {
                promote = sound;
                promoteScore = score;
            }
            continue;
        }
        // Loading sounds and sounds creating their source also reach this point, so they count
        // against the audible limit as well as in the streaming count.
        ++playing;
        if (!sound->CanSuspend())
            continue;
        const float score = Score(sound);
        if (!steal || score < stealScore) {
            steal = sound;
            stealScore = score;
            m_lowestPriority = sound->GetPriority();
        }
    }
    // Has to be stored before the test below, because IsOverMaxAudible reads m_playing. At most
    // one pair is swapped per update, and only when the waiting sound scores strictly higher, so
    // equal scores do not trade places back and forth.
    m_playing = playing;
    if (promote && steal && stealScore < promoteScore && IsOverMaxAudible()) {
        steal->Suspend();
        promote->Unsuspend();
    }

    // The group's volume is compared as well as flagged: a jump of the
    // script volume (0 s) leaves its ramp unchanged by the advance above, and
    // a volume group's controls move without telling the categories.
    if (m_group) {
        const float volume = m_mute ? 0.0f : GetVolume(true);
        if (m_groupVolumeDirty || volume != m_groupVolumeSent) {
            AudioDeviceGet()->SetVolume(m_group, volume);
            m_groupVolumeSent = volume;
            m_groupVolumeDirty = false;
        }
    }
}

void AuCategory::ResolveGroup() {
    if (!m_group)
        m_group = CategoryCreateGroup(m_data->name);
    // A new device group has not been given a volume yet. Without the flag, Update could find the
    // volume equal to the one sent to the previous group and send nothing.
    m_groupVolumeDirty = true;
}

// Can be repeated, since both pointers are cleared. The message port goes too, along with requests
// not yet processed; the next call from another thread creates a new one.
void AuCategory::ReleaseGroup() {
    if (m_group)
        AudioDeviceGet()->Release(m_group);
    m_group = nullptr;
    if (m_port)
        AuMessagePort::Free(m_port);
    m_port = nullptr;
}

// Replaces the whole table; null settings leave it empty. AuCategoriesDestroy takes the table lock
// itself, so it is called before the scope below.
void AuCategoriesCreate(const AudioSettingsData* settings) {
    AuCategoriesDestroy();
    CategoryTable& t = CategoryTableGet();
    CCriticalSectionScope scope(t.lock);
    t.settings = settings;
    if (!settings)
        return;
    for (const CategoryData& data : settings->category) {
        if (t.byName.Get(data.name.Bits()))
            continue;  // a repeated name keeps its first record
        // The category keeps this address for its whole life, which is why the loop takes each
        // record by reference and not as a copy.
        AuCategory* category = MemNew<AuCategory>(MemCategoryGetAudio(), &data);
        t.byName.Add(data.name.Bits(), category);
        t.inOrder.Add(category);
    }
}

void AuCategoriesDestroy() {
    CategoryTable& t = CategoryTableGet();
    CCriticalSectionScope scope(t.lock);
    for (AuCategory* category : t.inOrder)
        MemDelete(category);
    t.inOrder.Clear();
    t.byName.Clear();
    t.settings = nullptr;
}

void AuCategoriesResolveGroups() {
    CategoryTable& t = CategoryTableGet();
    CCriticalSectionScope scope(t.lock);
    for (AuCategory* category : t.inOrder)
        category->ResolveGroup();
    t.streamingCount = 0;
}

void AuCategoriesReleaseGroups() {
    CategoryTable& t = CategoryTableGet();
    CCriticalSectionScope scope(t.lock);
    for (AuCategory* category : t.inOrder)
        category->ReleaseGroup();
}

void AuCategoriesUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    CategoryTable& t = CategoryTableGet();
    CCriticalSectionScope scope(t.lock);
    unsigned streaming = 0;
    for (AuCategory* category : t.inOrder)
        category->Update(&streaming);
    t.streamingCount = streaming;
}

// The lock covers the look-up only. The pointer returned stays valid until the table is created
// anew or destroyed.
AuCategory* AuCategoryFind(Token64 name) {
    CategoryTable& t = CategoryTableGet();
    CCriticalSectionScope scope(t.lock);
    AuCategory** found = t.byName.Get(name.Bits());
    return found ? *found : nullptr;
}

uint32_t AuCategoryGetDuckType(Token64 name) {
    AuCategory* category = AuCategoryFind(name);
    return category ? category->GetDuckType() : AU_DUCK_TYPE_NONE;
}

void AuCategorySetDuckType(uint32_t type, Token64 name) {
    if (AuCategory* category = AuCategoryFind(name))
        category->SetDuckType(type);
}

void AuCategorySetDuck(Token64 name, float amount) {
    if (AuCategory* category = AuCategoryFind(name))
        category->SetDuck(amount);
}

void AuCategorySetMute(bool mute, Token64 name) {
    if (AuCategory* category = AuCategoryFind(name))
        category->SetMute(mute);
}

void AuCategoryApplySnapshot(const CategoryDynamicData& entry, Token64 name, float seconds) {
    if (AuCategory* category = AuCategoryFind(name))
        category->ApplySnapshot(entry, seconds);
}

// An unknown pool changes nothing, so a category never points at a pool the cache did not know at
// the time. AuCategoriesPoolReleased handles pools that go away later.
void AuCategorySetMemoryPool(Token64 name, Token64 pool) {
    if (!AudioCachePoolExists(pool))
        return;
    if (AuCategory* category = AuCategoryFind(name))
        category->SetMemoryPool(pool);
}

void AuCategoriesPoolReleased(Token64 pool) {
    if (pool == TOKEN64_INVALID)
        return;
    for (AuCategory* category : CategoryTableGet().inOrder)
        if (category->GetMemoryPool() == pool)
            category->SetMemoryPool(TOKEN64_INVALID);
}

// Appends without clearing out. The order matches the indices of AuCategorySetVolumeByIndex.
void AuCategoriesGetNames(TArray<Token64>* out) {
    ASSERTMSG(out, "categoryTokens");
    for (AuCategory* category : CategoryTableGet().inOrder)
        out->Add(category->GetName());
}

unsigned AuCategoriesCount() { return CategoryTableGet().inOrder.Count(); }

void AuCategorySetVolumeByIndex(unsigned index, float value, float seconds) {
    CategoryTable& t = CategoryTableGet();
    if (index < t.inOrder.Count())
        t.inOrder[index]->SetVolume(value, seconds);
}

void AuCategorySetPitchScaleByName(Token64 name, float value, float seconds) {
    AuCategory** found = CategoryTableGet().byName.Get(name.Bits());
    if (found)
        (*found)->SetPitchScale(value, seconds);
}

unsigned AuCategoriesStreamCount() { return CategoryTableGet().streamingCount; }
unsigned AuCategoriesStreamLimit() { return STREAM_LIMIT[CategoryQuality()]; }

// Without bit 0 a file is refused only when not even 262144 bytes can be allocated. Past that
// test, 200000 bytes go into memory if they fit and 300000 bytes are streamed. With bit 0 there is
// no streaming to fall back on: 5000000 bytes are refused outright, before the cache is asked.
int AuLoadModeForSize(uint32_t bytes, uint32_t flags, Token64* pool) {
    const bool mayUseFocus = (flags & 2) != 0;
    if (flags & 1)
        return bytes < IN_MEMORY_LIMIT && AudioCacheCanAllocate(bytes, mayUseFocus, pool) ? AU_LOAD_MEMORY
                                                                                          : AU_LOAD_REFUSED;
    // AudioCacheCanAllocate may move the pool it is given, so the trial runs on a copy. Only a
    // request for the real size may change the caller's pool.
    Token64 probe = pool ? *pool : TOKEN64_INVALID;
    if (!AudioCacheCanAllocate(SMALL_FILE, mayUseFocus, &probe))
        return AU_LOAD_REFUSED;
    return bytes <= SMALL_FILE && AudioCacheCanAllocate(bytes, mayUseFocus, pool) ? AU_LOAD_MEMORY : AU_LOAD_STREAM;
}

void AuCategoriesDumpCsv(TString<char16_t>* out) {
    AU_ASSERT_AUDIO_THREAD();
    out->Clear();
    // The titles are passed as an argument, so they are never read as a format string. Their order
    // has to match the rows the sounds write in AppendCsvLine.
    out->AppendPrintf(u"%s\n", u"MetaSound Name,Category Name,Master Volume,Non-Focus Gain,AttenuationA,AttenuationB,"
                                u"Script Volume,Category Volume,Dynamic Volume,Ex Volume Override,Distance,Occlusion,"
                                u"Sound File Path,Script File Path,");
    CategoryTable& t = CategoryTableGet();
    CCriticalSectionScope scope(t.lock);
    for (AuCategory* category : t.inOrder)
        category->AppendCsvLines(out);
}

void AuCategory::AppendCsvLines(TString<char16_t>* out) const {
    for (IAuCategorySound* sound : m_sounds)
        if (sound->GetState() != AU_SOUND_STATE_SUSPENDED && sound->IsPlayRequested())
            sound->AppendCsvLine(out);
}
