# The few shapes of target that the project is made of.

# What a layer's sources may use without naming it, besides the standard library: the platform QtCore, the cloud
# QtNetwork too, the engine QtGui and JSON too, the application QtWidgets too. A file that uses more names it, so a
# widget in the engine or a picture in the cloud is seen in its includes.
set(veldra_platform_libraries Qt6::Core)
set(veldra_platform_headers <QtCore>)
set(veldra_cloud_libraries ${veldra_platform_libraries} Qt6::Network)
set(veldra_cloud_headers ${veldra_platform_headers} <QtNetwork>)
set(veldra_engine_libraries ${veldra_cloud_libraries} Qt6::Gui nlohmann_json::nlohmann_json)
set(veldra_engine_headers ${veldra_cloud_headers} <QtGui> <nlohmann/json.hpp>)
set(veldra_app_libraries ${veldra_engine_libraries} Qt6::Widgets)
set(veldra_app_headers ${veldra_engine_headers} <QtWidgets>)

# veldra_add_precompiled_header(<name> <layer> <header>...): a target whose header others reuse, holding what the
# layer (platform, cloud, engine or app) may use and the headers named.
function(veldra_add_precompiled_header name layer)
    file(CONFIGURE OUTPUT "${name}.cpp" CONTENT "// A target needs one source.\n")
    add_library(${name} OBJECT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE ${veldra_${layer}_libraries})
    set(headers
        <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <deque> <filesystem>
        <functional> <list> <map> <memory> <mutex> <numbers> <numeric> <optional> <ranges> <set> <span> <string>
        <string_view> <thread> <unordered_map> <unordered_set> <variant> <vector> ${veldra_${layer}_headers}
        ${ARGN})
    target_precompile_headers(${name} PRIVATE ${headers})
    file(CONFIGURE OUTPUT "CMakeFiles/${name}.dir/cmake_pch.hxx.pch.sum"
        CONTENT "${headers} ${Qt6_VERSION} ${nlohmann_json_VERSION} ${GTest_VERSION}\n")
endfunction()

foreach(layer IN ITEMS platform cloud engine app)
    veldra_add_precompiled_header(${layer}_headers ${layer})
endforeach()

# veldra_glob_sources(<variable>): every source and header in the current folder and below.
function(veldra_glob_sources variable)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# veldra_moc_new_files(<target>): CMake runs moc again when a file changes, but not when a glob finds a new one.
function(veldra_moc_new_files target)
    get_target_property(sources ${target} SOURCES)
    string(MD5 hash "${sources}")
    if(NOT hash STREQUAL "${${target}_SOURCES_HASH}")
        set(${target}_SOURCES_HASH ${hash} CACHE INTERNAL "")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    endif()
endfunction()

# veldra_add_library(<name> LAYER <layer> FOLDERS <folder>... LINK <library>...)
# A shared library made of one object library per folder, compiled with the layer's precompiled header. Its folder is
# the root of its include paths, and LINK is all that its folders and its users may include besides. FOLDERS go from
# the lowest to the highest, and a folder includes only those before it: `tools/lint.py --layers` checks that, and
# tools/upward-includes.txt holds the exceptions with their reasons.
function(veldra_add_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LAYER" "FOLDERS;LINK")
    add_library(${name}_usage INTERFACE)
    target_include_directories(${name}_usage INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name}_usage INTERFACE ${arg_LINK})

    add_library(${name} SHARED)
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(${name} PUBLIC ${name}_usage)

    set(VELDRA_LIBRARY ${name})
    set(VELDRA_HEADERS ${arg_LAYER}_headers)
    foreach(folder IN LISTS arg_FOLDERS)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# veldra_add_folder(<name> [<library>...]): the current folder as an object library of the enclosing
# shared library. The libraries named are private to it.
function(veldra_add_folder name)
    veldra_glob_sources(sources)
    add_library(${name} OBJECT ${sources})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    veldra_moc_new_files(${name})
    target_link_libraries(${name} PRIVATE ${VELDRA_LIBRARY}_usage ${ARGN})
    target_precompile_headers(${name} REUSE_FROM ${VELDRA_HEADERS})
    target_link_libraries(${VELDRA_LIBRARY} PRIVATE ${name})
endfunction()

# veldra_embed_resources(<target> <folder>): each file below the folder becomes ":/<its relative path>".
function(veldra_embed_resources target folder)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${folder}/*")
    if(files)
        qt_add_resources(${target} ${target}_files PREFIX / BASE "${folder}" FILES ${files})
    endif()
endfunction()
