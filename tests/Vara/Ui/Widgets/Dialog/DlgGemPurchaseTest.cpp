// The gem purchase confirmation: the price's colour against the wallet as
// it changes, the two answers told to the opener, and nothing else closing
// the dialog.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Char/Cli/CharCliCurrency.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Ui/Widgets/Dialog/DlgGemPurchaseConfirmation.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace DlgGemPurchaseTestFile {

constexpr uint32_t GEMS = 4, COINS = 1;

// Configuration entry 109 names currency 4, the gems.
class CGemConfig final : public IContentConfigTable {
public:
    // The returned pointer leads to the member cell, so it stays good after the call for as long
    // as the table lives. An entry other than the wallet's gives null.
    const ContentValueCell* GetValue(uint32_t entry) override {
        if (entry != CharClient::CURRENCY_CONFIG_PORTAL_WALLET)
            return nullptr;
        cell = ContentValueInitInteger(GEMS);
        return &cell;
    }
    ContentValueCell cell = {};
};

struct Told {
    uint32_t id;
    uint32_t price;
};
// Global because OpenerProc is a plain function that cannot reach the fixture; SetUp empties it so
// that no answer carries over from an earlier test.
inline std::vector<Told> g_told;

// Stands in for the window that asked. It records just the two answers, and just from child code
// 5, the code Open gives the dialog. An answer without data is recorded with price 0. Each message
// still goes on to the default procedure.
void OpenerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        if (r->childCode == 5 && (r->notifyId == DLG_GEM_NOTIFY_CONFIRM || r->notifyId == DLG_GEM_NOTIFY_CANCEL))
            g_told.push_back(Told{r->notifyId, r->data ? *static_cast<const uint32_t*>(r->data) : 0});
    }
    FrameDefaultProc(hdr, in, out);
}

class DlgGemPurchaseTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        ContentConfigSetTable(&m_config);
        DlgGemPurchaseSetWallet(&m_wallet);
        g_told.clear();
        m_opener = FrameCreate(m_parent, 0, 11, OpenerProc, nullptr);
    }
    // The opener goes first, with a step to finish its destruction, while the wallet and the
    // configuration are still set. Both are fixture members handed over by address, so they are
    // unset before the fixture ends.
    void TearDown() override {
        FrameDestroyIfValid(m_opener);
        Step(0);
        DlgGemPurchaseSetWallet(nullptr);
        ContentConfigSetTable(nullptr);
        DlgSceneTest::TearDown();
    }
    // Overwrites m_dialog, so a test that opens twice must have the first dialog gone before it
    // calls this again.
    uint32_t Open(uint32_t price) {
        m_dialog = GemPurchaseConfirmCreate(m_opener, 5, price, u"The Drowned Vaults episode");
        Settle();
        return CtlDialogGetPageFrame(m_dialog);
    }
    DlgGemPurchaseState State() {
        DlgGemPurchaseState state{};
        EXPECT_TRUE(DlgGemPurchaseGetState(CtlDialogGetPageFrame(m_dialog), &state));
        return state;
    }
    CGemConfig m_config;
    CharClient::CCurrencyMgr m_wallet;
    uint32_t m_opener = 0, m_dialog = 0;
};

// Red while the wallet holds less than the price, recoloured at every
// change of the gems (down to none), never by another currency.
TEST_F(DlgGemPurchaseTest, ThePriceIsRedWhileTheWalletHoldsLess) {
    m_wallet.SetCurrencyAmount(GEMS, 400);
    // The boundary: 400 gems against a price of 400 is enough, and 401 below is one short.
    Open(400);
    EXPECT_EQ(State().price, 400u);
    EXPECT_FALSE(State().red);
    EXPECT_TRUE(State().confirmEnabled);
    FrameDestroy(m_dialog);
    Step(0);
    Open(401);
    EXPECT_TRUE(State().red);
    // The same dialog stays open from here on, so the colour must follow the wallet without a
    // reopening: 500 covers 401, 0 does not.
    m_wallet.SetCurrencyAmount(GEMS, 500);
    EXPECT_FALSE(State().red);
    m_wallet.SetCurrencyAmount(GEMS, 0);
    EXPECT_TRUE(State().red);
    // 9000 would cover 401 if coins counted; the gems are still 0.
    m_wallet.SetCurrencyAmount(COINS, 9000);
    EXPECT_TRUE(State().red);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(CtlDialogGetPageFrame(m_dialog), DLG_GEM_PRICE)));
}

TEST_F(DlgGemPurchaseTest, CancelTellsFourConfirmTellsThreeWithThePriceAndOnlyTheButtonsClose) {
    m_wallet.SetCurrencyAmount(GEMS, 900);
    uint32_t page = Open(300);
    // A notification of another child (the amount's) leaves it open.
    FrameNotify(FrameGetChild(page, DLG_GEM_PRICE), 3, 0, nullptr);
    Settle();
    EXPECT_TRUE(FrameIsValid(m_dialog));
    EXPECT_TRUE(g_told.empty());
    Press(FrameGetChild(page, DLG_GEM_CANCEL));
    Settle();
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0].id, DLG_GEM_NOTIFY_CANCEL);
    // Closing may take some frames after the answer is told, so time passes before the frame is
    // checked.
    for (int i = 0; i < 60; ++i)
        Tick();
    EXPECT_FALSE(FrameIsValid(m_dialog));
    g_told.clear();
    page = Open(300);
    Press(FrameGetChild(page, DLG_GEM_CONFIRM));
    // Checked without settling first: the answer must have arrived by the time Press returns.
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0].id, DLG_GEM_NOTIFY_CONFIRM);
    EXPECT_EQ(g_told[0].price, 300u);
    for (int i = 0; i < 60; ++i)
        Tick();
    EXPECT_FALSE(FrameIsValid(m_dialog));
}

// Without a known price the confirm button stays disabled and a press
// tells nothing.
TEST_F(DlgGemPurchaseTest, ConfirmIsImpossibleBeforeThePriceIsKnown) {
    const uint32_t page = Open(GEM_PRICE_ASK);
    EXPECT_FALSE(State().confirmEnabled);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(page, DLG_GEM_PRICE)));
    // Sent straight from the button's frame instead of through Press, so the dialog itself has to
    // refuse the confirmation while the price is unknown.
    FrameNotify(FrameGetChild(page, DLG_GEM_CONFIRM), 3, 0, nullptr);
    Settle();
    EXPECT_TRUE(g_told.empty());
    EXPECT_TRUE(FrameIsValid(m_dialog));
}

}  // namespace DlgGemPurchaseTestFile
