/*
 * Tests the gridsql functions that build the grid's SQL text and labels: alias tables read from a
 * SELECT, the discovery statement that matches no rows, count and WHERE assembly, TOP/NOT IN
 * paging, ORDER BY built from header clicks, search conditions, page lists and column widths.
 * Every case compares exact text, spaces included, so a change to the spacing in any builder shows
 * up here.
 */
#include "GridSql.h"
#include <gtest/gtest.h>

using namespace gridsql;

TEST(Alias, ParseLookUpAndExpand) {
  // Each "as" alias becomes one entry with both sides in brackets, and the table always ends with
  // one empty entry.
  const auto t = CargarAlias("SELECT Codigo as [Código], Nombre as Cliente FROM Clientes ");
  ASSERT_EQ(t.size(), 3);
  EXPECT_EQ(t[0].Expresion, "[Codigo]");
  EXPECT_EQ(t[0].Alias, "[Código]");
  EXPECT_EQ(t[1].Expresion, "[Nombre]");
  EXPECT_EQ(t[1].Alias, "[Cliente]");
  EXPECT_TRUE(t[2].Expresion.isEmpty() && t[2].Alias.isEmpty());
  // Direction 0 maps an alias to its expression, ignoring case; direction 1 maps an expression to
  // its alias. A name that is not in the table comes back unchanged.
  EXPECT_EQ(EquiCampo(t, "[cliente]", 0), "[Nombre]");
  EXPECT_EQ(EquiCampo(t, "[Codigo]", 1), "[Código]");
  EXPECT_EQ(EquiCampo(t, "[Otro]", 0), "[Otro]");
  EXPECT_EQ(ExpandirAlias(t, "[Código], [Cliente], ID"), "[Codigo] as [Código], [Nombre] as [Cliente], ID");
  // A select list without aliases yields only the empty trailing entry.
  EXPECT_EQ(CargarAlias("SELECT A, B FROM T").size(), 1);
  const auto b = CargarAlias("SELECT [Mi Col] as X, y FROM T");
  EXPECT_EQ(b[0].Expresion, "[Mi Col]");
  EXPECT_EQ(b[0].Alias, "[X]");
  // A typed filter holding " as " is a literal, not an alias.
  const auto f = CargarAlias("SELECT IdArticulo, D.DESCRIPCION, T.DESCRIPCION as MARCA FROM V WHERE DESCRIPCION LIKE '%JUEGO as MARCA ESPAÑOLA%' ");
  // Only the select list is scanned, so the result is the one real alias plus the empty entry.
  ASSERT_EQ(f.size(), 2);
  EXPECT_EQ(f[0].Expresion, "[T.DESCRIPCION]");
  EXPECT_EQ(f[0].Alias, "[MARCA]");
}

