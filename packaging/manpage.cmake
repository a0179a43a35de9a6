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
string(APPEND page [=[
.SH EXIT STATUS
.TP
.B 0
done
.TP
.B 1
the command stopped with one of its messages (on stderr), a result could not be written,
or the folder is no installation (neither
.I settings.ini
nor the directory table)
.TP
.B 2
usage or other error: the message, the command's usage line and a pointer to its help
.TP
.B 3
.B check \-\-strict
found an enterprise that lacks a form of the period
.SH ENVIRONMENT
.TP
.B OBZ_PROFILE_THREADS
how many threads fill the profiles of a Word batch of 16 enterprises or more (0: all on
the batch's own thread); by default two, none on a machine of two processors or fewer
.TP
.B PATH
where
.B soffice
(LibreOffice) and
.B qpdf
are looked for, unless the key
.B Office
names the office program
.TP
.B TMPDIR
the folder of temporary files and of the converter's private profile folders
(default
.IR /tmp )
.TP
.BR DISPLAY ", " WAYLAND_DISPLAY ", " QT_QPA_PLATFORM
without any of them, started without a command, the program says that there is no display
instead of opening the main window
.SH FILES
.TP
.I settings.ini
the settings of the installation, read from the current directory (or the folder of
.BR \-C ).
Section
.BR [Other] :
.B SPRPR
the directory table without
.IR .dbf ;
.BR Doc1 ", " Doc2
the templates of industrial and of research enterprises;
.B result
the folder of the results;
.B Office
the office program (LibreOffice);
.B BinaryDoc=1
a
.I .doc
result in the binary Word format (converted by LibreOffice) instead of the RTF that Word
and LibreOffice open as a
.IR .doc ;
.B NamePeriod=1
the period before the date-and-time names of the results;
.BR Split ", " SplitFormat
the folder and format of one document per enterprise for the window's Word button.
Sections
.BR [Name] " and " [AltName] :
the names of the form tables
.RB ( P1 ", " NIOKR ", " P4 ", " 3F ", " P3 ).
Sections
.BR [PathP1] ", " [PathNiokr] ", " [PathP4] ", " [Path3F] ", " [PathP3] ", " [AltPath] :
the folders searched for the form tables, in the order of the file, where
.B $YYYY$
and
.B $YY$
stand for the year.
.TP
.IR out/ "dd.mm.yyyy h_nn_ss" .csv
a result under the date and time of the save in the result folder; a name already taken gets
" (2)", " (3)" …, so no run replaces an earlier result.
A
.I .doc
result holds RTF, which Word and LibreOffice open as a
.IR .doc ,
unless
.B BinaryDoc=1
is set.
]=])
string(APPEND page ".SH SEE ALSO\nThe README of the project.\n")
file(WRITE "${OUT}" "${page}")
