# Writes the manual page of obzornik from its own help texts:
#   cmake -DOBZORNIK=path/to/obzornik -DVERSION=1.2 -DOUT=obzornik.1 -P manpage.cmake
foreach(var OBZORNIK VERSION OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "manpage.cmake needs -D${var}=...")
  endif()
endforeach()

# A help text as a no-fill block of roff: backslashes, leading dots and quotes escaped.
function(roff_block text out_var)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out_var} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${OBZORNIK}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "obzornik --help failed: ${status}")
endif()

# The command names from the "Commands:" section of the help.
string(REGEX MATCH "\nCommands:\n(.*)\n\nOptions:" section "${help}")
set(section "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "(^|\n)  [a-z]+" names "${section}")
set(commands "")
foreach(name ${names})
  string(STRIP "${name}" name)
  list(APPEND commands "${name}")
endforeach()

roff_block("${help}" help_roff)
set(page ".TH OBZORNIK 1 \"\" \"obzornik ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\nobzornik \\- enterprise profiles, previews and CSV exports of an industrial branch\n")
string(APPEND page ".SH SYNOPSIS\n.B obzornik\n[\\-C DIR] [COMMAND [options]]\n")
string(APPEND page ".SH DESCRIPTION\n${help_roff}")
string(APPEND page ".SH COMMANDS\n")
foreach(command ${commands})
  execute_process(COMMAND "${OBZORNIK}" ${command} --help OUTPUT_VARIABLE command_help
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "obzornik ${command} --help failed: ${status}")
  endif()
  roff_block("${command_help}" command_roff)
  string(APPEND page ".SS ${command}\n${command_roff}")
endforeach()
string(APPEND page ".SH FILES\n.TP\n.I settings.ini\nthe settings of the installation in the current directory (or the one of \\-C)\n")
string(APPEND page ".SH SEE ALSO\nThe README of the project.\n")
file(WRITE "${OUT}" "${page}")
