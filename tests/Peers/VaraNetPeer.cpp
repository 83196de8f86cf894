/*
 * Plays the login server of one account towards a client, holding that account in memory.
 * CLoginPeer receives messages laid out by LoginPeerSchema, notes them, and passes them to a
 * handler for their id, which reads or changes the account and sends the bytes that the free
 * functions build. The account, the queued login errors and the notes are shared under one mutex,
 * so handlers work on a copy or inside a short locked call. Characters without a stored summary
 * get a look derived from their name, so repeated lists agree.
 */
#include "tests/Peers/VaraNetPeer.h"

#include <algorithm>
#include <cstring>

#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"
#include "tests/Peers/VaraAccountConfig.h"
#include "tools/DataGen/DataGenStarter.h"

namespace {

MsgPeerField P() { return {PEER_PACKED}; }
MsgPeerField Id16() { return {PEER_BYTES, 16}; }
MsgPeerField Text(uint32_t chars) { return {PEER_STRING, chars}; }

}  // namespace

// The layouts of the messages read from the client, by message id. A field's place in its list is
// the index the handlers use: in message 24, U(0) is the transaction and Text(1) and Text(2) are
// the old and new names, so reordering fields here means changing the handlers too. An id without
// an entry gets no handler in CLoginPeer::Refresh.
const MsgPeerSchema& LoginPeerSchema() {
    static const MsgPeerSchema schema = {
        {1, {P()}},
        {2, {Text(32), Text(32)}},
        {3, {P(), {PEER_BYTES, 16}}},
        {4, {{PEER_BUFFER8, 96}, Id16()}},
        {5, {P()}},
        {10, {P(), Id16(), Id16(), Text(64)}},
        {11, {P()}},
        {12, {P(), {PEER_BUFFER16, 4096}}},
        {14, {P(), P(), {PEER_BYTE}}},
        {15, {{PEER_BYTE}}},
        {16, {P(), P(), P()}},
        {20, {P(), Text(20)}},
        {21, {P(), Id16(), Text(20)}},
        {22, {P(), Text(20)}},
        {23, {P(), Text(20), {PEER_BUFFER8, 512}}},
        {24, {P(), Text(20), Text(20)}},
        {25, {P()}},
        {26, {P()}},
        {29, {P(), P(), P(), P(), P(), P(), Id16(), Id16()}},
        {30, {}},
        {34, {P()}},
        {35, {}},
        {36, {P(), P(), Text(32)}},
    };
    return schema;
}

const MsgPeerSchema& GamePeerSchema() {
    static const MsgPeerSchema schema = {
        {1, {}},
        {2, {P()}},
    };
    return schema;
}

// The four error fields without a message header, for appending to a message that ends with them.
// They are written as a message of id 0 whose two id bytes are then cut off. The second field
// follows the first: error 5 gives 5, 11, module, line, while error 0 gives 0, 0, module, line.
std::string LoginPeerErrorFields(uint32_t error, uint32_t module, uint32_t line) {
    return MsgPeerWriter(0).Packed(error).Packed(error ? 11 : 0).Packed(module).Packed(line).Bytes().substr(2);
}

// The plain answer to a transaction (message 4); an error of 0 reports success.
std::string LoginPeerReply(uint32_t transId, uint32_t error) {
    return MsgPeerWriter(4).Packed(transId).Raw(LoginPeerErrorFields(error));
}

