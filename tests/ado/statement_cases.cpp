// SQL Server statements on the embedded transport: numbered rows of statement in, rows out.
#include "TestDb.h"
#include <gtest/gtest.h>

namespace {

struct Case {
  int n;
  const char* sql;
  const char* rows;  // fields '|', rows ';'
};

// Every statement form the tool sends, with the meaning SQL Server gives it.
const Case kCases[] = {
    {1, "SELECT TOP 2 IDRUBRO FROM V_TA_RUBROS ORDER BY IDRUBRO", "   1;   2"},
    {2, "SELECT TOP 0 IDRUBRO FROM V_TA_RUBROS", ""},
    {3, "SELECT  [IdArticulo], DESCRIPCION, IDarticulo  FROM (SELECT TOP 2 *  FROM VT_MV_COMPULSA_DISPONIBLES WHERE "
        "IDarticulo NOT IN (SELECT TOP 20 IDarticulo FROM VT_MV_COMPULSA_DISPONIBLES  where idlista='0001' Order by IDarticulo) "
        " and idlista='0001' Order by IDarticulo) AS Paginacion  where idlista='0001' Order by IDarticulo",
     "                    A0021|TORNILLO 21|                    A0021;                    A0022|TORNILLO 22|                    A0022"},
    {4, "SELECT [IDRUBRO], [DESCRIPCION] FROM [V_TA_RUBROS] WHERE [IDRUBRO] = '   2'", "   2|PINTURERIA"},
    {5, "SELECT MAX(CONVERT(INT,IDCOMPULSA)) AS IDCOMPULSA FROM V_MV_COMPULSA", "8"},
    {6, "SELECT IDRUBRO FROM V_TA_RUBROS WHERE CONVERT(NVARCHAR, DESCRIPCION) LIKE '%pint%'", "   2"},
    {7, "SELECT IDCOMPULSA FROM V_MV_COMPULSA WHERE CONVERT(SMALLDATETIME, FECHACARGA) = CONVERT(SMALLDATETIME, '05/03/2026')", "7"},
    {8, "SELECT fechacarga,finalizado,isnull(idlista,'')as idlista,isnull(grupo,'')as grupo,idcompulsa,usuario FROM "
        "V_MV_COMPULSA WHERE IDCOMPULSA=8", "10/04/2026|1||MAYORISTA|8|OPERADOR"},
    {9, "SELECT LEN(IDRUBRO), LEN('ab  '), LEN(NULL) FROM V_TA_RUBROS WHERE IDRUBRO='  10'", "4|2|"},
    {10, "SELECT DESCRIPCION FROM V_TA_RUBROS WHERE LTRIM(RTRIM(IDRUBRO)) ='10'", "ELECTRICIDAD"},
    {11, "SELECT GRUPO FROM V_MA_PRECIOSCab WHERE NOT GRUPO IS NULL AND GRUPO <>'' GROUP BY GRUPO", "MAYORISTA;MINORISTA"},
    {12, "SELECT IdLista, nombre FROM v_ma_preciosCab WHERE TIPOLISTA= 'V' GROUP BY IdLista,nombre ",
     "0001|LISTA GENERAL;0002|LISTA O'BRIEN;0003|LISTA MAYORISTA"},
    {13, "SELECT IDRUBRO FROM v_ta_rubros WHERE descripcion = 'pintureria' OR DESCRIPCION LIKE 'herr%'", "   1;   2"},
    {14, "SELECT IDCOMPULSA FROM V_MV_COMPULSA WHERE FECHACARGA >= '01/04/2026'", "8"},
    {15, "SELECT IDCOMPULSA FROM V_MV_COMPULSA WHERE FECHACARGA = '05/03/26'", "7"},
    {16, "SELECT IDCOMPULSA FROM V_MV_COMPULSA WHERE FECHACARGA BETWEEN '01/03/2026' AND '31/03/2026 23:59'", "7"},
    {17, "SELECT TOP 1 IDRUBRO FROM V_TA_RUBROS WHERE IDRUBRO IN (SELECT TOP 1 RUBRO FROM V_MA_ARTICULOS ORDER BY RUBRO DESC)", "   2"},
    {18, "SELECT 'Rubro ' + DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO='   1'", "Rubro HERRAMIENTAS"},
    {19, "SELECT COUNT(*) FROM V_MV_COMPULSA_detalle WHERE IDCOMPULSA = '   7'", "3"},
    {20, "SELECT COUNT(*) FROM SS_V_MA_ARTICULOS WHERE SUSPENDIDO = 0", "45"},
    {21, "SELECT DESCRIPCION FROM V_MA_ARTICULOS WHERE DESCRIPCION LIKE 'pinza d''angelo%'", "PINZA D'ANGELO"},
    {22, "select  top 1 * from AUX_ERR", ""},
    {23, "SELECT IdArticulo ,DESCRIPCION,PRESENTACION,MARCA,COMPULSA1,COMPULSA2,COMPULSA3  FROM vt_mv_compulsa where IDcompulsa =7",
     "                    A0042|TORNILLO 42|x 1 u.|STANLEY|10|12,5|;                    A0043|TORNILLO 43|x 1 u.|STANLEY|0|8|9;"
     "                    A0045|LATEX 45|x 1 u.|ALBA|5||"},
    {24, "SELECT DESCRIPCION FROM dbo.V_TA_RUBROS WHERE CONVERT(NVARCHAR, IDRUBRO) LIKE '%1%' ORDER BY IDRUBRO", "HERRAMIENTAS;ELECTRICIDAD"},
    {25, "SELECT IDFAMILIA FROM V_TA_FAMILIAS WHERE IDFamilia like '01%' AND LEN(IDFAMILIA) = 6", "010101;010102"},
    {26, "SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE DESCRIPCION LIKE '[LT]%'", "45"},
    {27, "SELECT IDRUBRO FROM V_TA_RUBROS WHERE IDRUBRO = '   2' -- comentario\n", "   2"},
    {28, "SELECT IDCOMPULSA FROM V_MV_COMPULSA WHERE  CONVERT(SMALLDATETIME,[FECHACARGA]) = '05/03/2026'", "7"},
    {29, "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
     "DISTRIBUIDORA NORTE|P001;MAYORISTA O'HIGGINS|P002"},
    {30, "SELECT COUNT(*) from v_ma_articulos  WHERE IDRUBRO = '   2'", "9"},
    {31, "SELECT trim(IDARTICULO), Descripcion, presentacion FROM V_MV_COMPULSA_detalle  WHERE IDCOMPULSA = '   8' ORDER BY IDARTICULO",
     "A0001|TORNILLO 01|x 1 u.;A0002|TORNILLO 02|x 1 u."},
    {32, "SELECT COUNT(*) FROM VT_MV_COMPULSA_DISPONIBLES  where  idlista='0001' AND  DESCRIPCIONARTICULO LIKE 'LATEX%' AND  "
         "RUBRO >= '   2' AND  idFamilia <= '0201'", "8"},
    // NULL in an argument that decides the result gives NULL, as on SQL Server; elsewhere it does not.
    // The owner and the database before it name the file's own objects; an alias.column stays.
    {34, "SELECT [DESCRIPCION] FROM [dbo].[V_TA_RUBROS] WHERE IDRUBRO = '   2'", "PINTURERIA"},
    {35, "SELECT r.DESCRIPCION FROM GESTION.dbo.V_TA_RUBROS r WHERE r.IDRUBRO = '   2'", "PINTURERIA"},
    {36, "SELECT DESCRIPCION FROM [GESTION].[dbo].[V_TA_RUBROS] WHERE IDRUBRO = '   1'", "HERRAMIENTAS"},
    {37, "SELECT DESCRIPCION FROM GESTION..V_TA_RUBROS WHERE IDRUBRO = '   1'", "HERRAMIENTAS"},
    // Trailing blanks are ignored by = and <>, as SQL Server pads the shorter text; leading ones count.
    {38, "SELECT IDRUBRO FROM V_TA_RUBROS WHERE DESCRIPCION = 'pintureria   '", "   2"},
    {39, "SELECT COUNT(*) FROM V_TA_RUBROS WHERE DESCRIPCION <> 'PINTURERIA ' AND IDRUBRO IN ('   1', '   2')", "1"},
    {40, "SELECT COUNT(*) FROM V_TA_RUBROS WHERE IDRUBRO = '2'", "0"},
    {33, "SELECT LEFT(NULL, 2), LEFT('abc', 2), RIGHT('abc', 1), UPPER(NULL), CHARINDEX('a', NULL), CONVERT(INT, NULL), CHARINDEX('r', 'arbol'), "
         "LEN(ISNULL(NULL, 'ab'))", "|ab|c||||2|2"},
};

class StatementCases : public ::testing::TestWithParam<Case> {};

TEST_P(StatementCases, GiveSqlServerRows) {
  TestDb db;
  auto cn = db.open();
  ado::Recordset rs;
  rs.Open(GetParam().sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
  // Without ORDER BY a server may send the rows in any order: they are compared as a set.
  auto filas = [&](QString t) {
    if (QString(GetParam().sql).contains("ORDER BY", Qt::CaseInsensitive)) return t;
    QStringList l = t.split(';');
    l.sort();
    return l.join(';');
  };
  EXPECT_EQ(filas(RowsText(rs)).toStdString(), filas(GetParam().rows).toStdString()) << "case " << GetParam().n;
}

INSTANTIATE_TEST_SUITE_P(Table, StatementCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.param.n); });

