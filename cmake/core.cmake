# The installer's core: the package catalogue, the string class and the
# CONFIG.SYS document with its merge rules. It needs no window system.
add_library(vokcore STATIC
  catalogue/package.cpp
  config/string.cpp
  config/exceptio.cpp
  config/cfg.cpp
  config/config.cpp)
target_include_directories(vokcore PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_features(vokcore PUBLIC cxx_std_17)
target_link_libraries(vokcore PUBLIC platform_kernel)

# The built-in setup script, turned into program data at build time.
set(vok_script_source ${CMAKE_BINARY_DIR}/generated/setup_script.cpp)
add_custom_command(
  OUTPUT ${vok_script_source}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/resources/setup.scr
          -DOUTPUT=${vok_script_source} -DSYMBOL=kSetupScript
          -DHEADER=resources/setup_script.h -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/resources/setup.scr ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
  COMMENT "Embedding the setup script"
  VERBATIM)
add_library(vokscript STATIC ${vok_script_source})
target_include_directories(vokscript PUBLIC ${CMAKE_SOURCE_DIR})
