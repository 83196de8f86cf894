// The instance's closing notice, and the map a player leaving an instance
// returns to.

#include "Vara/Ui/Widgets/Dialog/DlgInstanceClosing.h"

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceBoundary.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Layout/MlSchema.h"

namespace DlgInstanceClosingFile {

// Shows the line that names the map an instance's players go back to, and looks up that name for
// other dialogs. DlgInstanceFindReturnMapNameText asks for the last public map first and the
// configured default second, and MapNameText turns either id into a text id. Both read s_sources,
// a file-wide record that is replaced as a whole, so a notice uses whatever is installed when it
// is created.
constexpr uint32_t CONTENT_TYPE_MAP = 30;

DlgInstanceReturnSources s_sources;

// An installed source answers for each id, 0 included. Otherwise a missing record or missing
// content gives 0.
uint32_t MapNameText(uint32_t mapId) {
    if (s_sources.mapNameText)
        return s_sources.mapNameText(mapId);
    const void* mapDef = nullptr;
    if (!mapId) {
        mapDef = CfgTableGetRecord(DLG_INSTANCE_CONFIG_DEFAULT_MAP, CONTENT_TYPE_MAP);
    } else if (const Content::CContext* content = ContentContext()) {
        mapDef = content->GetMapDef(mapId);
    }
    return mapDef ? CharClient::CharCliContentWord(mapDef, MapLayoutSchema::MAP_DEF_NAME_TEXT) : 0;
}

class CClosing final : public CDlgInstanceNotice {
public:
    void OnCreate(void*) override {
        TArray<char16_t> name, coded;
        TextSetBufferStr(&name, DlgInstanceReturnMapNameText());
        // The parameter points into name's buffer, so name must be filled first and outlive this
        // call.
        TextSetBufferStrWithParams(&coded, DLG_INSTANCE_CLOSING_TEXT,
                                   {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{name.Data()})});
        CreateText(coded.Data());
    }
};

}  // namespace DlgInstanceClosingFile

void DlgInstanceSetReturnSources(const DlgInstanceReturnSources& sources) { DlgInstanceClosingFile::s_sources = sources; }

uint32_t DlgInstanceFindReturnMapNameText() {
    using namespace DlgInstanceClosingFile;
    const uint32_t lastPublic = s_sources.lastPublicMapId ? s_sources.lastPublicMapId() : 0;
    const uint32_t name = lastPublic ? MapNameText(lastPublic) : 0;
    // A last public map without a name text falls back too, just like having no last public map.
    return name ? name : MapNameText(0);
}

uint32_t DlgInstanceReturnMapNameText() {
    using namespace DlgInstanceClosingFile;
    const uint32_t name = DlgInstanceFindReturnMapNameText();
    if (!name)
        LogPrintfA(LOG_ERROR, "instance: no map to return to (last public map %u, no configured default)",
                   s_sources.lastPublicMapId ? s_sources.lastPublicMapId() : 0);
    return name;
}

uint32_t DlgInstanceMapNameText(uint32_t mapId) { return DlgInstanceClosingFile::MapNameText(mapId); }

void DlgInstanceClosingProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<DlgInstanceClosingFile::CClosing>::Proc(hdr, in, out);
}
