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
# part of compile and link time. Debug builds (the sanitizer run) keep theirs
# for readable reports.
option(PELK_DEBUG_INFO "Keep debug info in RelWithDebInfo builds" ON)
if(NOT PELK_DEBUG_INFO)
  string(REGEX REPLACE "(^| )-g[0-9]*( |$)" " " CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
endif()

# Gives every C++ target below `dir` the common headers: the libraries each
# their own, and the many one-file executables (tests, probes, benchmarks) the
# one of the library they are built on, so the header set is compiled a
# handful of times instead of once per test.
function(pelk_apply_precompiled_headers dir)
  if(NOT PELK_PRECOMPILED_HEADERS)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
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
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    pelk_apply_precompiled_headers(${subdir})
  endforeach()
endfunction()
