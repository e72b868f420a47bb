#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace ado::sql {

// One token of a SQL text. The tokenizer returns one token's length and kind at a time.
struct Token {
  enum Kind { Space, Comment, Word, Bracketed, DoubleQuoted, String, Number, Punct, Param };
  Kind kind;
  QString text;
  bool is(const char* word) const { return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
  bool isPunct(const char* p) const { return kind == Punct && text == QLatin1String(p); }
  bool significant() const { return kind != Space && kind != Comment; }
};

// Kind and length of the token that starts at `pos`.
Token::Kind NextToken(const QString& text, int pos, int* length);
// The tokens refer to the characters of `text` (changing one copies it): text must outlive them.
std::vector<Token> Tokenize(const QString& text);
QString Join(const std::vector<Token>& tokens, size_t from = 0, size_t to = size_t(-1));
// The value of a string literal token (quotes removed, doubled quotes undone, N prefix dropped).
QString StringValue(const Token& t);
Token StringToken(const QString& value);

// T-SQL with every text literal national (N'...'): the server's text columns are NVARCHAR, and
// a plain literal is read in the database's code page first (outside it a character becomes ?).
// The literal naming HASHBYTES' algorithm or a SERVERPROPERTY stays as written.
QString National(const QString& text);

// Where the statement's own keyword sequence starts (such as {"ORDER", "BY"}): outside quoted
// literals, bracketed names, comments and parentheses. -1 when the statement has none.
int FindKeyword(const QString& text, const QStringList& words, int from = 0, bool anyDepth = false);
// Typed text as the content of a LIKE literal that matches it as typed: quotes doubled, and
// %, _ and [ escaped as SQL Server escapes them.
QString LikeText(const QString& text);

}  // namespace ado::sql
