// The names and folder of the working copy and the kept copy of a received
// file, and of its X-file.
#include "import/intake/intake_names.h"

#include <filesystem>

#include "import/core/file_kinds.h"
#include "text/cp866.h"
#include "xbase/numbers.h"

namespace lorgis::import {

namespace {

// Pads with zeros to a fixed width: 7 at width 3 gives "007". A number too wide comes back from
// strzero as asterisks, so 1234 at width 3 is an error. Negatives are tested apart, as a sign
// could fit the width.
Result<std::string> digits(long value, int width, const char* what) {
  std::string s = xbase::strzero(static_cast<double>(value), width);
  if (value < 0 || s.find('*') != std::string::npos)
    return make_error(ErrorKind::kArgument, std::string(what) + " " + std::to_string(value) +
                                                " does not fit the name of the working copy");
  return s;
}

// An empty folder stays empty; a slash added to it would point at the root.
std::string with_slash(std::string f) {
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

}  // namespace

// Only "/" separates. "in/a.dbf" gives "in/", and a bare name gives "./", so the result is never
// empty.
std::string folder_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string name_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares what the paths lead to, not their spelling. A path that cannot be examined counts as a
// different folder.
bool same_folder(const std::string& a, const std::string& b) {
  std::error_code ec;
  bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

// Needs CYEARMONTH as six characters, YYYYMM, since parts are cut out by position.
Result<WorkingNames> working_names(const ImportEnv& env, const ImportContext& ctx, const std::string& incoming) {
  WorkingNames n;
  auto mo = digits(ctx.run.mo, 3, "MO code");
  if (!mo.ok()) return mo.take_error();
  const std::string& period = ctx.run.CYEARMONTH;
  if (ctx.run.packet_kind == 2) {
    auto smo = digits(ctx.run.insurer, 2, "insurer code");
    if (!smo.ok()) return smo.take_error();
    // МО 133, period 202412 and insurer 7 give I1331207.DBF and J1331207.DBF.
    const std::string tail = *mo + period.substr(4, 2) + *smo + ".DBF";
    n.working = "I" + tail;
    n.kept = "J" + tail;
  } else {
    const FileKind& k = file_kind(ctx.run.NVID);
    // Year and month here: 202412 gives 2412.
    const std::string tail = *mo + period.substr(2, 4) + ".DBF";
    n.working = text::upper(std::string(1, k.working_prefix) + tail);
    n.kept = text::upper(std::string(1, k.kept_prefix) + tail);
  }
  n.x_working = "X" + n.working;
  // Tested before LMTR, so an interactive run uses the program folder for inter-territorial files
  // too.
  if (!ctx.run.unattended())
    n.folder = with_slash(env.program_folder);
  else if (ctx.run.LMTR)
    n.folder = folder_part(incoming);
  else
    n.folder = with_slash(env.settings.CPATHIMP);
  return n;
}

}  // namespace lorgis::import
