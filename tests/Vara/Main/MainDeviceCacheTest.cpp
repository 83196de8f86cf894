// The graphics device's cache kept in file 15 of a real local archive: what
// one run saves at shutdown, the next run's device makes before its first
// frame; missing, empty and damaged files leave the device as it was.

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Platform/Linux/Exe/ExeFileInt.h"

#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"
#include "Services/File3/File.h"
#include "Services/File3/FileArchive.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/Packfile.h"
#include "Vara/Main/MainDeviceCache.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestChild.h"

namespace {

constexpr uint32_t FVF_XYZ = 0x2;
// A file of the player's beside the cache (the preferences' id).
constexpr uint32_t OTHER_LOCAL_FILE = 16;

constinit std::atomic<uint32_t> s_killAt{0};
constinit std::atomic<uint32_t> s_writes{0};

int KillAtWrite(bool write, uint64_t, uint32_t) {
    if (write && s_writes.fetch_add(1, std::memory_order_seq_cst) + 1 == s_killAt.load(std::memory_order_seq_cst))
        raise(SIGKILL);
    return 0;
}

class MainDeviceCacheTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        FileStartup();
        if (!JmGetThreadCount()) {
            JmSetupData setup;
            JmGetDefaultSetup(&setup);
            setup.jobThreads = 1;
            JmStartup(&setup);
            m_jobsStarted = true;
        }
        Dx9ShaderStartup();
        OpenArchive();
    }
    void TearDown() override {
        MainDeviceCacheSetLocalArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        // The job threads this test started go with it: a later test of
        // the program starts its own.
        if (m_jobsStarted)
            JmShutdown();
        GrDeviceTest::TearDown();
    }
    bool m_jobsStarted = false;

    // Local.dat as a start opens it (in the folder given, else the test's).
    void OpenArchive(const std::string& folder = "") {
        MainDeviceCacheSetLocalArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        const std::string path = (folder.empty() ? m_root : folder) + "/Local.dat";
        const std::u16string wide(path.begin(), path.end());
        unsigned error = 0;
        m_archive = FileArchiveOpen(wide.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        MainDeviceCacheSetLocalArchive(m_archive, wide.c_str());
    }
    std::vector<uint8_t> ReadLocalFile(uint32_t fileId) {
        std::vector<uint8_t> out;
        uint32_t size = 0;
        if (!m_archive->GetFileSize(fileId, 0, &size) ||
            !m_archive->OpenForRead(fileId, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr))
            return out;
        const auto* data = static_cast<const uint8_t*>(m_archive->Lock(fileId, 0, &size));
        if (data) {
            out.assign(data, data + size);
            m_archive->Unlock(fileId, 0, data);
        }
        m_archive->Close(fileId, 0);
        return out;
    }

    void WriteFile15(const std::vector<uint8_t>& bytes) {
        m_archive->Write(MAIN_DEVICE_CACHE_LOCAL_FILE, 0, static_cast<uint32_t>(bytes.size()), bytes.data(), 0,
                         nullptr, nullptr);
        m_archive->Flush();
    }
    std::vector<uint8_t> ReadFile15() { return ReadLocalFile(MAIN_DEVICE_CACHE_LOCAL_FILE); }

    // An image of two generated shaders, as a run that drew them saves it.
    static std::vector<uint8_t> TwoShaderImage() {
        CDx9VertexShaderCache* cache = Dx9VertexShaderCacheCreate();
        const TArray<uint32_t>* map = nullptr;
        const uint32_t texGen[1] = {11 | 3 << 5};
        Dx9VertexShaderCacheFind(cache, Context()->device, &map, 0, FVF_XYZ, 0, nullptr, 20, 0, 0x300);
        Dx9VertexShaderCacheFind(cache, Context()->device, &map, 0, FVF_XYZ | 0x10, 1, texGen, 20, 0, 0x300);
        TArray<uint8_t> image;
        Dx9VertexShaderCacheSave(cache, &image);
        Dx9VertexShaderCacheDestroy(cache);
        return std::vector<uint8_t>(image.begin(), image.end());
    }

    IFileSystem* m_archive = nullptr;
};

