# Unity build (LORGIS_UNITY): the files of each library and test program are
# compiled a batch at a time, which spares the compiler parsing the same
# headers over and over. Files whose file-local names clash with a
# neighbour's are compiled alone; the list names them.
set(LORGIS_UNITY_ALONE
    src/app/coefficients_expertise.cpp
    src/app/financing_key.cpp
    src/app/help_window.cpp
    src/app/login.cpp
    src/app/mo_browser.cpp
    src/app/packed_text.cpp
    src/app/reference_lookups_names.cpp
    src/app/statement_views.cpp
    src/app/territory_browser.cpp
    src/app/unattended_run.cpp
    src/app/year_menu.cpp
    src/certificates/form10/form10_columns_combined.cpp
    src/certificates/form10/form10_columns_other.cpp
    src/certificates/form10/form10_run.cpp
    src/certificates/form8/form8_run.cpp
    src/certificates/form9/form9_columns.cpp
    src/certificates/settlement/methodology.cpp
    src/certificates/settlement/polyclinic_settlement.cpp
    src/certificates/sums/identification.cpp
    src/certificates/sums/polyclinic_sums.cpp
    src/certificates/sums/withheld_sums.cpp
    src/editors/financing_contracts.cpp
    src/editors/licence_screen.cpp
    src/editors/withheld_reconcile.cpp
    src/editors/withheld_sums.cpp
    src/forms/month_report/month_report_modernisation.cpp
    src/forms/month_report/month_report_paraclinic.cpp
    src/forms/month_report/month_report_polyclinic.cpp
    src/forms/rows/statement_filters.cpp
    src/import/checks/care/device_checks.cpp
    src/import/checks/dispensary/dispensary_fields.cpp
    src/import/checks/oncology/drug_items.cpp
    src/import/checks/oncology/drug_modes.cpp
    src/import/checks/oncology/oncology_followup.cpp
    src/import/checks/oncology/onko_case.cpp
    src/import/checks/oncology/onko_diagnostics.cpp
    src/import/checks/oncology/onko_referrals.cpp
    src/import/checks/oncology/onko_service_checks.cpp
    src/import/checks/oncology/other_drugs.cpp
    src/import/checks/patient/policy_checks.cpp
    src/import/statements/statement_polyclinic.cpp
    src/import/stays/grouper_lists.cpp
    src/import/stays/stay_discharge.cpp
    src/import/stays/stay_history.cpp
    src/screen/calculator_state.cpp
    src/storage/dbt.cpp
    src/storage/swap_journal.cpp
    tests/app/road_browsers_test.cpp
    tests/certificates/form9_views_test.cpp
    tests/certificates/polyclinic_routes_test.cpp
    tests/forms/form4_billing_groups_test.cpp
    tests/forms/form4_covid_tag_test.cpp
    tests/forms/form4_day_hospital_test.cpp
    tests/forms/form4_dental_volumes_test.cpp
    tests/forms/form4_dispensary_test.cpp
    tests/forms/form4_high_tech_test.cpp
    tests/forms/form4_identification_tables_test.cpp
    tests/forms/form4_identification_test.cpp
    tests/forms/form4_joined_insurers_test.cpp
    tests/forms/form4_modernisation_test.cpp
    tests/forms/form4_outpatient_test.cpp
    tests/forms/form4_profiles_test.cpp
    tests/forms/form4_sources_test.cpp
    tests/forms/form4_whole_runs_test.cpp
    tests/forms/form6_per_capita_test.cpp
    tests/forms/form6_placement_test.cpp
    tests/forms/form6_report_test.cpp
    tests/forms/form6_views_test.cpp
    tests/import/dispensary_attributes_test.cpp
    tests/import/driver_test.cpp
    tests/import/federal_services_test.cpp
    tests/import/intake_copy_test.cpp
    tests/import/protocol_golden_test.cpp
    tests/import/stays_test.cpp
    tests/import/visits_test.cpp
    tests/import/whole_file_test.cpp
    tests/platform/process_test.cpp
    tests/reports/print_settings_store_test.cpp
    tests/reports/print_settings_test.cpp
    tests/screen/shell_test.cpp
    tests/screen/table_browser_test.cpp
    tests/screen/word_wrap_test.cpp
    tests/storage/ntx_index_test.cpp
    tests/storage/ntx_process_test.cpp
)

function(lorgis_unity target)
  if(NOT LORGIS_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  get_target_property(_srcs ${target} SOURCES)
  foreach(src IN LISTS _srcs)
    file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${src})
    if(_rel IN_LIST LORGIS_UNITY_ALONE)
      set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
