#pragma once
// The chat log file: the lines of the channels that are logged, decoded and
// written as they arrive, one a line, as UTF-16 (a byte-order mark first):
//
//   2026-12-30T18:04:11Z Ilse.4821: Wolves by the mill.\r\n
//
// The file is the user's alone (0600). It grows to CHAT_LOG_BYTES_MAX; the
// line that would pass that moves the file to its ".old" name (the one
// there before is dropped) and starts a new file, so the log never holds
// more than twice the bound. Lines are written in the order they came, each
// once its text is decoded.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Time.h"

namespace ChatClient {

struct CLine;

constexpr uint64_t CHAT_LOG_BYTES_MAX = uint64_t{8} << 20;

// What receives every line a channel adds.
class ILineSink {
public:
    virtual void OnLine(const CLine& line) = 0;

protected:
    ~ILineSink() = default;
};

class CLogFile final : public ILineSink {
public:
    CLogFile() = default;
    ~CLogFile() { Close(); }
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Closes the open file, then opens (or creates) the one at path to add
    // to; null only closes. False when it cannot be opened.
    bool Open(const char16_t* path);
    // Lines still being decoded are not written.
    void Close();
    bool IsOpen() const { return m_fd.IsValid(); }
    uint64_t GetPosition() const { return m_position; }
    // The bound, for tests.
    void SetBytesMax(uint64_t bytes) { m_bytesMax = bytes; }

    void OnLine(const CLine& line) override;

private:
    struct Pending {
        CLogFile* log;
        FileTime stamp;
        bool decoded;
        TString<char16_t> text;
    };
    static void Decoded(void* param, const char16_t* text);
    void WriteDecoded();
    void Write(FileTime stamp, const char16_t* text);
    bool Reopen(bool rotate);

    CFd m_fd;
    uint64_t m_position = 0;
    uint64_t m_bytesMax = CHAT_LOG_BYTES_MAX;
    char16_t m_path[ENV_MAX_PATH] = {};
    TArray<Pending*> m_pending;
};

// The chat log's place: "ChatLog.txt" in the user's data folder.
void ChatLogDefaultPath(char16_t* path, unsigned chars);

}  // namespace ChatClient
