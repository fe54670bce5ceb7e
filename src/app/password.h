// Stored passwords of the operators table (OPER.PASS, C 128).
//
// A new password is stored as a salted, slow hash in the self-describing
// form of libsodium's crypto_pwhash_str: "$argon2id$v=19$m=...,t=...,p=1$"
// + salt + hash, plain ASCII, under 128 characters. A value starting with
// "$argon2" is of this form; any other non-empty value was written by an
// earlier installation in its own reversible form, whose computation this
// program does not know: such a value never matches (the operator's
// password must be reset by clearing PASS).
//
// The entry is never kept longer than needed: callers pass it in and the
// buffers holding it are wiped after use.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace lorgis::app {

// The prefix that tells a hashed value apart from the older form.
inline constexpr std::string_view kHashedPrefix = "$argon2";

enum class StoredForm { kNone, kHashed, kOlder };

// Form of a stored value (trailing blanks of the field ignored).
StoredForm stored_form(std::string_view stored);

// The stored form of a new password (the trimmed entry). Fails only when
// the library cannot be initialised or memory runs out.
Result<std::string> hash_password(std::string_view entry);

// Whether the trimmed entry matches the stored value.
bool password_matches(std::string_view stored, std::string_view entry);

// Overwrites a buffer that held a password.
void wipe(std::string& text);

}  // namespace lorgis::app
