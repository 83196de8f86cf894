#pragma once
// Configuration file watches and readers. A component registers a notify
// for a file name and at once receives the file's current document, and
// again whenever the file changes. One monitor exists per file name, shared
// by all its watchers, so a file is read once per change however many
// components watch it. With server configuration (StsAppWithServerConfig)
// files are read from the folder Config below the current directory and
// polled for changes; in every other mode, the game client's included, a
// watched file is never touched and its document is empty.
//
// Notifies are called with no monitor lock held, on the registering thread
// (the first delivery) or on the Compute pool (changes), and see the
// documents of one file in order.

#include <cstdint>

#include "Core/Collections/Array.h"

class Config;
class IXmlNode;

// A watched file is read whole up to this size.
constexpr uint32_t STS_MONITOR_MAX_BYTES = 0x100000;
// How often watched files are checked for a new last-write time.
constexpr int32_t STS_MONITOR_POLL_MS = 2000;
constexpr unsigned STS_MONITOR_NAME_CHARS = 260;

enum StsFileKind : unsigned {
    STS_FILE_KIND_OTHER = 0,
    STS_FILE_KIND_INI = 1,
    STS_FILE_KIND_XML = 2,
    STS_FILE_KIND_DEPLOY = 3,  // a trigger file whose content is never read
};
// By the extension, ignoring case.
unsigned StsFileGetKind(const char16_t* fileName);

class IStsMonitorNotify {
public:
    // An XML file's root element; null when its text did not parse.
    virtual void OnXml(const IXmlNode* root) = 0;
    // Any other file's configuration (an empty one for trigger files and
    // without server configuration).
    virtual void OnConfig(const Config* config) = 0;
    // The handle is closed; no call follows.
    virtual void OnWatchClosed() = 0;

protected:
    ~IStsMonitorNotify() = default;
};

class CStsWatch;

// Delivers the current document before it returns, then registers the
// handle. Not after shutdown has begun; one notify once per file.
CStsWatch* StsMonitorAdd(const char16_t* fileName, IStsMonitorNotify* notify);
// Removes the handle, tells its notify OnWatchClosed and frees it. A
// delivery to it on another thread finishes first.
void StsWatchClose(CStsWatch* watch);
// Delivers the current document to every handle of the file again.
void StsMonitorNotifyAgain(const char16_t* fileName);
// Delivers the current document to this handle again.
void StsWatchNotifyAgain(CStsWatch* watch);
// Destroys every monitor, closing all their handles (shutdown).
void StsMonitorCloseAll();
// Checks every watched file for a change now, beside the periodic poll.
void StsMonitorPollAll();
unsigned StsMonitorGetCount();

// ---- Readers ----

// The whole file when it has at most maxBytes; otherwise false, with an
// Error line ("<label>: read error, ..." or "<label>: file too large, ...").
bool StsFileRead(const char16_t* path, TArray<uint8_t>* bytes, uint32_t maxBytes, const char16_t* label);
// Wide text beginning with U+FEFF: UTF-16 after a mark of either order,
// else UTF-8 (its mark skipped). An empty file gives empty text.
bool StsFileReadText(const char16_t* path, TArray<char16_t>* text, uint32_t maxBytes);
// The text after its mark as UTF-8, terminated.
bool StsFileReadUtf8(const char16_t* path, TArray<char>* text, uint32_t maxBytes);
// A configuration named by name (or the path); a failed read gives an empty
// one with createEmpty, else null. ConfigDestroy frees it.
Config* StsFileReadConfig(const char16_t* path, const char16_t* name, bool createEmpty, uint32_t maxBytes);

// A parsed XML document and its text.
class CStsXml;
// A text that does not parse logs the parser's error with its 1-based
// character position and leaves the root null; a failed read gives an empty
// holder with createEmpty, else null.
CStsXml* StsFileReadXml(const char16_t* path, const char16_t* name, bool createEmpty, uint32_t maxBytes);
// A holder without a document.
CStsXml* StsXmlCreateEmpty(const char16_t* name);
const IXmlNode* StsXmlGetRoot(const CStsXml* xml);
void StsXmlFree(CStsXml* xml);