namespace {

// Character `index` of the account's list: the first is the account's
// character id, the others differ from it in the last byte.
std::string LoginPeerCharacterId(const LoginPeerAccount& account, size_t index) {
    // Index 0 keeps the id as it is. The addition wraps within the last byte: an id ending in 0x10
    // gives 0x12 for index 2, and one ending in 0xFF gives 0x00 for index 1.
    std::string id = account.characterId;
    if (index && !id.empty())
        id.back() = static_cast<char>(static_cast<unsigned char>(id.back()) + index);
    return id;
}

// Folds the ASCII letters A to Z alone, so names that differ in the case of an accented letter
// count as different. The rule needs no locale, and the answers are the same on each machine.
bool LoginPeerSameName(const std::u16string& a, const std::u16string& b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

}  // namespace

// Accepts a name that matches one of the account's characters, whatever its ASCII case. The reply
// carries no character data.
std::string LoginPeerSelectReply(uint32_t transId, const LoginPeerAccount& account, const std::u16string& name) {
    bool known = LoginPeerSameName(name, account.characterName);
    for (const std::u16string& other : account.moreCharacters)
        known = known || LoginPeerSameName(name, other);
    return LoginPeerReply(transId, known ? 0 : LOGIN_PEER_ERROR_NO_CHARACTER);
}

// Builds a level 1 summary record that wears nothing but the starter chest. The dyes come as a
// reference to an array of four, so sizeof covers all eight bytes; a plain pointer parameter would
// lose that length.
std::string LoginPeerSummary(const std::string& appearance, uint32_t profession, const uint16_t (&chestDyes)[4],
                             uint16_t specialization) {
    CharSummaryFields fields = {};
    fields.specialization = specialization;
    fields.mapId = LOGIN_PEER_MAP_ID;
    fields.level = 1;
    fields.profession = static_cast<uint8_t>(profession);
    // The copy is bounded on both sides: a shorter appearance leaves the remaining bytes zero, and
    // a longer one is cut to the field.
    std::memcpy(fields.appearance, appearance.data(), std::min(appearance.size(), sizeof(fields.appearance)));
    // Every slot is first marked with 0xFFFFFFFF, because the zeroed fields would otherwise hold
    // skin id 0. The chest slot is then overwritten, so this loop has to come first.
    for (uint32_t& skin : fields.skinIds)
        skin = 0xFFFFFFFFu;
    fields.skinIds[DATAGEN_STARTER_CHEST_SLOT] = DATAGEN_STARTER_CHEST_SKIN;
    std::memcpy(fields.dyeIds[DATAGEN_STARTER_CHEST_SLOT], chestDyes, sizeof(chestDyes));
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    return std::string(reinterpret_cast<const char*>(summary.bytes), sizeof(summary.bytes));
}

// Reads the chest's dyes back out of the stored summary of a character. Returns false and leaves
// the output untouched when no summary of that name is long enough, which includes characters that
// still have their default look.
bool LoginPeerStoredChestDyes(const LoginPeerAccount& account, const std::u16string& name,
                              std::array<uint16_t, 4>* out) {
    for (const auto& [stored, summary] : account.summaries) {
        if (!LoginPeerSameName(stored, name) || summary.size() < CHAR_SUMMARY_AT_CHECKSUM)
            continue;
        const auto* entry = reinterpret_cast<const uint8_t*>(summary.data()) + CHAR_SUMMARY_AT_EQUIPMENT +
                            DATAGEN_STARTER_CHEST_SLOT * CHAR_SUMMARY_EQUIPMENT_BYTES;
        // The four dyes are 16-bit little-endian values after the first four bytes of the slot's
        // entry, so they lie at offsets 4, 6, 8 and 10.
        for (unsigned c = 0; c < 4; ++c)
            (*out)[c] = BytesLoadLe16(entry + 4 + 2 * c);
        return true;
    }
    return false;
}

// Fills the summary's 16 guild bytes with values derived from the name, so the same name gives the
// same bytes in each run. The result has the full record size: a shorter summary is padded with
// zeros and a longer one is cut.
std::string LoginPeerWithJoinData(const std::string& summary, const std::u16string& name) {
    // FNV-1a over the name's 16-bit units rather than its bytes. The hash is case-sensitive,
    // unlike the name comparison.
    uint32_t h = 2166136261u;
    for (const char16_t c : name)
        h = (h ^ c) * 16777619u;
    CharSelectSummary record = {};
    std::memcpy(record.bytes, summary.data(), std::min(summary.size(), sizeof(record.bytes)));
    // The hash steps on once for each byte, and its top eight bits give a value from 1 to 255: 0
    // becomes 1, 254 becomes 255, and 255 wraps to 1. No byte is therefore zero.
    for (uint32_t i = 0; i < 16; ++i, h = h * 16777619u + 0x9E37u)
        record.bytes[CHAR_SUMMARY_AT_GUILD + i] = static_cast<uint8_t>(1 + (h >> 24) % 255);
    // The checksum comes last, since the guild bytes have just changed under the old one.
    CharSummaryChecksum(&record);
    return std::string(reinterpret_cast<const char*>(record.bytes), sizeof(record.bytes));
}

namespace {

// What a default look is made of, before it is packed into a summary record.
// LoginPeerDefaultAppearance needs the parts themselves, while DefaultLook needs the record.
struct DefaultLookParts {
    std::string appearance;
    uint32_t profession;
    uint16_t dyes[4];
    uint16_t specialization = 0;
};

// Hero and Ilsa have fixed looks, matched in any ASCII case. Other names are hashed, and groups of
// the hash's bits choose the traits, so a look needs no storage but changes with the name's
// spelling, case included.
DefaultLookParts DefaultLookOf(const std::u16string& name) {
    DefaultLookParts look{std::string(CHAR_SUMMARY_APPEARANCE_BYTES, '\0'), 1, {}, 0};
    std::string& appearance = look.appearance;
    const auto set = [&](uint32_t at, uint32_t value) { appearance[at] = static_cast<char>(value); };
    if (LoginPeerSameName(name, u"Hero")) {
        set(CHAR_APPEARANCE_RACE, 2), set(CHAR_APPEARANCE_SEX, 0), set(CHAR_APPEARANCE_BODY, 9);
        set(CHAR_APPEARANCE_HAIR_COLOR, 0), set(CHAR_APPEARANCE_SKIN_COLOR, 1);
        look.profession = 1;
        look.specialization = DATAGEN_HERO_SPECIALIZATION;
        const uint16_t dyes[4] = {3, 9, 15, 4};
        std::memcpy(look.dyes, dyes, sizeof dyes);
        return look;
    }
    if (LoginPeerSameName(name, u"Ilsa")) {
        set(CHAR_APPEARANCE_RACE, 0), set(CHAR_APPEARANCE_SEX, 1), set(CHAR_APPEARANCE_BODY, 7);
        set(CHAR_APPEARANCE_HAIR_COLOR, 3), set(CHAR_APPEARANCE_SKIN_COLOR, 0);
        look.profession = 5;
        const uint16_t dyes[4] = {1, 13, 8, 7};
        std::memcpy(look.dyes, dyes, sizeof dyes);
        return look;
    }
    uint32_t h = 2166136261u;
    for (const char16_t c : name)
        h = (h ^ c) * 16777619u;
    set(CHAR_APPEARANCE_RACE, h % 5), set(CHAR_APPEARANCE_SEX, (h >> 3) % 2), set(CHAR_APPEARANCE_BODY, (h >> 5) % 16);
    set(CHAR_APPEARANCE_HAIR_COLOR, (h >> 9) % 8), set(CHAR_APPEARANCE_SKIN_COLOR, (h >> 12) % 4);
    // The remainder plus one keeps a dye within 1 to 15, so a hashed look does not use dye 0.
    const uint16_t dyes[4] = {static_cast<uint16_t>(1 + (h >> 14) % 15), static_cast<uint16_t>(1 + (h >> 18) % 15),
                              static_cast<uint16_t>(1 + (h >> 22) % 15), static_cast<uint16_t>(1 + (h >> 26) % 15)};
    std::memcpy(look.dyes, dyes, sizeof dyes);
    // The top four bits give 0 to 15, folded onto professions 1 to 9: 8 gives profession 9, and 15
    // gives 15 % 9 + 1 = 7.
    look.profession = 1 + (h >> 28) % 9;
    return look;
}

std::string DefaultLook(const std::u16string& name) {
    const DefaultLookParts look = DefaultLookOf(name);
    return LoginPeerSummary(look.appearance, look.profession, look.dyes, look.specialization);
}

}  // namespace

// Rewrites a current summary in the shorter version 9 layout, which ends with a checksum where the
// current one has the disciplines. A record of another size or version is returned unchanged, so
// converting twice does no harm.
std::string LoginPeerStoredAsVersion9(const std::string& summary) {
    if (summary.size() != CHAR_SUMMARY_BYTES || static_cast<uint8_t>(summary[0]) != CHAR_SUMMARY_VERSION)
        return summary;
    uint8_t record[LOGIN_PEER_VERSION9_BYTES];
    std::memcpy(record, summary.data(), CHAR_SUMMARY_AT_DISCIPLINES);
    record[CHAR_SUMMARY_AT_VERSION] = 9;
    // The checksum covers the version byte, so it is computed after that byte has been set to 9.
    BytesStoreLe32(record + CHAR_SUMMARY_AT_DISCIPLINES, CrcCompute(0, record, CHAR_SUMMARY_AT_DISCIPLINES));
    return std::string(reinterpret_cast<const char*>(record), sizeof(record));
}

std::string LoginPeerDefaultSummary(const std::u16string& name) {
    // The guild bytes go in before the conversion, because LoginPeerWithJoinData returns a
    // full-size record with the current layout's checksum; the other order would undo the
    // shortening.
    const std::string summary = LoginPeerWithJoinData(DefaultLook(name), name);
    // Ilsa's record was stored before the crafting disciplines were kept.
    return LoginPeerSameName(name, u"Ilsa") ? LoginPeerStoredAsVersion9(summary) : summary;
}

namespace {

uint32_t RenameReasonOf(const LoginPeerAccount& account, const std::u16string& name) {
    for (const std::u16string& asked : account.renameAsked)
        if (LoginPeerSameName(asked, name))
            return LOGIN_PEER_RENAME_ASKED;
    return 5;
}

// The stored summary wins over the default one, so a character's record stays as it was saved.
std::string SummaryOf(const LoginPeerAccount& account, const std::u16string& name) {
    const auto stored = account.summaries.find(name);
    return stored != account.summaries.end() ? stored->second : LoginPeerDefaultSummary(name);
}

}  // namespace

// The 16 guild bytes of the character's summary, the same ones the character list carries. The
// result is empty for a name the account does not have, and also for a stored summary too short to
// hold them; the default is used when nothing is stored.
std::string LoginPeerJoinData(const LoginPeerAccount& account, const std::u16string& name) {
    bool listed = LoginPeerSameName(name, account.characterName);
    for (const std::u16string& more : account.moreCharacters)
        listed = listed || LoginPeerSameName(name, more);
    if (!listed)
        return {};
    for (const auto& [stored, summary] : account.summaries)
        if (LoginPeerSameName(name, stored))
            return summary.size() >= CHAR_SUMMARY_AT_GUILD + 16 ? summary.substr(CHAR_SUMMARY_AT_GUILD, 16) : std::string();
    return LoginPeerDefaultSummary(name).substr(CHAR_SUMMARY_AT_GUILD, 16);
}

// One message 17 per character, the account's first character in front. Ids go by place in the
// list: the first has the account's character id and the others follow by their index, so after a
// deletion the later characters move up to the ids before them.
std::string LoginPeerCharacterRecords(uint32_t transId, const LoginPeerAccount& account) {
    std::string out = MsgPeerWriter(17)
               .Packed(transId)
               .Raw(account.characterId)
               .Packed(RenameReasonOf(account, account.characterName))
               .Qword(6)
               .Qword(7)
               .String(account.characterName)
               .Buffer16(SummaryOf(account, account.characterName))
               .Bytes();
    for (size_t i = 0; i < account.moreCharacters.size(); ++i)
        out += MsgPeerWriter(17)
                   .Packed(transId)
                   .Raw(LoginPeerCharacterId(account, i + 1))
                   .Packed(RenameReasonOf(account, account.moreCharacters[i]))
                   .Qword(6)
                   .Qword(7)
                   .String(account.moreCharacters[i])
                   .Buffer16(SummaryOf(account, account.moreCharacters[i]))
                   .Bytes();
    return out;
}

// On success the account's data and the character list come first and message 7 closes the
// transaction. With an error, message 7 is sent alone and carries it.
std::string LoginPeerAccountReply(uint32_t transId, const LoginPeerAccount& account, uint32_t error) {
    std::string out;
    if (!error) {
        out += MsgPeerWriter(8)
                   .Packed(transId)
                   .Raw(account.accountId)
                   .Raw(account.characterId)
                   .Packed(account.userType)
                   .Packed(account.optionByte)
                   .Packed(account.serverBaseTime)
                   .Packed(account.homeWorld)
                   .Packed(account.currentWorld)
                   .Packed(account.worldValue3)
                   .Packed(77)
                   .Raw(account.contentKey)
                   .Byte(1)
                   .Word(42)
                   .Word(4242)
                   .Packed(1)
                   .Packed(2)
                   .Packed(3)
                   .Raw(std::string(32, 'c'))
                   .Bytes();
        out += MsgPeerWriter(10).Packed(transId).Buffer16(account.config).Bytes();
        // Raw writes no length, so the field must be exactly two bytes: padding and then cutting
        // turns an empty value into two zero bytes and a longer one into its first two.
        const std::string authConfig = (account.authConfig + std::string(2, '\0')).substr(0, 2);
        out += MsgPeerWriter(15).Word(account.authWindow).Raw(authConfig).Bytes();
        out += MsgPeerWriter(16).Packed(transId).Raw(account.accountId).Packed(111).Packed(222).Packed(0).Packed(0).Packed(
            0);
        out += LoginPeerCharacterRecords(transId, account);
        out += MsgPeerWriter(23).Bytes();
        out += MsgPeerWriter(25).Packed(2004).Packed(12).Packed(13).Packed(14).Bytes();
        out += MsgPeerWriter(24).Bytes();
    }
    out += MsgPeerWriter(7).Packed(transId).Packed(31).Packed(32).Raw(LoginPeerErrorFields(error));
    return out;
}

CLoginPeer::CLoginPeer() : m_peer(LoginPeerSchema(), LOGIN_PEER_HELLO_BYTES) {
    m_handlers[1] = [](CMsgPeerSession& session, const MsgPeerMessage& m) {
        session.Send(MsgPeerWriter(1).Packed(m.U(0)));
    };
    // The hello's second message makes the session ready.
    m_handlers[3] = [](CMsgPeerSession& session, const MsgPeerMessage&) {
        session.Send(MsgPeerWriter(2).Packed(0x5E55));
    };
    m_handlers[10] = [this](CMsgPeerSession& session, const MsgPeerMessage& m) {
        uint32_t error = 0;
        {
            // The lock has its own scope because AccountNow below takes the same mutex, which a
            // thread must not lock twice. One queued error is used up per login; once the queue is
            // empty, logins succeed.
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_errors.empty()) {
                error = m_errors.front();
                m_errors.erase(m_errors.begin());
            }
        }
        ++m_accountLogins;
        session.Send(LoginPeerAccountReply(m.U(0), AccountNow(), error));
    };
    // An upload of the account's configuration: kept as the account's, so
    // that the next account login hands it back (10), and answered.
    m_handlers[12] = [this](CMsgPeerSession& session, const MsgPeerMessage& m) {
        session.Send(StoreConfig(m.U(0), m.Bytes(1)));
    };
    // A deletion (20) and a rename (24) of one of the account's characters
    // (by name, case-insensitive): done, and answered; an unknown name, or
    // a new name the account has already, is refused.
    m_handlers[20] = [this](CMsgPeerSession& session, const MsgPeerMessage& m) {
        session.Send(LoginPeerReply(m.U(0), DeleteCharacter(m.Text(1)) ? 0 : LOGIN_PEER_ERROR_NO_CHARACTER));
    };
    m_handlers[24] = [this](CMsgPeerSession& session, const MsgPeerMessage& m) {
        session.Send(LoginPeerReply(m.U(0), RenameCharacter(m.Text(1), m.Text(2)) ? 0 : LOGIN_PEER_ERROR_NO_CHARACTER));
    };
    // A refresh of the list: the records, then the transaction's reply.
    m_handlers[25] = [this](CMsgPeerSession& session, const MsgPeerMessage& m) {
        session.Send(LoginPeerCharacterRecords(m.U(0), AccountNow()) + LoginPeerReply(m.U(0), 0));
    };
    Refresh();
}

