// Commands of the diagnostic utility with their output captured.

#include <cerrno>
#include <string.h>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/DiagLib/Diag.h"

namespace {

// Arrays for the words need one more slot than this for the closing null pointer.
constexpr unsigned DIAG_MAX_WORDS = 16;
// Run looks at the cancel flag between waits of this length, so it sees a cancel after about 50 ms
// at most.
constexpr uint32_t DIAG_POLL_MS = 50;

// Owns the read end of one pipe. Both readers of a command share one output, whose own lock keeps
// their appends apart.
struct Reader {
    CFd pipe;
    CDiagOutput* output;
};

// Hands over whole lines only; a full buffer without a line end whole; the
// rest when the pipe ends.
unsigned ReaderProc(IThread*, void* argument) {
    Reader* reader = static_cast<Reader*>(argument);
    char buffer[DIAG_READ_BYTES];
    unsigned kept = 0;
    for (;;) {
        // New bytes go behind the unfinished line kept from the last read. There is room for at
        // least one byte, because a full buffer is always handed over in part or whole below; a
        // read of size 0 would look like the end of the pipe.
        const ptrdiff_t got = FdRead(reader->pipe.Get(), buffer + kept, sizeof(buffer) - kept);
        if (got <= 0)
            break;
        kept += static_cast<unsigned>(got);
        // Searches backwards for the last line end. With "ab\ncd" in the buffer lineEnd is 3:
        // "ab\n" goes out, "cd" moves to the front and kept becomes 2. Whole lines keep standard
        // output and standard error from mixing within a line.
        unsigned lineEnd = kept;
        while (lineEnd > 0 && buffer[lineEnd - 1] != '\n')
            --lineEnd;
        if (!lineEnd && kept == sizeof(buffer))
            lineEnd = kept;
        if (!lineEnd)
            continue;
        reader->output->Append(buffer, lineEnd);
        // Source and target can overlap, so memcpy would not do.
        memmove(buffer, buffer + lineEnd, kept - lineEnd);
        kept -= lineEnd;
    }
    if (kept)
        reader->output->Append(buffer, kept);
    return 0;
}

void PrintFailure(CDiagOutput* output, const char* what, int error) {
    output->Printf("%s() failed %u\n%s", what, static_cast<unsigned>(error), strerror(error));
}

// Splits the command line into words in place.
unsigned Split(char* line, const char** argv) {
    unsigned count = 0;
    char* p = line;
    while (*p && count < DIAG_MAX_WORDS) {
        // Spaces become NULs, so each word ends where it stands and argv points into the line,
        // which must outlive it. Quotes have no special meaning.
        while (*p == ' ')
            *p++ = 0;
        if (!*p)
            break;
        argv[count++] = p;
        while (*p && *p != ' ')
            ++p;
    }
    argv[count] = nullptr;
    return count;
}

void Run(const char* commandLine, int stdoutFile, CDiagOutput* output, DiagCancel* cancel) {
    output->Printf("*--> %s <--*\n", commandLine);
    // Output is gathered here and appended in one piece at the end, so text that other threads
    // print meanwhile does not land in the middle of it.
    CDiagOutput collected;
    TString<char> line(commandLine);
    const char* argv[DIAG_MAX_WORDS + 1];
    // A line without words leaves just the heading in the output.
    if (!Split(line.Data(), argv))
        return;
    CFd inRead, inWrite, outRead, outWrite, errRead, errWrite;
    if (!ProcessCreatePipe(&inRead, &inWrite) || !ProcessCreatePipe(&outRead, &outWrite) ||
        !ProcessCreatePipe(&errRead, &errWrite)) {
        PrintFailure(output, "CreatePipe", errno);
        return;
    }
    const int stdio[3] = {inRead.Get(), stdoutFile >= 0 ? stdoutFile : outWrite.Get(), errWrite.Get()};
    CProcess process;
    if (!ProcessSpawnStdio(argv[0], argv, stdio, &process)) {
        // Falls back to ENOENT when the failed start left no error code.
        PrintFailure(output, "Exec", errno ? errno : ENOENT);
        return;
    }
    // The child has its own copies by now. Ours must close before reading starts: while a write
    // end stays open here, the readers would not see the end of the pipe. Closing inWrite gives
    // the child an empty standard input.
    inRead.Reset();
    inWrite.Reset();
    outWrite.Reset();
    errWrite.Reset();
    Reader readers[2] = {{static_cast<CFd&&>(outRead), &collected}, {static_cast<CFd&&>(errRead), &collected}};
    CThread* threads[2] = {};
    for (unsigned i = 0; i < 2; ++i) {
        // If no thread starts, this pipe is read to its end on the calling thread.
        if (!ThreadCreate(&ReaderProc, &readers[i], u"Reader", &threads[i]))
            ReaderProc(nullptr, &readers[i]);
    }
    int code = 0;
    bool ended = false;
    while (!ended) {
        ended = process.Wait(DIAG_POLL_MS, &code);
        // After a kill ended stays false, so no exit code is reported for a cancelled command.
        if (!ended && cancel && cancel->IsSet()) {
            process.Kill();
            break;
        }
    }
    // Both readers must finish before the text is taken, or the last lines would be missing.
    for (CThread* thread : threads) {
        if (thread) {
            thread->StopAndWait();
            thread->Release();
        }
    }
    if (ended && code != 0)
        collected.Printf("'%s' exit code %d", commandLine, code);
    TString<char> text;
    collected.TakeInto(&text);
    output->Append(text.Str(), text.Length());
}

}  // namespace

