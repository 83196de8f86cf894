/*
 * Loads the audio settings from a pack file or from memory and hands them to the cache, device,
 * categories, banks, mixer, reverb and music. The settings are read in place from a locked chunk,
 * so the pack is held until AudioSettingsUnload, and pointers given out by the getters last no
 * longer than that. Both loaders unload the previous settings before AudioSettingsApply takes the
 * new pack. AudioSettingsApplyProperties is a separate step for after a load: it writes the
 * properties and then starts the scripts that the settings name.
 */
#include "Engine/Audio/AuSettings.h"

#include <cmath>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuBank.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuReverb.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuTrace.h"
#include "Services/Packfile/Packfile.h"

namespace {

constexpr float DISTANCE_SCALE = 0.0254f;
constexpr uint8_t SETTINGS_MEM_TAG = 4;

// pack and data are set and cleared together, as data points into a chunk of pack. The two levels
// are not reset by an unload.
struct SettingsState {
    CCriticalSection lock;
    IPackFile* pack = nullptr;
    const AudioSettingsData* data = nullptr;
    float echoLevel = 1.0f;
    float reverbLevel = 1.0f;
};

SettingsState& SettingsStateGet() {
    static SettingsState s_settings;
    return s_settings;
}

// Levels from the file: 0 keeps the current one, and so does a value that is
// not a finite number.
void SettingsTakeLevel(float value, float* level) {
    if (value != 0.0f && std::isfinite(value))
        *level = value;
}

}  // namespace

// Takes over the caller's reference to the pack: it is kept on success and released on failure.
// Earlier settings must be unloaded first, because s.pack is overwritten without being released.
bool AudioSettingsApply(IPackFile* pack) {
    SettingsState& s = SettingsStateGet();
    CCriticalSectionScope scope(s.lock);
    if (!pack)
        return false;
    uint32_t bytes = 0;
    const AudioSettingsData* data = nullptr;
    // The chunk is locked only if its versions could be registered. Otherwise data stays null and
    // the failure path below runs.
    if (AuRegisterSettingsVersions(pack))
        data = static_cast<const AudioSettingsData*>(pack->LockChunk(AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, &bytes));
    // A chunk shorter than the structure is refused, since reading its last fields would run past
    // the end. The unlock is needed only when the lock succeeded.
    if (!data || bytes < sizeof(AudioSettingsData)) {
        if (data)
            pack->UnlockChunk(AU_CHUNK_SETTINGS);
        pack->Release();
        return false;
    }
    s.pack = pack;
    s.data = data;
    // A pool size of 0 keeps the current budget and leaves the statistics running.
    if (data->memoryPool != 0.0f) {
        AudioCacheSetBudgetMB(data->memoryPool);
        AudioCacheResetStatistics();
    }
    // Since an unload keeps the levels, a file that gives 0 here goes on with the level of the
    // settings before it.
    SettingsTakeLevel(data->echoLevel, &s.echoLevel);
    SettingsTakeLevel(data->reverbLevel, &s.reverbLevel);
    AudioDeviceGet()->SetDopplerScale(data->dopplerScale);
    AudioCacheSetPoolReleasedProc(AuCategoriesPoolReleased);
    AuCategoriesCreate(data);
    // The names are copied out of the chunk before use; a name too long for
    // a path is dropped.
    char16_t indexName[260];
    char16_t scriptName[260];
    if (!PackTextCopy(data->bankIndexFileName, indexName, 260)) {
        AU_LOG("Audio bank index file name too long");
        indexName[0] = 0;
    }
    if (!PackTextCopy(data->bankScriptFileName, scriptName, 260)) {
        AU_LOG("Audio bank script file name too long");
        scriptName[0] = 0;
    }
    AudioBankIndexLoad(indexName, scriptName);
    MixerInitialize(data);
    ReverbInitialize(data);
    MusicSetSettings(data);
    return true;
}

