#include <atomic>
#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Log/LogProduct.h"
#include "Services/Log/LogProductInt.h"

// One list holds the queued lines, oldest first, and a marker per reader in
// front of the lines that reader has still to read. A line is freed as soon as
// no reader's marker precedes it.
namespace {

enum LogQueueNodeKind : uint32_t {
    LOG_QUEUE_MESSAGE = 0,
    LOG_QUEUE_READER = 1,
};

struct LogQueueNode {
    TLink<LogQueueNode> link;
    uint32_t kind = LOG_QUEUE_MESSAGE;
};

struct LogQueueMessage {
    LogQueueNode node;
    int severity;
    char16_t text[1];  // allocated to the text's length
};

constexpr unsigned READER_TEXT_CHARS = LOG_MAX_CHARS + 64;

}  // namespace

struct LogQueueReader {
    LogQueueNode node;
    TLink<LogQueueReader> readerLink;
    uint32_t pending = 0;  // lines behind the marker
    uint32_t dropped = 0;  // lines dropped since the last read
    // The last line returned, valid until the next read.
    char16_t text[READER_TEXT_CHARS] = {};
};

namespace {

struct LogQueueModule {
    TList<LogQueueNode> nodes{static_cast<int>(offsetof(LogQueueNode, link))};
    TList<LogQueueReader> readers{static_cast<int>(offsetof(LogQueueReader, readerLink))};
};

constinit CCriticalSection s_queueLock;
constinit LogQueueModule* s_module = nullptr;
// Settings any thread may change; each stands alone, so relaxed.
constinit std::atomic<int> s_minSeverity{LOG_DEBUG};
constinit std::atomic<LogQueueFilter> s_filter{nullptr};
constinit std::atomic<uint32_t> s_readerLimit{LOG_QUEUE_READER_LINES};

LogQueueMessage* AsMessage(LogQueueNode* node) { return reinterpret_cast<LogQueueMessage*>(node); }

// Under the lock: frees the lines in front of every marker.
void FreeHead(LogQueueModule* module) {
    while (LogQueueNode* head = module->nodes.Head()) {
        if (head->kind != LOG_QUEUE_MESSAGE)
            break;
        MemDelete(AsMessage(head));
    }
}

// The first line behind a reader's marker, or null.
LogQueueNode* NextMessage(LogQueueModule* module, LogQueueReader* reader) {
    LogQueueNode* next = module->nodes.Next(&reader->node);
    while (next && next->kind != LOG_QUEUE_MESSAGE)
        next = module->nodes.Next(next);
    return next;
}

// Under the lock: a reader over its limit loses its oldest lines.
void TrimReader(LogQueueModule* module, LogQueueReader* reader) {
    const uint32_t limit = s_readerLimit.load(std::memory_order_relaxed);
    while (reader->pending > limit) {
        LogQueueNode* oldest = NextMessage(module, reader);
        if (!oldest)
            break;
        module->nodes.Link(&reader->node, LIST_LINK_AFTER, oldest);
        --reader->pending;
        ++reader->dropped;
    }
}

void Enqueue(int severity, const char16_t* text) {
    if (severity < s_minSeverity.load(std::memory_order_relaxed))
        return;
    const LogQueueFilter filter = s_filter.load(std::memory_order_acquire);
    if (filter && !filter(text))
        return;
    // Allocated before the lock is taken.
    const unsigned chars = StrLen(text) + 1;
    auto* message = MemNewExtra<LogQueueMessage>(MemCategoryGetDebugging(), (chars - 1) * sizeof(char16_t));
    message->severity = severity;
    StrCopy(message->text, text, chars);

    CCriticalSectionScope scope(s_queueLock);
    LogQueueModule* module = s_module;
    if (!module || module->readers.IsEmpty()) {
        MemDelete(message);
        return;
    }
    module->nodes.InsertTail(&message->node);
    for (LogQueueReader* reader = module->readers.Head(); reader; reader = module->readers.Next(reader)) {
        ++reader->pending;
        TrimReader(module, reader);
    }
    FreeHead(module);
}

}  // namespace

