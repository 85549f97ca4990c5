# tallomir_library(NAME LIBS ... PARTS ...): a static library of every .cpp in
# the calling folder and in the platform subfolders PARTS names, the folder's
# headers visible to the libraries that link it.
function(tallomir_library name)
    cmake_parse_arguments(L "" "" "LIBS;EXCLUDE;PARTS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(part ${L_PARTS})
        file(GLOB part_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/*.cpp)
        list(APPEND sources ${part_sources})
    endforeach()
    foreach(ex ${L_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()