bool AudioSettingsLoad(const char16_t* path) {
    // The old settings go before the new file is opened, so a failed load leaves none in place.
    AudioSettingsUnload();
    SettingsState& s = SettingsStateGet();
    // AudioSettingsApply takes this lock again on the same thread, so it has to be one that its
    // owner can enter twice.
    CCriticalSectionScope scope(s.lock);
    char16_t resolved[260];
    ResolveAudioPath(path ? path : u"", resolved, 260);
    uint32_t type = 0;
    IPackFile* pack = PackFileLoad(resolved, 0, &type, SETTINGS_MEM_TAG, MemCategoryGetAudio());
    if (!pack) {
        AuTraceText("Could not load audio settings from file %s", resolved);
        return false;
    }
    return AudioSettingsApply(pack);
}

bool AudioSettingsLoadFromMemory(const void* data, uint32_t size) {
    AudioSettingsUnload();
    SettingsState& s = SettingsStateGet();
    CCriticalSectionScope scope(s.lock);
    // The block must be recognised as a pack file before a pack is made from it.
    if (!data || PackFileGetType(size, data) == 0)
        return false;
    // If no pack could be made, AudioSettingsApply gets null and returns false.
    IPackFile* pack = PackFileCreateEx(0, size, data, SETTINGS_MEM_TAG, MemCategoryGetAudio());
    return AudioSettingsApply(pack);
}

// The systems that were given the settings are shut down or cleared before the chunk is unlocked,
// because the data they were handed lies in it. With nothing loaded the pack step is skipped, so
// the call before a first load is fine.
void AudioSettingsUnload() {
    SettingsState& s = SettingsStateGet();
    CCriticalSectionScope scope(s.lock);
    MusicClear();
    MusicSetSettings(nullptr);
    DuckerShutdown();
    SoundPoolClear();
    AuCategoriesDestroy();
    MixerShutdown();
    ReverbShutdown();
    AudioBankIndexUnload();
    if (s.pack) {
        s.pack->UnlockChunk(AU_CHUNK_SETTINGS);
        s.pack->Release();
    }
    s.pack = nullptr;
    s.data = nullptr;
}

// Null when nothing is loaded. The pointer must not be kept across an unload.
const AudioSettingsData* AudioSettingsGet() { return SettingsStateGet().data; }

namespace {

// The scripts the settings name play for as long as the engine runs, each
// under its name in the context's table of scripts, as a script the game
// plays by handle does. A name already in the table (settings applied
// again) keeps its script.
void StartSettingsScripts(const AudioSettingsData* data) {
    Audio::CContextAudioThread& audio = AudioContextAudioThread();
    for (const ScriptRefData& ref : data->scriptRef) {
        const Token64 name = ref.name;
        char16_t file[260];
        // Skips an entry whose file name is empty or does not fit, whose own name is invalid, or
        // whose name already has a script in the table.
        if (!PackTextCopy(ref.fileName, file, 260) || !name.IsValid() || !file[0] || audio.GetScriptByHandle(name))
            continue;
        IAuScript* script = AuHooks().CreateScript();
        if (!script)
            continue;
        script->LoadFromFile(file, 0, nullptr);
        // The script is entered under its name before it starts, so a lookup by that name can find
        // it from its first moment.
        audio.AddSettingsScript(name, script);
        script->Start();
        // Gives up the reference that came from CreateScript; the local pointer is not used after
        // this.
        script->Release();
    }
}

}  // namespace

void AudioSettingsApplyProperties() {
    const AudioSettingsData* data = AudioSettingsGet();
    PropertySet* properties = AudioContextAudioThread().GetPropertyManager();
    // Without settings or a property manager nothing is done, and the scripts are not started
    // either.
    if (!data || !properties)
        return;
    for (const PropertyData& property : data->property) {
        if (property.name == TOKEN64_INVALID)
            continue;
        // A property holds a name or a number. A valid token wins, and floatValue counts only when
        // there is none.
        if (property.tokenValue == TOKEN64_INVALID)
            PropertySetSetFloat(properties, property.name, property.floatValue);
        else
            PropertySetSetToken(properties, property.name, property.tokenValue);
    }
    // Scripts start last, so they find the properties already set.
    StartSettingsScripts(data);
}

