# Precompiled headers (LORGIS_PCH): for each library and test program, the
# headers of this project that most of its files include, directly or not,
# as the build's dependency lists showed. A header missing from the tree is
# left out, so a renamed one costs only time.
set(LORGIS_PCH_lorgis_app
    expr/binding.h expr/expression.h expr/memvars.h platform/file.h platform/lock.h
    platform/result.h storage/dbf.h storage/dbf_format.h storage/dbt.h storage/ntx_cursor.h
    storage/ntx_format.h storage/ntx_index.h storage/workarea.h storage/workspace.h text/cp866.h
    xbase/numbers.h xbase/strings.h xbase/value.h)
set(LORGIS_PCH_lorgis_certificates
    certificates/engine/amounts.h certificates/engine/certificate_row.h platform/result.h text/cp866.h
    xbase/value.h)
set(LORGIS_PCH_lorgis_editors
    app/app_settings.h app/login.h app/lookup_fields.h app/named_routines.h expr/binding.h
    expr/expression.h expr/memvars.h platform/drives.h platform/file.h platform/lock.h
    platform/platform_settings.h platform/printer_sink.h platform/result.h platform/terminal.h
    screen/color.h screen/edit_field.h screen/palette.h screen/progress.h screen/read_loop.h
    screen/record_cursor.h screen/screen.h screen/settings.h screen/shell.h
    screen/table_browser.h screen/user_dialog.h screen/window.h storage/dbf.h
    storage/dbf_format.h storage/dbt.h storage/ntx_cursor.h storage/ntx_format.h
    storage/ntx_index.h storage/workarea.h storage/workspace.h text/cp866.h xbase/numbers.h
    xbase/strings.h xbase/value.h)
set(LORGIS_PCH_lorgis_forms
    app/app_settings.h expr/binding.h expr/expression.h platform/drives.h platform/file.h
    platform/lock.h platform/platform_settings.h platform/printer_sink.h platform/result.h
    reports/column_set.h reports/report_generator.h storage/dbf.h storage/dbf_format.h
    storage/dbt.h storage/ntx_cursor.h storage/ntx_format.h storage/ntx_index.h
    storage/workarea.h text/cp866.h xbase/numbers.h xbase/strings.h xbase/value.h)
set(LORGIS_PCH_lorgis_generator
    generator/faults.h generator/file_plan.h generator/people.h generator/prng.h
    platform/result.h xbase/dates.h xbase/value.h)
set(LORGIS_PCH_lorgis_import
    app/accepted_periods.h app/app_settings.h app/check_rules.h app/coefficients.h
    app/dated_lookup.h app/financing_key.h app/insurers.h app/packed_text.h
    app/reference_lookups.h app/validators.h expr/binding.h expr/expression.h expr/memvars.h
    import/checks/tariffs/additional_tariff_table.h import/money/case_coefficients.h import/check_kit.h
    import/error_list.h import/stays/grouping_table.h import/core/import_context.h import/core/name_sites.h
    import/kit/record_view.h import/kit/reference_data.h import/core/saved_field.h import/checks/oncology/scheme_drugs.h
    import/stays/stay_orders.h import/stays/stay_rows.h import/kit/table_copy.h import/money/tariff_size_tables.h
    platform/drives.h platform/file.h platform/lock.h platform/platform_settings.h
    platform/printer_sink.h platform/program_image.h platform/result.h storage/dbf.h
    storage/dbf_format.h storage/dbt.h storage/ntx_cursor.h storage/ntx_format.h
    storage/ntx_index.h storage/workarea.h storage/workspace.h text/cp866.h xbase/dates.h
    xbase/strings.h xbase/value.h)
set(LORGIS_PCH_lorgis_reports
    platform/result.h reports/box_codes.h reports/report_generator.h text/cp866.h xbase/value.h)
set(LORGIS_PCH_lorgis_screen
    platform/result.h platform/terminal.h screen/color.h screen/palette.h screen/screen.h
    screen/settings.h screen/window.h text/cp866.h xbase/value.h)
set(LORGIS_PCH_lorgis_storage
    platform/file.h platform/lock.h platform/result.h)
set(LORGIS_PCH_test_app
    app/app_settings.h expr/binding.h expr/expression.h expr/memvars.h platform/drives.h
    platform/file.h platform/lock.h platform/platform_settings.h platform/printer_sink.h
    platform/result.h storage/dbf.h storage/dbf_format.h storage/dbt.h storage/ntx_cursor.h
    storage/ntx_format.h storage/ntx_index.h storage/workarea.h storage/workspace.h text/cp866.h
    xbase/value.h)
set(LORGIS_PCH_test_certificates
    app/app_settings.h app/certificate_mo_rules.h certificates/engine/amounts.h
    certificates/engine/certificate_row.h certificates/engine/certificate_rules.h certificates/engine/engine_call.h
    certificates/settlement/surcharge.h expr/binding.h expr/expression.h expr/memvars.h platform/drives.h
    platform/file.h platform/lock.h platform/platform_settings.h platform/printer_sink.h
    platform/result.h platform/terminal.h screen/color.h screen/palette.h screen/progress.h
    screen/screen.h screen/settings.h screen/user_dialog.h screen/window.h storage/dbf.h
    storage/dbf_format.h storage/dbt.h storage/ntx_cursor.h storage/ntx_format.h
    storage/ntx_index.h storage/workarea.h storage/workspace.h text/cp866.h xbase/dates.h
    xbase/numbers.h xbase/value.h)
