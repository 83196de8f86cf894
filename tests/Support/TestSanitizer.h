#pragma once
// Whether the test program runs under a sanitizer. The sanitizers own the
// fault signals and the address space, so tests of the program's own fault
// handling, or of an address-space limit, cannot run there.

extern "C" [[gnu::weak]] void __sanitizer_set_report_path(const char* path);

inline bool TestUnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    // Every sanitizer runtime has this entry (gcc marks UBSan with no macro).
    return &__sanitizer_set_report_path != nullptr;
#endif
}
