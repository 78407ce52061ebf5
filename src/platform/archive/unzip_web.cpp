#include "platform/archive/unzip.h"

// The browser build downloads no archives (see platform/net/http_web.cpp), so
// it carries no zip reader; a call says so instead of unpacking.
namespace eng {

UnzipResult CheckZip(const std::uint8_t*, std::size_t, const UnzipLimits&) {
  return {false, "zip archives are not read in the browser build", {}};
}

UnzipResult UnzipToFolder(const std::filesystem::path&, const std::filesystem::path&, const UnzipLimits&) {
  return {false, "zip archives are not read in the browser build", {}};
}

}  // namespace eng
