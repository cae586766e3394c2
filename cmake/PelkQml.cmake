# pelk_add_qml_library(<target> <uri> SOURCES ... QML_FILES ... RESOURCES ...)
#
# A static library with its QML module. QML files are served flat under
# qrc:/<uri with dots as slashes>/<file name> whatever folder they sit in, so a
# view is loaded as qrc:/PelkTask/Views/TodayView.qml.
#
# Consumers link <target>plugin (or the <target>All interface target): Qt's
# generated init object imports the static plugin, so no source file needs
# Q_IMPORT_QML_PLUGIN.
function(pelk_add_qml_library target uri)
  cmake_parse_arguments(ARG "" "" "SOURCES;QML_FILES;RESOURCES" ${ARGN})
  qt_add_library(${target} STATIC)
  foreach(qml_file ${ARG_QML_FILES})
    get_filename_component(qml_name ${qml_file} NAME)
    set_source_files_properties(${qml_file} PROPERTIES QT_RESOURCE_ALIAS ${qml_name})
    # A file that starts with "pragma Singleton" is registered as a singleton,
    # so no singleton needs its own line in a CMakeLists.txt.
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/${qml_file} qml_head LIMIT 400)
    if(qml_head MATCHES "pragma Singleton")
      set_source_files_properties(${qml_file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
  endforeach()
  foreach(res_file ${ARG_RESOURCES})
    get_filename_component(res_name ${res_file} NAME)
    set_source_files_properties(${res_file} PROPERTIES QT_RESOURCE_ALIAS ${res_name})
  endforeach()
  string(REPLACE "." "/" uri_path ${uri})
  qt_add_qml_module(${target}
    URI ${uri}
    VERSION 1.0
    RESOURCE_PREFIX /
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    SOURCES ${ARG_SOURCES}
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES}
    NO_LINT)
  # The generated type registrations include each QML type's header by its
  # bare file name.
  set(header_dirs)
  foreach(source ${ARG_SOURCES})
    if(source MATCHES "\\.h$")
      get_filename_component(header_dir ${source} DIRECTORY)
      list(APPEND header_dirs ${header_dir})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES header_dirs)
  target_include_directories(${target} PRIVATE ${header_dirs})
  add_library(${target}All INTERFACE)
  target_link_libraries(${target}All INTERFACE ${target} ${target}plugin)
endfunction()
