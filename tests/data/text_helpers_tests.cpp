/*
 * Tests the DB_Dll helpers that turn values and names into SQL text: literals from SQLValue, the
 * ADO type classifiers, the splitting of bracketed, owner-qualified and linked names, and the SS_
 * synonym rewrite of table names. None takes a fixture; each case compares the exact string a
 * helper returns.
 */
#include "DB_Dll.h"
#include "Registry.h"
#include "Text.h"
#include <gtest/gtest.h>

using basic::Variant;

// With "@" the value is numeric: a comma is the decimal mark, a dot before it groups thousands,
// and empty or Null give 0. With "'" text is quoted with inner quotes doubled, Null gives NULL
// unquoted and an empty variant gives ''. With "" text goes out bare.
TEST(SQLValue, Literals) {
  struct Case { Variant v; const char* tipo; const char* out; } cases[] = {
      {Variant(12.5), "@", "12.5"},
      {Variant("12,50"), "@", "12.5"},
      {Variant("1.234,5"), "@", "1234.5"},
      {Variant(qint64(7)), "@", "7"},
      {Variant(), "@", "0"},
      {Variant::Null(), "@", "0"},
      {Variant::Null(), "'", "NULL"},
      {Variant::Null(), "", "NULL"},
      {Variant("abc"), "'", "'abc'"},
      {Variant("O'Brien"), "'", "'O''Brien'"},  // embedded quotes doubled
      {Variant("abc"), "", "abc"},
      {Variant(), "'", "''"},
      {Variant(qint64(1)), "'", "'1'"},
  };
  for (auto& c : cases) EXPECT_EQ(db().SQLValue(c.v, c.tipo).toStdString(), std::string(c.out)) << c.v.toString().toStdString();
}

TEST(TypeClassifiers, Codes) {
  // Each list holds every code the test expects in that class.
  for (int t : {7, 133, 137, 134, 135, 64}) EXPECT_TRUE(DB_Dll::adodate(t)) << t;
  for (int t : {8, 201, 203, 200, 202, 130}) EXPECT_TRUE(DB_Dll::ADOText(t)) << t;
  EXPECT_FALSE(DB_Dll::ADOText(129));
  for (int t : {20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17}) EXPECT_TRUE(DB_Dll::ADONumeric(t)) << t;
  // 6 and 11 fall outside the numeric class, yet the currency and boolean classifiers claim them
  // below.
  EXPECT_FALSE(DB_Dll::ADONumeric(6));
  EXPECT_FALSE(DB_Dll::ADONumeric(11));
  EXPECT_TRUE(DB_Dll::ADOCurrency(6));
  EXPECT_TRUE(DB_Dll::ADOBoolean(11));
}

TEST(NameHelpers, Table) {
  // Brackets are added only when the name has a space, and never twice.
  EXPECT_EQ(DB_Dll::AddBrackets("Mi Tabla"), "[Mi Tabla]");
  EXPECT_EQ(DB_Dll::AddBrackets("[Mi Tabla]"), "[Mi Tabla]");
  EXPECT_EQ(DB_Dll::AddBrackets("Tabla"), "Tabla");
  EXPECT_EQ(DB_Dll::StripBrackets("[Mi Tabla]"), "Mi Tabla");
  EXPECT_EQ(DB_Dll::StripBrackets("["), "");
  // Only the text before the arrow is kept, trimmed. Nothing before it gives an empty string.
  EXPECT_EQ(DB_Dll::StripConnect("CLIENTES -> GESTION"), "CLIENTES");
  EXPECT_EQ(DB_Dll::StripConnect("->X"), "");
  EXPECT_EQ(DB_Dll::StripConnect("CLIENTES"), "CLIENTES");
  QString owner = "dbo.CLIENTES";
  EXPECT_EQ(DB_Dll::StripOwner(owner), "CLIENTES");
  EXPECT_EQ(owner, "CLIENTES");  // rewritten in place
  // The directory is returned without its trailing backslash. A bare file name has no directory
  // and gives an empty string.
  EXPECT_EQ(DB_Dll::StripFileName("C:\\Valdix\\datos.mdb"), "C:\\Valdix");
  EXPECT_EQ(DB_Dll::StripFileName("datos.mdb"), "");
  QString a = "GESTION.dbo.CLIENTES", b = "dbo.CLIENTES", c = "CLIENTES";
  // With true the part after the first dot is returned; with false the part before it. A name
  // without a dot comes back whole either way.
  EXPECT_EQ(DB_Dll::stSTF(a, true), "dbo.CLIENTES");
  EXPECT_EQ(DB_Dll::stSTF(b, true), "CLIENTES");
  EXPECT_EQ(DB_Dll::stSTF(b, false), "dbo");
  EXPECT_EQ(DB_Dll::stSTF(c, true), "CLIENTES");
  EXPECT_EQ(DB_Dll::stSTF(c, false), "CLIENTES");
}

// Whether a name is rewritten depends on what surrounds it. The same name is changed in one
// position and left in another, as the third, fourth and last cases show. An @Admin_ prefix strips
// itself and stops the rewrite for that name.
TEST(Synonyms, Patterns) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"SELECT * FROM V_MA_ARTICULOS WHERE IDARTICULO = '1'", "SELECT * FROM SS_V_MA_ARTICULOS WHERE IDARTICULO = '1'"},
      {"select * from v_ma_articulos where x = 1", "select * from SS_V_MA_ARTICULOS where x = 1"},
      {"SELECT A.PRECIO FROM V_MA_PRECIOS A,V_MA_ARTICULOS B WHERE A.IDARTICULO = B.IDARTICULO",
       "SELECT A.PRECIO FROM SS_V_MA_PRECIOS A,V_MA_ARTICULOS B WHERE A.IDARTICULO = B.IDARTICULO"},
      {"SELECT * FROM V_MA_ARTICULOS", "SELECT * FROM V_MA_ARTICULOS"},
      {"DELETE FROM @Admin_V_MA_PRECIOS_BORRADOR WHERE IDLISTA = 1", "DELETE FROM V_MA_PRECIOS_BORRADOR WHERE IDLISTA = 1"},
      {"SELECT * FROM @Admin_MA_CUENTAS WHERE X = 1", "SELECT * FROM MA_CUENTAS WHERE X = 1"},
      {"SELECT * FROM V_MA_PRECIOS_BORRADOR WHERE X = 1", "SELECT * FROM SS_V_MA_PRECIOS_BORRADOR WHERE X = 1"},
      {"SELECT * FROM (V_TA_FAMILIAS.X),MA_CUENTAS.Y {MA_CUENTAS.Z", "SELECT * FROM (SS_V_TA_FAMILIAS.X),SS_MA_CUENTAS.Y {SS_MA_CUENTAS.Z"},
      {"SELECT COUNT(*) FROM (V_MA_ARTICULOS)", "SELECT COUNT(*) FROM (V_MA_ARTICULOS)"},
  };
  for (auto& c : cases) EXPECT_EQ(db().SS_TSinonimos(c.in).toStdString(), std::string(c.out)) << c.in;
  // The marker works once.
  const QString once = db().SS_TSinonimos("SELECT * FROM @Admin_V_MA_ARTICULOS WHERE X = 1");
  // The first call only removes the marker, so passing its result through again rewrites the name
  // as in any other statement.
  EXPECT_EQ(db().SS_TSinonimos(once), "SELECT * FROM SS_V_MA_ARTICULOS WHERE X = 1");
}
