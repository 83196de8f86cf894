// The mail window drawn through the OpenGL back end (Mesa's software
// rasterizer on the X display), compared with PNG goldens: the inbox's
// three letters under its count, Ilsa's letter on the right with its
// subject, sender, text, the pelts' slot and the coins, and its buttons;
// then the compose page of the reply, its recipient and subject filled.

#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpMailScene.h"

namespace gl_mail_golden {

class GlUiMailGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t W = 800, H = 672;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        static const bool registered = (CMailContextSlot::Register(), true);
        (void)registered;
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        unsigned count = 0;
        const UiMailText* texts = UiMailSceneTexts(&count);
        for (unsigned i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
        UiMailSceneLetters();
    }
    void StopArtUi() override { FrameDestroyIfValid(m_dialog); }
    void TearDown() override {
        if (MailClient::CContext* mail = MailClientContext())
            mail->Reset();
        GlUiArtGoldenTest::TearDown();
    }
    uint32_t m_dialog = 0;
};

TEST_F(GlUiMailGolden, ALetterReadAndItsReplyComposed) {
    if (!m_started)
        GTEST_SKIP();
    const uint32_t page = UiMailSceneOpen(Coord2f{20, 20}, Coord2f{760, 632}, &m_dialog);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-mail-read"));
    UiMailSceneReply(page);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-mail-compose"));
}

}  // namespace gl_mail_golden
