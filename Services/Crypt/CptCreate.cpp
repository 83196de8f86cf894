/*
 * Creates a SHA-256 object in the services memory category.
 */
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/Crypt.h"

CCryptSha256* CryptCreateSha256() { return MemNew<CCryptSha256>(MemCategoryGetServices()); }
