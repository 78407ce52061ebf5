# The browser build inside the desktop build: built by emscripten in its own
# tree (LONGHAUL_WEB_DIR, the same one scripts/web uses) as a step of this
# build, sharing its make job slots, and played by the browser tests below in
# Debian's chromium. `scripts/deps --web DIR` fetches its sources and the
# tests' driver first (scripts/test does).
set(LONGHAUL_WEB_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "The browser build's folder")
if(NOT EXISTS ${LONGHAUL_WEB_DIR}/src/.fetched OR NOT EXISTS ${LONGHAUL_WEB_DIR}/node/node_modules/puppeteer-core)
  message(FATAL_ERROR "LONGHAUL_WEB: run scripts/deps --web ${LONGHAUL_WEB_DIR} first")
endif()
include(ExternalProject)
ExternalProject_Add(longhaul_web
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${LONGHAUL_WEB_DIR}
  CONFIGURE_COMMAND emcmake ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -DCMAKE_BUILD_TYPE=Release
                    -DLONGHAUL_WEB_SOURCES=${LONGHAUL_WEB_DIR}/src
  BUILD_COMMAND $(MAKE) longhaul longhaul_test
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD OFF)

set(web_app ${LONGHAUL_WEB_DIR}/src/app)
foreach(check consent play store screenshot)
  add_test(NAME Web.${check} COMMAND node ${CMAKE_SOURCE_DIR}/web/tests/browser_test.mjs ${check}
    --build ${web_app} --node-modules ${LONGHAUL_WEB_DIR}/node/node_modules --out ${CMAKE_BINARY_DIR})
  # Each check is a browser and a game: a few minutes at most on a slow machine.
  set_tests_properties(Web.${check} PROPERTIES TIMEOUT 400 LABELS web)
endforeach()
