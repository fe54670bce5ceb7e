// The buffered front-to-back DBF writer: field formatting, blocks of records
// and the header written last.
#include "generator/dbf_stream.h"

#include <algorithm>
#include <cstring>

#include "xbase/dates.h"

namespace lorgis::generator {

namespace {

constexpr std::size_t kBlock = 8u << 20;

// value / 10^scale written with `decimals` places, cut (not rounded) when
// the field has fewer places than the value.
std::string fixed_text(std::int64_t value, int scale, int decimals) {
  bool negative = value < 0;
  std::uint64_t v = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = std::to_string(v);
  if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
  std::string frac = digits.substr(digits.size() - static_cast<std::size_t>(scale));
  frac.resize(static_cast<std::size_t>(std::max(decimals, 0)), '0');
  std::string out = negative ? "-" + whole : whole;
  if (decimals > 0) out += "." + frac;
  return out;
}

}  // namespace

Result<std::unique_ptr<DbfStreamWriter>> DbfStreamWriter::create(const std::string& path,
                                                                 const std::vector<storage::FieldSpec>& fields,
                                                                 xbase::Date stamp) {
  auto laid = storage::layout_fields(fields, path);
  if (!laid.ok()) return laid.take_error();
  std::unique_ptr<DbfStreamWriter> w(new DbfStreamWriter);
  w->path_ = path;
  w->temp_path_ = path + ".part";
  storage::DbfHeader& h = w->header_;
  h.fields = std::move(*laid);
  h.version = storage::kDbfVersionPlain;
  h.update_year = stamp.year();
  h.update_month = stamp.month();
  h.update_day = stamp.day();
  h.header_length = static_cast<std::uint32_t>(storage::kDbfHeaderSize + storage::kDbfFieldSize * h.fields.size() + 1);
  h.record_length = static_cast<std::uint32_t>(h.fields.back().offset + h.fields.back().length);
  auto f = platform::create_file(w->temp_path_, platform::CreateMode::kTruncate);
  if (!f.ok()) return f.take_error();
  w->file_ = std::move(*f);
  w->blank_.assign(h.record_length, ' ');
  for (const storage::DbfField& fd : h.fields)
    if (fd.type == 'N') {
      std::string zero = fixed_text(0, 0, fd.decimals);
      if (static_cast<int>(zero.size()) <= fd.length)
        std::memcpy(&w->blank_[static_cast<std::size_t>(fd.offset + fd.length) - zero.size()], zero.data(), zero.size());
    }
  w->buffer_.reserve(kBlock + h.record_length);
  w->offset_ = h.header_length;
  return w;
}

DbfStreamWriter::~DbfStreamWriter() {
  if (finished_) return;
  file_.reset();
  (void)platform::remove_file(temp_path_);
}

const storage::DbfField* DbfStreamWriter::field(std::string_view name) const {
  for (const storage::DbfField& f : header_.fields)
    if (f.name == name) return &f;
  return nullptr;
}

void DbfStreamWriter::begin_record() {
  // The record is formatted in place at the end of the block buffer, which
  // never grows past its reserve (end_record flushes a full block).
  drop_open_record();
  record_at_ = buffer_.size();
  buffer_ += blank_;
  record_open_ = true;
}

void DbfStreamWriter::drop_open_record() {
  if (record_open_) buffer_.resize(record_at_);
  record_open_ = false;
}

void DbfStreamWriter::put_text(const storage::DbfField* f, std::string_view cp866) {
  if (f == nullptr) return;
  auto n = std::min<std::size_t>(cp866.size(), static_cast<std::size_t>(f->length));
  char* at = field_at(*f);
  std::memset(at, ' ', static_cast<std::size_t>(f->length));
  // An empty view may carry no data at all.
  if (n != 0) std::memcpy(at, cp866.data(), n);
}

void DbfStreamWriter::put_number_text(const storage::DbfField* f, const std::string& digits) {
  if (f->type != 'N') {
    put_text(f, digits);
    return;
  }
  char* at = field_at(*f);
  auto len = static_cast<std::size_t>(f->length);
  if (digits.size() > len) {
    std::memset(at, '*', len);
    return;
  }
  std::memset(at, ' ', len - digits.size());
  std::memcpy(at + len - digits.size(), digits.data(), digits.size());
}

void DbfStreamWriter::put_int(const storage::DbfField* f, std::int64_t value) { put_fixed(f, value, 0); }

void DbfStreamWriter::put_fixed(const storage::DbfField* f, std::int64_t value, int scale) {
  if (f == nullptr) return;
  put_number_text(f, fixed_text(value, scale, f->type == 'N' ? f->decimals : scale));
}

void DbfStreamWriter::put_date(const storage::DbfField* f, xbase::Date date) {
  if (f == nullptr) return;
  if (date.empty()) {
    put_text(f, "");
    return;
  }
  put_text(f, xbase::dtos(date));
}

Status DbfStreamWriter::end_record() {
  if (!record_open_) return ok_status();
  record_open_ = false;
  ++count_;
  if (buffer_.size() >= kBlock) return flush();
  return ok_status();
}

Status DbfStreamWriter::flush() {
  if (buffer_.empty()) return ok_status();
  LORGIS_TRY(file_->write_at(offset_, buffer_.data(), buffer_.size()));
  offset_ += buffer_.size();
  buffer_.clear();
  return ok_status();
}

Status DbfStreamWriter::finish() {
  drop_open_record();
  buffer_.push_back(static_cast<char>(storage::kDbfEofMark));
  LORGIS_TRY(flush());
  header_.record_count = count_;
  std::string head = storage::build_dbf_header(header_);
  LORGIS_TRY(file_->write_at(0, head.data(), head.size()));
  LORGIS_TRY(file_->sync());
  file_.reset();
  LORGIS_TRY(platform::rename_file(temp_path_, path_));
  finished_ = true;
  return ok_status();
}

}  // namespace lorgis::generator