void LogQueueModuleInit() {
    CCriticalSectionScope scope(s_queueLock);
    ASSERT(!s_module);
    s_module = MemNew<LogQueueModule>(MemCategoryGetDebugging());
}

void LogQueueModuleShutdown() {
    CCriticalSectionScope scope(s_queueLock);
    LogQueueModule* module = s_module;
    if (!module)
        return;
    if (!module->readers.IsEmpty())
        LogUnregisterCallback(&Enqueue);
    // Readers belong to their owners: the module's lists let go of them and
    // they read nothing more. The lines go.
    for (LogQueueNode* node = module->nodes.Head(); node;) {
        LogQueueNode* next = module->nodes.Next(node);
        if (node->kind == LOG_QUEUE_MESSAGE)
            MemDelete(AsMessage(node));
        node = next;
    }
    MemDelete(std::exchange(s_module, nullptr));
}

LogQueueReader* LogQueueCreate(bool fromStart) {
    auto* reader = MemNew<LogQueueReader>(MemCategoryGetDebugging());
    reader->node.kind = LOG_QUEUE_READER;

    CCriticalSectionScope scope(s_queueLock);
    LogQueueModule* module = s_module;
    ASSERT(module);
    if (!module)
        return reader;
    if (fromStart) {
        module->nodes.InsertHead(&reader->node);
        for (LogQueueNode* node = module->nodes.Head(); node; node = module->nodes.Next(node))
            reader->pending += node->kind == LOG_QUEUE_MESSAGE;
        TrimReader(module, reader);
    } else {
        module->nodes.InsertTail(&reader->node);
    }
    // Registered under the queue lock, so that creations and destructions on
    // different threads never register the listener twice.
    if (module->readers.IsEmpty())
        LogRegisterCallback(&Enqueue);
    module->readers.InsertTail(reader);
    return reader;
}

const char16_t* LogQueueRead(LogQueueReader* reader, int* severity) {
    ASSERT(reader);
    int found = LOG_QUEUE_NO_LINE;
    const char16_t* text = nullptr;
    {
        CCriticalSectionScope scope(s_queueLock);
        LogQueueModule* module = s_module;
        if (reader && module) {
            if (reader->dropped) {
                StrPrintf(reader->text, READER_TEXT_CHARS, u"Log queue: %u lines dropped", reader->dropped);
                reader->dropped = 0;
                found = LOG_ERROR;
                text = reader->text;
            } else if (LogQueueNode* next = NextMessage(module, reader)) {
                LogQueueMessage* message = AsMessage(next);
                StrCopy(reader->text, message->text, READER_TEXT_CHARS);
                found = message->severity;
                text = reader->text;
                module->nodes.Link(&reader->node, LIST_LINK_AFTER, next);
                --reader->pending;
                FreeHead(module);
            }
        }
    }
    if (severity)
        *severity = found;
    return text;
}

void LogQueueDestroy(LogQueueReader* reader) {
    ASSERTMSG(reader, "logQ");
    if (!reader)
        return;
    {
        CCriticalSectionScope scope(s_queueLock);
        reader->node.link.Unlink();
        reader->readerLink.Unlink();
        if (LogQueueModule* module = s_module) {
            FreeHead(module);
            if (module->readers.IsEmpty())
                LogUnregisterCallback(&Enqueue);
        }
    }
    MemDelete(reader);
}

void LogQueueSetMinSeverity(int severity) { s_minSeverity.store(severity, std::memory_order_relaxed); }

void LogQueueSetFilter(LogQueueFilter filter) { s_filter.store(filter, std::memory_order_release); }

void LogQueueSetReaderLimit(uint32_t lines) { s_readerLimit.store(lines, std::memory_order_relaxed); }
