#pragma once
// One entry point per untrusted parser. libFuzzer drives them in the fuzz build
// (fuzz/CMakeLists.txt); the test suite runs every corpus file through them.
#include <cstddef>
#include <cstdint>

namespace fuzz {

int nav_cache(const uint8_t* data, std::size_t size);  // bytes of a navmesh cache file
int script(const uint8_t* data, std::size_t size);     // text of a --script file
int levels(const uint8_t* data, std::size_t size);     // text of the level catalogue
int vehicles(const uint8_t* data, std::size_t size);   // text of the truck catalogue
int road_network(const uint8_t* data, std::size_t size);  // text of the world's road network
int zip_archive(const uint8_t* data, std::size_t size);   // bytes of a downloaded zip archive
int image(const uint8_t* data, std::size_t size);         // bytes of a downloaded PNG or JPEG picture

}  // namespace fuzz
