#pragma once
// The shared widgets under test: the game controls' fixture (frames on the
// null device, coded texts, a parent frame) with the content database
// started and a pack of item definitions loaded from a temporary archive,
// and a chat side that records the links handed to it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/Services/ChatLink/UiChatLink.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

struct WidgetTestChat final : Ui::IUiChatLinkTarget {
    void InsertLinkCode(const char16_t* code, unsigned) override { inserted.emplace_back(code); }
    bool HasSendTarget() override { return true; }
    void SendLinkText(const char16_t* text) override { sent.emplace_back(text); }
    std::vector<std::u16string> inserted, sent;
};

class WidgetContentTest : public UiCtlTest {
protected:
    // Item definitions of the pack (data ids): one with an archived icon and
    // a name text, one without an icon.
    static constexpr uint32_t ITEM_WITH_ICON = 41;
    static constexpr uint32_t ITEM_WITHOUT_ICON = 42;
    static constexpr uint32_t ICON_FILE = 198240;
    static constexpr uint32_t NAME_TEXT = 5001;
    static constexpr uint32_t PACK_FILE = 7000;
    // Plain item definitions (no icon, no name) for lists of items.
    static constexpr uint32_t ITEM_PLAIN_FIRST = 50, ITEM_PLAIN_COUNT = 8;
    // A title record: the common header, then its name text id.
    static constexpr uint32_t TITLE_TYPE = 99, TITLE_ID = 3, TITLE_TEXT = 5002;

    static std::u16string FileName(uint32_t fileId) {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(fileId, 0, name);
        return name;
    }

    void SetUp() override {
        ContentTestStartup();  // before the fixture's property context, which then gets its content context
        UiCtlTest::SetUp();
        FileStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        const std::u16string path = TestWide(m_root + "/WidgetContent.dat");
        unsigned error = 0;
        m_archive = FileArchiveOpen(path.c_str(), 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error,
                                    nullptr, nullptr, 1);
        ASSERT_NE(m_archive, nullptr) << error;
        FileSetDefaultArchive(m_archive);
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);  // a slot at offset 0 reads as none
        const std::u16string icon = FileName(ICON_FILE);
        for (uint32_t id : {ITEM_WITH_ICON, ITEM_WITHOUT_ICON}) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, ns, nullptr, 0, id,
                                                                         u"Items.Widget", nullptr,
                                                                         ContentSchema::ITEM_RECORD_BYTES));
            pack.SetU32(at + ContentSchema::ITEM_TYPE, 16);  // a trophy
            pack.SetU32(at + ContentSchema::ITEM_RARITY, 1);
            if (id == ITEM_WITH_ICON) {
                pack.SetTextSlot(at + ContentSchema::ITEM_ICON_FILE, icon.c_str());
                pack.SetU32(at + ContentSchema::ITEM_NAME_TEXT, NAME_TEXT);
            }
        }
        for (uint32_t id = ITEM_PLAIN_FIRST; id < ITEM_PLAIN_FIRST + ITEM_PLAIN_COUNT; ++id) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, ns, nullptr, 0, id,
                                                                         u"Items.Plain", nullptr,
                                                                         ContentSchema::ITEM_RECORD_BYTES));
            pack.SetU32(at + ContentSchema::ITEM_TYPE, 16);
        }
        pack.SetStandardTypeInfo(TITLE_TYPE);
        const uint32_t title = pack.RecordOffset(pack.AddStandardRecord(
            TITLE_TYPE, ns, nullptr, 0, TITLE_ID, u"Titles.Widget", nullptr, ContentSchema::RECORD_HEADER_BYTES + 4));
        pack.SetU32(title + ContentSchema::RECORD_HEADER_BYTES, TITLE_TEXT);
        AddContent(pack, ns);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack.Write(&bytes, 0, nullptr));
        m_archive->Write(PACK_FILE, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        const std::u16string name = FileName(PACK_FILE);
        const char16_t* names[1] = {name.c_str()};
        ASSERT_TRUE(ContentContext()->LoadCommonFrom(1, names, 0, nullptr));
        m_strings.Set(0, NAME_TEXT, u"Trophy");
        m_strings.Set(0, 49780, u"%num1%");  // a plain number
        Ui::UiChatLinkSetTarget(&m_chat);
    }
    void TearDown() override {
        Ui::UiChatLinkSetTarget(nullptr);
        UiCtlTest::TearDown();
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }
    // More records of a test's own, in the same pack.
    virtual void AddContent(CContentPackBuilder& pack, uint32_t ns) { (void)pack, (void)ns; }
    static const void* ItemDef(uint32_t id) { return ContentContext()->GetItemDef(id); }
    static const void* Title() {
        uint32_t cursor = 0;
        return ContentContext()->GetNext(TITLE_TYPE, &cursor);
    }

    IFileSystem* m_archive = nullptr;
    WidgetTestChat m_chat;
};
