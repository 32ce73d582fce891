# The web build's libraries: the ones scripts/install-web-deps.sh built for WebAssembly from
# Debian's source packages, in the prefix it prints (KAVAROO_WEB_PREFIX). They stand in for the
# desktop's Debian packages under the same target names, so the layers link as they do there.
set(KAVAROO_WEB_PREFIX "" CACHE PATH "The prefix of the WebAssembly libraries (scripts/install-web-deps.sh prints it)")
if(NOT KAVAROO_WEB_PREFIX OR NOT EXISTS "${KAVAROO_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "KAVAROO_WEB_PREFIX='${KAVAROO_WEB_PREFIX}' holds no WebAssembly libraries: "
                      "run scripts/web-build.sh, or pass the prefix that scripts/install-web-deps.sh prints")
endif()

# The engine reports bad input by exceptions (AssetError and friends) that callers catch:
# emscripten ignores catch blocks unless told otherwise.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page is built twice (scripts/web-build.sh): once for every browser with WebAssembly, and
# once with the 128-bit vector instructions (SIMD128) that the software renderer's four-pixel
# kernels use (engine/render/src/software/pixels4.h) and the compiler vectorizes loops with.
# The page loads the second where the browser validates a module using them. The libraries of
# the prefix stay without: one prefix serves both builds.
option(KAVAROO_WEB_SIMD "Build for browsers with WebAssembly SIMD128" OFF)
if(KAVAROO_WEB_SIMD)
  add_compile_options(-msimd128)
  add_link_options(-msimd128)
endif()

# Its headers are everyone's, as the system's are on the desktop (tests include zlib.h).
include_directories(SYSTEM ${KAVAROO_WEB_PREFIX}/include)

# One imported library of the prefix: its archive, the prefix's headers and what it links.
function(kavaroo_web_library target archive)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${KAVAROO_WEB_PREFIX}/include;${KAVAROO_WEB_PREFIX}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${KAVAROO_WEB_PREFIX}/lib/${archive};${ARGN}")
endfunction()

kavaroo_web_library(ZLIB::ZLIB libz.a)
kavaroo_web_library(PkgConfig::PNG libpng16.a ZLIB::ZLIB)
kavaroo_web_library(PkgConfig::PUGIXML libpugixml.a)
kavaroo_web_library(PkgConfig::ZSTD libzstd.a)
kavaroo_web_library(PkgConfig::DEFLATE libdeflate.a)
kavaroo_web_library(kavaroo_web_freetype libfreetype.a ZLIB::ZLIB)
kavaroo_web_library(SDL2::SDL2 libSDL2.a)
kavaroo_web_library(kavaroo_web_tiff libtiff.a ZLIB::ZLIB)
kavaroo_web_library(PkgConfig::SDL2_IMAGE libSDL2_image.a PkgConfig::PNG kavaroo_web_tiff SDL2::SDL2)
kavaroo_web_library(kavaroo_web_harfbuzz libharfbuzz.a kavaroo_web_freetype)
kavaroo_web_library(PkgConfig::SDL2_TTF libSDL2_ttf.a kavaroo_web_harfbuzz kavaroo_web_freetype SDL2::SDL2)
kavaroo_web_library(PkgConfig::SDL2_MIXER libSDL2_mixer.a SDL2::SDL2)

# The Java bridge's types come from the host JDK's jni.h (plain typedefs, the same for wasm32);
# the toolchain looks only inside its own sysroot, so the folders are found here.
file(GLOB KAVAROO_WEB_JNI_HEADERS /usr/lib/jvm/*/include/jni.h)
if(KAVAROO_WEB_JNI_HEADERS AND NOT KAVAROO_JNI_INCLUDE_DIR)
  list(GET KAVAROO_WEB_JNI_HEADERS 0 jni_header)
  get_filename_component(jni_dir "${jni_header}" DIRECTORY)
  set(KAVAROO_JNI_INCLUDE_DIR "${jni_dir}" CACHE PATH "" FORCE)
  set(KAVAROO_JNI_MD_INCLUDE_DIR "${jni_dir}/linux" CACHE PATH "" FORCE)
endif()

# nlohmann's JSON is headers alone, the same for wasm32: Debian's copy (nlohmann-json3-dev), seen
# through a folder of its own, as the host's include folder also holds the host's C library.
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
set(KAVAROO_WEB_NLOHMANN_DIR ${CMAKE_BINARY_DIR}/nlohmann-json)
file(MAKE_DIRECTORY ${KAVAROO_WEB_NLOHMANN_DIR})
file(CREATE_LINK /usr/include/nlohmann ${KAVAROO_WEB_NLOHMANN_DIR}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${KAVAROO_WEB_NLOHMANN_DIR})

# No threads: a page with threads needs the cross-origin isolation headers that most static hosts
# do not send, and then runs no frame at all. The engine does its background work inline instead
# (engine/core/include/engine/worker_threads.h); the Threads::Threads the layers link is empty.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_compile_definitions(KAVAROO_NO_THREADS=1)

# The tests: GoogleTest from Debian's sources (googletest), built here for WebAssembly.
if(KAVAROO_BUILD_TESTS)
  set(KAVAROO_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian package googletest)")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${KAVAROO_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)  # GTest::gtest_main...
endif()

# Programs run under node (the tests, the headless program) read and write the real folders
# through node's file system, so the test data and the assets need no packing; the files are
# found at the same absolute paths as natively.
set(KAVAROO_WEB_NODE_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
                                  -sTOTAL_STACK=5242880 -sEXIT_RUNTIME=1)
