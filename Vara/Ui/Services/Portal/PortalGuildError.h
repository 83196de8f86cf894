#pragma once
// The error handler of guild transactions: a full guild reads as full, the
// rest as the standard error text with its identifier.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"

namespace Ui {

// A guild's member count and limit and its second count and limit, as the
// portal client knows them; false for a guild it does not know.
using PortalGuildCounts = bool (*)(const Guid& guild, uint32_t* members, uint32_t* memberLimit, uint32_t* second,
                                   uint32_t* secondLimit);
void PortalSetGuildCounts(PortalGuildCounts counts);

class CPortalGuildErrorHandler final : public IErrorHandler {
public:
    explicit CPortalGuildErrorHandler(const Guid& guild) : m_guild(guild) {}
    const char16_t* TextFor(const NetErrorInfo& record, TArray<char16_t>* buffer) override;

private:
    Guid m_guild;
};

// Owned by the error context once registered.
IErrorHandler* PortalGuildErrorHandlerCreate(const Guid& guild);

}  // namespace Ui
