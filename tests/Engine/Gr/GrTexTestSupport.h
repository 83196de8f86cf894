#pragma once
// 2D textures on the null device: the texture modules started for each
// test, image files made with the image library's own writers, and an asset
// back end that serves files from memory in small chunks, at once or when
// the test releases them.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

// Files served by path; loads at a priority other than immediate wait while
// `hold` is set.
class CTexAssets {
public:
    static inline std::map<std::u16string, std::vector<uint8_t>> s_files;
    static inline bool s_hold = false;
    static inline uint32_t s_chunk = 64;
    static inline unsigned s_started = 0;
    struct Held {
        CLoadHandle* load;
        std::u16string path;
        FileDataCallback decode;
        void* param;
    };
    static inline std::vector<Held> s_held;

    static void Install() {
        s_files.clear();
        s_held.clear();
        s_hold = false;
        s_chunk = 64;
        s_started = 0;
        AssetClearBackend();
        AssetSetBackend(&Info, &Load, nullptr, nullptr, nullptr);
    }
    static void Uninstall() {
        ReleaseAll();
        AssetClearBackend();
        s_files.clear();
    }
    // Delivers the oldest held load; false when none waits.
    static bool DeliverOne() {
        if (s_held.empty())
            return false;
        Held held = s_held.front();
        s_held.erase(s_held.begin());
        Deliver(held);
        return true;
    }
    static void DeliverAll() {
        while (DeliverOne()) {
        }
    }
    static void ReleaseAll() {
        for (Held& held : s_held)
            held.load->Release();
        s_held.clear();
    }

private:
    static bool Info(const char16_t* path, uint64_t* size, bool* present) {
        const auto found = s_files.find(path);
        if (found == s_files.end())
            return false;
        if (size)
            *size = found->second.size();
        if (present)
            *present = false;
        return true;
    }
    static void Load(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                     CLoadHandle** handle, unsigned priority, FileDataCallback decode, void* param) {
        CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetGrTexture(), destination, offset, length, notify);
        load->AddRef();
        if (handle) {
            load->AddRef();
            *handle = load;
        }
        ++s_started;
        Held held{load, path, decode, param};
        if (s_hold && priority != LOAD_PRIORITY_IMMEDIATE) {
            s_held.push_back(held);
            return;
        }
        Deliver(held);
    }
    static void Deliver(Held& held) {
        if (!held.load->Begin()) {
            held.load->Release();
            return;
        }
        const std::vector<uint8_t>& bytes = s_files[held.path];
        const uint32_t total = static_cast<uint32_t>(bytes.size());
        if (!held.decode) {
            // A range of the file (a video's reads), or the whole.
            const uint32_t offset = held.load->GetOffset() < total ? held.load->GetOffset() : total;
            const uint32_t left = total - offset;
            std::memcpy(held.load->GetDestination(), bytes.data() + offset,
                        held.load->GetLength() < left ? held.load->GetLength() : left);
            held.load->Complete();
            held.load->Release();
            return;
        }
        for (uint32_t at = 0; at < total;) {
            const uint32_t n = total - at < s_chunk ? total - at : s_chunk;
            unsigned mode = (at == 0 ? FILE_DATA_FIRST : 0) | (at + n == total ? FILE_DATA_LAST : 0);
            if (held.decode(bytes.data() + at, n, at, total, mode, held.param) != 0)
                break;
            at += n;
        }
        held.load->Complete();
        held.load->Release();
    }
};

