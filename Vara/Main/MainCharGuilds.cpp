/*
 * Links guild listeners to the client's guild objects. A raw id is resolved to a guild, whose name
 * and tag become one coded line and whose emblem goes onto a model. Listen keeps a heap-allocated
 * relay for each guild and listener pair, which passes the guild's changes on until Drop or the
 * destructor frees it.
 */
#include "Vara/Main/MainCharGuilds.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Scenes/ScnCharSelect.h"
#include "Vara/Ui/UiConst.h"

// Drop shortens the list by one each time, so taking the last entry ends the loop and shifts
// nothing.
CMainCharGuilds::~CMainCharGuilds() {
    while (m_relays.Count())
        Drop(m_relays.Count() - 1);
}

GuildClient::CGuild* CMainCharGuilds::Find(const uint8_t (&guid)[16]) const {
    static constexpr uint8_t NONE[16] = {};
    GuildClient::CContext* guilds = GuildClientContext();
    if (!guilds || !std::memcmp(guid, NONE, sizeof NONE))
        return nullptr;
    Guid id;
    // Copied, not cast, since a byte array need not be aligned for a Guid.
    std::memcpy(&id, guid, sizeof id);
    return guilds->FindGuild(id);
}

void CMainCharGuilds::Listen(GuildClient::CGuild* guild, IScnGuildListener* listener, bool listen) {
    if (!guild || !listener)
        return;
    // A pair is held once: listening again adds nothing, and one stop ends it.
    for (unsigned i = 0; i < m_relays.Count(); ++i)
        if (m_relays[i]->guild == guild && m_relays[i]->listener == listener) {
            if (!listen)
                Drop(i);
            return;
        }
    if (!listen)
        return;
    Relay* relay = MemNew<Relay>(MemCategoryGetUI());
    relay->guild = guild;
    // Kept so that Drop can look the guild up without reading through a pointer that may be stale.
    relay->groupId = guild->GetGroupId();
    relay->listener = listener;
    guild->AddNotify(relay);
    m_relays.Add(relay);
}

// A guild the client has dropped since is not touched: only the one it
// still holds under that group is told to forget the relay.
void CMainCharGuilds::Drop(unsigned index) {
    Relay* relay = m_relays[index];
    GuildClient::CContext* guilds = GuildClientContext();
    if (guilds && guilds->FindGuild(relay->groupId) == relay->guild)
        relay->guild->RemoveNotify(relay);
    m_relays.RemoveAt(index);
    MemDelete(relay);
}

// False leaves the buffer untouched. Name "Foo" with tag "BAR" gives "Foo [BAR]", without a tag
// just "Foo".
bool CMainCharGuilds::Text(const GuildClient::CGuild* guild, TArray<char16_t>* coded) {
    const char16_t* name = guild ? guild->GetName() : nullptr;
    if (!name || !name[0])
        return false;
    const char16_t* tag = guild->GetTag();
    char16_t line[160];
    if (tag && tag[0])
        StrPrintf(line, 160, u"%s [%s]", name, tag);
    else
        StrCopy(line, name, 160);
    TextSetBufferStrWithParams(coded, UI_TEXT_LITERAL_LINE,
                               {TextParam::Literal(UI_TEXT_PARAM_LITERAL, TextLiteral{line})});
    return true;
}

void CMainCharGuilds::ApplyEmblem(IModel* model, const GuildClient::CGuild* guild) {
    if (model && guild)
        EmblemApplyToModel(guild->GetGroupId(), model, nullptr);
}

// All three changes reach the listener as the same call, which doesn't say what changed.
void CMainCharGuilds::Relay::OnNameChanged(GuildClient::CGuild* changed) { listener->OnGuildChanged(changed); }
void CMainCharGuilds::Relay::OnTagChanged(GuildClient::CGuild* changed) { listener->OnGuildChanged(changed); }
void CMainCharGuilds::Relay::OnEmblemChanged(GuildClient::CGuild* changed) { listener->OnGuildChanged(changed); }
