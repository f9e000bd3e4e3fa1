set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

set(VELDRA_BIN_DIR "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${VELDRA_BIN_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${VELDRA_BIN_DIR}")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

add_compile_definitions(QT_NO_KEYWORDS)
add_compile_options(
    -Wall -Wextra -Werror
    -fPIC
    -ffp-contract=off # drafts must hold the same numbers on every processor
    -fno-semantic-interposition
    -gline-tables-only -gdwarf-4
    "-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.")
add_link_options(-fuse-ld=mold -Wl,--as-needed)
# A library calls its own functions directly instead of through the dynamic linker, which otherwise looks up most of
# their names again in every process that loads it. Data (singletons, type information) is still shared. A signal's
# address, which Qt compares to connect and disconnect, stays one, as each is defined in one library; only the copies
# of an inline function may now differ between libraries, so none is compared by its address across them.
foreach(kind IN ITEMS SHARED MODULE)
    string(APPEND CMAKE_${kind}_LINKER_FLAGS " -Wl,-Bsymbolic-functions")
endforeach()

set(VELDRA_SANITIZERS "" CACHE STRING "Comma-separated sanitizers to build with")
if(VELDRA_SANITIZERS)
    add_compile_options(-fsanitize=${VELDRA_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELDRA_SANITIZERS})
else()
    add_link_options(-Wl,-z,defs)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        "${PROJECT_SOURCE_DIR}/cmake/cached-compile" "${CCACHE_PROGRAM}" "${PROJECT_SOURCE_DIR}")
    # Two places where an absolute path would reach a command line that ccache cannot make relative.
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
    set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
endif()
