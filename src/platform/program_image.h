// Whether an address lies in the running program's read-only image: its
// code and constants (string literals among them). Bytes there never
// change while the program runs, so a cache keyed by such an address may
// trust the address alone.
#pragma once

namespace lorgis::platform {

bool in_program_constants(const void* p);

}  // namespace lorgis::platform
