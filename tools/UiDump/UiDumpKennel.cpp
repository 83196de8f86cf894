// The kennel's form of vl2-ui-dump (--kennel): the character client of the
// tool's own over a local game connection, fed the game server's messages
// that announce the Ranger, its pets and its kennel; each state of
// UiDumpKennelScene.h in turn, let run until its fades settle, then its
// frame tree, its draw list, the words it shows and what its portraits and
// tiles hold.

#include "tools/UiDump/UiDumpKennel.h"

#include <cstdio>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "tools/UiDump/UiDumpKennelScene.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;
using namespace Ui;

namespace {

// The walk is depth first, a frame before its children, so the words come out in tree order.
// Hidden texts are printed too and marked as such, while empty ones are skipped.
void PrintTexts(uint32_t frameId) {
    if (FrameHasClass(frameId, CtlTextProc)) {
        TArray<char16_t> text;
        CtlTextGetDecodedText(frameId, &text);
        // The count is tested first because an empty array has no first character to look at.
        if (text.Count() && text[0])
            std::printf("  text %u: \"%s\"%s\n", frameId, Narrow(text.Data()).c_str(),
                        FrameIsShown(frameId) ? "" : " (hidden)");
    }
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        PrintTexts(child);
}

// An image's texture by its art name's characters (the file id's form).
std::string Texture(uint32_t imageFrame) {
    // A zero frame id is not looked up at all. It falls through to "none", as does an image that
    // has no texture.
    const auto* image = imageFrame ? static_cast<const SimpleImage*>(FrameGetInstance(imageFrame)) : nullptr;
    if (!image || !image->GetTexture())
        return "none";
    std::string name;
    for (const char16_t* c = image->GetTexture(); *c; ++c) {
        char hex[8];
        // Each character becomes four hex digits, with a dot before all but the first: the
        // characters 0x0101 and 0x0203 give "0101.0203". A dot, four digits and the terminator
        // need six bytes, so the buffer of eight is enough.
        std::snprintf(hex, sizeof hex, "%s%04x", name.empty() ? "" : ".", static_cast<unsigned>(*c));
        name += hex;
    }
    return name;
}

// The portraits' companions and art, the grid's tiles, the rename's name.
void PrintState(const UiKennelScene& scene) {
    const uint32_t page = CtlDialogGetPageFrame(scene.dialog);
    // The plain kennel and the grid are the same dialog, so they share one branch. What differs is
    // that an open grid gives its portrait a list child, whose tiles are then printed.
    if (scene.state == UI_KENNEL_DIALOG || scene.state == UI_KENNEL_GRID) {
        for (uint32_t slot = 0; slot < CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS; ++slot) {
            const uint32_t frame = FrameGetChild(page, KEN_DIALOG_CHILD_PORTRAIT_FIRST + slot);
            const auto* portrait = static_cast<const CPetPortraitButton*>(FrameGetInstance(frame));
            if (!portrait)
                continue;
            std::printf("portrait %u: companion %u%s, art %s\n", slot, portrait->GetCompanion().id,
                        portrait->IsActive() ? " (out)" : "", Texture(FrameGetChild(frame, KEN_PORTRAIT_CHILD_IMAGE)).c_str());
            const uint32_t listFrame = FrameGetChild(frame, KEN_PORTRAIT_CHILD_LIST);
            const auto* list = listFrame ? static_cast<const CCompanionList*>(FrameGetInstance(listFrame)) : nullptr;
            // The list pointer is part of the loop condition, so a portrait without a list prints
            // no tiles. A tile is fetched by its code, which runs from 0 up to the list's count.
            for (uint32_t code = 0; list && code < list->GetCount(); ++code) {
                const auto* tile = static_cast<const CCompanionTile*>(FrameGetInstance(list->GetTile(code)));
                if (!tile)
                    continue;
                const KenCompanionEntry& e = tile->GetEntry();
                std::printf("  tile %u: companion %u%s%s%s, art %s\n", code, e.companion.id, e.inUse ? " in use" : "",
                            e.locked ? " locked" : "", e.selected ? " selected" : "",
                            Texture(FrameGetChild(list->GetTile(code), KEN_TILE_CHILD_IMAGE)).c_str());
            }
        }
        // The page's instance is tested before its details are asked for. A details panel that has
        // no pet prints agent 0 instead of following a null pointer.
        if (const auto* dialog = static_cast<const CKennelDialog*>(FrameGetInstance(page)); dialog && dialog->GetDetails())
            std::printf("details: pet %u, portrait art %s\n",
                        dialog->GetDetailsPet() ? dialog->GetDetailsPet()->GetAgentId() : 0,
                        Texture(FrameGetChild(dialog->GetDetails(), KEN_DETAILS_CHILD_PORTRAIT)).c_str());
    } else if (scene.state == UI_KENNEL_RENAME) {
        if (const auto* rename = static_cast<const CPetRenameDialog*>(FrameGetInstance(page))) {
            char16_t name[CharClient::CHAR_KENNEL_PET_NAME_CHARS];
            // The buffer has the length that the kennel sets for pet names, the same constant the
            // dialog's side is written against. What is printed is the name as the dialog reports
            // it at that moment.
            rename->ReadName(name);
            std::printf("rename of slot %u: \"%s\", confirm %s\n", rename->GetEquipSlot(), Narrow(name).c_str(),
                        FrameIsEnabled(FrameGetChild(page, KEN_RENAME_CHILD_CONFIRM)) ? "enabled" : "disabled");
        }
    } else if (scene.state == UI_KENNEL_UNLOCKED) {
        if (const auto* notice = static_cast<const CCompanionUnlockedNotice*>(FrameGetInstance(page)))
            std::printf("notice of companion %u, portrait art %s\n", notice->GetCompanion().id,
                        Texture(FrameGetChild(page, KEN_UNLOCKED_CHILD_PORTRAIT)).c_str());
    }
}

}  // namespace

