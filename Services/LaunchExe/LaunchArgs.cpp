#include "Core/Basics/ArgSecret.h"
#include "Services/LaunchExe/LaunchExe.h"

void LaunchMaskSecrets(const char16_t* arguments, unsigned chars, char16_t* buffer) {
    ArgSecretMaskText(arguments, chars, buffer);
}

namespace LaunchDetail {

void DropSecrets(const char16_t* arguments, unsigned chars, char16_t* buffer) {
    ArgSecretDropText(arguments, chars, buffer);
}

}  // namespace LaunchDetail