// Returns a copy, so a reply can be built without the lock while another thread changes the
// account.
LoginPeerAccount CLoginPeer::AccountNow() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_account;
}

// Removes the character and its stored summary. The account must keep a first character, so
// deleting the last one left is refused, and the client gets the same error as for an unknown
// name.
bool CLoginPeer::DeleteCharacter(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    LoginPeerAccount& a = m_account;
    if (LoginPeerSameName(name, a.characterName)) {
        // The first character's place goes to the next one.
        if (a.moreCharacters.empty())
            return false;
        // The summary is erased while the name is still there, since the name is its key.
        a.summaries.erase(a.characterName);
        a.characterName = a.moreCharacters.front();
        a.moreCharacters.erase(a.moreCharacters.begin());
        return true;
    }
    for (auto it = a.moreCharacters.begin(); it != a.moreCharacters.end(); ++it)
        if (LoginPeerSameName(name, *it)) {
            a.summaries.erase(*it);
            a.moreCharacters.erase(it);
            return true;
        }
    return false;
}

bool CLoginPeer::RenameCharacter(const std::u16string& oldName, const std::u16string& newName) {
    std::lock_guard<std::mutex> lock(m_lock);
    LoginPeerAccount& a = m_account;
    // Points into the account itself, so the final assignment renames in place. The lock is held
    // to the end and nothing is added to the list meanwhile, which keeps the pointer valid.
    std::u16string* found = LoginPeerSameName(oldName, a.characterName) ? &a.characterName : nullptr;
    // An empty name counts as taken. So does the character's own name in another case: renaming
    // "Hero" to "HERO" is refused.
    bool taken = newName.empty() || LoginPeerSameName(newName, a.characterName);
    for (std::u16string& other : a.moreCharacters) {
        if (!found && LoginPeerSameName(oldName, other))
            found = &other;
        taken = taken || LoginPeerSameName(newName, other);
    }
    if (!found || taken)
        return false;
    // The character keeps its look under its new name.
    const auto stored = a.summaries.find(*found);
    // Copied before the entry is erased. A default look is worked out from the old name and then
    // stored, because the new name would hash to a different one.
    const std::string summary = stored != a.summaries.end() ? stored->second : LoginPeerDefaultSummary(*found);
    if (stored != a.summaries.end())
        a.summaries.erase(stored);
    a.summaries[newName] = summary;
    // A rename is what the server asked for.
    std::erase_if(a.renameAsked, [&](const std::u16string& asked) { return LoginPeerSameName(asked, *found); });
    *found = newName;
    return true;
}

