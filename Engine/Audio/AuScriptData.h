#pragma once
// Audio script files: the sound designers' description of one sound-making
// thing (metasounds, handler programs, trigger keys, subscripts, initial
// properties and start-up actions), a pack file of type 'TMSP' with one chunk
// 'TMSP' at version 29. The records below are that chunk in the pack loader's
// widened layout (references are native pointers; file sizes noted).
//
// CScriptData is one loaded script file, shared by every script instance that
// plays it through the sound cache (kind 'cscr', keyed by the file name).
// Audio thread only.
//
// The handler, metaSound and triggerKey arrays are sorted by name taken as an
// unsigned 64-bit number; the lookups below are binary searches that also
// check what they found, so a file whose arrays are out of order only misses
// names, it never reads out of bounds.

#include <cstdint>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuMetaSoundData.h"
#include "Engine/Audio/AuSettingsData.h"

class IPackFile;
class CLoadHandle;
struct MemAccess;

constexpr uint32_t AU_CACHE_KIND_SCRIPT = AuFourCC('c', 's', 'c', 'r');

#pragma pack(push, 1)
// File 20 bytes. flags bit 0: run when the script starts.
struct HandlerData {
    Token64 name;
    uint32_t flags;
    AuCountedArray<uint8_t> byteCode;
};
static_assert(sizeof(HandlerData) == 24);

// File 21 bytes. type 0: a timed marker; otherwise a state marker.
struct TriggerMarkerData {
    Token64 cue;
    Token64 end;
    float time;
    uint8_t type;
};
static_assert(sizeof(TriggerMarkerData) == 21);

// File 16 bytes.
struct TriggerKeyData {
    Token64 name;
    AuCountedArray<TriggerMarkerData> triggerMarker;
};
static_assert(sizeof(TriggerKeyData) == 20);

// File 91 bytes.
struct ScriptFileData {
    Token64 musicCue;
    Token64 reverbOverride;
    Token64 snapshot;
    const AudioSettingsData* audioSettings;
    AuCountedArray<HandlerData> handler;
    AuCountedArray<MetaSoundData> metaSound;
    AuCountedArray<ScriptRefData> scriptRef;
    AuCountedArray<TriggerKeyData> triggerKey;
    AuCountedArray<PropertyData> property;
    uint32_t flags;
    uint32_t soundPoolCount;
    float fadeInTime;
    float soundPoolDelay;
    float volume;
    uint8_t musicCuePriority;
    uint8_t musicMutePriority;
    uint8_t soundPoolMode;
};
static_assert(sizeof(ScriptFileData) == 115);
#pragma pack(pop)

constexpr uint32_t AU_HANDLER_RUN_AT_START = 0x1;

// The index of the record named name in a name-sorted array, or -1.
template <class T>
int AuScriptFind(const AuCountedArray<T>& array, Token64 name) {
    int low = 0;
    int high = static_cast<int>(array.Count()) - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const uint64_t bits = Token64(array[static_cast<unsigned>(middle)].name).Bits();
        if (bits == name.Bits())
            return middle;
        if (bits < name.Bits())
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

namespace Audio {

class CScriptData final : public CCachedAudioObject {
public:
    // An empty object, or null when the pool cannot allocate.
    static CScriptData* Create();
    static unsigned GetLiveCount();

    // Starts reading the named file (priority high or normal); false when the
    // file is unknown or empty.
    bool LoadFromFile(const char16_t* fileName, bool highPriority);
    // True once the data is present; parses a read that has finished.
    bool Poll();
    // Copies and parses the caller's image.
    bool LoadFromBuffer(const void* bytes, uint32_t size);

    const ScriptFileData* GetData() const { return m_data; }
    bool IsLoaded() const { return m_data != nullptr; }
    // The read or the parse has ended without data: it never loads.
    bool HasFailed() const { return m_failed; }
    uint32_t GetSize() const { return m_size; }
    const char16_t* GetFileName() const { return m_fileName; }

    uint32_t GetMemorySize() const override { return m_size; }
    bool IsReleasable() override;
    void GetName(char16_t* out, unsigned chars) const override;
    void Abandon() override;

protected:
    void Destroy() override;

private:
    friend struct ::MemAccess;
    CScriptData() = default;
    ~CScriptData() override;
    // Takes the image (a MEM_ALLOC block): the pack file keeps it, or it is
    // freed on failure.
    bool Parse(void* image, uint32_t size);

    const ScriptFileData* m_data = nullptr;
    IPackFile* m_pack = nullptr;
    CLoadHandle* m_scriptAsset = nullptr;
    void* m_buffer = nullptr;
    uint32_t m_size = 0;
    bool m_failed = false;
    char16_t m_fileName[AU_CACHE_NAME_CHARS] = {};
};

}  // namespace Audio
