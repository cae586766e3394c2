# Settings that change how fast the tree builds, never what it builds.

# mold links the many test executables several times faster than GNU ld.
find_program(PELK_MOLD_LINKER mold)
if(PELK_MOLD_LINKER)
  add_link_options(-fuse-ld=mold)
endif()

# Precompiled headers: every file of the tree parses Qt's containers and
# simdjson (pulled in by the JSON layer), which is most of a cold build's time.
# Off by default because ccache, which makes warm builds fast, cannot cache
# files compiled against a precompiled header without relaxing its checks; the
# CI build, always cold, turns it on.
option(PELK_PRECOMPILED_HEADERS "Precompile the common standard, Qt and simdjson headers" OFF)
set(PELK_COMMON_HEADERS
  <algorithm> <cmath> <functional> <memory> <optional> <string> <string_view> <utility> <vector>
  <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QString> <QStringList> <QUuid> <QVariant>
  <simdjson.h>)
# <QtTest>, which most tests include, pulls in every QtCore header: half of
# what a test's own file parsed before it was precompiled.
set(PELK_TEST_HEADERS <QSignalSpy> <QTemporaryDir> <QTest> <QtTest>)

# A one-off optimised build (CI) needs no debug info, and writing it is a good
# part of compile and link time. The sanitizer run keeps line tables for
# readable reports.
option(PELK_DEBUG_INFO "Keep debug info in RelWithDebInfo builds" ON)
if(NOT PELK_DEBUG_INFO)
  string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
endif()
# The optimisation level of RelWithDebInfo builds. CI, which only runs the
# tests, builds at 1: a fifth less compile time, and the sanitizer run
# builds at 0 beside it; the app people run keeps 2.
set(PELK_OPTIMIZATION "" CACHE STRING "Optimisation level for RelWithDebInfo builds (empty: CMake's -O2)")
if(PELK_OPTIMIZATION MATCHES "^[0-3sg]$")
  string(REGEX REPLACE "(^| )-O[0-3sg]?( |$)" " -O${PELK_OPTIMIZATION} " CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
elseif(PELK_OPTIMIZATION)
  message(FATAL_ERROR "PELK_OPTIMIZATION must be one of 0 1 2 3 s g, not ${PELK_OPTIMIZATION}")
endif()

# The tests' own code is little of what they run (the libraries do the
# work), yet their 180 files are two fifths of a cold build: CI compiles
# them, and the helpers and precompiled headers they share, without
# optimisation, in a fifth less time. Empty: as the rest of the tree.
set(PELK_TEST_OPTIMIZATION "" CACHE STRING "Optimisation level of the tests' own code (empty: as the rest)")
if(PELK_TEST_OPTIMIZATION AND NOT PELK_TEST_OPTIMIZATION MATCHES "^[0-3sg]$")
  message(FATAL_ERROR "PELK_TEST_OPTIMIZATION must be one of 0 1 2 3 s g, not ${PELK_TEST_OPTIMIZATION}")
endif()

# Every target defined in `dir` and the directories below it.
function(pelk_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    pelk_targets_below(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Unity builds: a library's files compiled a dozen to a translation unit, so
# the Qt and standard headers and their templates are parsed and instantiated
# once per batch instead of once per file. Off by default: a change to one
# file then recompiles its whole batch, and ccache keeps warm builds fast
# anyway; the CI build, always cold, turns it on. Test and tool executables
# are one file each and gain nothing. The libraries the CLI links stay one
# object per file: it takes from them only the objects it needs, and a batch
# would bring along its neighbours' Qt GUI and D-Bus dependencies.
option(PELK_UNITY_BUILD "Compile the app's and the kit's UI libraries in batches" OFF)
set(PELK_UNITY_BATCH_SIZE 12 CACHE STRING "Files per translation unit of a unity build")
set(PELK_UNITY_KEEP_SEPARATE PelkFocusCore PelkKit PelkTaskCLI PelkSessionBusDBus PelkSessionBusLoaded)
function(pelk_apply_unity_build dir)
  if(NOT PELK_UNITY_BUILD)
    return()
  endif()
  pelk_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(source_dir ${target} SOURCE_DIR)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY)$" AND source_dir MATCHES "^${CMAKE_SOURCE_DIR}/src/"
       AND NOT target IN_LIST PELK_UNITY_KEEP_SEPARATE)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PELK_UNITY_BATCH_SIZE})
    endif()
  endforeach()
endfunction()

# Gives every C++ target below `dir` the common headers: the libraries each
# their own, and the many one-file executables (tests, probes, benchmarks) the
# one of the library they are built on, so the header set is compiled a
# handful of times instead of once per test.
function(pelk_apply_precompiled_headers dir)
  if(NOT PELK_PRECOMPILED_HEADERS)
    return()
  endif()
  pelk_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    if(disabled)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    set(shared "")
    if(type STREQUAL "EXECUTABLE" AND NOT target MATCHES "^(PelkTask|pelktask)$")
      get_target_property(links ${target} LINK_LIBRARIES)
      if("PelkTestSupportUI" IN_LIST links)
        set(shared PelkTestSupportUI)
      elseif("PelkTestSupport" IN_LIST links)
        set(shared PelkTestSupport)
      endif()
    endif()
    list(LENGTH sources count)
    if(shared)
      target_precompile_headers(${target} REUSE_FROM ${shared})
      # AUTOMOC's mocs_compilation.cpp of a one-file executable is empty (its
      # moc output is included by the source itself), yet loading the shared
      # header set costs it about ten CPU seconds: as much as the test itself.
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        get_target_property(bindir ${target} BINARY_DIR)
        set_source_files_properties(${bindir}/${target}_autogen/mocs_compilation.cpp
          TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    elseif(target MATCHES "^PelkTestSupport(UI)?$")
      target_precompile_headers(${target} PRIVATE ${PELK_COMMON_HEADERS} ${PELK_TEST_HEADERS})
    elseif(count GREATER 2)
      target_precompile_headers(${target} PRIVATE ${PELK_COMMON_HEADERS})
    endif()
  endforeach()
endfunction()

# moc reads every header a file includes, and AUTOMOC hands it the
# compiler's implicit include folders, so it read the whole C++20 standard
# library under every Qt header: four fifths of its time, two to five CPU
# seconds a file, for some 300 files. Nothing moc looks for lives there, and
# its output is the same without them. The wrapper passes moc everything but
# those folders.
function(pelk_apply_quick_moc dir)
  if(NOT TARGET Qt6::moc OR NOT CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    return()
  endif()
  set(cases "")
  foreach(implicit ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    string(APPEND cases " -I${implicit}")
  endforeach()
  string(STRIP "${cases}" cases)
  string(REPLACE " " "|" cases "${cases}")
  set(wrapper ${CMAKE_BINARY_DIR}/pelk-moc)
  file(GENERATE OUTPUT ${wrapper}
    CONTENT "#!/bin/sh\n# moc without the compiler's implicit include folders (see cmake/PelkBuildSpeed.cmake).\nfor a do\n  shift\n  case $a in\n    ${cases}) continue ;;\n  esac\n  set -- \"$@\" \"$a\"\ndone\nexec '$<TARGET_FILE:Qt6::moc>' \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  pelk_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
