// vl2-webplay: plays a store page's calls into the game's browser bindings
// and prints what the page gets back (with --page OUT.png it plays a
// generated page in a real view instead: WebPlayPage.cpp). The view is a
// binder without a page (its events are printed), its owner a host that prints what it is asked
// to show, the character a small inventory of two bags, and the portal a
// loopback portal peer that answers the store's requests.
//
// Script lines (blank lines and lines starting with '#' are skipped):
//   answer PROTOCOL/COMMAND BODY   the peer answers the request with BODY
//   refuse PROTOCOL/COMMAND CODE   the peer answers with error CODE
//   call NAME [ARGS...]            the page calls NAME with the JSON array
//   event NAME [ARGS...]           the page raises NAME (no answer)
//   read ADDRESS                   the page reads a game picture by its
//                                  address (coui://ttex/, item/, guild/):
//                                  prints its size, first bytes and hash
//   game SCRIPT                    plays a vl2-charplay script (beside this
//                                  one) in a game session on the loopback
//                                  game peer; its step "call store-sell ID
//                                  COUNT PRICE" is the store page's SellItem
//                                  there, which the mailbox sends to the
//                                  peer and whose answer settles the page's
//                                  promise ("SellItem -> ok|no VALUE")
// A call prints "NAME -> ok VALUE" or "NAME -> no VALUE" once the bindings
// settle it in their update, or "NAME -> pending" after five seconds.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Engine/TolmWeb/TwWebJson.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/StsLib/StsMain.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBasic.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildEscrow.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildHistory.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildRoster.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "Vara/WebBrowser/VaraWebReader.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/CharPlay/CharPlaySession.h"
#include "tools/WebPlay/WebPlayPage.h"

namespace {

using namespace CharClient;

// An empty buffer gives an empty string, so callers can append the result without a test.
std::string Json(const TwWebValue* value) {
    TString<char> out;
    TwWebWriteJson(value, &out);
    return out.Count() ? out.Str() : "";
}

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Widens byte by byte and decodes no UTF-8, so the script's call names and addresses are expected
// to be ASCII.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Records how a call ended. Both outcomes go through Settle with an "ok " or "no " prefix, so a
// settled answer is never empty, even when the value's JSON is. The waiting loops and the
// "pending" lines rely on that: an empty answer means not settled yet.
struct CPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { Settle("ok " + Json(value)); }
    void Reject(TwWebValue* value) override { Settle("no " + Json(value)); }
    void Settle(std::string text) {
        answer = std::move(text);
        // With printAs set the line goes out at the moment of the answer, for calls nobody waits
        // for. The script's own calls leave it empty and print their line after the wait, so the
        // answer isn't printed twice.
        if (!printAs.empty())
            std::printf("%s -> %s\n", printAs.c_str(), answer.c_str());
    }
    std::string answer;
    // Set: the answer is printed when it comes (a sale the game answers).
    std::string printAs;
};

// Gives the bindings a browser with a working binder and nothing behind it. LoadUrl just stores
// the address for GetUrl, input is dropped, and there is no texture, surface or module handler to
// ask for.
class CBrowser final : public IWebBrowser {
public:
    CBrowser() {
        TwWebBackend backend;
        // Property writes are swallowed here, so a script's transcript shows the events the
        // bindings raise but not the properties they set.
        backend.setProperty = [](void*, const char16_t*, TwWebValue*) {};
        backend.triggerEvent = [](void*, const char16_t* name, TwWebArray* args) {
            // The JSON writer takes a value, so the argument array is wrapped in one first; the
            // reference keeps the wrapper alive until the line is printed.
            TRef<TwWebValue> value = TwWebNewArrayValue(args);
            std::printf("page event %s %s\n", Narrow(name).c_str(), Json(value.Get()).c_str());
        };
        backend.unsetProperty = [](void*, const char16_t*) {};
        m_binder = std::make_unique<TwWebBinder>(backend, u"");
    }
    bool LoadUrl(const char* url) override {
        m_url = url;
        return true;
    }
    const char* GetUrl() override { return m_url.c_str(); }
    void Reload() override {}
    bool HasView() override { return true; }
    void RestoreView() override {}
    void SetMouseQueryEnabled(bool) override {}
    bool IsMouseOverEmpty() override { return false; }
    void Resize(unsigned, unsigned) override {}
    void MouseEvent(const TwKitMouse&) override {}
    void KeyEvent(const TwKitKey&) override {}
    void SendMessage(const TwWebValue*) override {}
    bool CopySurface(uint8_t*, unsigned, unsigned, unsigned) override { return false; }
    void KillProcess() override {}
    GrTexture* GetTexture() override { return nullptr; }
    TwWebBinder* GetBinder() override { return m_binder.get(); }
    TwModuleHandler* GetModules() override { return nullptr; }
    void SetNotify(IWebBrowserNotify*) override {}

private:
    std::unique_ptr<TwWebBinder> m_binder;
    std::string m_url;
};

