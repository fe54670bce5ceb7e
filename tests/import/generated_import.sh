#!/usr/bin/env bash
# Generated per-patient files through the unattended import of a fresh
# default installation: a clean file of every kind passes, and each fault
# gives its error code in the rejected-records list or its message in the
# error file.
set -uo pipefail
program=${1:?usage: generated_import.sh lorgis lorgis-setup lorgis-gen [SHARD SHARDS]}
setup=${2:?}
gen=${3:?}
source "$(dirname "$0")/../common/cached_setup.sh"
command -v iconv >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cached_setup "$setup" "$work/install" >/dev/null || { echo "FAIL: lorgis-setup"; exit 1; }
export LORGIS_HOME="$work/install"
report="$work/install/REPORT"
fail=0
# SHARD of SHARDS: the cases are dealt round the shards in turn, so that the
# shards can run side by side; by default one shard runs them all.
shard=${4:-0}
shards=${5:-1}
case_no=0
each() {
  (( case_no++ % shards == shard )) || return 0
  "$@"
}

# run KIND [FAULT [PERIOD [CANCER [APPEALS [DIALYSIS [EXTRA_BEDS]]]]]]:
# generates the file of МО 102 for the period (2025-01 unless given), CANCER
# of its cases cancer cases, APPEALS more appeals with their visits and
# DIALYSIS more dialysis cases with their services (polyclinic files; in
# hospital files dialysis stays), or EXTRA_BEDS stays with an
# additional-payment bed (hospital files), and
# imports it; prints the verdict line.
run() {
  local kind=$1 fault=${2:-} period=${3:-202501} cancer=${4:-0} appeals=${5:-0} dialysis=${6:-0} extra=${7:-0}
  local args=(--install "$LORGIS_HOME" --period "$period" --mo 102 --kind "$kind" --records 40 --seed 5
              --oncology "$cancer" --appeals "$appeals" --dialysis "$dialysis" --extra-beds "$extra")
  [[ -n $fault ]] && args+=(--fault "$fault")
  local out name
  out=$("$gen" "${args[@]}") || { echo "FAIL: lorgis-gen $kind $fault"; fail=1; return; }
  name=$(basename "$(sed -n 's/^file //p' <<<"$out")" .DBF)
  rm -f "$report"/*.txt "$report"/*.TXT
  (cd "$work" && "$program" A "$name" 0 </dev/null 2>&1 | tail -1)
}

# found FILE-GLOB TEXT: the text is in one of the files (code page 866).
# grep reads to the end: a grep -q leaving early would break the pipe of
# iconv on a long list, and pipefail would call the match a miss.
found() {
  cat $1 2>/dev/null | iconv -f cp866 -t utf-8 | grep -F -- "$2" >/dev/null
}

# codes FILE: the distinct error codes of a rejected-records list.
codes() {
  cat "$1" 2>/dev/null | iconv -f cp866 -t utf-8 | grep -o 'Код ошибки *[0-9]*' | grep -o '[0-9]*$' | sort -un | xargs
}

files_that_pass() {
  for kind in polyclinic hospital daystay paraclinic ambulance dispensary dental; do
    verdict=$(run "$kind")
    [[ $verdict == *"Файл прошел проверку"* ]] || { echo "FAIL: clean $kind: $verdict"; fail=1; }
  done


  # Cancer cases with their clinical fragment and tumour board pass too.
  for period in 202501 202406 202201; do
    verdict=$(run polyclinic "" "$period" 5)
    got=$(codes "$report/n1021.txt")
    # The generator adds the financing contracts of an earlier year.
    [[ $got == "" && $verdict == *"Файл прошел проверку"* ]] ||
      { echo "FAIL: cancer cases $period: $got $verdict"; fail=1; }
  done

  # Appeals with their visits and dialysis cases with their services pass too;
  # the statement of 2025 counts the 3 dialysis cases as cases with dialysis,
  # pays their 8 procedures at 6120.00 and their additional tariff of 450.00,
  # and no visit of the fund holder's own patients.
  for period in 202306 202501; do
    verdict=$(run polyclinic "" "$period" 2 3 3)
    got=$(codes "$report/n1021.txt")
    [[ $got == "" && $verdict == *"Файл прошел проверку"* ]] ||
      { echo "FAIL: appeals and dialysis $period: $got $verdict"; fail=1; }
  done
  found "$report/n102.txt" "ИТОГО :    0     3     0     0     0 48960.00 48960.00   3600.00" ||
    { echo "FAIL: the statement of the dialysis cases"; fail=1; }

  # Stays with an additional-payment bed (antimicrobial therapy inside the
  # discharge bed) pass in periods before and after the pairing of such beds
  # changed; the statement of 2025 pays the 3 additional-payment beds as cases
  # of their own, 23 cases of 2634.10 for the 20 stays.
  for period in 202212 202306 202501; do
    verdict=$(run hospital "" "$period" 0 0 0 3)
    got=$(codes "$report/s1021.txt")
    [[ $got == "" && $verdict == *"Файл прошел проверку"* ]] ||
      { echo "FAIL: stays with additional-payment beds $period: $got $verdict"; fail=1; }
  done
  found "$report/s102.txt" "ИТОГО :       23         0         0         0         0 60584.30 60584.30" ||
    { echo "FAIL: the statement of the stays with additional-payment beds"; fail=1; }

  # Stays of haemodialysis (a dialysis bed and the services naming it) pass
  # before and after the services took the bed's transfer sign.
  for period in 202306 202406 202501; do
    verdict=$(run hospital "" "$period" 0 0 3)
    got=$(codes "$report/s1021.txt")
    [[ $got == "" && $verdict == *"Файл прошел проверку"* ]] ||
      { echo "FAIL: dialysis stays $period: $got $verdict"; fail=1; }
  done
}
each files_that_pass

# verdict_codes VERDICT FAULT CODES PERIOD [KIND]: the import of the spoiled
# file (polyclinic unless given) ends with the verdict and its rejected
# records carry those codes and no other.
verdict_codes() {
  local verdict got list
  verdict=$(run "${5:-polyclinic}" "$2" "$4")
  [[ $verdict == *"$1"* ]] || { echo "FAIL: $2: $verdict"; fail=1; }
  list=$(compgen -G "$report/?1021.txt" | head -1)
  got=$(codes "$list")
  [[ $got == "$3" ]] || { echo "FAIL: $2 gave errors '$got', not $3"; fail=1; }
}
check_code() { verdict_codes "Файл не прошел проверку" "$1" "$2" "${3:-202501}"; }  # fault code [period]
check_code_in() { verdict_codes "Файл не прошел проверку" "$2" "$3" 202501 "$1"; }  # kind fault code
# check_item KIND FAULT CODE TEXT: as check_code_in, the error naming what
# the fault spoiled (faults sharing one code).
check_item() {
  check_code_in "$1" "$2" "$3"
  found "$(compgen -G "$report/?1021.txt" | head -1)" "$4" || { echo "FAIL: $2 without \"$4\""; fail=1; }
}
each check_code other_mo:2 203
each check_code later_period:2 295
each check_code policy_check_digit:2 148
each check_code policy_birth_day:2 156
each check_code insurer_code:2 261
each check_code surname_latin:2 35
each check_code patronymic_none:2 38
each check_code reliability_code:2 508
each check_code special_case:2 255
each check_code document_type:2 264
each check_code document_series:2 267
each check_code document_number:2 270
each check_code social_category:2 2209
each check_code removal_code:2 957
each check_code act_date_alone:2 1351
each check_code act_number_alone:2 1355
each check_code resubmission_sign:2 1683
each check_code diagnosis_unknown:2 286
each check_code disease_character:2 1345
each check_code federal_section:2 1398
each check_code bed_day_stray:2 809
each check_code dop_tariff_stray:2 1424
each check_code sanction_type:2 1031
each check_code resubmitted_current:2 1884
each check_code removal_reason:2 1699
each check_code removal_repeated:2 2179
each check_code removal_unknown:2 2180
each check_code sanction_unknown:2 956
each check_code payment_method:2 1411
each check_code care_kind_empty:2 567
each check_code care_kind_other:2 2071
each check_code care_form_outside:2 515
each check_code care_form_other:2 1491
each check_code visit_purpose:2 1183
each check_code result_empty:2 296
each check_code result_unknown:2 297
each check_code result_not_allowed:2 921
each check_code_in hospital stay_care_kind:2 1477
each check_code_in hospital stay_visit_purpose:2 2169
each check_code_in paraclinic exam_result:2 1539
each check_code_in paraclinic exam_care_form:2 1563
each check_code_in ambulance call_care_kind:2 1475
each check_code_in ambulance call_care_form:2 1500
each check_code_in ambulance call_result_dead:2 772
each check_code_in ambulance thrombolysis_result:2 773
each check_code_in ambulance thrombolysis_service:2 774
each check_code_in ambulance therapeutic_care_kind:2 1476
each check_code_in ambulance payment_method:2 1411
each check_code_in ambulance tariff_on_call:2 1641
each check_code_in paraclinic tariff_wrong:2 128
each check_code_in polyclinic phone_ordinary:2 1005
# Dispensary examinations: attributes, the case as a whole and referrals.
each check_code_in dispensary disp_age_off_cycle:2 1425
each check_code_in dispensary disp_group_value:2 1630
each check_code_in dispensary disp_mobile_team:2 1007
each check_code_in dispensary disp_done_earlier_final:2 1788
each check_code_in dispensary disp_done_earlier_value:2 1432
each check_code_in dispensary disp_organised_form:2 1216
each check_code_in dispensary disp_observation_value:2 962
each check_code_in dispensary disp_observation_test:2 1445
each check_code_in dispensary disp_result_dosm:2 1307
each check_code_in dispensary disp_final_doctor:2 438
each check_code_in dispensary disp_final_workers:2 2111
each check_code_in dispensary disp_unplanned:2 656
each check_code_in dispensary naz_number:2 1210
each check_code_in dispensary naz_kind:2 1210
each check_code_in dispensary naz_worker:2 1210
each check_code_in dispensary naz_missing:2 2131
each check_code_in dispensary naz_on_final:2 1896
# The services of the examination's records against their specialty's
# list, and the results of its records.
each check_code_in dispensary disp_services_unlisted:2 2051
each check_code_in dispensary disp_services_two:2 2052
each check_code_in dispensary disp_services_partial:2 2053
each check_code_in dispensary disp_services_missing:2 2072
each check_code_in dispensary disp_services_none:2 2073
each check_code_in dispensary disp_result_component:2 421
each check_code_in dispensary disp_cancer_group1:2 2123
each check_code_in dispensary disp_result_other_type:2 1179
# Examinations of other types and levels whose final record states a
# result of type 1; a refusal, which the case check answers too.
each check_code_in dispensary disp_type2_result:2 452
each check_code_in dispensary disp_type3_result:2 574
each check_code_in dispensary disp_type4_result:2 575
each check_code_in dispensary disp_type7_result:2 477
each check_code_in dispensary disp_type10_result:2 2132
each verdict_codes "Файл не прошел проверку" disp_type10_result:2 2121 202405 dispensary
each check_code_in dispensary disp_type10_level2:2 2122
each check_code_in dispensary disp_second_level:2 586
each check_code_in dispensary disp_refusal:2 "973 976"
# Dental visits: their services and units.
each check_code_in dental dental_services_empty:2 846
each check_code_in dental dental_units_sum:2 858
each check_item hospital service_section:2 230 "указан код раздела (MedUs_Id='A16')"
each check_item hospital service_unknown:2 230 "не найден в справочнике USLUGI.DBF или является недействующим"
each check_item hospital service_quantity:2 230 "некорректно указана кратность услуги (MedUs_Id='A16.30.099~07')"
each check_item hospital service_quantity_over:2 230 "кратность услуги не должна превышать '99' (MedUs_Id='A16.30.099~100')"
each check_item dental dental_service_other:2 230 "мед.услуга не является стоматологической 'A16.30.099', MedUs_Id="
# Services of a stay carrying a tag its specialty or record lacks.
each check_code_in hospital service_eko:2 609
each check_code_in hospital service_ivf:2 1661
each check_code_in hospital service_voice:2 681
each check_code_in hospital service_dialysis:2 803
each check_code_in daystay service_rehab:2 804
each check_code_in hospital service_port_twice:2 1403
each check_code_in hospital service_reanimation:2 1550
each check_code_in hospital service_drug_mode:2 2098
# Care coded as another kind of file, period or record calls for.
each check_code_in ambulance call_conditions:2 "1493 1786"
each check_code_in paraclinic exam_care_kind:2 1543
each check_code_in daystay day_stay_care_form:2 1499
each verdict_codes "Файл не прошел проверку" stay_care_form_early:2 1490 202201 hospital
each verdict_codes "Файл не прошел проверку" stay_visit_purpose_early:2 1308 202406 hospital
each check_code_in dispensary disp_test_care_kind:2 1480
each verdict_codes "Файл не прошел проверку" disp_final_care_kind_early:2 1481 202402 dispensary
# A stay of a specialty of no operations naming one.
each check_code_in hospital stay_operations:2 623
# Conditions of care other than a visit's make the record one without a
# visit purpose or character of disease: 1498 never comes alone.
each check_code care_conditions:2 "1498 1787 2169"
each check_code newborn_code_length:2 249
each check_code newborn_code_sex:2 250
each check_code newborn_code_birth:2 251
each check_code newborn_code_order:2 252
each check_code onko_sl_twice:2 1759
each check_code onko_stage_unknown:2 1250
each check_code staff_truncated:2 1724
each check_code staff_nested:2 1724
each check_code staff_empty:2 1724
each check_code device_unneeded:2 1822
each check_code referral_no_cancer:2 1581
each check_code board_no_cancer:2 1566
each check_code drug_items_open:2 1813
each check_code crime_value:2 2038
each check_code covid_group_visit:2 1713
each check_code military_category:2 2182
each check_code drug_modes_unpaid:2 2081
each check_code criterion_unpaid:2 1065

# Records removed by an earlier expert control (DELETED 5) whose act is
# wrong: only they are rejected, with exactly the fault's code, and since no
# error names the removal or sanction fields the file still passes.
check_removed_code() { verdict_codes "Файл прошел проверку" "$1" "$2" 202501; }  # fault code
each check_removed_code act_date_early:2 1350
each check_removed_code act_date_missing:2 1352
each check_removed_code act_number_not_zero:2 1353
each check_removed_code act_number_zeros:2 1354
each check_removed_code act_number_missing:2 1356
each check_removed_code act_number_differs:2 1357
each check_removed_code act_date_differs:2 1358
each check_code place_unknown:2 53

# kind_code KIND FAULT CODE: as check_code, in a file of that kind.
kind_code() {  # kind fault code [period]
  local verdict got
  verdict=$(run "$1" "$2" "${4:-202501}")
  [[ $verdict == *"Файл не прошел проверку"* ]] || { echo "FAIL: $1 $2 passed"; fail=1; }
  got=$(codes "$(ls "$report"/?1021.txt 2>/dev/null | head -1)")
  [[ $got == "$3" ]] || { echo "FAIL: $1 $2 gave errors '$got', not $3"; fail=1; }
}
# Referring МО and departments.
each kind_code hospital referral_unknown:2 1915
each kind_code paraclinic referral_unknown:2 1915
each kind_code hospital referral_missing:2 1473
each kind_code daystay referral_missing:2 1473
each check_code department_outside:2 1159
each kind_code hospital department_unknown:2 1160
each kind_code hospital department_missing:2 1453
# Identifiers, links and appeals.
each check_code guid1_lowercase:2 734
each check_code guid2_stray:2 873
each kind_code paraclinic guid2_refused:2 874
each kind_code hospital guid2_missing:2 1206
each check_code guid3_misplaced:2 1204
each kind_code ambulance appeal_kind_value:2 895
each kind_code ambulance appeal_kind_misplaced:2 896
each check_code appeal_without_visits:2 907
each kind_code paraclinic next_visit_misplaced:2 1523
each kind_code hospital visit_date_misplaced:2 287 202306
# Appeals and stays whose records break a link or a date: the two records
# answering for the spoiled cases (an appeal's summary, a stay's discharge
# bed or the bed naming another) alone carry the code.
rejected() { cat "$(compgen -G "$report/?1021.txt" | head -1)" 2>/dev/null | iconv -f cp866 -t utf-8 | grep -c '^#'; }
check_two() {  # kind fault code
  kind_code "$1" "$2:2" "$3"
  [[ $(rejected) == 2 ]] || { echo "FAIL: $2 rejected $(rejected) records, not 2"; fail=1; }
}
each check_two polyclinic appeal_visit_gap 917
each check_two polyclinic appeal_next_visit 1988
each check_two polyclinic appeal_diagnosis_pair 1520
each check_two polyclinic appeal_one_visit 1701
each check_two polyclinic appeal_last_visit 1525
each check_two polyclinic appeal_diagnosis 1530
each check_two polyclinic appeal_summary_next 913
each check_two polyclinic appeal_summary_begin 1989
each check_two polyclinic appeal_summary_end 1991
each check_two polyclinic appeal_summary_link 886
each check_two polyclinic appeal_summary_unlinked 876
each check_two polyclinic appeal_visit_result 893
each check_two hospital stay_closing_link 1205
each check_two hospital guid3_self 1189
each check_two hospital guid3_unknown 1198
each check_two hospital guid3_later 796
each check_two hospital guid3_chain 1200
each check_two hospital extra_bed_linked 1837
each check_two hospital extra_bed_named 1838
each check_two hospital dialysis_bed_no_services 844
each check_two hospital dialysis_bed_count_sum 833
each check_two hospital dialysis_bed_other_doctor 1397
each check_two hospital dialysis_bed_procedures 624
each check_two hospital dialysis_bed_self 1189
each check_two hospital dialysis_bed_service 1190
each check_two hospital dialysis_bed_unknown 1191
each check_two hospital dialysis_bed_unlinked 1188
each check_two hospital dialysis_bed_transfer 2130
each check_two hospital dialysis_bed_names_service 1197
each check_two polyclinic dialysis_no_services 880
each check_two polyclinic dialysis_count_sum 881
each check_two polyclinic dialysis_service_early 884
each check_two polyclinic dialysis_service_late 885
each check_two polyclinic dialysis_other_doctor 1376
each check_two polyclinic dialysis_post_date 1169
each check_two polyclinic dialysis_discharge_date 1171
each check_two polyclinic dialysis_service_count 1083
each check_two polyclinic dialysis_extra_tariff 652
each check_two polyclinic dialysis_extra_missing 1648

# A fault of an earlier period: the spoiled records add exactly its code to
# what the clean file of that period gives.
check_code_over_clean() {  # fault code period
  local clean got want
  run polyclinic "" "$3" >/dev/null
  clean=$(codes "$report/n1021.txt")
  run polyclinic "$1" "$3" >/dev/null
  got=$(codes "$report/n1021.txt")
  want=$(printf '%s\n' $clean "$2" | sort -un | xargs)
  [[ $got == "$want" ]] || { echo "FAIL: $1 gave errors '$got', not '$want'"; fail=1; }
}
each check_code_over_clean follow_up_twice:2 1758 202412
each check_code_over_clean removal_repeated:2 2179 202411
each check_code_over_clean removal_unknown:2 2180 202411
each check_code_over_clean drug_mode_unpaid:2 1412 202412
each check_code_over_clean appeal_next_visit:2 918 202306
each check_code_over_clean appeal_summary_begin:2 909 202306

# Random bytes in every field of the patient, policy, document and
# sanctions: the import completes (in the sanitizer build too) and rejects
# exactly the spoiled records; the clean ones stay accepted.
garbage_fields() {
  verdict=$(run polyclinic garbage_fields:6)
  [[ $verdict == *"Файл не прошел проверку"* ]] || { echo "FAIL: garbage_fields: $verdict"; fail=1; }
  found "$report/n1021.txt" "Код ошибки  261" || { echo "FAIL: garbage_fields without error 261"; fail=1; }
  rejected=$(cat "$report/n1021.txt" 2>/dev/null | iconv -f cp866 -t utf-8 | grep -c '^#')
  [[ $rejected == 6 ]] || { echo "FAIL: garbage_fields rejected $rejected records, not 6"; fail=1; }
}
each garbage_fields

check_message() {  # fault text
  run polyclinic "$1" >/dev/null
  found "$report/N102.TXT" "$2" || { echo "FAIL: $1 without \"$2\""; fail=1; }
  [[ -e $report/OK ]] && { echo "FAIL: $1 left the flag file"; fail=1; }
}
each check_message missing_field "Отсутствует поле COD_SPEC"
each check_message wrong_type "Неверный тип поля COD_LPU"
each check_message wrong_size "Неверный размер поля NUMBER"
each check_message foreign_owner "не соответствуют указанной в названии файла МО (2-4 символы)"
each check_message wrong_kind "не соответствуют типу файла (1-ый символ в имени файла)."
each check_message no_companion "сведения об услуге при лечении онкологического заболевания (ONK_USL)."
each check_message companion_missing_field "Отсутствует поле ONK_USL"
exit $fail
