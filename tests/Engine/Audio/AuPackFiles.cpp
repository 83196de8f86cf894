/*
 * Makes audio pack files in memory and serves them to the asset layer. The writers describe a file
 * as records whose pointers borrow from the arguments or from local arrays, write one chunk, and
 * pass the pack to Finish, which returns its bytes. A test stores such bytes with Put, and the
 * back-end functions answer from the same store. That store, the held paths and the unfinished
 * loads are statics shared by all MemoryAssets objects, so two must not live at once.
 */
#include "tests/Engine/Audio/AuPackFiles.h"

#include <cstring>
#include <map>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Basics/Str.h"
#include "Services/Asset/Asset.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Services/Packfile/Packfile.h"

namespace AuTest {

namespace {

// Takes over the caller's reference, so the pack must not be used afterwards. Callers run this
// while their local records are still in scope, since the chunk's pointers lead into them.
std::vector<uint8_t> Finish(IPackFile* pack) {
    TArray<uint8_t> buffer;
    pack->WriteToBuffer(&buffer, PACK_BITNESS_DEFAULT);
    pack->Release();
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

std::map<std::u16string, std::vector<uint8_t>>& Files() {
    static std::map<std::u16string, std::vector<uint8_t>> s_files;
    return s_files;
}

// Held paths and the loads of theirs that never finish (one reference each).
std::map<std::u16string, bool>& Held() {
    static std::map<std::u16string, bool> s_held;
    return s_held;
}
std::vector<CLoadHandle*>& HeldLoads() {
    static std::vector<CLoadHandle*> s_loads;
    return s_loads;
}

std::u16string Key(const char16_t* path) {
    // A null path becomes the empty key. Just A to Z are folded, so Audio\Banks.idx is stored as
    // audio\banks.idx, while a slash and a backslash stay different.
    std::u16string key(path ? path : u"");
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return key;
}

bool MemoryWrite(const char16_t* path, uint32_t size, const void* data) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    Files()[Key(path)] = std::vector<uint8_t>(bytes, bytes + size);
    return true;
}

bool MemoryGetInfo(const char16_t* path, uint64_t* size, bool* present) {
    auto it = Files().find(Key(path));
    if (it == Files().end())
        return false;
    *size = it->second.size();
    *present = true;
    return true;
}

void MemoryLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetAudio(), destination, offset, length, notify);
    // One reference is for this function and a second for the caller if it wants the handle, so
    // each side releases its own.
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    // The function's own reference moves to the held list, and neither Begin nor Complete is
    // called; the destructor of MemoryAssets drops it.
    if (Held().count(Key(path))) {
        HeldLoads().push_back(load);
        return;
    }
    load->Begin();
    auto it = Files().find(Key(path));
    // The copy is all or nothing: asking 256 bytes of a 255-byte file leaves the destination
    // untouched, and the load completes either way.
    if (it != Files().end() && offset + length <= it->second.size())
        memcpy(destination, it->second.data() + offset, length);
    load->Complete();
    load->Release();
}

}  // namespace

std::vector<uint8_t> WriteSoundFile(const std::vector<uint8_t>& audio, uint8_t format, uint32_t crc, float length) {
    WaveformData w{};
    w.length = length;
    // Stored as given, not computed, so a test can pair changed bytes with the sum of the intact
    // ones.
    w.crc = crc;
    w.format = format;
    w.numChannels = 2;
    w.numSamples = static_cast<uint32_t>(length * 48000.0f);
    w.audioData = {static_cast<uint32_t>(audio.size()), const_cast<uint8_t*>(audio.data())};
    static const uint8_t other[] = {'o', 't', 'h', 'e', 'r'};
    w.otherData = {sizeof(other), const_cast<uint8_t*>(other)};
    IPackFile* pack = PackFileCreateEmpty(AU_FILE_TYPE_SOUND);
    pack->WriteChunk(AU_CHUNK_SOUND, AU_SOUND_VERSION, AU_SCHEMA_SOUND, &w);
    return Finish(pack);
}

