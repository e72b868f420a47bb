/*
 * Splits T-SQL text into tokens: spaces, comments, words, bracketed and double-quoted names,
 * string literals, numbers, ? parameters and punctuation. NextToken classifies the single token
 * that starts at one position and gives its length. Tokenize loops over it to build tokens that
 * borrow the text's characters. National and FindKeyword scan with NextToken directly and build no
 * vector, while Join, StringValue and StringToken convert between tokens, literal values and text.
 * LikeText escapes typed text for a LIKE pattern without tokenizing.
 */
#include "SqlTokens.h"

namespace ado::sql {

namespace {
// Letters, '_', '#' and '@' may start a word, so @var and #tmp are single words; '$' is allowed
// only after the first character.
bool isWordStart(QChar c) { return c.isLetter() || c == '_' || c == '#' || c == '@'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '#' || c == '@' || c == '$'; }
// Length up to and including the closing quote; a doubled quote stays inside; unclosed runs to the end.
int quoted(const QString& s, int pos, QChar close) {
  int i = pos + 1;
  while (i < s.size()) {
    if (s[i] == close) {
      // A doubled closing character stays inside the literal: for "'a''b'" at 0, the pair at 2 is
      // skipped and the length is 6.
      if (close != ']' && i + 1 < s.size() && s[i + 1] == close) { i += 2; continue; }
      if (close == ']' && i + 1 < s.size() && s[i + 1] == ']') { i += 2; continue; }
      return i - pos + 1;
    }
    ++i;
  }
  return int(s.size()) - pos;
}
}  // namespace

// pos must be inside the text. Every branch then gives *len at least 1, which lets callers advance
// by it.
Token::Kind NextToken(const QString& s, int pos, int* len) {
  const QChar c = s[pos];
  const int n = int(s.size());
  if (c.isSpace()) {
    int i = pos;
    while (i < n && s[i].isSpace()) ++i;
    *len = i - pos;
    return Token::Space;
  }
  if (c == '-' && pos + 1 < n && s[pos + 1] == '-') {
    int i = pos;
    while (i < n && s[i] != '\n') ++i;
    *len = i - pos;
    return Token::Comment;
  }
  if (c == '/' && pos + 1 < n && s[pos + 1] == '*') {
    int e = int(s.indexOf("*/", pos + 2));
    *len = e < 0 ? n - pos : e + 2 - pos;
    return Token::Comment;
  }
  // A national literal keeps its N inside the String token's text, one character longer than the
  // quoted part.
  if ((c == 'N' || c == 'n') && pos + 1 < n && s[pos + 1] == '\'') {
    *len = 1 + quoted(s, pos + 1, '\'');
    return Token::String;
  }
  if (c == '\'') { *len = quoted(s, pos, '\''); return Token::String; }
  if (c == '[') { *len = quoted(s, pos, ']'); return Token::Bracketed; }
  if (c == '"') { *len = quoted(s, pos, '"'); return Token::DoubleQuoted; }
  if (c == '?') { *len = 1; return Token::Param; }
  // Digits and dots, then an exponent only when 'e' is followed by a digit or sign: "1.5e+10" is
  // one 7-character Number, while "12e" is Number "12" followed by Word "e".
  if (c.isDigit() || (c == '.' && pos + 1 < n && s[pos + 1].isDigit())) {
    int i = pos;
    while (i < n && (s[i].isDigit() || s[i] == '.')) ++i;
    if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == '-' || s[i + 1] == '+')) {
      i += 2;
      while (i < n && s[i].isDigit()) ++i;
    }
    *len = i - pos;
    return Token::Number;
  }
  if (isWordStart(c)) {
    int i = pos + 1;
    while (i < n && isWordChar(s[i])) ++i;
    *len = i - pos;
    return Token::Word;
  }
  // Two-character operators are tried first. Near the end, mid yields one character, which none of
  // them matches.
  static const char* two[] = {">=", "<=", "<>", "!=", "!<", "!>", "||", "=="};
  const QStringView pair = QStringView(s).mid(pos, 2);
  for (const char* t : two)
    if (pair == QLatin1String(t)) { *len = 2; return Token::Punct; }
  *len = 1;
  return Token::Punct;
}

std::vector<Token> Tokenize(const QString& text) {
  std::vector<Token> out;
  out.reserve(size_t(text.size() / 4 + 16));  // a token is rarely shorter: a large batch grows the vector once
  for (int pos = 0; pos < text.size();) {
    int len = 1;
    Token::Kind k = NextToken(text, pos, &len);
    // The token borrows the text's characters: a batch of a million tokens allocates nothing per token.
    out.push_back({k, QString::fromRawData(text.constData() + pos, len)});
    pos += len;
  }
  return out;
}

