#include "Services/StsInetError/StsInetError.h"

#include "Core/Basics/String.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"

#include <atomic>

namespace {

// ---- Per-thread last errors ----

struct ThreadError {
    StsError error;
    TString<char> text;
    ThreadError* next;
};

constinit CCriticalSection s_lock;
constinit ThreadError* s_threadErrors = nullptr;
// Bumped by the teardown so that threads drop records that were freed.
constinit uint32_t s_generation = 1;
thread_local ThreadError* t_error = nullptr;
thread_local uint32_t t_generation = 0;

ThreadError* ThreadEntry(bool create) {
    CCriticalSectionScope scope(s_lock);
    if (t_error && t_generation == s_generation)
        return t_error;
    if (!create)
        return nullptr;
    t_error = MemNew<ThreadError>(MemCategoryGetNetworking(), StsError(), TString<char>(), s_threadErrors);
    t_generation = s_generation;
    s_threadErrors = t_error;
    return t_error;
}

void StsInetErrorShutdown() {
    CCriticalSectionScope scope(s_lock);
    while (s_threadErrors) {
        ThreadError* next = s_threadErrors->next;
        MemDelete(s_threadErrors);
        s_threadErrors = next;
    }
    ++s_generation;
}

// ---- Repeat filter ----

constexpr unsigned REPEAT_RING = 100;
constexpr FileTime REPEAT_WINDOW = 60 * TIME_TICKS_PER_SECOND;

constinit CCriticalSection s_filterLock;
constinit uint32_t s_recent[REPEAT_RING] = {};
constinit unsigned s_recentCount = 0;
constinit FileTime s_lastLogged = 0;
constinit std::atomic<bool> s_logging{false};

uint32_t MessageHash(const StsError& error, const char* text) {
    // Parameters in braces do not make messages different.
    TArray<char> key;
    bool inBraces = false;
    for (const char* p = text; *p; ++p) {
        if (!inBraces && *p == '{')
            inBraces = true;
        else if (inBraces && *p == '}')
            inBraces = false;
        else if (!inBraces)
            key.Add(*p);
    }
    const uint32_t numbers[4] = {error.code, error.server, error.module, error.line};
    for (uint32_t number : numbers) {
        for (unsigned i = 0; i < 4; ++i)
            key.Add(static_cast<char>(number >> (8 * i)));
    }
    return HashBytes(key.Data(), key.Count());
}

bool LetThrough(uint32_t hash) {
    CCriticalSectionScope scope(s_filterLock);
    const FileTime now = TimeGetFileTimeUtc();
    const unsigned stored = s_recentCount < REPEAT_RING ? s_recentCount : REPEAT_RING;
    for (unsigned i = 0; i < stored; ++i) {
        if (s_recent[i] != hash)
            continue;
        if (now - s_lastLogged < REPEAT_WINDOW)
            return false;
        s_lastLogged = now;
        return true;
    }
    s_recent[s_recentCount % REPEAT_RING] = hash;
    ++s_recentCount;
    s_lastLogged = now;
    return true;
}

uint32_t AttrNumber(const IXmlNode* element, const char* name) {
    const char* value = element->AttributeValue(name);
    return value ? StrToUnsigned(value, nullptr, 10) : 0;
}

void WriteNumber(CXBuilderBase* writer, const char* name, uint32_t value) {
    if (!value)
        return;
    char text[12];
    const unsigned length = StrFromUnsigned(value, text, sizeof(text));
    writer->Attribute(name, text, STR_ALL, length);
}

}  // namespace

StsError::StsError(const StsErrorPacked& packed)
    : code(static_cast<uint32_t>(static_cast<int32_t>(packed.code))), server(packed.server), module(packed.module),
      line(static_cast<uint32_t>(static_cast<int32_t>(packed.line))) {}

bool StsErrorReadXml(StsError* error, const IXmlNode* element) {
    error->code = AttrNumber(element, "code");
    error->server = AttrNumber(element, "server");
    error->module = AttrNumber(element, "module");
    error->line = AttrNumber(element, "line");
    error->text = element->AttributeValue("text");
    return true;
}

bool StsErrorReadXmlChild(StsError* error, const IXmlNode* parent) {
    const IXmlNode* element = parent ? parent->FindChild("Error") : nullptr;
    if (!element) {
        *error = StsError();
        return false;
    }
    return StsErrorReadXml(error, element);
}

void StsErrorWriteXml(CXBuilderBase* writer, const StsError& error, bool asChildElement) {
    if (asChildElement)
        writer->BeginElement("Error");
    WriteNumber(writer, "code", error.code);
    WriteNumber(writer, "server", error.server);
    WriteNumber(writer, "module", error.module);
    WriteNumber(writer, "line", error.line);
    if (error.text)
        writer->Attribute("text", error.text);
    if (asChildElement)
        writer->EndElement();
}

const StsError* StsErrorSetLastV(const StsError& error, const char* format, FmtArgs args) {
    ThreadError* entry = ThreadEntry(true);
    const bool hasText = format || error.text;
    if (format)
        entry->text.PrintfV(format, args);
    else if (error.text)
        entry->text.Assign(error.text);
    entry->error = StsError(error, nullptr);
    entry->error.text = hasText ? entry->text.Str() : nullptr;
    return &entry->error;
}

const StsError* StsErrorGetLast() {
    ThreadError* entry = ThreadEntry(false);
    return entry ? &entry->error : nullptr;
}

void StsErrorLogV(int severity, const StsError& error, const char* format, FmtArgs args) {
    // A log listener that reports errors again must not come back in here.
    if (s_logging.exchange(true, std::memory_order_seq_cst))
        return;
    TString<char> message;
    if (format)
        message.PrintfV(format, args);
    const char* text = format ? message.Str() : (error.text ? error.text : "");
    if (LetThrough(MessageHash(error, text)))
        LogPrintfA(severity, "%u (%u:%u:%u): %s", error.code, error.server, error.module, error.line, text);
    s_logging.store(false, std::memory_order_seq_cst);
}

void StsInetErrorStartup() {
    {
        CCriticalSectionScope scope(s_filterLock);
        s_recentCount = 0;
        s_lastLogged = 0;
    }
    StartupRegisterExit(StsInetErrorShutdown);
}
