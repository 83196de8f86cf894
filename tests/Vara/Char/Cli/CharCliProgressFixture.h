#pragma once
// The character model with content: the local game connection of
// CharCliLocalTest over a content set that the test writes with the content
// pack builder into a temporary archive and loads. Builders for the records
// that the progression managers read (progress definitions, reward tracks,
// abilities, task records) lay them out as the managers' schemas say.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestSupport.h"

class CharCliContentTest : public CharCliLocalTest {
protected:
    static constexpr uint32_t PACK_FILE_ID = 7100;

    void SetUp() override {
        ContentTestStartup();  // before the first property context
        CharCliLocalTest::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string path = TestWide(m_root + "/Content.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        for (uint32_t type : {0u, 1u, 3u, 30u, CharProgressSchema::CONTENT_TYPE_PROGRESS, 64u, 280u, 329u})
            m_pack.SetStandardTypeInfo(type);
        m_pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    }
    void TearDown() override {
        CharCliLocalTest::TearDown();
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }

    // Writes and loads the pack built so far.
    bool LoadContent() {
        TArray<uint8_t> bytes;
        if (!m_pack.Write(&bytes, 0, nullptr))
            return false;
        m_archive->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(PACK_FILE_ID, 0, name);
        const char16_t* names[] = {name};
        return ContentContext()->LoadCommonFrom(1, names, 0, nullptr);
    }

    // A record of the type with the data id; returns its content offset.
    uint32_t Record(uint32_t type, uint32_t id, uint32_t bytes, const Guid* guid = nullptr,
                    const char16_t* name = nullptr) {
        return m_pack.RecordOffset(m_pack.AddStandardRecord(type, 0, guid, 0, id, name, nullptr, bytes));
    }

    // A progress definition. Bit masks take the bit count and the required
    // count; counters and maxima the target.
    uint32_t Progress(uint32_t id, uint32_t dataType, uint32_t lifetimes, uint32_t bitsOrTarget = 0,
                      uint32_t required = 0, const Guid* guid = nullptr) {
        using namespace CharProgressSchema;
        const uint32_t def = Record(CONTENT_TYPE_PROGRESS, id, RECORD_BYTES, guid);
        m_pack.SetU32(def + DATA_TYPE, dataType);
        m_pack.SetU32(def + LIFETIMES, lifetimes);
        if (dataType == Content::PROGRESS_DATA_TYPE_BIT_MASK) {
            const uint32_t mask = m_pack.AddBytes(MASK_BYTES);
            m_pack.SetU32(mask + MASK_REQUIRED, required);
            m_pack.SetU32(mask + MASK_BIT_COUNT, bitsOrTarget);
            m_pack.SetLocalSlot(def + BIT_MASK, mask);
        } else if (dataType >= Content::PROGRESS_DATA_TYPE_COUNTER) {
            const uint32_t target = m_pack.AddBytes(TARGET_BYTES);
            m_pack.SetU32(target + TARGET_VALUE, bitsOrTarget);
            m_pack.SetLocalSlot(def + TARGET, target);
        }
        return def;
    }

    static std::string Words8(const std::vector<uint32_t>& words) {
        MsgPeerWriter writer(0);
        writer.Byte(static_cast<uint8_t>(words.size()));
        for (uint32_t word : words)
            writer.Packed(word);
        return writer.Bytes().substr(2);
    }
    bool FeedCounts(uint32_t progressId, const std::vector<uint32_t>& counts) {
        return Feed(MsgPeerWriter(372).Packed(progressId).Raw(Words8(counts)));
    }
    bool FeedMask(uint32_t progressId, const std::vector<uint32_t>& words) {
        return Feed(MsgPeerWriter(371).Packed(progressId).Raw(Words8(words)));
    }
    bool FeedBits(uint32_t progressId, uint16_t bits) { return Feed(MsgPeerWriter(370).Packed(progressId).Word(bits)); }

    CharClient::CProgressMgr& ProgressOf(CharClient::CPlayer* player) { return player->GetProgressMgr(); }

    IFileSystem* m_archive = nullptr;
    CContentPackBuilder m_pack{0};
};
