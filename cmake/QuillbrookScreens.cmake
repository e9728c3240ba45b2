# The ready screens (data/screens) beside the built program, where it finds
# them as the installed one finds share/quillbrook/screens.  The copy is
# made again whenever a file of the folder changes.
if(TARGET quillbrook)
    file(GLOB QB_SCREEN_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/screens/*)
    set(QB_SCREENS_STAMP ${PROJECT_BINARY_DIR}/screens.stamp)
    add_custom_command(
        OUTPUT ${QB_SCREENS_STAMP}
        COMMAND ${CMAKE_COMMAND} -E rm -rf $<TARGET_FILE_DIR:quillbrook>/screens
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/data/screens
                $<TARGET_FILE_DIR:quillbrook>/screens
        COMMAND ${CMAKE_COMMAND} -E touch ${QB_SCREENS_STAMP}
        DEPENDS ${QB_SCREEN_FILES}
        VERBATIM)
    add_custom_target(qb_screens ALL DEPENDS ${QB_SCREENS_STAMP})
    add_dependencies(quillbrook qb_screens)
endif()
