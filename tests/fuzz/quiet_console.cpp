// Linked into every fuzz target. A damaged field is reported on the console; that text is not
// what is tested, and writing it would take most of the time.
#include "engine/core/console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Console::SetMuted(true);
    return 0;
}
