// The reference data of one import: the in-memory copies of the reference
// tables the record loop and its checks read for every record, built once
// before the first record, and the work areas of the tables the shared
// lookups still seek.
//
// A table the loop needs that is not there stops the run before any record
// is checked, with a message naming it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <string_view>

#include "app/check_rules.h"
#include "app/reference_lookups.h"
#include "app/validators.h"
#include "import/checks/tariffs/additional_tariff_table.h"
#include "import/kit/answer_memo.h"
#include "import/checks/oncology/scheme_drugs.h"
#include "import/kit/table_copy.h"
#include "import/money/case_coefficients.h"
#include "import/stays/grouping_table.h"
#include "import/money/tariff_size_tables.h"
#include "platform/result.h"
#include "storage/workarea.h"
#include "storage/workspace.h"

namespace lorgis::import {

// Gives the open work area of a reference table by its alias.
using TableSource = std::function<Result<storage::WorkArea*>(std::string_view alias)>;
// The areas already open in the workspace; a missing one is an error
// naming the table.
TableSource workspace_tables(storage::Workspace& ws);

struct ReferenceData {
  // In-memory copies, keyed as the tables' first index.
  KeyedCopy DOC;      // specialties, STR(NPP,4)
  KeyedCopy HMP;      // high-tech methods, STR(HMP_ID,4)
  KeyedCopy PLAC;     // places, STR(PLACE,2)
  KeyedCopy PURP;     // purposes by place, STR(PLACE,2) + PURPOSE
  KeyedCopy LPU;      // МО, STR(NPP,4)
  KeyedCopy V012;     // outcomes, STR(USL_OK,2) + STR(ISHOD,3)
  KeyedCopy V008;     // kinds of care, STR(IDVP,4)
  KeyedCopy PRER;     // interruption reasons, STR(CODE,2)
  KeyedCopy V009;     // results of care, STR(USL_OK,2) + STR(RSLT,3)
  DatedCopy USLUGI;   // regional services, MEDUS_ID + DTOS(DATE_BEG)
  TableCopy V019;     // high-tech methods, STR(IDHM,4) + HVID + DTOS(DATEBEG), in key order (with HVID, HMNAME)
  TableCopy RSLTVLD;  // allowed results of polyclinic visits, in the order of their rule kind
  DatedCopy SP_SPEC;  // ambulance crews, STR(CODE,3) + DTOS(DATE_BEG)
  // Code tables of ambulance calls, STR(CODE,2): reasons, kinds, origins,
  // kinds of injury.
  KeyedCopy SP_REAS, SP_VID, SP_FROM, SP_TRAG;
  DatedCopy DISPSPC;  // examination plan, STR(TYP,2) + STR(SPECIAL_ID,4) + DTOS(DATE_BEG)
  DatedCopy KSG_SPC;  // billing groups by specialty, STR(COD_SPEC,4) + STR(STAC_ID,2) + DTOS(DATE_BEG)
  // Diagnoses: ICD-10 rows by KMKB + DTOS(DB) (without their names), the
  // diagnoses allowed per specialty by STR(COD_SPEC,4) + COD_MKB +
  // DTOS(DATE_BEG), the characters of disease by STR(IDCZ,1).
  DatedCopy MKB10;
  DatedCopy SPECMKB;
  KeyedCopy V027;
  // The minimum rehabilitation programmes (REABSPC, in their order:
  // specialty, list number, begin date) and the list of each service
  // (REABUSL, STR(COD_SPEC,4) + VID_VME + DTOS(DATE_BEG)); opened by the
  // run from the report period 202206, absent (not loaded) before.
  std::optional<TableCopy> REABSPC;
  std::optional<DatedCopy> REABUSL;

