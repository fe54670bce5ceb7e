// The parser of the dictionary source: statements, names, field types and sizes,
// each fault reported with its line.

#include "app/dictionary_source.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "text/cp866.h"

namespace lorgis::app {
namespace {

// '\r' counts as a blank because parse_dictionary_source cuts lines at '\n' alone. In a source
// with CR LF line ends the trim then removes the '\r'; otherwise it would stick to the last word,
// and END would not be recognised.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char ascii_upper(char c) {
  // toupper is undefined for negative values other than EOF, and bytes of UTF-8 text can be
  // negative as plain char, so the cast has to stay.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

// [A-Z_][A-Z0-9_]* (upper case only).
bool is_upper_identifier(std::string_view s) {
  if (s.empty()) return false;
  auto first = static_cast<unsigned char>(s[0]);
  if (!((first >= 'A' && first <= 'Z') || first == '_')) return false;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// A file base name: a letter, then letters, digits or "_", either case.
bool is_file_name(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// Characters of a UTF-8 text in code page 866, or nullopt when a character
// is not in the code page (or the bytes are not UTF-8).
std::optional<std::size_t> cp866_length(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    // The loop header has no step: the loop ends only because decode_utf8 moves i past what it
    // read.
    char32_t cp = text::detail::decode_utf8(utf8, i);
    if (cp == 0xFFFFFFFF || text::from_unicode(cp) < 0) return std::nullopt;
    // Counts characters, not bytes: a Cyrillic letter takes two bytes in UTF-8 but adds one here,
    // as it will take one byte in code page 866.
    ++n;
  }
  return n;
}

// Splits a line into words; a word may be a double-quoted text or
// key="quoted text". Quotes cannot be nested or escaped.
struct Word {
  std::string text;     // the word with the quotes removed from its quoted part
  bool quoted = false;  // the word was (or ended in) a quoted text
};

// Reads the words of one source line and stamps each error with "<source>:<line>: ". It keeps only
// a view of the source name, so the name must outlive the parser; the errors hold their own
// copies.
class LineParser {
 public:
  LineParser(std::string_view source_name, int line) : source_(source_name), line_(line) {}

  Error error(const std::string& what) const {
    return make_error(ErrorKind::kSyntax,
                      std::string(source_) + ":" + std::to_string(line_) + ": " + what,
                      std::string(source_), "parse");
  }

  // Cuts at blanks, except inside quotes. For example, text="a b" becomes one word with the text
  // text=a b and quoted set, and "" becomes an empty word with quoted set. The callers use the
  // flag to tell a description from a bare word.
  Result<std::vector<Word>> split(std::string_view s) const {
    std::vector<Word> words;
    std::size_t i = 0;
    while (true) {
      while (i < s.size() && is_blank(s[i])) ++i;
      if (i >= s.size()) break;
      Word w;
      while (i < s.size() && !is_blank(s[i])) {
        if (s[i] == '"') {
          std::size_t close = s.find('"', i + 1);
          if (close == std::string_view::npos) return error("text without closing quote");
          w.text.append(s.substr(i + 1, close - i - 1));
          w.quoted = true;
          i = close + 1;
          // A closing quote ends the word. Without this check "a"b would pass as two words,
          // although no blank separates them.
          if (i < s.size() && !is_blank(s[i]))
            return error("blank expected after the closing quote");
          break;
        }
        w.text.push_back(s[i++]);
      }
      words.push_back(std::move(w));
    }
    return words;
  }

  // Takes a whole non-negative decimal number. from_chars stops at the first foreign character, so
  // for 12x the end pointer falls short of the word's end and the word is refused; an empty word
  // or one too large for int sets ec.
  Result<int> number(const std::string& word, const char* what) const {
    int v = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size() || v < 0)
      return error(std::string("bad ") + what + " '" + word + "'");
    return v;
  }

  Status check_text(const std::string& text, const std::string& owner) const {
    if (text.empty()) return error("empty description of " + owner);
    auto n = cp866_length(text);
    if (!n) return error("description of " + owner + " has a character outside code page 866");
    // The limit applies to code page 866 characters, so 60 Cyrillic letters pass although they
    // fill 120 bytes here.
    if (*n > kMaxTextLength)
      return error("description of " + owner + " is longer than " +
                   std::to_string(kMaxTextLength) + " characters");
    return ok_status();
  }

 private:
  std::string_view source_;
  int line_;
};

// Checks length and decimals against the type. N returns from its own case; the other known types
// leave the switch and share the final check that decimals are 0. Negative values never get here
// from parse_field, because number() refuses them.
Status check_field_size(const LineParser& lp, const FieldDef& f) {
  const std::string who = "field " + f.name;
  switch (f.type) {
    case 'C':
      if (f.len < 1 || f.len > kMaxCharLength)
        return lp.error(who + ": C length must be 1 to " + std::to_string(kMaxCharLength) +
                        ", not " + std::to_string(f.len));
      break;
    case 'N':
      if (f.len < 1 || f.len > kMaxNumericLength)
        return lp.error(who + ": N length must be 1 to " + std::to_string(kMaxNumericLength) +
                        ", not " + std::to_string(f.len));
      // Leaves room for the decimal point and at least one digit before it: length 4 with 2
      // decimals passes (2 < 3), length 4 with 3 is refused (3 >= 3). With 0 decimals there is no
      // point to fit, so length 1 is allowed.
      if (f.dec > 0 && f.dec >= f.len - 1)
        return lp.error(who + ": " + std::to_string(f.dec) + " decimals need a length above " +
                        std::to_string(f.dec + 1));
      return ok_status();
    case 'D':
      if (f.len != 8) return lp.error(who + ": D length must be 8");
      break;
    case 'L':
      if (f.len != 1) return lp.error(who + ": L length must be 1");
      break;
    case 'M':
      if (f.len != 10) return lp.error(who + ": M length must be 10");
      break;
    default:
      return lp.error(who + ": unknown type '" + std::string(1, f.type) + "'");
  }
  if (f.dec != 0) return lp.error(who + ": only N fields have decimals");
  return ok_status();
}

Result<FieldDef> parse_field(const LineParser& lp, const std::vector<Word>& w, int line) {
  // FIELD NAME T LEN DEC "text"
  if (w.size() != 6 || !w[5].quoted)
    return lp.error("FIELD needs: name, type, length, decimals, \"description\"");
  FieldDef f;
  f.line = line;
  f.name = w[1].text;
  if (f.name.size() > kMaxFieldNameLength)
    return lp.error("field name " + f.name + " is longer than " +
                    std::to_string(kMaxFieldNameLength) + " characters");
  if (!is_upper_identifier(f.name))
    return lp.error("bad field name '" + f.name + "': capitals, digits and _ only, not first a digit");
  if (w[2].text.size() != 1)
    return lp.error("field " + f.name + ": unknown type '" + w[2].text + "'");
  f.type = w[2].text[0];
  auto len = lp.number(w[3].text, "length");
  if (!len) return len.take_error();
  auto dec = lp.number(w[4].text, "decimals");
  if (!dec) return dec.take_error();
  f.len = *len;
  f.dec = *dec;
  LORGIS_TRY(check_field_size(lp, f));
  f.text = w[5].text;
  LORGIS_TRY(lp.check_text(f.text, "field " + f.name));
  return f;
}

// Reads the name and then the attributes in any order, each at most once. Only text is required; a
// missing path or alias stays an empty string. Fields and index keys are still empty on return and
// are added by the caller from the lines that follow.
Result<TableDef> parse_table_head(const LineParser& lp, const std::vector<Word>& w, int line) {
  if (w.size() < 2 || w[1].quoted) return lp.error("TABLE needs a name");
  TableDef t;
  t.line = line;
  t.name = w[1].text;
  if (t.name.size() > kMaxTableNameLength || !is_file_name(t.name))
    return lp.error("bad table name '" + t.name + "': a letter, then letters, digits or _, at most " +
                    std::to_string(kMaxTableNameLength));
  bool have_path = false, have_alias = false, have_text = false;
  for (std::size_t i = 2; i < w.size(); ++i) {
    const std::string& word = w[i].text;
    // Splits at the first '=' only, so a description may hold one itself: text="a=b" gives the key
    // text and the value a=b.
    auto eq = word.find('=');
    if (eq == std::string::npos) return lp.error("unexpected '" + word + "' in TABLE " + t.name);
    std::string key = word.substr(0, eq);
    std::string value = word.substr(eq + 1);
    // The quoted flag is part of the match: path="X" or an unquoted text=abc fits no branch and
    // ends as an unknown attribute.
    if (key == "path" && !w[i].quoted) {
      if (have_path) return lp.error("path given twice");
      have_path = true;
      if (!is_upper_identifier(value) || value.size() > kMaxAliasLength)
        return lp.error("bad folder setting name '" + value + "'");
      t.path = value;
    } else if (key == "alias" && !w[i].quoted) {
      if (have_alias) return lp.error("alias given twice");
      have_alias = true;
      if (!is_upper_identifier(value) || value.size() > kMaxAliasLength)
        return lp.error("bad alias '" + value + "'");
      t.alias = value;
    } else if (key == "text" && w[i].quoted) {
      if (have_text) return lp.error("text given twice");
      have_text = true;
      t.text = value;
      LORGIS_TRY(lp.check_text(t.text, "table " + t.name));
    } else {
      return lp.error("unknown attribute '" + word + "' in TABLE " + t.name +
                      " (path=NAME, alias=NAME, text=\"...\")");
    }
  }
  if (!have_text) return lp.error("TABLE " + t.name + " has no text=\"...\"");
  return t;
}

}  // namespace

// The result points into the caller's vector, so it is valid only until that vector grows or goes
// away.
const TableDef* find_table(const std::vector<TableDef>& tables, std::string_view name) {
  for (const auto& t : tables)
    if (equal_nocase(t.name, name)) return &t;
  return nullptr;
}

// Works through the source line by line, with `open` as its only state: TABLE fills it, FIELD and
// INDEX add to it, END moves it to the result. The first fault ends the parse, so a caller gets
// either all tables or one error, never a partial list.
Result<std::vector<TableDef>> parse_dictionary_source(std::string_view utf8,
                                                      std::string_view source_name) {
  std::vector<TableDef> tables;
  std::optional<TableDef> open;  // the table between TABLE and END
  int line = 0;
  std::size_t pos = 0;
  // Left in place, the mark would become part of the first word, and even a leading # comment
  // would be refused as an unknown statement.
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a byte-order mark some editors write
  while (pos < utf8.size()) {
    std::size_t nl = utf8.find('\n', pos);
    std::string_view raw = utf8.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? utf8.size() : nl + 1;
    // Counted before blank and comment lines are skipped, so that reported numbers match what an
    // editor shows.
    ++line;
    LineParser lp(source_name, line);

    std::size_t b = 0;
    while (b < raw.size() && is_blank(raw[b])) ++b;
    std::size_t e = raw.size();
    while (e > b && is_blank(raw[e - 1])) --e;
    std::string_view s = raw.substr(b, e - b);
    // '#' starts a comment only as the first non-blank character; further along the line it is
    // ordinary text.
    if (s.empty() || s[0] == '#') continue;

    std::size_t kw_end = 0;
    while (kw_end < s.size() && !is_blank(s[kw_end])) ++kw_end;
    std::string_view keyword = s.substr(0, kw_end);

    // Must come before split(), which would drop the quotes from a key and refuse one such as
    // "0"+NAME for lacking a blank after the closing quote.
    if (keyword == "INDEX") {
      // The key is taken whole: it may hold quoted texts and blanks.
      if (!open) return lp.error("INDEX outside a TABLE");
      std::string_view key = s.substr(kw_end);
      while (!key.empty() && is_blank(key.front())) key.remove_prefix(1);
      if (key.empty()) return lp.error("INDEX without a key expression");
      // Tested before the key is added, so the ninth index is accepted and the tenth refused.
      if (open->index_keys.size() == kMaxIndexes)
        return lp.error("table " + open->name + " has more than " + std::to_string(kMaxIndexes) +
                        " indexes");
      if (!cp866_length(key)) return lp.error("index key has a character outside code page 866");
      open->index_keys.emplace_back(key);
      continue;
    }

    auto words = lp.split(s);
    if (!words) return words.take_error();

    if (keyword == "TABLE") {
      if (open)
        return lp.error("TABLE before the END of table " + open->name + " (line " +
                        std::to_string(open->line) + ")");
      auto t = parse_table_head(lp, *words, line);
      if (!t) return t.take_error();
      // Looking through finished tables is enough, since a TABLE inside an open one has just been
      // refused. Case is ignored, so Lpu and LPU clash.
      if (const TableDef* dup = find_table(tables, t->name))
        return lp.error("table " + t->name + " already defined on line " + std::to_string(dup->line));
      open = std::move(*t);
    } else if (keyword == "FIELD") {
      if (!open) return lp.error("FIELD outside a TABLE");
      auto f = parse_field(lp, *words, line);
      if (!f) return f.take_error();
      // An exact comparison is enough here, because parse_field lets only upper-case names
      // through.
      for (const auto& other : open->fields)
        if (other.name == f->name)
          return lp.error("duplicate field " + f->name + " (first on line " +
                          std::to_string(other.line) + ")");
      open->fields.push_back(std::move(*f));
    } else if (keyword == "END") {
      if (!open) return lp.error("END without TABLE");
      if (words->size() != 1) return lp.error("END takes nothing after it");
      // Only at END is the field list known to be complete. A table without any INDEX is accepted.
      if (open->fields.empty()) return lp.error("table " + open->name + " has no fields");
      tables.push_back(std::move(*open));
      // Moving the table out leaves the optional engaged; without the reset the next TABLE would
      // be refused as coming before END.
      open.reset();
    } else {
      return lp.error("unknown statement '" + std::string(keyword) +
                      "' (TABLE, FIELD, INDEX, END or # comment)");
    }
  }
  // The text ended inside a table. The error names the line of its TABLE statement, where the
  // unclosed block begins, not the last line read.
  if (open)
    return LineParser(source_name, open->line).error("table " + open->name + " has no END");
  return tables;
}

}  // namespace lorgis::app
