# What the Windows build links in place of Linux's pkg-config packages:
# PortAudio cross-built for MME from Debian's source package (built into the
# build tree on first configure, then reused), and no ALSA. The imported
# targets keep the Linux build's names, so the folders' CMakeLists link the
# same names on both platforms.
set(TALLOMIR_PORTAUDIO_DIR "${CMAKE_BINARY_DIR}/portaudio" CACHE PATH
    "PortAudio for Windows as scripts/windows/build-portaudio.sh leaves it")
if(NOT EXISTS "${TALLOMIR_PORTAUDIO_DIR}/lib/libportaudio.a")
    message(STATUS "Building PortAudio for Windows into ${TALLOMIR_PORTAUDIO_DIR}")
    execute_process(
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows/build-portaudio.sh ${TALLOMIR_PORTAUDIO_DIR}
        RESULT_VARIABLE portaudio_status)
    if(NOT portaudio_status EQUAL 0)
        message(FATAL_ERROR "scripts/windows/build-portaudio.sh failed (${portaudio_status})")
    endif()
endif()

add_library(PkgConfig::PORTAUDIO STATIC IMPORTED GLOBAL)
set_target_properties(PkgConfig::PORTAUDIO PROPERTIES
    IMPORTED_LOCATION "${TALLOMIR_PORTAUDIO_DIR}/lib/libportaudio.a"
    INTERFACE_INCLUDE_DIRECTORIES "${TALLOMIR_PORTAUDIO_DIR}/include"
    INTERFACE_LINK_LIBRARIES "winmm;ole32;uuid")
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