  // Billing groups (empty when the table is not there):
  DatedCopy KSG_AR;   // body regions of injuries, AR + COD_MKB + DTOS(DATE_BEG)
  // Staged oncological treatment on two consecutive beds,
  // STR(USL_OK,1) + COD_MKB + MEDUS_ID1 + MEDUS_ID2 + DTOS(DATE_BEG).
  DatedCopy KSG_STP;
  TariffSizeTables sizes;  // SIZECMB and SZTAR
  DatedCopy KSG_BS;   // base rates, STR(STAC_ID,2) + STR(COD_SPEC,4) + DTOS(DATE_BEG)
  KoefConditions KOEFCND;  // conditions of the complexity coefficients
  // Tariffs, STR(COD_SPEC,4) + STR(MUT_FD,1) + STR(LONG_R,2) + STR(TYPE_R,1) +
  // STR(CATEGORY,1) + STR(PLACE,2) + PURPOSE + STR(OBR_VIS,1) + STR(CNT_VIS,2)
  // + DTOS(DATE_TAR); empty when the table is not there.
  DatedCopy TAR;
  // The evacuation tariffs, the same table in its third order:
  // STR(COD_SPEC,4) + STR(PLACE,2) + PURPOSE + STR(COD_LPU,4) +
  // STR(LPU_FROM,4) + STR(LPU_TO,4) + DTOS(DATE_TAR).
  DatedCopy TAR_EVAC;
  // TAR was read for this import: the base tariffs are tested against it
  // (reference data made without it, as in tests of other checks, skip
  // that test).
  bool tariffs_loaded = false;
  // Additional tariffs (TAREX, its 13 text key parts) and their kinds by
  // position (TAR_TYP, STR(TAR_TYP,2) + STR(POS,1)).
  AdditionalTariffs TAREX;
  KeyedCopy TAR_TYP;
  // High-tech care: diagnoses of a patient model, STR(MODEL_HMP,5) +
  // COD_MKB + DTOS(DATE_BEG); methods by specialty and hospital kind,
  // STR(HMP_ID,4) + STR(COD_SPEC,4) + STR(STAC_ID,2) + DTOS(DATE_BEG).
  DatedCopy HMP_MKB;
  DatedCopy HMP_SPC;
  GrouperTables grouper;  // KSG_MAP, KSG_SEL and the second order of KSG_SPC
  DatedCopy HMP_TAR;  // high-tech tariffs, STR(HMP_ID,4) + STR(COD_LPU,4) + STR(STAC_ID,2) + DTOS(DATE_TAR)
  DatedCopy DTAR;     // additional dialysis tariffs, STR(COD_LPU,4) + STR(COD_SPEC,4) + DTOS(DATE_TAR)

  DatedCopy F014;     // sanction reasons, STR(KOD,3) + DTOS(DATEBEG)
  KeyedCopy SMO;      // insurers, STR(NPP,2)
  KeyedCopy SNP;      // ranges of temporary certificates, STR(SMO_ID,3) + S + STR(NB,9), in key order
  KeyedCopy OKATO;    // territory codes, CODE (inter-territorial files only; empty when not open)
  KeyedCopy DOCTYPE;  // identity-document types, STR(CODE,2): series and number templates
  // Names exempt from the character tests of the name checks (FIO_EXC).
  app::FioExceptions fio_exc;
  // Exemptions from the birth-data coding test of the unified policy
  // number: UIP + DTOS(BDAY) + STR(SEX,1).
  std::unordered_set<std::string> uip_exc;
  // МО codes that are the parent of some row of LPU (territories, districts).
  std::unordered_set<int> lpu_parents;
  // Records of inter-territorial files free of the empty unified number
  // test: insurance territory, policy series and number, trimmed (UIPRULE).
  struct UipExempt {
    std::string okato, series, number;
  };
  std::vector<UipExempt> uip_empty_exempt;
  // Dialysis cases free of the procedure limit of round-the-clock care
  // (DIALEXM): the treatment month of the case end, МО, policy number
  // (trimmed), specialty, and the procedure counts allowed.
  struct DialysisExempt {
    std::string period;
    int mo = 0, specialty = 0;
    std::string policy;
    std::vector<int> bed_days;
  };
  std::vector<DialysisExempt> dial_exempt;

  // Lookups over shared tables the driver supplies (null: not asked).
  // The ambulance attribute of an МО for a report period (DEFSKOR_MP).
  std::function<Result<int>(int mo, std::string_view yyyymm)> ambulance_kind;
  // The inclusion window of an МО on a date (DEFLPU_BE) and its age
  // profile in a period (DEFLPU_AGE, 1 children's МО); without them the
  // checks read the МО's own row of LPU.
  std::function<Result<std::pair<xbase::Date, xbase::Date>>(int mo, xbase::Date d)> inclusion_window;
  std::function<Result<int>(int mo, std::string_view yyyymm)> lpu_age;
  // The financing keys {working, non-working} of the МО of the file for an
  // insurer and population attribute (GETFINANS, kind 1).
  std::function<Result<std::array<std::string, 2>>(int insurer, char pop)> financing_keys;

