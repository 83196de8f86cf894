// The web form of vl2-ui-dump (--web): the generated build's web files
// served by file id from memory as the archive serves them, the web UI
// loading its add-ons from the archive's list, its views opened as the
// game opens them (the dialog a dialog of the root, as outside a scene),
// the pages let run until each has drawn, then the frame trees and a few
// of each page's own pixels.

#include "tools/UiDump/UiDumpWeb.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Engine/Text/Text.h"
#include "Engine/Frame/Frame.h"
#include "Services/Asset/Asset.h"
#include "Engine/Controls/CtlInstance.h"
#include "Services/File3/FileId.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Services/WebUi/WuAddOn.h"
#include "Vara/Ui/Services/WebUi/WuContext.h"
#include "Vara/Ui/Services/WebUi/WuDialog.h"
#include "Vara/Ui/Services/WebUi/WuFrame.h"
#include "Vara/Ui/Services/WebUi/WuView.h"
#include "Vara/Ui/UiFrameDump.h"
#include "Vara/WebBrowser/VaraWeb.h"
#include "tools/DataGen/DataGenWeb.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;
using namespace Ui;

namespace {

// The archive of the tool: the web files by their id paths, read at once.
std::map<std::u16string, std::vector<uint8_t>> s_files;

std::u16string IdPath(uint32_t id) {
    char16_t path[FILE_ID_PATH_CHARS] = {};
    FileConvertIdToPath(id, 0, path);
    return path;
}

bool FileInfo(const char16_t* path, uint64_t* size, bool* present) {
    const auto found = s_files.find(path);
    if (found == s_files.end())
        return false;
    if (size)
        *size = found->second.size();
    if (present)
        *present = true;
    return true;
}

void FileLoad(const char16_t* path, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
              CLoadHandle** handle, unsigned, FileDataCallback decode, void* param) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetUI(), destination, offset, length, notify);
    load->AddRef();
    if (handle) {
        load->AddRef();
        *handle = load;
    }
    if (!load->Begin()) {
        load->Release();
        return;
    }
    const std::vector<uint8_t>& bytes = s_files[path];
    const uint32_t total = static_cast<uint32_t>(bytes.size());
    if (decode) {
        decode(bytes.data(), total, 0, total, FILE_DATA_FIRST | FILE_DATA_LAST, param);
    } else {
        const uint32_t from = offset < total ? offset : total;
        const uint32_t left = total - from;
        std::memcpy(destination, bytes.data() + from, length < left ? length : left);
    }
    load->Complete();
    load->Release();
}

class CRootHost final : public IWebUiHost {
public:
    uint32_t GetParentFrame() override { return FrameGetRootId(); }
    uint32_t AllocFrameCode() override { return m_next++; }

private:
    uint32_t m_next = 700;
};

// The page's pixel (BGRA) as #rrggbbaa, or "none" before it has drawn.
std::string Pixel(uint32_t frame, unsigned width, unsigned height, unsigned x, unsigned y) {
    IWebBrowser* browser = frame ? WebUiFrameGetBrowser(frame) : nullptr;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (!browser || !browser->CopySurface(pixels.data(), width * 4, width, height))
        return "none";
    const uint8_t* at = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", at[2], at[1], at[0], at[3]);
    return text;
}

void PrintLine(void*, const char* line) { std::printf("%s\n", line); }

struct PageShown {
    const char* name;
    uint32_t frame;
    unsigned width, height;
    unsigned x, y;   // a point of the page's own colour
    const char* colour;
};

}  // namespace

