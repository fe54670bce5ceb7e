// Made-up patients and doctors: names in code page 866, birth dates,
// policy numbers, personal insurance numbers (11 digits) with a valid check number,
// identity documents and insurers.
#pragma once

#include <string>

#include "generator/prng.h"
#include "xbase/value.h"

namespace lorgis::generator {

struct Person {
  std::string family, name, father;  // code page 866
  int sex = 0;                       // 0 female, 1 male
  xbase::Date birth;
  std::string policy;  // 16 digits
  std::string snils;   // 11 digits, the last two the check number
  std::string doc_series, doc_number;
  xbase::Date doc_date;
  int insurer = 0;  // index into insurers()
};

// An adult patient, 18 to 90 years old on `on`, or born on `birth` when given.
Person make_person(Prng& rng, xbase::Date on, xbase::Date birth = {});
// Gives the person another birth date, with the unified policy number
// coding it and an identity document issued after the 14th birthday.
void set_birth(Person& p, xbase::Date birth);
// A personal insurance number: nine digits and their two-digit check number.
std::string make_snils(Prng& rng);

struct Insurer {
  int code;               // SMO NPP
  std::string_view cod_smo;  // two characters as records carry it
  std::string_view name;     // code page 866
};
const Insurer (&insurers())[2];

// The issuer of the identity documents (code page 866).
std::string_view document_issuer();

}  // namespace lorgis::generator
