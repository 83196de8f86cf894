#pragma once
// The client's start routine, its main function and its shutdown. The main
// thread runs MainStartup: ClientMain takes one of its roads (the diagnostic
// utility, the installation check, or the launch, which ends by starting the
// client context thread), the main thread then waits for the exit event and
// runs ClientShutdown. Every road that does not start the client thread
// signals the exit event itself (EvtQuit).

#include <cstdint>

struct EvtArgs;
struct LogQueueReader;
class IFileSystem;

// The start routine; always 0.
int MainStartup();
void ClientMain();
// Stops the modules in a fixed order; every step tolerates a module that
// never started.
void ClientShutdown();
// The process's exit status: 0 unless the launch reported a failure (a
// login that the command line asked for and that failed: 1), or 128 plus
// the signal's number when a stop signal chose the end, whatever was set
// after it. A stop signal that comes while the client already ends (its end
// told by ClientTellEnd) leaves that end's status.
constexpr int CLIENT_EXIT_FAILED = 1;
void ClientSetExitStatus(int status);
int ClientGetExitStatus();
// A stop signal (SIGINT, SIGTERM), on the platform's signal thread: the
// client ends through its normal shutdown; the terminal hears of it unless
// an end was told before.
void ClientOnStopSignal(int signal);
// Says on the terminal (and in the log) why the client ends: "Vl2: <why>:
// the client ends". Only the first reason is told, a stop signal's among
// them; any thread.
void ClientTellEnd(const char* why);

// ---- Helpers of the client main ----

// The product folder "Vorlane 2" under the user's data folder; kind 1 is
// the application data, kind 2 the documents (the same folder here).
constexpr unsigned CLIENT_FOLDER_APP_DATA = 1;
constexpr unsigned CLIENT_FOLDER_DOCUMENTS = 2;
bool ClientGetUserFolder(unsigned kind, unsigned chars, char16_t* folder);
// The executable's folder.
void ClientGetProgramFolder(unsigned chars, char16_t* folder);
// False when the current time cannot be stored in every time format of the
// time module (the player is then told to set the clock).
bool ClientCheckSystemTime();
// The log queue and the product log file ("Vl2.log", with the flag "log").
void ClientInitLogs();
LogQueueReader* ClientGetLogQueue();
// Destroys the queue and closes the file, when they exist.
void ClientCloseLogs();
// Start-up lines of the product log: the build, the UTC time, the platform.
void ClientLogStartLines();

// ---- Archives ----

constexpr uint32_t CLIENT_ARCHIVE_MULTI = 0x01;
constexpr uint32_t CLIENT_ARCHIVE_COPY = 0x02;
constexpr uint32_t CLIENT_ARCHIVE_LOCAL_DAT = 0x04;
constexpr uint32_t CLIENT_ARCHIVE_SHARED = 0x08;
constexpr uint32_t CLIENT_ARCHIVE_INITIAL = 0x10;
constexpr unsigned CLIENT_ARCHIVE_OPEN_ATTEMPTS = 10;
constexpr uint32_t CLIENT_ARCHIVE_RETRY_MS = 500;
// The corruption marker of the main archive.
constexpr uint32_t CLIENT_CORRUPTION_MARKER_FILE_ID = 14;

uint32_t ClientGetArchiveFlags();
// The string "dat" when given; else "Vl2.dat" in the documents product
// folder (with CLIENT_ARCHIVE_LOCAL_DAT) or in the executable's folder.
void ClientGetArchivePath(uint32_t flags, unsigned chars, char16_t* path);
// Creates the folder and opens the archive, trying CLIENT_ARCHIVE_OPEN_ATTEMPTS
// times; a new reference, or null (logged).
IFileSystem* ClientOpenArchiveFile(uint32_t flags, const char16_t* path);
// The archive error dialog naming the path.
void ClientReportArchiveOpenFailure(const char16_t* path);
// Opens Vl2.dat as the file layer's default archive (once); false (logged
// and shown) when it cannot be opened.
bool ClientOpenArchive();
bool ClientIsArchiveOpen();
// Releases both archives.
void ClientCloseArchives();

// The manifest set: 0 none, 1 min, 2 core, 3 all ("image" makes it 3).
uint32_t ClientGetManifestSet();

// ---- Handlers of the client context ----

void ClientOnCreate(EvtArgs& args, const void* data);
void ClientOnTick(EvtArgs& args, const void* data);
// Network events of the game connection (the game view's part until the
// view exists): a join starts the portal model's following of the
// character model's players, a lost connection empties the character model
// and stops it.
void ClientOnNetEvent(EvtArgs& args, const void* data);
void ClientOnQuit(EvtArgs& args, const void* data);
void ClientOnShutdown(EvtArgs& args, const void* data);
// The file layer's disk errors and the archive's corrupt files.
void ClientOnDiskError(const char16_t* path, unsigned kind);
unsigned ClientOnArchiveCorruption(uint32_t fileId, unsigned recoverable);
