# Runs the demonstration host on the built bundle (never the installed one) and checks that it
# reports the plug-in, writes a 24-bit stereo WAV of the rendered second and a PNG of its editor.
foreach(_var HOST BUNDLE WAV PNG)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "${_var} not given")
    endif()
endforeach()

file(REMOVE "${WAV}" "${PNG}")
execute_process(COMMAND "${HOST}" "${BUNDLE}" --wav "${WAV}" --seconds 1 --editor-png "${PNG}"
                RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
message("${_out}${_err}")

if(NOT _result EQUAL 0)
    message(FATAL_ERROR "tambrilo_host failed: ${_result}")
endif()
foreach(_expected "Plug-in:    TAMBRILO" "Vendor:     Vornak" "Parameters: 16" "Wrote " "Editor:     512 x 528")
    string(FIND "${_out}" "${_expected}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "the output lacks \"${_expected}\"")
    endif()
endforeach()

if(NOT EXISTS "${WAV}")
    message(FATAL_ERROR "no WAV written at ${WAV}")
endif()
# RIFF....WAVE, then (past the format chunk) one second of 48 kHz, 2 channels, 3 bytes a sample.
file(READ "${WAV}" _riff LIMIT 12 HEX)
string(SUBSTRING "${_riff}" 0 8 _tag)
string(SUBSTRING "${_riff}" 16 8 _kind)
file(SIZE "${WAV}" _size)
if(NOT _tag STREQUAL "52494646" OR NOT _kind STREQUAL "57415645" OR _size LESS 288044)
    message(FATAL_ERROR "${WAV} is not the expected WAV file (${_riff}, ${_size} bytes)")
endif()

# A PNG signature and a 512 x 528 header.
file(READ "${PNG}" _png LIMIT 24 HEX)
if(NOT _png MATCHES "^89504e470d0a1a0a.*00000200" OR NOT _png MATCHES "00000210$")
    message(FATAL_ERROR "${PNG} is not a 512 x 528 PNG (${_png})")
endif()
