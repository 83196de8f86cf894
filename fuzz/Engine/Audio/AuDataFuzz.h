#pragma once
// Shared pieces of the audio data fuzz targets: the engine's modules on the
// manual null sink with the calling thread as the audio thread, an asset back
// end over files held in memory, and seed files made by the pack writer.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuSettingsData.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuVolume.h"
#include "Engine/Audio/Mix/AuOutput.h"
#include "Services/Asset/Asset.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Support/TestPlatformStartup.h"

namespace AuFuzz {

inline std::map<std::u16string, std::vector<uint8_t>>& Files() {
    static std::map<std::u16string, std::vector<uint8_t>> s_files;
    return s_files;
}

inline bool GetInfo(const char16_t* path, uint64_t* size, bool* present) {
    auto it = Files().find(path ? path : u"");
    if (it == Files().end())
        return false;
    *size = it->second.size();
    *present = true;
    return true;
}

inline void Load(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                 CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetAudio(), destination, offset, length, notify);
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    auto it = Files().find(path ? path : u"");
    if (it != Files().end() && offset + length <= it->second.size() && length)
        memcpy(destination, it->second.data() + offset, length);
    load->Complete();
    load->Release();
}

// Once per process: the device on the manual null sink, this thread as the
// audio thread, the in-memory files, the cache and the volume groups.
inline IAudioDevice* Engine() {
    static IAudioDevice* s_device = [] {
        TestPlatformStartup();
        AuOutputSetChoice(AU_OUTPUT_NULL_MANUAL);
        AudioDeviceSetUpdateActive(true);
        IAudioDevice* device = AudioDeviceGet();
        device->Initialize(Guid{}, AUDIO_QUALITY_NORMAL, false, 16);
        AuSetAudioThread(ThreadGetCurrentId());
        AssetSetBackend(GetInfo, Load, nullptr, nullptr, nullptr);
        AudioCacheStartup();
        VolumeGroupsInitialize();
        return device;
    }();
    return s_device;
}

inline std::vector<uint8_t> Write(uint32_t type, uint32_t chunk, unsigned version, const PackFieldDef* schema,
                                  const void* data) {
    IPackFile* pack = PackFileCreateEmpty(type);
    pack->WriteChunk(chunk, version, schema, data);
    TArray<uint8_t> buffer;
    pack->WriteToBuffer(&buffer, PACK_BITNESS_DEFAULT);
    pack->Release();
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// A sound file around a few bytes that look like the start of an Ogg stream.
inline std::vector<uint8_t> SeedSound(uint32_t crc) {
    static const uint8_t audio[] = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    WaveformData w{};
    w.length = 1.0f;
    w.crc = crc;
    w.format = SOURCE_FORMAT_VORBIS;
    w.numChannels = 2;
    w.audioData = {sizeof(audio), const_cast<uint8_t*>(audio)};
    std::vector<uint8_t> bytes = Write(AU_FILE_TYPE_SOUND, AU_CHUNK_SOUND, AU_SOUND_VERSION, AU_SCHEMA_SOUND, &w);
    return bytes;
}

inline std::vector<uint8_t> SeedBank() {
    const std::vector<uint8_t> line = SeedSound(0);
    TsndFileData entries[3] = {};
    for (unsigned i = 0; i < 3; ++i) {
        entries[i].voiceId = 10 + i;
        entries[i].flags = i == 2 ? 1 : 0;
        entries[i].length = 1.0f;
        entries[i].audioData = {static_cast<uint32_t>(line.size()), const_cast<uint8_t*>(line.data())};
    }
    BankFileData bank{};
    bank.tsndFile = {3, entries};
    return Write(AU_FILE_TYPE_BANK, AU_CHUNK_BANK, AU_BANK_VERSION, AU_SCHEMA_BANK, &bank);
}

inline std::vector<uint8_t> SeedIndex() {
    BankFileNameData names[2] = {{u"a.bnk"}, {u"b.bnk"}};
    BankLanguageData rows[3] = {{{2, names}}, {{1, names}}, {{0, nullptr}}};
    BankIndexData index{{3, rows}};
    return Write(AU_CHUNK_BANK_INDEX, AU_CHUNK_BANK_INDEX, AU_BANK_INDEX_VERSION, AU_SCHEMA_BANK_INDEX, &index);
}

}  // namespace AuFuzz
