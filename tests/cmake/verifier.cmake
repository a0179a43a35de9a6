# The CSV export checked from the output side: sink, holding filter, line fields, and the
# file `obzornik csv` writes for a demo installation.
obz_test(test_output_csv_export LIBS obz_output)
add_dependencies(test_output_csv_export obzornik)
