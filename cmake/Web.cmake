# The WebAssembly build's libraries, under the same target names the native build gets from its
# packages, so the rest of CMakeLists.txt is shared. SDL2, SDL2_mixer, Bullet and GoogleTest come
# from KEST_WEB_PREFIX (scripts/web-deps builds them with Emscripten); the header-only libraries are
# the host's own headers, reached through a folder of links so that the host's /usr/include (its C
# library) never comes before Emscripten's. GL is Emscripten's WebGL 2 (OpenGL ES 3.0) binding.
option(KEST_WEB_NODE "Build to run under node on the real file system (the unit suite) instead of the page" OFF)
set(KEST_WEB_PREFIX "" CACHE PATH "Prefix holding SDL2, SDL2_mixer, Bullet and GoogleTest built for the web")
if(NOT KEST_WEB_PREFIX OR NOT EXISTS "${KEST_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "KEST_WEB_PREFIX must point at the libraries built by scripts/web-deps")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${KEST_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${KEST_WEB_PREFIX}")

# Named folders: Emscripten's own sysroot has an SDL2 package of its own (a stub that downloads SDL).
set(SDL2_DIR "${KEST_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)
set(SDL2_mixer_DIR "${KEST_WEB_PREFIX}/lib/cmake/SDL2_mixer" CACHE PATH "" FORCE)
find_package(SDL2 CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${SDL2_DIR}")
find_package(SDL2_mixer CONFIG REQUIRED NO_DEFAULT_PATH PATHS "${SDL2_mixer_DIR}")
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
endif()

set(KEST_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${KEST_HOST_HEADERS}")
foreach(dir nlohmann glm stb tweeny CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${KEST_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()

function(kest_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} INTERFACE ${ARGN})
endfunction()
kest_interface(nlohmann_json::nlohmann_json "${KEST_HOST_HEADERS}")
kest_interface(glm::glm "${KEST_HOST_HEADERS}")
kest_interface(CLI11::CLI11 "${KEST_HOST_HEADERS}")
kest_interface(PkgConfig::EPOXY)
kest_interface(OpenGL::GL)
kest_interface(OpenGL::EGL)
kest_interface(PkgConfig::BULLET "${KEST_WEB_PREFIX}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${KEST_WEB_PREFIX}/lib/libBulletSoftBody.a"
  "${KEST_WEB_PREFIX}/lib/libBulletDynamics.a" "${KEST_WEB_PREFIX}/lib/libBulletCollision.a"
  "${KEST_WEB_PREFIX}/lib/libLinearMath.a")

# Debian's stb is a compiled library; here its implementations are compiled from the same headers.
add_library(kest_stb STATIC "${CMAKE_SOURCE_DIR}/cmake/StbImplementation.c")
target_include_directories(kest_stb PUBLIC "${KEST_HOST_HEADERS}")
add_library(PkgConfig::STB ALIAS kest_stb)

# Link options every web executable shares: WebGL 2 only, a growing heap, the virtual file system.
add_library(kest_web_link INTERFACE)
# The game catches exceptions (file-system and JSON errors); Emscripten only throws them by default.
# The page uses WebAssembly's own exception handling: the JavaScript-based kind routes every call that
# may throw through a JavaScript trampoline, which made up much of the start-up's main-thread time.
# The unit suite keeps the JavaScript-based kind, the one scripts/web-deps builds GoogleTest with (the
# two kinds do not link together).
if(KEST_WEB_NODE)
  set(KEST_WEB_EXCEPTIONS -fexceptions)
else()
  set(KEST_WEB_EXCEPTIONS -fwasm-exceptions)
endif()
target_compile_options(kest_web_link INTERFACE ${KEST_WEB_EXCEPTIONS})
# Its clang 14 finds the coroutine types in std::experimental (runtime/core/Coroutine.h) and says so.
target_compile_options(kest_web_link INTERFACE -Wno-deprecated-experimental-coroutine)
# EM_ASM's JavaScript names its arguments $0, $1, ..., which -Wpedantic reports as identifiers (on
# kest_warnings, so that it comes after -Wpedantic).
target_compile_options(kest_warnings INTERFACE -Wno-dollar-in-identifier-extension)
target_link_options(kest_web_link INTERFACE ${KEST_WEB_EXCEPTIONS})
target_link_options(kest_web_link INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sFORCE_FILESYSTEM=1
  # SDL's audio and timers call these JavaScript helpers (named in a file: their '$' meets the shell).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-funcs.json")
if(NOT KEST_WEB_NODE)
  # Code that talks to the page (the browser's vibration, for one) is built for the page only: the
  # unit suite under node keeps the desktop's behaviour.
  target_compile_definitions(kest_web_link INTERFACE KEST_WEB_PAGE=1)
endif()
if(KEST_WEB_NODE)
  # The unit suite reads its fixtures and the assets from the source tree and writes temporary folders.
  target_link_options(kest_web_link INTERFACE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
endif()


# The game's page: kest-paint.html from web/shell.html, with the browser's IndexedDB file system for
# the data folder and kest-paint.data holding what the web game reads, at the paths the native build
# reads it from: the shared asset files (less the documentation and the games' own folders) and a
# subset of the UI font with the glyphs the games draw, both staged by scripts/web-data.py. scripts/build-web
# turns the link's output into the site (scripts/web-site.mjs).
set(KEST_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
# Debian's own interpreter: fontTools is a Debian package (another python3 on the PATH would miss it).
set(KEST_WEB_PYTHON "/usr/bin/python3" CACHE FILEPATH "Python with fontTools, for the web data's font subset")
function(kest_web_page target)
  set(stage "${CMAKE_BINARY_DIR}/web-data")
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  add_custom_command(OUTPUT "${stage}/stamp"
    COMMAND "${KEST_WEB_PYTHON}" "${CMAKE_SOURCE_DIR}/scripts/web-data.py" "${CMAKE_SOURCE_DIR}/assets"
      "${KEST_WEB_FONT}" "${stage}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stage}/stamp"
    DEPENDS ${assets} "${CMAKE_SOURCE_DIR}/scripts/web-data.py" "${KEST_WEB_FONT}"
    COMMENT "Staging the web game's data (assets and font subset)" VERBATIM)
  # Each game with an asset folder of its own (assets/games/NAME) gets a package of its own beside the
  # page, kest-paint-NAME.data with its loader kest-paint-NAME-data.js, which the page fetches only
  # for ?game=NAME: the default game's first visit never downloads another game's content.
  file(GLOB game_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/games/*")
  set(game_packages)
  foreach(dir ${game_dirs})
    if(NOT IS_DIRECTORY "${dir}")
      continue()
    endif()
    get_filename_component(game "${dir}" NAME)
    set(package "${CMAKE_BINARY_DIR}/kest-paint-${game}.data")
    add_custom_command(OUTPUT "${package}" "${CMAKE_BINARY_DIR}/kest-paint-${game}-data.js"
      COMMAND "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager" "kest-paint-${game}.data"
        "--preload" "${stage}/games/${game}@/assets/games/${game}" "--js-output=kest-paint-${game}-data.js"
      WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
      DEPENDS "${stage}/stamp"
      COMMENT "Packing the ${game} game's own data" VERBATIM)
    list(APPEND game_packages "${package}")
  endforeach()
  add_custom_target(${target}-data DEPENDS "${stage}/stamp" ${game_packages})
  add_dependencies(${target} ${target}-data)

  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  # SHELL: keeps each option with its value (CMake folds repeated options into one otherwise).
  target_link_options(${target} PRIVATE "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
    "SHELL:--preload-file ${stage}/assets@/assets" "SHELL:--preload-file ${stage}/ui-font.ttf@${KEST_WEB_FONT}"
    -lidbfs.js -sMINIFY_HTML=0 "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']" -sEXIT_RUNTIME=0)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html" "${stage}/stamp")
  # The page's own stylesheet and script sit beside it.
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${CMAKE_COMMAND} -E copy_if_different
    "${CMAKE_SOURCE_DIR}/web/kest-paint.css" "${CMAKE_SOURCE_DIR}/web/kest-paint-page.js" "${CMAKE_BINARY_DIR}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/kest-paint.css"
    "${CMAKE_SOURCE_DIR}/web/kest-paint-page.js")
endfunction()