TEST(Statements, DiscoveryCountWhereAndPage) {
  // An existing WHERE is wrapped in parentheses and ANDed with 1=0, and the outer ORDER BY is
  // dropped while one inside a literal is kept. A statement with no WHERE gets WHERE 1=0, and TOP
  // stays in place.
  EXPECT_EQ(Descubrimiento("SELECT a FROM t WHERE b IN (SELECT b FROM u WHERE c = 1) or e = 2 "),
            "SELECT a FROM t WHERE (b IN (SELECT b FROM u WHERE c = 1) or e = 2) AND 1=0");
  EXPECT_EQ(Descubrimiento("SELECT a FROM t WHERE d LIKE '% order by %' ORDER BY a"),
            "SELECT a FROM t WHERE (d LIKE '% order by %') AND 1=0");
  EXPECT_EQ(Descubrimiento("SELECT TOP 10 a FROM t ORDER BY a"), "SELECT TOP 10 a FROM t WHERE 1=0");
  const char* sql = "SELECT Codigo, Nombre FROM Clientes WHERE Activo = 1 Order by Nombre ";
  // The count statement: the statement itself without a search, else its columns with the search.
  struct Conteos { const char* sql; const char* filtro; const char* columnas; const char* esperado; } conteos[] = {
      {sql, "", "x", sql},
      {sql, "F", "L", "SELECT Codigo, Nombre FROM Clientes WHERE Activo = 1  and F"},
      {"SELECT A FROM T ", "F", "[A], ID", "SELECT [A], ID FROM T  where F"},
  };
  // Without a filter the statement is returned untouched and the columns are ignored. With a
  // filter and a WHERE, the select list stays, ORDER BY is cut and "and F" is appended, leaving a
  // double space. Without a WHERE the columns replace the select list and " where F" follows.
  for (const auto& r : conteos) EXPECT_EQ(Conteo(r.sql, r.filtro, r.columnas), r.esperado) << r.sql << " / " << r.filtro;
  struct Wheres { const char* sql; const char* filtro; const char* esperado; } wheres[] = {
      {sql, "", "WHERE Activo = 1 "},
      {sql, "F", "WHERE Activo = 1  AND F"},
      {"SELECT A FROM T ", "F", " where F"},
      {"SELECT A FROM T ", "", ""},
  };
  // The filter is ANDed after the statement's own condition, or becomes the whole clause. A
  // statement with neither gives an empty string.
  for (const auto& r : wheres) EXPECT_EQ(ArmarWhere(r.sql, r.filtro), r.esperado) << r.sql << " / " << r.filtro;
  // A page: the page's rows, skipping those of the pages before it, in the statement's order ended
  // by the key, so that ties come in one order on any server.
  struct Paginas {
    // Each field is one argument of ArmarPaginacion, and from is the FROM clause it returns.
    const char* sql; const char* clave; const char* pagina; int tam; const char* filtro; const char* where; const char* orden;
    const char* from;
  } paginas[] = {
      {"SELECT A FROM T ", "", "1", 20, "", "", "",
       " FROM (SELECT TOP 20 *  FROM T WHERE ID NOT IN (SELECT TOP 0 ID FROM T   Order by ID )   Order by ID ) AS Paginacion "},
      {sql, "Codigo", "3", 20, "", "WHERE Activo = 1 ", " Order by Nombre ",
       " FROM (SELECT TOP 20 *  FROM Clientes WHERE Codigo NOT IN (SELECT TOP 40 Codigo FROM Clientes WHERE Activo = 1  "
       " Order by Nombre, Codigo )  and Activo = 1   Order by Nombre, Codigo ) AS Paginacion "},
      {sql, "Codigo", "1", 5, "F", "WHERE Activo = 1  AND F", " Order by [Codigo] Desc ",
       " FROM (SELECT TOP 5 *  FROM Clientes WHERE Codigo NOT IN (SELECT TOP 0 Codigo FROM Clientes WHERE Activo = 1  AND F  Order by [Codigo] Desc ) "
       " and F and Activo = 1   Order by [Codigo] Desc ) AS Paginacion "},
      {"SELECT A FROM T ", "K", "1", 0, "", "", "",
       " FROM (SELECT TOP 0 *  FROM T WHERE K NOT IN (SELECT TOP 0 K FROM T   Order by K )   Order by K ) AS Paginacion "},
  };
  // The inner TOP skips (page − 1) × size keys: page 3 at 20 per page gives TOP 40. The key is
  // appended to the order unless the order already contains it, and the filter and WHERE appear
  // both inside and outside the NOT IN. A page size of 0 gives TOP 0.
  for (const auto& r : paginas)
    EXPECT_EQ(ArmarPaginacion(r.sql, r.clave, r.pagina, r.tam, 2, r.filtro, r.where, r.orden).from, r.from) << r.sql << " page " << r.pagina;
  auto p1 = ArmarPaginacion("SELECT A FROM T ", "", "1", 20, 2, "", "", "");
  // With no key given, the builder pages on ID.
  EXPECT_EQ(p1.primaryKey, "ID");  // no key given: the table's ID
  // With empty extra arguments the page statement is SELECT, the columns, the FROM clause and a
  // trailing space.
  EXPECT_EQ(SentenciaPagina("[A], ID", p1.from, "", ""), "SELECT  [A], ID " + p1.from + " ");
}

TEST(Paging, PageListsOrdinalsAndWidths) {
  // The page count rounds up: 41 rows at 20 per page give 3 pages. No rows give no pages, and a
  // size of 0 gives a single page.
  EXPECT_EQ(ListaPaginas(41, 20), QStringList({"1", "2", "3"}));
  EXPECT_EQ(ListaPaginas(40, 20), QStringList({"1", "2"}));
  EXPECT_TRUE(ListaPaginas(0, 20).isEmpty());
  EXPECT_EQ(ListaPaginas(7, 0), QStringList({"1"}));
  // The width is the digit count of (page − 1) × size + rows, plus one. For example, page 50 with
  // 21 rows gives 49 × 20 + 21 = 1001, which has four digits, so the width is 5.
  EXPECT_EQ(AnchoOrdinalX(3, 20, 21), 3);  // 61 has two digits, plus one
  EXPECT_EQ(AnchoOrdinalX(1, 20, 1), 2);   // header only: sized for 1
  EXPECT_EQ(AnchoOrdinalX(50, 20, 21), 5); // 1001
  EXPECT_EQ(AnchoAjustado(25, 3000), 2500);
  EXPECT_EQ(AnchoAjustado(19, 2000), 2500);
}

