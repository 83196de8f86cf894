#pragma once
// A main archive "Vl2.dat" and a local archive "Local.dat" built through the
// archive writer in a temporary folder, wrapped as asynchronous archives and
// routed through the asset data table and the local table, with the asset
// layer started (serial loader, CPU worker) and a small back end that serves
// archive paths the way the client's does: look the base id up, load it
// from the archive that knows it.

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Asset.h"
#include "Services/Asset/MultiArchive/AssetData.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Services/SerialLoader/SerialWorker.h"
#include "tests/Support/TestPlatform.h"

constexpr uint32_t ASSET_TEST_PROGRAM = 111;
constexpr uint32_t ASSET_TEST_MAX_LOCAL = 4095;

// The back end of the tests: archive paths only.
inline bool AssetTestGetInfo(const char16_t* path, uint64_t* size, bool* present) {
    const uint32_t baseId = FileConvertPathToId(path, nullptr);
    *size = 0;
    *present = false;
    if (!baseId)
        return false;
    uint32_t fileId, flags, bytes;
    CArchiveAsync* archive = MultiArchiveGetInfo(baseId, &fileId, &flags, &bytes, present);
    *size = bytes;
    return archive != nullptr;
}

inline void AssetTestLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination,
                          ILoadNotify* notify, CLoadHandle** handleOut, unsigned priority,
                          FileDataCallback decodeFunc, void* decodeParam) {
    unsigned stream = 0;
    const uint32_t baseId = FileConvertPathToId(path, &stream);
    CLoadHandle* handle = MemNew<CLoadHandle>(MemCategoryGetAssetService(), destination, offset, length, notify);
    handle->AddRef();
    if (handleOut) {
        handle->AddRef();
        *handleOut = handle;
    }
    MultiArchiveLoad(baseId, stream, handle, priority, decodeFunc, decodeParam);
    handle->Release();
}

inline bool AssetTestWrite(const char16_t* path, uint32_t size, const void* data) {
    const uint32_t baseId = FileConvertPathToId(path, nullptr);
    return baseId && MultiArchiveWrite(baseId, baseId, size, data);
}

inline bool AssetTestDelete(const char16_t* path) {
    const uint32_t baseId = FileConvertPathToId(path, nullptr);
    return baseId && MultiArchiveDelete(baseId);
}

inline std::u16string AssetTestPath(uint32_t id, unsigned stream = 0) {
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(id, stream, path);
    return path;
}

// The content of a test file: its size and bytes follow from its id; every
// third file compresses well, the others are random.
inline std::vector<uint8_t> AssetTestContent(uint32_t id) {
    const size_t size = 50 + (id * 7919u) % (id % 5 == 0 ? 150000u : 9000u);
    std::vector<uint8_t> out(size);
    uint32_t state = id * 2654435761u + 1;
    static const char words[] = "pack chunk schema archive stream priority serial loader ";
    for (size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = id % 3 == 0 ? static_cast<uint8_t>(words[(i + id) % (sizeof(words) - 1)])
                             : static_cast<uint8_t>(state >> 24);
    }
    return out;
}

class AssetTestArchives : public TestPlatformFixture {
protected:
    // Main archive ids (versioned, described by the asset data table) and
    // local ids (local files up to 4095, and unknown files above it).
    static constexpr uint32_t MAIN_FIRST = 20001;
    static constexpr uint32_t LOCAL_FIRST = 100;
    static constexpr uint32_t LOCAL_UNKNOWN_FIRST = 9001;

    void SetUp() override {
        TestPlatformFixture::SetUp();
        char16_t folder[512];
        StrConvertUtf8ToWide(folder, m_root.c_str(), 512);
        EnvGetUserDataFolder(512, m_savedUserData);
        ASSERT_EQ(EnvSetUserDataFolder(folder), 0);
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        AssetInitialize();
        AssetClearBackend();
        AssetSetBackend(AssetTestGetInfo, AssetTestLoad, AssetTestWrite, AssetTestDelete, nullptr);
    }

