#pragma once
// The client's crash handler: its answer to every error report. It builds the
// crash report, appends it to "Tolmerin.log" and writes the dump "Crash.dmp",
// both in the user's private data folder, and lets a fresh reporter process
// (this program started again with CRASH_REPORTER_ARGUMENT) show the crash
// dialog and mail the report. The crashed process itself allocates nothing on
// this road.
//
// The settings are written at start-up and read during a crash without locks.

#include <cstdint>

class ErrorRecord;

// Flags (CrashSetFlags replaces the whole word).
constexpr uint32_t CRASH_FLAG_NO_DIALOG = 0x04;     // no dialog, nothing sent
constexpr uint32_t CRASH_FLAG_SEND_AT_ONCE = 0x08;  // send without a dialog, wait for the result
constexpr uint32_t CRASH_FLAG_TRANSGAMING = 0x10;   // like 0x08, then one message box
constexpr uint32_t CRASH_FLAG_SILENT = 0x20;        // no dialog, no mail; log and dump only

constexpr unsigned CRASH_SETTING_BYTES = 128;
constexpr unsigned CRASH_DIALOG_TEXTS = 12;
constexpr unsigned CRASH_ERROR_LOG_BYTES = 2048;
constexpr unsigned CRASH_SECRETS = 16;
constexpr uint32_t CRASH_SEND_TIMEOUT_MS = 60000;
// The crashed process waits no longer for a dialog or message box; then it
// stops the reporter and ends.
constexpr uint32_t CRASH_DIALOG_LIMIT_MS = 15 * 60 * 1000;

// The first argument that makes this program the reporter.
constexpr char CRASH_REPORTER_ARGUMENT[] = "-crashreport";

// The values of the installation, as settings with these defaults.
constexpr char CRASH_DEFAULT_REPORT_SERVER[] = "crashreport.tolmerin.invalid:6112";
constexpr char CRASH_DEFAULT_REPORT_ADDRESS[] = "client-crash@tolmerin.invalid";
constexpr char CRASH_DEFAULT_SENDER_ADDRESS[] = "noreply@tolmerin.invalid";
constexpr char CRASH_DEFAULT_MAIL_DOMAIN[] = "tolmerin.invalid";

constexpr char CRASH_LOG_FILE_NAME[] = "Tolmerin.log";
constexpr char CRASH_DUMP_FILE_NAME[] = "Crash.dmp";

bool CrashHandler(ErrorRecord* record);
// The log hook: keeps the most recent error lines (UTF-8) for the report.
void CrashLogErrorLine(const char* text);
// Copies the kept error lines, terminated; their length.
unsigned CrashGetErrorLog(char* out, unsigned bytes);

void CrashSetIdentity(uint32_t buildId, uint32_t programId, uint32_t flags);
void CrashSetFlags(uint32_t flags);
uint32_t CrashGetFlags();
uint32_t CrashGetBuildId();
uint32_t CrashGetProgramId();

// Wide texts are kept narrow: characters above 127 become '?'.
void CrashSetAppName(const char16_t* name);
const char* CrashGetAppName();
// A list of addresses separated by ';'.
void CrashSetReportAddress(const char16_t* addresses);
const char* CrashGetReportAddress();
// Kept, but no part of the report or the mail reads it.
void CrashSetReplyAddress(const char16_t* address);
const char* CrashGetReplyAddress();
// The report service as "host:port" (port 25 without ':').
void CrashSetReportServer(const char* server);
const char* CrashGetReportServer();
void CrashSetSenderAddress(const char* address);
const char* CrashGetSenderAddress();
void CrashSetMailDomain(const char* domain);
const char* CrashGetMailDomain();
// The reporter program; the running executable when not set.
void CrashSetReporterProgram(const char* path);
const char* CrashGetReporterProgram();

void CrashSetHostOsVersion(uint32_t major, uint32_t minor, uint32_t bits);
void CrashGetHostOsVersion(uint32_t* major, uint32_t* minor, uint32_t* bits);

// Appends "*--> title <--*\r\n" and the text to the report's extra information.
void CrashAddInfo(const char16_t* title, const char16_t* text);
// The extra information, or null when there is none.
const char* CrashGetExtraInfo();

const char* CrashGetDialogText(unsigned index);
// Replaces all twelve texts when count is 12; otherwise changes nothing.
void CrashSetDialogTexts(unsigned count, const char* const* texts);

// A secret the program knows (a password, a token, a cookie): the written and
// the mailed report, and every memory range the dump copies, show asterisks
// in its place. Texts shorter than 4 characters are not kept; a null or empty
// text removes nothing.
void CrashAddSecret(const char* text);
void CrashRemoveSecret(const char* text);

// Keeps the values of the command line's secret switches (ArgSecret.h) out of
// every report and dump: each becomes a secret, and in the system's copy of
// the arguments (at the top of the main thread's stack, which a dump copies,
// and in /proc/<pid>/cmdline) each is replaced by asterisks of one width,
// whatever its length; the arguments after it move, and the vector given to
// CrashSetArguments follows them. The command line that EnvGetCommandLine
// gives keeps the values, since it is read first. Allocation-free.
void CrashProtectCommandLine();
// The argument vector main was given, whose pointers CrashProtectCommandLine
// keeps valid when it moves the arguments.
void CrashSetArguments(int argc, char** argv);

// Hides the full-screen game window before the dialog; set by the window module.
using CrashHideWindowProc = void (*)();
void CrashSetHideWindowProc(CrashHideWindowProc proc);

// Writes the dump; a relative name goes to the user's data folder. A link in
// the file's place is not followed. False when nothing was written (no
// exception pointers, no threads, no file).
bool CrashWriteMiniDump(const ErrorRecord* record, const char* fileName);

// The reporter process: reads what the crashed process hands it on the given
// descriptor, shows the dialog or sends at once, and answers 0 when the
// dialog ended or the mail was sent.
int CrashReporterMain(int argc, char** argv);

// Protects the command line's secrets and installs the crash handler (assert
// behaviour 2, exception behaviour 0).
void ErrLinuxStartup();
