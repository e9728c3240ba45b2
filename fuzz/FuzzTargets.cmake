# The fuzz targets and what each links.  Used by fuzz/CMakeLists.txt (clang,
# libFuzzer) and by tests/hardening (the replay of corpus and regressions).
set(QB_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QB_FUZZ_TARGETS response iso8601 inifilter methodcall workbook)

# qb_fuzz_executable(<exe> <target> [extra sources...])
function(qb_fuzz_executable exe target)
    add_executable(${exe} ${QB_FUZZ_DIR}/${target}_fuzz.cpp ${ARGN})
    target_include_directories(${exe} PRIVATE ${QB_FUZZ_DIR})
    if(target STREQUAL "response" OR target STREQUAL "iso8601")
        target_link_libraries(${exe} PRIVATE qb_xmlrpc)
    elseif(target STREQUAL "inifilter")
        target_link_libraries(${exe} PRIVATE qb_filter)
    elseif(target STREQUAL "methodcall")
        target_link_libraries(${exe} PRIVATE qb_service qb_test_service)
    elseif(target STREQUAL "workbook")
        # The container check of the workbook tests reads the file back.
        target_link_libraries(${exe} PRIVATE qb_xls qb_test_xls)
    else()
        message(FATAL_ERROR "unknown fuzz target ${target}")
    endif()
endfunction()