TEST(Order, SingleAndSeveralColumns) {
  const char* sql = "SELECT A, B FROM T ORDER BY Nombre ";
  // (order so far, sort image clicked, sort mode, statement, current column) → the new order.
  struct Row { const char* antes; int imagen; int modo; const char* sql; const char* col; const char* despues; } rows[] = {
      {" Order by [X] Asc ", 3, 1, sql, "[A]", " Order by [X] Asc "},
      {"x", 0, 1, "SELECT A FROM T ", "[A]", ""},
      {"x", 0, 1, sql, "[A]", " ORDER BY Nombre "},
      {" Order by [A] Asc ", 1, 1, sql, "[B]", " Order by [B] Asc "},
      {"", 1, 2, sql, "[A]", " Order by [A] Asc "},
      {" Order by [A] Asc ", 2, 2, sql, "[B]", " Order by [A] Asc , [B] Desc "},
      {" Order by [A] Asc , [B] Desc ", 2, 2, sql, "[A]", " Order by  [B] Desc , [A] Desc "},
  };
  for (const Row& r : rows) EXPECT_EQ(ArmarOrden(r.antes, r.imagen, r.modo, r.sql, r.col), r.despues) << r.antes << " + " << r.col;
}

TEST(Search, ConditionsAndRefusals) {
  // Text is compared with LIKE on an NVARCHAR conversion, with quotes doubled. The date flag
  // switches to equality on SMALLDATETIME.
  EXPECT_EQ(CondicionColumna("[Codigo]", "12", false), " CONVERT(NVARCHAR(MAX),[Codigo]) LIKE '%12%'");
  EXPECT_EQ(CondicionColumna("[FECHA]", "01/02/2005", true), " CONVERT(SMALLDATETIME,[FECHA]) = '01/02/2005'");
  EXPECT_EQ(CondicionColumna("[N]", "O'Higgins", false), " CONVERT(NVARCHAR(MAX),[N]) LIKE '%O''Higgins%'");
  EXPECT_EQ(CondicionTodos({"[A]", "[B]"}, "ab"), " ( CONVERT(NVARCHAR(MAX),[A]) like '%ab%' or  CONVERT(NVARCHAR(MAX),[B]) like '%ab%') ");
  // An amount is searched as the grid shows it: two decimals, a decimal comma.
  EXPECT_EQ(CondicionColumna("[P]", "12.5", false, true), " REPLACE(LTRIM(STR([P],20,2)),'.',',') LIKE '%12,5%'");
  EXPECT_EQ(CondicionTodos({"[A]", "[P]"}, "1,5", {false, true}),
            " ( CONVERT(NVARCHAR(MAX),[A]) like '%1,5%' or  REPLACE(LTRIM(STR([P],20,2)),'.',',') like '%1,5%') ");
  struct Importe {
    const char* celda;
    const char* mostrado;
  } importes[] = {{"12,5", "12,50"}, {"12.5", "12,50"}, {"1.500", "1500,00"}, {"1.500,25", "1500,25"}, {"7", "7,00"}, {"abc", "abc"}};
  for (const Importe& i : importes) EXPECT_EQ(TextoImporte(i.celda), i.mostrado) << i.celda;
  // The refusal message names the clause in doubled quotes. An acceptable statement gives an empty
  // message.
  EXPECT_TRUE(Rechazo("SELECT * FROM A JOIN B ON 1=1 GROUP BY X").contains("''JOIN''"));
  EXPECT_TRUE(Rechazo("SELECT X FROM A group by X").contains("''GROUP BY''"));
  EXPECT_TRUE(Rechazo("SELECT X FROM A").isEmpty());
  // Leading spaces are dropped before the marker is added, and SinMarca removes the marker
  // together with its space.
  EXPECT_EQ(ConMarca("  Buscar"), "» Buscar");
  EXPECT_EQ(SinMarca("» Buscar"), "Buscar");
}

TEST(Order, ReadAsTheOperatorReadsIt) {
  const std::pair<const char*, const char*> casos[] = {
      {" Order by [DESCRIPCION] Desc ", "DESCRIPCION descendente"},
      {" Order by [DESCRIPCION] Asc , [MARCA] Desc ", "DESCRIPCION ascendente, MARCA descendente"},
      {" ORDER BY a.IdArticulo", "IdArticulo ascendente"},
      {"", "natural"},
  };
  // A qualified column is shown without its prefix, a missing direction reads as ascending, and an
  // empty order reads as natural.
  for (const auto& [sql, texto] : casos) EXPECT_EQ(gridsql::OrdenLegible(sql), texto) << sql;
}
