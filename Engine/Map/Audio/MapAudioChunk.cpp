// The audio module's copy callback: the 'audi' chunk goes into a copied map
// at its current version, its editor annotations left behind. The client
// does not read the chunk otherwise; the game layer describes the regions.

#include <cstring>

#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Services/Packfile/Packfile.h"

bool MapAudioModuleCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    if (copyRecord[0] == 2)
        return false;
    const void* chunk = MapLockChunk(source, MAP_CHUNK_AUDI, MAP_AUDI_VERSION, sizeof(MapAudio));
    if (!chunk)
        return true;
    MapAudio audio;
    std::memcpy(&audio, chunk, sizeof(audio));
    audio.audioRegionToolCount = 0;
    audio.audioRegionTools = nullptr;
    destination->WriteChunk(MAP_CHUNK_AUDI, MAP_AUDI_VERSION, MAP_AUDIO, &audio);
    source->UnlockChunk(MAP_CHUNK_AUDI);
    return true;
}
