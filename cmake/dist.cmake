# Strips the program into dist/ and writes its SHA-256 beside it, in sha256sum's format.
#   cmake -DEXE=... -DSTRIP=... -DDIST=... -P dist.cmake
get_filename_component(name "${EXE}" NAME)
file(MAKE_DIRECTORY "${DIST}")
# strip writes the PE header anew, with the time it runs at unless SOURCE_DATE_EPOCH names one:
# 0, as the linker leaves it, so that two builds of one commit are the same bytes.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=0 "${STRIP}" -o "${DIST}/${name}" "${EXE}"
                COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${DIST}/${name}" digest)
file(WRITE "${DIST}/${name}.sha256" "${digest}  ${name}\n")