// Turns each request of the bindings into one "host" line and does nothing else. Coordinates are
// cut to whole numbers, so 12.7 prints as 12 and fractions don't disturb the transcript.
struct CHost final : VaraWeb::IBrowserHost {
    static void Say(const std::string& line) { std::printf("host %s\n", line.c_str()); }
    void ShowItemContextMenu(IWebBrowser*, int32_t id, float x, float y) override {
        Say("item menu " + std::to_string(id) + " at " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void HideItemContextMenu(IWebBrowser*) override { Say("hide item menu"); }
    // Only the item id is printed; the two strings that come with it are left out of the
    // transcript.
    void ShowItemTooltip(IWebBrowser*, int32_t id, const char16_t*, const char16_t*) override {
        Say("item tooltip " + std::to_string(id));
    }
    void HideItemTooltip(IWebBrowser*) override { Say("hide item tooltip"); }
    void ShowTextTooltip(IWebBrowser*, const char16_t* text) override { Say("text tooltip " + Narrow(text)); }
    void HideTextTooltip(IWebBrowser*) override { Say("hide text tooltip"); }
    void ShowNetErrorBasic(IWebBrowser*, uint16_t a, uint16_t b, uint16_t c, uint16_t d) override {
        Say("error " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d));
    }
    void HideCharacterPreview(IWebBrowser*) override { Say("hide preview"); }
    void ShowCharacterPreview(IWebBrowser*, float l, float t, float r, float b) override {
        Say("preview " + std::to_string(int(l)) + " " + std::to_string(int(t)) + " " + std::to_string(int(r)) + " " +
            std::to_string(int(b)));
    }
    void SetPreviewItem(IWebBrowser*, uint32_t id) override { Say("preview item " + std::to_string(id)); }
    void ClearPreviewItems(IWebBrowser*) override { Say("clear preview items"); }
    void SetPreviewOutfit(IWebBrowser*, unsigned outfit) override { Say("outfit " + std::to_string(outfit)); }
    void ClearPreviewOutfit(IWebBrowser*) override { Say("clear outfit"); }
    void ChangeTab(IWebBrowser*, unsigned tab) override { Say("tab " + std::to_string(tab)); }
    void SetLoading(IWebBrowser*, bool flag) override { Say(flag ? "loading" : "loaded"); }
    void SetTextKey(IWebBrowser*, uint32_t id, uint64_t) override { Say("text key " + std::to_string(id)); }
};

// The least an inventory needs from its owner: a finalized player with no character behind it and
// a clock that stands at 0, so nothing here depends on time.
class COwner final : public IComponentOwner {
public:
    CCharacter* GetOwnerCharacter() override { return nullptr; }
    bool IsPlayer() const override { return true; }
    bool IsMonster() const override { return false; }
    bool IsFinalized() const override { return true; }
    const CComponentConfig& GetConfig() const override { return m_config; }
    uint32_t GetTimeMs() const override { return 0; }
    uint32_t GetAgentWorldTimeMs() const override { return 0; }
    CInventory* GetInventory() override { return inventory; }
    // Borrowed from CCharacterItems, which fills it in after the inventory is made, because the
    // inventory's constructor already needs this owner's address.
    CInventory* inventory = nullptr;

private:
    CComponentConfig m_config;
};

// Drops every record, so requests the inventory sends to a game server end here. The sales that
// reach a peer run in a "game" step instead.
class CSender final : public IRequestSender {
public:
    void SendRecord(const void*, uint32_t) override {}
};

// Two bags of four slots: a stack of ore and a pelt.
struct CCharacterItems {
    CCharacterItems() {
        // Definitions come first, because CreateItem names them by number: item 100 is made from
        // definition 2 with a count of 25. The bag slots are then opened, the bags put in them,
        // and the contents last, so that each step finds the room it needs.
        store.AddDef(1, ItemType::BAG)->bagSize = 4;
        store.AddDef(2, ItemType::CONSUMABLE)->stackable = true;
        store.AddDef(3, ItemType::TRINKET);
        inventory = std::make_unique<CInventory>(&owner, &store, &sender);
        owner.inventory = inventory.get();
        inventory->SetBagSlotCount(2);
        inventory->SetBag(0, store.CreateItem(9000, 1));
        inventory->SetBag(1, store.CreateItem(9001, 1));
        inventory->AddToInventory(store.CreateItem(100, 2, 25), 0, 1);
        inventory->AddToInventory(store.CreateItem(101, 3, 1), 5, 1);
    }
    COwner owner;
    CInvItemStore store;
    CSender sender;
    // Declared last so that it is destroyed first, while the owner, store and sender whose
    // addresses it was given still exist.
    std::unique_ptr<CInventory> inventory;
};

// Lets the capture-free inventory source in main reach the items. It is set before the bindings
// are made and cleared after they are gone, so the source has something to read as long as it can
// be called.
CCharacterItems* g_items = nullptr;

// The game's data the pictures come from: two archive files in memory, the
// pelt's icon (file 102, 4 x 4) and a texture (file 103, 8 x 2); item 900
// is the pelt, every guild has a 2 x 2 emblem.
std::map<std::u16string, std::vector<uint8_t>>& GameFiles() {
    // Made on first use and kept for the whole run. The keys are archive paths as ArchiveName
    // builds them, not file numbers.
    static std::map<std::u16string, std::vector<uint8_t>> files;
    return files;
}

// Storing and looking up must agree on the path, so PutPicture and ItemIcon both take it from
// here.
std::u16string ArchiveName(uint32_t id) {
    char16_t path[FILE_ID_PATH_CHARS] = {};
    FileConvertIdToPath(id, 0, path);
    return path;
}

// Makes opaque pixels whose colour depends on position and seed alone, so sizes and hashes repeat
// from run to run. The product is taken before the mask: with seed 7, pixel 0 is 7 * 0x203040 =
// 0xE151C0, giving 0xFFE151C0, and pixel 1 is 0x1018200 cut to 24 bits, giving 0xFF018200.
std::vector<uint32_t> Pixels(uint32_t width, uint32_t height, uint32_t seed) {
    std::vector<uint32_t> argb(width * height);
    for (uint32_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | ((i + seed) * 0x00203040u & 0xFFFFFF);
    return argb;
}

// The file number doubles as the seed, so two pictures differ in content as well as in size. The
// pixels are encoded as a one-level TGA, and if that fails nothing is stored and GameFileInfo
// reports the file as absent.
void PutPicture(uint32_t id, uint32_t width, uint32_t height) {
    const std::vector<uint32_t> argb = Pixels(width, height, id);
    const uint8_t* levels[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
    TArray<uint8_t> bytes;
    if (GrImageEncode(&bytes, u"picture.tga", levels, GR_FORMAT_ARGB_8888, {width, height}, 1, 0, 0))
        GameFiles()[ArchiveName(id)] = std::vector<uint8_t>(bytes.Data(), bytes.Data() + bytes.Count());
}

// Returns false for an unknown path and leaves both outputs untouched. The presence flag is
// optional, so it is tested for null before it is written.
bool GameFileInfo(const char16_t* path, uint64_t* size, bool* present) {
    const auto it = GameFiles().find(path);
    if (it == GameFiles().end())
        return false;
    *size = it->second.size();
    if (present)
        *present = true;
    return true;
}

// Finishes the whole load before it returns; no thread is involved. Begin and Complete run for an
// unknown path as well, so whoever waits on the load is told it ended, though nothing was copied
// or decoded.
void GameFileLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
                  CLoadHandle** handle, unsigned, FileDataCallback decode, void* decodeParam) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetAssetService(), destination, offset, length, notify);
    // This reference is the function's own and is given back after Complete. A caller that asks
    // for the handle gets a second one, which it must release itself.
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    const auto it = GameFiles().find(path);
    if (it != GameFiles().end()) {
        const std::vector<uint8_t>& bytes = it->second;
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        // A decoder gets the entire file in one piece, marked as first and last at once, whatever
        // offset and length were asked for. Without one the range is copied, but only if it lies
        // wholly inside the file. The sum is taken in 64 bits: offset 0xFFFFFFF0 plus length 0x20
        // would wrap to 0x10 in 32 bits and pass the test.
        if (decode)
            decode(bytes.data(), size, 0, size, FILE_DATA_FIRST | FILE_DATA_LAST, decodeParam);
        else if (destination && uint64_t{offset} + length <= size)
            std::memcpy(destination, bytes.data() + offset, length);
    }
    load->Complete();
    load->Release();
}

