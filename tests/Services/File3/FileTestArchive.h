/*
 * Gives archive tests a fixture whose state is one open file system, m_fs, on one path. SetUp
 * redirects the user-data folder and starts the services but opens nothing, so a test calls Open
 * before Write or Read. Calling Open again closes and reopens the same file, which lets a test
 * check what reached the disk. TearDown releases the archive and puts the saved folder back.
 */
#pragma once
// A test with the platform and the job manager started and a temporary data
// home that holds one archive file and is also the user-data folder (where
// corrupt-file reports go), with helpers that read streams back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Support/TestPlatform.h"

constexpr uint32_t FILE_TEST_PROGRAM = 111;

// Text-like bytes that compress well.
inline std::vector<uint8_t> FileTestText(size_t size, uint32_t seed) {
    static const char words[] = "the archive keeps every data file of the client under a file id ";
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<uint8_t>(words[(i * 5 + seed + i / 61) % (sizeof(words) - 1)]);
    return out;
}

class FileTestArchive : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        char16_t folder[512];
        StrConvertUtf8ToWide(folder, m_root.c_str(), 512);
        // Must be read before the folder is replaced, since TearDown restores it from here.
        EnvGetUserDataFolder(512, m_savedUserData);
        ASSERT_EQ(EnvSetUserDataFolder(folder), 0);
        m_path = Wide(m_root + "/Test.dat");
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 3;
        JmStartup(&setup);
    }
    void TearDown() override {
        if (m_fs)
            m_fs->Release();
        m_fs = nullptr;
        FileSetDefaultArchive(nullptr);
        // TearDown also runs when SetUp stopped at its assertion, before the job manager was
        // started.
        if (JmGetThreadCount())
            JmShutdown();
        EnvSetUserDataFolder(m_savedUserData);
        TestPlatformFixture::TearDown();
    }

    static std::u16string Wide(const std::string& text) {
        // UTF-8 never turns into more UTF-16 units than it has bytes, so one extra unit for the
        // terminator is enough.
        std::u16string out(text.size() + 1, u'\0');
        out.resize(StrConvertUtf8ToWide(out.data(), text.c_str(), static_cast<unsigned>(out.size())));
        return out;
    }

    // Replaces m_fs with the archive opened again.
    IFileSystem* Open(unsigned flags = FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, bool* corrupt = nullptr) {
        if (m_fs) {
            // Pending writes go out before the file is opened again. Pointers from an earlier Open
            // must not be used after this.
            m_fs->Flush();
            m_fs->Release();
        }
        unsigned error = 99;
        m_fs = FileArchiveOpen(m_path.c_str(), FILE_TEST_PROGRAM, flags, 0, 0, &error, nullptr, corrupt, 1);
        EXPECT_NE(m_fs, nullptr) << "error " << error;
        // The fixture keeps the reference and releases it, so callers must not. After a failed
        // open this is null, and the test goes on.
        return m_fs;
    }

    void Write(uint32_t fileId, unsigned stream, const std::vector<uint8_t>& content, uint32_t flags = 0) {
        m_fs->Write(fileId, stream, static_cast<uint32_t>(content.size()), content.data(), flags, nullptr, nullptr);
    }

    // The decoded content through a plain read, or false when the read failed.
    bool Read(uint32_t fileId, unsigned stream, std::vector<uint8_t>* out) {
        unsigned error = 0;
        if (!m_fs->OpenForRead(fileId, stream, 0, 0, nullptr, nullptr, nullptr, false, &error))
            return false;
        uint32_t size = 0;
        const void* data = m_fs->Lock(fileId, stream, &size);
        if (data) {
            // Copied while the stream is locked, because the data is handed back by Unlock.
            out->assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            m_fs->Unlock(fileId, stream, data);
        }
        // A failed Lock still needs the Close, since the open succeeded.
        m_fs->Close(fileId, stream);
        return data != nullptr;
    }

    // A file that doesn't exist gives an empty string, the same as an empty file.
    std::string ReadText(const std::string& name) const {
        std::ifstream in(m_root + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::u16string m_path;
    IFileSystem* m_fs = nullptr;
    char16_t m_savedUserData[512];
};