// An empty summary stores nothing, and the character then shows the default look of its name.
void CLoginPeer::AddCharacter(const std::u16string& name, const std::string& summary) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_account.moreCharacters.push_back(name);
    if (!summary.empty())
        m_account.summaries[name] = summary;
}

// A configuration that fails the check leaves the kept one as it was. When the caller passes
// refused, it receives the reason, or null if the configuration was accepted.
std::string CLoginPeer::StoreConfig(uint32_t transId, const std::string& config, const char** refused) {
    const char* error = LoginPeerAccountConfigError(config);
    if (refused)
        *refused = error;
    if (error)
        return LoginPeerReply(transId, LOGIN_PEER_ERROR_BAD_CONFIG);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_account.config = config;
    }
    return LoginPeerReply(transId, 0);
}

// Replaces the queue, one entry per coming account login. A 0 lets its login through: {0, 5} makes
// the first succeed, the second fail with 5 and later ones succeed.
void CLoginPeer::SetAccountLoginErrors(std::vector<uint32_t> errors) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_errors = std::move(errors);
}

// Replaces the built-in handler of that id. Refresh has to follow, because the installed wrappers
// hold copies of the handlers; an empty handler leaves the message noted but unanswered.
void CLoginPeer::SetHandler(uint16_t id, MsgPeerHandler handler) {
    m_handlers[id] = std::move(handler);
    Refresh();
}