  // Tables the shared lookups seek (null in tests that do not reach them).
  storage::WorkArea* KSG = nullptr;
  // FSEEKKSG2 over KSG, its answers kept for the run: the table does not
  // change during an import, and most records ask for the same few groups
  // on the same few dates. `own_rules` false asks without the МО lists.
  Result<xbase::Value> ksg_row(std::string_view purpose, int ksg, xbase::Date d, int mode, int zato = 0, int mo = 0,
                               bool own_rules = true);
  // The same answer as it is kept, for a caller that only reads parts of
  // it: a group's row is an array of texts, and a copy per ask costs more
  // than the lookup. It stays valid for the run.
  Result<const xbase::Value*> ksg_answer(std::string_view purpose, int ksg, xbase::Date d, int mode, int zato = 0,
                                         int mo = 0, bool own_rules = true);
  struct KsgQuestion {
    std::string purpose;
    int ksg = 0, mode = 0, zato = 0, mo = 0;
    std::int32_t day = 0;
    bool own_rules = false;
    friend bool operator==(const KsgQuestion&, const KsgQuestion&) = default;
  };
  struct KsgQuestionHash {
    std::size_t operator()(const KsgQuestion& q) const;
  };
  std::unordered_map<KsgQuestion, xbase::Value, KsgQuestionHash> ksg_answers;
  // The question being looked up: its text keeps its room from one ask to
  // the next, so a question asked before costs no allocation.
  KsgQuestion ksg_probe;
  // The last few answers with their questions: the checks of one record ask
  // the same few questions over and over, and comparing them with these
  // costs less than hashing the question. A copied or moved ReferenceData
  // starts with none, the answers pointed at being another object's.
  struct KsgRecent {
    struct Entry {
      KsgQuestion question;
      const xbase::Value* answer = nullptr;
    };
    std::array<Entry, 4> entries;
    std::size_t next = 0;
    KsgRecent() = default;
    KsgRecent(const KsgRecent&) {}
    KsgRecent& operator=(const KsgRecent&) {
      entries = {};
      return *this;
    }
  };
  KsgRecent ksg_recent;
  // FSEEKKSG over KSG, kept for the run the same way; with the tags
  // (PARAM_EX) and the second number (KSG_NUM2) of the row it found when
  // it found one (text not empty).
  struct KsgGroup {
    std::string text, param_ex, num2;
  };
  // The answer stays where it is for the life of the data: the checks read
  // it in place instead of taking a copy of its three texts.
  Result<const KsgGroup*> ksg_group(std::string_view purpose, int kpg, int ksg, xbase::Date d, int mode = 0);
  // Its answers by their question, asked through a kept probe like the
  // rows above: every billing-group record asks, and a key written out as
  // text for each ask costs more than the answer.
  struct KsgGroupQuestion {
    std::string purpose;
    int kpg = 0, ksg = 0, mode = 0;
    std::int32_t day = 0;
    friend bool operator==(const KsgGroupQuestion&, const KsgGroupQuestion&) = default;
  };
  struct KsgGroupQuestionHash {
    std::size_t operator()(const KsgGroupQuestion& q) const;
  };
  std::unordered_map<KsgGroupQuestion, KsgGroup, KsgGroupQuestionHash> ksg_groups;
  KsgGroupQuestion ksg_group_probe;
  // FSEEKKSG3 and FSEEKKSG4 over KSG, kept for the run.
  Result<int> ksg_by_tag(int usl_ok, int kpg, std::string_view tag, xbase::Date d);
  Result<int> ksg_by_value(int usl_ok, int kpg, std::string_view open, std::string_view close,
                           const xbase::Value& value, std::string_view type, xbase::Date d);
  // FSEEKMKB over MKB.
  Result<int> mkb_id(std::string_view code, xbase::Date d);
  // FSEEKOTD over OTD; a department not valid on the date tells whether
  // its row is there (`listed`) and the row's window.
  struct Department {
    bool valid = false, listed = false;
    xbase::Date begin, end;
  };
  Result<Department> department(int mo, int dept, xbase::Date d);
  // FSEEKPROTD over PROTD, CHLPUFROM2 over LPUFROM, FDEFZ_SL over KOEF.
  Result<bool> department_bed(int dept, int profile, int typed, xbase::Date d);
  Result<bool> referring_mo(int typ, std::string_view rsrch_id, int mo, xbase::Date d);
  Result<double> coefficient_sum(std::string_view list, int typ2);
  // FSEEKF003 over the register `reg` of the classifiers (F003 or F032).
  Result<bool> mo_register_valid(std::string_view reg, std::string_view mcod, xbase::Date d);
  // The answers of the lookups above and of classifier_has, kept for the
  // loop (answer_memo.h): the key names the lookup and every value it
  // depends on. The import only reads these tables.
  AnswerMemo<bool> flags;
  AnswerMemo<int> numbers;
  AnswerMemo<double> amounts;
  AnswerMemo<Department> departments;
  mutable AnswerMemo<bool> classifier_codes;
  storage::WorkArea* LPUFROM = nullptr;
  // Departments of the МО and the bed profiles of departments (FSEEKOTD,
  // FSEEKPROTD); null: the department is not looked up.
  storage::WorkArea* OTD = nullptr;
  storage::WorkArea* PROTD = nullptr;
  storage::WorkArea* LPUHIST = nullptr;
  storage::WorkArea* LVL = nullptr;
  // The classifier sets of the run (N-, V- and device tables open under
  // their file names) that the shared dated lookups seek; null when the
  // run has none (a check that needs one then stops the run naming it).
  storage::Workspace* classifiers = nullptr;
  // The workspace holding the classifier `alias`; an error naming the
  // table when it is not open.
  Result<storage::Workspace*> classifier(std::string_view alias) const;
  // The classifier `alias` holds a row of `key` in its first index.
  Result<bool> classifier_has(std::string_view alias, std::string_view key) const;
  // The scheme-drug classifier N021 in memory, built on its first use.
  std::optional<SchemeDrugs> N021;
  Result<const SchemeDrugs*> scheme_drugs();
  // The working copy of the X-file (from report period 202501) and its
  // rows by GUID1 trimmed, found once per import.
  storage::WorkArea* XSRC = nullptr;
  std::unordered_map<std::string, std::uint32_t> xsrc_rows;
  storage::WorkArea* MKB = nullptr;   // diagnoses with their internal ids
  storage::WorkArea* KOEF = nullptr;  // payment coefficients
  // The МО lists of the billing-group lookups (MORULE).
  app::KsgRules ksg_rules;
  // The tags of a service on a date (null until the service lookups
  // supply it; then no service counts as tagged).
  std::function<Result<std::string>(std::string_view code, xbase::Date d)> service_tags;
  // Stays whose first record is free of the additional-payment-bed
  // search: GUID1 of the record the stay's walk ends on, trimmed. Empty
  // unless configured (STAYEXC).
  std::unordered_set<std::string> stay_exempt;

