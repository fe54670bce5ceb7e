// The runtime's error numbers, kept in Error::gen_code and Error::sub_code so
// that the run-time error handler can act on them as the program always has
// (open errors, data corruption and append-lock failures are handled apart).
#pragma once

namespace lorgis::platform {

// Generic codes.
inline constexpr int kEgCreate = 20;
inline constexpr int kEgOpen = 21;
inline constexpr int kEgClose = 22;
inline constexpr int kEgRead = 23;
inline constexpr int kEgWrite = 24;
inline constexpr int kEgUnsupported = 30;
inline constexpr int kEgCorruption = 32;
inline constexpr int kEgDataType = 33;
inline constexpr int kEgDataWidth = 34;
inline constexpr int kEgShared = 37;
inline constexpr int kEgUnlocked = 38;
inline constexpr int kEgReadOnly = 39;
inline constexpr int kEgAppendLock = 40;
inline constexpr int kEgLock = 41;

// Subsystem codes of the table driver.
inline constexpr int kSubOpen = 1001;
inline constexpr int kSubCreate = 1004;
inline constexpr int kSubRead = 1010;
inline constexpr int kSubWrite = 1011;
inline constexpr int kSubCorruption = 1012;
inline constexpr int kSubAppendLock = 1024;

}  // namespace lorgis::platform
