# Instrumented builds, one switch for all (the presets asan, tsan and fuzz
# set it):
#   QB_SANITIZE=OFF         none
#   QB_SANITIZE=address     AddressSanitizer (leak checking included) and
#                           UndefinedBehaviorSanitizer; ON means the same
#   QB_SANITIZE=thread      ThreadSanitizer
#   QB_SANITIZE=fuzzer      libFuzzer's coverage hooks with ASan and UBSan
#                           (clang only); the fuzz targets of fuzz/ are built
set(QB_SANITIZE OFF CACHE STRING "Sanitizers: OFF, address (or ON), thread or fuzzer")
set_property(CACHE QB_SANITIZE PROPERTY STRINGS OFF ON address thread fuzzer)

if(QB_SANITIZE STREQUAL "address" OR QB_SANITIZE STREQUAL "ON")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(QB_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(QB_SANITIZE STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QB_SANITIZE=fuzzer needs clang (libFuzzer): use the preset fuzz")
    endif()
    # Every library gets the coverage hooks; only the fuzz targets link
    # libFuzzer's main (-fsanitize=fuzzer, in fuzz/).
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -gline-tables-only)
    add_link_options(-fsanitize=address,undefined)
elseif(QB_SANITIZE)
    message(FATAL_ERROR "QB_SANITIZE=${QB_SANITIZE}: expected OFF, address, thread or fuzzer")
endif()
