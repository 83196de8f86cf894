// The mail form of vl2-ui-dump: the mail window on a mailbox of the tool's
// own. After each step it prints the frame tree and the draw list: Ilsa's
// letter shown beside the inbox; the reply's compose page; the mailbox
// emptied (neither page shown).

#include "tools/UiDump/UiDumpMail.h"

#include <cstdio>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Widgets/MailDialog/MailDialog.h"
#include "tools/UiDump/UiDumpMailScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

void UiDumpMailRun() {
    TextStartup();
    // The mailbox lives in the world's property slots.
    CMailContextSlot::Register();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    if (!MailClientContext()) {
        std::printf("no mailbox\n");
        PropContextSet(nullptr);
        PropContextDestroy(props);
        return;
    }
    unsigned count = 0;
    const UiMailText* texts = UiMailSceneTexts(&count);
    std::vector<TextEntry> entries;
    for (unsigned i = 0; i < count; ++i)
        entries.push_back(TextEntry{texts[i].id, texts[i].text});
    static CTextTable table;
    table.Publish(entries.data(), entries.size());
    UiMailSceneLetters();
    uint32_t dialog = 0;
    const uint32_t page = UiMailSceneOpen(Coord2f{20, 20}, Coord2f{760, 632}, &dialog);
    for (int i = 0; i < 4; ++i)
        FrameUpdate(0.05f, 0, 0);
    Step("the mail window: Ilsa's letter shown beside the inbox, its pelts and coins, Take all and Reply");
    UiMailSceneReply(page);
    for (int i = 0; i < 4; ++i)
        FrameUpdate(0.05f, 0, 0);
    Step("Reply: the compose page, to Ilsa about \"Wolf pelts\"");
    for (uint32_t id : {1u, 2u, 3u})
        MailClientContext()->ParcelRemoved(id);
    Step("the mailbox emptied: the count 0, neither page shown");
    std::printf("page state %u\n", Ui::MailDialogGetPageState(page));
    FrameDestroy(dialog);
    FrameUpdate(0.05f, 0, 0);
    if (MailClient::CContext* mail = MailClientContext())
        mail->Reset();
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
