/*
 * Loads one audio script image, either from a file in the background or from memory at once, and
 * keeps it as a locked pack-file chunk. LoadFromFile allocates m_buffer and starts a read into it;
 * Poll must then be called until that read is idle, when it hands the buffer to Parse.
 * LoadFromBuffer copies the caller's bytes and goes to Parse directly. From the call on, the image
 * belongs to Parse, which either passes it to m_pack or has it freed.
 */
#include "Engine/Audio/AuScriptData.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Audio/AuObjectPool.h"
#include "Engine/Audio/AuSchemas.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Services/Asset/Asset.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Services/Packfile/Packfile.h"

namespace Audio {

namespace {

constinit TAuObjectPool<CScriptData, 64> s_scriptDataPool;
constexpr uint8_t SCRIPT_MEM_TAG = 4;

}  // namespace

CScriptData* CScriptData::Create() {
    AU_ASSERT_AUDIO_THREAD();
    return s_scriptDataPool.New();
}

unsigned CScriptData::GetLiveCount() { return s_scriptDataPool.InUse(); }

CScriptData::~CScriptData() {
    if (m_pack) {
        // Parse leaves the chunk locked for as long as m_data points into it, so the unlock has to
        // come before the pack is released.
        if (m_data)
            m_pack->UnlockChunk(AU_CHUNK_SETTINGS);
        m_pack->Release();
    }
    if (m_scriptAsset) {
        // A read in flight would still write into m_buffer, which is freed below.
        ASSERTMSG(m_scriptAsset->IsIdle(), "m_scriptAsset->IsIdle()");
        m_scriptAsset->Release();
    }
    if (m_buffer)
        MEM_FREE(m_buffer);
}

void CScriptData::Destroy() {
    AU_ASSERT_AUDIO_THREAD();
    s_scriptDataPool.Delete(this);
}

bool CScriptData::IsReleasable() { return !m_scriptAsset || m_scriptAsset->IsIdle(); }

void CScriptData::Abandon() {
    if (m_scriptAsset && !m_scriptAsset->Cancel())
        m_scriptAsset->CancelOrWait(false);
}

void CScriptData::GetName(char16_t* out, unsigned chars) const { StrPrintf(out, chars, u"Script Data, %s", m_fileName); }

bool CScriptData::LoadFromFile(const char16_t* fileName, bool highPriority) {
    AU_ASSERT_AUDIO_THREAD();
    // The key and the name are set before the checks, so an object whose load fails still carries
    // them.
    SetKey(AU_CACHE_KIND_SCRIPT, fileName ? fileName : u"", TOKEN64_INVALID, 0);
    StrCopy(m_fileName, fileName ? fileName : u"", AU_CACHE_NAME_CHARS);
    uint64_t size = 0;
    if (!fileName || !AssetGetInfo(fileName, &size, nullptr) || size == 0 || size > 0x7FFFFFFF)
        return false;
    m_buffer = MEM_ALLOC(static_cast<size_t>(size), MemCategoryGetAudio());
    if (!m_buffer)
        return false;
    m_size = static_cast<uint32_t>(size);
    AssetLoad(fileName, m_size, m_buffer, nullptr, &m_scriptAsset, highPriority ? LOAD_PRIORITY_HIGH : LOAD_PRIORITY_NORMAL,
              nullptr, nullptr);
    return true;
}

bool CScriptData::Poll() {
    AU_ASSERT_AUDIO_THREAD();
    if (m_data)
        return true;
    if (!m_scriptAsset || !m_scriptAsset->IsIdle())
        return false;
    void* image = m_buffer;
    // The block leaves m_buffer before Parse takes it; otherwise the destructor would free it a
    // second time.
    m_buffer = nullptr;
    const bool read = m_scriptAsset->IsReady();
    m_scriptAsset->Release();
    m_scriptAsset = nullptr;
    if (!read) {
        MEM_FREE(image);
        m_size = 0;
        m_failed = true;
        return false;
    }
    m_failed = !Parse(image, m_size);
    return !m_failed;
}

bool CScriptData::LoadFromBuffer(const void* bytes, uint32_t size) {
    AU_ASSERT_AUDIO_THREAD();
    if (!bytes || !size)
        return false;
    void* image = MEM_ALLOC(size, MemCategoryGetAudio());
    if (!image)
        return false;
    memcpy(image, bytes, size);
    m_failed = !Parse(image, size);
    return !m_failed;
}

bool CScriptData::Parse(void* image, uint32_t size) {
    // The type is tested while the image is still a plain block, which is why this failure path
    // frees it by hand and the later ones do not.
    if (!image || !size || PackFileGetType(size, image) != AU_CHUNK_SETTINGS) {
        if (image)
            MEM_FREE(image);
        m_size = 0;
        return false;
    }
    // The pack file takes the block, and frees it itself when it fails.
    m_pack = PackFileCreateEx(PACKFILE_CREATE_TRANSFER_OWNERSHIP, size, image, SCRIPT_MEM_TAG, MemCategoryGetAudio());
    if (!m_pack) {
        m_size = 0;
        return false;
    }
    uint32_t bytes = 0;
    const ScriptFileData* data = nullptr;
    if (AuRegisterScriptVersions(m_pack))
        data = static_cast<const ScriptFileData*>(m_pack->LockChunk(AU_CHUNK_SETTINGS, AU_SETTINGS_VERSION, &bytes));
    // A chunk shorter than the record would let readers of m_data run past its end.
    if (!data || bytes < sizeof(ScriptFileData)) {
        if (data)
            m_pack->UnlockChunk(AU_CHUNK_SETTINGS);
        m_pack->Release();
        m_pack = nullptr;
        m_size = 0;
        AU_LOG("Audio script %S is damaged or of an unknown version", m_fileName);
        return false;
    }
    m_data = data;
    m_size = size;
    return true;
}

}  // namespace Audio