// Whether a captured line contains the text.
inline bool GrTestLogged(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// An image whose texels name their position: ARGB 8888, every level.
inline ImgBits GrTestImage(Coord2u dims, unsigned levels, uint32_t format = GR_FORMAT_ARGB_8888) {
    ImgBits bits = ImgMemAllocEx(format, dims, levels, MemCategoryGetGrImg(), 1, true);
    if (format == GR_FORMAT_ARGB_8888) {
        for (unsigned level = 0; level < ImgMemCountLevels(bits); ++level) {
            const uint32_t w = dims.x >> level ? dims.x >> level : 1;
            const uint32_t h = dims.y >> level ? dims.y >> level : 1;
            uint32_t* texels = reinterpret_cast<uint32_t*>(bits[level]);
            for (uint32_t i = 0; i < w * h; ++i)
                texels[i] = 0xFF000000u | level << 16 | i;
        }
    }
    return bits;
}

// A DDS file of an ARGB 8888 image with the given levels (0: all).
inline std::vector<uint8_t> GrTestDds(Coord2u dims, unsigned levels, uint32_t flags = 0) {
    ImgBits bits = GrTestImage(dims, levels);
    TArray<uint8_t> out;
    const bool ok = ImgDdsWrite(bits, GR_FORMAT_ARGB_8888, dims.x, dims.y, ImgMemCountLevels(bits), &out,
                                TARGET_PLATFORM_WIN32, flags);
    ImgMemFree(bits);
    EXPECT_TRUE(ok);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// A TTEX file of the same image.
inline std::vector<uint8_t> GrTestTtex(Coord2u dims, unsigned levels) {
    ImgBits bits = GrTestImage(dims, levels);
    TArray<uint8_t> out;
    const bool ok = ImgTtexWrite(bits, GR_FORMAT_ARGB_8888, dims.x, dims.y, ImgMemCountLevels(bits), &out,
                                 TARGET_PLATFORM_WIN32, 0);
    ImgMemFree(bits);
    EXPECT_TRUE(ok);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// A DDS cube (six faces) or volume (depth slices) of one ARGB 8888 level:
// the 2D file's header marked with the kind, then every face or slice.
inline std::vector<uint8_t> GrTestDdsKind(Coord2u dims, bool cube, uint32_t depth = 1) {
    std::vector<uint8_t> file = GrTestDds(dims, 1);
    const size_t faceBytes = file.size() - 128;
    const std::vector<uint8_t> face(file.end() - static_cast<long>(faceBytes), file.end());
    const unsigned copies = cube ? 6 : depth;
    for (unsigned i = 1; i < copies; ++i)
        file.insert(file.end(), face.begin(), face.end());
    auto put = [&file](size_t at, uint32_t value) { std::memcpy(&file[at], &value, 4); };
    uint32_t flags = 0;
    std::memcpy(&flags, &file[8], 4);
    if (cube) {
        put(112, 0x200 | 0xFC00);
    } else {
        put(8, flags | 0x800000);  // DDSD_DEPTH
        put(24, depth);
        put(112, 0x200000);
    }
    return file;
}

// The path that encodes an archive file id.
inline std::u16string GrTestIdPath(uint32_t id) {
    char16_t path[FILE_ID_PATH_CHARS] = {};
    FileConvertIdToPath(id, 0, path);
    return path;
}

class GrTexTest : public GrDeviceTest {
protected:
    void SetUp() override {
        // The platform's pools come up for the process, not for one test:
        // image files are saved and read through them.
        TestPlatformStartup();
        PlatformInit();
        GrDeviceTest::SetUp();
        JobManagerStartup();
        ASSERT_TRUE(Create());
        CTexAssets::Install();
        GrTex2dInit();
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
    }
    void TearDown() override {
        for (GrTexture* handle : m_handles)
            handle->Release();
        m_handles.clear();
        CTexAssets::DeliverAll();
        GrTex2dShutdown();
        CTexAssets::Uninstall();
        GrTex2dSetQuality(0);
        GrTex2dSetLoadBufferLimit(32);
        GrTex2dSetRemapFunc(nullptr);
        EXPECT_EQ(GrTex2dGetCount(), 0u);
        GrDeviceSetAccess(GR_ACCESS_PREPARE);
        GrDeviceTest::TearDown();
    }
    GrTexture* Keep(GrTexture* handle) {
        if (handle)
            m_handles.push_back(handle);
        return handle;
    }
    GrTexture* FromFile(const std::u16string& name, uint32_t flags = 0, unsigned priority = LOAD_PRIORITY_NORMAL) {
        return Keep(GrTex2dCreateFromFile(name.c_str(), flags, MemCategoryGetGrTexture(), 1, priority));
    }
    static CIGrTexture2dData* Data(GrTexture* handle) { return GrTex2dData(handle); }
    static Coord2u Dims(GrTexture* handle) { return Data(handle)->m_dataDims; }
    // Runs the per-frame advance until nothing is pending (bounded).
    static void Settle() {
        for (int i = 0; i < 16 && (GrTex2dGetPendingLoadCount() || GrTex2dGetOpTargetCount()); ++i) {
            CTexAssets::DeliverAll();
            GrTex2dAdvance();
        }
    }
    std::vector<GrTexture*> m_handles;
};
