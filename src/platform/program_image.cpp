// Finding the read-only segments of the running program and testing an
// address against them.
#include "platform/program_image.h"

#include <link.h>

#include <algorithm>
#include <cstdint>

namespace lorgis::platform {

namespace {

struct Span {
  std::uintptr_t lo = 0, hi = 0;  // empty when the image could not be read
};

// The hull of the main program's loadable segments that are not writable.
// The writable segment lies after them, so the hull holds no writable page.
int note_main(dl_phdr_info* info, std::size_t, void* out) {
  Span& s = *static_cast<Span*>(out);
  std::uintptr_t lo = UINTPTR_MAX, hi = 0, writable_lo = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const std::uintptr_t from = info->dlpi_addr + ph.p_vaddr, to = from + ph.p_memsz;
    if (ph.p_flags & PF_W) {
      writable_lo = std::min(writable_lo, from);
      continue;
    }
    lo = std::min(lo, from);
    hi = std::max(hi, to);
  }
  // A layout with writable pages among the read-only ones gets no hull.
  if (lo < hi && writable_lo >= hi) s = Span{lo, hi};
  return 1;  // the first object is the program itself
}

Span main_constants() {
  Span s;
  dl_iterate_phdr(note_main, &s);
  return s;
}

}  // namespace

bool in_program_constants(const void* p) {
  static const Span span = main_constants();
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  return at - span.lo < span.hi - span.lo;
}

}  // namespace lorgis::platform
