# output/: the template store and Word sink (also on the real office engines), the Word
# wrapper, the batch steps, the CSV export and the Word commands (these two also through the
# executable).
obz_test(test_output_clip_words LIBS obz_output obz_rtf)
obz_test(test_output_word_tools LIBS obz_output)
obz_test(test_output_csv_export LIBS obz_output)
add_dependencies(test_output_csv_export obzornik)
obz_test(test_output_word_commands LIBS obz_commands obz_output)
add_dependencies(test_output_word_commands obzornik)
obz_test(test_output_batch LIBS obz_output)
# The spreadsheet export: the columns and typing, and the workbook read back.
obz_test(test_output_xlsx_columns LIBS obz_output)
if(OBZ_HAVE_XLSX)
  find_library(MINIZIP_LIBRARY minizip REQUIRED)
  obz_test(test_output_xlsx_export LIBS obz_commands obz_output_xlsx ${MINIZIP_LIBRARY})
  add_dependencies(test_output_xlsx_export obzornik)
  # The totals by group against the profiles, and the charts of the workbook, through the
  # executable (POSIX: fork and exec; the Windows stage compares the Windows workbook, its
  # charts included, with the Linux one).
  if(NOT WIN32)
    obz_test(test_output_totals LIBS obz_commands obz_output_xlsx ${MINIZIP_LIBRARY})
    add_dependencies(test_output_totals obzornik)
  endif()
endif()
# Profiles from the narrow load of the form tables against the full load.
obz_test(test_output_profile_load LIBS obz_commands obz_output)
obz_test(test_output_template_fill LIBS obz_output)
obz_test(test_output_template_store LIBS obz_output)
# Profiles of a long Word batch made ahead on threads of their own.
obz_test(test_output_profiles_ahead LIBS obz_output)
# Result files of the commands: names, --out, save problems, failed conversions, interrupts.
obz_test(test_output_results LIBS obz_commands obz_output)
add_dependencies(test_output_results obzornik)
# The completeness check of a period, against the profiles.
obz_test(test_output_completeness LIBS obz_commands obz_output)
# The profile's chart as a metafile, read back.
obz_test(test_output_emf_chart LIBS obz_commands obz_output)
add_dependencies(test_output_emf_chart obzornik)
