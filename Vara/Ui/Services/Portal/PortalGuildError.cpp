// The guild transactions' error texts.

#include "Vara/Ui/Services/Portal/PortalGuildError.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"

namespace Ui {
namespace {

// Picks the text shown for a failed guild transaction. Two error codes get texts of their own, the
// second with the help of a count callback installed through PortalSetGuildCounts; the rest fall
// back to the general error text.
constexpr uint16_t CODE_GUILD_GONE = 3040;
constexpr uint16_t CODE_GUILD_FULL = 3011;
constexpr uint32_t TEXT_GUILD_GONE = 22892;
constexpr uint32_t TEXT_MEMBERS_FULL = 353095;
constexpr uint32_t TEXT_SECOND_FULL = 353096;

// While null, the guild full error takes the general text.
PortalGuildCounts s_counts = nullptr;

}  // namespace

void PortalSetGuildCounts(PortalGuildCounts counts) { s_counts = counts; }

const char16_t* CPortalGuildErrorHandler::TextFor(const NetErrorInfo& record, TArray<char16_t>* buffer) {
    if (record.error == CODE_GUILD_GONE)
        return TextSetBufferStr(buffer, TEXT_GUILD_GONE).words;
    uint32_t members = 0, memberLimit = 0, second = 0, secondLimit = 0;
    // The callback runs last, only for this code and only if set; false from it also leads to the
    // general text.
    if (record.error == CODE_GUILD_FULL && s_counts && s_counts(m_guild, &members, &memberLimit, &second, &secondLimit)) {
        // Tested first, so the members text wins when both limits are reached.
        if (members == memberLimit)
            return TextSetBufferStr(buffer, TEXT_MEMBERS_FULL).words;
        if (second == secondLimit)
            return TextSetBufferStr(buffer, TEXT_SECOND_FULL).words;
    }
    return ErrorRecordText(record, buffer);
}

IErrorHandler* PortalGuildErrorHandlerCreate(const Guid& guild) {
    return MemNew<CPortalGuildErrorHandler>(MemCategoryGetUI(), guild);
}

}  // namespace Ui
