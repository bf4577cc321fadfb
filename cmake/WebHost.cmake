# The browser build's programs from a native build: psf2c writes the font arrays and
# morvel-demo the demo data set while the site is built (scripts/web.sh builds them first).
# {fmt} is header-only here, from the system's own headers, so that nothing else of the host's
# include folder reaches the compiler.
set(MORVEL_HOST_TOOLS "" CACHE PATH "Native build folder holding psf2c and morvel-demo")
foreach(tool IN ITEMS psf2c morvel-demo)
  if(NOT EXISTS "${MORVEL_HOST_TOOLS}/${tool}")
    message(FATAL_ERROR "${MORVEL_HOST_TOOLS}/${tool} not found: set MORVEL_HOST_TOOLS to a native "
                        "build that has it (scripts/web.sh does)")
  endif()
endforeach()
set(MORVEL_PSF2C ${MORVEL_HOST_TOOLS}/psf2c)
set(MORVEL_DEMO_PROGRAM ${MORVEL_HOST_TOOLS}/morvel-demo)

set(MORVEL_FMT_HEADERS "/usr/include/fmt" CACHE PATH "The {fmt} headers, used header-only")
if(NOT EXISTS "${MORVEL_FMT_HEADERS}/format.h")
  message(FATAL_ERROR "{fmt} headers not found in ${MORVEL_FMT_HEADERS}: install Debian's libfmt-dev")
endif()
# A folder holding only fmt/, so that the include path brings in nothing but {fmt}.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fmt-only)
file(CREATE_LINK ${MORVEL_FMT_HEADERS} ${CMAKE_BINARY_DIR}/fmt-only/fmt SYMBOLIC)
add_library(morvel_fmt_header_only INTERFACE)
target_include_directories(morvel_fmt_header_only SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/fmt-only)
# A fixed thousands separator: {fmt} then never reaches for std::locale, whose facets would
# otherwise more than double the module (no message of the page formats by locale).
target_compile_definitions(morvel_fmt_header_only INTERFACE FMT_HEADER_ONLY=1
  "FMT_STATIC_THOUSANDS_SEPARATOR=','" FMT_USE_LONG_DOUBLE=0 FMT_USE_INT128=0)
add_library(fmt::fmt ALIAS morvel_fmt_header_only)

# Debian's emscripten finds its node modules (acorn) only with NODE_PATH set; every compile
# and link gets it, so that a plain "cmake --build build-web" works too.
set(MORVEL_NODE_PATH "/usr/share/nodejs" CACHE PATH "NODE_PATH for emscripten's tools")
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=${MORVEL_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${MORVEL_NODE_PATH})