// Joins the half-open range [from, to), clamped to the token count, after reserving the exact
// length.
QString Join(const std::vector<Token>& tokens, size_t from, size_t to) {
  QString s;
  qsizetype n = 0;
  for (size_t i = from; i < tokens.size() && i < to; ++i) n += tokens[i].text.size();
  s.reserve(n);
  for (size_t i = from; i < tokens.size() && i < to; ++i) s += tokens[i].text;
  return s;
}

// N'it''s' gives it's.
QString StringValue(const Token& t) {
  QString s = t.text;
  if (s.startsWith('N') || s.startsWith('n')) s = s.mid(1);
  if (s.startsWith('\'')) s = s.mid(1);
  if (s.endsWith('\'')) s.chop(1);
  return s.replace("''", "'");
}

// The inverse of StringValue: it's becomes 'it''s', in a token that owns its text, unlike those
// from Tokenize.
Token StringToken(const QString& value) {
  QString v = value;
  return {Token::String, '\'' + v.replace('\'', "''") + '\''};
}

// Copies only from the first literal that needs a prefix, so "SELECT 'a'" becomes "SELECT N'a'".
// Literals already written N'...' start with N and are left alone.
QString National(const QString& text) {
  const int n = int(text.size());
  QString out;
  int copied = 0;
  // The last significant word and whether an opening parenthesis followed it.
  QStringView lastWord;
  bool afterOpen = false;
  for (int pos = 0, len = 0; pos < n; pos += len) {
    const Token::Kind k = NextToken(text, pos, &len);
    if (len <= 0) break;
    if (k == Token::Space || k == Token::Comment) continue;
    if (k == Token::String && text[pos] == '\'') {
      // The literal stays plain only right after "HASHBYTES(" or "SERVERPROPERTY(", with blanks
      // and comments allowed between.
      const bool name = afterOpen && (lastWord.compare(QLatin1String("HASHBYTES"), Qt::CaseInsensitive) == 0 ||
                                      lastWord.compare(QLatin1String("SERVERPROPERTY"), Qt::CaseInsensitive) == 0);
      if (!name) {
        if (out.isEmpty()) out.reserve(n + n / 16 + 16);
        out.append(QStringView(text).mid(copied, pos - copied));
        out.append(QLatin1Char('N'));
        copied = pos;
      }
    }
    if (k == Token::Punct && text[pos] == '(') {
      afterOpen = true;
      continue;
    }
    afterOpen = false;
    // Any other significant token clears lastWord, so "HASHBYTES x(" does not count.
    lastWord = k == Token::Word ? QStringView(text).mid(pos, len) : QStringView();
  }
  // No literal was prefixed, so the input is returned unchanged without a copy.
  if (copied == 0 && out.isEmpty()) return text;
  out.append(QStringView(text).mid(copied));
  return out;
}

// Tracks parenthesis depth, never below zero, and skips words nested inside parentheses unless
// anyDepth is set. For {"ORDER","BY"} in "SELECT (SELECT 1 ORDER BY 1) ORDER BY x", the result is
// the second ORDER's position. Words inside string literals, bracketed names and comments are
// never matched, because those are other token kinds.
int FindKeyword(const QString& text, const QStringList& words, int from, bool anyDepth) {
  const int n = int(text.size());
  int depth = 0;
  for (int pos = std::max(0, from), len = 0; pos < n; pos += len) {
    const Token::Kind k = NextToken(text, pos, &len);
    if (len <= 0) break;
    if (k == Token::Punct) {
      const QChar c = text[pos];
      if (c == '(') ++depth;
      else if (c == ')' && depth > 0) --depth;
      continue;
    }
    // With an empty word list nothing matches and the result is -1.
    if (k != Token::Word || (depth != 0 && !anyDepth) || words.isEmpty()) continue;
    if (QStringView(text).mid(pos, len).compare(words[0], Qt::CaseInsensitive) != 0) continue;
    // The rest of the sequence, separated by blanks or comments only.
    int p = pos + len, l = 0;
    bool all = true;
    for (int w = 1; w < words.size() && all; ++w) {
      Token::Kind t;
      while (p < n && ((t = NextToken(text, p, &l)) == Token::Space || t == Token::Comment)) p += l;
      all = p < n && NextToken(text, p, &l) == Token::Word && QStringView(text).mid(p, l).compare(words[w], Qt::CaseInsensitive) == 0;
      p += l;
    }
    if (all) return pos;
  }
  return -1;
}

// "50%_a'b" becomes "50[%][_]a''b".
QString LikeText(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    if (c == '\'') out += "''";
    else if (c == '%' || c == '_' || c == '[') out += QString('[') + c + ']';
    else out += c;
  }
  return out;
}

}  // namespace ado::sql
