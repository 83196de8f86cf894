#pragma once
// The string cache under test: the platform and the job manager started, a
// temporary archive made the file layer's default, string files written
// into it by the project's writers, and a manifest naming them.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextCache.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextStringFile.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Support/TestPlatform.h"

class TextArchiveTest : public TestPlatformFixture {
protected:
    static constexpr uint32_t FIRST_FILE_ID = 5000;

    void SetUp() override {
        TestPlatformFixture::SetUp();
        static const bool started = (TextStartup(), true);
        (void)started;
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        // A death test's child runs in the parent's folder while the parent
        // holds its archive open: the child writes one of its own.
        const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
        const std::u16string path = TestWide(m_root + (child ? "/TextChild.dat" : "/Text.dat"));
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
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }

    static uint32_t FileId(unsigned language, unsigned file) { return FIRST_FILE_ID + language * 100 + file; }

    // The records of texts back to back (an empty text is a 6-byte record).
    static std::vector<uint8_t> Records(const std::vector<std::u16string>& texts, uint64_t key = 0) {
        TArray<uint8_t> records;
        for (const std::u16string& text : texts)
            EXPECT_TRUE(TextWriteRecord(text.data(), static_cast<unsigned>(text.size()), key, &records));
        return std::vector<uint8_t>(records.begin(), records.end());
    }

    void WriteFile(unsigned language, unsigned file, const std::vector<uint8_t>& records, bool signature = true) {
        TArray<uint8_t> bytes;
        TextWriteStringFile(signature, records.data(), static_cast<uint32_t>(records.size()), &bytes);
        m_archive->Write(FileId(language, file), 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
    }

    // A manifest of fileCounts[language] files per language.
    const TextPackManifest* Manifest(uint32_t stringsPerFile, const std::vector<uint32_t>& fileCounts) {
        m_names.clear();
        m_refs.assign(fileCounts.size(), {});
        m_languages.assign(fileCounts.size(), {});
        for (unsigned language = 0; language < fileCounts.size(); ++language) {
            for (unsigned file = 0; file < fileCounts[language]; ++file) {
                char16_t name[FILE_ID_PATH_CHARS];
                FileConvertIdToPath(FileId(language, file), 0, name);
                m_names.push_back(name);
            }
        }
        size_t at = 0;
        for (unsigned language = 0; language < fileCounts.size(); ++language) {
            for (unsigned file = 0; file < fileCounts[language]; ++file)
                m_refs[language].push_back(TextPackFileRef{m_names[at++].c_str()});
            m_languages[language] = TextPackLanguage{fileCounts[language], m_refs[language].data()};
        }
        m_manifest = TextPackManifest{stringsPerFile, static_cast<uint32_t>(fileCounts.size()), m_languages.data()};
        return &m_manifest;
    }

    // Advances the cache (with the elapsed time) until the condition holds.
    template <class F>
    bool Pump(F condition, uint32_t elapsedMs = 0) {
        return TestWaitUntil([&] {
            TextAdvance(elapsedMs);
            return condition();
        });
    }

    unsigned Entries() {
        unsigned entries = 0;
        uint32_t bytes = 0;
        TextCacheGetStats(&entries, &bytes);
        return entries;
    }

    IFileSystem* m_archive = nullptr;
    PropContext* m_context = nullptr;

private:
    std::vector<std::u16string> m_names;
    std::vector<std::vector<TextPackFileRef>> m_refs;
    std::vector<TextPackLanguage> m_languages;
    TextPackManifest m_manifest = {};
};
