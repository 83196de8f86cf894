#pragma once
// The patch dialog the launch reports to. Its stage changes, errors and
// readiness are written to the terminal (and the log) in any case, progress
// at most once a second. With a launcher page (DaSplashCreate) everything
// also goes to the page, with a smoothed download rate, and the page answers
// whether to go on and whether the player pressed Play. Without one the
// dialog keeps patching going and remembers that an error happened. Also the
// splash-style message box of start-up problems.

#include <cstdint>

// Stage numbers of SetStatus.
enum DaStatus : uint32_t {
    DA_STATUS_EXECUTABLE = 2,
    DA_STATUS_VERIFY = 3,
    DA_STATUS_MANIFESTS = 5,
    DA_STATUS_CONTENT = 6,
    DA_STATUS_DONE = 7,
};
// Answers of DaSplashProgress.
constexpr uint32_t DA_PROGRESS_STOP = 2;
constexpr uint32_t DA_PROGRESS_CONTINUE = 3;
// The error number of an archive that cannot be opened.
constexpr uint32_t DA_ERROR_ARCHIVE = 4;

// The page's download rate: each progress report moves it towards the
// bytes per second since the previous report, by half the elapsed seconds
// (all the way after two seconds). Byte counts that go down (a new stage)
// count as no progress; reports in the same millisecond change nothing.
struct DaRate {
    uint64_t lastBytes;
    uint32_t lastMs;  // 0: no report yet
    double bytesPerSecond;
};
void DaRateUpdate(DaRate* rate, uint64_t bytes, uint32_t nowMs);

// Takes a reference to the launcher page (the layer hook) and sends it the
// first progress; false when no page can be made. Only without a page.
bool DaSplashCreate();
// Releases the page; nothing without one.
void DaSplashDestroy();
bool DaSplashHasPage();

// count0: files remaining before play (of a check: files left to read),
// count1: every file still to come, bytes: bytes so far.
uint32_t DaSplashProgress(uint32_t count0, uint32_t count1, uint64_t bytes);
void DaSplashSetStatus(uint32_t status);
void DaSplashSetError(uint32_t code);
// Records the download summary, prints the last progress and readiness,
// and tells the page the download is complete.
void DaSplashReady();
// Whether the player asked to play; without a page, always (after an error
// it is an internal error to ask).
bool DaSplashPoll();
bool DaSplashHasFailed();
// The check of the game data found count damaged files (written to the
// terminal and shown by the launcher page; repairing: they are deleted and
// fetched again).
void DaSplashSetDamaged(uint32_t count, bool repairing);
// A stage without a line of its own fetches files: its progress counts them.
void DaSplashBeginFiles();
uint32_t DaSplashGetDamaged();
// Forgets an error: the next launch in this process starts clean.
void DaSplashReset();

// What the launch downloaded, recorded when it was ready, for the game view
// after the launch. valid: recorded at all; chunked: the downloader fetched
// in ranges.
struct DaDownloadSummary {
    uint32_t valid;
    uint32_t chunked;
    uint64_t finished;   // transfers the downloader finished
    uint64_t bytes;      // bytes received
    uint64_t elapsedMs;  // since the downloader started
};
const DaDownloadSummary& DaSplashGetDownloadSummary();

// Whether another client already runs; when its holder cannot be found
// within a minute, the player is told the client is already running.
bool DaSplashCheckSingleInstance();

// The splash-style message box titled "Vorlane 2" with the text of embedded
// entry 16 on its button; without a display the message goes to the
// standard error and the log.
void DaSplashShowBox(const char* message);
// Embedded text textId formatted with one wide argument into 512
// characters, shown with DaSplashShowBox.
void DaSplashMessage(unsigned textId, const char16_t* argument);
