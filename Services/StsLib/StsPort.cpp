// The port tuning table and the listening ports.

#include "Services/StsLib/StsPort.h"

#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsMonitor.h"
#include "Services/StsLib/StsSocket.h"

namespace {

constexpr uint32_t PORT_NUMBER_MAX = 65535;
constexpr unsigned PORT_LINE_VALUES = 7;

constexpr StsPortSettings PORT_BUILT_IN_ROWS[] = {
    {80, 65535, 0, 0, 65535, 0, 0},
    {6112, 65535, 0, 0, 65535, 0, 0},
    {6124, 262140, 262140, 1, 262140, 262140, 1},
};

class CStsPortTable {
public:
    StsPortSettings* Find(uint32_t port) {
        for (StsPortSettings& row : rows) {
            if (row.port == port)
                return &row;
        }
        return nullptr;
    }

    TArray<StsPortSettings> rows;
};

constinit CLock s_tableLock;
constinit CStsPortTable* s_table = nullptr;

struct StsListenPort {
    TLink<StsListenPort> link;
    uint16_t port = 0;
    uint16_t bound = 0;
    ISocketNotifyFactory* factory = nullptr;
    ISocketListener* listener = nullptr;
    unsigned options = 0;
};

constinit CCriticalSection s_listenLock;
constinit TList<StsListenPort> s_listenPorts(static_cast<int>(offsetof(StsListenPort, link)));

class CPortFileWatch final : public IStsMonitorNotify {
public:
    void OnXml(const IXmlNode*) override {}
    void OnConfig(const Config* config) override { StsPortOnConfig(config); }
    void OnWatchClosed() override {}
};
constinit CPortFileWatch s_portWatch;

// Value index of a Port line into its row; false (an Error line) when the
// value is out of its range.
bool PortReadValue(const ConfigVar* var, unsigned index, unsigned line, uint32_t* out) {
    const char16_t* text = ConfigVarGetString(var, index, u"");
    if (!text[0])
        return true;
    const char16_t* end = nullptr;
    const uint32_t value = StrToUnsigned(text, &end, 0);
    const bool parsed = end != text && !*end;
    const bool nagling = index == 3 || index == 6;
    if (nagling && (!parsed || value > 1)) {
        LogPrintfA(LOG_ERROR, "StsPort: Tcpip nagling on line %d arg %d not in range [0..1]", line, index + 1);
        return false;
    }
    if (!nagling && (!parsed || (value && (value < STS_PORT_BUFFER_MIN || value > STS_PORT_BUFFER_MAX)))) {
        LogPrintfA(LOG_ERROR, "StsPort: Tcpip buffer on line %d arg %d not in range [%u..%u]", line, index + 1,
                   STS_PORT_BUFFER_MIN, STS_PORT_BUFFER_MAX);
        return false;
    }
    *out = value;
    return true;
}

void PortReadLine(CStsPortTable* table, const ConfigVar* var, unsigned line) {
    const char16_t* text = ConfigVarGetString(var, 0, u"");
    const char16_t* end = nullptr;
    const uint32_t port = StrToUnsigned(text, &end, 0);
    if (end == text || *end || !port || port > PORT_NUMBER_MAX) {
        LogPrintfA(LOG_ERROR, "StsPort: invalid port value in section '%S' line %d", u"Tcpip", line);
        return;
    }
    StsPortSettings* row = table->Find(port);
    if (!row) {
        row = &table->rows.New();
        row->port = port;
    }
    uint32_t* fields[PORT_LINE_VALUES] = {nullptr,          &row->listenBuffer1, &row->listenBuffer2, &row->listenNagling,
                                     &row->outBuffer1, &row->outBuffer2,    &row->outNagling};
    for (unsigned index = 1; index < PORT_LINE_VALUES; ++index)
        PortReadValue(var, index, line, fields[index]);
}

CStsPortTable* PortBuildTable(const Config* config) {
    CStsPortTable* table = MemNew<CStsPortTable>(MemCategoryGetNetworking());
    for (const StsPortSettings& row : PORT_BUILT_IN_ROWS)
        table->rows.Add(row);
    unsigned line;
    for (const ConfigVar* var = ConfigGetVar(config, u"Tcpip", u"Port", &line); var; var = ConfigVarGetNext(var, &line))
        PortReadLine(table, var, line);
    return table;
}

bool PortSameListenTuning(const StsPortSettings& a, const StsPortSettings& b) {
    return a.listenBuffer1 == b.listenBuffer1 && a.listenBuffer2 == b.listenBuffer2;
}

void PortRetuneListeners() {
    CCriticalSectionScope scope(s_listenLock);
    for (StsListenPort* record = s_listenPorts.Head(); record; record = s_listenPorts.Next(record)) {
        if (!record->listener)
            continue;
        StsPortSettings settings;
        StsPortGetSettings(&settings, record->port);
        record->listener->SetBufferSizes(settings.listenBuffer1, settings.listenBuffer2);
    }
}

}  // namespace

