#pragma once
// Cube images for the cube-map tests and tools: DDS cube files of 32-bit
// ARGB texels made with the image library's writer, and a small asset back
// end that serves named files from memory, at once or when told.

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileArchive.h"
#include "Services/LoadHandle/LoadHandle.h"

namespace cubetest {

// The texel of (face, level, index) of a test cube.
using TexelFn = std::function<uint32_t(unsigned face, unsigned level, uint32_t index)>;

// A DDS cube: the 2D file of face 0 marked as a cube of all six faces, then
// the levels of faces 1 to 5. Empty when the writer refuses the image.
inline std::vector<uint8_t> CubeDds(uint32_t side, unsigned levels, const TexelFn& texel, uint32_t height = 0) {
    const uint32_t h = height ? height : side;
    std::vector<uint8_t> file;
    for (unsigned face = 0; face < 6; ++face) {
        ImgBits bits = ImgMemAlloc(GR_FORMAT_ARGB_8888, {side, h}, levels, MemCategoryGetMapTex());
        for (unsigned level = 0; level < levels; ++level) {
            const uint32_t w = side >> level ? side >> level : 1, hh = h >> level ? h >> level : 1;
            auto* texels = reinterpret_cast<uint32_t*>(bits[level]);
            for (uint32_t i = 0; i < w * hh; ++i)
                texels[i] = texel(face, level, i);
        }
        TArray<uint8_t> out;
        const bool ok = ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, side, h, levels, &out, TARGET_PLATFORM_WIN32, 0);
        ImgMemFree(bits);
        if (!ok)
            return {};
        file.insert(file.end(), out.begin() + (face ? 128 : 0), out.end());
    }
    const uint32_t caps2 = 0x200 | 0xFC00;  // a cube with every face
    std::memcpy(&file[112], &caps2, 4);
    return file;
}

// A cube whose every texel of a face is one colour.
inline std::vector<uint8_t> SolidCubeDds(uint32_t side, unsigned levels, const uint32_t colours[6]) {
    return CubeDds(side, levels, [colours](unsigned face, unsigned, uint32_t) { return colours[face]; });
}

inline std::vector<uint8_t> SolidCubeDds(uint32_t side, unsigned levels, uint32_t colour) {
    const uint32_t colours[6] = {colour, colour, colour, colour, colour, colour};
    return SolidCubeDds(side, levels, colours);
}

// The asset back end: files by name, served whole when a load starts or,
// with deferred loads, when Finish is called.
class CMemoryAssets {
public:
    CMemoryAssets() {
        s_self = this;
        AssetClearBackend();
        AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
    }
    ~CMemoryAssets() {
        Finish();
        AssetClearBackend();
        s_self = nullptr;
    }
    CMemoryAssets(const CMemoryAssets&) = delete;
    CMemoryAssets& operator=(const CMemoryAssets&) = delete;

    void Add(const std::u16string& name, std::vector<uint8_t> bytes) { m_files[name] = std::move(bytes); }
    void SetDeferred(bool deferred) { m_deferred = deferred; }
    // Completes every load waiting.
    void Finish() {
        std::vector<Pending> pending;
        pending.swap(m_pending);
        for (Pending& load : pending)
            Serve(load);
    }
    unsigned Loads() const { return m_loads; }
    unsigned Waiting() const { return static_cast<unsigned>(m_pending.size()); }

private:
    struct Pending {
        CLoadHandle* handle;
        std::u16string name;
        FileDataCallback decode = nullptr;
        void* decodeParam = nullptr;
    };

    static bool Info(const char16_t* path, uint64_t* size, bool* present) {
        const auto it = s_self->m_files.find(path);
        if (it == s_self->m_files.end())
            return false;
        *size = it->second.size();
        *present = true;
        return true;
    }
    static void Load(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                     CLoadHandle** handle, unsigned, FileDataCallback decode, void* decodeParam) {
        auto* load = MemNew<CLoadHandle>(MemCategoryGetMapTex(), destination, offset, length, notify);
        load->AddRef();
        if (handle) {
            load->AddRef();
            *handle = load;
        }
        ++s_self->m_loads;
        if (s_self->m_deferred) {
            s_self->m_pending.push_back({load, path, decode, decodeParam});
            return;
        }
        Pending now = {load, path, decode, decodeParam};
        s_self->Serve(now);
    }
    void Serve(Pending& load) {
        if (load.handle->Begin()) {
            const std::vector<uint8_t>& bytes = m_files[load.name];
            // A decoded load gets the whole file in one piece.
            if (load.decode) {
                const auto size = static_cast<uint32_t>(bytes.size());
                load.decode(bytes.data(), size, 0, size, FILE_DATA_FIRST | FILE_DATA_LAST, load.decodeParam);
                load.handle->Complete();
                load.handle->Release();
                return;
            }
            std::memcpy(load.handle->GetDestination(), bytes.data(),
                        bytes.size() < load.handle->GetLength() ? bytes.size() : load.handle->GetLength());
            load.handle->Complete();
        }
        load.handle->Release();
    }

    static inline CMemoryAssets* s_self = nullptr;
    std::map<std::u16string, std::vector<uint8_t>> m_files;
    std::vector<Pending> m_pending;
    bool m_deferred = false;
    unsigned m_loads = 0;
};

}  // namespace cubetest
