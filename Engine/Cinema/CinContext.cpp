#include "Engine/Cinema/CinContext.h"

namespace {

int s_language;

}  // namespace

int CinContextGetLanguage() {
    return s_language;
}

void CinContextSetLanguage(int language) {
    s_language = language;
}
