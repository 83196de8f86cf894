#pragma once
// "vl2/ui/tooltip": a page shows the game's own tooltips over its frame (a
// view of an add-on, a text, an item by its content GUID or a guild
// schematic) and hides them. The module reads the page's arguments and
// hands them to its host, the frame that builds the tooltip.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/TolmWeb/TwWebBinder.h"

namespace Ui {

class IWebUiView;

// The item tooltip's flags for a guild schematic.
constexpr uint32_t WEB_UI_SCHEMATIC_TOOLTIP_FLAGS = 512;

class IWebUiTooltipHost {
public:
    virtual void ShowTooltipView(const char16_t* addOn, IWebUiView* view) = 0;
    virtual void ShowTooltipText(const char16_t* coded) = 0;
    virtual void ShowTooltipItem(const Guid& item, uint32_t flags) = 0;
    virtual void ShowTooltipGuildSchematic(uint32_t schematic, uint32_t flags) = 0;
    virtual void HideTooltip() = 0;

protected:
    ~IWebUiTooltipHost() = default;
};

class WuModuleTooltip final : public IWebModule {
public:
    explicit WuModuleTooltip(IWebUiTooltipHost* host);
    void Bind(TwWebBinder* binder) override;
    void Unbind(TwWebBinder*) override {}
    // The host goes (the page may still call until its browser ends).
    void Detach() { m_host = nullptr; }

private:
    ~WuModuleTooltip() override = default;
    static IWebUiTooltipHost* HostOf(void* user) { return static_cast<WuModuleTooltip*>(user)->m_host; }
    static void DoShowView(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowText(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowItem(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoShowGuildSchematic(void* user, TwWebArray* args, IWebPromise* promise);
    static void DoHide(void* user, TwWebArray* args, IWebPromise* promise);

    IWebUiTooltipHost* m_host;
};

}  // namespace Ui
