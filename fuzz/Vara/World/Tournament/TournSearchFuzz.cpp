// Arbitrary text as a custom-server search answer: whatever parses as XML is
// read into records, every record unpacks again and the context takes it as
// the answer to its own search and to its info request. Afterwards every
// catalog entry's texts are within 64 characters and its maps within 255,
// and every list of the player's servers is in id order without repeats.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/Portal.h"
#include "Vara/World/Tournament/TournCliContext.h"
#include "Vara/World/Tournament/TournCliSearch.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"

namespace {

MsgBlockHeap s_heap;

// The portal takes the searches and sends nothing.
class CNoRequests final : public PortalClient::IPlCliAccountRequests {
public:
    void SendRecord(uint32_t, CInetMsgOut*) override {}
    void SendAccountRecord(uint32_t, const Guid&, CInetMsgOut*) override {}
    void ResendMail(uint32_t) override {}
    void ChangeLoginName(uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t) override {}
    void PhoneRegisterStart(uint32_t, const char16_t*, uint32_t) override {}
    void PhoneRegisterFinish(uint32_t, const char16_t*) override {}
    void GetOwnUserInfo() override {}
    void GetLoginInfo(uint32_t) override {}
    void PurchaseStoreItem(uint32_t, const Guid&, const Guid&, uint32_t, uint32_t, uint32_t) override {}
    void QueryStoreItems(uint32_t, uint32_t, bool) override {}
    void QueryStoreItem(uint32_t, const Guid&) override {}
    void ListChannels(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void SetGroupRole(const Guid&, const Guid&, const char16_t*) override {}
};
CNoRequests s_requests;

void Take(void*, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    if (!TournSearchUnpack(kind, payload.Data(), payload.Count(), &s_heap))
        std::abort();  // what the reader packs always unpacks
    TournamentClientContext()->OnSearchEvent(kind, payload.Data(), payload.Count());
}

void Check(const TournamentClient::CContext& context) {
    unsigned cursor = 0;
    while (const TournamentClient::CCatalogEntry* entry = context.NextCatalogEntry(&cursor))
        if (entry->name.size() > TOURN_TEXT_CHARS || entry->description.size() > TOURN_TEXT_CHARS ||
            entry->maps.size() > TOURN_SEARCH_MAPS_MAX)
            std::abort();
    cursor = 0;
    while (const TournamentClient::CServer* server = context.NextMyServer(&cursor))
        for (const auto& list : server->lists) {
            for (size_t i = 1; i < list.size(); ++i)
                if (!TournamentClient::GuidLess()(list[i - 1].id, list[i].id))
                    std::abort();
        }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        const std::string id = "00000005-0000-0000-0000-000000000000";
        seeds.Add(FuzzText("<R><Tournaments><Tournament Id='" + id + "' Name='Arena' State='Active'>"
                           "<Config CurrMapId='3' CurrPlayers='4' MinPlayers='2' TeamSize='5' RespawnType='1' "
                           "ChargeTimeRemaining='-5' Password='1' Spectators='1' Desc='d' OwnerId='" + id + "'>"
                           "<Maps><Map>1</Map><Map>2</Map></Maps><GloryEnabled/></Config>"
                           "<Admins><Player Id='" + id + "' Time='9'/></Admins><Banned/><Guilds><Guild Id='" + id +
                           "'/></Guilds><Members/></Tournament><Tournament/></Tournaments></R>"));
        seeds.Add(FuzzText("<R><Tournaments><Tournament State='Inactive'><Members><Player/><Player Id='x'/>"
                           "</Members></Tournament></Tournaments></R>"));
    });
    TestPlatformStartup();
    TextStartup();
    PortalClient::ContextHooks hooks;
    hooks.account = &s_requests;
    hooks.clientUserId = [] {
        Guid id = {};
        id.data1 = 5;
        return id;
    };
    PortalClientSetContextHooks(hooks);
    PortalClientContextStartup();
    TournCliContextStartup();
    WldFuzz::PropContextForProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    XParser parser;
    const IXmlNode* body = parser.Parse(text.data());
    TournamentClient::CContext* context = TournamentClientContext();
    // The answer to a search of the context's own, then to its info request.
    const uint32_t search = context->SearchByName(u"x", 0, 1);
    TournSearchPack(body, search, &Take, nullptr);
    context->Shutdown();
    context->RequestMyServers();
    TournSearchPack(body, context->GetInfoRequest(), &Take, nullptr);
    Check(*context);
    context->ClearCatalog();
    return 0;
}
