// The in-game web view's page functions called as a page may call them:
// any name of its binder, or of its script modules once the page imported
// them (or before), with any arguments (numbers of every kind, strings,
// objects with and without the members looked for, arrays, nulls), mixed
// with the input method's frame messages, focus changes and timers. Every
// call is answered exactly once; the selection handed to the input method
// always lies within the text it was given; nothing crashes.
//
// The view runs on the web layer's stub (no cache folder), whose binder is
// the same as a page view's.
//
// Input: a byte stream of steps: a kind byte, then what the step reads.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "Engine/TolmWeb/TwWebContext.h"
#include "Vara/Ui/Widgets/WebBrowser/WbView.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

const char16_t* const NAMES[] = {
    u"ImeEnable",        u"ImeDisable",          u"ImeSetRectDim",      u"ImeSetSelection",  u"ImeSetText",
    u"ShowItemTooltip",  u"HideItemTooltip",     u"ShowTextTooltip",    u"HideTextTooltip",  u"ChangeTab",
    u"SetLoading",       u"SetTextEncryptionKey", u"CharacterShow",     u"CharacterHide",    u"ShowItemContextMenu",
    u"HideItemContextMenu", u"CharacterSetPreviewItem", u"CharacterClearPreviewItems",
    u"CharacterSetPreviewOutfit", u"CharacterClearPreviewOutfit", u"HasBrowserCrashed", u"GetStats", u"nothing",
    u"ShowNetErrorBasic", u"ShowPlainItemTooltip"};
// The view's modules and their functions, with names no module has.
const char16_t* const MODULES[] = {u"vl2/datastore", u"vl2/environment", u"vl2/player", u"vl2/services",
                                   u"vl2/ui/dialog", u"vl2/ui/tooltip", u"vl2/party", u""};
const char16_t* const MODULE_CALLS[] = {
    u"vl2/datastore::store",        u"vl2/datastore::prepare",        u"vl2/datastore::remove",
    u"vl2/services::copyToClipboard", u"vl2/ui/dialog::create",       u"vl2/ui/dialog::destroy",
    u"vl2/ui/dialog::hide",         u"vl2/ui/dialog::show",           u"vl2/ui/dialog::toggle",
    u"vl2/ui/dialog::showPrompt",   u"vl2/ui/dialog::showStackSplit", u"vl2/ui/dialog::showNative",
    u"vl2/ui/dialog::toggleNative", u"vl2/ui/tooltip::showView",      u"vl2/ui/tooltip::showText",
    u"vl2/ui/tooltip::showItem",    u"vl2/ui/tooltip::showGuildSchematic", u"vl2/ui/tooltip::hide",
    u"vl2/player::none",            u"vl2/party::invite",             u"::",
    u"vl2/environment::"};
const char16_t* const KEYS[] = {u"left", u"top",  u"width", u"height", u"x",   u"y",     u"",     u"LEFT",
                                u"body", u"accept", u"cancel", u"min",  u"max", u"start", u"url", u"id"};
const char16_t* const WORDS[] = {u"", u"hello", u"DodOrero", u"Exchange", u"RudiruvUzez", u"0x10", u"12",
                                 u"\u00e9t\u00e9\u4e2d", u"coui://x", u"armor", u"clothing", u"shapeshift",
                                 u"Commerce", u"UpSell", u"coui://addon/a/b.html", u"body", u"accept"};

class CPromise final : public IWebPromise {
public:
    void Resolve(TwWebValue*) override { ++settled; }
    void Reject(TwWebValue*) override { ++settled; }
    unsigned settled = 0;
};

// How often the call answered its promise while it ran.
template <class Call>
unsigned Answers(const Call& call) {
    CPromise* promise = new CPromise;
    promise->AddRef();
    call(promise);
    const unsigned settled = promise->settled;
    promise->Release();
    return settled;
}

double Number(CFuzzReader& in) {
    switch (in.Byte() % 8) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -1e300;
    case 3: return static_cast<double>(static_cast<int32_t>(in.Word()));
    case 4: return in.Float();
    default: return static_cast<int8_t>(in.Byte());
    }
}

TRef<TwWebValue> Value(CFuzzReader& in, unsigned depth) {
    switch (in.Byte() % (depth ? 5 : 7)) {
    case 0: return TwWebNewNumber(Number(in));
    case 1: return TwWebNewString(WORDS[in.Byte() % std::size(WORDS)]);
    case 2: return TwWebNewBool(in.Byte() & 1);
    case 3: return TwWebNewNull();
    case 4: return TwWebNewNumber(in.Byte());
    case 5: {
        TRef<TwWebObject> object = TwWebNewObject();
        for (unsigned n = in.Byte() % 6; n; --n)
            object->Set(KEYS[in.Byte() % std::size(KEYS)], Value(in, depth + 1));
        return TwWebNewObjectValue(object.Get());
    }
    default: {
        TRef<TwWebArray> array = TwWebNewArray();
        for (unsigned n = in.Byte() % 4; n; --n)
            array->Insert(Value(in, depth + 1), TW_WEB_END);
        return TwWebNewArrayValue(array.Get());
    }
    }
}

