#pragma once
// The profile file: chunks one after the other, every integer little-endian,
// addresses 64-bit.
//
//   "PERF"  u32 268 (the chunk less its tag); u64 program load address;
//           char[256] program path
//   "EVNT"  u32 chunk length; u32 64 (frames per record); u32 9 (type
//           names); 9 x char[16] type names; u32 record count; the records
//   "SAMP"  u32 chunk length; u32 64; u32 record count; the records
//   "MMAP"  u32 chunk length; with the memory map: u32 module count M;
//           M x {char[128] path; u64 bytes of the module's regions};
//           u32 region count R; R x {u32 module index (M: none); u64 base;
//           u64 size; u32 state; u32 protection}
//   "MDMP"  u32 chunk length; u32 entry count; with the memory map the
//           entries {char[128] name; three u32 values} of the heap walk
//
// The lengths of EVNT, SAMP and of the full MMAP and MDMP chunks count the
// whole chunk from its tag. Without the memory map, the length words of MMAP
// and MDMP hold the chunk's own file offset instead, and MDMP's count is 0.

#include <cstdint>

constexpr unsigned PERF_STACK_FRAMES = 64;
constexpr unsigned PERF_TYPE_NAME_CHARS = 16;
constexpr unsigned PERF_PROGRAM_PATH_CHARS = 256;
constexpr unsigned PERF_MODULE_PATH_CHARS = 128;
constexpr unsigned PERF_MAX_MODULES = 512;
constexpr uint32_t PERF_CHUNK_PERF = 0x46524550;  // "PERF" as stored
constexpr uint32_t PERF_CHUNK_EVNT = 0x544E5645;
constexpr uint32_t PERF_CHUNK_SAMP = 0x504D4153;
constexpr uint32_t PERF_CHUNK_MMAP = 0x50414D4D;
constexpr uint32_t PERF_CHUNK_MDMP = 0x504D444D;
constexpr uint32_t PERF_PERF_LENGTH = 4 + 8 + PERF_PROGRAM_PATH_CHARS;

// Region states and protections, in the values the file has always used.
constexpr uint32_t PERF_MEM_COMMIT = 0x1000;
constexpr uint32_t PERF_MEM_RESERVE = 0x2000;
constexpr uint32_t PERF_MEM_FREE = 0x10000;
constexpr uint32_t PERF_PAGE_NOACCESS = 0x01;
constexpr uint32_t PERF_PAGE_READONLY = 0x02;
constexpr uint32_t PERF_PAGE_READWRITE = 0x04;
constexpr uint32_t PERF_PAGE_EXECUTE = 0x10;
constexpr uint32_t PERF_PAGE_EXECUTE_READ = 0x20;
constexpr uint32_t PERF_PAGE_EXECUTE_READWRITE = 0x40;

#pragma pack(push, 1)
struct PerfEventRecord {
    uint32_t sequence;
    uint32_t type;
    uint32_t value;
    uint64_t stack[PERF_STACK_FRAMES];  // [0] inside the recording routine
};
static_assert(sizeof(PerfEventRecord) == 524);

struct PerfSampleRecord {
    uint32_t sequence;
    uint32_t threadId;
    uint64_t stack[PERF_STACK_FRAMES];  // [0] the target's instruction pointer
};
static_assert(sizeof(PerfSampleRecord) == 520);
#pragma pack(pop)

// The type names in type order; the longest fills its 16 bytes unterminated.
extern const char* const PERF_EVENT_TYPE_NAMES[9];
