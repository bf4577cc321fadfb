# What morvel-tool's library needs in the browser build, where Debian's emscripten has no ports:
# zlib and libpng compiled by emcc from Debian's own sources (scripts/web.sh fetches them with
# apt-get source, the versions the native build links), and CLI11 and nlohmann/json header-only
# from the system's headers, each through a folder that holds only it.
enable_language(C)
set(MORVEL_ZLIB_SOURCE "" CACHE PATH "Debian's zlib source folder (scripts/web.sh fetches it)")
set(MORVEL_LIBPNG_SOURCE "" CACHE PATH "Debian's libpng source folder (scripts/web.sh fetches it)")
if(NOT EXISTS "${MORVEL_ZLIB_SOURCE}/deflate.c" OR NOT EXISTS "${MORVEL_LIBPNG_SOURCE}/png.c")
  message(FATAL_ERROR "zlib or libpng sources not found (MORVEL_ZLIB_SOURCE, MORVEL_LIBPNG_SOURCE): "
                      "scripts/web.sh fetches them with apt-get source")
endif()

set(zlib_files adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c inftrees.c
  trees.c uncompr.c zutil.c)
list(TRANSFORM zlib_files PREPEND ${MORVEL_ZLIB_SOURCE}/)
add_library(morvel_web_zlib STATIC ${zlib_files})
target_include_directories(morvel_web_zlib SYSTEM PUBLIC ${MORVEL_ZLIB_SOURCE})
target_compile_options(morvel_web_zlib PRIVATE -w -O2 -flto)

# libpng's build options: its own prebuilt header (the defaults of Debian's build) without the
# parts the tool never calls, which only make the page's module larger: the ancillary chunks
# but tRNS (read, they are skipped as unknown; the tool writes none), text, gamma and colour
# space handling (the tool asks for no gamma transform), the progressive and simplified APIs,
# stdio, and the user transforms.
set(libpng_left_out bKGD cHRM eXIf gAMA hIST iCCP iTXt oFFs pCAL pHYs sCAL sPLT sRGB tEXt
  tIME zTXt TEXT COMPRESSED_TEXT PROGRESSIVE_READ SIMPLIFIED_READ SIMPLIFIED_READ_AFIRST
  SIMPLIFIED_READ_BGR SIMPLIFIED_WRITE SIMPLIFIED_WRITE_AFIRST SIMPLIFIED_WRITE_BGR
  SIMPLIFIED_WRITE_STDIO BACKGROUND ALPHA_MODE RGB_TO_GRAY QUANTIZE GAMMA COLORSPACE
  CONVERT_tIME TIME_RFC1123 STDIO CONSOLE_IO INCH_CONVERSIONS MNG_FEATURES WEIGHTED_FILTER
  USER_TRANSFORM USER_TRANSFORM_INFO USER_TRANSFORM_PTR FORMAT_AFIRST FORMAT_BGR COMPOSITE_NODIV
  CUSTOMIZE_ZTXT_COMPRESSION)
file(READ ${MORVEL_LIBPNG_SOURCE}/scripts/pnglibconf.h.prebuilt libpng_config)
foreach(option IN LISTS libpng_left_out)
  string(REGEX REPLACE "\n#define PNG_((READ|WRITE)_)?${option}_SUPPORTED\n" "\n" libpng_config
    "${libpng_config}")
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/libpng-config)
file(WRITE ${CMAKE_BINARY_DIR}/libpng-config/pnglibconf.h.new "${libpng_config}")
configure_file(${CMAKE_BINARY_DIR}/libpng-config/pnglibconf.h.new
  ${CMAKE_BINARY_DIR}/libpng-config/pnglibconf.h COPYONLY)
set(libpng_files png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c
  pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
list(TRANSFORM libpng_files PREPEND ${MORVEL_LIBPNG_SOURCE}/)
add_library(morvel_web_libpng STATIC ${libpng_files})
target_include_directories(morvel_web_libpng SYSTEM PUBLIC ${MORVEL_LIBPNG_SOURCE}
  ${CMAKE_BINARY_DIR}/libpng-config)
target_compile_options(morvel_web_libpng PRIVATE -w -O2 -flto)
target_link_libraries(morvel_web_libpng PUBLIC morvel_web_zlib)
add_library(PNG::PNG ALIAS morvel_web_libpng)

# Header-only libraries, each from a folder that holds only it.
foreach(header IN ITEMS CLI nlohmann)
  if(NOT EXISTS /usr/include/${header})
    message(FATAL_ERROR "/usr/include/${header} not found: install Debian's libcli11-dev and "
                        "nlohmann-json3-dev")
  endif()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${header}-only)
  file(CREATE_LINK /usr/include/${header} ${CMAKE_BINARY_DIR}/${header}-only/${header} SYMBOLIC)
endforeach()
add_library(morvel_web_cli11 INTERFACE)
target_include_directories(morvel_web_cli11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/CLI-only)
add_library(CLI11::CLI11 ALIAS morvel_web_cli11)
add_library(morvel_web_json INTERFACE)
target_include_directories(morvel_web_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/nlohmann-only)
add_library(nlohmann_json::nlohmann_json ALIAS morvel_web_json)
# No threads in the page: the tool's workers are the calling thread alone.
add_library(morvel_web_no_threads INTERFACE)
add_library(Threads::Threads ALIAS morvel_web_no_threads)
