// The disc install copy from a media folder written by the test: parts
// across discs, the end of the set, cancels, and the completed copy put in
// place at the next start.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Registry.h"
#include "Engine/Install/InCopy.h"
#include "Engine/Install/Install.h"
#include "tests/Engine/Install/InTestSupport.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestText.h"

namespace fs = std::filesystem;

namespace {

// Drives the disc copy from a media folder, with the user's prompts replaced by functions that
// record and answer them. Those functions get no context pointer, so they reach the running test
// through s_log and s_media, which SetUp fills. Copy runs InstallCopySplitFiles with a progress
// callback, and CopiedBytes reads the archive back. The suite's bool parameter chooses a plain
// file or a store, so each parameterised test runs once for either form. A separate test checks
// the size read from the media.
struct PromptLog {
    std::vector<unsigned> discs;
    unsigned cancels = 0;
    bool confirmCancel = false;
    // Called when disc n is asked for; false cancels.
    bool (*onDisc)(unsigned disc) = nullptr;
};
PromptLog* s_log = nullptr;

// The request is logged before it is answered, so a refused disc shows up in discs too. With no
// onDisc set, the answer is always cancel.
bool InsertDisc(unsigned disc) {
    s_log->discs.push_back(disc);
    return s_log->onDisc && s_log->onDisc(disc);
}
bool ConfirmCancel() {
    ++s_log->cancels;
    return s_log->confirmCancel;
}
unsigned CopyError() { return 0; }
bool NotEnoughSpace(const char16_t*) { return false; }
// The functions are matched to the prompts by position.
constexpr InstallCopyPrompts s_testPrompts = {InsertDisc, ConfirmCancel, CopyError, NotEnoughSpace};

std::string s_media;

// Each part starts seven letters after the one before: part 0 with a, part 1 with h, part 2 with
// o. Parts that are swapped, repeated or left out therefore change the joined bytes.
std::string Part(unsigned index, size_t bytes) {
    std::string part(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        part[i] = static_cast<char>('a' + (index * 7 + i) % 26);
    return part;
}

// Both discs share one folder, so inserting the second just adds files to it. The empty part 4
// ends the set; without it the copy would look for a further part.
bool SecondDiscInserted(unsigned disc) {
    if (disc != 2)
        return false;
    InTestWrite(s_media + "/Vl2.js3", Part(3, 300000));
    InTestWrite(s_media + "/Vl2.js4", "");
    return true;
}

class InstallCopyTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        TestPlatformStartup();
        InstallShutdown();
        InTestInit(true, GetParam());
        s_log = &m_log;
        InstallSetCopyPrompts(&s_testPrompts);
        m_folder = m_user.Root() + "/games";
        m_media = m_user.Root() + "/media";
        s_media = m_media;
        fs::create_directories(m_folder);
        InTestWrite(m_folder + "/Vl2China", "program");
        ASSERT_TRUE(RegCreateKey(REG_ROOT_USER, InstallGetRegistryFolder()));
        // Path names the program file, and the copy's files are expected in the folder that holds
        // it.
        ASSERT_TRUE(RegWriteString(REG_ROOT_USER, InstallGetRegistryFolder(), u"Path",
                                   TestWide(m_folder + "/Vl2China").c_str()));
        // Stands for an inserted disc: when this file is missing, the copy asks for disc 1.
        InTestWrite(m_media + "/Vl2Setup", "setup");
    }
    void TearDown() override {
        // The prompts write through s_log into a member of this fixture, so they are taken out
        // before that member goes away.
        InstallSetCopyPrompts(nullptr);
        InstallShutdown();
        s_log = nullptr;
    }

    uint32_t Copy(bool* failed, std::vector<unsigned>* percents = nullptr) {
        char16_t media[4096];
        StrCopy(media, TestWide(m_media).c_str(), 4096);
        // The callback captures nothing; its list comes through param, and the stop switches are
        // static members for that reason.
        return InstallCopySplitFiles(
            [](unsigned percent, void* param) {
                s_progressAsked = true;
                if (param)
                    static_cast<std::vector<unsigned>*>(param)->push_back(percent);
                // False asks to stop. It is returned only when the list has just received its
                // first percentage, so one copy asks once at most, and a copy without a list never
                // does.
                return !(param && static_cast<std::vector<unsigned>*>(param)->size() == 1 && s_stopOnce);
            },
            percents, 4096, media, failed);
    }

