#pragma once
// The second page of the common widgets (480 x 320 UI units): the
// vault's money panel idle and entering a deposit, the money edit meter
// alone, count-downs held at fixed times (a clock and units), the account
// bonus summary, the gem, currency and item count meters and a counting
// number held at 50, and a fly-to spark launched across the bottom of the
// page. vl2-ui-dump --widgets prints it; the interface's GL goldens draw
// it (the spark in flight and where it lands). The texts it shows are
// UI_COMMON_WIDGETS_TEXTS.

#include <cstddef>
#include <cstdint>

#include "Vara/Ui/Widgets/Common/EditMeter/MoneyTransfer.h"
#include "Vara/Ui/Widgets/Common/FlyTo/FlyTo.h"

struct UiCommonWidgetsText {
    uint32_t id;
    const char16_t* text;
};
extern const UiCommonWidgetsText UI_COMMON_WIDGETS_TEXTS[];
extern const size_t UI_COMMON_WIDGETS_TEXT_COUNT;

// The page is the sparks' owner; it hears their arrivals.
struct UiCommonWidgetsOwner final : Ui::IFlyToOwner {
    uint32_t frame = 0;
    unsigned arrived = 0;
    uint32_t GetBaseChildCode() override { return 100; }
    uint32_t GetFrame() override { return frame; }
    int GetDepth() override { return 50; }
    void OnArrived(uint32_t childCode) override;
};

struct UiCommonWidgetsScene {
    uint32_t page = 0;
    Ui::MoneyTransfer* idle = nullptr;
    Ui::MoneyTransfer* deposit = nullptr;
    uint32_t money = 0;
    uint32_t clock = 0, units = 0;
    uint32_t bonus = 0;
    uint32_t gem = 0, currency = 0, itemCount = 0, counting = 0;
    uint32_t spark = 0;
    UiCommonWidgetsOwner owner;
};
constexpr float UI_COMMON_WIDGETS_SPARK_FROM_X = 40, UI_COMMON_WIDGETS_SPARK_TO_X = 440,
                UI_COMMON_WIDGETS_SPARK_Y = 50;

// Makes the page under the root; the transfer listener hears both panels.
// The spark's path takes its turn from the random source: seed it first
// for the same page every time.
void UiCommonWidgetsSceneBuild(UiCommonWidgetsScene* scene, Ui::IMoneyTransferNotify* transfers);
void UiCommonWidgetsSceneDestroy(UiCommonWidgetsScene* scene);
