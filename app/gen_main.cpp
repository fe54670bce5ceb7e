// lorgis-gen: writes a per-patient file (and from 2025 its companion
// X-file) for tests, benchmarks and demonstrations, seeded and
// deterministic, with named faults injected.
//
//   lorgis-gen --period YYYYMM --mo N --kind KIND --records N [--seed N]
//              [--oncology N] [--appeals N] [--dialysis N] [--extra-beds N] [--fault NAME[:ARG]]...
//              [--out DIR]
//              [--install DIR] [--dictionary FILE]
//   lorgis-gen --faults        lists the faults
//
// KIND: polyclinic, hospital, daystay, paraclinic, ambulance, dispensary, dental. --oncology N
// makes cases 2 .. N+1 of a polyclinic file cancer cases, --appeals N the N
// cases after them appeals with their visits, --dialysis N the N cases after
// those dialysis cases with their services; --extra-beds N makes cases
// 2 .. N+1 of a hospital file stays with an additional-payment bed, and
// --dialysis N there the N cases after them stays of a dialysis bed with its
// services. --install
// puts the reference rows the file needs into that installation and, unless
// --out is given, writes the file into its import folder. The report lists
// each fault with the error code or the piece of the message the import
// must answer, and the records that carry it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dictionary_tables.h"
#include "generator/file_plan.h"
#include "generator/patient_file.h"
#include "generator/installed_file.h"
#include "text/cp866.h"

#ifndef LORGIS_DICTIONARY_SOURCE
#define LORGIS_DICTIONARY_SOURCE "data/dictionary.txt"
#endif

namespace {

using namespace lorgis;
using namespace lorgis::generator;

int usage(const char* why) {
  if (why != nullptr) std::fprintf(stderr, "lorgis-gen: %s\n", why);
  std::fputs(
      "usage: lorgis-gen --period YYYYMM --mo N --kind KIND --records N [--seed N]\n"
      "                  [--oncology N] [--appeals N] [--dialysis N] [--extra-beds N] [--fault NAME[:ARG]]...\n"
      "                  [--out DIR]\n"
      "                  [--install DIR] [--dictionary FILE]\n"
      "       lorgis-gen --faults\n"
      "KIND: polyclinic hospital daystay paraclinic ambulance dispensary dental\n",
      why != nullptr ? stderr : stdout);
  return why != nullptr ? 2 : 0;
}

void list_faults() {
  for (const FaultInfo& f : fault_table()) {
    std::string arg = f.takes_field ? ":FIELD (default " + std::string(f.default_field) + ")"
                      : f.scope == FaultScope::kCases ? ":COUNT (default 1)"
                                                      : "";
    std::printf("%s%s\n    %s\n", std::string(f.name).c_str(), arg.c_str(), std::string(f.what).c_str());
    if (f.code != 0) std::printf("    error code %d\n", f.code);
    else std::printf("    message \"%s\"\n", text::to_utf8(text::from_utf8(f.message)).c_str());
  }
}

void report(const GeneratedFile& g) {
  std::printf("file %s\n", text::to_utf8(g.native_path).c_str());
  if (!g.companion_path.empty()) std::printf("companion %s\n", text::to_utf8(g.companion_path).c_str());
  std::printf("records %u cases %u\n", g.records, g.cases);
  for (const Expectation& e : g.expectations) {
    std::printf("fault %s", fault_word(e.fault).c_str());
    if (e.code != 0) std::printf(" code %d", e.code);
    if (!e.message.empty()) std::printf(" message \"%s\"", text::to_utf8(e.message).c_str());
    if (!e.records.empty()) {
      std::printf(" records");
      for (std::size_t i = 0; i < e.records.size() && i < 20; ++i) std::printf("%s%u", i ? "," : " ", e.records[i]);
      if (e.records.size() > 20) std::printf(",... (%zu)", e.records.size());
    }
    std::printf("\n");
  }
}

bool number(const char* s, unsigned long long* out) {
  char* end = nullptr;
  *out = std::strtoull(s, &end, 10);
  return end != s && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  FilePlan plan;
  std::string out, install, dictionary = LORGIS_DICTIONARY_SOURCE;
  bool have_kind = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") return usage(nullptr);
    if (a == "--faults") {
      list_faults();
      return 0;
    }
    if (i + 1 >= argc) return usage(("missing value of " + a).c_str());
    const char* v = argv[++i];
    unsigned long long n = 0;
    if (a == "--period") {
      plan.period = v;
    } else if (a == "--mo" && number(v, &n) && n < 100000) {
      plan.mo = static_cast<int>(n);
    } else if (a == "--records" && number(v, &n) && n <= 0xFFFFFFFFull) {
      plan.records = static_cast<std::uint32_t>(n);
    } else if (a == "--seed" && number(v, &n)) {
      plan.seed = n;
    } else if (a == "--oncology" && number(v, &n) && n <= 0xFFFFFFFFull) {
      plan.oncology = static_cast<std::uint32_t>(n);
    } else if (a == "--appeals" && number(v, &n) && n <= 0xFFFFFFFFull) {
      plan.appeals = static_cast<std::uint32_t>(n);
    } else if (a == "--dialysis" && number(v, &n) && n <= 0xFFFFFFFFull) {
      plan.dialysis = static_cast<std::uint32_t>(n);
    } else if (a == "--extra-beds" && number(v, &n) && n <= 0xFFFFFFFFull) {
      plan.extra_beds = static_cast<std::uint32_t>(n);
    } else if (a == "--kind") {
      auto k = parse_care_kind(v);
      if (!k) return usage((std::string("unknown kind ") + v).c_str());
      plan.kind = *k;
      have_kind = true;
    } else if (a == "--fault") {
      auto f = parse_fault(v);
      if (!f.ok()) return usage(f.error().describe().c_str());
      plan.faults.push_back(*f);
    } else if (a == "--out") {
      out = v;
    } else if (a == "--install") {
      install = v;
    } else if (a == "--dictionary") {
      dictionary = v;
    } else {
      return usage(("bad option or value: " + a + " " + v).c_str());
    }
  }
  if (plan.period.empty() || plan.mo == 0 || !have_kind) return usage("--period, --mo and --kind are required");
  if (Status s = check_plan(plan); !s.ok()) return usage(s.error().describe().c_str());

  auto defs = app::load_dictionary_source(dictionary);
  if (!defs.ok()) {
    std::fprintf(stderr, "lorgis-gen: %s\n", text::to_utf8(defs.error().describe()).c_str());
    return 1;
  }
  Result<GeneratedFile> g = make_error(ErrorKind::kArgument, "nothing generated");
  if (!install.empty()) {
    g = generate_into_installation(install, *defs, plan, text::from_utf8(out));
  } else {
    auto structures = structures_from_dictionary(*defs, plan.period);
    g = structures.ok() ? write_patient_file(plan, *structures, text::from_utf8(out.empty() ? "." : out))
                        : Result<GeneratedFile>(structures.take_error());
  }
  if (!g.ok()) {
    std::fprintf(stderr, "lorgis-gen: %s\n", text::to_utf8(g.error().describe()).c_str());
    return 1;
  }
  report(*g);
  return 0;
}