TEST_F(MainDeviceCacheTest, WhatAShutdownSavesTheNextStartMakesBeforeItsFirstFrame) {
    ASSERT_TRUE(Create());
    const std::vector<uint8_t> image = TwoShaderImage();
    ASSERT_EQ(MainDeviceCacheKeys(image.data(), static_cast<uint32_t>(image.size())), 2u);
    WriteFile15(image);

    std::vector<std::string> lines;
    static std::vector<std::string>* s_lines;
    s_lines = &lines;
    auto line = [](const char* text) { s_lines->push_back(text); };
    Mark("first start");
    EXPECT_EQ(MainDeviceCacheLoad(line), 2u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Vl2: the device cache made 2 shaders before the first frame in ", 0), 0u) << lines[0];

    // The shutdown replaces the file with the device's cache.
    WriteFile15({1, 2, 3});
    EXPECT_EQ(MainDeviceCacheSave(line), 2u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("Vl2: the device cache of 2 shaders is saved (", 0), 0u) << lines[1];

    // The next start: the archive opened again, a new device.
    Destroy();
    OpenArchive();
    const std::vector<uint8_t> saved = ReadFile15();
    EXPECT_EQ(MainDeviceCacheKeys(saved.data(), static_cast<uint32_t>(saved.size())), 2u);
    ASSERT_TRUE(Create());
    Mark("second start");
    EXPECT_EQ(MainDeviceCacheLoad(nullptr), 2u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 2u);
}

// A reset empties the device's shader cache; the next frame's preparation
// hands the stored caches to it again, once.
TEST_F(MainDeviceCacheTest, AfterAResetTheStoredCacheIsMadeAgain) {
    ASSERT_TRUE(Create());
    WriteFile15(TwoShaderImage());
    EXPECT_EQ(MainDeviceCacheFollowResets(nullptr), 0u) << "nothing was loaded yet";
    EXPECT_EQ(MainDeviceCacheLoad(nullptr), 2u);
    EXPECT_EQ(MainDeviceCacheFollowResets(nullptr), 0u) << "no reset came";
    EXPECT_EQ(Dx9VertexShaderCacheCount(Context()->shaders->vertexShaders), 2u);

    GrDeviceReset();
    EXPECT_EQ(Dx9VertexShaderCacheCount(Context()->shaders->vertexShaders), 0u);
    std::vector<std::string> lines;
    static std::vector<std::string>* s_lines;
    s_lines = &lines;
    Mark("after the reset");
    EXPECT_EQ(MainDeviceCacheFollowResets([](const char* text) { s_lines->push_back(text); }), 2u);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 2u);
    EXPECT_EQ(Dx9VertexShaderCacheCount(Context()->shaders->vertexShaders), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Vl2: the device cache made 2 shaders again after the device's reset in ", 0), 0u)
        << lines[0];
    EXPECT_EQ(MainDeviceCacheFollowResets(nullptr), 0u) << "the same reset twice";

    // What the frames generated after the start shows at the save, not
    // what the loads made.
    const TArray<uint32_t>* map = nullptr;
    Dx9VertexShaderCacheFind(Context()->shaders->vertexShaders, Context()->device, &map, 1u << 3, FVF_XYZ | 0x10, 0,
                             nullptr, 20, 0, 0x300);
    lines.clear();
    EXPECT_EQ(MainDeviceCacheSave([](const char* text) { s_lines->push_back(text); }), 3u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("since the start the frames generated 1 vertex shaders"), std::string::npos) << lines[0];
}

TEST_F(MainDeviceCacheTest, MissingEmptyOrDamagedFilesLeaveTheDeviceWithoutShaders) {
    ASSERT_TRUE(Create());
    std::vector<uint8_t> damaged = TwoShaderImage();
    for (size_t i = 16; i < damaged.size(); i += 7)
        damaged[i] ^= 0x5A;
    std::vector<uint8_t> cut = TwoShaderImage();
    cut.resize(cut.size() - 9);
    std::vector<uint8_t> huge = TwoShaderImage();
    huge.resize(DX9_SHADER_CACHE_MAX_BYTES + 1);
    const struct {
        const char* what;
        bool write;
        std::vector<uint8_t> bytes;
        const char* said;  // the start of the line the player's log shows, or null
    } cases[] = {
        {"no file 15", false, {}, nullptr},
        {"an empty file 15", true, {}, nullptr},
        {"a file 15 of other bytes", true, {'n', 'o', 't', ' ', 'a', ' ', 'c', 'a', 'c', 'h', 'e'},
         "Vl2: the device cache in local file 15 (11 bytes) was refused (the log says why): the shaders are made as "
         "they are drawn and the cache is written anew at exit"},
        {"a damaged cache", true, damaged, "Vl2: the device cache in local file 15 ("},
        {"a cache cut short", true, cut, "Vl2: the device cache in local file 15 ("},
        {"a file 15 too large for a cache", true, huge, "Vl2: the device cache in local file 15 is 4194305 bytes"},
    };
    static std::vector<std::string>* s_said;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_archive->DeleteFile(MAIN_DEVICE_CACHE_LOCAL_FILE);
        if (c.write)
            WriteFile15(c.bytes);
        CLogCapture log;
        std::vector<std::string> said;
        s_said = &said;
        Mark(c.what);
        EXPECT_EQ(MainDeviceCacheLoad([](const char* text) { s_said->push_back(text); }), 0u);
        EXPECT_EQ(Calls(D3D9_NULL_CreateVertexShader), 0u);
        if (!c.said) {
            EXPECT_TRUE(said.empty());
            continue;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind(c.said, 0), 0u) << said[0];
    }
    // The device still saves a cache the next start can read.
    EXPECT_EQ(MainDeviceCacheSave(nullptr), 0u);
    const std::vector<uint8_t> saved = ReadFile15();
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(PackFileGetType(static_cast<uint32_t>(saved.size()), saved.data()), 0u);
    // Without a device nothing is loaded or written.
    Destroy();
    m_archive->DeleteFile(MAIN_DEVICE_CACHE_LOCAL_FILE);
    EXPECT_EQ(MainDeviceCacheSave(nullptr), 0u);
    EXPECT_TRUE(ReadFile15().empty());
}

