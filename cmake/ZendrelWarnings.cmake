# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Compiler discipline shared by every target: high warnings, treated as errors.

set(ZENDREL_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-qual
    -Wformat=2 -Wimplicit-fallthrough -Werror)

# Standard C++ code of our own (the engine and the command line) is also
# held to conversion warnings; Qt-facing code is not, since Qt's int-based
# API would bury the useful ones.
set(ZENDREL_STRICT_WARNINGS -Wconversion -Wsign-conversion)

function(zendrel_warnings target)
    target_compile_options(${target} PRIVATE ${ZENDREL_WARNINGS})
    cmake_parse_arguments(ARG "STRICT" "" "" ${ARGN})
    if(ARG_STRICT)
        target_compile_options(${target} PRIVATE ${ZENDREL_STRICT_WARNINGS})
    endif()
endfunction()
