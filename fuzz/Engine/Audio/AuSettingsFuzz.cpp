// A settings file applied to the engine: categories, mixer, banks and music
// configured from damaged bytes, a few frames run, then unloaded. Nothing
// may crash, read outside the chunk or leave anything behind.

#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuDucker.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuMusicStack.h"
#include "Engine/Audio/AuSettings.h"
#include "fuzz/Engine/Audio/AuDataFuzz.h"
#include "fuzz/FuzzSeeds.h"

// Applies the input as the engine's settings and, if it loads, runs three rounds of updates with a
// mixer tracker inserted, then reads back music names and a condition. Unloading and the restart
// of the volume groups follow whether or not the load worked, so each input starts from the same
// state. The seed is one small, consistent settings chunk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        BussData busses[2] = {};
        busses[0].name = Token64("master");
        busses[1].name = Token64("world");
        busses[1].output = Token64("master");
        CategoryDynamicData levels[1] = {};
        levels[0].name = Token64("steps");
        levels[0].volume = 0.5f;
        levels[0].flags = 1;
        CategoryData categories[1] = {};
        categories[0].name = Token64("steps");
        categories[0].volumeGroupName = Token64("effects");
        categories[0].maxAudible = 4;
        SnapshotData snapshots[1] = {};
        snapshots[0].name = Token64("normal");
        // The seed's parts find each other by token: the snapshot's level and the category are
        // both "steps", and "normal" names the snapshot, the default and the tracker used below.
        snapshots[0].category = {1, levels};
        MusicPlaylistData playlists[1] = {};
        playlists[0].name = Token64("calm");
        MusicExternalData external[1] = {{Token64("mine"), u"Favourites"}};
        AudioSettingsData settings{};
        settings.defaultSnapshot = Token64("normal");
        settings.memoryPool = 32.0f;
        settings.buss = {2, busses};
        settings.category = {1, categories};
        settings.snapshot = {1, snapshots};
        settings.musicPlaylist = {1, playlists};
        settings.musicExternal = {1, external};
        settings.bankIndexFileName = u"index.bidx";
        seeds.Add(AuFuzz::Write(AU_CHUNK_SETTINGS, AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SETTINGS,
                                &settings));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    AuFuzz::Engine();
    // The index does not depend on the input, so it is registered once, under the name the seed
    // gives as its bank index.
    if (AuFuzz::Files().empty())
        AuFuzz::Files()[u"index.bidx"] = AuFuzz::SeedIndex();
    DuckerInitialize();
    if (AudioSettingsLoadFromMemory(data, static_cast<uint32_t>(size))) {
        // The tracker lives in this block and the mixer is given its address, so it has to be
        // removed before the block ends.
        MixerSnapshotTracker tracker{Token64("normal")};
        MixerInsertTracker(&tracker);
        for (int frame = 0; frame < 3; ++frame) {
            VolumeGroupsUpdate();
            AuCategoriesUpdate();
            DuckerUpdate();
            MixerUpdate();
            MusicUpdate();
            AudioCacheUpdate();
        }
        MixerRemoveTracker(&tracker);
        char16_t name[260];
        // The count comes from the loaded settings, so this loop has to run before they are
        // unloaded.
        for (unsigned i = 0; i < AudioSettingsGetMusicExternalCount(); ++i)
            AudioSettingsGetMusicExternal(i, name, 260);
        MusicConditionIsTrue(Token64("night"));
    }
    AudioSettingsUnload();
    // The groups the categories named live until the engine stops.
    VolumeGroupsShutdown();
    // The groups are started again at once, since the next input's updates use them.
    VolumeGroupsInitialize();
    return 0;
}