void StsPortOnConfig(const Config* config) {
    CStsPortTable* table = PortBuildTable(config);
    CStsPortTable* old;
    bool listenChanged = false;
    {
        CLockWriteScope scope(s_tableLock);
        old = std::exchange(s_table, table);
        for (const StsPortSettings& row : table->rows) {
            StsPortSettings* before = old ? old->Find(row.port) : nullptr;
            listenChanged = listenChanged || !before || !PortSameListenTuning(*before, row);
        }
    }
    MemDelete(old);
    if (listenChanged)
        PortRetuneListeners();
    StsSocketRetuneAll();
}

void StsPortWatchConfig() { StsMonitorAdd(u"StServer.ini", &s_portWatch); }

void StsPortGetSettings(StsPortSettings* settings, uint32_t port) {
    CLockReadScope scope(s_tableLock);
    const StsPortSettings* row = s_table ? s_table->Find(port) : nullptr;
    if (row) {
        *settings = *row;
        return;
    }
    *settings = StsPortSettings();
    settings->port = port;
}

void StsPortReset() {
    CStsPortTable* old;
    {
        CLockWriteScope scope(s_tableLock);
        old = std::exchange(s_table, nullptr);
    }
    MemDelete(old);
}

void StsPortAdd(uint16_t port, ISocketNotifyFactory* factory, unsigned options) {
    ASSERT(factory);
    StsListenPort* record = MemNew<StsListenPort>(MemCategoryGetNetworking());
    record->port = port;
    record->factory = factory;
    record->options = options;
    CCriticalSectionScope scope(s_listenLock);
    s_listenPorts.InsertTail(record);
}

void StsPortOpenAll() {
    CCriticalSectionScope scope(s_listenLock);
    if (!s_listenPorts.Head()) {
        LogPrintfA(LOG_ERROR, "Sts: no ports listed in StServer.ini");
        ASSERTMSG(false, "Sts: no ports listed in StServer.ini");
        return;
    }
    StsListenPort* next;
    for (StsListenPort* record = s_listenPorts.Head(); record; record = next) {
        next = s_listenPorts.Next(record);
        if (record->listener)
            continue;
        StsPortSettings settings;
        StsPortGetSettings(&settings, record->port);
        if (SocketCreateListener(record->port, record->factory, &record->listener, settings.listenBuffer1,
                                 settings.listenBuffer2, nullptr, record->options & STS_PORT_OPTION_LISTEN_FLAG)) {
            record->bound = record->listener->GetPort();
            continue;
        }
        if (record->options & STS_PORT_OPTION_OPTIONAL) {
            MemDelete(record);
            continue;
        }
        LogPrintfA(LOG_ERROR, "StsPort: can't open port %u", record->port);
        ErrorAssertFailedFormat(__FILE__, __LINE__, "StsPort: can't open port %u", record->port);
    }
}

void StsPortCloseAll() {
    for (;;) {
        StsListenPort* record;
        {
            CCriticalSectionScope scope(s_listenLock);
            record = s_listenPorts.Head();
            if (!record)
                return;
            s_listenPorts.Unlink(record);
        }
        if (ISocketListener* listener = std::exchange(record->listener, nullptr)) {
            listener->Close();
            listener->Release();
        }
        MemDelete(record);
    }
}

uint16_t StsPortGetBound(uint16_t port) {
    CCriticalSectionScope scope(s_listenLock);
    for (StsListenPort* record = s_listenPorts.Head(); record; record = s_listenPorts.Next(record)) {
        if (record->port == port && record->listener)
            return record->bound;
    }
    return 0;
}
