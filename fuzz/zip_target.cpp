#include "platform/archive/unzip.h"
#include "targets.h"

namespace fuzz {

int zip_archive(const uint8_t* data, std::size_t size) {
  eng::UnzipLimits limits;
  limits.max_total_bytes = 4u << 20;  // keeps each run quick; the checks are the same
  limits.max_entry_bytes = 1u << 20;
  const eng::UnzipResult r = eng::CheckZip(data, size, limits);
  // A refusal always says why; an accepted archive never names a file it would not write.
  if (!r.ok && r.reason.empty()) __builtin_trap();
  for (const std::string& f : r.files)
    if (!eng::CheckEntryName(f).empty()) __builtin_trap();
  return 0;
}

}  // namespace fuzz
