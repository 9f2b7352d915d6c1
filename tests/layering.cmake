# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Fails when a source file includes something above its own layer, or
# toolkit code sits outside its folder.
# Run as: cmake -DROOT=<source dir> -P layering.cmake
#
# Qt is included only under app/framework/qt/; the system's own headers
# (<windows.h> and its kin) only under app/framework/win32/ and in files
# named *_win32.cpp; the POSIX and Linux headers (<unistd.h>, <sys/...>)
# only in the toolkit folders and in the platform files CMake picks
# (*_posix.cpp, *_linux.cpp, *_win32.cpp). Everything else, headers and
# sources alike, is shared by every platform and toolkit.

set(failures "")
set(win32_headers "<(windows|windowsx|commctrl|shellapi|shlobj|winuser|wingdi|winbase)\\.h>")
set(posix_headers
    "<(unistd|fcntl|dirent|pthread|malloc|dlfcn|pwd|grp|sched|poll|termios|spawn|langinfo|fnmatch|glob|sys/[a-z_]+)\\.h>")

# check_dir(dir regex what [EXCEPT subdir...] [SKIP_WIN32_FILES]
#           [SKIP_PLATFORM_FILES] [IGNORE_CASE]):
# every file below dir, save those under the named subfolders (and *_win32.cpp
# with SKIP_WIN32_FILES, every platform file with SKIP_PLATFORM_FILES), must
# have no include matching regex (in lower case with IGNORE_CASE, for the
# system's headers, whose names Windows folds).
function(check_dir dir regex what)
    cmake_parse_arguments(ARG "SKIP_WIN32_FILES;SKIP_PLATFORM_FILES;IGNORE_CASE" "" "EXCEPT" ${ARGN})
    file(GLOB_RECURSE files ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
    foreach(file IN LISTS files)
        set(skip FALSE)
        if(ARG_SKIP_WIN32_FILES AND file MATCHES "_win32\\.cpp$")
            set(skip TRUE)
        endif()
        if(ARG_SKIP_PLATFORM_FILES AND file MATCHES "_(posix|linux|win32)\\.cpp$")
            set(skip TRUE)
        endif()
        foreach(except IN LISTS ARG_EXCEPT)
            if(file MATCHES "^${ROOT}/${except}/")
                set(skip TRUE)
            endif()
        endforeach()
        if(skip)
            continue()
        endif()
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            set(text "${line}")
            if(ARG_IGNORE_CASE)
                string(TOLOWER "${line}" text)
            endif()
            if(text MATCHES "${regex}")
                list(APPEND failures "${file}: ${line} (${what})")
            endif()
        endforeach()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_dir(engine "<Q|\"app/|\"cli/" "the engine sees only the standard library")
check_dir(cli "<Q|\"app/" "zendrel-scan sees only the engine")
check_dir(app/framework "\"app/[^f]|\"cli/" "the framework sees only the engine and its toolkit")
check_dir(app/framework "<Q|\"app/framework/qt/" "shared framework code names no toolkit"
          EXCEPT app/framework/qt app/framework/win32)
check_dir(app/framework "\"app/framework/win32/" "shared framework code names no toolkit"
          EXCEPT app/framework/qt app/framework/win32 SKIP_WIN32_FILES)
check_dir(app/framework/win32 "<Q|\"app/framework/qt/" "the Win32 framework does not use Qt")
check_dir(app/framework/qt "\"app/framework/win32/" "the Qt framework does not use Win32")
check_dir(app "<Q|\"cli/|\"app/framework/(qt|win32)/" "the dialog reaches its toolkit only through the framework"
          EXCEPT app/framework)
# The system headers, outside the Win32 folder, only in *_win32.cpp files.
foreach(dir IN ITEMS engine cli app)
    check_dir(${dir} "${win32_headers}" "Win32 headers only in win32/ and _win32 files"
              EXCEPT app/framework/win32 SKIP_WIN32_FILES IGNORE_CASE)
endforeach()

# The POSIX and Linux headers likewise, in the platform files and toolkits.
foreach(dir IN ITEMS engine cli app)
    check_dir(${dir} "${posix_headers}" "POSIX headers only in platform files and toolkit folders"
              EXCEPT app/framework/qt app/framework/win32 SKIP_PLATFORM_FILES)
endforeach()

# Each toolkit folder reaches the rest of the framework through the contract
# (toolkit.h) and the neutral headers only, never another toolkit's files.
file(GLOB toolkits LIST_DIRECTORIES true ${ROOT}/app/framework/*)
list(FILTER toolkits INCLUDE REGEX "/[a-z0-9_]+$")
set(toolkit_types "")
foreach(toolkit_dir IN LISTS toolkits)
    if(NOT IS_DIRECTORY ${toolkit_dir})
        continue()
    endif()
    get_filename_component(toolkit ${toolkit_dir} NAME)
    file(GLOB_RECURSE files ${toolkit_dir}/*.h ${toolkit_dir}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/")
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "\"app/framework/(${toolkit}/[^\"]+|[a-z0-9_]+\\.h)\"")
                list(APPEND failures "${file}: ${line} (a toolkit sees its own files, the contract and the neutral headers)")
            endif()
        endforeach()
        # The classes the toolkit defines for itself; those of the contract
        # are taken out below.
        file(STRINGS ${file} lines REGEX "^(class|struct)[ \t]+C[A-Za-z0-9_]+([ \t{]|$)")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^(class|struct)[ \t]+(C[A-Za-z0-9_]+).*" "\\2" type "${line}")
            list(APPEND toolkit_types ${type})
        endforeach()
    endforeach()
endforeach()

# No neutral header names a toolkit's own type or befriends a class; what a
# toolkit supplies is declared in the contract.
file(STRINGS ${ROOT}/app/framework/toolkit.h contract REGEX "^(class|struct)[ \t]+C[A-Za-z0-9_]+")
foreach(line IN LISTS contract)
    string(REGEX REPLACE "^(class|struct)[ \t]+(C[A-Za-z0-9_]+).*" "\\2" type "${line}")
    list(REMOVE_ITEM toolkit_types ${type})
endforeach()
list(REMOVE_DUPLICATES toolkit_types)
file(GLOB neutral_headers ${ROOT}/app/framework/*.h)
foreach(file IN LISTS neutral_headers)
    file(STRINGS ${file} lines REGEX "friend[ \t]+(class|struct)")
    foreach(line IN LISTS lines)
        list(APPEND failures "${file}: ${line} (the toolkit reaches a neutral class through the contract, not as a friend)")
    endforeach()
    foreach(type IN LISTS toolkit_types)
        file(STRINGS ${file} lines REGEX "(^|[^A-Za-z0-9_])${type}([^A-Za-z0-9_]|$)")
        foreach(line IN LISTS lines)
            list(APPEND failures "${file}: ${line} (${type} is a toolkit's own type)")
        endforeach()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "layering violations:\n${text}")
endif()
