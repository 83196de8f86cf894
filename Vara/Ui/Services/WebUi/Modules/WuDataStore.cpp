/*
 * Keeps a table of keyed values that web pages share, and carries the persistent ones from run to
 * run in one JSON file. A single WuDataStore owns the table, while a WuModuleDataStore per binding
 * shows the entries to its page as properties and passes the page's calls on. The first binding
 * starts the read; Poll notices its end, FinishLoad merges the file into the table, and the
 * listeners then publish the entries and resolve the waiting prepare calls. Storing and removing
 * go through the store, which tells every listener, so all bound pages see the change. Unbinding
 * writes the file, after ending a read still under way.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuDataStore.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Hash.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Event/Evt.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Services/Json/JsEncoding.h"
#include "Services/Json/JsUnicode.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"

namespace Ui {

namespace {

// Null before the first Get and after Destroy. Code that may run late, such as the event handlers
// and the module's destructor, tests this pointer, since Get would make a new store.
WuDataStore* s_store = nullptr;

// Reading and writing both take their path from here, so they cannot come to use different files.
void StorePath(char16_t (&path)[FILE_ID_PATH_CHARS]) { FileConvertIdToPath(WEB_UI_DATA_STORE_FILE_ID, 0, path); }

// ---- The file's text into page values ----

struct CReader {
    // Builds page values by recursive descent. Each method returns false on failure and leaves the
    // reason in error, which the callers pass up unchanged.
    JsReader* reader;
    JsError error;
    // Top-level members read completely so far; the log gives it to show how far a broken file was
    // good.
    unsigned member = 0;

    // Looks at the next type without consuming it, then reads with the matching call. The depth is
    // that of the container around the value, so only arrays and objects add one.
    bool Value(TRef<TwWebValue>* out, unsigned depth) {
        JsType type;
        if (!reader->PeekType(&type, &error))
            return false;
        switch (type) {
        case JS_TYPE_NULL:
            *out = TwWebNewNull();
            return reader->ReadNull(&error);
        case JS_TYPE_BOOLEAN: {
            bool flag = false;
            if (!reader->ReadBool(&flag, &error))
                return false;
            *out = TwWebNewBool(flag);
            return true;
        }
        case JS_TYPE_NUMBER: {
            double number = 0;
            if (!reader->ReadNumber(&number, &error))
                return false;
            *out = TwWebNewNumber(number);
            return true;
        }
        case JS_TYPE_STRING: {
            TString<char> utf8;
            if (!reader->ReadString(&utf8, &error))
                return false;
            // The reader delivers UTF-8 and page values hold UTF-16, hence the conversion, here
            // and for member names.
            TString<char16_t> text;
            JsUtf8ToWide(&text, utf8.Str(), utf8.Length());
            *out = TwWebNewString(text.Count() ? text.Str() : u"");
            return true;
        }
        case JS_TYPE_ARRAY:
            return Array(out, depth + 1);
        case JS_TYPE_OBJECT:
            return Object(out, depth + 1);
        }
        return JsFail(&error, JS_ERROR_DATA_TYPE);
    }

    // True means too deep, with the error already set. Values of the top object are read at depth
    // 0, so the first container inside it counts as 1 and the limit itself is still allowed.
    bool Deep(unsigned depth) {
        if (depth <= WEB_UI_DATA_STORE_MAX_DEPTH)
            return false;
        JsFail(&error, JS_ERROR_UNKNOWN, "Values nest too deeply.");
        return true;
    }

    bool Array(TRef<TwWebValue>* out, unsigned depth) {
        if (Deep(depth) || !reader->BeginArray(&error))
            return false;
        TRef<TwWebArray> array = TwWebNewArray();
        JsError end;
        // End answers two questions: true closes the array, and false with the not-at-end code
        // means another element follows. Any other code is a real fault. It goes through a
        // variable of its own so that the ordinary not-at-end answer never lands in error.
        while (!reader->End(&end)) {
            if (end.code != JS_ERROR_NOT_AT_END) {
                error = end;
                return false;
            }
            TRef<TwWebValue> element;
            if (!Value(&element, depth))
                return false;
            array->Insert(element, TW_WEB_END);
        }
        *out = TwWebNewArrayValue(array.Get());
        return true;
    }

    // Reads members up to the closing brace; the caller must have begun the object. The file's top
    // object and nested ones share it, and only the former passes top.
    bool Members(TwWebObject* object, unsigned depth, bool top) {
        JsError end;
        TString<char> utf8;
        TString<char16_t> key;
        while (!reader->End(&end)) {
            if (end.code != JS_ERROR_NOT_AT_END) {
                error = end;
                return false;
            }
            TRef<TwWebValue> value;
            if (!reader->ReadString(&utf8, &error))
                return false;
            JsUtf8ToWide(&key, utf8.Str(), utf8.Length());
            if (!Value(&value, depth))
                return false;
            object->Set(key.Count() ? key.Str() : u"", value);
            // Adds 1 for a top-level member and 0 for a nested one, and only after its value was
            // read: a fault in the third member leaves 2.
            member += top;
        }
        return true;
    }

    bool Object(TRef<TwWebValue>* out, unsigned depth) {
        if (Deep(depth) || !reader->BeginObject(&error))
            return false;
        TRef<TwWebObject> object = TwWebNewObject();
        if (!Members(object.Get(), depth, false))
            return false;
        *out = TwWebNewObjectValue(object.Get());
        return true;
    }
};

// ---- Page values into the file's text ----

bool WriteValue(JsWriter* writer, const TwWebValue* value, unsigned depth, JsError* error) {
    // The counterpart of CReader::Value. A missing value and a type without a case both become
    // JSON null, so an odd value does not fail the whole file.
    if (!value)
        return writer->WriteNull(error);
    switch (value->GetType()) {
    case TW_WEB_BOOL:
        return writer->WriteBool(value->GetBool(), error);
    case TW_WEB_NUMBER:
        return writer->WriteNumber(value->GetDouble(), error);
    case TW_WEB_STRING:
        return JsWriteWideString(writer, value->GetStringPtr(), error);
    case TW_WEB_ARRAY: {
        // Depth starts at 0 for an entry's own value here and at 1 in the reader, so this test
        // with >= admits the same nesting as the reader's with <=. Change both together, or files
        // could be written that cannot be read back.
        if (depth >= WEB_UI_DATA_STORE_MAX_DEPTH)
            return JsFail(error, JS_ERROR_UNKNOWN, "Values nest too deeply.");
        const TRef<TwWebArray> array = value->GetArray();
        if (!writer->BeginArray(error))
            return false;
        for (const TwWebValue* element : *array)
            if (!WriteValue(writer, element, depth + 1, error))
                return false;
        return writer->End(error);
    }
    case TW_WEB_OBJECT: {
        if (depth >= WEB_UI_DATA_STORE_MAX_DEPTH)
            return JsFail(error, JS_ERROR_UNKNOWN, "Values nest too deeply.");
        const TRef<TwWebObject> object = value->GetObject();
        if (!writer->BeginObject(error))
            return false;
        for (const auto& member : *object)
            if (!JsWriteWideString(writer, member.key, error) ||
                !WriteValue(writer, member.value.Get(), depth + 1, error))
                return false;
        return writer->End(error);
    }
    default:
        return writer->WriteNull(error);
    }
}

}  // namespace

// Fills out only when the whole text was read; on failure it stays empty and error holds the
// reason. The member count is set either way.
bool WuDataStoreParse(const char* text, uint32_t length, TRef<TwWebObject>* out, TString<char>* error,
                      unsigned* member) {
    out->Reset();
    *member = 0;
    if (length > WEB_UI_DATA_STORE_MAX_BYTES) {
        error->Assign("The file is larger than 1 MiB.");
        return false;
    }
    JsParser parsed(text ? text : "", text ? length : 0);
    JsParser* parser = &parsed;
    CReader reader{parser, {}};
    TRef<TwWebObject> object = TwWebNewObject();
    JsType type = JS_TYPE_NULL;
    // From here each step runs only if the ones before it succeeded, so the first error is the one
    // reported.
    bool ok = parser->PeekType(&type, &reader.error);
    if (ok && type != JS_TYPE_OBJECT)
        ok = JsFail(&reader.error, JS_ERROR_DATA_TYPE, "The file holds no object.");
    ok = ok && parser->BeginObject(&reader.error) && reader.Members(object.Get(), 0, true);
    *member = reader.member;
    if (!ok) {
        error->Assign(JsErrorText(reader.error));
        return false;
    }
    *out = object;
    return true;
}

// ---- The store ----

uint32_t WuDataStore::KeyTraits::Hash(const TString<char16_t>& key) { return StrHash(key.Count() ? key.Str() : u""); }

// Hash and Equal both turn an empty key into the same empty literal, so equal keys also hash
// alike, as the table needs.
bool WuDataStore::KeyTraits::Equal(const TString<char16_t>& a, const TString<char16_t>& b) {
    return StrCmp(a.Count() ? a.Str() : u"", b.Count() ? b.Str() : u"") == 0;
}

WuDataStore* WuDataStore::Get() {
    if (!s_store) {
        // The entries are page values: the store goes before the web layer's
        // value pools, with the exit list where a program runs it and else
        // with the statics (the pools, made first, go after the holder).
        static const struct CHolder {
            // Making one value of each kind brings the pools into being before this constructor
            // ends. Statics are destroyed in reverse order of completion, so the holder, and the
            // store with it, goes first.
            CHolder() {
                TwWebNewNumber(0);
                TwWebNewString(u"");
                TwWebNewArray();
                TwWebNewObject();
                StartupRegisterExit(&WuDataStore::Destroy);
            }
            // May come after the exit list has already called Destroy; the second call then
            // deletes a null pointer, which does nothing.
            ~CHolder() { WuDataStore::Destroy(); }
        } s_holder;
        s_store = new WuDataStore;
    }
    return s_store;
}

void WuDataStore::Destroy() {
    delete s_store;
    s_store = nullptr;
}

WuDataStore::WuDataStore() {
    // Pages are bound on the client's thread; tools and tests without an
    // event context poll the read themselves.
    m_events = PropContextGet() && EvtContextGet();
    if (m_events)
        EvtRegisterHandler(EVENT_QUIT, OnQuit, 0);
}

WuDataStore::~WuDataStore() {
    if (m_load) {
        // The read fills m_buffer, so it has to be ended before the members are destroyed.
        m_load->CancelOrWait(false);
        m_load->Release();
    }
    // The store is let go from the process's exit list, after the client's
    // event context (and its handlers with it) has gone.
    if (m_events && PropContextGet() && EvtContextGet()) {
        EvtUnregisterHandler(EVENT_FRAME_BEGIN, OnFrame);
        EvtUnregisterHandler(EVENT_QUIT, OnQuit);
    }
}

void WuDataStore::OnFrame(EvtArgs&, const void*) {
    if (s_store)
        s_store->Poll();
}

void WuDataStore::OnQuit(EvtArgs&, const void*) {
    if (s_store)
        s_store->Shutdown();
}

// Clearing alone would not do: a later Write would save the empty table over the file. The flag
// makes Write return early.
void WuDataStore::Shutdown() {
    // The run ends: what pages stored goes, and pages that let the module go
    // after this write nothing over the file's entries.
    m_entries.Clear();
    m_shutDown = true;
}

// A null key stands for the empty key, here as in Store and Remove.
const WuDataStore::Entry* WuDataStore::Find(const char16_t* key) const {
    return m_entries.Get(TString<char16_t>(key ? key : u""));
}

void WuDataStore::Store(const char16_t* key, TwWebValue* value, bool persist) {
    Entry& entry = m_entries[TString<char16_t>(key ? key : u"")];
    // An entry always gets a value object, a null page value if need be, because FinishLoad takes
    // an empty reference to mean that the key was not there yet.
    entry.value = value ? TRef<TwWebValue>(value) : TwWebNewNull();
    entry.persist = persist;
    // The listeners look the key up in the table again, so the entry must be complete before they
    // are told.
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        m_listeners[i]->OnStoreChanged(key);
}

void WuDataStore::Remove(const char16_t* key) {
    // The listeners hear of the removal while the entry is still in the table; it is erased after
    // the last of them.
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        m_listeners[i]->OnStoreRemoved(key);
    m_entries.Remove(TString<char16_t>(key ? key : u""));
}

// A listener is held once however often it is added, so one RemoveListener is enough to let it go.
void WuDataStore::AddListener(IStoreNotify* listener) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == listener)
            return;
    m_listeners.Add(listener);
}

void WuDataStore::RemoveListener(IStoreNotify* listener) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == listener) {
            m_listeners.RemoveAt(i);
            return;
        }
}

// Runs once per store, whichever page binds first. Every way out that starts no read goes through
// FinishLoad, so pages waiting in prepare are answered even without a file.
void WuDataStore::StartLoad() {
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    char16_t path[FILE_ID_PATH_CHARS];
    StorePath(path);
    uint64_t size = 0;
    // No backend or no file is the normal state before the first write: the store counts as loaded
    // and empty, and nothing is logged.
    if (!AssetHasBackend() || !AssetGetInfo(path, &size, nullptr)) {
        FinishLoad(nullptr, 0);
        return;
    }
    if (size > WEB_UI_DATA_STORE_MAX_BYTES) {
        LogPrintfA(LOG_ERROR, "Failed to parse vl2/datastore data (0): The file is larger than 1 MiB.");
        FinishLoad(nullptr, 0);
        return;
    }
    // Unlike a missing file, an empty one hands over non-null data and so goes through the parser.
    if (!size) {
        FinishLoad("", 0);
        return;
    }
    // The read writes straight into this buffer, so it gets its full size first and must not be
    // resized until the read has ended.
    m_buffer.SetCount(static_cast<unsigned>(size));
    AssetLoad(path, static_cast<uint32_t>(size), m_buffer.Data(), nullptr, &m_load, LOAD_PRIORITY_NORMAL, nullptr,
              nullptr);
    if (m_events)
        EvtRegisterHandler(EVENT_FRAME_BEGIN, OnFrame, 0);
}

// Does nothing until the read is idle, so it can be called at any time: each frame, by Write, or
// by a caller without an event context.
void WuDataStore::Poll() {
    if (m_loaded || !m_load || !m_load->IsIdle())
        return;
    // The result is taken before the handle is released, and the pointer is cleared so that
    // neither a later Poll nor the destructor touches it again.
    const bool read = m_load->IsReady();
    m_load->Release();
    m_load = nullptr;
    if (!read)
        LogPrintfA(LOG_ERROR, "Failed to parse vl2/datastore data (0): The file could not be read.");
    FinishLoad(read ? m_buffer.Data() : nullptr, read ? m_buffer.Count() : 0);
}

// Ends loading in every case, good or bad; null data means there is nothing to parse. Failures are
// only logged, so the listeners are told that the store is loaded either way.
void WuDataStore::FinishLoad(const void* data, uint32_t size) {
    if (data) {
        TRef<TwWebObject> object;
        TString<char> error;
        unsigned member = 0;
        if (WuDataStoreParse(static_cast<const char*>(data), size, &object, &error, &member)) {
            // A key a page stored before the file was read keeps that value.
            for (const auto& item : *object) {
                // Indexing creates the entry if the key is new, and its empty value then shows
                // that no page has stored one.
                Entry& entry = m_entries[TString<char16_t>(item.key)];
                if (entry.value)
                    continue;
                entry.value = item.value;
                // What came from the file must go back into it, or the next write would drop it.
                entry.persist = true;
            }
        } else {
            LogPrintfA(LOG_ERROR, "Failed to parse vl2/datastore data (%u): %s", member, error.Str());
        }
    }
    m_buffer.Clear();
    // Set before the listeners are told, so a prepare call made from one of them is resolved at
    // once and not queued.
    m_loaded = true;
    if (m_events)
        EvtUnregisterHandler(EVENT_FRAME_BEGIN, OnFrame);
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        m_listeners[i]->OnStoreLoaded();
}

// Writes the persistent entries as one JSON object. On failure it logs how many were written and
// empties out, so no partial text reaches the file.
bool WuDataStore::Format(TString<char>* out) const {
    out->Clear();
    JsSerializer serializer(out);
    JsSerializer* writer = &serializer;
    JsError error;
    bool ok = writer->BeginObject(&error);
    unsigned member = 0;
    for (const auto& entry : const_cast<Table&>(m_entries)) {
        if (!ok)
            break;
        if (!entry.value.persist)
            continue;
        ok = JsWriteWideString(writer, entry.key, &error) && WriteValue(writer, entry.value.value.Get(), 0, &error);
        member += ok;
    }
    ok = ok && writer->End(&error);
    // The same limit as for reading: a larger file would be refused at the next start.
    if (ok && out->Length() > WEB_UI_DATA_STORE_MAX_BYTES)
        ok = JsFail(&error, JS_ERROR_UNKNOWN, "The entries take more than 1 MiB.");
    if (!ok) {
        LogPrintfA(LOG_ERROR, "Failed to serialize vl2/datastore (%u): %s", member, JsErrorText(error));
        out->Clear();
    }
    return ok;
}

void WuDataStore::Write() {
    // A page that goes before the first read has ended must not write over
    // the entries the file holds.
    if (m_load && !m_loaded) {
        char16_t path[FILE_ID_PATH_CHARS];
        StorePath(path);
        // Brings the read to its end now rather than at a later frame; Poll then merges the file's
        // entries into the table, so the text written below includes them.
        AssetLoadFinish(path, nullptr, &m_load);
        Poll();
    }
    if (!m_loaded || m_shutDown || !AssetHasBackend())
        return;
    TString<char> text;
    // A file that could not be read back is not written: the old one stays.
    if (!Format(&text))
        return;
    char16_t path[FILE_ID_PATH_CHARS];
    StorePath(path);
    AssetWrite(path, text.Length(), text.Str());
}

// ---- The module ----

WuModuleDataStore::~WuModuleDataStore() {
    // Uses the pointer and not Get, so a module destroyed after the store does not create a new
    // one.
    if (m_listening && s_store)
        s_store->RemoveListener(this);
}

// These names are bound as functions on the page's object; an entry of the same name would collide
// with them as a property.
bool WuModuleDataStore::IsFunctionName(const char16_t* key) {
    return !StrCmp(key, u"store") || !StrCmp(key, u"prepare") || !StrCmp(key, u"remove");
}

// The binder is set first because Publish and RaiseKey do nothing without one, and the module
// listens before the load starts so that it hears the end of it.
void WuModuleDataStore::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    binder->BindPromise(u"store", DoStore, this);
    binder->BindPromise(u"prepare", DoPrepare, this);
    binder->BindPromise(u"remove", DoRemove, this);
    WuDataStore* store = WuDataStore::Get();
    store->AddListener(this);
    m_listening = true;
    store->StartLoad();
    // If another page's binding loaded the store earlier, no notice comes any more, so the module
    // publishes the entries itself. When StartLoad finished at once this publishes them a second
    // time, with the same values.
    if (store->IsLoaded())
        OnStoreLoaded();
}

void WuModuleDataStore::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    m_binder = nullptr;
    WuDataStore* store = WuDataStore::Get();
    // Leaves the listeners before writing, since Write may finish the load and notify whoever is
    // still listed.
    store->RemoveListener(this);
    m_listening = false;
    store->Write();
}

void WuModuleDataStore::Publish(const char16_t* key, TwWebValue* value) {
    if (!m_binder)
        return;
    if (IsFunctionName(key)) {
        LogPrintfA(LOG_ERROR, "WebUi data store: the entry '%s' is named like a function and is not a property",
                   key);
        return;
    }
    m_binder->SetProperty(key, value);
}

void WuModuleDataStore::RaiseKey(const char16_t* event, const char16_t* key) {
    if (!m_binder)
        return;
    TRef<TwWebArray> args = TwWebNewArray();
    args->InsertString(key, TW_WEB_END);
    m_binder->TriggerEvent(event, args.Get());
}

// The property is set before the event is raised, so a page's handler already reads the new value.
// A key named like a function gets the event but no property.
void WuModuleDataStore::OnStoreChanged(const char16_t* key) {
    if (const WuDataStore::Entry* entry = WuDataStore::Get()->Find(key))
        Publish(key, entry->value.Get());
    RaiseKey(u"changed", key);
}

void WuModuleDataStore::OnStoreLoaded() {
    for (const auto& entry : WuDataStore::Get()->Entries())
        Publish(entry.key.Count() ? entry.key.Str() : u"", entry.value.value.Get());
    // The waiting promises are moved out first, so whatever resolving them sets off cannot change
    // the list being walked.
    TArray<TRef<IWebPromise>> prepares(static_cast<TArray<TRef<IWebPromise>>&&>(m_prepares));
    for (unsigned i = 0; i < prepares.Count(); ++i)
        prepares[i]->Resolve(nullptr);
}

void WuModuleDataStore::OnStoreRemoved(const char16_t* key) {
    if (m_binder && !IsFunctionName(key))
        m_binder->UnsetProperty(key);
    RaiseKey(u"removed", key);
}

// Takes a key, a value and optional options. It needs no module of its own: the store tells every
// listening module, the caller's included, and these update their pages.
void WuModuleDataStore::DoStore(void*, TwWebArray* args, IWebPromise* promise) {
    TString<char16_t> key;
    if (!args || !args->GetString(0, &key)) {
        promise->RejectText(u"invalid key");
        return;
    }
    const TRef<TwWebValue> value = args->Get(1);
    // A value left out is rejected rather than stored as null.
    if (!value || args->Count() < 2) {
        promise->RejectText(u"invalid value");
        return;
    }
    // Without the option the entry lasts only for this run: Format leaves it out of the file.
    bool persist = false;
    TRef<TwWebObject> options;
    if (args->GetObject(2, &options))
        options->GetBool(u"persist", &persist);
    WuDataStore::Get()->Store(key.Count() ? key.Str() : u"", value.Get(), persist);
    promise->Resolve(nullptr);
}

// Lets a page wait until the file's entries are there: resolved at once if they are, otherwise
// kept until OnStoreLoaded.
void WuModuleDataStore::DoPrepare(void* user, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 0, promise))
        return;
    if (WuDataStore::Get()->IsLoaded()) {
        promise->Resolve(nullptr);
        return;
    }
    static_cast<WuModuleDataStore*>(user)->m_prepares.Add(TRef<IWebPromise>(promise));
}

void WuModuleDataStore::DoRemove(void*, TwWebArray* args, IWebPromise* promise) {
    if (!WebUiCheckArgCount(args, 1, promise))
        return;
    TString<char16_t> key, error;
    if (!WebUiReadString(args->Get(0).Get(), &key, &error)) {
        WebUiRejectParam(promise, 0, error.Str());
        return;
    }
    // The store reports nothing back, so removing a key that does not exist resolves as well, and
    // the pages still get the removed event.
    WuDataStore::Get()->Remove(key.Count() ? key.Str() : u"");
    promise->Resolve(nullptr);
}

}  // namespace Ui
