# The fuzz targets: the one list of them, and what each links.  Target <name>
# is fuzz/<name>_fuzz.cpp with its seed corpus fuzz/corpus/<name>, the inputs
# that once failed in fuzz/regressions/<name> and, if there is one, the
# dictionary fuzz/dict/<name>.dict.  Used by fuzz/CMakeLists.txt (the
# libFuzzer build, whose list scripts/fuzz.sh reads) and by tests/hardening
# (the replay of corpus and regressions in the normal build).
set(QB_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QB_FUZZ_TARGETS response iso8601 inifilter methodcall workbook)
set(QB_FUZZ_LIBS_response qb_xmlrpc)
set(QB_FUZZ_LIBS_iso8601 qb_xmlrpc)
set(QB_FUZZ_LIBS_inifilter qb_model)
set(QB_FUZZ_LIBS_methodcall qb_service qb_test_service)
# The container check of the workbook tests reads the file back.
set(QB_FUZZ_LIBS_workbook qb_xls qb_test_xls)

# qb_fuzz_executable(<exe> <target> [extra sources...])
function(qb_fuzz_executable exe target)
    if(NOT DEFINED QB_FUZZ_LIBS_${target})
        message(FATAL_ERROR "unknown fuzz target ${target}")
    endif()
    add_executable(${exe} ${QB_FUZZ_DIR}/${target}_fuzz.cpp ${ARGN})
    target_include_directories(${exe} PRIVATE ${QB_FUZZ_DIR})
    target_link_libraries(${exe} PRIVATE ${QB_FUZZ_LIBS_${target}})
endfunction()
