# The browser build (emscripten): the third-party libraries compiled from
# Debian's source packages, unpacked by `scripts/deps --web DIR` into DIR/src,
# under the same target names the desktop build finds on the system, so the
# engine layer's CMake files stay the same. Emscripten's ports are not used:
# they download at build time.
if(NOT LONGHAUL_WEB_SOURCES)
  message(FATAL_ERROR "LONGHAUL_WEB_SOURCES: the folder scripts/deps --web unpacked the sources into")
endif()

function(longhaul_web_source var pattern)
  file(GLOB found LIST_DIRECTORIES true "${LONGHAUL_WEB_SOURCES}/${pattern}")
  list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|xz|gz|bz2)")
  if(NOT found)
    message(FATAL_ERROR "no ${pattern} in ${LONGHAUL_WEB_SOURCES}: run scripts/deps --web")
  endif()
  list(GET found 0 dir)
  set(${var} ${dir} PARENT_SCOPE)
endfunction()

longhaul_web_source(BULLET_SRC bullet-*)
longhaul_web_source(RECAST_SRC recastnavigation-*)
longhaul_web_source(ZLIB_SRC zlib-*)
longhaul_web_source(PNG_SRC libpng1.6-*)
set(SQLITE_SRC ${LONGHAUL_WEB_SOURCES}/sqlite-amalgamation)

# Emscripten's JavaScript optimiser runs on the machine's node, which finds
# Debian's node modules (acorn) only when told where they are.
if(NOT CMAKE_CXX_LINKER_LAUNCHER)
  set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()

# Third-party code is not ours to warn about.
set(third_party_flags -w)
# Emscripten's clang 14 takes C++20 coroutines from <experimental/coroutine>
# (platform/scene/coroutine.h) and says at every coroutine that this goes in LLVM 15.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Wasm's 128-bit vector instructions, which every browser with WebGL 2 has:
# loops over vertices and matrices vectorise as on the desktop's SSE.
add_compile_options(-msimd128)

# Header-only libraries come from the system's Debian packages, through a
# folder of links: the whole of /usr/include would shadow emscripten's libc.
set(host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${host_include})
foreach(h glm nlohmann fmt stb tiny_gltf.h)
  if(NOT EXISTS ${host_include}/${h})
    file(CREATE_LINK /usr/include/${h} ${host_include}/${h} SYMBOLIC)
  endif()
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_include})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_include})
add_library(fmt::fmt INTERFACE IMPORTED)
set_target_properties(fmt::fmt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_include}
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(OpenGL::GL INTERFACE IMPORTED)

# stb and tinygltf: Debian's headers, their implementations compiled once here.
add_library(web_stb STATIC ${CMAKE_SOURCE_DIR}/src/platform/backend/web/header_libraries.cpp)
target_include_directories(web_stb SYSTEM PUBLIC ${host_include} ${host_include}/stb)
target_compile_options(web_stb PRIVATE ${third_party_flags} -fexceptions)
add_library(PkgConfig::STB ALIAS web_stb)
add_library(TinyGLTF::TinyGLTF ALIAS web_stb)

# Bullet: its own one-file-per-library sources.
add_library(web_bullet STATIC ${BULLET_SRC}/src/btLinearMathAll.cpp ${BULLET_SRC}/src/btBulletCollisionAll.cpp
  ${BULLET_SRC}/src/btBulletDynamicsAll.cpp)
target_include_directories(web_bullet SYSTEM PUBLIC ${BULLET_SRC}/src)
target_compile_options(web_bullet PRIVATE ${third_party_flags})
add_library(PkgConfig::BULLET ALIAS web_bullet)

# Recast/Detour, 32-bit polygon references as Debian builds them.
set(RECAST_INCLUDE_DIR ${RECAST_SRC}/Recast/Include ${RECAST_SRC}/Detour/Include ${RECAST_SRC}/DetourCrowd/Include
  ${RECAST_SRC}/DetourTileCache/Include)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  file(GLOB srcs ${RECAST_SRC}/${lib}/Source/*.cpp)
  add_library(web_${lib} STATIC ${srcs})
  target_include_directories(web_${lib} SYSTEM PUBLIC ${RECAST_INCLUDE_DIR})
  target_compile_options(web_${lib} PRIVATE ${third_party_flags})
  add_library(recast::${lib} ALIAS web_${lib})
endforeach()

# SQLite: one connection on the main thread, no extensions to load.
add_library(web_sqlite STATIC ${SQLITE_SRC}/sqlite3.c)
target_include_directories(web_sqlite SYSTEM PUBLIC ${SQLITE_SRC})
target_compile_definitions(web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED)
target_compile_options(web_sqlite PRIVATE ${third_party_flags})
add_library(SQLite::SQLite3 ALIAS web_sqlite)

# zlib and libpng, for the PNG pictures (cargo icons, screenshots).
file(GLOB zlib_srcs ${ZLIB_SRC}/*.c)
list(FILTER zlib_srcs EXCLUDE REGEX "/(example|minigzip)[^/]*\\.c$")
add_library(web_zlib STATIC ${zlib_srcs})
target_include_directories(web_zlib SYSTEM PUBLIC ${ZLIB_SRC})
target_compile_definitions(web_zlib PRIVATE HAVE_UNISTD_H)
target_compile_options(web_zlib PRIVATE ${third_party_flags})
set(png_conf ${CMAKE_BINARY_DIR}/png-config)
configure_file(${PNG_SRC}/scripts/pnglibconf.h.prebuilt ${png_conf}/pnglibconf.h COPYONLY)
set(png_srcs)
foreach(f png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite
    pngwtran pngwutil)
  list(APPEND png_srcs ${PNG_SRC}/${f}.c)
endforeach()
add_library(web_png STATIC ${png_srcs})
target_include_directories(web_png SYSTEM PUBLIC ${PNG_SRC} ${png_conf})
target_compile_options(web_png PRIVATE ${third_party_flags})
target_link_libraries(web_png PUBLIC web_zlib)
add_library(PkgConfig::LIBPNG ALIAS web_png)