void UiDumpKennelRun() {
    TextStartup();
    CLocalCharClient client;
    if (!client.Start()) {
        std::printf("the local game connection did not start\n");
        return;
    }
    unsigned count = 0;
    const UiKennelText* entries = UiKennelSceneTexts(&count);
    // The scene keeps its texts in its own entry type, so they are copied into the form the table
    // publishes. Both the copy and the table are static, so the published pointers stay good after
    // this function returns.
    static std::vector<TextEntry> table;
    for (unsigned i = 0; i < count; ++i)
        table.push_back({entries[i].id, entries[i].text});
    static CTextTable texts;
    texts.Publish(table.data(), table.size());
    // The content and the agents come before the messages, because the messages refer to
    // companions and agents by id.
    UiKennelSceneInstallContent(true);
    UiKennelSceneAgents();
    // A refusal is reported but does not end the run. The states that follow are still built, and
    // their dumps show what is missing.
    if (!client.Feed(UiKennelSceneMessages()))
        std::printf("the client refused the Ranger's announcement\n");
    // The character is fetched once, after the messages have been fed, and the same pointer is
    // handed to every state.
    CharClient::CCharacter* hero = CharClientContext()->CharacterGet(UiKennelSceneHeroAgent());
    for (uint32_t s = 0; s < UI_KENNEL_STATES; ++s) {
        const auto state = static_cast<UiKennelState>(s);
        // The unlock is fed only when its own state is reached, because the && skips the feed for
        // the others. Sent any earlier, it would show the shark unlocked in the grid, which is
        // meant to show it locked.
        if (state == UI_KENNEL_UNLOCKED && !client.Feed(UiKennelSceneUnlock()))
            std::printf("the client refused the unlock\n");
        UiKennelScene scene = UiKennelSceneBuild(state, hero, FrameGetScreenSize());
        // Forty steps of 50 ms make two seconds. The tween clock and the frame time must advance
        // by the same amount, or fades would drift from the frames that draw them.
        for (int i = 0; i < 40; ++i) {
            g_tweenNow += 50;
            TextAdvance(1);
            FrameUpdate(0.05f, 0, 0);
        }
        std::printf("==== %s: %s\n", UiKennelStateName(state), UiKennelStateCaption(state));
        Step(UiKennelStateCaption(state));
        // The dialog is checked again here because it may have closed during those two seconds.
        if (scene.dialog && FrameIsValid(scene.dialog)) {
            PrintTexts(scene.dialog);
            PrintState(scene);
        } else {
            std::printf("nothing opened\n");
        }
        // Every state uses the same dialog code under the root frame, so the old dialog is
        // destroyed and an update is run before the next one is built.
        UiKennelSceneDestroy(&scene);
        FrameUpdate(0, 0, 0);
    }
    // The content is uninstalled while the client is still running, and only then is the client
    // stopped.
    UiKennelSceneInstallContent(false);
    client.Stop();
}
