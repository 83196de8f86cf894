#pragma once
// The game's texts as every generated build holds them (ContentSetTextFiles),
// written into an archive of the test's own that becomes the file layer's
// default, and loaded as the view loads them into the calling thread's text
// context: the scenes' labels decode from them as in the program. The object
// goes after that context (whose string cache reads the archive), taking
// the pack files and the archive with it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Text/TextCache.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextPack.h"
#include "Engine/Text/TextParser.h"
#include "Services/File3/File.h"
#include "tests/Support/TestPlatform.h"
#include "tools/ContentServer/ContentSet.h"

class CMainTestTexts {
public:
    explicit CMainTestTexts(const std::string& folder) {
        FileStartup();
        // The placeholders' names, as the program's text start-up hashes
        // them: without them no parameter takes its place.
        TextParserStartup();
        const std::u16string path = TestWide(folder + "/Texts.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        EXPECT_NE(m_archive, nullptr) << error;
        if (!m_archive)
            return;
        FileSetDefaultArchive(m_archive);
        std::vector<ContentSetFile> files;
        EXPECT_TRUE(ContentSetTextFiles(&files));
        for (const ContentSetFile& file : files)
            m_archive->Write(file.baseId, 0, static_cast<uint32_t>(file.bytes.size()), file.bytes.data(), 0, nullptr,
                             nullptr);
        m_archive->Flush();
        uint32_t languages = 0;
        EXPECT_TRUE(TextLoadPackFiles(TEXT_PACK_MANIFEST_FILE_ID, TEXT_PACK_VOICES_FILE_ID,
                                      TEXT_PACK_VARIANTS_FILE_ID, &languages, nullptr));
        EXPECT_EQ(languages, 1u) << "English";
    }
    // Advances the thread's text context until no string file is loading,
    // so that no file handle is held when the file layer stops.
    static void FinishLoads() {
        for (int i = 0; i < 2000 && TextCacheIsLoading(); ++i) {
            TextAdvance(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(TextCacheIsLoading());
    }
    ~CMainTestTexts() {
        TextReleasePackFiles();
        if (!m_archive)
            return;
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
    }
    CMainTestTexts(const CMainTestTexts&) = delete;
    CMainTestTexts& operator=(const CMainTestTexts&) = delete;

private:
    IFileSystem* m_archive = nullptr;
};
