// Hashing a new password with libsodium and checking an entered one against the
// stored form, old or new.

#include "app/password.h"

#include <sodium.h>

#include <array>

#include "xbase/strings.h"

namespace lorgis::app {

namespace {

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

StoredForm stored_form(std::string_view stored) {
  std::string_view s = xbase::alltrim(stored);
  if (s.empty()) return StoredForm::kNone;
  if (s.substr(0, kHashedPrefix.size()) == kHashedPrefix) return StoredForm::kHashed;
  return StoredForm::kOlder;
}

Result<std::string> hash_password(std::string_view entry) {
  if (!sodium_ready()) return make_error(ErrorKind::kInternal, "password hashing unavailable");
  std::string_view e = xbase::alltrim(entry);
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), e.data(), e.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return make_error(ErrorKind::kInternal, "password hashing ran out of memory");
  }
  return std::string(out.data());
}

bool password_matches(std::string_view stored, std::string_view entry) {
  if (stored_form(stored) != StoredForm::kHashed || !sodium_ready()) return false;
  std::string s(xbase::alltrim(stored));
  std::string_view e = xbase::alltrim(entry);
  return crypto_pwhash_str_verify(s.c_str(), e.data(), e.size()) == 0;
}

void wipe(std::string& text) {
  if (!text.empty()) sodium_memzero(text.data(), text.size());
  text.clear();
}

}  // namespace lorgis::app