const char16_t* ItemIcon(uint32_t itemId) {
    // Static because the function returns a pointer into it, which has to stay valid after the
    // call. Items other than 900 get null, meaning no icon.
    static const std::u16string pelt = ArchiveName(102);
    return itemId == 900 ? pelt.c_str() : nullptr;
}

// Answers the same picture for any guild. Pixels are appended to the array, so the 2 x 2 size
// matches the contents when the caller passes it in empty.
class CEmblems final : public VaraWeb::IEmblemSource {
public:
    bool GetEmblem(const Guid&, TArray<uint32_t>* argb, uint32_t* width, uint32_t* height) override {
        for (uint32_t pixel : Pixels(2, 2, 7))
            argb->Add(pixel);
        *width = *height = 2;
        return true;
    }
};

// Receives one picture read and keeps it as a printable line. Both outcomes leave a non-empty
// answer, which is what the "read" step waits for.
class CPicture final : public IWebLoadHandler {
public:
    void OnData(const void* data, uint32_t size) override {
        answer = PictureLine(static_cast<const uint8_t*>(data), size);
    }
    void OnFailed() override { answer = "refused"; }
    std::string answer;

private:
    // "PNG W x H, N bytes, first 89504e47..., FNV-1a X".
    static std::string PictureLine(const uint8_t* data, uint32_t size) {
        GrImageDecodeArgs header{};
        // The size test must come first, since it keeps the signature comparison inside the data.
        // Only if the signature matches and the decoder accepts the bytes are the header's
        // dimensions used; otherwise the line shows 0 x 0.
        const bool png = size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0 && GrImageDecode(size, data, &header);
        // 32-bit FNV-1a: each byte is XORed in before the multiplication, and the product wraps
        // modulo 2^32. An empty picture keeps the starting value and prints 811c9dc5.
        uint32_t hash = 2166136261u;
        for (uint32_t i = 0; i < size; ++i)
            hash = (hash ^ data[i]) * 16777619u;
        // Eight bytes at two digits each plus the terminator make 17. Each snprintf may write
        // three characters, two digits and an end mark, and the next one overwrites that mark;
        // shorter data leaves a shorter string.
        char first[17] = {};
        for (uint32_t i = 0; i < 8 && i < size; ++i)
            std::snprintf(first + i * 2, 3, "%02x", data[i]);
        char line[160];
        std::snprintf(line, sizeof line, "%s %u x %u, %u bytes, first %s, FNV-1a %08x", png ? "PNG" : "not a PNG",
                      png ? header.dims.x : 0, png ? header.dims.y : 0, size, first, hash);
        return line;
    }
};

