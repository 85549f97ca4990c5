# What the Windows build links in place of Linux's pkg-config packages:
# PortAudio cross-built for MME, and libebur128, each from Debian's source
# package (built into the build tree on first configure, then reused), and no
# ALSA. The imported targets keep the Linux build's names, so the folders'
# CMakeLists link the same names on both platforms.

# tallomir_windows_library(NAME FILE SCRIPT [LINKS...]): PkgConfig::NAME over
# lib/FILE in TALLOMIR_NAME_DIR, which scripts/windows/SCRIPT builds.
function(tallomir_windows_library name file script)
    string(TOLOWER ${name} folder)
    set(TALLOMIR_${name}_DIR "${CMAKE_BINARY_DIR}/${folder}" CACHE PATH
        "${name} for Windows as scripts/windows/${script} leaves it")
    set(dir ${TALLOMIR_${name}_DIR})
    if(NOT EXISTS "${dir}/lib/${file}")
        message(STATUS "Building ${name} for Windows into ${dir}")
        execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows/${script} ${dir} RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "scripts/windows/${script} failed (${status})")
        endif()
    endif()
    add_library(PkgConfig::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(PkgConfig::${name} PROPERTIES
        IMPORTED_LOCATION "${dir}/lib/${file}"
        INTERFACE_INCLUDE_DIRECTORIES "${dir}/include"
        INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
tallomir_windows_library(PORTAUDIO libportaudio.a build-portaudio.sh winmm ole32 uuid)
tallomir_windows_library(EBUR128 libebur128.a build-ebur128.sh)
add_library(PkgConfig::ALSA INTERFACE IMPORTED GLOBAL)
# The sound library and the fake PortAudio include the header without linking
# the library: it is found everywhere, as on Linux, where it lies in the
# system's include folder.
set(PORTAUDIO_INCLUDE_DIRS ${TALLOMIR_PORTAUDIO_DIR}/include)
include_directories(SYSTEM ${PORTAUDIO_INCLUDE_DIRS})

# A wide-character program throughout: every Win32 call that has two forms
# takes UTF-16. windows.h without its min/max macros (they break std::min)
# and without the rarely used parts, for every file alike.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)

# The program sits at the top of its install folder, the demo templates beside it.
set(CMAKE_INSTALL_BINDIR . CACHE PATH "")
