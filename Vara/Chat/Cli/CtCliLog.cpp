// The chat log file.

#include "Vara/Chat/Cli/CtCliLog.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Chat/Cli/CtCliCommand.h"
#include "Vara/Chat/Cli/CtCliContext.h"

namespace ChatClient {

namespace {

// Turns chat lines into a text file by way of an asynchronous decode. OnLine queues an entry and
// starts its decode, Decoded fills the entry in, and WriteDecoded writes out the finished entries
// at the front of the queue. Write formats one line and has Reopen rotate the file when needed. An
// invalid m_fd means logging is off: after a failed open or write, new lines are ignored and
// queued ones are discarded unwritten until Open succeeds.
constexpr char16_t BYTE_ORDER_MARK = 0xFEFF;

// Low byte first, whatever the machine's own order: the mark 0xFEFF goes out as FF FE.
void PutUnit(TArray<uint8_t>* bytes, char16_t unit) {
    bytes->Add(static_cast<uint8_t>(unit));
    bytes->Add(static_cast<uint8_t>(unit >> 8));
}

void OldPath(const char16_t* path, char16_t* old, unsigned chars) { StrPrintf(old, chars, u"%s.old", path); }

}  // namespace

void ChatLogDefaultPath(char16_t* path, unsigned chars) {
    char16_t data[ENV_MAX_PATH];
    EnvGetUserDataFolder(ENV_MAX_PATH, data);
    StrPrintf(path, chars, u"%s/ChatLog.txt", data);
}

bool CLogFile::Open(const char16_t* path) {
    Close();
    if (!path || !path[0])
        return false;
    StrCopy(m_path, path, ENV_MAX_PATH);
    return Reopen(false);
}

bool CLogFile::Reopen(bool rotate) {
    m_fd.Reset();
    m_position = 0;
    if (rotate) {
        char16_t old[ENV_MAX_PATH];
        OldPath(m_path, old, ENV_MAX_PATH);
        FileDelete(old);
        // If the move fails the log itself is deleted, since the open below appends and would
        // carry on in the full file.
        if (!FileMove(m_path, old))
            FileDelete(m_path);
    }
    m_fd = FileOpenPrivateForAppend(m_path, &m_position);
    if (!m_fd) {
        LogPrintfA(LOG_ERROR, "The chat log cannot be opened; chat is not logged");
        return false;
    }
    // Position 0 means a new or empty file. A log that already has content keeps its start and is
    // only added to.
    if (m_position == 0) {
        TArray<uint8_t> mark;
        PutUnit(&mark, BYTE_ORDER_MARK);
        if (!FdWriteAll(m_fd.Get(), mark.Data(), mark.Count())) {
            m_fd.Reset();
            return false;
        }
        m_position = mark.Count();
    }
    return true;
}

void CLogFile::Close() {
    for (Pending* pending : m_pending) {
        // An undecoded entry is still the param of a callback to come, so its decode is cancelled
        // before the entry is freed.
        if (!pending->decoded)
            TextDecodeCancel(&Decoded, pending);
        MemDelete(pending);
    }
    m_pending.Free();
    m_fd.Reset();
    m_position = 0;
}

void CLogFile::OnLine(const CLine& line) {
    if (!IsOpen() || line.text.IsEmpty() || !TextValidateCoded(line.text.Str()) || !TextGetSource())
        return;
    // The line's text with a line end, which the decoding keeps, and which
    // the written line ends in place of.
    TArray<char16_t> coded;
    TextAppendCodedToBuffer(&coded, TextCoded(line.text.Str()));
    TextEncodeStrToBuffer(&coded, CHAT_TEXT_LINE_END);
    auto* pending = MemNew<Pending>(MemCategoryGetText());
    pending->log = this;
    pending->stamp = line.stamp;
    pending->decoded = false;
    // Queued before the decode starts, so the entry is in place even if Decoded is called at once.
    m_pending.Add(pending);
    TextDecodeAsync(TextCoded(coded.Data()), &Decoded, pending);
}

void CLogFile::Decoded(void* param, const char16_t* text) {
    auto* pending = static_cast<Pending*>(param);
    pending->decoded = true;
    pending->text = text ? text : u"";
    pending->log->WriteDecoded();
}

void CLogFile::WriteDecoded() {
    // Lines leave in the order they came: a line decoded early waits for
    // the ones before it.
    unsigned done = 0;
    while (done < m_pending.Count() && m_pending[done]->decoded) {
        Pending* pending = m_pending[done++];
        // The line end the decoding kept goes (the strings may lack it).
        const unsigned length = pending->text.Length();
        if (length && pending->text.Str()[length - 1] == u'\n')
            pending->text.Data()[length - 1] = 0;
        // Looks at the first unit, as length was taken before the cut: a text of just a line end
        // is now empty and is skipped.
        if (pending->text.Str()[0])
            Write(pending->stamp, pending->text.Str());
        MemDelete(pending);
    }
    if (done) {
        // The first done entries are freed by now. With 5 queued and 2 done, the 3 from index 2
        // move to index 0.
        m_pending.Move(0, done, m_pending.Count() - done);
        m_pending.SetCount(m_pending.Count() - done);
    }
}

void CLogFile::Write(FileTime stamp, const char16_t* text) {
    if (!IsOpen())
        return;
    TimeDesc utc = {};
    TimeFileTimeToDesc(&utc, stamp);
    char16_t head[32];
    StrPrintf(head, 32, u"%4d-%02d-%02dT%02d:%02d:%02dZ ", utc.year, utc.month, utc.day, utc.hour, utc.minute,
              utc.second);
    TArray<uint8_t> bytes;
    for (const char16_t* c = head; *c; ++c)
        PutUnit(&bytes, *c);
    for (const char16_t* c = text; *c; ++c) {
        if (*c == u'\n')
            PutUnit(&bytes, u'\r');
        PutUnit(&bytes, *c);
    }
    PutUnit(&bytes, u'\r');
    PutUnit(&bytes, u'\n');
    // A file holding only its 2-byte mark is never rotated, so a line longer than the bound is
    // still written, whole, to a fresh file. When Reopen fails, m_fd is left invalid and this line
    // is dropped.
    if (m_position + bytes.Count() > m_bytesMax && m_position > sizeof BYTE_ORDER_MARK && !Reopen(true))
        return;
    if (!FdWriteAll(m_fd.Get(), bytes.Data(), bytes.Count())) {
        LogPrintfA(LOG_ERROR, "A chat line could not be written to the chat log; chat is no longer logged");
        m_fd.Reset();
        return;
    }
    m_position += bytes.Count();
}

}  // namespace ChatClient
