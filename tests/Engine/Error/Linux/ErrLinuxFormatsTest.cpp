// The two byte formats of the crash road: the hand-over to the reporter and
// the dump file, written by the program's own writers and read back, and
// read damaged.

#include <fcntl.h>
#include <sys/socket.h>
#include <ucontext.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDump.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"
#include "Core/Platform/Common/SocketBlocking.h"
#include "Core/Platform/Linux/Exe/ExeCrashReport.h"
#include "tests/Support/LogCapture.h"

namespace {

// Collects bytes until read returns zero or an error, which end the loop alike. On a file that is
// the end of the file; on a socket it comes only when the other end is closed, so a caller that
// still held the writing end would wait here for good.
std::vector<uint8_t> Drain(int fd) {
    std::vector<uint8_t> bytes;
    uint8_t piece[4096];
    for (ssize_t got; (got = read(fd, piece, sizeof(piece))) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    return bytes;
}

// Writes one complete hand-over into a socket pair and returns the raw bytes. Nothing reads while
// the writer runs, so the whole hand-over has to fit in the socket's buffer; the time limit bounds
// the wait if it does not. The inner scope ends the writing socket before Drain reads to the end.
std::vector<uint8_t> WrittenHandover() {
    CFd ours;
    CFd theirs;
    EXPECT_TRUE(SocketBlockingCreatePair(&ours, &theirs));
    {
        CSocketBlocking socket(std::move(ours));
        socket.SetTimeLimit(60000);
        CCrashHandoverWriter writer(&socket);
        writer.Field(CRASH_FIELD_MODE, "send");
        writer.Field(CRASH_FIELD_SERVER, "127.0.0.1:25");
        // Every text goes out under the same key and without an index, so its place in the
        // sequence is what tells the reader which text it is.
        for (unsigned i = 0; i < CRASH_DIALOG_TEXTS; ++i)
            writer.Field(CRASH_FIELD_DIALOG_TEXT, CrashGetDialogText(i));
        // The length is given because the literal holds a zero: 4 + 1 + 6 = 11 bytes go over,
        // including those behind the zero that a string length would miss.
        writer.Field(CRASH_FIELD_REPORT, "text\0hidden", 11);
        writer.End();
        EXPECT_TRUE(writer.Ok());
    }
    return Drain(theirs.Get());
}

// Secrets planted in the stack the dump copies: "<secret>", one across a
// boundary of the 4 KiB pieces the writer reads (from the stack pointer up),
// one inside a piece.
struct PlantedSecrets {
    const char* acrossPieces;
    const char* insidePiece;
};

// Places "<secret>" at an absolute address inside the area, without a terminating zero. The
// brackets let a test see that masking leaves the neighbouring bytes alone. A failed assertion
// leaves just this function, before the copy, so nothing is written outside the area.
void Plant(char* area, size_t areaBytes, uintptr_t at, const char* secret) {
    const std::string text = std::string("<") + secret + ">";
    const uintptr_t base = reinterpret_cast<uintptr_t>(area);
    ASSERT_TRUE(at >= base && at + text.size() <= base + areaBytes);
    MemCopy(area + (at - base), text.data(), text.size());
}

// Dumps the calling thread with the real writer and returns the file's bytes. The record holds
// pointers to locals of this frame, and the stack being copied is this frame and those above it,
// so the write has to happen before the function returns. Without planted secrets the identity
// keeps its default secret list.
std::vector<uint8_t> WrittenDump(const char* path, const PlantedSecrets& planted = {}) {
    // Large enough for the planting below: the chosen boundary lies at most 64 + 4095 bytes into
    // the area, and the second secret starts 1000 bytes after it, still well short of 12288.
    char area[12 * 1024];
    MemClear(area, sizeof(area));
    ucontext_t context;
    getcontext(&context);
    // The writer's pieces are counted from this saved stack pointer, so the boundary for the
    // planted secret is derived from the same value and not from page addresses.
    const uintptr_t sp = static_cast<uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
    CrashReportIdentity identity;
    identity.buildId = 4711;
    identity.programId = 111;
    identity.flags = 0x20;
    const char* secrets[2] = {planted.acrossPieces, planted.insidePiece};
    if (planted.acrossPieces) {
        // Steps through sp + 4096, sp + 8192 and so on to the first boundary at least 64 bytes
        // inside the area, which leaves room for the text to begin 7 bytes before it.
        uintptr_t boundary = sp + 4096;
        while (boundary < reinterpret_cast<uintptr_t>(area) + 64)
            boundary += 4096;
        // Seven bytes lie before the boundary, "<" and six letters: "<across" ends one piece and
        // "-two-pieces-secret>" begins the next.
        Plant(area, sizeof(area), boundary - 7, planted.acrossPieces);
        Plant(area, sizeof(area), boundary + 1000, planted.insidePiece);
        identity.secrets = secrets;
        identity.secretCount = 2;
    }
    // The stores above stay: the writer reads the stack behind the compiler's back.
    asm volatile("" : : "r"(area) : "memory");
    ErrorThreadTrace trace;
    DebugHelpStackWalk(&context, false, &trace);
    const ErrorExceptionInfo exception = {11, {1, 16}};
    const ErrorExceptionPointers pointers = {&exception, &context};
    // The id is the calling thread's own, in keeping with the context taken above; the round-trip
    // test expects this thread to be marked as the current one.
    const uint64_t id = static_cast<uint64_t>(gettid());
    const ucontext_t* contexts[1] = {&context};
    const char16_t* names[1] = {u"Main"};
    const ErrorThreadTrace* traces[1] = {&trace};
    ErrorRecord record;
    record.m_type = ERROR_TYPE_EXCEPTION;
    record.m_text = "Exception";
    record.m_file = "x.cpp";
    record.m_line = 9;
    record.m_threadCount = 1;
    record.m_threadIds = &id;
    record.m_threadContexts = contexts;
    record.m_threadNames = names;
    record.m_threadTraces = traces;
    record.m_exception = &pointers;
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
    EXPECT_TRUE(CrashDumpWrite(fd, &record, identity));
    // The same descriptor is read back, and writing has left its offset at the end; without the
    // rewind Drain would return nothing.
    lseek(fd, 0, SEEK_SET);
    std::vector<uint8_t> bytes = Drain(fd);
    close(fd);
    unlink(path);
    return bytes;
}

}  // namespace

// Parses an undamaged hand-over and compares fields of different kinds: single texts, a text with
// a zero inside, the repeated dialog texts and a field that was not sent.
TEST(ErrLinuxHandover, ReadsWhatTheCrashedSideWrote) {
    const std::vector<uint8_t> bytes = WrittenHandover();
    CrashHandover handover;
    ASSERT_TRUE(CrashHandoverParse(bytes.data(), bytes.size(), &handover));
    EXPECT_STREQ(handover.fields[CRASH_FIELD_MODE].Str(), "send");
    EXPECT_STREQ(handover.fields[CRASH_FIELD_SERVER].Str(), "127.0.0.1:25");
    EXPECT_STREQ(handover.fields[CRASH_FIELD_REPORT].Str(), "text");  // up to an embedded zero
    EXPECT_EQ(handover.dialogTextCount, CRASH_DIALOG_TEXTS);
    EXPECT_STREQ(handover.dialogTexts[10].Str(), "Cancel send:%u");
    // The writer sent no notice, and the reader has to tell a missing field from an empty one.
    EXPECT_FALSE(handover.present[CRASH_FIELD_NOTICE]);
}

TEST(ErrLinuxHandover, TheReaderKnowsWhenTheEndFieldHasCome) {
    // Fed as the bytes arrive, one at a time: complete exactly with the end
    // field, so the reporter never waits for the writer to close.
    const std::vector<uint8_t> good = WrittenHandover();
    // Carried from call to call, so the check can go on from where the shorter prefix of the same
    // stream ended. It belongs to one stream, which is why each damaged copy below starts with its
    // own zero.
    size_t scanned = 0;
    for (size_t length = 0; length < good.size(); ++length)
        ASSERT_FALSE(CrashHandoverIsComplete(good.data(), length, &scanned)) << length;
    EXPECT_TRUE(CrashHandoverIsComplete(good.data(), good.size(), &scanned));
    // Bytes that are already wrong need no more: the parse refuses them.
    for (const size_t damaged : {size_t{0}, size_t{8}, size_t{15}}) {
        // Byte 0 is at the front of the header, byte 8 in the first field's key and byte 15 in its
        // length.
        std::vector<uint8_t> bad = good;
        bad[damaged] = 0xFF;
        size_t from = 0;
        // Only 64 bytes are offered. The loop above showed that a good prefix this short is
        // incomplete, so a true answer here comes from the damage and not from the end field.
        EXPECT_TRUE(CrashHandoverIsComplete(bad.data(), 64, &from)) << damaged;
    }
}

TEST(ErrLinuxHandover, DamagedBytesAreRefused) {
    const std::vector<uint8_t> good = WrittenHandover();
    // Every cut before the end field is refused, as is a field that claims
    // more than is there, an unknown key and a wrong version.
    for (size_t length = 0; length + 8 < good.size(); ++length) {
        CrashHandover handover;
        ASSERT_FALSE(CrashHandoverParse(good.data(), length, &handover)) << length;
    }
    // Each case starts from a fresh copy of the good bytes, so that a refusal has one cause and
    // not the damage left by the case before.
    std::vector<uint8_t> bad = good;
    bad[12] = 0xFF;  // the first field's length
    CrashHandover handover;
    EXPECT_FALSE(CrashHandoverParse(bad.data(), bad.size(), &handover));
    bad = good;
    bad[8] = 200;  // the first field's key
    EXPECT_FALSE(CrashHandoverParse(bad.data(), bad.size(), &handover));
    bad = good;
    bad[4] = 9;  // the version
    EXPECT_FALSE(CrashHandoverParse(bad.data(), bad.size(), &handover));
}

// Writes a dump of the running test and checks that each value put into the record or the identity
// by WrittenDump comes back, along with what the writer adds by itself: process id, registers,
// stack and modules.
TEST(ErrLinuxDump, ReadsBackWhatTheWriterWrote) {
    const std::vector<uint8_t> bytes = WrittenDump("/tmp/vl-dump-roundtrip.dmp");
    CrashDump dump;
    const char* error = nullptr;
    ASSERT_TRUE(CrashDumpRead(bytes.data(), bytes.size(), &dump, &error)) << error;
    EXPECT_EQ(dump.version, CRASH_DUMP_VERSION);
    EXPECT_EQ(dump.pid, static_cast<uint32_t>(getpid()));
    EXPECT_EQ(dump.errorType, static_cast<uint32_t>(ERROR_TYPE_EXCEPTION));
    EXPECT_EQ(dump.buildId, 4711u);
    EXPECT_EQ(dump.programId, 111u);
    EXPECT_EQ(dump.flags, 0x20u);
    EXPECT_STREQ(dump.text.Str(), "Exception");
    EXPECT_STREQ(dump.sourceFile.Str(), "x.cpp");
    EXPECT_EQ(dump.line, 9u);
    ASSERT_TRUE(dump.hasException);
    EXPECT_EQ(dump.exceptionCode, 11u);
    EXPECT_EQ(dump.exceptionParams[1], 16u);
    EXPECT_EQ(dump.exceptionThread, static_cast<uint64_t>(gettid()));
    ASSERT_EQ(dump.threads.Count(), 1u);
    const CrashDumpThread& thread = dump.threads[0];
    EXPECT_EQ(thread.flags, CRASH_DUMP_THREAD_CURRENT | CRASH_DUMP_THREAD_REGISTERS);
    EXPECT_EQ(thread.name.Length(), 4u);
    // The number of general registers in a ucontext on x86-64 Linux, so the whole set is stored
    // and REG_RSP can index it directly.
    EXPECT_EQ(thread.registers.Count(), 23u);
    // The stack copy begins at the stack pointer; a reader finds the byte for address a at offset
    // a - stackAddress.
    EXPECT_EQ(thread.registers[REG_RSP], thread.stackAddress);
    EXPECT_GT(thread.frames.Count(), 2u);
    EXPECT_EQ(thread.stack.Count() % 4096, 0u);
    // The program itself comes first, followed by at least one more module such as a shared
    // library.
    ASSERT_GT(dump.modules.Count(), 1u);
    EXPECT_STREQ(dump.modules[0].path.Str(), DebugHelpGetProgramPath());
    EXPECT_EQ(dump.modules[0].base, DebugHelpGetProgramBase());
}

// Plants one secret across a piece boundary and one inside a piece. The first catches a writer
// that masks each piece alone and so misses a match split between two.
TEST(ErrLinuxDump, SecretsInTheCopiedStackAreMasked) {
    const std::string across = "across-two-pieces-secret";
    const std::string inside = "inside-one-piece";
    const std::vector<uint8_t> bytes =
        WrittenDump("/tmp/vl-dump-secrets.dmp", PlantedSecrets{across.c_str(), inside.c_str()});
    // Searches the raw file and not just the parsed stack, so a secret copied into some other
    // record would be found too.
    const auto contains = [&bytes](const std::string& text) {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    };
    EXPECT_FALSE(contains(across));
    EXPECT_FALSE(contains(inside));
    // The mask has the secret's own length, 24 stars here and 16 below, with both brackets intact.
    // Bytes behind a secret therefore keep their offsets in the stack copy.
    EXPECT_TRUE(contains("<" + std::string(across.size(), '*') + ">"));
    EXPECT_TRUE(contains("<" + std::string(inside.size(), '*') + ">"));
    CrashDump dump;
    const char* error = nullptr;
    ASSERT_TRUE(CrashDumpRead(bytes.data(), bytes.size(), &dump, &error)) << error;
    EXPECT_EQ(dump.threads[0].stack.Count() % 4096, 0u);
}

TEST(ErrLinuxDump, DamagedFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = WrittenDump("/tmp/vl-dump-damaged.dmp");
    // Cuts at every length short of the whole file.
    for (size_t length = 0; length < good.size(); length += length < 4096 ? 1 : 97) {
        CrashDump dump;
        const char* error = nullptr;
        ASSERT_FALSE(CrashDumpRead(good.data(), length, &dump, &error)) << length;
        ASSERT_NE(error, nullptr);
    }
    // A thread record whose stack claims more bytes than its record holds.
    std::vector<uint8_t> bad = good;
    // Walks the records by hand: the first starts at byte 12, and each has an 8-byte head with the
    // kind at offset 0 and the payload length at offset 4. Adding 8 + length leads to the next
    // head.
    size_t at = 12;
    while (at + 8 <= bad.size()) {
        const uint32_t kind = bad[at] | bad[at + 1] << 8;
        const uint32_t length = bad[at + 4] | bad[at + 5] << 8 | bad[at + 6] << 16 | static_cast<uint32_t>(bad[at + 7]) << 24;
        if (kind == CRASH_DUMP_THREAD) {
            // With both low bytes at 0xFF the count reads 65535 units where "Main" had 4, so the
            // name runs past the end of its record.
            bad[at + 8 + 8 + 4] = 0xFF;  // the name's unit count
            bad[at + 8 + 8 + 5] = 0xFF;
            break;
        }
        at += 8 + length;
    }
    CrashDump dump;
    const char* error = nullptr;
    // Capturing starts after the cuts above, so that the one line expected below can come only
    // from this read.
    CLogCapture log;
    EXPECT_FALSE(CrashDumpRead(bad.data(), bad.size(), &dump, &error));
    EXPECT_STREQ(error, "damaged record");
    // The log names the record.
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Data check failed: crash dump: record "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(kind " + std::to_string(CRASH_DUMP_THREAD) + ", "), std::string::npos) << lines[0];
    std::vector<uint8_t> header = good;
    header[0] = 'X';
    EXPECT_FALSE(CrashDumpRead(header.data(), header.size(), &dump, &error));
    EXPECT_STREQ(error, "not a dump file");
}

