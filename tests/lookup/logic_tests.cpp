/*
 * Tests the statement logic behind the lookups without a database. ArmarSentencia builds a lookup
 * statement from a table name or query, a list of masks and a column-list function. Narrow adds
 * the like condition used by F5, and Anidar gives each family code the index of its parent for the
 * tree.
 */
#include "ConsultaLogic.h"
#include <gtest/gtest.h>

using namespace consulta;

namespace {
// Each mask holds a table, a |-delimited column list and an optional fixed condition;
// V_TA_TECNICOS has a single column and so cannot be searched.
const std::vector<Mascara> kDefecto = {
    {"V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", ""}, {"VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|", ""},
    {"VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|", ""}, {"V_TA_TECNICOS", "|NOMBRE|", ""},
    {"CON_CONDICION", "|A|B|", "B > 1"}};
// Column lists handed to ArmarSentencia; tables not named here give an empty list.
QStringList cols(const QString& t) {
  if (t == "V_TA_RUBROS") return {"ID", "IDRUBRO", "DESCRIPCION", "FECHAHORA_GRABACION"};
  if (t == "SINDESC") return {"ID", "CODIGO", "VALOR"};
  return {};
}
}  // namespace

TEST(ArmarSentencia, Table) {
  // Fields: input text, whether masks are used, whether the mask file exists, requested search
  // field, caller's where, optional statement, TOP count, then the expected statement, search
  // field and message.
  struct Case { const char* sql; bool usar; bool archivo; const char* campo; const char* where; const char* opcional; int top;
                const char* out; const char* campoOut; const char* mensaje;
  } cases[] = {
      {"VT_PROVEEDORES", true, true, "", "", "", 1000,
       "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL,CODIGO", "RAZON_SOCIAL", ""},
      {"vt_clientes", true, true, "CODIGO", "", "", 50,
       "SELECT TOP 50 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 ORDER BY CODIGO,RAZON_SOCIAL,CONTACTO", "CODIGO",
       ""},
      {"V_MA_ARTICULOS", true, true, "", "RUBRO = 1", "", 1000,
       "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM V_MA_ARTICULOS WHERE RUBRO = 1 ORDER BY DESCRIPCION,IDARTICULO", "DESCRIPCION", ""},
      {"V_MA_ARTICULOS", true, true, "", "", "", 1000,
       "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION,IDARTICULO", "DESCRIPCION",
       ""},
      {"CON_CONDICION", true, true, "", "X = 2", "", 1000, "SELECT TOP 1000 A,B FROM CON_CONDICION WHERE B > 1 ORDER BY A,B", "A", ""},
      {"V_TA_TECNICOS", true, true, "", "", "", 1000, "V_TA_TECNICOS", "", "Debe configurar la consulta para esta tabla"},
      {"V_TA_RUBROS", true, true, "X", "W", "", 1000, "SELECT TOP 1000 IDRUBRO,DESCRIPCION FROM V_TA_RUBROS ORDER BY DESCRIPCION,IDRUBRO",
       "DESCRIPCION", ""},
      {"SINDESC", false, true, "", "", "", 1000, "SELECT TOP 1000 CODIGO,VALOR FROM SINDESC ORDER BY CODIGO,VALOR", "CODIGO", ""},
      {"V_TA_RUBROS", false, true, "", "", "SELECT 1", 1000, "SELECT 1", "", ""},
      {"V_TA_RUBROS", true, false, "", "", "", 1000, "V_TA_RUBROS", "", ""},
      {"select a from b", true, true, "", "", "", 1000, "select a from b", "", ""},
  };
  // The cases show that a requested field moves to the front of ORDER BY. The default filters are
  // Dada_De_Baja = 0 or SUSPENDIDO = 0, and a caller's where replaces them, while a mask's own
  // condition overrides the caller's. A table without a mask is built from its columns less ID and
  // FECHAHORA_GRABACION, with DESCRIPCION first. Text that is already a statement comes back
  // unchanged.
  for (auto& c : cases) {
    const Armado a = ArmarSentencia(c.sql, c.usar, c.archivo, kDefecto, c.campo, c.where, c.opcional, c.top, cols);
    EXPECT_EQ(a.sentencia, c.out) << c.sql;
    EXPECT_EQ(a.campoBusqueda, c.campoOut) << c.sql;
    EXPECT_EQ(a.mensaje, c.mensaje) << c.sql;
  }
}

TEST(Narrow, F5Conditions) {
  const QString s = "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL";
  // The statement already has a where, so the condition is joined with "and" before ORDER BY.
  EXPECT_EQ(Narrow(s, s, "RAZON_SOCIAL", "MOLINO"),
            "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0  and RAZON_SOCIAL like '%MOLINO%' ORDER BY RAZON_SOCIAL");
  const QString t = "SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS";
  // With no where and no ORDER BY the clause is added at the end with a trailing space, and
  // narrowing the result again adds an "and" condition.
  const QString once = Narrow(t, t, "Descripcion", "pint");
  EXPECT_EQ(once, "SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS where Descripcion like '%pint%' ");
  EXPECT_EQ(Narrow(once, once, "IDFAMILIA", "02"), once + " and IDFAMILIA like '%02%' ");
  // The quote in the text is doubled inside the literal.
  EXPECT_EQ(Narrow(t, t, "Descripcion", "D'Angelo"), t + " where Descripcion like '%D''Angelo%' ");
}

TEST(Anidar, NestingByCodeLength) {
  // Each entry is the index of the nearest earlier code that is a prefix of this one, or -1 for a
  // top-level code: "010101" hangs from "01", and "0101" before "01" has no parent.
  EXPECT_EQ(Anidar({"01", "0101", "0102", "02"}), std::vector<int>({-1, 0, 0, -1}));
  EXPECT_EQ(Anidar({"01", "010101"}), std::vector<int>({-1, 0}));
  EXPECT_EQ(Anidar({"0101", "01"}), std::vector<int>({-1, -1}));
  EXPECT_EQ(Anidar({"01", "0101", "010101", "02", "0201"}), std::vector<int>({-1, 0, 1, -1, 3}));
  EXPECT_TRUE(Anidar({}).empty());
}