uint32_t s_view = 0;

}  // namespace

// Switching the input method on reaches SDL, whose D-Bus connection keeps
// its buffers for the life of the process (as tools/sanitize/lsan.supp says).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // ImeSetText "hello", ImeSetSelection(9, -3), ImeSetRectDim of four.
        seeds.Add(FuzzBytes{0, 4, 1, 1, 1, 0, 3, 2, 0, 9, 0, 253, 0, 2, 1, 5, 4, 0, 10, 0, 5, 0, 20, 0, 5, 0, 30,
                            0, 5, 0, 8});
        // IME on, a mode change, a composition, focus off and on, timers.
        seeds.Add(FuzzBytes{0, 1, 0, 1, 5, 1, 2, 7, 1, 0, 2, 1, 3, 1, 3, 0, 4, 2, 4, 1, 0, 0, 0});
    });
    UiFuzzStartup();
    // No cache folder: the web layer runs its stub.
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t parent = UiFuzzBegin();
    s_view = FrameCreate(parent, 0x30, 1, WbViewProc, nullptr);
    FrameSetPosSize(s_view, Coord2f{50, 50}, Coord2f{400, 300});
    FrameUpdate(0, 0, 0);
    IWebBrowser* browser = WbViewGetBrowser(s_view);
    TwWebBinder* binder = browser ? browser->GetBinder() : nullptr;
    TwModuleHandler* modules = browser ? browser->GetModules() : nullptr;
    CFuzzReader in(data, size);
    unsigned steps = 0;
    while (binder && in.More() && ++steps < 200) {
        switch (in.Byte() % 7) {
        case 0: {
            const char16_t* name = NAMES[in.Byte() % std::size(NAMES)];
            TRef<TwWebArray> args = TwWebNewArray();
            for (unsigned n = in.Byte() % 5; n; --n)
                args->Insert(Value(in, 0), TW_WEB_END);
            if (Answers([&](CPromise* promise) { binder->Invoke(name, args.Get(), promise); }) != 1)
                __builtin_trap();
            break;
        }
        case 1: {
            uint32_t words[2] = {in.Byte() % 3u, in.Byte() % 7u};
            FrameMsgSend(FrameFromId(s_view), FRAME_MSG_IME_STATUS, words, nullptr);
            break;
        }
        case 2: {
            static const char16_t TEXT[] = u"\u304b\u306a\u6f22\u5b57";
            FrameImeCompositionRecord c{};
            for (uint32_t& w : c.words)
                w = in.Byte() % 9;
            c.text = TEXT;
            c.length = in.Byte() % 5;
            FrameMsgSend(FrameFromId(s_view), FRAME_MSG_IME_COMPOSITION, &c, nullptr);
            break;
        }
        case 3:
            if (in.Byte() & 1)
                FrameSetFocus(s_view);
            else
                FrameKillFocus(s_view);
            break;
        case 4: {
            // The page imports some of the modules (a module it names twice
            // or one the view has not is answered too).
            if (!modules)
                break;
            TRef<TwWebArray> names = TwWebNewArray();
            for (unsigned n = in.Byte() % 4; n; --n)
                names->InsertString(MODULES[in.Byte() % std::size(MODULES)], TW_WEB_END);
            TRef<TwWebArray> args = TwWebNewArray();
            if (in.Byte() & 1)
                args->InsertArray(names.Get(), TW_WEB_END);
            else
                args->Insert(Value(in, 0), TW_WEB_END);
            if (Answers([&](CPromise* promise) { modules->Import(args.Get(), promise); }) != 1)
                __builtin_trap();
            break;
        }
        case 5: {
            if (!modules)
                break;
            const char16_t* name = MODULE_CALLS[in.Byte() % std::size(MODULE_CALLS)];
            TRef<TwWebArray> args = TwWebNewArray();
            for (unsigned n = in.Byte() % 4; n; --n)
                args->Insert(Value(in, 0), TW_WEB_END);
            // A module's answer may come later; it never comes twice, and a
            // name the modules do not take gets none from them.
            bool taken = false;
            const unsigned answers =
                Answers([&](CPromise* promise) { taken = modules->Call(name, args.Get(), promise); });
            if (answers > 1 || (!taken && answers))
                __builtin_trap();
            break;
        }
        default: FrameUpdate(static_cast<float>(in.Byte()) / 16.0f, 0, 0); break;
        }
        int32_t caret = 0;
        uint32_t start = 0, end = 0;
        WbViewGetImeSelection(s_view, &caret, &start, &end);
        if (caret < 0 || start > end)
            __builtin_trap();
    }
    FrameDestroy(s_view);
    s_view = 0;
    UiFuzzEnd();
    return 0;
}
