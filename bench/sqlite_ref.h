// What a user could do instead of our programs: read a DBF file with a few
// lines of plain C++ (no storage engine of ours) and put its rows into
// SQLite through the C API. The references of the benchmarks are built
// from these.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace lorgis::bench {

// A DBF file read whole-record by whole-record in large reads.
class PlainDbfReader {
 public:
  struct Field {
    std::string name;
    char type;
    int offset, length, decimals;
  };

  explicit PlainDbfReader(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY);
    if (fd_ < 0) std::abort();
    unsigned char h[32];
    if (::pread(fd_, h, 32, 0) != 32) std::abort();
    count_ = h[4] | (h[5] << 8) | (h[6] << 16) | (static_cast<std::uint32_t>(h[7]) << 24);
    header_ = h[8] | (h[9] << 8);
    length_ = h[10] | (h[11] << 8);
    std::string desc(header_, '\0');
    if (::pread(fd_, desc.data(), desc.size(), 0) != static_cast<ssize_t>(desc.size())) std::abort();
    int offset = 1;
    for (std::size_t at = 32; at + 32 <= desc.size() && desc[at] != '\x0d'; at += 32) {
      Field f;
      f.name = std::string(desc.data() + at, strnlen(desc.data() + at, 11));
      f.type = desc[at + 11];
      f.length = static_cast<unsigned char>(desc[at + 16]);
      f.decimals = static_cast<unsigned char>(desc[at + 17]);
      if (f.type == 'C') f.length += f.decimals * 256, f.decimals = 0;
      f.offset = offset;
      offset += f.length;
      fields_.push_back(f);
    }
  }
  ~PlainDbfReader() { ::close(fd_); }
  PlainDbfReader(const PlainDbfReader&) = delete;
  PlainDbfReader& operator=(const PlainDbfReader&) = delete;

  const std::vector<Field>& fields() const { return fields_; }
  std::uint32_t count() const { return count_; }

  // Calls each(record bytes) for every record, deleted ones too.
  template <class Each>
  void scan(Each&& each) {
    const std::size_t per_read = std::max<std::size_t>(1, (1u << 20) / length_);
    std::vector<char> buf(per_read * length_);
    for (std::uint32_t r = 0; r < count_;) {
      const std::size_t n = std::min<std::size_t>(per_read, count_ - r);
      const auto bytes = static_cast<ssize_t>(n * length_);
      if (::pread(fd_, buf.data(), static_cast<std::size_t>(bytes), header_ + static_cast<off_t>(r) * length_) !=
          bytes)
        std::abort();
      for (std::size_t i = 0; i < n; ++i) each(std::string_view(buf.data() + i * length_, length_));
      r += static_cast<std::uint32_t>(n);
    }
  }

 private:
  int fd_ = -1;
  std::uint32_t count_ = 0;
  std::size_t header_ = 0, length_ = 0;
  std::vector<Field> fields_;
};

// A field's bytes without the blanks around them.
inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

class SqliteDb {
 public:
  explicit SqliteDb(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) std::abort();
  }
  ~SqliteDb() { sqlite3_close(db_); }
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;
  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n  %s\n", message ? message : "?", sql.c_str());
      std::abort();
    }
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n  %s\n", sqlite3_errmsg(db_), sql.c_str());
      std::abort();
    }
    return st;
  }
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Columns for the fields of a DBF file: numbers REAL, everything else TEXT.
inline std::string sqlite_columns(const std::vector<PlainDbfReader::Field>& fields) {
  std::string out;
  for (const auto& f : fields) {
    if (!out.empty()) out += ", ";
    out += f.name + (f.type == 'N' || f.type == 'F' ? " REAL" : " TEXT");
  }
  return out;
}

// Binds the fields of one record to the parameters 1..n of an insert: a
// number as a REAL (NULL when blank), other fields as their trimmed text.
inline void bind_record(sqlite3_stmt* st, const std::vector<PlainDbfReader::Field>& fields, std::string_view rec) {
  char number[64];
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    const std::string_view v = trimmed(rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)));
    const int at = static_cast<int>(i) + 1;
    if (f.type == 'N' || f.type == 'F') {
      if (v.empty() || v.size() >= sizeof number) {
        sqlite3_bind_null(st, at);
        continue;
      }
      std::memcpy(number, v.data(), v.size());
      number[v.size()] = '\0';
      sqlite3_bind_double(st, at, std::strtod(number, nullptr));
    } else {
      sqlite3_bind_text(st, at, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);  // the record outlives the step
    }
  }
}

}  // namespace lorgis::bench
