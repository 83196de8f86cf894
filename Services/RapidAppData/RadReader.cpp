/*
 * Walks the children of an AppData element and hands out, one at a time, those that belong to this
 * game and are not too long. Next copies the accepted child's key, scope and value into members,
 * and GetUpdate exposes them as pointers, so call Next first and use the result before calling it
 * again. Skipped children are passed over within the same Next call.
 */
#include "Services/RapidAppData/RapidAppData.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Services/RapidXml/XParser.h"

#include <cstring>

CRadReader::CRadReader(const IXmlNode* element) {
    ASSERT(element);
    m_appDataRoot = (element->NameLength() == 7 && !std::memcmp(element->Name(), "AppData", 7))
                        ? element
                        : element->FindChild("AppData");
    // A reply from the service without its app data reads as empty.
    if (!m_appDataRoot)
        (void)DataCheckFailed(__FILE__, __LINE__, "app data: the reply holds no AppData element");
}

namespace {

// The scope within the game: null when the entry belongs to another game.
const char* RadScopeWithinGame(const char* scope) {
    constexpr unsigned codeLength = sizeof(RAD_GAME_CODE) - 1;
    if (!scope || std::strncmp(scope, RAD_GAME_CODE, codeLength) != 0)
        return nullptr;
    // "vl2cn" alone gives an empty scope, "vl2cn.team" gives "team", and "vl2cnx" is refused as
    // another game's code.
    if (scope[codeLength] == 0)
        return scope + codeLength;
    return scope[codeLength] == '.' ? scope + codeLength + 1 : nullptr;
}

}  // namespace

bool CRadReader::Next() {
    if (!m_appDataRoot)
        return false;
    for (;;) {
        // Once the end is reached, further calls keep returning false instead of starting over.
        if (m_started && !m_appDataEntry)
            return false;
        m_appDataEntry = m_started ? m_appDataEntry->NextSibling() : m_appDataRoot->FindChild(nullptr);
        m_started = true;
        m_keyName.Clear();
        m_scope.Clear();
        m_value.Clear();
        if (!m_appDataEntry)
            return false;
        const char* scope = RadScopeWithinGame(m_appDataEntry->AttributeValue("scope"));
        if (!scope)
            continue;
        if (!DATA_CHECK_OK(m_appDataEntry->ValueLength() < MAX_APPDATA_VALUE_LENGTH,
                           "app data: value of %u bytes skipped", m_appDataEntry->ValueLength()))
            continue;
        m_keyName.Assign(m_appDataEntry->Name(), 0, m_appDataEntry->NameLength());
        m_scope.Assign(scope);
        if (m_appDataEntry->ValueLength())
            m_value.Assign(m_appDataEntry->Value(), 0, m_appDataEntry->ValueLength());
        return true;
    }
}

void CRadReader::GetUpdate(RadUpdate* updateOut) const {
    ASSERT(updateOut);
    updateOut->name = m_keyName.IsEmpty() ? nullptr : m_keyName.Str();
    updateOut->scope = m_scope.IsEmpty() ? nullptr : m_scope.Str();
    // An empty element thus arrives as a null value, which ApplyUpdate takes as a removal.
    updateOut->value = m_value.IsEmpty() ? nullptr : m_value.Str();
}