    void TearDown() override {
        Drain();
        MultiArchiveShutdown();
        AssetDataClear();
        AssetClearBackend();
        AssetShutdown();
        for (IFileSystem* fs : {m_mainFs, m_localFs})
            if (fs)
                fs->Release();
        m_mainFs = m_localFs = nullptr;
        if (JmGetThreadCount())
            JmShutdown();
        EnvSetUserDataFolder(m_savedUserData);
        TestPlatformFixture::TearDown();
    }

    // Waits until the serial loader has run everything queued, including
    // what queued operations queue in turn.
    static void Drain() {
        if (!SerialLoaderGet()->IsInitialized())
            return;
        for (int round = 0; round < 4; ++round) {
            std::promise<void> ran;
            SerialWorkItem item;
            item.func = [](void* promise) { static_cast<std::promise<void>*>(promise)->set_value(); };
            item.param = &ran;
            SerialLoaderGet()->Add(&item, SERIAL_WORK_LISTS - 1);
            ran.get_future().wait();
        }
    }

    std::u16string Wide(const std::string& text) const {
        std::u16string out(text.size() + 1, u'\0');
        out.resize(StrConvertUtf8ToWide(out.data(), text.c_str(), static_cast<unsigned>(out.size())));
        return out;
    }

    IFileSystem* OpenArchive(const std::string& name) {
        unsigned error = 99;
        IFileSystem* fs = FileArchiveOpen(Wide(m_root + "/" + name).c_str(), ASSET_TEST_PROGRAM,
                                          FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr, nullptr,
                                          1);
        EXPECT_NE(fs, nullptr) << "error " << error;
        return fs;
    }

    // Builds both archives with the given numbers of files, then routes them.
    void Build(uint32_t mainFiles, uint32_t localFiles, uint32_t unknownFiles = 0) {
        m_mainFs = OpenArchive("Vl2.dat");
        m_localFs = OpenArchive("Local.dat");
        for (uint32_t i = 0; i < mainFiles; ++i)
            Store(m_mainFs, MAIN_FIRST + i);
        for (uint32_t i = 0; i < localFiles; ++i)
            Store(m_localFs, LOCAL_FIRST + i);
        for (uint32_t i = 0; i < unknownFiles; ++i)
            Store(m_localFs, LOCAL_UNKNOWN_FIRST + i);
        m_mainFs->Flush();
        m_localFs->Flush();
        for (uint32_t i = 0; i < mainFiles; ++i) {
            const uint32_t id = MAIN_FIRST + i;
            AssetDataAdd(id, id, 0, static_cast<uint32_t>(m_content[id].size()));
            AssetDataSetCached(id, true);
        }
        m_main = ArchiveAsyncCreate(m_mainFs);
        MultiArchiveSetMainArchive(m_main);
        m_main->Release();
        m_local = ArchiveAsyncCreate(m_localFs);
        ASSERT_TRUE(MultiArchiveLocalOpen(m_local, ASSET_TEST_MAX_LOCAL));
        m_local->Release();
    }

    // Content a test put in m_content before Build is kept.
    void Store(IFileSystem* fs, uint32_t id) {
        if (!m_content.count(id))
            m_content[id] = AssetTestContent(id);
        const std::vector<uint8_t>& content = m_content[id];
        fs->Write(id, 0, static_cast<uint32_t>(content.size()), content.data(), 0, nullptr, nullptr);
    }

    std::map<uint32_t, std::vector<uint8_t>> m_content;
    IFileSystem* m_mainFs = nullptr;
    IFileSystem* m_localFs = nullptr;
    CArchiveAsync* m_main = nullptr;   // held by the routing
    CArchiveAsync* m_local = nullptr;  // held by the routing
    char16_t m_savedUserData[512];
};
