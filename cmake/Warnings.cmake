# The compile options every target of ours is built with. korvel_apply_warnings
# (called once at the end of the top-level list) links korvel_warnings into
# each library and executable defined below the source tree, so a target added
# later gets them without anyone remembering to.
add_library(korvel_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(korvel_warnings INTERFACE -Wall -Wextra -Wshadow)
endif()
# No implicit conversions between char strings and QString or QUrl: each one
# names its encoding (QStringLiteral, QLatin1String, QString::fromUtf8).
target_compile_definitions(korvel_warnings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
option(KORVEL_WERROR "Treat compiler warnings as errors" OFF)
if(KORVEL_WERROR AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(korvel_warnings INTERFACE -Werror)
endif()

function(korvel_apply_warnings dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_link_libraries(${_target} PRIVATE korvel_warnings)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    korvel_apply_warnings(${_subdir})
  endforeach()
endfunction()
