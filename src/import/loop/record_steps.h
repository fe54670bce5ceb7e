// The fixed sequence of the record loop: every call the loop makes for a
// record, in order, by its name. Later steps read what earlier ones set or
// wrote back into the record, so the order is exact. Every step has its
// function, except a step that has nothing to do in this program, which
// says why instead; the loop passes over it.
//
// Each entry carries its step number; calls that share a number belong
// together. Numbers 1 to 8 run for every record; the ownership test is 9,
// and 10 to 60 run only for records of the МО of the file. The findings of
// a record (61) and the entry of a record of another МО (62) are the loop's
// own (record_loop.cpp).
#pragma once

#include <span>
#include <vector>
#include <string_view>

#include "import/check_kit.h"

namespace lorgis::import {

struct RecordStep {
  int step = 0;           // number of the loop step
  std::string_view name;  // the routine or check the step calls
  CheckFn run = nullptr;  // null only for a step left empty on purpose
  std::string_view empty_because = {};  // why a step has no function
};

std::span<const RecordStep> steps_before_ownership();
std::span<const RecordStep> own_record_steps();

// The names of the steps that have no function and say no reason for it,
// in order: none, in a sound build.
std::vector<std::string_view> steps_not_built();

}  // namespace lorgis::import
