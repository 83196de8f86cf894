// Playlist files and the audio platform layer.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Engine/Audio/Mix/AuPlaylistParse.h"
#include "Engine/Audio/Platform/AuPlatform.h"
#include "Engine/Audio/AuUtil.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Checks which entries the playlist parser and loader accept, and how the platform layer reports
// changes in the number of audio devices. Parse runs the parser over text in memory, expects it to
// succeed and copies the entries into standard strings that gtest can compare and print; inputs
// that must fail call the parser directly. The loader test works on real files in a temporary
// folder. The platform test replaces the clock and the device counter with its own, so polling
// depends on no real time or hardware.
std::vector<std::u16string> Parse(const std::string& text, int kind) {
    TArray<TString<char16_t>> entries;
    EXPECT_TRUE(AuPlaylistParse(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), kind,
                                &entries));
    std::vector<std::u16string> out;
    for (const TString<char16_t>& e : entries)
        out.emplace_back(e.Str());
    return out;
}

TEST(AuPlaylistTest, EachFormReadsItsEntries) {
    // The byte order mark, comment lines and blank lines give no entry, spaces and carriage
    // returns around a name are trimmed, and the http address is left out.
    EXPECT_EQ(
        Parse("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:1,x\r\n a.ogg \r\n\r\nsub/b.mp3\nhttp://host/c.mp3\n", AU_PLAYLIST_M3U),
        (std::vector<std::u16string>{u"a.ogg", u"sub/b.mp3"}));
    // The key written "file2 " gives no entry, and the gap it leaves does not end the reading:
    // File3 still follows.
    EXPECT_EQ(
        Parse("[playlist]\nFile1=a.ogg\nTitle1=A\nfile2 =b.ogg\nFile3=c.ogg\nNumberOfEntries=2\n", AU_PLAYLIST_PLS),
        (std::vector<std::u16string>{u"a.ogg", u"c.ogg"}));
    // Either kind of quote works and the entity is decoded to a plain ampersand. An attribute that
    // merely ends in src does not count.
    EXPECT_EQ(Parse("<smil><body><seq><media src=\"a&amp;b.ogg\"/><media  src='c.ogg'/>"
                    "<media nosrc=\"x\"/></seq></body></smil>",
                    AU_PLAYLIST_XML),
              (std::vector<std::u16string>{u"a&b.ogg", u"c.ogg"}));
    // Tag and attribute names match in either case. The value cut off by the end of the text is
    // dropped, yet the parse as a whole succeeds.
    EXPECT_EQ(Parse("<ASX><Entry><REF HREF=\"d.ogg\"/></Entry><Entry><ref href=\"unterminated", AU_PLAYLIST_XML),
              (std::vector<std::u16string>{u"d.ogg"}));
}

TEST(AuPlaylistTest, MalformedAndOversizedInputFailsCleanly) {
    TArray<TString<char16_t>> entries;
    // One byte over the limit, the smallest size that must be refused.
    std::string big(AU_PLAYLIST_MAX_BYTES + 1, 'a');
    EXPECT_FALSE(AuPlaylistParse(reinterpret_cast<const uint8_t*>(big.data()), static_cast<uint32_t>(big.size()),
                                 AU_PLAYLIST_M3U, &entries));
    EXPECT_FALSE(AuPlaylistParse(nullptr, 5, AU_PLAYLIST_M3U, &entries));
    EXPECT_FALSE(AuPlaylistParse(reinterpret_cast<const uint8_t*>("x"), 1, 7, &entries));
    // Too long a line, an embedded zero, a huge count: skipped or capped.
    std::string text(400, 'x');
    text += "\nok.ogg\nzero\0byte.ogg\n";
    text.append(std::string(10, '\0'));
    for (int i = 0; i < 5000; ++i)
        text += "e.ogg\n";
    EXPECT_TRUE(AuPlaylistParse(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                                AU_PLAYLIST_M3U, &entries));
    // More than enough entries are offered, so the list stops at the cap and the call still
    // succeeds.
    EXPECT_EQ(entries.Count(), AU_PLAYLIST_MAX_ENTRIES);
    // The 400-character line comes first in the text, so finding ok.ogg here shows that it was
    // skipped whole, not cut short.
    EXPECT_EQ(entries[0], u"ok.ogg");
}