QString scalar(const ado::ConnectionPtr& cn, const QString& sql) {
  ado::Recordset rs;
  rs.Open(sql, cn);
  return RowsText(rs);
}

}  // namespace

TEST(StatementBatches, SaveBatchWithTransactionIfExistsAndDates) {
  TestDb db;
  auto cn = db.open();
  const QString CR = "\r", CRLF = "\r\n";
  const QString draft =
      " if Exists(Select * from v_ma_precios_borrador where idarticulo='                    A0001' and idlista='0001')" + CRLF +
      " Update v_ma_precios_borrador set Precio3=8 Where idlista='0001' and idarticulo='                    A0001' else " + CRLF +
      " INSERT INTO v_ma_precios_borrador (IDLISTA,NOMBRE,IDARTICULO,DESCRIPCIONARTICULO,Precio3) VALUES('0001' ,'LISTA GENERAL' ,"
      "'                    A0001' ,'TORNILLO 01' ,8)";
  const QString batch =
      "BEGIN TRANSACTION " + CR + CR +
      " INSERT INTO v_mv_compulsa ( idcompulsa, FECHACARGA, USUARIO,IDLISTA,GRUPO,FINALIZADO) VALUES(20,'12/12/2026','OPERADOR','0001',null,'1')" +
      CR + CR + "insert into V_MV_Compulsa_Detalle ( idcompulsa,IDARTICULO,COMPULSA1,COMPULSA2,COMPULSA3)  Values( 20,'                    A0001',10,0,8)" +
      CRLF + draft + CR + CR;
  long affected = -1;
  cn->Execute(batch, &affected);
  EXPECT_EQ(affected, 3);
  cn->Execute("COMMIT TRANSACTION");
  EXPECT_EQ(scalar(cn, "SELECT FECHACARGA, FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=20"), "12/12/2026|1");
  EXPECT_EQ(scalar(cn, "SELECT Precio3 FROM v_ma_precios_borrador WHERE idlista='0001'"), "8");
  // The same draft again takes the other branch and updates.
  cn->Execute(QString(draft).replace("=8 ", "=7.5 ").replace(",8)", ",7.5)"));
  EXPECT_EQ(scalar(cn, "SELECT COUNT(*), MAX(Precio3) FROM v_ma_precios_borrador"), "1|7,5");
}