  // Exempt lists and other rules naming МО and specialties.
  app::CheckRules rules;

  // The МО's permitted tariff codes (PCRTLIC), null when the licence
  // table was not open or the file is not tested against it.
  std::shared_ptr<const DatedCopy> TLIC;

  // The МО of the file and its row of LPU.
  int mo = 0;
  RowRef mo_row() const;

 private:
  // The МО's row (found by STR(mo,4)), kept for the МО it was found for:
  // the checks ask for it many times a record. The position, not the
  // RowRef, is kept so that a moved ReferenceData still answers from its
  // own copy.
  mutable std::optional<std::size_t> mo_row_at_;
  mutable int mo_row_for_ = 0;
  mutable bool mo_row_made_ = false;
};

// Builds the reference data for the МО `mo`. Rules come from the
// configuration table CHKRULE when the source has it, else the delivered
// rules.
Result<ReferenceData> load_reference_data(const TableSource& tables, int mo);

// Finds the rows of the X-file's working copy by GUID1 (XSRC, xsrc_rows).
Status index_x_rows(storage::WorkArea& xsrc, ReferenceData& r);

// The set of parent codes of the rows of an LPU copy.
std::unordered_set<int> lpu_parent_codes(const KeyedCopy& lpu);
// The key of UIP_EXC for a number, birth date and sex.
std::string uip_exc_key(std::string_view uip, xbase::Date bday, int sex);

}  // namespace lorgis::import
