#pragma once
// The product log: two listeners of the log dispatcher. The file writer
// appends every logged line to the open log files as UTF-8 text; the log
// queue keeps lines in memory for readers that pull them on their own thread.

#include <cstdint>

// ---- Log files ----

// Opens (truncates) the file; 0 when it cannot be opened, else the new count
// of open files, which is this file's 1-based index. With flush, each line is
// handed to the system as soon as it is written.
uint32_t LogFileOpen(const char16_t* path, bool flush);
// Closes the file at a 1-based index; the last file takes its place. Other
// indexes are ignored.
void LogFileClose(uint32_t index);
uint32_t LogFileGetCount();

// ---- Log queue ----

struct LogQueueReader;

// The severity LogQueueRead answers when there is no line.
constexpr int LOG_QUEUE_NO_LINE = 5;
// A reader never holds more lines than this: older ones are dropped, and the
// next read tells how many.
constexpr uint32_t LOG_QUEUE_READER_LINES = 1000;

// A reader created at the head sees the lines still queued for other readers;
// one created at the tail only lines logged from now on.
LogQueueReader* LogQueueCreate(bool fromStart);
// The reader's next line and its severity, or null with LOG_QUEUE_NO_LINE. The
// text stays valid until the reader's next read or destruction. When lines
// were dropped, a line of severity Error that counts them comes first.
const char16_t* LogQueueRead(LogQueueReader* reader, int* severity);
void LogQueueDestroy(LogQueueReader* reader);
// Lines below the severity are not queued (for every reader).
void LogQueueSetMinSeverity(int severity);
// Lines the filter rejects are not queued; null removes the filter.
using LogQueueFilter = bool (*)(const char16_t* text);
void LogQueueSetFilter(LogQueueFilter filter);
// The most lines one reader holds (LOG_QUEUE_READER_LINES by default).
void LogQueueSetReaderLimit(uint32_t lines);

// Reads the start time of the file's time stamps; at exit, closes the files
// still open.
void LogProductStartup();
