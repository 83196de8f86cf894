// The licence agreement file and the conduct page.

#include "Vara/World/Account/AcctEula.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Url/Url.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Param/Param.h"

namespace AccountClient {

namespace {

// Loads the licence agreement's text and version from the pack file of a territory, and opens the
// conduct page in the browser. Both agreement calls go the same way: EulaFileName picks the coded
// name, EulaOpen loads the file, EulaRead filters and locks the chunk and copies out the text and
// version, and the caller releases the pack. No state is kept here between calls, so each one asks
// for the file again. The conduct page takes another path: a fixed GUID leads to a content record,
// the record to a text, and the text to UrlOpenW.
constexpr PackFilter EULA_FILTER = {EULA_CHUNK, 1, PACK_EULA_VERSIONS};
constexpr uint32_t EULA_TERRITORY_OWN_FILE = 3;
// The configuration record that names the conduct page, and its value kind.
constexpr uint8_t CONDUCT_PAGE_GUID[16] = {0x59, 0xBC, 0xCD, 0x00, 0x96, 0xA5, 0x42, 0x43,
                                           0x92, 0x80, 0x06, 0x82, 0xAD, 0x19, 0xD1, 0xC2};
constexpr uint32_t CONDUCT_PAGE_VALUE_KIND = 345;

// The caller owns the returned pack and must Release it; null means that the file could not be
// loaded.
IPackFile* EulaOpen(uint32_t territory) {
    char16_t name[3];
    EulaFileName(territory, ParamGetFlag(PARAM_FLAG_YOTD) != 0, name);
    uint32_t type = 0;
    return PackFileLoad(name, PACKFILE_CREATE_READ_ONLY, &type);
}

}  // namespace

void EulaFileName(uint32_t territory, bool yotd, char16_t (&name)[3]) {
    // The flag wins over the territory: with yotd set, territory 3 gets 0x79F9 like the others.
    name[0] = yotd ? 0x79F9 : territory == EULA_TERRITORY_OWN_FILE ? 0x0196 : 0x0195;
    name[1] = yotd ? 0x0104 : 0x0103;
    name[2] = 0;
}

bool EulaRead(IPackFile* pack, uint32_t language, TString<char16_t>* text, uint32_t* version) {
    text->Clear();
    *version = 0;
    if (!pack || !pack->CanFilter(1, &EULA_FILTER))
        return false;
    pack->Filter(1, &EULA_FILTER, nullptr);
    uint32_t bytes = 0;
    // The version is tested before the lock because the data is read as PackEulaV0; another
    // version ends in the same failure as a missing chunk.
    const auto* eula = pack->GetChunkVersion(EULA_CHUNK) == 0
                           ? static_cast<const PackEulaV0*>(pack->LockChunk(EULA_CHUNK, 0, &bytes))
                           : nullptr;
    if (!DATA_CHECK_OK(eula && bytes, "licence agreement: no 'eula' chunk"))
        return false;
    // A slot stays null for a language the file does not list. A listed text that begins with its
    // terminator counts as absent too, so language 0's text replaces it.
    const char16_t* texts[LANGUAGES] = {};
    for (uint32_t i = 0; i < eula->languageCount; ++i) {
        const PackEulaLanguageV0& entry = eula->languages[i];
        // An entry for no language of the client's is the file's fault: it is left out.
        if (!DATA_CHECK_OK(entry.language < LANGUAGES, "licence agreement: entry %u names language %u; skipped", i,
                           unsigned{entry.language}))
            continue;
        texts[entry.language] = entry.text;
    }
    // The texts lie in the chunk at any byte: they are read unit by unit.
    const char16_t* chosen =
        language < LANGUAGES && texts[language] && PackTextUnit(texts[language], 0) ? texts[language] : texts[0];
    // Without a text for language 0 either, the text stays empty, yet the version is still
    // reported and the call succeeds.
    if (chosen) {
        TArray<char16_t> copy;
        // One unit more for the terminator. The copy has to be finished before the chunk is
        // unlocked below.
        copy.SetCount(static_cast<unsigned>(PackTextLength(chosen)) + 1);
        PackTextCopy(chosen, copy.Data(), copy.Count());
        text->Assign(copy.Data());
    }
    *version = eula->version;
    pack->UnlockChunk(EULA_CHUNK);
    return true;
}

}  // namespace AccountClient

void AccountCliGetEulaString(uint32_t territory, uint32_t language, TString<char16_t>* text) {
    ASSERTMSG(text, "buffer");
    ASSERTMSG(language < AccountClient::LANGUAGES, "language < LANGUAGES");
    ASSERTMSG(territory < AccountClient::TERRITORIES, "territory < TERRITORIES");
    if (!text)
        return;
    text->Clear();
    IPackFile* pack = AccountClient::EulaOpen(territory < AccountClient::TERRITORIES ? territory : 0);
    uint32_t version = 0;
    if (!DATA_CHECK_OK(pack, "licence agreement: the file of territory %u could not be read", territory))
        return;
    AccountClient::EulaRead(pack, language, text, &version);
    pack->Release();
}

uint32_t AccountCliGetEulaVersion(uint32_t territory) {
    IPackFile* pack = AccountClient::EulaOpen(territory < AccountClient::TERRITORIES ? territory : 0);
    if (!pack)
        return 0;
    TString<char16_t> text;
    uint32_t version = 0;
    // Language 0 is passed just to satisfy EulaRead; the text is thrown away.
    AccountClient::EulaRead(pack, 0, &text, &version);
    pack->Release();
    return version;
}

bool AccountCliOpenConductPage() {
    Guid guid;
    std::memcpy(&guid, AccountClient::CONDUCT_PAGE_GUID, sizeof guid);
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(guid) : nullptr;
    if (!DATA_CHECK_OK(record, "conduct page: no configuration record names it"))
        return false;
    ContentValueCell cell;
    // Copied bytewise, so the record needs no particular alignment.
    std::memcpy(&cell, static_cast<const uint8_t*>(record) + ContentSchema::CONFIG_RECORD_VALUE, sizeof cell);
    // The record's text: a text slot in the cell's value.
    const uint64_t value = ContentValueGet64(cell, AccountClient::CONDUCT_PAGE_VALUE_KIND);
    const char16_t* address = value ? ContentArenaText(static_cast<uint32_t>(value)) : nullptr;
    if (!DATA_CHECK_OK(address && *address, "conduct page: the configuration record holds no address"))
        return false;
    // What the content says is opened only as a web page (UrlOpenW refuses anything else).
    return UrlOpenW(address);
}