void UiDumpWebRun() {
    TextStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    // The literal line the dialog's title is coded with, as the content has it.
    static const TextEntry entries[] = {{49787, u"%str1%"}};
    static CTextTable texts;
    texts.Publish(entries, 1);
    for (const DataGenWebFile& file : DataGenWebFiles())
        s_files[IdPath(file.id)] = file.bytes;
    AssetClearBackend();
    AssetSetBackend(&FileInfo, &FileLoad, nullptr, nullptr, nullptr);
    // The kit's cache in a folder of the run's own.
    char cache[] = "/tmp/vl2-ui-dump-web-XXXXXX";
    if (!mkdtemp(cache)) {
        std::printf("no cache folder\n");
        PropContextSet(nullptr);
        PropContextDestroy(props);
        return;
    }
    setenv("XDG_CACHE_HOME", cache, 1);

    CRootHost host;
    CWebUiContext* context = WebUiContextGet();
    context->Initialize(&host);
    context->SetArea(WebUiRect{0, 0, static_cast<float>(g_client.x), static_cast<float>(g_client.y)});
    std::printf("add-ons: %u\n", context->AddOnCount());

    uint32_t widgetFrame = 0, window = 0, webFrame = 0, embedded = 0;
    if (CWebUiAddOn* hud = context->FindAddOn(u"ui_Hud"); hud && hud->ViewCount()) {
        auto* widget = static_cast<CWebUiWidgetView*>(hud->ViewAt(0));
        widget->Toggle();
        widgetFrame = widget->Frame();
    }
    const WebUiViewKey assemblyKey(u"ui_GuildHall", u"Assembly");
    if (context->OpenView(assemblyKey)) {
        const auto* assembly = static_cast<CWebUiDialogView*>(context->FindView(assemblyKey));
        window = FrameGetChild(FrameGetRootId(), assembly->DialogId());
        FrameSetRect(window, Rect2f{40, 120, 560, 520});
        if (const CWebUiDialog* dialog = WebUiDialogGet(CtlDialogGetPageFrame(window)))
            webFrame = dialog->GetWebFrame();
        std::printf("dialog \"%s\": %u tabs\n", Narrow(assembly->Desc().title.Str()).c_str(),
                    assembly->Desc().tabs.Count());
    }
    if (IWebUiView* upgrades = context->FindView(WebUiViewKey(u"ui_GuildHall", u"Upgrades"))) {
        WebUiFrameParams params(u"ui_GuildHall", upgrades);
        embedded = FrameCreate(FrameGetRootId(), 0, 699, WebUiFrameProc, &params);
        FrameSetRect(embedded, Rect2f{540, 20, 780, 140});
    }
    FrameUpdate(0, 0, 0);

    const PageShown pages[] = {
        {"widget", widgetFrame, 260, 160, 180, 56, "#0d1422d9"},  // premultiplied: 85% of #101828
        {"dialog", webFrame, 480, 320, 5, 5, "#2c3a50ff"},
        {"embedded", embedded, 240, 120, 5, 110, "#20302aff"},
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto allDrawn = [&] {
        for (const PageShown& page : pages)
            if (Pixel(page.frame, page.width, page.height, page.x, page.y) == "none")
                return false;
        return true;
    };
    while (!allDrawn() && std::chrono::steady_clock::now() < end) {
        VaraWebUpdate();
        FrameUpdate(0.02f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A little longer: the pages' scripts run (the dialog's reads its tab)
    // and the dialog's texts are decoded.
    for (int i = 0; i < 60; ++i) {
        TextAdvance(1);
        VaraWebUpdate();
        FrameUpdate(0.02f, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const PageShown& page : pages) {
        std::printf("==== %s\n", page.name);
        if (!page.frame) {
            std::printf("not opened\n");
            continue;
        }
        const uint32_t top = page.frame == webFrame ? window : page.frame;
        UiDumpFrameTree(top, 0, &PrintLine, nullptr);
        const std::string seen = Pixel(page.frame, page.width, page.height, page.x, page.y);
        std::printf("page %ux%u at (%u,%u): %s%s\n", page.width, page.height, page.x, page.y, seen.c_str(),
                    seen == page.colour ? "" : " (not its colour)");
    }

    if (embedded)
        FrameDestroyIfValid(embedded);
    context->Shutdown();
    FrameUpdate(0, 0, 0);
    AssetClearBackend();
    TString<char16_t> folder;
    folder.AssignUtf8(cache);
    FileRemoveDirectoryTree(folder.Str());
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
