#pragma once
// The video kit's file I/O over bytes in memory, for the fuzz target and the
// benchmark: every read is served at once from the bytes; a read past their
// end stops the program (the kit must never ask for one).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Engine/Video/VideoIo.h"

struct VideoMemoryFile {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t pos = 0;
};

// The file the next open reads.
inline VideoMemoryFile g_videoMemoryFile;

inline uint32_t VideoMemoryRead(int64_t offset, void* destination, uint32_t size) {
    VideoMemoryFile& file = g_videoMemoryFile;
    if (offset >= 0)
        file.pos = offset > file.size ? file.size : static_cast<uint32_t>(offset);
    if (size > file.size - file.pos)
        std::abort();
    std::memcpy(destination, file.data + file.pos, size);
    file.pos += size;
    return size;
}

// For VideoKitSetIo.
inline bool VideoMemoryOpen(VideoIo* io, const char16_t*, uint32_t) {
    io->fileSize = g_videoMemoryFile.size;
    g_videoMemoryFile.pos = 0;
    io->callbacks.readHeader = [](VideoIo*, int64_t offset, void* destination, uint32_t size) {
        return VideoMemoryRead(offset, destination, size);
    };
    io->callbacks.readFrame = [](VideoIo*, uint32_t, int64_t offset, void* destination, uint32_t size) {
        return VideoMemoryRead(offset, destination, size);
    };
    io->callbacks.bufferSize = [](VideoIo*, uint32_t) { return uint32_t{VIDEO_IO_MIN_BUFFER}; };
    io->callbacks.setBuffer = [](VideoIo*, void*, uint32_t, uint32_t, uint32_t) {};
    io->callbacks.idle = [](VideoIo*) { return int32_t{0}; };
    io->callbacks.close = [](VideoIo*) {};
    io->callbacks.background = [](VideoIo*, uint32_t) { return uint32_t{0}; };
    return true;
}