    // The temporary archive's bytes, whether a plain file or a store.
    std::string CopiedBytes(const std::string& path) {
        if (!GetParam())
            return InTestRead(path);
        unsigned error = 0;
        uint64_t size = 0;
        IFileAsync* store = FileOpenAsyncChunked(TestWide(path).c_str(), 1u << 20, 100, &error, &size);
        // This text makes the caller's comparison fail with a readable reason.
        if (!store)
            return "no store";
        std::string bytes(size, '\0');
        store->Read(0, static_cast<uint32_t>(size), bytes.data());
        store->Close();
        return bytes;
    }

    static inline bool s_stopOnce = false;
    static inline std::atomic<bool> s_progressAsked{false};
    CInTestUser m_user;
    PromptLog m_log;
    std::string m_folder;
    std::string m_media;
};

TEST_P(InstallCopyTest, PartsAcrossTwoDiscsAreCopiedAndPutInPlaceAtTheNextStart) {
    std::string expected;
    for (unsigned i = 0; i < 3; ++i) {
        // The sizes differ by a byte and are no multiple of 1 MiB, so parts do not end on the 1u
        // << 20 boundary that CopiedBytes opens the store with.
        InTestWrite(m_media + "/Vl2.js" + std::to_string(i), Part(i, 1500000 + i));
        expected += Part(i, 1500000 + i);
    }
    expected += Part(3, 300000);
    // The size the media names sets the percentages.
    std::string size(8, '\0');
    // Lowest byte first: the total of 4800003 is 0x493E03 and is written as 03 3E 49, then five
    // zeros.
    for (unsigned i = 0; i < 8; ++i)
        size[i] = static_cast<char>((expected.size() >> (8 * i)) & 0xFF);
    InTestWrite(m_media + "/setup.dat", size);
    m_log.onDisc = SecondDiscInserted;

    // Starts as true, so the check below proves that the copy clears it.
    bool failed = true;
    std::vector<unsigned> percents;
    EXPECT_EQ(Copy(&failed, &percents), INSTALL_DVD_COPY_ACTION_COMPLETE);
    EXPECT_FALSE(failed);
    // Part 3 is the first missing one: disc 2 is asked for, once.
    EXPECT_EQ(m_log.discs, std::vector<unsigned>{2});
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100u);
    for (size_t i = 1; i < percents.size(); ++i)
        EXPECT_LE(percents[i - 1], percents[i]);
    EXPECT_TRUE(fs::exists(m_folder + "/copyTmp"));
    EXPECT_EQ(CopiedBytes(m_folder + "/Vl2.dattmp"), expected);

    // A store is a folder, so there the old archive is a file inside Vl2.dat. In both forms the
    // finished copy has to replace what was there.
    InTestWrite(m_folder + "/Vl2.dat" + std::string(GetParam() ? "/old" : ""), "old archive");
    InstallFinishSplitCopy();
    EXPECT_FALSE(fs::exists(m_folder + "/copyTmp"));
    EXPECT_FALSE(fs::exists(m_folder + "/Vl2.dattmp"));
    EXPECT_EQ(CopiedBytes(m_folder + "/Vl2.dat"), expected);
}

TEST_P(InstallCopyTest, AnEmptyPartEndsTheSetEvenWhenMorePartsFollow) {
    InTestWrite(m_media + "/Vl2.js0", Part(0, 1000));
    InTestWrite(m_media + "/Vl2.js1", "");
    InTestWrite(m_media + "/Vl2.js2", Part(2, 1000));
    bool failed = true;
    EXPECT_EQ(Copy(&failed), INSTALL_DVD_COPY_ACTION_COMPLETE);
    // Part 1 exists, though empty, so it counts as the end and not as a missing part that calls
    // for a disc.
    EXPECT_TRUE(m_log.discs.empty());
    EXPECT_EQ(CopiedBytes(m_folder + "/Vl2.dattmp"), Part(0, 1000));
}

TEST_P(InstallCopyTest, CancellingTheDiscChangeRemovesThePartialArchive) {
    InTestWrite(m_media + "/Vl2.js0", Part(0, 4u << 20));
    // The next disc never comes: the player cancels.
    bool failed = false;
    EXPECT_EQ(Copy(&failed), INSTALL_DVD_COPY_ACTION_NONE);
    EXPECT_TRUE(failed);
    // The number counts discs, not parts: part 1 is the missing one here and part 3 in the
    // two-disc test, yet both ask for disc 2.
    EXPECT_EQ(m_log.discs, std::vector<unsigned>{2});
    EXPECT_FALSE(fs::exists(m_folder + "/Vl2.dattmp"));
    EXPECT_FALSE(fs::exists(m_folder + "/copyTmp"));
}

