# The installer program: its dialogs, the percentage bar, the resources and
# the entry point.
#
#   vokui         every module of the program but the entry point, with the
#                 resources (an object library, so that the static resource
#                 registrars are always linked in)
#   vokinst       the program itself, in bin/ beside unzip.exe
#   vokinst_main  the entry point built as VokInstMain(), for tests that run
#                 the whole program in their own process
if(NOT TARGET vokcore OR NOT TARGET vokscript OR NOT TARGET platform)
  return()
endif()

file(GLOB vokui_sources CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/installation/*.cpp
     ${CMAKE_SOURCE_DIR}/ui/*.cpp
     ${CMAKE_SOURCE_DIR}/resources/*.cpp)
list(REMOVE_ITEM vokui_sources ${CMAKE_SOURCE_DIR}/ui/vokinst.cpp)

add_library(vokui OBJECT ${vokui_sources})
target_include_directories(vokui PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vokui PUBLIC vokcore vokscript platform)

add_executable(vokinst ${CMAKE_SOURCE_DIR}/ui/vokinst.cpp)
target_link_libraries(vokinst PRIVATE vokui)
if(TARGET unzip_exe)
  add_dependencies(vokinst unzip_exe)
endif()
install(TARGETS vokinst RUNTIME DESTINATION bin)

add_library(vokinst_main OBJECT ${CMAKE_SOURCE_DIR}/ui/vokinst.cpp)
target_compile_definitions(vokinst_main PRIVATE main=VokInstMain)
target_link_libraries(vokinst_main PUBLIC vokui)
