// The forms of portal user names: namespaces ("vl2cn:", "grp:"), account
// names (a '.' suffix or a bare ':'), number prefixes ("<n>$") and the
// member-info text.
#include "Vara/Portal/PortalConst.h"

#include "Core/Basics/Assert.h"

namespace {

// The position of ch within the first PORTAL_PREFIX_SEARCH_CHARS characters,
// or -1.
int FindPrefixMark(const char16_t* name, char16_t ch) {
    for (unsigned i = 0; i < PORTAL_PREFIX_SEARCH_CHARS && name[i]; ++i) {
        if (name[i] == ch)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

const char16_t* PlUtilSkipNamespace(const char16_t* name) {
    const int mark = FindPrefixMark(name, u':');
    return mark < 0 ? name : name + mark + 1;
}

const char16_t* PlUtilSkipNumberAndNamespace(const char16_t* name) {
    const int mark = FindPrefixMark(name, u'$');
    if (mark >= 0)
        name += mark + 1;
    return PlUtilSkipNamespace(name);
}

bool PlUtilIsAccountName(const char16_t* name) {
    if (!name)
        return false;
    return name[0] == u':' || StrChr(name, u'.') != nullptr;
}

bool PlUtilIsKnownNamespace(const char* name) {
    for (const char* space : {"vl2cn", "grp"}) {
        const unsigned length = StrLen(space);
        if (StrCmp(name, space, length) == 0 && (name[length] == 0 || name[length] == '.'))
            return true;
    }
    return false;
}

void PlUtilMakeUserLocalName(const char16_t* name, char16_t* dest, unsigned destChars) {
    ASSERTMSG(destChars >= PORTAL_USER_LOCAL_NAME_LENGTH, "count >= PORTAL_USER_LOCAL_NAME_LENGTH");
    if (FindPrefixMark(name, u':') >= 0)
        StrCopy(dest, name, destChars);
    else
        StrPrintf(dest, destChars, u"%s%c%s", PORTAL_NAMESPACE_GAME, u':', name);
}

void PlUtilMakeUserFullName(const char16_t* name, char16_t* dest, unsigned destChars, int number) {
    ASSERTMSG(destChars >= PORTAL_USER_FULL_NAME_LENGTH, "count >= PORTAL_USER_FULL_NAME_LENGTH");
    if (FindPrefixMark(name, u'$') >= 0)
        StrCopy(dest, name, destChars);
    else
        StrPrintf(dest, destChars, u"%d%c%s", number, u'$', name);
}

int PlUtilMakeQualifiedUserName(const char16_t* name, char16_t* dest, unsigned destChars) {
    ASSERTMSG(dest, "dest");
    ASSERTMSG(destChars, "destCount");
    if (!name) {
        dest[0] = 0;
        return 0;
    }
    const char16_t* part = PlUtilSkipNamespace(name);
    if (PlUtilIsAccountName(name))
        return StrPrintf(dest, destChars, u":%s", part);
    return StrPrintf(dest, destChars, u"%s:%s", PORTAL_NAMESPACE_GAME, part);
}

void PlUtilGetUserDisplayName(const char16_t* name, char16_t* dest, unsigned destChars, bool keepSuffix) {
    const char16_t* part = PlUtilSkipNamespace(name);
    unsigned chars = destChars;
    if (!keepSuffix) {
        const char16_t* dot = StrChr(name, u'.');
        if (dot && dot >= part) {
            const unsigned kept = static_cast<unsigned>(dot - part) + 1;  // with the terminator
            if (kept < chars)
                chars = kept;
        }
    }
    StrCopy(dest, part, chars);
}

bool PlUtilParseMemberInfo(const char16_t** cursor, PlMemberInfo* memberInfo) {
    ASSERTMSG(memberInfo, "memberInfo");
    // The id: GUID text of at most 36 characters.
    const char16_t* idEnd = StrChr(*cursor, u';');
    if (!idEnd || idEnd - *cursor > 36)
        return false;
    char16_t token[37];
    StrCopy(token, *cursor, static_cast<unsigned>(idEnd - *cursor) + 1);
    if (!GuidFromStr(token, &memberInfo->id))
        return false;
    *cursor = idEnd + 1;
    // The name: at most 31 characters; an empty field keeps the record's name.
    const char16_t* nameStart = *cursor;
    const char16_t* nameEnd = StrChr(nameStart, u';');
    if (!nameEnd || nameEnd - nameStart > 31)
        return false;
    if (nameEnd != nameStart)
        memberInfo->name.Assign(nameStart, 0, static_cast<unsigned>(nameEnd - nameStart));
    *cursor = nameEnd + 1;
    // The number: at most 2 digits, any base StrToUnsigned knows.
    const char16_t* numberEnd = StrChr(*cursor, u';');
    if (!numberEnd || numberEnd == *cursor || numberEnd - *cursor > 2)
        return false;
    const char16_t* parsedEnd = nullptr;
    const uint32_t number = StrToUnsigned(*cursor, &parsedEnd, 0);
    if (parsedEnd != numberEnd)
        return false;
    memberInfo->number = number;
    *cursor = numberEnd + 1;
    return true;
}