void CDiagOutput::Append(const char* text, unsigned length) {
    CCriticalSectionScope scope(m_lock);
    m_text.Append(text, 0, length);
}

void CDiagOutput::AppendV(const char* format, FmtArgs args) {
    CCriticalSectionScope scope(m_lock);
    m_text.AppendPrintfV(format, args);
}

void CDiagOutput::TakeInto(TString<char>* out) {
    CCriticalSectionScope scope(m_lock);
    *out = static_cast<TString<char>&&>(m_text);
    // A moved-from string need not be empty, so it is cleared explicitly.
    m_text.Clear();
}

void CDiagOutput::Clear() {
    CCriticalSectionScope scope(m_lock);
    m_text.Clear();
}

void CDiagOutput::Reserve(unsigned bytes) {
    CCriticalSectionScope scope(m_lock);
    m_text.SetAlloc(bytes);
}

void DiagExec(const char* commandLine, CDiagOutput* output, DiagCancel* cancel) {
    // The -1 means no file: standard output goes through the pipe into the output.
    Run(commandLine, -1, output, cancel);
}

namespace {

unsigned ExecProc(IThread*, void* argument) {
    DiagExecJob* job = static_cast<DiagExecJob*>(argument);
    Run(job->commandLine.Str(), -1, &job->output, job->cancel);
    return 0;
}

}  // namespace

bool DiagExecAsync(DiagExecJob* job) {
    if (ThreadCreate(&ExecProc, job, u"Exec", &job->thread))
        return true;
    // A null thread makes a later DiagExecWait return at once, so callers can wait without
    // checking whether the start worked.
    job->thread = nullptr;
    job->output.Printf("%s() failed %u\n%s", "ThreadCreate", static_cast<unsigned>(errno), strerror(errno));
    return false;
}

void DiagExecWait(DiagExecJob* job) {
    if (!job->thread)
        return;
    job->thread->StopAndWait();
    job->thread->Release();
    // Makes a second wait on the same job harmless.
    job->thread = nullptr;
}

void DiagExecToFile(const char* commandLine, const char16_t* file, CDiagOutput* output, DiagCancel* cancel) {
    // The file is opened first, so the command does not run when it cannot be created. It stays
    // open until Run returns; standard error still goes to the output.
    const CFd target = FileCreatePrivate(file);
    if (!target) {
        PrintFailure(output, "Exec", errno);
        return;
    }
    Run(commandLine, target.Get(), output, cancel);
}

void DiagConvertLineEnds(const TString<char>& text, TString<char>* out) {
    out->Clear();
    const char* p = text.Str();
    for (unsigned i = 0; i < text.Length(); ++i) {
        // Existing CRs go first, so "a\r\n" stays "a\r\n" instead of gaining a second CR.
        if (p[i] == '\r' || p[i] == 0)
            continue;
        if (p[i] == '\n')
            out->AppendChar('\r');
        out->AppendChar(p[i]);
    }
}

// Changes nothing in the process: asking for it reports true, turning it off reports false.
bool ProcessSetDepPolicy(bool enable) { return enable; }
