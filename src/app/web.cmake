# The browser build: longhaul.js + .wasm + .data, loaded by web/index.html;
# longhaul_test is the same game with the browser tests' hook.
set(web_link_options
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=1GB -sENVIRONMENT=web
  # The wasm memory never shrinks: grow it in small steps, to little more than the game's peak.
  -sMEMORY_GROWTH_GEOMETRIC_STEP=0.05
  -fexceptions  # the few files that catch (content loaders) throw across no others
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@${LONGHAUL_CONTENT_DIR}"
  "SHELL:--exclude-file *.py"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")

add_library(longhaul_web_main OBJECT web_main.cpp)
target_link_libraries(longhaul_web_main PUBLIC longhaul_game)

add_executable(longhaul $<TARGET_OBJECTS:longhaul_web_main>)
target_link_libraries(longhaul PRIVATE longhaul_game)
target_link_options(longhaul PRIVATE ${web_link_options})

add_executable(longhaul_test $<TARGET_OBJECTS:longhaul_web_main> web_test_hook.cpp script.cpp script_player.cpp options.cpp pref_line.cpp
  autopilot.cpp autopilot_traffic.cpp autopilot_free_roam.cpp autopilot_hands.cpp)
target_link_libraries(longhaul_test PRIVATE longhaul_game)
# Function names kept, so that a profile of the test build reads.
target_link_options(longhaul_test PRIVATE ${web_link_options} --profiling-funcs)

# The page and its loader sit beside the build's output; the test build has a
# folder of its own (test/), which players never get.
foreach(exe longhaul longhaul_test)
  set_target_properties(${exe} PROPERTIES SUFFIX ".js")
endforeach()
set_target_properties(longhaul_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test)
set(GAME_JS longhaul.js)
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_CURRENT_BINARY_DIR}/index.html @ONLY)
set(GAME_JS longhaul_test.js)
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_CURRENT_BINARY_DIR}/test/index.html @ONLY)
# The packed content follows its files.
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET longhaul longhaul_test APPEND PROPERTY LINK_DEPENDS ${content_files})
