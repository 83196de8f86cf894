/*
 * Keeps the set of loaded web UI add-ons and routes view requests to them by add-on name.
 * Initialize stores the host and attaches the file reader, then ReloadAddOns drops the current set
 * and refills it from the archive list or from a disk folder. Both sources produce a
 * WebUiAddOnRecord for LoadAddOn, which parses the description, builds the add-on with the host
 * and layout area, and stores it. View calls find the key's add-on and pass the key on, while
 * opened and closed events go out to the registered listeners. Shutdown unloads the add-ons before
 * it lets go of the web context and the host.
 */
#include "Vara/Ui/Services/WebUi/WuContext.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Services/WebUi/WuAddOn.h"
#include "Vara/Ui/Services/WebUi/WuPath.h"
#include "Vara/Ui/Services/WebUi/WuView.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "Vara/WebBrowser/VaraWebReader.h"
#include "Vara/World/Item/ItemConst.h"

namespace Ui {

namespace {

// The icon file of an item definition, for pages' coui://item/{id}.
const char16_t* ItemIconFile(uint32_t itemId) {
    // Content may not be available yet when a page asks for an icon, so a missing context, a
    // missing record and an unreadable one all end in null.
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByDataId(Content::CONTENT_TYPE_ITEM, itemId) : nullptr;
    ItemConstDef def;
    if (!record || !ItemConstReadDef(record, &def))
        return nullptr;
    return ItemConstGetIconFile(def);
}

// LoadAddOn's result when the description was read but is not a JSON object, or when the add-on's
// own Load refuses it.
constexpr uint32_t ADDON_UNUSABLE = 6;
// LoadAddOn's result when the description cannot be read; also the number logged when the disk
// folder's addons.json cannot be read.
constexpr uint32_t ADDON_FILE_MISSING = 2;
// Descriptions and lists are small; a larger file is not one.
constexpr uint64_t ADDON_FILE_MAX_BYTES = 1u << 20;

// An archive file by name, whole; false when missing, too large or unreadable.
bool ReadAddOnArchive(const char16_t* path, TArray<char>* bytes) {
    return VaraWebReadArchiveFile(path, bytes, ADDON_FILE_MAX_BYTES);
}

// The disk counterpart of ReadAddOnArchive with the same size limit. The size is checked before
// the buffer is sized, so an oversized file costs no memory and the cast to unsigned cannot lose
// bits. After a false return the array may hold a partial read, so callers use it only on true.
bool ReadAddOnDisk(const char16_t* path, TArray<char>* bytes) {
    bytes->Clear();
    const uint64_t size = FileGetSize(path);
    if (size > ADDON_FILE_MAX_BYTES)
        return false;
    CFd fd = FileOpenForRead(path);
    if (!fd.IsValid())
        return false;
    bytes->SetCount(static_cast<unsigned>(size));
    size_t done = 0;
    // A read may deliver less than was asked for: a 5000-byte file may come as 4096 and then 904
    // bytes. A result of zero or less before the full size is reached means the file ended early
    // or failed, and the whole read counts as failed.
    while (done < size) {
        const ptrdiff_t n = FdRead(fd.Get(), bytes->Data() + done, size - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A JSON object from the bytes, or null.
TRef<TwWebObject> ParseAddOnObject(const TArray<char>& bytes) {
    TRef<TwWebValue> value;
    // A successful decode can still leave no value or a top-level array, so the type is tested as
    // well; callers then need only one null check.
    if (!TwWebDecodeMessage(bytes.Data(), bytes.Count(), &value) || !value || !value->IsObject())
        return TRef<TwWebObject>();
    return value->GetObject();
}

// Collects folder paths while FileFindFiles runs, so LoadFromDirectory can go through them after
// the search has ended.
class CAddOnFolders final : public IFileFindNotify {
public:
    void FileFound(unsigned kind, uint32_t, uint32_t, uint32_t, uint32_t, const char16_t* fullPath) override {
        // The kind is a set of flags, hence the bit test; entries that are not folders are
        // dropped.
        if (kind & FILE_KIND_FOLDER)
            folders.Add(TString<char16_t>(fullPath));
    }
    TArray<TString<char16_t>> folders;
};

}  // namespace

// ---- keys ----

WebUiViewKey::WebUiViewKey(const char16_t* addOn, const char16_t* viewId) {
    // A null name leaves its string empty, which AddOn() and ViewId() turn back into null.
    if (addOn)
        m_addOn.Assign(addOn);
    if (viewId)
        m_viewId.Assign(viewId);
}

// Hashes with StrHashI because operator== ignores case: keys that compare equal must also hash
// equal. A null part contributes zero.
uint32_t WebUiViewKey::Hash() const {
    const uint32_t a = AddOn() ? StrHashI(AddOn()) : 0;
    const uint32_t b = ViewId() ? StrHashI(ViewId()) : 0;
    return a ^ b;
}

// Two null names match and a null never matches a real name, so StrCmpI is not handed a null.
bool WebUiViewKey::operator==(const WebUiViewKey& other) const {
    auto same = [](const char16_t* x, const char16_t* y) {
        if (!x || !y)
            return x == y;
        return StrCmpI(x, y) == 0;
    };
    return same(AddOn(), other.AddOn()) && same(ViewId(), other.ViewId());
}

// Walks the list one comma-separated part at a time without copying. For "dev,live" the first part
// has n = 3 and matches nothing; p then steps over the comma and the second part, with n = 4,
// matches "live". Spaces belong to a part, so " live" has n = 5 and does not match.
bool WebUiEnvironmentApplies(const char16_t* names) {
    if (!names)
        return false;
    const char16_t* p = names;
    while (true) {
        const char16_t* start = p;
        while (*p && *p != u',')
            ++p;
        const unsigned n = static_cast<unsigned>(p - start);
        auto is = [&](const char16_t* word, bool ignoreCase) {
            const unsigned len = StrLen(word);
            // The part is not null-terminated, so the lengths must agree before n characters are
            // compared; otherwise "live2" would pass as "live".
            return len == n && (ignoreCase ? StrCmpI(start, word, n) : StrCmp(start, word, n)) == 0;
        };
        if (is(u"live", true) || is(u"Live-China-v4", true) || is(u"*", false))
            return true;
        // The terminator is tested before stepping on, since p must not move past the end of the
        // string.
        if (!*p)
            return false;
        ++p;
    }
}

// ---- the context ----

CWebUiContext::CWebUiContext() : m_addOns(8), m_reader(new CWebUiReader) { m_reader->AddRef(); }

// Listeners are told first, while the add-ons still exist. Each must unregister itself in
// OnContextDestroyed, as the assertion expects an empty list afterwards. The loop runs over a copy
// because those calls shrink m_notifier.
CWebUiContext::~CWebUiContext() {
    TArray<IWebUiContextNotify*> listeners = m_notifier;
    for (IWebUiContextNotify* notify : listeners)
        notify->OnContextDestroyed(this);
    ASSERTMSG(m_notifier.Count() == 0, "m_notifier.IsEmpty()");
    for (CWebUiAddOn* addOn : m_addOns)
        delete addOn;
    m_addOns.Clear();
    // Gives back the reference the constructor took on the reader.
    m_reader->Release();
}

// The host has to be set before ReloadAddOns, because LoadAddOn hands m_host to every add-on it
// creates. The reader is attached first too, so it is in place before any add-on loads.
void CWebUiContext::Initialize(IWebUiHost* host) {
    m_host = host;
    VaraWeb::ResourceSetItemIconSource(&ItemIconFile);
    IWebContext* webContext = VaraWebContextCreate(VARA_WEB_CONTEXT_UI);
    ASSERTMSG(webContext, "webContext != NULL");
    // Remembers whether a web context was obtained, so Shutdown releases it only in that case.
    m_holdsWebContext = webContext != nullptr;
    if (webContext)
        webContext->AddFileReader(m_reader);
    ReloadAddOns();
}

// Runs in the reverse order of Initialize: the add-ons go while the web context and Host() are
// still there for their teardown, and the reader is detached before the context is released.
// Clearing m_holdsWebContext keeps a second call from releasing it twice.
void CWebUiContext::Shutdown() {
    Unload();
    if (m_holdsWebContext) {
        IWebContext* webContext = VaraWebContextGet(VARA_WEB_CONTEXT_UI);
        ASSERTMSG(webContext, "webContext != NULL");
        if (webContext)
            webContext->RemoveFileReader(m_reader);
        VaraWebContextRelease(VARA_WEB_CONTEXT_UI);
        m_holdsWebContext = false;
    }
    m_host = nullptr;
}

// GetAddOnsDirectory returns an empty string rather than null, so its first character alone
// decides the source. The old set is gone before loading starts, so a failed load leaves no
// add-ons rather than the previous ones.
void CWebUiContext::ReloadAddOns() {
    Unload();
    if (!GetAddOnsDirectory()[0])
        LoadFromArchive();
    else
        LoadFromDirectory();
    SetArea(m_area);
    UpdateWidgets();
}

// Empties the member before deleting anything, so code that runs during an add-on's destruction
// and looks one up here finds nothing instead of a half-deleted object.
void CWebUiContext::Unload() {
    TArray<CWebUiAddOn*> addOns = std::move(m_addOns);
    m_addOns = TArray<CWebUiAddOn*>(8);
    for (CWebUiAddOn* addOn : addOns)
        delete addOn;
}

// The list's "addons" object maps each add-on name to the file number of its description. An
// unreadable list ends the load, while a bad entry is logged and skipped so the others still load.
void CWebUiContext::LoadFromArchive() {
    char16_t path[64] = {};
    FileConvertIdToPath(WEB_UI_ADDONS_FILE, 0, path);
    TArray<char> bytes;
    if (!ReadAddOnArchive(path, &bytes)) {
        // Shipped data; a build without it runs without the web UI.
        LogPrintf(LOG_ERROR, u"Failed to open AddOns config [%#x]", WEB_UI_ADDONS_FILE);
        return;
    }
    const TRef<TwWebObject> root = ParseAddOnObject(bytes);
    TRef<TwWebObject> addOns;
    if (!root || !root->GetObject(u"addons", &addOns)) {
        LogPrintf(LOG_ERROR, u"Failed to read AddOns config [%#x]", WEB_UI_ADDONS_FILE);
        return;
    }
    for (auto item : *addOns) {
        // File numbers must be positive integers; the test also has to come before the cast to
        // uint32_t, which would turn a negative number into a large valid-looking one.
        if (!item.value->IsInt() || item.value->GetInt() <= 0) {
            LogPrintf(LOG_ERROR, u"AddOns config [%#x]: \"%s\" names no file", WEB_UI_ADDONS_FILE, item.key);
            continue;
        }
        char16_t file[64] = {};
        FileConvertIdToPath(static_cast<uint32_t>(item.value->GetInt()), 0, file);
        WebUiAddOnRecord record;
        record.name.Assign(item.key);
        record.path.Assign(file);
        record.fromDisk = 0;
        LoadAddOn(record);
    }
}

// Works in two passes: first it gathers the subfolders that hold an addon.json, then it loads
// those that addons.json enables. With folders A and B and the list
// {"dev":{"addons":["A"]},"live,test":{"addons":["B"]}}, only B loads.
void CWebUiContext::LoadFromDirectory() {
    const char16_t* directory = GetAddOnsDirectory();
    char16_t pattern[WEB_UI_PATH_CHARS];
    PathJoin(pattern, directory, u"*", WEB_UI_PATH_CHARS);
    CAddOnFolders found;
    FileFindFiles(pattern, FILE_FIND_FOLDERS, &found);
    TArray<WebUiAddOnRecord> records;
    for (const TString<char16_t>& folder : found.folders) {
        const char16_t* name = PathGetFileNamePtr(folder.Str());
        if (!name[0])
            continue;
        char16_t description[WEB_UI_PATH_CHARS];
        PathJoin(description, folder.Str(), u"addon.json", WEB_UI_PATH_CHARS);
        if (!FileIsRegular(description))
            continue;
        WebUiAddOnRecord record;
        // On disk the folder's own name is the add-on's name, and it is what addons.json has to
        // list.
        record.name.Assign(name);
        record.path.Assign(description);
        record.fromDisk = 1;
        records.Add(std::move(record));
    }
    char16_t listPath[WEB_UI_PATH_CHARS];
    PathJoin(listPath, directory, u"addons.json", WEB_UI_PATH_CHARS);
    TArray<char> bytes;
    if (!ReadAddOnDisk(listPath, &bytes)) {
        LogPrintf(LOG_ERROR, u"Failed to open AddOns config: %u", ADDON_FILE_MISSING);
        return;
    }
    const TRef<TwWebObject> root = ParseAddOnObject(bytes);
    if (!root) {
        LogPrintf(LOG_ERROR, u"Failed to parse addons.json");
        return;
    }
    // Names from every environment that applies are pooled, so several matching entries add up
    // rather than the first one winning.
    TArray<TString<char16_t>> enabled;
    for (auto item : *root) {
        if (!WebUiEnvironmentApplies(item.key))
            continue;
        if (!item.value->IsObject()) {
            LogPrintf(LOG_ERROR, u"Invalid environment config, expected object");
            continue;
        }
        TRef<TwWebArray> names;
        if (!item.value->GetObject()->GetArray(u"addons", &names))
            continue;
        for (TwWebValue* name : *names) {
            if (!name->IsString()) {
                LogPrintf(LOG_ERROR, u"Invalid addon name type, expected string");
                continue;
            }
            TString<char16_t> text;
            name->GetString(&text);
            enabled.Add(std::move(text));
        }
    }
    // Going through the folders rather than the names means a name listed twice loads once, a
    // listed name without a folder is passed over, and the load order is that of the folder
    // search.
    for (const WebUiAddOnRecord& record : records) {
        bool on = false;
        for (const TString<char16_t>& name : enabled)
            on = on || name == record.name;
        if (on)
            LoadAddOn(record);
    }
}

// Returns 0 on success. Until Store is called this method owns the new add-on, so it deletes it
// when Load fails; afterwards the context owns it.
uint32_t CWebUiContext::LoadAddOn(const WebUiAddOnRecord& record) {
    TArray<char> bytes;
    uint32_t error = 0;
    CWebUiAddOn* addOn = nullptr;
    const bool read = record.fromDisk ? ReadAddOnDisk(record.path.Str(), &bytes) : ReadAddOnArchive(record.path.Str(), &bytes);
    if (!read) {
        error = ADDON_FILE_MISSING;
    } else if (const TRef<TwWebObject> root = ParseAddOnObject(bytes); !root) {
        error = ADDON_UNUSABLE;
    } else {
        addOn = new CWebUiAddOn(record.name.Str(), m_host, record.fromDisk, this);
        if (!addOn->Load(root.Get())) {
            delete addOn;
            addOn = nullptr;
            error = ADDON_UNUSABLE;
        }
    }
    if (!addOn) {
        // Shipped add-ons are data as much as disk ones: a bad one is
        // skipped, never the end of the game.
        LogPrintf(LOG_ERROR, u"Failed to load AddOn (%u): %s", error, record.name.Str());
        return error;
    }
    // The new add-on is brought up to the current area and scene before it joins the list, since
    // earlier SetArea and UpdateWidgets calls did not reach it.
    addOn->SetArea(m_area);
    addOn->UpdateWidgets();
    Store(addOn);
    return 0;
}

// Takes ownership. Names are unique ignoring case: storing "shop" when "Shop" is present deletes
// the old add-on and reuses its place in the list, so FindAddOn has one answer.
void CWebUiContext::Store(CWebUiAddOn* addOn) {
    for (CWebUiAddOn*& slot : m_addOns)
        if (StrCmpI(slot->Name(), addOn->Name()) == 0) {
            delete slot;
            slot = addOn;
            return;
        }
    m_addOns.Add(addOn);
}

// A null name finds nothing, which is why a view key without an add-on makes the view calls below
// fail quietly.
CWebUiAddOn* CWebUiContext::FindAddOn(const char16_t* name) const {
    if (!name)
        return nullptr;
    for (CWebUiAddOn* addOn : m_addOns)
        if (StrCmpI(addOn->Name(), name) == 0)
            return addOn;
    return nullptr;
}

// The area is kept as well as passed on, so that add-ons loaded later start with it.
void CWebUiContext::SetArea(const WebUiRect& area) {
    m_area = area;
    for (CWebUiAddOn* addOn : m_addOns)
        addOn->SetArea(area);
}

void CWebUiContext::UpdateWidgets() {
    for (CWebUiAddOn* addOn : m_addOns)
        addOn->UpdateWidgets();
}

// False means either that the add-on is not loaded or that the add-on itself said no; the other
// calls by key follow the same pattern.
bool CWebUiContext::IsViewOpen(const WebUiViewKey& key) {
    CWebUiAddOn* addOn = FindAddOn(key.AddOn());
    return addOn && addOn->IsViewOpen(key);
}

bool CWebUiContext::ToggleView(const WebUiViewKey& key) {
    CWebUiAddOn* addOn = FindAddOn(key.AddOn());
    return addOn && addOn->ToggleView(key);
}

bool CWebUiContext::OpenViewWithParams(const WebUiViewKey& key, const WebUiParams& params) {
    CWebUiAddOn* addOn = FindAddOn(key.AddOn());
    return addOn && addOn->OpenViewWithParams(key, params);
}

bool CWebUiContext::OpenView(const WebUiViewKey& key) {
    CWebUiAddOn* addOn = FindAddOn(key.AddOn());
    return addOn && addOn->OpenView(key);
}

bool CWebUiContext::CloseView(const WebUiViewKey& key) {
    CWebUiAddOn* addOn = FindAddOn(key.AddOn());
    return addOn && addOn->CloseView(key);
}

bool CWebUiContext::ToggleWidget(const WebUiViewKey& key) {
    CWebUiAddOn* addOn = FindAddOn(key.AddOn());
    return addOn && addOn->ToggleWidget(key);
}

// Registering twice has no effect, so a listener is called once per event and one UnregisterNotify
// removes it. Only the pointer is kept: the listener must unregister before it is destroyed.
void CWebUiContext::RegisterNotify(IWebUiContextNotify* notify) {
    for (IWebUiContextNotify* n : m_notifier)
        if (n == notify)
            return;
    m_notifier.Add(notify);
}

bool CWebUiContext::UnregisterNotify(IWebUiContextNotify* notify) {
    for (unsigned i = 0; i < m_notifier.Count(); ++i)
        if (m_notifier[i] == notify) {
            m_notifier.RemoveAt(i);
            return true;
        }
    return false;
}

const char16_t* CWebUiContext::GetAddOnsDirectory() { return m_directory.Count() ? m_directory.Str() : u""; }

// Only stores the folder; the loaded add-ons stay until the next ReloadAddOns. Null or an empty
// string switches back to the archive.
void CWebUiContext::SetAddOnsDirectory(const char16_t* directory) {
    m_directory.Clear();
    if (directory && directory[0])
        m_directory.Assign(directory);
}

bool CWebUiContext::HasAddOn(const char16_t* name) { return FindAddOn(name) != nullptr; }

bool CWebUiContext::HasView(const WebUiViewKey& key) { return FindView(key) != nullptr; }

IWebUiView* CWebUiContext::FindView(const WebUiViewKey& key) {
    CWebUiAddOn* addOn = FindAddOn(key.AddOn());
    return addOn ? addOn->FindView(key) : nullptr;
}

// The copy lets a listener register or unregister from inside the callback. A listener removed
// during the round is still called from the copy, so it must stay alive until the loop ends.
void CWebUiContext::NotifyViewOpened(const WebUiViewKey& key) {
    TArray<IWebUiContextNotify*> listeners = m_notifier;
    for (IWebUiContextNotify* notify : listeners)
        notify->OnViewOpened(key);
}

void CWebUiContext::NotifyViewClosed(const WebUiViewKey& key) {
    TArray<IWebUiContextNotify*> listeners = m_notifier;
    for (IWebUiContextNotify* notify : listeners)
        notify->OnViewClosed(key);
}

// The context is built on the first call and lives until the process exits.
CWebUiContext* WebUiContextGet() {
    static CWebUiContext s_context;
    return &s_context;
}

void WebUiGetAddOnsDirectory(char16_t* buffer) {
    StrCopy(buffer, WebUiContextGet()->GetAddOnsDirectory(), WEB_UI_PATH_CHARS);
}

}  // namespace Ui
