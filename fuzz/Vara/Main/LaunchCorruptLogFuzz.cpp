// Arbitrary text as "CorruptArchive.log" for the corruption analyser: every
// record read must carry an xid of eight hexadecimal digits (it names a file),
// and no line, however long or damaged, may be read past its end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Core/Collections/Array.h"
#include "Services/File3/FileArchive.h"
#include "Vara/Main/Launch/LaunchAnalyzer.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Entries as the archive layer writes them.
FuzzBytes Written(unsigned count) {
    FuzzBytes bytes;
    for (unsigned i = 0; i < count; ++i) {
        const FileCorruptReport report = {static_cast<int>(i % 4), 0x100000u + i, i % 2, 70000 + i, 65536 * (i + 1),
                                          65536, i * 100, 4096, 0, 200000, 0xabcd0000u + i};
        char text[256];
        const int length = FileFormatCorruptReport(report, text, sizeof text);
        bytes.insert(bytes.end(), text, text + length);
    }
    return bytes;
}

FuzzBytes Text(const char* text) { return FuzzBytes(text, text + strlen(text)); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Written(1));
        seeds.Add(Written(5));
        seeds.Add(Text("Reason: 3\nFileId: 1493e4\nTotalBytes: 999\nBlockOffset: 84\nBlockBytes: 20\n"
                       "DecodeOffset: 0\nDecodeBytes: 0\nXid: 2-0x0000abcd\n"
                       "Reason: 3\nFileId: zz\n"
                       "Reason: 1\nFileId: 10\nTotalBytes: 1\nBlockOffset: 4000000000\nBlockBytes: 20\n"
                       "DecodeOffset: 0\nDecodeBytes: 0\nXid: 2-0x../../x\n"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TArray<LaunchCorruptRecord> records;
    LaunchAnalyzerParseLog(text.c_str(), &records);
    unsigned lines = 1;
    for (char c : text)
        lines += c == '\n';
    if (records.Count() * 8 > lines)
        __builtin_trap();
    for (const LaunchCorruptRecord& record : records) {
        if (strlen(record.xid) != LAUNCH_XID_CHARS || strspn(record.xid, "0123456789abcdefABCDEF") != LAUNCH_XID_CHARS ||
            record.baseId != record.fileId)
            __builtin_trap();
    }
    return 0;
}
