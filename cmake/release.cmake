# The release build: one stripped exe with Microsoft's installer inside, and its SHA-256 beside it.

# Every stand-in carries its guard's path as UTF-16; Microsoft's installer never does.
function(vexmoor_refuse_stand_in file)
    file(READ "${file}" content HEX)
    set(guard "")
    foreach(char IN ITEMS 76 65 78 6d 6f 6f 72 2d 74 65 73 74 2d 77 6f 72 6c 64)  # vexmoor-test-world
        string(APPEND guard "${char}00")
    endforeach()
    string(FIND "${content}" "${guard}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "VEXMOOR_SETUP_EXE is the project's test stand-in (${file}), not Microsoft's Edge installer.")
    endif()
endfunction()

if(NOT VEXMOOR_SETUP_EXE)
    message(FATAL_ERROR "The release build embeds Microsoft's Edge installer: set VEXMOOR_SETUP_EXE to its setup.exe.")
endif()
if(NOT EXISTS "${VEXMOOR_SETUP_EXE}")
    message(FATAL_ERROR "VEXMOOR_SETUP_EXE names no file: ${VEXMOOR_SETUP_EXE}")
endif()
vexmoor_refuse_stand_in("${VEXMOOR_SETUP_EXE}")
