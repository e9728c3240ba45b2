# Standalone Asio, header-only (Debian libasio-dev): the service's network
# layer.  Included by the project and by the fuzz build.
find_path(ASIO_INCLUDE_DIR asio.hpp)
if(NOT ASIO_INCLUDE_DIR)
    message(FATAL_ERROR "Asio headers not found: install the Debian package libasio-dev")
endif()
add_library(qb_asio INTERFACE)
target_include_directories(qb_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(qb_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
