# Every header is included from the source root ("core/profilestream.h"), so
# each include line shows the layer it leans on. The build keeps the layers
# apart all the same: a layer's headers are reached through a folder of the
# build that holds that layer alone, and a target gets such a folder only for
# the layers it links.
function(korvel_layer_headers target)
  file(RELATIVE_PATH _layer ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_root ${CMAKE_BINARY_DIR}/layers/${_layer})
  file(MAKE_DIRECTORY ${_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_layer} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${_root})
endfunction()
