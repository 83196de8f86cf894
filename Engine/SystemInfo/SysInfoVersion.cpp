// File versions, the DirectX level code, optical drives and the minimum
// system requirements.

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/SystemInfo/SysInfo.h"

namespace {

// The signature that opens a fixed file version in a version resource;
// {signature, structure version, version high, version low} follow it.
constexpr uint32_t FIXED_VERSION_SIGNATURE = 0xFEEF04BD;
constexpr size_t VERSION_SCAN_BYTES = 64u << 20;
constexpr size_t VERSION_PIECE_BYTES = 64 * 1024;
constexpr size_t OPTICAL_REPORT_BYTES = 16 * 1024;
constexpr unsigned OPTICAL_PATH_CHARS = 256;

// Versions compare as four 16-bit parts, most significant first.
int Compare(const uint16_t* a, const uint16_t* b) {
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

bool AtLeast(const uint16_t* version, uint16_t major, uint16_t b, uint16_t c, uint16_t d) {
    const uint16_t floor[4] = {major, b, c, d};
    return version[0] == major && Compare(version, floor) >= 0;
}

// Keeps the ids unique, since several failed checks may share one text.
void Fail(TArray<uint32_t>* ids, uint32_t id) {
    for (uint32_t each : *ids) {
        if (each == id)
            return;
    }
    ids->Add(id);
}

}  // namespace

bool SysInfoGetFileVersion(const char16_t* path, uint16_t out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    const CFd in = FileOpenForRead(path);
    if (!in)
        return false;
    // Pieces overlap by the record's 16 bytes, so none is split unseen.
    TArray<uint8_t> piece;
    piece.SetCount(VERSION_PIECE_BYTES + 16);
    size_t kept = 0;
    size_t scanned = 0;
    bool found = false;
    while (!found && scanned < VERSION_SCAN_BYTES) {
        const ptrdiff_t read = FdRead(in.Get(), piece.Data() + kept, VERSION_PIECE_BYTES);
        if (read <= 0)
            break;
        const size_t got = static_cast<size_t>(read);
        const size_t total = kept + got;
        // Tests every byte offset, as the record may start anywhere in the file. The bound keeps
        // the load at offset 12 inside the bytes read.
        for (size_t at = 0; at + 16 <= total; ++at) {
            if (BytesLoadLe32(piece.Data() + at) != FIXED_VERSION_SIGNATURE)
                continue;
            const uint32_t high = BytesLoadLe32(piece.Data() + at + 8);
            const uint32_t low = BytesLoadLe32(piece.Data() + at + 12);
            // Each word packs two parts, upper half first: high 0x00040008 and low 0x00010385 give
            // 4.8.1.901.
            out[0] = static_cast<uint16_t>(high >> 16);
            out[1] = static_cast<uint16_t>(high);
            out[2] = static_cast<uint16_t>(low >> 16);
            out[3] = static_cast<uint16_t>(low);
            found = true;
            break;
        }
        // Carries the last 16 bytes to the front, where the next read is placed behind them. A
        // signature whose record was cut off is then tested again with its remaining bytes; a
        // total below 16 is kept whole.
        kept = total < 16 ? total : 16;
        MemCopy(piece.Data(), piece.Data() + total - kept, kept);
        scanned += got;
    }
    return found;
}

uint16_t SysInfoDirectXLevel(bool d3d9, const uint16_t* d3d8, const uint16_t* ddraw) {
    if (d3d9)
        return 0x9020;
    if (d3d8 && (AtLeast(d3d8, 4, 8, 1, 901) || AtLeast(d3d8, 5, 1, 2600, 901)))
        return 0x8161;
    if (d3d8 && (AtLeast(d3d8, 4, 8, 1, 881) || AtLeast(d3d8, 5, 1, 2600, 881)))
        return 0x8120;
    if (ddraw && (AtLeast(ddraw, 4, 8, 0, 400) || AtLeast(ddraw, 5, 1, 2258, 400)))
        return 0x8020;
    return 0;
}

uint32_t SysInfoOpticalFlags(const char* reportPath, const char* dvdLink) {
    // A drive the system names for DVDs counts without asking it.
    char16_t path[OPTICAL_PATH_CHARS];
    if (dvdLink) {
        StrConvertUtf8ToWide(path, dvdLink, OPTICAL_PATH_CHARS);
        if (FileExists(path) || FileIsDirectory(path))
            return SYSINFO_FLAG_DVD;
    }
    StrConvertUtf8ToWide(path, reportPath, OPTICAL_PATH_CHARS);
    const CFd in = FileOpenForRead(path);
    if (!in)
        return 0;  // no optical drive: nothing to report
    // The kernel's report is a few lines; what lies past this is not read.
    char report[OPTICAL_REPORT_BYTES];
    size_t used = 0;
    // Reads may return less than asked, so they repeat until the end, an error or a full buffer;
    // one byte stays free for the terminator.
    for (ptrdiff_t got; used < sizeof report - 1 && (got = FdRead(in.Get(), report + used, sizeof report - 1 - used)) > 0;)
        used += static_cast<size_t>(got);
    report[used] = 0;
    bool answered = false;
    bool dvd = false;
    for (const char* line = report; *line;) {
        const char* end = StrChr(line, '\n');
        if (!end)
            end = line + StrLen(line);
        if (StrCmp(line, "Can read DVD:", 13) == 0) {
            answered = true;
            // The line has one column per drive, so a single 1 among them is enough: "0 1" counts
            // as a DVD drive.
            for (const char* p = line + 13; p < end; ++p)
                dvd = dvd || *p == '1';
        }
        line = *end ? end + 1 : end;
    }
    if (!answered)
        return SYSINFO_FLAG_OPTICAL_FAILED;
    return dvd ? SYSINFO_FLAG_DVD : 0;
}

// Returns true when at least one requirement failed, not when the machine passes; textIds then
// holds the texts to show.
bool MinSpecCheck(const SysInfoSummary& info, const uint32_t* graphicsCaps, TArray<uint32_t>* textIds) {
    textIds->Clear();
    if (info.wrapper) {
        if (info.osMinor < 7) {
            Fail(textIds, 233);
            LogPrintfA(LOG_ERROR, "Below min spec: Failed OSX 10.7 or greater check. %u.%u reported.",
                       unsigned{info.osMajor}, unsigned{info.osMinor});
        }
    } else if (info.osMajor < 5 || (info.osMajor == 5 && info.servicePackMajor < 2)) {
        // The service pack matters only for major version 5: 5 with pack 1 fails, while 6 with
        // pack 0 passes.
        Fail(textIds, 232);
        LogPrintfA(LOG_ERROR, "Below min spec: Failed WinXP SP2 or greater check. %u version %u service pack reported.",
                   unsigned{info.osMajor}, unsigned{info.servicePackMajor});
    }
    if (info.processors < 2) {
        Fail(textIds, 228);
        LogPrintfA(LOG_ERROR, "Below min spec: Failed dual core or greater check. %u cores reported.",
                   unsigned{info.processors});
    }
    // The floor lies below 2048, so a machine that reports 2010 MiB still passes.
    if (info.memoryMiB < 2000) {
        Fail(textIds, 231);
        LogPrintfA(LOG_ERROR, "Below min spec: Failed 2GB RAM or greater check. %u MB reported.",
                   unsigned{info.memoryMiB});
    }
    if (graphicsCaps) {
        // This bit fails the check when set, the two below when clear. All three share text 229,
        // which is listed once while each failure gets its own log line. Null capabilities skip
        // the group.
        if (*graphicsCaps & 0x8) {
            Fail(textIds, 229);
            LogPrintfA(LOG_ERROR, "Below min spec: Failed depth texture check");
        }
        if (!(*graphicsCaps & 0x10000)) {
            Fail(textIds, 229);
            LogPrintfA(LOG_ERROR, "Below min spec: Failed pixel shader model 3.0 check");
        }
        if (!(*graphicsCaps & 0x1000000)) {
            Fail(textIds, 229);
            LogPrintfA(LOG_ERROR, "Below min spec: Failed vertex shader model 3.0 check");
        }
    }
    return textIds->Count() != 0;
}