set(LORGIS_PCH_test_editors
    app/app_settings.h app/dictionary_source.h app/login.h app/lookup_fields.h
    app/named_routines.h expr/binding.h expr/expression.h expr/memvars.h platform/drives.h
    platform/file.h platform/lock.h platform/platform_settings.h platform/printer_sink.h
    platform/result.h platform/terminal.h platform/terminal_headless.h screen/color.h
    screen/edit_field.h screen/keys.h screen/palette.h screen/progress.h screen/read_loop.h
    screen/record_cursor.h screen/screen.h screen/settings.h screen/shell.h
    screen/table_browser.h screen/user_dialog.h screen/window.h storage/dbf.h
    storage/dbf_format.h storage/dbt.h storage/ntx_cursor.h storage/ntx_format.h
    storage/ntx_index.h storage/workarea.h storage/workspace.h text/cp866.h xbase/dates.h
    xbase/numbers.h xbase/strings.h xbase/value.h)
set(LORGIS_PCH_test_forms
    app/app_settings.h app/login.h app/named_routines.h expr/binding.h expr/expression.h
    expr/memvars.h forms/rows/mo_tree_walkers.h forms/road/report_context.h platform/drives.h
    platform/file.h platform/lock.h platform/platform_settings.h platform/printer_sink.h
    platform/result.h platform/terminal.h platform/terminal_headless.h reports/column_set.h
    reports/report_generator.h screen/color.h screen/edit_field.h screen/keys.h screen/palette.h
    screen/progress.h screen/read_loop.h screen/record_cursor.h screen/screen.h
    screen/settings.h screen/shell.h screen/table_browser.h screen/user_dialog.h screen/window.h
    storage/dbf.h storage/dbf_format.h storage/dbt.h storage/ntx_cursor.h storage/ntx_format.h
    storage/ntx_index.h storage/workarea.h storage/workspace.h text/cp866.h xbase/dates.h
    xbase/numbers.h xbase/strings.h xbase/value.h)
set(LORGIS_PCH_test_import
    app/accepted_periods.h app/app_settings.h app/audit_stamp.h app/check_rules.h
    app/coefficients.h app/dated_lookup.h app/financing_key.h app/insurers.h app/packed_text.h
    app/reference_lookups.h app/validators.h expr/binding.h expr/expression.h expr/memvars.h
    import/checks/tariffs/additional_tariff_table.h import/money/case_coefficients.h import/check_kit.h
    import/error_list.h import/stays/grouping_table.h import/core/import_context.h import/core/import_env.h
    import/core/name_sites.h import/core/protocol_file.h import/loop/record_loop.h import/kit/record_view.h
    import/kit/reference_data.h import/core/saved_field.h import/checks/oncology/scheme_drugs.h import/stays/stay_orders.h
    import/stays/stay_rows.h import/kit/table_copy.h import/money/tariff_size_tables.h platform/drives.h
    platform/file.h platform/lock.h platform/platform_settings.h platform/printer_sink.h
    platform/program_image.h platform/result.h platform/terminal.h screen/color.h
    screen/palette.h screen/progress.h screen/screen.h screen/settings.h screen/user_dialog.h
    screen/window.h storage/dbf.h storage/dbf_format.h storage/dbt.h storage/ntx_cursor.h
    storage/ntx_format.h storage/ntx_index.h storage/workarea.h storage/workspace.h text/cp866.h
    xbase/dates.h xbase/value.h)
set(LORGIS_PCH_test_reports
    platform/result.h reports/box_codes.h reports/report_generator.h text/cp866.h xbase/value.h)
set(LORGIS_PCH_test_screen
    platform/result.h platform/terminal.h platform/terminal_headless.h screen/color.h
    screen/keys.h screen/palette.h screen/screen.h screen/settings.h screen/window.h
    text/cp866.h xbase/value.h)
set(LORGIS_PCH_test_storage
    platform/file.h platform/lock.h platform/result.h storage/dbt.h storage/ntx_format.h)

# The standard headers every file of ours ends up with.
set(LORGIS_PCH_STD <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string>
    <string_view> <utility> <variant> <vector>)

# Gives `target` a precompiled header of its list above, when it has one.
function(lorgis_precompile target)
  if(NOT LORGIS_PCH OR NOT DEFINED LORGIS_PCH_${target})
    return()
  endif()
  set(_headers ${LORGIS_PCH_STD})
  if(target MATCHES "^test_")
    list(PREPEND _headers <gtest/gtest.h>)
  endif()
  foreach(h IN LISTS LORGIS_PCH_${target})
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${h})
      list(APPEND _headers <${h}>)
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()