// The client killed while it writes the cache at exit (SIGKILL at each of
// the save's disk writes in turn): the next start opens the local archive
// without a repair, the player's other file is as it was, and file 15 is
// either the cache of the start before or the one being saved, whole, which
// the device takes. Once the save has returned, the new one is there.
TEST_F(MainDeviceCacheTest, AClientKilledDuringTheSaveAtExitLeavesAReadableArchiveAndAWholeCache) {
    // The child is the program run again for this test: the archive's
    // threads do not survive a fork.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string savedMark = m_root + "/saved";
    std::vector<uint8_t> other(5000);
    for (size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<uint8_t>(i * 31 + 7);
    ASSERT_TRUE(Create());
    const std::vector<uint8_t> before = TwoShaderImage();
    Destroy();
    bool savedWhole = false;
    uint32_t killedInTheSave = 0;
    for (uint32_t killAt = 1; killAt <= 40 && !savedWhole; ++killAt) {
        SCOPED_TRACE("killed at write " + std::to_string(killAt));
        // The archive as the start before left it.
        MainDeviceCacheSetLocalArchive(nullptr);
        m_archive->Release();
        m_archive = nullptr;
        std::filesystem::remove(m_root + "/Local.dat");
        std::filesystem::remove(savedMark);
        OpenArchive();
        m_archive->Write(OTHER_LOCAL_FILE, 0, static_cast<uint32_t>(other.size()), other.data(), 0, nullptr, nullptr);
        WriteFile15(before);
        MainDeviceCacheSetLocalArchive(nullptr);
        m_archive->Release();
        m_archive = nullptr;

        // The client: its start loads the two shaders, its frames make a
        // third, and its exit saves the three.
        EXPECT_EXIT(
            {
                OpenArchive();
                if (!Create() || MainDeviceCacheLoad(nullptr) != 2)
                    _exit(3);
                const TArray<uint32_t>* map = nullptr;
                Dx9VertexShaderCacheFind(Context()->shaders->vertexShaders, Context()->device, &map, 1u << 3,
                                         FVF_XYZ | 0x10, 0, nullptr, 20, 0, 0x300);
                s_killAt.store(killAt, std::memory_order_seq_cst);
                FileAsyncSetTransferHook(KillAtWrite);
                const uint32_t keys = MainDeviceCacheSave(nullptr);
                std::ofstream(savedMark) << keys;
                raise(SIGKILL);
            },
            testing::KilledBySignal(SIGKILL), "");
        savedWhole = std::filesystem::exists(savedMark);
        killedInTheSave += savedWhole ? 0 : 1;

        // The next start.
        bool corrupt = true;
        const std::string path = m_root + "/Local.dat";
        const std::u16string wide(path.begin(), path.end());
        unsigned error = 0;
        m_archive = FileArchiveOpen(wide.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, &corrupt, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        MainDeviceCacheSetLocalArchive(m_archive);
        EXPECT_FALSE(corrupt);
        std::vector<uint8_t> read;
        uint32_t size = 0;
        ASSERT_TRUE(m_archive->GetFileSize(OTHER_LOCAL_FILE, 0, &size));
        ASSERT_TRUE(m_archive->OpenForRead(OTHER_LOCAL_FILE, 0, 0, 0, nullptr, nullptr, nullptr, false, nullptr));
        const auto* data = static_cast<const uint8_t*>(m_archive->Lock(OTHER_LOCAL_FILE, 0, &size));
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(std::vector<uint8_t>(data, data + size) == other);
        m_archive->Unlock(OTHER_LOCAL_FILE, 0, data);
        m_archive->Close(OTHER_LOCAL_FILE, 0);
        const std::vector<uint8_t> cache = ReadFile15();
        const uint32_t keys = MainDeviceCacheKeys(cache.data(), static_cast<uint32_t>(cache.size()));
        if (savedWhole)
            EXPECT_EQ(keys, 3u);
        else
            EXPECT_TRUE(keys == 2u || keys == 3u) << keys << " keys in " << cache.size() << " bytes";
        ASSERT_TRUE(Create());
        EXPECT_EQ(MainDeviceCacheLoad(nullptr), keys);
        Destroy();
    }
    EXPECT_TRUE(savedWhole) << "the save makes more than 40 disk writes";
    EXPECT_GT(killedInTheSave, 0u) << "no kill fell inside the save";
    GTEST_FLAG_SET(death_test_style, style);
}

// The local archive on a disk that is full when the client saves at exit
// (a small tmpfs, mounted in a mount namespace of the test's own, in which
// the test program runs this test again): the save is skipped and says so
// (a write that ran out of room would end the client with "Ran out of
// hard-drive space" before the rest of its shutdown), the stored cache and
// the player's other file are as they were, and once there is room the
// same run's cache is saved whole.
TEST_F(MainDeviceCacheTest, AFullDiskAtTheSaveLosesNothingElse) {
    constexpr char FOLDER_VARIABLE[] = "VL_TEST_FULL_DISK_FOLDER";
    const char* folder = getenv(FOLDER_VARIABLE);
    if (!folder) {
        const std::string small = m_root + "/small";
        std::filesystem::create_directory(small);
        const std::string command =
            "unshare --map-root-user --mount sh -c 'mount -t tmpfs -o size=4m tmpfs \"$0\" || exit 97; "
            "exec \"$@\"' '" + small + "' env " + FOLDER_VARIABLE + "='" + small + "' '" + TestProgramPath() +
            "' --gtest_filter=MainDeviceCacheTest.AFullDiskAtTheSaveLosesNothingElse 2>&1";
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        ASSERT_NE(WEXITSTATUS(status), 97) << "no tmpfs could be mounted: " << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }
    std::vector<uint8_t> other(5000);
    for (size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<uint8_t>(i * 31 + 7);
    ASSERT_TRUE(Create());
    const std::vector<uint8_t> before = TwoShaderImage();
    OpenArchive(folder);
    m_archive->Write(OTHER_LOCAL_FILE, 0, static_cast<uint32_t>(other.size()), other.data(), 0, nullptr, nullptr);
    WriteFile15(before);
    ASSERT_EQ(MainDeviceCacheLoad(nullptr), 2u);
    // The run's frames make a third shader.
    const TArray<uint32_t>* map = nullptr;
    Dx9VertexShaderCacheFind(Context()->shaders->vertexShaders, Context()->device, &map, 1u << 3, FVF_XYZ | 0x10, 0,
                             nullptr, 20, 0, 0x300);

    // The disk fills up.
    const std::string filler = std::string(folder) + "/filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
            out.flush();
    }
    std::vector<std::string> lines;
    static std::vector<std::string>* s_lines;
    s_lines = &lines;
    EXPECT_EQ(MainDeviceCacheSave([](const char* text) { s_lines->push_back(text); }), 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Vl2: the device cache of 3 shaders (", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("is not saved: the disk of the local archive has "), std::string::npos) << lines[0];

    // The next start finds the archive as the run before left it.
    OpenArchive(folder);
    EXPECT_TRUE(ReadLocalFile(OTHER_LOCAL_FILE) == other);
    EXPECT_TRUE(ReadFile15() == before);

    // With room again, the run's cache is saved.
    std::filesystem::remove(filler);
    lines.clear();
    EXPECT_EQ(MainDeviceCacheSave([](const char* text) { s_lines->push_back(text); }), 3u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Vl2: the device cache of 3 shaders is saved (", 0), 0u) << lines[0];
    OpenArchive(folder);
    const std::vector<uint8_t> saved = ReadFile15();
    EXPECT_EQ(MainDeviceCacheKeys(saved.data(), static_cast<uint32_t>(saved.size())), 3u);
    EXPECT_TRUE(ReadLocalFile(OTHER_LOCAL_FILE) == other);
    // A save of the same cache writes nothing.
    lines.clear();
    EXPECT_EQ(MainDeviceCacheSave([](const char* text) { s_lines->push_back(text); }), 3u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Vl2: the device cache of 3 shaders is stored already (", 0), 0u) << lines[0];
}

}  // namespace
