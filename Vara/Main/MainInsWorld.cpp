// The instance context's world in the play.

#include "Vara/Main/MainInsWorld.h"

#include "Core/Platform/Common/Console.h"

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Instance/InsConst.h"

namespace MainInsWorldFile {

// The dialog manager's slot of the Delvane score summary (dialog 34).
constexpr uint32_t DELVANE_SUMMARY_SLOT = 49;

// The play has no camera test of its own: an offer is put before a ready
// character whichever way the camera looks.
class CPlayInstanceWorld final : public InstanceClient::IInstanceWorld {
public:
    bool HasControlledCharacter() override { return CharClientControlled() != nullptr; }
    bool IsCharacterReady() override {
        const CharClient::CCharacter* character = CharClientControlled();
        return character && character->IsAlive() && character->IsControlled();
    }
    const void* FindInstanceEntryDef(uint32_t key) override { return InstanceClient::InsFindEntryDefInContent(key); }
    uint32_t GetInstanceEntryValue(const void* entryDef) override {
        InstanceClient::InsEntryDef def;
        return InstanceClient::InsEntryDefRead(entryDef, &def) ? def.id : 0;
    }
    // The Delvane hub is the map the content's Delvane entry (the first
    // instance entry of the infinite dungeon's kind) leads to.
    uint32_t GetInfiniteDungeonHubMap() override {
        const Content::CContext* content = ContentContext();
        uint32_t cursor = 0;
        while (const void* record = content ? content->GetNext(InstanceClient::CONTENT_TYPE_INSTANCE_ENTRY, &cursor) : nullptr) {
            InstanceClient::InsEntryDef def;
            if (InstanceClient::InsEntryDefRead(record, &def) && def.kind == InstanceClient::INSTANCE_ENTRY_DUNGEON_INFINITE)
                return def.targetMap;
        }
        return 0;
    }
    // The run's score breakdown arrived: the score summary opens (its
    // total panel then hears the breakdown).
    void OnDialog49() override {
        ConsoleLine(CONSOLE_OUT, "Vl2: Delvane: the run's score breakdown arrived, the summary opens");
        Ui::DialogManagerGet()->Open(DELVANE_SUMMARY_SLOT);
    }
};

CPlayInstanceWorld s_world;
bool s_installed = false;
// The offer last said, and whether it was put before the player.
int s_toldGroup = InstanceClient::JOINABLE_NONE;
bool s_toldAhead = false;

}  // namespace MainInsWorldFile

void MainInsWorldInstall() {
    InstanceClient::InstanceClientSetWorld(&MainInsWorldFile::s_world);
    MainInsWorldFile::s_installed = true;
    MainInsWorldFile::s_toldGroup = InstanceClient::JOINABLE_NONE;
    MainInsWorldFile::s_toldAhead = false;
}

void MainInsWorldRemove() {
    if (MainInsWorldFile::s_installed)
        InstanceClient::InstanceClientSetWorld(nullptr);
    MainInsWorldFile::s_installed = false;
}

void MainInsWorldMapEntered() {
    InstanceClient::CContext* instance = MainInsWorldFile::s_installed ? InstanceClientContext() : nullptr;
    if (!instance)
        return;
    // A load the view starts again without leaving the map first enters it
    // once.
    if (instance->GetFlags() & InstanceClient::CContext::INSTANCE_CLIENT_BIT_PORTAL_REGISTERED)
        return;
    instance->OnMapEntered();
}

void MainInsWorldMapLeft() {
    InstanceClient::CContext* instance = MainInsWorldFile::s_installed ? InstanceClientContext() : nullptr;
    if (!instance)
        return;
    if (instance->HasMapPoints())
        ConsoleLine(CONSOLE_OUT, "Vl2: the map is left: the instance's boundary of %u points goes with it",
                    instance->GetMapPoints().Count());
    instance->OnMapLeft();
    MainInsWorldFile::s_toldGroup = InstanceClient::JOINABLE_NONE;
    MainInsWorldFile::s_toldAhead = false;
}

void MainInsWorldStep() {
    if (!MainInsWorldFile::s_installed)
        return;
    InstanceClient::CContext* instance = InstanceClientContext();
    if (!instance)
        return;
    instance->InsCheckJoinPrompt();
    using InstanceClient::CContext;
    const InstanceClient::InstanceJoinable* offer = instance->GetServerJoinable();
    const bool complete = offer && (instance->GetJoinState() & CContext::JOIN_LIST_COMPLETE);
    const int group = complete ? offer->instanceEntryGroupIndex : InstanceClient::JOINABLE_NONE;
    if (group != MainInsWorldFile::s_toldGroup) {
        MainInsWorldFile::s_toldGroup = group;
        MainInsWorldFile::s_toldAhead = false;
        if (complete)
            ConsoleLine(CONSOLE_OUT, "Vl2: the instance offer of group %d holds %u entr%s", group,
                        offer->entries.Count(), offer->entries.Count() == 1 ? "y" : "ies");
    }
    if (complete && !MainInsWorldFile::s_toldAhead && (instance->GetJoinState() & CContext::JOIN_AHEAD)) {
        MainInsWorldFile::s_toldAhead = true;
        ConsoleLine(CONSOLE_OUT, "Vl2: the instance offer of group %d is put before the player", group);
    }
}