// The list is emptied first, so with no settings loaded the caller gets an empty list and not its
// old contents.
void AudioSettingsIndexScriptRefs(TArray<uint64_t>* handles) {
    handles->Clear();
    if (const AudioSettingsData* data = AudioSettingsGet())
        for (const ScriptRefData& ref : data->scriptRef)
            if (ref.name != TOKEN64_INVALID)
                handles->Add(ref.name.Bits());
}

// The name is copied out under the lock, so an unload cannot release the chunk halfway. The first
// entry with a matching name decides: if its file name is empty or does not fit the buffer, the
// result is false and no later entry is tried.
bool AudioSettingsGetScriptFile(Token64 name, char16_t* buffer, unsigned chars) {
    if (!buffer || !chars)
        return false;
    buffer[0] = 0;
    SettingsState& s = SettingsStateGet();
    CCriticalSectionScope scope(s.lock);
    if (!s.data || !name.IsValid())
        return false;
    for (const ScriptRefData& ref : s.data->scriptRef)
        if (ref.name == name)
            return PackTextCopy(ref.fileName, buffer, chars) && buffer[0];
    return false;
}

unsigned AudioSettingsGetCategoryCount() {
    const AudioSettingsData* data = AudioSettingsGet();
    return data ? data->category.Count() : 0;
}

const CategoryData* AudioSettingsGetCategory(unsigned index) {
    const AudioSettingsData* data = AudioSettingsGet();
    return data && index < data->category.Count() ? &data->category[index] : nullptr;
}

unsigned AudioSettingsGetMusicExternalCount() {
    const AudioSettingsData* data = AudioSettingsGet();
    return data ? data->musicExternal.Count() : 0;
}

// Names come from settings chunks and may lie at any byte: their units are
// read with memcpy.
bool AuIsPlainFileName(const char16_t* name) {
    const size_t length = PackTextLength(name);
    if (!length)
        return false;
    // Any separator or colon could lead out of the folder the name is meant for, so "a/b" and
    // "c:list" are refused while "list.txt" passes.
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = PackTextUnit(name, i);
        if (c == u'/' || c == u'\\' || c == u':')
            return false;
    }
    // Only the exact names "." and ".." are refused here, as they mean directories. A name that
    // merely begins with a dot, such as ".list", passes.
    const bool dots = PackTextUnit(name, 0) == u'.' && (length == 1 || (length == 2 && PackTextUnit(name, 1) == u'.'));
    return !dots;
}

// The buffer is optional and is emptied first, so it holds no old text when the index is out of
// range or the name is refused. The name is checked before it is copied out.
Token64 AudioSettingsGetMusicExternal(unsigned index, char16_t* buffer, unsigned chars) {
    if (buffer && chars)
        buffer[0] = 0;
    const AudioSettingsData* data = AudioSettingsGet();
    if (!data || index >= data->musicExternal.Count())
        return TOKEN64_INVALID;
    const MusicExternalData& entry = data->musicExternal[index];
    if (!AuIsPlainFileName(entry.externalPlaylist)) {
        char16_t shown[260];
        PackTextCopy(entry.externalPlaylist, shown, 260);
        AU_LOG("External playlist name refused: %s", shown);
        return TOKEN64_INVALID;
    }
    if (buffer && chars)
        PackTextCopy(entry.externalPlaylist, buffer, chars);
    return entry.name;
}

// The level is 1 until a settings file gives another.
float AudioGetEchoLevel() { return SettingsStateGet().echoLevel; }
float AudioGetReverbLevel() { return SettingsStateGet().reverbLevel; }
float AudioGetDistanceScale() { return DISTANCE_SCALE; }