// The store page of the game session: the game's own sources (the
// controlled character, the world's items, the mailbox), made on the
// session's context at its first sale and gone before the session ends.
struct CGameStore {
    // The address is loaded before any sale is made, so the bindings see a store page from the
    // first call on.
    CGameStore() {
        browser.LoadUrl("https://dodorero-live.vorlane.example/v1/en/store.html");
        bindings.SetHost(&host);
    }
    CBrowser browser;
    CHost host;
    // Made with the browser alone, so no sources are handed over as main does for its own
    // bindings. It must stay below browser and host: it holds the browser's address, and members
    // are destroyed from the last to the first.
    VaraWeb::CBrowserBindings bindings{&browser};
    // Holds a reference to every sale's promise so that GameStoreStop can still tell which of them
    // got no answer.
    std::vector<TRef<CPromise>> sales;
};
std::unique_ptr<CGameStore> g_store;

// The return value says whether the name belongs to the store, and *ok whether the step was well
// formed. A "store-sell" without exactly three numbers is therefore claimed but failed, and no
// store is made for it.
bool GameStoreCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    if (name != "store-sell")
        return false;
    *ok = n.size() == 3;
    if (!*ok)
        return true;
    if (!g_store)
        g_store = std::make_unique<CGameStore>();
    // This update runs before each sale and none follows the Invoke below, so the step doesn't
    // wait for its result. The promise prints its own line when it is settled, possibly several
    // script steps later.
    g_store->bindings.Update();
    // The three numbers become the page's one argument: "store-sell 100 2 30" gives
    // [{"id":100,"count":2,"price":30}].
    const std::string text = "[{\"id\":" + std::to_string(n[0]) + ",\"count\":" + std::to_string(n[1]) +
                             ",\"price\":" + std::to_string(n[2]) + "}]";
    TRef<TwWebValue> args;
    TwWebDecodeMessage(text.data(), text.size(), &args);
    std::printf("page call SellItem %s\n", text.c_str());
    TRef<CPromise> promise(new CPromise);
    promise->printAs = "SellItem";
    g_store->sales.push_back(promise);
    g_store->browser.GetBinder()->Invoke(u"SellItem", args->GetArray().Get(), promise.Get());
    return true;
}

