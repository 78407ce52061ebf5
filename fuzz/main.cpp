// libFuzzer entry; FUZZ_ENTRY names the target (see CMakeLists.txt).
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FUZZ_ENTRY(data, size); }