TEST(StatementBatches, RollbackSentSeparatelyUndoesTheBatch) {
  TestDb db;
  auto cn = db.open();
  cn->Execute("BEGIN TRANSACTION \r\r DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7\r\n DELETE FROM V_MV_Compulsa WHERE IDCOMPULSA=7\r");
  EXPECT_EQ(scalar(cn, "SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA=7"), "0");
  cn->Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(scalar(cn, "SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7"), "3");
  // A failing statement inside the batch leaves the transaction for the caller to roll back.
  EXPECT_THROW(cn->Execute("BEGIN TRANSACTION \r\r INSERT INTO v_mv_compulsa (idcompulsa) VALUES(30)\r INSERT INTO v_mv_compulsa (idcompulsa) VALUES(7)\r"),
               basic::BasicError);
  ASSERT_EQ(cn->errors().Count(), 1);
  EXPECT_EQ(cn->errors().Item(0).NativeError, 2627);
  EXPECT_EQ(cn->errors().Item(0).SQLState, "23000");
  cn->Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(scalar(cn, "SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA=30"), "0");
  EXPECT_THROW(cn->Execute("ROLLBACK TRANSACTION"), basic::BasicError);  // nothing left to roll back
}

TEST(StatementBatches, GoLinesSeparateStatements) {
  TestDb db;
  auto cn = db.open();
  long n = 0;
  cn->Execute("UPDATE V_TA_RUBROS SET DESCRIPCION='X' WHERE IDRUBRO='   1'\r\nGO\r\nUPDATE V_TA_RUBROS SET DESCRIPCION='Y' WHERE IDRUBRO='   2'\r\nGO", &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(scalar(cn, "SELECT DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO IN ('   1','   2') ORDER BY IDRUBRO"), "X;Y");
}

TEST(StatementErrors, UnknownColumnIs207AndUnknownConstructIsNamed) {
  TestDb db;
  auto cn = db.open();
  ado::Recordset rs;
  EXPECT_THROW(rs.Open("SELECT NOEXISTE FROM V_TA_RUBROS", cn), basic::BasicError);
  ASSERT_EQ(cn->errors().Count(), 1);
  EXPECT_EQ(cn->errors().Item(0).NativeError, 207);
  EXPECT_EQ(cn->errors().Item(0).SQLState, "42S22");
  EXPECT_EQ(cn->errors().Item(0).Description, "El nombre de columna 'NOEXISTE' no es válido.");
  EXPECT_EQ(rs.State(), ado::adStateClosed);

  for (const char* sql : {"DECLARE @x INT", "SELECT TOP 10 PERCENT * FROM V_TA_RUBROS", "EXEC sp_who",
                          "SELECT * FROM V_TA_RUBROS WHERE IDRUBRO = @p",
                          "SET XACT_ABORT ON\rBEGIN TRANSACTION\rUPDATE V_TA_RUBROS SET DESCRIPCION = 'x'\rEXEC sp_who\rCOMMIT TRANSACTION\r"}) {
    try {
      cn->Execute(sql);
      ADD_FAILURE() << sql << " ran";
    } catch (const basic::BasicError& e) {
      EXPECT_TRUE(e.Description.startsWith("Construcción SQL no admitida")) << e.Description.toStdString();
    }
  }
  // The batch refused changed nothing and left no transaction open.
  EXPECT_EQ(scalar(cn, "SELECT COUNT(*) FROM V_TA_RUBROS WHERE DESCRIPCION = 'x'"), "0");
  EXPECT_THROW(cn->Execute("ROLLBACK TRANSACTION"), basic::BasicError);
  EXPECT_THROW(cn->Execute("SELECT * FROM NOEXISTE"), basic::BasicError);
  EXPECT_EQ(cn->errors().Item(0).NativeError, 208);
}

// A save's batch of a stored sheet locks the header, then stops itself when another connection
// finished the sheet: under XACT_ABORT ON the THROW ends the batch rolled back, before its COMMIT,
// and the other connection's sheet stays whole. Otherwise the batch commits at its end.
TEST(StatementBatches, AGuardedBatchStopsOnASheetFinishedElsewhere) {
  TestDb db;
  auto a = db.open();
  auto b = db.open();
  const QString guarda =
      " UPDATE V_MV_COMPULSA SET FINALIZADO=FINALIZADO WHERE IDCOMPULSA=7;\r\n"
      " IF EXISTS(SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA=7 AND FINALIZADO=1) THROW 50000, 'La Compulsa 00000007 fue finalizada en otro puesto.', 1;\r\n";
  const QString batch = "SET XACT_ABORT ON\rBEGIN TRANSACTION \r\r" + guarda +
                        " Update V_MV_COMPULSA set FINALIZADO='0' , fechacarga='01/06/2026' , idlista='0001' , grupo=null where idCOMPULSA=7\r\n"
                        " DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7\rCOMMIT TRANSACTION\r";
  b->Execute("UPDATE V_MV_COMPULSA SET FINALIZADO=1 WHERE IDCOMPULSA=7");
  EXPECT_THROW(a->Execute(batch), basic::BasicError);
  ASSERT_EQ(a->errors().Count(), 1);
  EXPECT_EQ(a->errors().Item(0).NativeError, 50000);
  EXPECT_EQ(a->errors().Item(0).Description, "La Compulsa 00000007 fue finalizada en otro puesto.");
  // Nothing is left open: the other connection writes at once, and a ROLLBACK finds nothing to undo.
  b->Execute("UPDATE V_MV_COMPULSA SET FINALIZADO=1 WHERE IDCOMPULSA=7");
  EXPECT_THROW(a->Execute("ROLLBACK TRANSACTION"), basic::BasicError);
  EXPECT_EQ(scalar(b, "SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7"), "3");
  // Open: the same batch runs and commits; a failing statement in another one undoes all of it.
  b->Execute("UPDATE V_MV_COMPULSA SET FINALIZADO=0 WHERE IDCOMPULSA=7");
  a->Execute(batch);
  EXPECT_EQ(scalar(b, "SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7"), "0");
  EXPECT_THROW(a->Execute("SET XACT_ABORT ON\rBEGIN TRANSACTION\rDELETE FROM V_MV_COMPULSA WHERE IDCOMPULSA=8\r"
                          "INSERT INTO v_mv_compulsa (idcompulsa) VALUES(7)\rCOMMIT TRANSACTION\r"),
               basic::BasicError);
  EXPECT_EQ(a->errors().Item(0).NativeError, 2627);
  EXPECT_EQ(scalar(b, "SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA=8"), "1");
}

// A quote never closed is refused as SQL Server refuses it: never read as one literal running
// over the rest of the statement (which widened an UPDATE to every row).
TEST(StatementErrors, AnUnclosedQuoteIsRefusedAndChangesNothing) {
  TestDb db;
  auto cn = db.open();
  struct Caso {
    const char* sql;
    const char* mensaje;
  } casos[] = {
      {"UPDATE V_TA_RUBROS SET DESCRIPCION = 'abc'' WHERE IDRUBRO = '   1'", "Falta la comilla de cierre después de la cadena de caracteres ''."},
      {"SELECT IDRUBRO FROM V_TA_RUBROS WHERE DESCRIPCION = 'abc", "Falta la comilla de cierre después de la cadena de caracteres 'abc'."},
      {"SELECT IDRUBRO FROM V_TA_RUBROS WHERE DESCRIPCION = N'abc", "Falta la comilla de cierre después de la cadena de caracteres 'abc'."},
      {"SELECT [IDRUBRO FROM V_TA_RUBROS", "Falta el cierre del identificador que empieza con [IDRUBRO FROM V_TA_RUBROS."},
      {"UPDATE V_TA_RUBROS SET DESCRIPCION = 'x'\r\nUPDATE V_TA_RUBROS SET DESCRIPCION = 'y", "Falta la comilla de cierre"},
      // In a batch's own transaction, where each statement runs as soon as it is read.
      {"SET XACT_ABORT ON\rBEGIN TRANSACTION\rUPDATE V_TA_RUBROS SET DESCRIPCION = 'x'\rUPDATE V_TA_RUBROS SET DESCRIPCION = 'y\r"
       "COMMIT TRANSACTION\r",
       "Falta la comilla de cierre"},
      {"SET XACT_ABORT ON\rBEGIN TRANSACTION\rUPDATE V_TA_RUBROS SET DESCRIPCION = 'x'\rCOMMIT TRANSACTION\r"
       "UPDATE V_TA_RUBROS SET DESCRIPCION = 'y",
       "Falta la comilla de cierre"},
  };
  for (const Caso& c : casos) {
    try {
      cn->Execute(c.sql);
      ADD_FAILURE() << c.sql << " ran";
    } catch (const basic::BasicError&) {
      ASSERT_EQ(cn->errors().Count(), 1);
      EXPECT_EQ(cn->errors().Item(0).NativeError, 105) << c.sql;
      EXPECT_TRUE(cn->errors().Item(0).Description.startsWith(c.mensaje)) << cn->errors().Item(0).Description.toStdString();
    }
  }
  // Nothing ran, not even the statements before the fault in the same batch.
  EXPECT_EQ(scalar(cn, "SELECT DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO IN ('   1','   2') ORDER BY IDRUBRO"), "HERRAMIENTAS;PINTURERIA");
  // Closed quotes, doubled quotes and brackets still read as they are.
  EXPECT_EQ(scalar(cn, "SELECT DESCRIPCION FROM V_MA_ARTICULOS WHERE DESCRIPCION = 'PINZA D''ANGELO'"), "PINZA D'ANGELO");
  EXPECT_EQ(scalar(cn, "SELECT [DESCRIPCION] FROM [V_TA_RUBROS] WHERE IDRUBRO = '   2'"), "PINTURERIA");
}
