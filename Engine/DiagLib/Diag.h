#pragma once
// The diagnostic utility: a small progress window with six test rows while a
// thread of its own runs a fixed list of network and system tests, collects
// everything they print into one text and writes it to "NetworkDiag.log".
// Commands run with an argument vector and pipes, never through a shell.
//
// Without a display the tests run all the same and the rows are reported on
// the standard error.

#include <atomic>
#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Platform/Common/Sync.h"

constexpr unsigned DIAG_TESTS = 6;
constexpr unsigned DIAG_SECTIONS = 12;
constexpr unsigned DIAG_PATH_CHARS = 260;
constexpr uint32_t DIAG_WAIT_MS = 10000;
constexpr uint32_t DIAG_WAIT_STEP_MS = 1000;
constexpr unsigned DIAG_READ_BYTES = 8192;
constexpr unsigned DIAG_OUTPUT_RESERVE = 64 * 1024;

// The dialog's states.
enum DiagState : uint32_t {
    DIAG_STATE_RUNNING = 0,
    DIAG_STATE_CANCELLING = 1,
    DIAG_STATE_FINISHED = 2,
};

// What the installation and the client main give the utility. Host names
// and ports are settings (VL_DIAG_HOST, VL_DIAG_TRACE_HOST,
// VL_DIAG_ECHO_HOST, VL_DIAG_SERVICE_HOST, VL_DIAG_HTTP_PORT,
// VL_DIAG_GAME_PORT), read by DiagReadSettings.
struct DiagConfig {
    uint32_t buildId;
    uint32_t programId;
    TString<char> title;        // the product's display name
    TString<char> diagHost;     // the maker's diagnostic host
    TString<char> traceHost;    // the maker's trace host
    TString<char> echoHost;     // the address-echo web service
    TString<char> serviceHost;  // replaces the service names of the connect tests when set
    uint16_t httpPort;
    uint16_t gamePort;
};
void DiagReadSettings(DiagConfig* config);

// Text that tests print into, under a lock (readers and connect attempts
// write from several threads).
class CDiagOutput {
public:
    void Append(const char* text, unsigned length);
    void AppendV(const char* format, FmtArgs args);
    template <class... A>
    void Printf(const char* format, const A&... args) {
        AppendV(format, TFmtPack<A...>(args...));
    }
    // Takes the text out, leaving this empty.
    void TakeInto(TString<char>* out);
    const TString<char>& Text() const { return m_text; }
    void Clear();
    void Reserve(unsigned bytes);

private:
    CCriticalSection m_lock;
    TString<char> m_text;
};

// The cancel state the tests watch.
struct DiagCancel {
    std::atomic<bool> flag{false};
    CEvent event{false, false};  // manual reset: every wait sees it
    void Set() {
        flag.store(true, std::memory_order_release);
        event.Set();
    }
    bool IsSet() const { return flag.load(std::memory_order_acquire); }
};

// Runs a command line (words separated by spaces), writing "*--> line <--*"
// and then everything it prints on its standard output and error. A cancel
// ends it at once.
void DiagExec(const char* commandLine, CDiagOutput* output, DiagCancel* cancel);
// The same on a new thread "Exec"; the job must live until the thread is
// waited for (DiagExecWait). False, with the failure written into the job's
// output, when no thread could start.
struct DiagExecJob {
    TString<char> commandLine;
    CDiagOutput output;
    DiagCancel* cancel = nullptr;
    class CThread* thread = nullptr;
};
bool DiagExecAsync(DiagExecJob* job);
// Waits for the job's thread and releases it.
void DiagExecWait(DiagExecJob* job);
// The same with the standard output going to the file (the DirectX step).
void DiagExecToFile(const char* commandLine, const char16_t* file, CDiagOutput* output, DiagCancel* cancel);
// The output of a finished run as the log file holds it: NUL and CR dropped,
// every LF as CR LF.
void DiagConvertLineEnds(const TString<char>& text, TString<char>* out);

// The run: every section in order, then the closing lines; writes the log.
// The row callbacks tell a window (or the standard error) about progress.
class IDiagProgress {
public:
    virtual void OnRow(unsigned row, bool done) = 0;
    // The run ended: completed or cancelled.
    virtual void OnEnd(bool completed) = 0;

protected:
    ~IDiagProgress() = default;
};
// Runs the tests on the calling thread; true when every section ran.
bool DiagRunTests(const DiagConfig& config, const char16_t* logPath, DiagCancel* cancel, IDiagProgress* progress);
const char* DiagGetRowLabel(unsigned row);

// Shows the utility and runs it. A dialog result of 1 ("View results")
// opens the log with the desktop's opener.
int DiagRun(const DiagConfig& config, const char16_t* logPath);
const char16_t* DiagGetLogFileName();
// The utility's window while it is shown, else 0 (tests drive it).
uint32_t DiagGetShownWindow();

// Data execution prevention: always on for this program's data; it can be
// asked for, not turned off.
bool ProcessSetDepPolicy(bool enable);