// Checks the settings the handler reports from. They belong to the process and not to the test, so
// the first expectations on dialog texts and extra information hold only while nothing else in the
// process has set them.
TEST(ErrLinuxSettings, DialogTextsErrorLinesAndExtraInformation) {
    const char* eleven[11] = {};
    const char* thirteen[13] = {};
    for (const char*& text : eleven)
        text = "x";
    for (const char*& text : thirteen)
        text = "x";
    // Tables of 11 and of 13 entries are both turned down: text 0 is still the default and not
    // "x". An index past the last text gives an empty string.
    CrashSetDialogTexts(11, eleven);
    CrashSetDialogTexts(13, thirteen);
    EXPECT_STREQ(CrashGetDialogText(0), "&Send report to Tolmerin");
    EXPECT_STREQ(CrashGetDialogText(12), "");

    // The newest 2048 bytes are kept, the oldest dropped from the front.
    CrashLogErrorLine(std::string(1000, 'a').c_str());
    CrashLogErrorLine(std::string(1000, 'b').c_str());
    CrashLogErrorLine(std::string(600, 'c').c_str());
    char log[CRASH_ERROR_LOG_BYTES];
    const unsigned length = CrashGetErrorLog(log, sizeof(log));
    EXPECT_EQ(length, CRASH_ERROR_LOG_BYTES - 1);
    // With their line ends the three lines take 1002 + 1002 + 602 = 2606 bytes, and 2047 fit
    // beside the terminating zero. The 559 oldest go, which leaves 1000 - 559 = 441 of the first
    // line. Anything logged earlier is pushed out too, so the log need not start empty.
    EXPECT_EQ(std::string(log), std::string(441, 'a') + "\r\n" + std::string(1000, 'b') + "\r\n" +
                                    std::string(600, 'c') + "\r\n");
    // A line longer than 1021 bytes is cut there.
    CrashLogErrorLine(std::string(3000, 'd').c_str());
    CrashGetErrorLog(log, sizeof(log));
    // The last 1023 bytes are the cut line's 1021 and its line end, which is added after the cut
    // and so is not lost.
    EXPECT_EQ(std::string(log).substr(std::string(log).size() - 1023), std::string(1021, 'd') + "\r\n");

    EXPECT_EQ(CrashGetExtraInfo(), nullptr);
    CrashAddInfo(u"DirectX Device Info", u"Adapter: none");
    EXPECT_STREQ(CrashGetExtraInfo(), "*--> DirectX Device Info <--*\r\nAdapter: none\r\n");

    CrashSetAppName(u"Vl2\u00e9.exe");
    // The name is kept as plain ASCII: the one unit outside it becomes one question mark, not two
    // UTF-8 bytes.
    EXPECT_STREQ(CrashGetAppName(), "Vl2?.exe");
    EXPECT_STREQ(CrashGetReportServer(), CRASH_DEFAULT_REPORT_SERVER);
    CrashSetReportServer("127.0.0.1:2525");
    EXPECT_STREQ(CrashGetReportServer(), "127.0.0.1:2525");
    CrashSetReportServer(nullptr);
}
