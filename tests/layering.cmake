# Fails when a source file includes something above its own layer.
# Run as: cmake -DROOT=<source dir> -P layering.cmake

set(failures "")

function(check_dir dir regex what)
    file(GLOB_RECURSE files ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
    foreach(file IN LISTS files)
        if(file MATCHES "/framework/" AND NOT dir MATCHES "framework")
            continue() # the framework is checked on its own
        endif()
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            if(line MATCHES "${regex}")
                list(APPEND failures "${file}: ${line} (${what})")
            endif()
        endforeach()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_dir(engine "<Q|\"app/|\"cli/" "the engine sees only the standard library")
check_dir(cli "<Q|\"app/" "zendrel-scan sees only the engine")
check_dir(app/framework "\"app/[^f]|\"cli/" "the framework sees only the engine and Qt")
check_dir(app "<Q|\"cli/" "the dialog reaches Qt only through the framework")

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "layering violations:\n${text}")
endif()
