# cmake -DSOURCE_DIR=<project> -DOUTPUT=<header> -P DemoGeneratorStamp.cmake
#
# Writes a header defining QB_DEMO_GENERATOR_STAMP, a digest of every source
# that shapes a demo database: the service (generator, schema, storage) and
# the support library below it.  Any change there changes the stamp, so the
# cached demo databases of the tests are made again.  The header is rewritten
# only when the stamp changes, so an unchanged one rebuilds nothing.
file(GLOB_RECURSE sources LIST_DIRECTORIES false
     ${SOURCE_DIR}/service/*.cpp ${SOURCE_DIR}/service/*.h
     ${SOURCE_DIR}/src/support/*.cpp ${SOURCE_DIR}/src/support/*.h)
list(SORT sources)
set(listing "")
foreach(source IN LISTS sources)
    file(SHA256 ${source} digest)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    string(APPEND listing "${name} ${digest}\n")
endforeach()
string(SHA256 stamp "${listing}")
string(SUBSTRING ${stamp} 0 16 stamp)
file(CONFIGURE OUTPUT ${OUTPUT}
     CONTENT "#pragma once\n#define QB_DEMO_GENERATOR_STAMP \"${stamp}\"\n" @ONLY)
