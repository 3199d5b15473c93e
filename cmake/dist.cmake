# Strips the program into dist/ and writes its SHA-256 beside it, in sha256sum's format.
#   cmake -DEXE=... -DSTRIP=... -DDIST=... -P dist.cmake
get_filename_component(name "${EXE}" NAME)
file(MAKE_DIRECTORY "${DIST}")
execute_process(COMMAND "${STRIP}" -o "${DIST}/${name}" "${EXE}" COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 "${DIST}/${name}" digest)
file(WRITE "${DIST}/${name}.sha256" "${digest}  ${name}\n")