void CLoginPeer::Note(CMsgPeerSession& session, const MsgPeerMessage& message) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_received.push_back(message);
    // The session's connect data is kept once per message 2, in order of arrival.
    if (message.id == 2)
        m_connectData.push_back(session.ConnectData());
}

std::vector<std::string> CLoginPeer::ConnectData() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connectData;
}

// Wraps a handler around each id of the login schema, so that messages without an answer of their
// own are noted too.
void CLoginPeer::Refresh() {
    std::map<uint16_t, MsgPeerHandler> handlers;
    for (const auto& entry : LoginPeerSchema()) {
        const uint16_t id = entry.first;
        const auto specific = m_handlers.find(id);
        MsgPeerHandler handler = specific == m_handlers.end() ? MsgPeerHandler() : specific->second;
        handlers[id] = [this, handler](CMsgPeerSession& session, const MsgPeerMessage& m) {
            // Noted before it is answered, so whoever has seen the reply also finds the message in
            // Received. Note has released the lock by the time the handler runs, which matters
            // because handlers lock it themselves.
            Note(session, m);
            if (handler)
                handler(session, m);
        };
    }
    m_peer.SetDefaultHandlers(std::move(handlers));
}

std::vector<MsgPeerMessage> CLoginPeer::Received() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

size_t CLoginPeer::CountReceived(uint16_t id) {
    std::lock_guard<std::mutex> lock(m_lock);
    size_t count = 0;
    for (const MsgPeerMessage& m : m_received)
        count += m.id == id;
    return count;
}

// The bare appearance bytes of a name's default look, without a summary around them. It ignores
// stored summaries, and profession may be null.
std::string LoginPeerDefaultAppearance(const std::u16string& name, uint32_t* profession) {
    const DefaultLookParts look = DefaultLookOf(name);
    if (profession)
        *profession = look.profession;
    return look.appearance;
}
