// Corrupt-file reports: one per failed block, appended to "CorruptArchive.log"
// in the user-data folder, with the block's bytes as read saved beside it in
// "Corrupt-%08x.dat" under the report's id.

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/Time.h"
#include "Services/File3/FileArchiveInt.h"

namespace {

constexpr unsigned REPORT_PATH_CHARS = 260;
constexpr char16_t REPORT_LOG_NAME[] = u"CorruptArchive.log";
constexpr char16_t REPORT_DUMP_PATTERN[] = u"Corrupt-*.dat";

// The dumps of the user-data folder by age: every new one is compared with
// those kept, and the oldest beyond the limit are deleted.
class CDumpList final : public IFileFindNotify {
public:
    void FileFound(unsigned kindFlags, uint32_t, uint32_t, uint32_t lastWriteLow, uint32_t lastWriteHigh,
                   const char16_t* fullPath) override {
        if (!(kindFlags & FILE_KIND_FILE))
            return;
        const uint64_t written = uint64_t{lastWriteHigh} << 32 | lastWriteLow;
        if (m_count < FILE_CORRUPT_DUMPS_KEPT + 1) {
            Put(m_count++, written, fullPath);
            return;
        }
        // Full: the new one takes the oldest's place when it is newer.
        unsigned oldest = 0;
        for (unsigned i = 1; i < m_count; ++i) {
            if (m_dumps[i].written < m_dumps[oldest].written)
                oldest = i;
        }
        if (written > m_dumps[oldest].written) {
            FileDelete(m_dumps[oldest].path);
            Put(oldest, written, fullPath);
        } else {
            FileDelete(fullPath);
        }
    }
    // Deletes the oldest while more than the limit are left.
    void Trim() {
        while (m_count > FILE_CORRUPT_DUMPS_KEPT) {
            unsigned oldest = 0;
            for (unsigned i = 1; i < m_count; ++i) {
                if (m_dumps[i].written < m_dumps[oldest].written)
                    oldest = i;
            }
            FileDelete(m_dumps[oldest].path);
            m_dumps[oldest] = m_dumps[--m_count];
        }
    }

private:
    void Put(unsigned index, uint64_t written, const char16_t* path) {
        m_dumps[index].written = written;
        StrCopy(m_dumps[index].path, path, REPORT_PATH_CHARS);
    }
    struct Dump {
        uint64_t written;
        char16_t path[REPORT_PATH_CHARS];
    };
    Dump m_dumps[FILE_CORRUPT_DUMPS_KEPT + 1] = {};
    unsigned m_count = 0;
};

void ReportTrimDumps() {
    char16_t folder[REPORT_PATH_CHARS];
    char16_t pattern[REPORT_PATH_CHARS];
    EnvGetUserDataFolder(REPORT_PATH_CHARS, folder);
    PathJoin(pattern, folder, REPORT_DUMP_PATTERN, REPORT_PATH_CHARS);
    CDumpList dumps;
    FileFindFiles(pattern, FILE_FIND_FILES, &dumps);
    dumps.Trim();
}

// Writes bytes at the end of the file (or at 0 when truncating), creating it
// when missing. Failures lose the report, never the read's result.
void ReportWrite(const char16_t* name, const void* data, uint32_t size, bool append) {
    char16_t folder[REPORT_PATH_CHARS];
    char16_t path[REPORT_PATH_CHARS];
    EnvGetUserDataFolder(REPORT_PATH_CHARS, folder);
    PathJoin(path, folder, name, REPORT_PATH_CHARS);
    unsigned error = 0;
    uint64_t end = 0;
    IFileAsync* file = FileOpenAsync(path, FILE_OPEN_READ | FILE_OPEN_WRITE | FILE_OPEN_SHARED_READ,
                                     append ? FILE_OPEN_MODE_OPEN_ALWAYS : FILE_OPEN_MODE_CREATE_ALWAYS, &error, &end);
    if (!file)
        return;
    if (size)
        file->Write(append ? end : 0, size, data);
    file->Close();
}

}  // namespace

int FileFormatCorruptReport(const FileCorruptReport& report, char* text, unsigned chars) {
    return StrPrintf(text, chars,
                     "Reason: %d\r\nFileId: 0x%08x (%u)\r\nTotalBytes: %u\r\nBlockOffset: %u\r\n"
                     "BlockBytes: %u\r\nDecodeOffset: %u\r\nDecodeBytes: %u\r\nReadOffset: %u\r\n"
                     "ReadLength: %u\r\nXid: 2-0x%08x\r\n\r\n",
                     report.reason, report.fileId, report.stream, report.totalBytes, report.blockOffset,
                     report.blockBytes, report.decodeOffset, report.decodeBytes, report.readOffset, report.readLength,
                     report.id);
}

void File::CStreamedFile::Report(int reason, const uint8_t* block, uint32_t blockSize, uint32_t readSoFar,
                                 uint32_t decodeOffset, uint32_t decodeBytes) {
    const uint32_t id = (TimeGetMs() << 16) ^ TimeGetMs();
    const FileCorruptReport report = {reason,       m_fileId,    static_cast<unsigned>(m_stream),
                                      m_totalBytes, readSoFar,   blockSize,
                                      decodeOffset, decodeBytes, m_readOffset,
                                      m_readLength, id};
    char text[512];
    const int length = FileFormatCorruptReport(report, text, sizeof text);
    ReportWrite(REPORT_LOG_NAME, text, length > 0 ? static_cast<uint32_t>(length) : 0, true);
    char16_t name[32];
    StrPrintf(name, 32, u"Corrupt-%08x.dat", id);
    ReportWrite(name, block, blockSize, false);
    // A file that stays damaged is dumped again at each read of it.
    ReportTrimDumps();
}