TEST_P(InstallCopyTest, AStopConfirmedAbortsTheCopyAndOneDeclinedGoesOn) {
    // The first part is a slow disc: a pipe that gives its bytes only once
    // the progress has been asked, so the stop comes while the part is read.
    const std::string pipe = m_media + "/Vl2.js0";
    // Ends the set after part 0, so the round that goes on needs no second disc.
    InTestWrite(m_media + "/Vl2.js1", "");
    for (bool confirm : {true, false}) {
        // mkfifo fails on an existing name, so the pipe of the first round has to go before the
        // second.
        fs::remove(pipe);
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        s_stopOnce = true;
        // Must be reset before the thread starts, or in the second round it would write at once
        // and the stop could come too late.
        s_progressAsked = false;
        m_log.confirmCancel = confirm;
        // Opening a pipe for writing blocks until a reader opens it, so this has to run beside the
        // copy.
        std::thread disc([&pipe] {
            std::ofstream out(pipe, std::ios::binary);
            TestWaitUntil([] { return s_progressAsked.load(); });
            out << Part(0, 1000);
        });
        bool failed = true;
        std::vector<unsigned> percents;
        const uint32_t result = Copy(&failed, &percents);
        disc.join();
        // A stop confirmed by the player is not a failure, unlike the refused disc change, which
        // sets failed.
        EXPECT_FALSE(failed);
        if (confirm) {
            EXPECT_EQ(result, INSTALL_DVD_COPY_ACTION_ABORTED);
            EXPECT_FALSE(fs::exists(m_folder + "/Vl2.dattmp"));
            EXPECT_FALSE(fs::exists(m_folder + "/copyTmp"));
        } else {
            EXPECT_EQ(result, INSTALL_DVD_COPY_ACTION_COMPLETE);
            EXPECT_EQ(CopiedBytes(m_folder + "/Vl2.dattmp"), Part(0, 1000));
        }
    }
    // Being static, it would otherwise carry over into later tests.
    s_stopOnce = false;
    // One question in each of the two rounds.
    EXPECT_EQ(m_log.cancels, 2u);
}

TEST_P(InstallCopyTest, AMediaWithoutSetupFilesAsksForTheFirstDisc) {
    fs::remove(m_media + "/Vl2Setup");
    bool failed = false;
    EXPECT_EQ(Copy(&failed), INSTALL_DVD_COPY_ACTION_NONE);
    EXPECT_TRUE(failed);
    EXPECT_EQ(m_log.discs, std::vector<unsigned>{1});
}

INSTANTIATE_TEST_SUITE_P(PlainFileAndStore, InstallCopyTest, testing::Bool());

TEST(InstallCopySize, TheMediaNamesTheSizeAndNoneOrZeroMeansTheDefault) {
    CInTestUser user;
    InTestInit(true, false);
    struct Case {
        const char* setup;  // null: no setup.dat
        size_t bytes;
        uint64_t size;
    };
    // The eight bytes are read lowest first: 0x10 in the second is 0x1000 and 1 in the fifth is
    // 2^32, together 0x100001000. Three bytes are too few for a size and give the default.
    const Case cases[] = {
        {nullptr, 0, INSTALL_DEFAULT_SIZE},
        {"\x00\x00\x00\x00\x00\x00\x00\x00", 8, INSTALL_DEFAULT_SIZE},
        {"\x00\x10\x00\x00\x01\x00\x00\x00", 8, 0x100001000ull},
        {"\x00\x10\x00", 3, INSTALL_DEFAULT_SIZE},
    };
    for (const Case& test : cases) {
        InstallShutdown();
        InTestInit(true, false);
        const std::string media = user.Root() + "/media";
        fs::remove_all(media);
        fs::create_directories(media);
        // The length is passed along because the data starts with a zero byte, where a plain C
        // string would end.
        if (test.setup)
            InTestWrite(media + "/setup.dat", std::string(test.setup, test.bytes));
        EXPECT_EQ(InstallGetSize(TestWide(media).c_str(), false), test.size);
        // With true, a fifth is added in whole bytes: 4294971392 becomes 5153965670.
        EXPECT_EQ(InstallGetSize(TestWide(media).c_str(), true), test.size + test.size / 5);
    }
    InstallShutdown();
}

}  // namespace