TEST(AuPlaylistTest, LoadKeepsOnlyRegularFilesFromThePlaylistsFolder) {
    TestPlatformStartup();
    CTestTempFolder folder;
    std::ofstream(folder.Path() + "/song.ogg") << "x";
    mkdir((folder.Path() + "/dir.ogg").c_str(), 0700);
    // Opening a pipe for reading can block until a writer comes, so an entry like this must be
    // turned away by its type.
    mkfifo((folder.Path() + "/pipe.ogg").c_str(), 0600);
    std::ofstream(folder.Path() + "/list.m3u") << "song.ogg\ndir.ogg\npipe.ogg\nmissing.ogg\n/dev/zero\n"
                                               << folder.Path() << "/song.ogg\n";
    TArray<TString<char16_t>> files;
    ASSERT_TRUE(AuPlaylistLoad(folder.Wide("list.m3u").c_str(), &files));
    // Of six lines two remain, the relative and the absolute path of song.ogg: the same file named
    // twice is kept twice. The folder, the pipe, the missing file and the device are dropped.
    ASSERT_EQ(files.Count(), 2u);
    for (const TString<char16_t>& f : files)
        EXPECT_TRUE(AuPlatformIsRegularFile(f.Str()));
    EXPECT_FALSE(AuPlaylistLoad(folder.Wide("song.ogg").c_str(), &files));  // not a playlist kind
    EXPECT_FALSE(AuPlaylistLoad(folder.Wide("absent.pls").c_str(), &files));
}

// At namespace scope so that the lambdas below can read them without captures.
uint32_t s_now = 0;
int s_devices = 1;

TEST(AuPlatformTest, CountChangesAreSeenAtThePollAndTakenOnce) {
    AuTimeSetSource([] { return s_now; });
    AuPlatformSetDeviceCounter([] { return s_devices; });
    // Time and count are set before initialization, so the layer starts from 100 ms and one
    // device.
    s_now = 100;
    s_devices = 1;
    ASSERT_TRUE(AuPlatformInitialize());
    EXPECT_EQ(AuPlatformGetMumbleLink(), nullptr);  // no positional-voice block here
    s_devices = 0;                                  // the only device is unplugged
    // One millisecond short of the poll interval, so this poll must not notice the lost device
    // yet.
    s_now += AU_PLATFORM_POLL_MS - 1;
    AuPlatformPoll();
    // Both start as true so that a false afterwards shows the call wrote it.
    bool devices = true, defaults = true;
    EXPECT_FALSE(AuPlatformTakeDeviceChanges(&devices, &defaults));
    EXPECT_FALSE(devices);
    s_now += 1;
    AuPlatformPoll();
    // The return value and the devices flag are separate: losing the only device sets the flag,
    // but the call still returns false.
    EXPECT_FALSE(AuPlatformTakeDeviceChanges(&devices, &defaults));
    EXPECT_TRUE(devices);
    AuPlatformNotifyDeviceChange(true);
    AuPlatformNotifyDeviceChange(true);  // two changes between frames: one reset
    EXPECT_TRUE(AuPlatformTakeDeviceChanges(&devices, &defaults));
    EXPECT_TRUE(devices && defaults);
    // The previous call took the change, so nothing is left to report.
    EXPECT_FALSE(AuPlatformTakeDeviceChanges(&devices, &defaults));
    AuPlatformShutdown();
    // The replaced counter and clock are process-wide, so they are taken out again before other
    // tests run.
    AuPlatformSetDeviceCounter(nullptr);
    AuTimeSetSource(nullptr);
}

}  // namespace
