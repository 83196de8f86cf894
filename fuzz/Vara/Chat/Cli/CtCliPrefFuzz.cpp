// Arbitrary bytes as an account pack holding the chat chunk at any version:
// the registered version table upgrades it, the chat context reads whatever record results
// into its tabs, and writes them again. Afterwards there are one to five
// tabs, each with a name of 1 to 16 characters and a target the client can
// send to, and the filter level and text size are 0 to 2.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Pref/PrChat.h"
#include "Vara/Pref/PrInt.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Looked up once at startup; if the lookup finds nothing, every input returns at once.
const PrefRegistration* s_chat = nullptr;
// One context serves all inputs, so an import meets the tabs that the one before it left.
ChatClient::CContext* s_context = nullptr;

// Writes a chunk at the current version. The odd form carries values the import has to bring into
// bounds: an empty tab name, filter level 9 where 2 is the highest accepted, and a selected index
// of 200 with three tabs. Both forms hold a 30-character name, past the limit of 16.
FuzzBytes Seed(bool odd) {
    const uint8_t local = static_cast<uint8_t>(ChatConstChannelPackNumber(CHAT_CHANNEL_LOCAL));
    PrefPackChatTab tabs[] = {
        {local, 0x7FFFFFFFFFull, u"General", 1},
        {static_cast<uint8_t>(odd ? 9 : 7), 0x3Full, odd ? u"" : u"Combat", 0},
        {static_cast<uint8_t>(odd ? 250 : 6), 1ull << 40, u"a name past sixteen characters", 1},
    };
    uint32_t guilds[2][4] = {{1, 2, 3, 4}, {0, 0, 0, 0}};
    PrefPackChat record = {};
    record.flags = 0xFF;
    record.filterLevel = odd ? 9 : 2;
    record.textSize = 1;
    record.selected = odd ? 200 : 1;
    record.tabCount = 3;
    record.tabs = tabs;
    record.width = 640;
    record.height = 300;
    record.guildChannelMappingCount = 2;
    record.guildChannelMappings = guilds;
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("acct"));
    pack->WriteChunk(PREF_CHUNK_CHAT, PREF_CHAT_VERSION, PREF_PACK_CHAT_V5, &record);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

// A chunk written at version 0 with that version's own record layout, so the upgrade steps run
// from the oldest form.
FuzzBytes SeedV0() {
    PrefPackChatTabV0 tabs[] = {{6, 0x23, u"General"}, {1, 0x2, u"Combat"}};
    const PrefPackChatV0 record = {1, 1, 1, 0, 2, tabs, 400, 200};
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("acct"));
    pack->WriteChunk(PREF_CHUNK_CHAT, 0, PREF_PACK_CHAT_V0, &record);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(false));
        seeds.Add(Seed(true));
        seeds.Add(SeedV0());
    });
    PrefReset();
    s_chat = PrefFindRegistration(PREF_LOCATION_ACCOUNT, PREF_CHUNK_CHAT);
    s_context = MemNew<ChatClient::CContext>(MemCategoryGetVara());
    s_context->Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The 64 KiB cap also keeps the casts of size to 32 bits lossless. Bytes without a recognised
    // pack type are dropped before a pack is created.
    if (!s_chat || size > 0x10000 || !PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_READ_ONLY, static_cast<uint32_t>(size), data);
    if (!pack)
        return 0;
    // Filtering comes before the import because the chat context reads the record in its current
    // layout; a pack that cannot be filtered skips both the import and the checks.
    if (pack->CanFilter(1, s_chat)) {
        pack->Filter(1, s_chat, nullptr);
        s_context->Pref().OnPrefImport(PREF_LOCATION_ACCOUNT, pack);
        const ChatClient::CTabSet& tabs = s_context->Tabs();
        // These bounds must hold whatever the record said, including that some tab is selected
        // even when the stored index is past the last one.
        if (tabs.Count() < 1 || tabs.Count() > ChatClient::CHAT_TABS_STORED || !tabs.Selected() ||
            tabs.filterLevel > 2 || tabs.textSize > 2)
            std::abort();
        // A name that is empty or too long in the record must have been replaced or cut, or its
        // tab left out, by the time it is read here.
        for (unsigned i = 0; i < tabs.Count(); ++i) {
            const ChatClient::CTab* tab = tabs.Get(i);
            const unsigned length = tab->GetNameRaw().Length();
            if (length < 1 || length > ChatClient::CHAT_TAB_NAME_LENGTH ||
                !ConstChatChannelCanClientSend(tab->GetTarget()))
                std::abort();
        }
        // The export only has to run over the imported state; its pack is thrown away and its
        // contents are not compared.
        IPackFile* writer = PackFileCreateEmpty(PackFourCC("acct"));
        s_context->Pref().OnPrefExport(PREF_LOCATION_ACCOUNT, writer, nullptr);
        writer->Release();
    }
    // Outside the branch, so a pack that was refused by the filter test is released too.
    pack->Release();
    return 0;
}
