// Growth of the library's strings: the program's string rule at the narrow
// string's threshold.

#include "Core/Basics/String.h"
#include "Core/include/CoreFile.h"

size_t CoreStringGrowCapacity(size_t request, size_t capacity) {
    return static_cast<size_t>(StringCalcGrowAlloc64(request, capacity, TString<char>::GROW_THRESHOLD));
}
