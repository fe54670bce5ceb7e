// Splitting expression text into tokens.
#include "expr/lexer.h"

#include "expr/node.h"
#include "text/cp866.h"

namespace lorgis::expr::detail {

namespace {

// Cuts expression text into tokens from left to right. The first byte of each token, at times with
// the one after it, selects the branch in tokenize(), which records the 1-based column and leaves
// i just past the token. Bad input ends the scan at once with a syntax error at its column. Names
// come out upper-cased, and a kEnd token closes the list.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII letters and the underscore count; a byte from 0x80 up outside a text literal ends in
// the error branch of tokenize().
bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }

// Folds a only, so b must already be in upper case, as the entries of kDotWords are.
bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (text::upper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
  return true;
}

// The dotted words: .T. .F. .Y. .N. .AND. .OR. .NOT.
struct DotWord {
  std::string_view word;
  Tok kind;
};
// Every word closes with its own dot, so none is the beginning of another and their order does not
// affect the match.
constexpr DotWord kDotWords[] = {
    {".T.", Tok::kTrue},   {".F.", Tok::kFalse}, {".Y.", Tok::kTrue},  {".N.", Tok::kFalse},
    {".AND.", Tok::kAnd},  {".OR.", Tok::kOr},   {".NOT.", Tok::kNot},
};

}  // namespace

std::string describe(const Token& t) {
  switch (t.kind) {
    case Tok::kEnd: return "end of expression";
    case Tok::kString: return "text literal";
    case Tok::kNumber:
    case Tok::kName: return "'" + t.text + "'";
    default: return "'" + t.text + "'";
  }
}

Result<std::vector<Token>> tokenize(std::string_view text) {
  std::vector<Token> out;
  auto err = [&](std::size_t pos, std::string what) {
    return expression_error(ErrorKind::kSyntax, kGenSyntax, what, text, static_cast<int>(pos) + 1, "compile");
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    Token t;
    t.column = static_cast<int>(i) + 1;
    const std::size_t start = i;
    // A dot opens a number only before a digit: ".5" is a number, while ".T." goes on to the
    // dotted words.
    if (is_digit(c) || (c == '.' && i + 1 < text.size() && is_digit(text[i + 1]))) {
      while (i < text.size() && is_digit(text[i])) ++i;
      // The dot is taken only when a digit follows, so in "1.AND.X" the number ends after 1 and
      // .AND. remains whole.
      if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i;
      }
      // Refuses "12AB" at column 3 instead of splitting it into a number and a name.
      if (i < text.size() && is_name_char(text[i])) return err(i, "Syntax error: bad number");
      t.kind = Tok::kNumber;
      t.text.assign(text.substr(start, i - start));
    } else if (is_name_start(c)) {
      while (i < text.size() && is_name_char(text[i])) ++i;
      t.kind = Tok::kName;
      t.text = text::upper(text.substr(start, i - start));
    } else if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      // There is no escape character: the first closing mark ends the literal. The other kinds of
      // quote may stand inside, as in "it's".
      std::size_t end = text.find(close, i + 1);
      if (end == std::string_view::npos) return err(i, "Syntax error: unterminated text literal");
      t.kind = Tok::kString;
      t.text.assign(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '.') {
      bool found = false;
      for (const auto& w : kDotWords) {
        // substr() stops at the end of the text, and the shorter piece then fails the size test,
        // so nothing is read past the end.
        if (equal_nocase(text.substr(i, w.word.size()), w.word)) {
          t.kind = w.kind;
          t.text.assign(w.word);
          i += w.word.size();
          found = true;
          break;
        }
      }
      if (!found) return err(i, "Syntax error: unexpected '.'");
    } else {
      // At the last byte n is zero, which matches no second character, so the operator is taken as
      // a single one.
      const char n = i + 1 < text.size() ? text[i + 1] : '\0';
      auto two = [&](Tok k) {
        t.kind = k;
        t.text.assign(text.substr(i, 2));
        i += 2;
      };
      auto one = [&](Tok k) {
        t.kind = k;
        t.text.assign(1, c);
        i += 1;
      };
      switch (c) {
        case '(': one(Tok::kLParen); break;
        case ')': one(Tok::kRParen); break;
        case ',': one(Tok::kComma); break;
        case '+': one(Tok::kPlus); break;
        // The longer operator wins, so a minus directly before '>' is always an arrow.
        case '-': n == '>' ? two(Tok::kArrow) : one(Tok::kMinus); break;
        case '*': n == '*' ? two(Tok::kPower) : one(Tok::kStar); break;
        case '^': one(Tok::kPower); break;
        case '/': one(Tok::kSlash); break;
        case '%': one(Tok::kPercent); break;
        case '$': one(Tok::kDollar); break;
        case '#': one(Tok::kNotEqual); break;
        case '=': n == '=' ? two(Tok::kExactEqual) : one(Tok::kEqual); break;
        case '!': n == '=' ? two(Tok::kNotEqual) : one(Tok::kNot); break;
        case '<':
          if (n == '=') {
            two(Tok::kLessEqual);
          } else if (n == '>') {
            two(Tok::kNotEqual);
          } else {
            one(Tok::kLess);
          }
          break;
        case '>': n == '=' ? two(Tok::kGreaterEqual) : one(Tok::kGreater); break;
        case '&': return err(i, "Syntax error: macros are not allowed");
        case '{': return err(i, "Syntax error: code blocks are not allowed");
        case ':': return err(i, "Syntax error: assignment is not allowed");
        default: {
          const auto b = static_cast<unsigned char>(c);
          // Control bytes are shown by number: a line feed, which is not skipped as blank space,
          // is reported as "byte 10".
          std::string shown = b >= 0x20 && b != 0x7F ? std::string("'") + c + "'"
                                                     : "byte " + std::to_string(b);
          return err(i, "Syntax error: unexpected " + shown);
        }
      }
    }
    out.push_back(std::move(t));
  }
  Token end;
  end.kind = Tok::kEnd;
  // Lies one past the last byte, so an expression that stops too early, such as "1+", is reported
  // at column 3.
  end.column = static_cast<int>(text.size()) + 1;
  out.push_back(std::move(end));
  return out;
}

}  // namespace lorgis::expr::detail
