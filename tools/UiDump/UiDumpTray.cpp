// The party popup's form of vl2-ui-dump (--tray): each state of
// UiDumpTrayScene.h in turn, let run until its texts and tweens settle,
// then its frame tree, its draw list and the pieces of art it drew.

#include "Core/Common/Random.h"
#include "tools/UiDump/UiDumpTray.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "tools/UiDump/UiDumpShared.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/UiDump/UiDumpTrayScene.h"

using namespace uidump;

namespace {

constexpr uint32_t PACK_FILE = 7160;

}  // namespace

void UiDumpTrayRun() {
    RandomStartup();  // the hint's burst starts at a random phase, as the client's start-up provides
    TextStartup();
    ContentStartup();
    PropContext* props = PropContextCreate(0);
    PropContextSet(props);
    size_t count = 0;
    const UiTrayText* entries = UiTrayTexts(&count);
    static std::vector<TextEntry> table;
    for (size_t i = 0; i < count; ++i)
        table.push_back(TextEntry{entries[i].id, entries[i].text});
    static CTextTable texts;
    texts.Publish(table.data(), table.size());
    // The squad section's commander icon.
    char folder[] = "/tmp/vl2-ui-dump-tray-XXXXXX";
    const std::string path = mkdtemp(folder) ? std::string(folder) + "/Tray.dat" : std::string();
    CTestContentArchive archive;
    CContentPackBuilder pack(0);
    UiTrayFillContent(&pack, pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET));
    if (path.empty() || !archive.Open(path) || !archive.Write(PACK_FILE, pack) || !CTestContentArchive::Load(PACK_FILE))
        std::printf("the squad icon's content did not load: the section shows no icon\n");
    for (uint32_t s = 0; s < UI_TRAY_STATES; ++s) {
        const auto state = static_cast<UiTrayState>(s);
        UiTrayScene scene = UiTraySceneBuild(state);
        for (int i = 0; i < 40; ++i) {
            g_tweenNow += 50;
            TextAdvance(1);
            FrameUpdate(0.05f, 0, 0);
        }
        std::printf("==== %s: %s\n", UiTrayStateName(state), UiTrayStateCaption(state));
        Step(UiTrayStateCaption(state));
        if (scene.frame)
            PrintArt(scene.frame);
        else
            std::printf("nothing opened\n");
        UiTraySceneDestroy(&scene);
    }
    FrameUpdate(0.05f, 0, 0);
    archive.Close();
    if (!path.empty()) {
        unlink(path.c_str());
        rmdir(folder);
    }
    PropContextSet(nullptr);
    PropContextDestroy(props);
}
