# Links the 32-bit program so that --gc-sections can drop code nothing calls.
#   cmake -P unwind_gc_link.cmake -- <the link command>      (the target's RULE_LAUNCH_LINK)
#
# MinGW's default linker script keeps every .eh_frame section, and each unwind entry points at its
# function, so every function that has one is kept: all of libstdc++'s std::string members (both
# ABIs) and every template instantiation, called or not. GCC puts the entry of a function in a
# section of its own (.text$NAME, .eh_frame$NAME) for such code, so the entries can be chosen:
# this links with only the unsplit .eh_frame sections kept, reads from the map which .text$NAME
# sections the link kept, keeps exactly their .eh_frame$NAME entries, and links again until what
# is kept no longer grows (an entry kept may reach code of its own, through the personality
# routine and the handler tables). Every function in the exe then has its unwind entry, as before;
# an entry is dropped only with its function.
#
# The linker's own script is the base, so nothing else about the exe changes. The result depends
# only on the objects: the same inputs make the same bytes.

set(command "")
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
    if(seen_separator)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(seen_separator TRUE)
    endif()
endforeach()
list(FIND command "-o" at)
if(at LESS 0)
    message(FATAL_ERROR "unwind_gc_link: the link command names no output (-o)")
endif()
math(EXPR at "${at} + 1")
list(GET command ${at} output)

# The script this very link uses, as ld prints it.
execute_process(COMMAND ${command} -Wl,--verbose OUTPUT_VARIABLE verbose RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "unwind_gc_link: the link failed")
endif()
string(REGEX MATCH "\n=+\n(.*)\n=+\n" script "${verbose}")
set(script "${CMAKE_MATCH_1}")
set(keep_all_entries "KEEP(*(.eh_frame*))")
string(FIND "${script}" "${keep_all_entries}" found)
if(found LESS 0)
    message(FATAL_ERROR "unwind_gc_link: the linker's script does not keep .eh_frame as this expects")
endif()

set(kept "")
foreach(pass RANGE 1 8)
    # One pattern list, so that the entries stay in the order of the input files: crtend.o's
    # .eh_frame, the zero that ends the table, must come last, or the unwinder stops before the
    # entries placed after it.
    set(entries "KEEP(*(.eh_frame")
    foreach(name IN LISTS kept)
        string(APPEND entries "\n        \".eh_frame$${name}\"")
    endforeach()
    string(APPEND entries "))")
    string(REPLACE "${keep_all_entries}" "${entries}" pass_script "${script}")
    file(WRITE "${output}.ld" "${pass_script}")
    execute_process(COMMAND ${command} -Wl,-T,${output}.ld -Wl,-Map,${output}.map RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "unwind_gc_link: the link failed")
    endif()
    # The map lists the sections dropped first, then what each output section holds.
    file(READ "${output}.map" map)
    string(FIND "${map}" "\nLinker script and memory map" start)
    string(SUBSTRING "${map}" ${start} -1 map)
    string(REGEX MATCHALL "\n \\.text\\$[^ \n]+" lines "${map}")
    set(now "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^\n \\.text\\$" "" name "${line}")
        list(APPEND now "${name}")
    endforeach()
    list(APPEND now ${kept})
    list(REMOVE_DUPLICATES now)
    list(SORT now)
    list(LENGTH now now_count)
    list(LENGTH kept kept_count)
    if(now_count EQUAL kept_count AND NOT pass EQUAL 1)
        return()
    endif()
    set(kept "${now}")
endforeach()
message(FATAL_ERROR "unwind_gc_link: what the link keeps still grows after 8 passes")
