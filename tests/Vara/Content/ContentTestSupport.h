#pragma once
// The content database under test: the platform, the file layer and the job
// manager started, a temporary archive made the file layer's default, packs
// written into it by the project's content writer, and a property context
// with its content context. Each test starts without a common set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/CnInt.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Support/TestPlatform.h"

// The text engine and the content database, started once per test program
// (before the first property context, which then gets its content context).
inline void ContentTestStartup() {
    TestPlatformStartup();
    static const bool started = (TextStartup(), ContentStartup(), true);
    (void)started;
}

class ContentArchiveTest : public TestPlatformFixture {
protected:
    static constexpr uint32_t FIRST_FILE_ID = 7000;
    static constexpr uint8_t KEY[] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};

    void SetUp() override {
        TestPlatformFixture::SetUp();
        ContentTestStartup();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
        const std::u16string path = TestWide(m_root + (child ? "/ContentChild.dat" : "/Content.dat"));
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        m_context = PropContextCreate(0);
        PropContextSet(m_context);
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    }
    void TearDown() override {
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }

    static std::u16string Name(uint32_t fileId) {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(fileId, 0, name);
        return name;
    }

    void WriteBytes(uint32_t fileId, const TArray<uint8_t>& bytes) {
        m_archive->Write(fileId, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
    }

    // Writes the packs at FIRST_FILE_ID + index; enciphered ones under KEY.
    void WritePacks(const std::vector<const CContentPackBuilder*>& packs, const std::vector<bool>& enciphered = {},
                    uint32_t (*fileId)(unsigned) = [](unsigned i) { return FIRST_FILE_ID + i; }) {
        m_names.clear();
        for (unsigned i = 0; i < packs.size(); ++i) {
            TArray<uint8_t> bytes;
            const bool key = i < enciphered.size() && enciphered[i];
            ASSERT_TRUE(packs[i]->Write(&bytes, key ? sizeof KEY : 0, key ? KEY : nullptr));
            WriteBytes(fileId(i), bytes);
            m_names.push_back(Name(fileId(i)));
        }
    }

    bool Load(bool withKey = false) {
        std::vector<const char16_t*> list;
        for (const std::u16string& name : m_names)
            list.push_back(name.c_str());
        return ContentContext()->LoadCommonFrom(static_cast<unsigned>(list.size()), list.data(),
                                                withKey ? sizeof KEY : 0, withKey ? KEY : nullptr);
    }

    static Guid MakeGuid(uint32_t n) {
        Guid guid = {};
        std::memcpy(&guid, &n, 4);
        reinterpret_cast<uint8_t*>(&guid)[15] = 0xA5;
        return guid;
    }

    static uint32_t U32(const void* record, uint32_t offset) {
        return BytesLoadLe32(static_cast<const uint8_t*>(record) + offset);
    }
    static const char16_t* Text(const void* record, uint32_t offset) {
        return ContentArenaText(U32(record, offset));
    }
    // The text of the record's name (its first name slot).
    static std::u16string NameOf(const void* record) {
        const uint8_t* name = ContentArenaRange(U32(record, ContentSchema::RECORD_NAME), 16);
        const char16_t* text = name ? ContentArenaText(BytesLoadLe32(name)) : nullptr;
        return text ? text : u"";
    }

    IFileSystem* m_archive = nullptr;
    PropContext* m_context = nullptr;
    std::vector<std::u16string> m_names;
};