std::vector<uint8_t> WriteSoundFileV0(const std::vector<uint8_t>& audio, uint8_t format) {
    WaveformDataV0 w{};
    w.dataCount = static_cast<uint32_t>(audio.size());
    w.data = const_cast<uint8_t*>(audio.data());
    w.length = 1.0f;
    w.numChannels = 2;
    w.numSamples = 48000;
    w.waveformDataType = format;
    IPackFile* pack = PackFileCreateEmpty(AU_FILE_TYPE_SOUND);
    pack->WriteChunk(AU_CHUNK_SOUND, 0, AU_SCHEMA_SOUND_V0, &w);
    return Finish(pack);
}

std::vector<uint8_t> WriteBank(const std::vector<BankLine>& lines) {
    std::vector<TsndFileData> entries(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        entries[i] = TsndFileData{};
        entries[i].voiceId = lines[i].voiceId;
        entries[i].flags = lines[i].flags;
        entries[i].length = lines[i].length;
        entries[i].audioData = {static_cast<uint32_t>(lines[i].soundFile.size()),
                                const_cast<uint8_t*>(lines[i].soundFile.data())};
    }
    BankFileData bank{};
    bank.tsndFile = {static_cast<uint32_t>(entries.size()), entries.data()};
    IPackFile* pack = PackFileCreateEmpty(AU_FILE_TYPE_BANK);
    pack->WriteChunk(AU_CHUNK_BANK, AU_BANK_VERSION, AU_SCHEMA_BANK, &bank);
    return Finish(pack);
}

std::vector<uint8_t> WriteBankIndex(const std::vector<std::vector<std::u16string>>& rows) {
    // Sized up front and filled row by row: a row's data pointer is taken after its last
    // push_back, because growth would move the elements.
    std::vector<std::vector<BankFileNameData>> names(rows.size());
    std::vector<BankLanguageData> languages(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const std::u16string& name : rows[r])
            names[r].push_back(BankFileNameData{name.c_str()});
        languages[r].bankFileName = {static_cast<uint32_t>(names[r].size()), names[r].data()};
    }
    BankIndexData index{{static_cast<uint32_t>(languages.size()), languages.data()}};
    IPackFile* pack = PackFileCreateEmpty(AU_CHUNK_BANK_INDEX);
    pack->WriteChunk(AU_CHUNK_BANK_INDEX, AU_BANK_INDEX_VERSION, AU_SCHEMA_BANK_INDEX, &index);
    return Finish(pack);
}

std::vector<uint8_t> WriteSettings(const AudioSettingsData& settings) {
    IPackFile* pack = PackFileCreateEmpty(AU_CHUNK_SETTINGS);
    pack->WriteChunk(AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SETTINGS, &settings);
    return Finish(pack);
}

std::vector<uint8_t> WriteScript(const ScriptFileData& script) {
    IPackFile* pack = PackFileCreateEmpty(AU_CHUNK_SETTINGS);
    // Same chunk id and version as WriteSettings; the schema alone differs.
    pack->WriteChunk(AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, AU_SCHEMA_SCRIPT, &script);
    return Finish(pack);
}

MemoryAssets::MemoryAssets() {
    Files().clear();
    AssetClearBackend();
    AssetSetBackend(MemoryGetInfo, MemoryLoad, MemoryWrite, nullptr, nullptr);
}

MemoryAssets::~MemoryAssets() {
    // The back end goes first so that no request can reach the store while it is emptied. Held
    // loads are released without being completed.
    AssetClearBackend();
    Files().clear();
    Held().clear();
    for (CLoadHandle* load : HeldLoads())
        load->Release();
    HeldLoads().clear();
}

void MemoryAssets::Hold(const std::u16string& path) { Held()[Key(path.c_str())] = true; }

void MemoryAssets::Put(const std::u16string& path, std::vector<uint8_t> bytes) {
    Files()[Key(path.c_str())] = std::move(bytes);
}

const std::vector<uint8_t>* MemoryAssets::Get(const std::u16string& path) const {
    auto it = Files().find(Key(path.c_str()));
    // Points into the shared store: a later Put on the path changes what it shows, and the
    // destructor ends it.
    return it == Files().end() ? nullptr : &it->second;
}

}  // namespace AuTest
