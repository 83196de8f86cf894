// The alerts' form of vl2-ui-dump (--alerts): each state of
// UiDumpAlertsScene.h in turn, its alerts added as the alert context's
// sources add them, let run for a second and a half (the banner in, the
// update lines sliding apart, the cards revealed and their experience
// released), then its frame tree, its draw list and the pieces of art it
// drew, and the alerts the context then still holds by group.

#include "tools/UiDump/UiDumpAlerts.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Vara/Ui/Widgets/Alert/AlRewardBase.h"
#include "Vara/World/Alert/AlertContext.h"
#include "tools/UiDump/UiDumpAlertsScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

void PrintHeld() {
    const Alert::CContext* context = Alert::AlertContextGet();
    for (uint32_t group = 0; group < Alert::ALERT_GROUPS; ++group) {
        const Alert::CAlert* first = context->GetFirstAlert(group);
        std::printf("  group %u: %u held, first %s\n", group, context->GetAlertCount(group),
                    first ? ("type " + std::to_string(first->GetType())).c_str() : "none");
    }
}

}  // namespace

void UiDumpAlertsRun() {
    TextStartup();
    UiAlertsStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    size_t count = 0;
    const UiAlertsText* entries = UiAlertsTexts(&count);
    static std::vector<TextEntry> table;
    for (size_t i = 0; i < count; ++i)
        table.push_back(TextEntry{entries[i].id, entries[i].text});
    static CTextTable texts;
    texts.Publish(table.data(), table.size());
    static std::vector<std::pair<uint32_t, uint32_t>> released;
    Ui::AlSetExperienceRelease([](uint32_t reason, uint32_t card) { released.push_back({reason, card}); });
    for (uint32_t s = 0; s < UI_ALERTS_STATES; ++s) {
        const auto state = static_cast<UiAlertsState>(s);
        released.clear();
        UiAlertsScene scene = UiAlertsSceneBuild(state);
        UiAlertsRun(1.5f);
        std::printf("==== %s: %s\n", UiAlertsStateName(state), UiAlertsStateCaption(state));
        Step(UiAlertsStateCaption(state));
        PrintArt(scene.page);
        for (const auto& [reason, card] : released)
            std::printf("  experience released: reason %u, card %u\n", reason, card);
        PrintHeld();
        UiAlertsSceneDestroy(&scene);
    }
    Ui::AlSetExperienceRelease(nullptr);
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