void GameStoreStop() {
    // The conditional yields a temporary copy of the list, which the loop keeps alive, and an
    // empty list when no sale ever made the store. Unanswered sales are reported before the store
    // and its promises go away.
    for (const TRef<CPromise>& sale : g_store ? g_store->sales : std::vector<TRef<CPromise>>{})
        if (sale->answer.empty())
            std::printf("SellItem -> pending\n");
    g_store.reset();
}

// The guild hall's Assembly page in the game session: the page's side of
// the guild modules it imports (basic, roster, history, escrow), each
// property set and event printed as the module tells it.
class CGuildModulePage {
public:
    // Stands for one imported module on the page's side. The binder carries the module's name and
    // must exist before Bind, as the module registers its functions on it; whatever the module
    // sets or raises from then on is printed by the three callbacks.
    CGuildModulePage(const char16_t* name, TRef<IWebModule> module) : m_name(Narrow(name)), m_module(std::move(module)) {
        TwWebBackend backend;
        backend.setProperty = [](void*, const char16_t* property, TwWebValue* value) {
            std::printf("page property %s = %s\n", Narrow(property).c_str(), Json(value).c_str());
        };
        backend.triggerEvent = [](void*, const char16_t* event, TwWebArray* args) {
            TRef<TwWebValue> value = TwWebNewArrayValue(args);
            std::printf("page event %s %s\n", Narrow(event).c_str(), Json(value.Get()).c_str());
        };
        backend.unsetProperty = [](void*, const char16_t* property) {
            std::printf("page unset %s\n", Narrow(property).c_str());
        };
        m_binder = std::make_unique<TwWebBinder>(backend, name);
        m_module->Bind(m_binder.get());
    }
    // Runs before the members are destroyed, so the module lets go of a binder that still exists.
    ~CGuildModulePage() { m_module->Unbind(m_binder.get()); }
    CGuildModulePage(const CGuildModulePage&) = delete;
    CGuildModulePage& operator=(const CGuildModulePage&) = delete;
    // The page's call: printed, then its answer once it settles.
    void Call(const char* function, const std::string& args) {
        // The transcript uses the full name, for example "vl2/guild/roster::pushUpdates", while
        // the binder is given the bare function name, because it already belongs to one module.
        const std::string name = m_name + "::" + function;
        std::printf("page call %s %s\n", name.c_str(), args.c_str());
        TRef<TwWebValue> value;
        TwWebDecodeMessage(args.data(), args.size(), &value);
        TRef<CPromise> promise(new CPromise);
        promise->printAs = name;
        m_binder->Invoke(Wide(function).c_str(), value->GetArray().Get(), promise.Get());
        // An answer given inside Invoke has been printed by now through printAs. One that comes
        // later prints its line then, after this "pending".
        if (promise->answer.empty())
            std::printf("%s -> pending\n", name.c_str());
    }

private:
    std::string m_name;
    TRef<IWebModule> m_module;
    std::unique_ptr<TwWebBinder> m_binder;
};

