/*
 * Builds a sample model image in memory and opens such images again for inspection. ModelTestImage
 * lets the caller edit the content before it is written at the chosen bitness. CModelTestRead
 * opens the bytes as a pack, runs the chunk filters and then locks eight chunks at their current
 * versions. Those record pointers may be used only while the reader lives, because its destructor
 * unlocks the chunks and releases the pack.
 */
#pragma once
// Model files for the tests, made by the project's writer: the sample box,
// optionally changed before it is written, and the fetched records of an
// image.

#include <functional>
#include <vector>

#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Token/Token.h"

inline uint64_t ModelTestToken(const char* name) { return Token64(name).Bits(); }

inline std::vector<uint8_t> ModelTestImage(unsigned bitness = PACK_BITNESS_32,
                                           const std::function<void(CModelFileBuilder&, ModelFileContent&)>& change = {}) {
    CModelFileBuilder builder(bitness);
    ModelFileContent content;
    ModelSampleBuild(&builder, &content);
    // An empty std::function throws when called, so the default argument has to be tested for.
    if (change)
        change(builder, content);
    TArray<uint8_t> bytes;
    ModelFileWrite(content, bitness, &bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The chunk records of an opened image, locked while it lives.
class CModelTestRead {
public:
    explicit CModelTestRead(const std::vector<uint8_t>& image) {
        m_pack = PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data());
        if (!m_pack || !ModelFileApplyChunkFilters(m_pack))
            return;
        chunks.modl = Lock<ModelFileDataV65>(MODEL_CHUNK_MODL, MODEL_VERSION_MODL);
        chunks.anim = Lock<ModelFileAnimationV25>(MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM);
        chunks.coll = Lock<ModelFileCollisionV10>(MODEL_CHUNK_COLL, MODEL_VERSION_COLL);
        chunks.prps = Lock<ModelFileProperties>(MODEL_CHUNK_PRPS, MODEL_VERSION_PRPS);
        chunks.skel = Lock<ModelFileSkeletonV1>(MODEL_CHUNK_SKEL, MODEL_VERSION_SKEL);
        chunks.tool = Lock<ModelFileToolV16>(MODEL_CHUNK_TOOL, MODEL_VERSION_TOOL);
        chunks.geom = Lock<ModelFileGeometryV1>(MODEL_CHUNK_GEOM, MODEL_VERSION_GEOM);
        chunks.expa = Lock<ModelFileExpansionV3>(MODEL_CHUNK_EXPA, MODEL_VERSION_EXPA);
    }
    ~CModelTestRead() {
        // If the pack did not open, m_locked is empty and the null pointer is not touched here.
        for (uint32_t code : m_locked)
            m_pack->UnlockChunk(code);
        if (m_pack)
            m_pack->Release();
    }
    // A copy would unlock the same chunks and release the same pack a second time.
    CModelTestRead(const CModelTestRead&) = delete;
    CModelTestRead& operator=(const CModelTestRead&) = delete;

    bool Ok() const { return m_pack != nullptr; }
    // Dereferences the pack, so Ok must hold first.
    unsigned KitPointerSize() const { return m_pack->Is64Bit() ? 8 : 4; }

    ModelFileChunks chunks;

private:
    template <class T>
    T* Lock(uint32_t code, unsigned version) {
        uint32_t size = 0;
        void* data = m_pack->LockChunk(code, version, &size);
        // Only locks that gave data are noted, which keeps each unlock paired with a lock.
        if (data)
            m_locked.push_back(code);
        return static_cast<T*>(data);
    }

    IPackFile* m_pack = nullptr;
    std::vector<uint32_t> m_locked;
};
