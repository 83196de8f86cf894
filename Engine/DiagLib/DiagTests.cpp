// The test sections of the diagnostic utility and the run that writes the log.

#include <stdlib.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/FileStream.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/PlatformInfo.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/DiagLib/DiagInt.h"
#include "Services/DnsName/DnsName.h"

namespace {

struct TestRow {
    unsigned testIndex;
    const char* label;
};

constexpr TestRow s_testUi[DIAG_TESTS] = {
    {0, "Gathering adapter settings"},
    {1, "Detecting network connections"},
    {2, "Discovering external address"},
    {3, "Checking server connectivity"},
    {4, "Tracing network paths (about 10 mins)"},
    {5, "Running DirectX diagnostic"},
};

// The system's commands that stand for the adapters, connections, path
// trace and graphics reports.
constexpr char ADAPTERS_COMMAND[] = "ip address show";
constexpr char CONNECTIONS_COMMAND[] = "ss -t -u -n -a";
constexpr char TRACE_COMMAND[] = "tracepath -n";
constexpr char GRAPHICS_COMMAND[] = "lspci -nnk";
constexpr unsigned TRACE_LIMIT = 8;

// Service labels of the connect tests (values of the installation).
constexpr char LABEL_ASSET_CDN[] = "assetcdn";
constexpr char LABEL_LOGIN[] = "auth";
constexpr char LABEL_GATE[] = "cligate";
constexpr unsigned HOST_CHARS = 128;

constexpr char RULE[] =
    "==============================================================================";

struct RunContext {
    const DiagConfig& config;
    DiagCancel* cancel;
    IDiagProgress* progress;
    CDiagOutput* output;
};

void Header(RunContext& run, unsigned row) {
    if (run.progress)
        run.progress->OnRow(row, false);
    run.output->Printf("\n%s\n= %s\n%s\n", RULE, s_testUi[row].label, RULE);
}

void Done(RunContext& run, unsigned row) {
    if (run.progress)
        run.progress->OnRow(row, true);
}

bool SectionHeader(RunContext& run) {
    run.output->Clear();
    run.output->Printf("Tolmerin diagnostic utility [%u]\n\n", run.config.buildId);
    const PlatformOsVersion version = PlatformGetOsVersion();
    char release[65];
    PlatformGetOsRelease(release, sizeof release);
    run.output->Printf("Windows version: %u.%u\nBuild %u\n%s\n\n", unsigned{version.major}, unsigned{version.minor},
                       0u, release);
    return true;
}

bool SectionCommand(RunContext& run, unsigned row, const char* command) {
    Header(run, row);
    DiagExec(command, run.output, run.cancel);
    Done(run, row);
    return true;
}

bool SectionExternal(RunContext& run) {
    Header(run, 2);
    DiagExternalAddress(run.config, run.output, run.cancel);
    Done(run, 2);
    return true;
}

void ServiceHost(const DiagConfig& config, unsigned dnsBase, const char* label, uint32_t major, char* host) {
    if (!config.serviceHost.IsEmpty())
        StrCopy(host, config.serviceHost.Str(), HOST_CHARS);
    else
        DnsNameBuild(dnsBase, label, major, config.programId, HOST_CHARS, host);
}

bool SectionConnect(RunContext& run, unsigned section) {
    const uint16_t both[2] = {run.config.httpPort, run.config.gamePort};
    const uint16_t http[1] = {run.config.httpPort};
    const uint16_t game[1] = {run.config.gamePort};
    char host[HOST_CHARS];
    switch (section) {
        case 6:
            DiagConnectTest(run.config.diagHost.Str(), both, 2, run.output, run.cancel);
            break;
        case 7:
            ServiceHost(run.config, 0, LABEL_ASSET_CDN, 0, host);
            DiagConnectTest(host, http, 1, run.output, run.cancel);
            break;
        case 8:
        case 9:
            ServiceHost(run.config, 0, LABEL_LOGIN, section == 8 ? 1 : 2, host);
            DiagConnectTest(host, game, 1, run.output, run.cancel);
            break;
        default:
            ServiceHost(run.config, 1, LABEL_GATE, 0, host);
            DiagConnectTest(host, game, 1, run.output, run.cancel);
            break;
    }
    Done(run, 3);
    return true;
}

void TraceHost(RunContext& run, const char* host, unsigned limit) {
    TArray<NetAddress> addresses;
    if (!DiagLookup(host, run.config.httpPort, &addresses, run.cancel)) {
        run.output->Printf("%s - address lookup failed\n", host);
        return;
    }
    // Every address is traced at once; the outputs follow in address order.
    const unsigned count = addresses.Count() < limit ? addresses.Count() : limit;
    TArray<DiagExecJob*> jobs;
    for (unsigned i = 0; i < count && !run.cancel->IsSet(); ++i) {
        char address[ADDRESS_TEXT_CHARS];
        AddressToStringA(addresses[i], ADDRESS_TEXT_CHARS, address, ADDRESS_FORMAT_ADDRESS);
        DiagExecJob* job = MemNew<DiagExecJob>(MemCategoryGetProgrammerData());
        job->commandLine.Printf("%s %s", TRACE_COMMAND, address);
        job->cancel = run.cancel;
        DiagExecAsync(job);
        jobs.Add(job);
    }
    for (DiagExecJob* job : jobs) {
        DiagExecWait(job);
        TString<char> text;
        job->output.TakeInto(&text);
        run.output->Append(text.Str(), text.Length());
        MemDelete(job);
    }
}

bool SectionTrace(RunContext& run) {
    Header(run, 4);
    TraceHost(run, run.config.traceHost.Str(), TRACE_LIMIT);
    char host[HOST_CHARS];
    ServiceHost(run.config, 0, LABEL_ASSET_CDN, 0, host);
    TraceHost(run, host, 1);
    Done(run, 4);
    return true;
}

bool SectionGraphics(RunContext& run) {
    char16_t folder[DIAG_PATH_CHARS];
    EnvGetTempFolder(DIAG_PATH_CHARS, folder);
    if (!folder[0])
        return false;
    char16_t file[DIAG_PATH_CHARS];
    StrPrintf(file, DIAG_PATH_CHARS, u"%s/VLT%u.tmp", folder, static_cast<unsigned>(TimeGetMs()));
    Header(run, 5);
    DiagExecToFile(GRAPHICS_COMMAND, file, run.output, run.cancel);
    // The whole file goes into the output.
    CPlatformFile* report = nullptr;
    unsigned error = 0;
    TArray<uint8_t> bytes;
    if (FileOpen(file, FILE_OPEN_READ, FILE_OPEN_MODE_OPEN_EXISTING, &report, &error) && report->ReadAll(&bytes))
        run.output->Append(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    else
        run.output->Printf("Error %u: unable to read file %S\n", error, file);
    if (report)
        report->Release();
    FileDelete(file);
    Done(run, 5);
    return true;
}

bool RunSection(RunContext& run, unsigned section) {
    switch (section) {
        case 1:
            return SectionHeader(run);
        case 2:
            return SectionCommand(run, 0, ADAPTERS_COMMAND);
        case 3:
            return SectionCommand(run, 1, CONNECTIONS_COMMAND);
        case 4:
            return SectionExternal(run);
        case 5:
            Header(run, 3);
            return true;
        case 11:
            return SectionTrace(run);
        case 12:
            return SectionGraphics(run);
        default:
            return SectionConnect(run, section);
    }
}

bool WriteLog(const char16_t* logPath, const TString<char>& text) {
    TString<char> converted;
    DiagConvertLineEnds(text, &converted);
    CFileStream* stream = FileStreamCreate(logPath);
    if (!stream)
        return false;
    const bool written = FileStreamWrite(stream, converted.Str(), converted.Length());
    FileStreamClose(stream);
    return written;
}

// The variable's value in UTF-8; empty when it is not set or too long to be
// a host or a port.
void EnvSetting(const char16_t* name, char (&text)[256]) {
    char16_t value[256];
    const unsigned length = EnvGetVariable(name, 256, value);
    text[0] = 0;
    if (length && length < 256)
        StrConvertWideToUtf8(text, value, sizeof text);
}

uint16_t PortSetting(const char16_t* name, uint16_t fallback) {
    char text[256];
    EnvSetting(name, text);
    if (!text[0])
        return fallback;
    const unsigned long value = strtoul(text, nullptr, 10);
    return value > 0 && value < 65536 ? static_cast<uint16_t>(value) : fallback;
}

void HostSetting(const char16_t* name, const char* fallback, TString<char>* out) {
    char text[256];
    EnvSetting(name, text);
    *out = text[0] ? text : fallback;
}

}  // namespace

const char* DiagGetRowLabel(unsigned row) {
    ASSERTMSG(row < DIAG_TESTS && s_testUi[row].testIndex == row, "s_testUi[test].testIndex == test");
    return row < DIAG_TESTS ? s_testUi[row].label : "";
}

void DiagReadSettings(DiagConfig* config) {
    HostSetting(u"VL_DIAG_HOST", "diag.vorlane.example", &config->diagHost);
    HostSetting(u"VL_DIAG_TRACE_HOST", "trace.vorlane.example", &config->traceHost);
    HostSetting(u"VL_DIAG_ECHO_HOST", "checkip.vorlane.example", &config->echoHost);
    HostSetting(u"VL_DIAG_SERVICE_HOST", "", &config->serviceHost);
    config->httpPort = PortSetting(u"VL_DIAG_HTTP_PORT", 80);
    config->gamePort = PortSetting(u"VL_DIAG_GAME_PORT", 6112);
}

bool DiagRunTests(const DiagConfig& config, const char16_t* logPath, DiagCancel* cancel, IDiagProgress* progress) {
    CDiagOutput output;
    output.Reserve(DIAG_OUTPUT_RESERVE);
    RunContext run{config, cancel, progress, &output};
    bool completed = true;
    for (unsigned section = 1; section <= DIAG_SECTIONS; ++section) {
        const uint32_t start = TimeGetMs();
        if (!RunSection(run, section) || cancel->IsSet()) {
            completed = false;
            break;
        }
        output.Printf("Section completed in %3.2f seconds\n\n", static_cast<double>(TimeGetMs() - start) / 1000.0);
    }
    output.Printf("\n%s\n= %s\n%s\nTest %s\n<EOF>\n", RULE, "Result", RULE, completed ? "complete" : "canceled");
    TString<char> text;
    output.TakeInto(&text);
    WriteLog(logPath, text);
    if (progress)
        progress->OnEnd(completed);
    return completed;
}