// The four modules bind in the order they are declared and unbind in reverse, which fixes the
// order of whatever they print on opening and closing.
struct CGuildPage {
    CGuildModulePage basic{u"vl2/guild/basic", TRef<IWebModule>(new Ui::WuModuleGuildBasic(nullptr))};
    CGuildModulePage roster{u"vl2/guild/roster", TRef<IWebModule>(new Ui::WuModuleGuildRoster(nullptr))};
    CGuildModulePage history{u"vl2/guild/history", TRef<IWebModule>(new Ui::WuModuleGuildHistory)};
    CGuildModulePage escrow{u"vl2/guild/escrow", TRef<IWebModule>(new Ui::WuModuleGuildEscrow)};
};
// Null while no page is open. The open and close steps switch it, and GameStop clears it if the
// script left it open.
std::unique_ptr<CGuildPage> g_guildPage;

// The guild session's wall clock: fixed, so that the history's times and
// the page's stamps read the same in every run (0:00 UTC, 28 December 2027).
FileTime GuildPageClock() { return (12622780800ull + 851644800ull) * TIME_TICKS_PER_SECOND; }

// The player's guild as the portal names it.
constexpr char GUILD_PAGE_GUILD[] = "[\"0000A001-0000-0000-0000-00000000A001\"]";

// Claims every name that starts with "page-guild-", so a misspelt one fails the step here and
// isn't passed on to the store. Apart from the clock and open steps, all of them need an open
// page.
bool GuildPageCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    if (name.rfind("page-guild-", 0) != 0)
        return false;
    *ok = true;
    if (name == "page-guild-clock") {
        // The fixed clock stays in force when the page is closed; GameStop is what puts the real
        // one back.
        TimeSetOverride(nullptr, &GuildPageClock);
    } else if (name == "page-guild-open") {
        // Opening again while a page is open builds and binds the new modules before the old ones
        // are unbound, because the old page is destroyed by the assignment.
        g_guildPage = std::make_unique<CGuildPage>();
        // Each module is told the guild separately, in this order, since every one of them sits on
        // a binder of its own.
        for (CGuildModulePage* page : {&g_guildPage->basic, &g_guildPage->roster, &g_guildPage->history,
                                       &g_guildPage->escrow})
            page->Call("setModuleGuildByGuid", GUILD_PAGE_GUILD);
    } else if (!g_guildPage) {
        *ok = false;
    } else if (name == "page-guild-roster") {
        g_guildPage->roster.Call("pushUpdates", "[]");
    } else if (name == "page-guild-escrow-add" && n.size() == 2) {
        // The item is an object and the second number a plain value beside it:
        // "page-guild-escrow-add 100 3" sends [{"id":100},3]. A different count of numbers falls
        // through to the failing branch at the end.
        g_guildPage->escrow.Call("addPendingItem",
                                 "[{\"id\":" + std::to_string(n[0]) + "}," + std::to_string(n[1]) + "]");
    } else if (name == "page-guild-escrow-commit") {
        g_guildPage->escrow.Call("commit", "[]");
    } else if (name == "page-guild-close") {
        g_guildPage.reset();
    } else {
        *ok = false;
    }
    return true;
}

// The guild page is asked first and the store only if the name isn't a guild step. False from both
// means that neither knows the name.
bool GameCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    return GuildPageCall(name, n, ok) || GameStoreCall(name, n, ok);
}

// Can run whether or not the script opened a page or sold anything: the page and the store may be
// null, and the clock is simply set back. The page is unbound while the fixed clock still holds,
// so anything it prints on closing keeps to the same time.
void GameStop() {
    g_guildPage.reset();
    TimeSetOverride(nullptr, nullptr);
    GameStoreStop();
}

