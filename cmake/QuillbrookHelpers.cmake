# Every subsystem folder is one static library made of the sources it holds;
# adding a file needs no edit here.  A folder with no sources yet becomes an
# interface library so that dependants still configure.
#
#   qb_library(<name> DIRS <folder>... [PUBLIC_DEPS <target>...] [MOC] [PROGRAM <program>])
#
# MOC: classes of the library use Qt's meta-object system (Q_OBJECT), so the
# meta-object compiler runs over it; other libraries are spared the scan.
# Resource files (.qrc) in the folders are compiled in.
# PROGRAM: the first folder's main.cpp is left out of the library and becomes
# <program>, linked with the library, so that tests can link everything else.
function(qb_library name)
    cmake_parse_arguments(ARG "MOC" "PROGRAM" "DIRS;PUBLIC_DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS
             ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    set(main)
    if(ARG_PROGRAM)
        list(GET ARG_DIRS 0 home)
        set(main ${home}/main.cpp)
        list(REMOVE_ITEM sources ${main})
    endif()
    set(has_cpp FALSE)
    set(has_qrc FALSE)
    foreach(s IN LISTS sources)
        if(s MATCHES "\\.cpp$")
            set(has_cpp TRUE)
        elseif(s MATCHES "\\.qrc$")
            set(has_qrc TRUE)
        endif()
    endforeach()
    if(has_cpp)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS})
        set_target_properties(${name} PROPERTIES AUTOMOC ${ARG_MOC} AUTORCC ${has_qrc})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
    endif()
    if(ARG_PROGRAM AND EXISTS ${main})
        add_executable(${ARG_PROGRAM} ${main})
        target_link_libraries(${ARG_PROGRAM} PRIVATE ${name})
    endif()
endfunction()

# tests/<folder>: all *_test.cpp form one GoogleTest program; every tst_*.cpp
# is a QtTest program of its own.  Widget tests run on the offscreen platform.
# GUI: the GoogleTest program gets a main() that creates a QApplication first,
# and the widget helpers of the tests.  MOC: the GoogleTest sources hold
# Q_OBJECT classes (a QtTest program always does).  Every test is labelled
# with the folder's name.
function(qb_tests folder)
    cmake_parse_arguments(ARG "GUI;MOC" "" "LIBS" ${ARGN})
    set(env "QT_QPA_PLATFORM=offscreen;QB_SOURCE_DIR=${PROJECT_SOURCE_DIR};QB_BINARY_DIR=${PROJECT_BINARY_DIR}")
    file(GLOB gtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/support/*.h)
    set(libs ${ARG_LIBS} qb_test_common)
    if(ARG_GUI)
        list(APPEND libs qb_test_ui)
    endif()
    if(gtests)
        set(exe ${folder}_tests)
        add_executable(${exe} ${gtests} ${support})
        if(ARG_GUI)
            target_link_libraries(${exe} PRIVATE ${libs} GTest::gtest GTest::gmock qb_gtest_gui_main)
        else()
            target_link_libraries(${exe} PRIVATE ${libs} GTest::gtest GTest::gmock qb_gtest_main)
        endif()
        set_target_properties(${exe} PROPERTIES AUTOMOC ${ARG_MOC})
        target_compile_definitions(${exe} PRIVATE
            QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QB_BINARY_DIR="${PROJECT_BINARY_DIR}")
        gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
                             PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 LABELS ${folder})
    endif()
    file(GLOB qtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(src IN LISTS qtests)
        get_filename_component(base ${src} NAME_WE)
        set(exe ${folder}_${base})
        add_executable(${exe} ${src} ${support})
        target_link_libraries(${exe} PRIVATE ${libs} Qt6::Test)
        set_target_properties(${exe} PROPERTIES AUTOMOC ON)
        target_compile_definitions(${exe} PRIVATE
            QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QB_BINARY_DIR="${PROJECT_BINARY_DIR}")
        add_test(NAME ${folder}.${base} COMMAND ${exe} -platform offscreen)
        set_tests_properties(${folder}.${base} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300
                                                          LABELS ${folder})
    endforeach()
endfunction()
