#pragma once
// The corruption analyser's reading of "CorruptArchive.log", the archive
// layer's record of every block that failed its checks.

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr unsigned LAUNCH_XID_CHARS = 8;

struct LaunchCorruptRecord {
    uint32_t reason;
    uint32_t fileId;
    uint32_t baseId;  // the file id until the manifests name its base
    uint32_t totalBytes;
    uint32_t blockOffset;
    uint32_t blockBytes;
    uint32_t decodeOffset;
    uint32_t decodeBytes;
    char xid[LAUNCH_XID_CHARS + 1];  // hexadecimal digits only: it names the dump
    uint32_t uncompressedBytes;      // from the manifests
};

// Reads the records of the log's text (NUL-terminated; lines end in "\n" or
// "\r\n"): "Reason", "FileId" (hexadecimal), "TotalBytes", "BlockOffset",
// "BlockBytes", "DecodeOffset", "DecodeBytes" in this order, each "Key:
// value", then a line with "Xid: 2-0x" and the dump's eight digits. Lines
// between the last number and the xid line (the read position the archive
// layer adds) are passed over. A line that does not fit drops the record it
// is in; reading goes on with the next line as a new "Reason" line.
void LaunchAnalyzerParseLog(const char* text, TArray<LaunchCorruptRecord>* records);