// Tests before it sleeps, so a condition that already holds costs no delay. Callers put their
// Update calls inside the condition, which makes this loop the one that drives the work as well as
// the wait. It gives up after five seconds on the steady clock, which changes of the wall clock
// don't affect.
template <class F>
bool WaitUntil(F condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering keeps the transcript in order with stderr and current up to the last full
    // line, even when the output goes to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Page mode needs just the platform startup; the pictures, the portal peer and the script
    // handling below play no part in it, and its result becomes the exit code.
    if (argc == 3 && std::string(argv[1]) == "--page") {
        TestPlatformStartup();
        return WebPlayPage(argv[2]);
    }
    if (argc != 2) {
        // Exit code 2 stands for a wrong command line or an unreadable script, and 1 for a script
        // or connection that failed.
        std::fprintf(stderr, "usage: vl2-webplay SCRIPT | vl2-webplay --page OUT.png\n");
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "vl2-webplay: cannot read %s\n", argv[1]);
        return 2;
    }
    TestPlatformStartup();
    ImgStartup();
    // The files are put in place before the asset backend is switched to them, so the first lookup
    // can already find them.
    PutPicture(102, 4, 4);
    PutPicture(103, 8, 2);
    AssetSetBackend(GameFileInfo, GameFileLoad, nullptr, nullptr, nullptr);
    VaraWeb::ResourceSetItemIconSource(&ItemIcon);
    // Registered by address, so it has to live until the source is set back to null at the end of
    // main.
    CEmblems emblems;
    VaraWeb::ResourceSetEmblemSource(&emblems);
    TRef<VaraWeb::CVaraReader> reader(new VaraWeb::CVaraReader);
    CPortalPeer peer;
    StsAppStartConsole(u"vl2-webplay");
    // The peer picks its port, so the client's address can be put together only once the peer
    // exists.
    const std::string address = "127.0.0.1:" + std::to_string(peer.Port());
    PortalCliInitialize(111, address.c_str(), PORTAL_CLI_DEFAULT_PORT, false, "portal.test");
    // No script line is read before the connection stands, so a request of the first step can't
    // fail for lack of one.
    if (!WaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; })) {
        std::printf("the portal client did not connect to the portal peer\n");
        return 1;
    }
    int status = 0;
    {
        // The block ends the lives of the items, browser and host before the reader, the asset
        // backend and the portal client are shut down below.
        CCharacterItems items;
        g_items = &items;
        CBrowser browser;
        browser.LoadUrl("https://dodorero-live.vorlane.example/v1/en/store.html");
        CHost host;
        VaraWeb::BrowserBindingsSources sources;
        // There is no currency manager in this setup; the source answers null where the game would
        // have one.
        sources.currencyMgr = []() -> CCurrencyMgr* { return nullptr; };
        sources.inventory = [] { return g_items->inventory.get(); };
        sources.openUrl = [](const char* url) {
            std::printf("host open %s\n", url);
            return true;
        };
        // Held by pointer and not as a plain local so that it can be destroyed by hand, ahead of
        // the browser, the host and the items it works on.
        auto bindings = std::make_unique<VaraWeb::CBrowserBindings>(&browser, sources);
        bindings->SetHost(&host);
        bindings->Update();

        std::string line;
        while (std::getline(script, line)) {
            // The comment mark counts only in the first column; an indented one is read as a step
            // and reported as unknown.
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line);
            std::string verb, name;
            words >> verb >> name;
            std::string rest;
            // Takes everything after the name as one piece, so JSON with spaces in it survives:
            // 'call Add [1, 2]' gives "call", "Add" and "[1, 2]". With nothing after the name the
            // read fails and rest stays empty.
            std::getline(words >> std::ws, rest);
            // Sets up the peer for requests still to come, so these lines belong before the call
            // that triggers the request. For "refuse" a code that isn't a number counts as 0.
            if (verb == "answer" || verb == "refuse") {
                if (verb == "answer")
                    peer.Answer(name, PORTAL_PEER_BODY, rest);
                else
                    peer.Answer(name, PORTAL_PEER_ERROR, "", std::atoi(rest.c_str()));
                continue;
            }
            if (verb == "read") {
                std::u16string address = Wide(name);
                const std::u16string prefix = u"coui://";
                if (address.compare(0, prefix.size(), prefix) == 0)
                    address.erase(0, prefix.size());
                TRef<CPicture> picture(new CPicture);
                if (!reader->CanRead(address.c_str())) {
                    picture->answer = "not a game picture";
                } else {
                    reader->Read((prefix + address).c_str(), picture.Get());
                    // The reader is updated inside the condition, before the answer is tested, so
                    // at least one update runs even for a read that is answered at once.
                    WaitUntil([&] {
                        reader->Update();
                        return !picture->answer.empty();
                    });
                }
                std::printf("read %s -> %s\n", name.c_str(), picture->answer.empty() ? "pending" : picture->answer.c_str());
                continue;
            }
            if (verb == "game") {
                // When the path has no slash, find_last_of returns npos, and npos + 1 wraps to 0,
                // so the folder is empty and the name is taken from the working directory.
                // "a/b/web.txt" gives "a/b/", and a name that starts with a slash is used as it
                // stands.
                const std::string folder = std::string(argv[1]).substr(0, std::string(argv[1]).find_last_of('/') + 1);
                const std::string path = name.find('/') == 0 ? name : folder + name;
                std::vector<VaraCharStep> steps;
                std::string error;
                // A script that can't be read ends the whole run, whereas a game that was played
                // and failed only marks the status and lets the next lines go on.
                if (!CharPlayReadScript(path.c_str(), &steps, &error)) {
                    std::printf("game %s: %s\n", name.c_str(), error.c_str());
                    status = 1;
                    break;
                }
                std::printf("game %s\n", name.c_str());
                CharPlayHooks hooks;
                hooks.call = &GameCall;
                hooks.stop = &GameStop;
                // The game session shares the peer of this script, so answers set up by earlier
                // "answer" lines reach its requests too.
                hooks.portal = &peer;
                const bool held = CharPlayRun(steps, hooks);
                std::printf("game %s %s\n", name.c_str(), held ? "done" : "FAILED");
                if (!held)
                    status = 1;
                continue;
            }
            if (verb != "call" && verb != "event") {
                std::printf("unknown step: %s\n", line.c_str());
                status = 1;
                break;
            }
            TRef<TwWebValue> args;
            const std::string text = rest.empty() ? "[]" : rest;
            // Missing arguments were replaced by "[]" above, so only text that is really wrong
            // gets here: broken JSON, no value at all, or something other than an array. The step
            // is skipped and the status marked, but the script goes on.
            if (!TwWebDecodeMessage(text.data(), text.size(), &args) || !args || !args->IsArray()) {
                std::printf("%s: the arguments are not a JSON array\n", name.c_str());
                status = 1;
                continue;
            }
            const std::u16string function = Wide(name);
            std::printf("page %s %s %s\n", verb.c_str(), name.c_str(), text.c_str());
            TRef<CPromise> promise(new CPromise);
            // An event still passes a promise, because Invoke takes one, but its answer isn't
            // looked at. One update lets the bindings act on it before the next line is read.
            if (verb == "event") {
                browser.GetBinder()->Invoke(function.c_str(), args->GetArray().Get(), promise.Get());
                bindings->Update();
                continue;
            }
            browser.GetBinder()->Invoke(function.c_str(), args->GetArray().Get(), promise.Get());
            WaitUntil([&] {
                bindings->Update();
                return !promise->answer.empty();
            });
            std::printf("%s -> %s\n", name.c_str(), promise->answer.empty() ? "pending" : promise->answer.c_str());
        }
        // The bindings go first, since they still point at the browser and host and reach the
        // inventory through g_items.
        bindings.reset();
        g_items = nullptr;
    }
    // Taken down in reverse of the setup: the reader before the picture sources and the asset
    // backend it reads from, and the portal client last.
    reader.Reset();
    VaraWeb::ResourceSetEmblemSource(nullptr);
    VaraWeb::ResourceSetItemIconSource(nullptr);
    AssetClearBackend();
    StsAppShutdown();
    return status;
}
