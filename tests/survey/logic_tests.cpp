#include "CompulsaLogic.h"
#include "ArmadoLote.h"
#include "LecturaHoja.h"
#include "Acciones.h"
#include "Hoja.h"
#include "Cursor.h"
#include "LoteOracle.h"
#include "CambiosLineas.h"
#include "Grabacion.h"
#include "Registry.h"
#include "Utilities.h"
#include <array>
#include <map>
#include <random>
#include "DB_Dll.h"
#include "TestDb.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace compulsa;

namespace {
// A code as stored: padded to 25 characters.
QString A(const QString& codigo) { return codigo.rightJustified(25, ' '); }
// What finishing writes without a rule: the lowest non-zero surveyed price.
PrecioLinea PrecioMenor() {
  return [](const Linea& l, const QString&) { return Aplicar(Regla{}, l.precios, -1); };
}
}  // namespace

TEST(Selector, EncodingOfListsSeparatorAndGroups) {
  const QString l = EntradaLista("LISTA GENERAL", "0001");
  EXPECT_EQ(l, "LISTA GENERAL" + QString(100, ' ') + "0001");
  EXPECT_EQ(TipoEntrada(l), Entrada::Lista);
  EXPECT_EQ(CodigoLista(l), "0001");
  EXPECT_EQ(TipoEntrada(EntradaSeparador()), Entrada::Separador);
  EXPECT_TRUE(EntradaSeparador().startsWith("------ GRUPOS ------"));
  const QString g = EntradaGrupo("MAYORISTA");
  EXPECT_EQ(TipoEntrada(g), Entrada::Grupo);
  EXPECT_EQ(NombreGrupo(g), "MAYORISTA");
  EXPECT_EQ(NombreGrupo(EntradaGrupo("GRUPO_MUY_LARGO")), "GRUPO_MUY_");  // cut to ten characters
  EXPECT_EQ(CondicionObjetivo(l), " idlista='0001'");
  EXPECT_EQ(CondicionObjetivo(g), " grupo ='MAYORISTA'");
}

TEST(Filters, ClauseTable) {
  const QString p25 = QString(23, ' ');
  struct Case { const char* campo; const char* v; QString out; } cases[] = {
      {"CodigoDesde", "12", " IDARTICULO >= '" + p25 + "12'"},
      {"CodigoHasta", "12", " IDARTICULO <= '" + p25 + "12'"},
      {"CodigoDesde", "1*0", " IDARTICULO LIKE '%1%0'"},
      {"Descripcion", "TORNILLO 01", " DESCRIPCIONARTICULO LIKE 'TORNILLO 01'"},
      {"Descripcion", "D'ANGELO*", " DESCRIPCIONARTICULO LIKE 'D''ANGELO%'"},
      {"RubroDesde", "2", " RUBRO >= '   2'"},
      {"RubroHasta", "1*", " RUBRO LIKE '%  1%'"},
      {"TipoDesde", "3", " TIPO >= '   3'"},
      {"TipoHasta", "*", " TIPO LIKE '%   %'"},
      {"ProveedorDesde", "P001", " cuentaProveedor >= 'P001'"},
      {"ProveedorHasta", "P*", " cuentaProveedor LIKE '%P%'"},
      {"FamiliaDesde", "01", " idFamilia >= '01'"},
      {"FamiliaHasta", "O'X", " idFamilia <= 'O''X'"},
  };
  for (auto& c : cases) EXPECT_EQ(ClausulaFiltro(c.campo, c.v), c.out) << c.campo << " " << c.v;
  EXPECT_EQ(SentenciaDisponibles(false, " idlista='0001'"),
            "SELECT IdArticulo ,DESCRIPCION,PRESENTACION,MARCA,COMPULSA1,COMPULSA2,COMPULSA3  from VT_MV_COMPULSA_DISPONIBLES  where  idlista='0001'");
}

TEST(Saving, LinesHeadersDraftsAndBatch) {
  EXPECT_TRUE(EsLinea({"A1", "", "10", "", ""}));
  EXPECT_FALSE(EsLinea({"A1", "", "0", "0", ""}));
  EXPECT_TRUE(EsLinea({"A1", "", "0.0", "", ""}));
  EXPECT_FALSE(EsLinea({"", "", "10", "", ""}));
  Objetivo lista{Entrada::Lista, "0001", "LISTA O'BRIEN", ""};
  EXPECT_EQ(CabeceraNueva(12, "12/12/2026", "OPERADOR", lista, 1),
            " INSERT INTO v_mv_compulsa ( idcompulsa, FECHACARGA, USUARIO,IDLISTA,GRUPO,FINALIZADO) VALUES(12,'20261212','OPERADOR','0001',null,'1')");
  Objetivo grupo{Entrada::Grupo, "", "", "MAYORISTA"};
  EXPECT_EQ(CabeceraExistente(7, "05/03/2026", grupo, 0),
            " Update V_MV_COMPULSA set FINALIZADO='0' , fechacarga='20260305' , idlista=null , grupo='MAYORISTA' where idCOMPULSA=7\r\n"
            " DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7");
  EXPECT_EQ(CabeceraBorrado(7), " DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7\r\n DELETE FROM V_MV_Compulsa WHERE IDCOMPULSA=7");
  const Linea l{"A0001", "PINZA D'ANGELO", "12,50", "", "8"};
  const QString A = "'" + QString(20, ' ') + "A0001'";
  EXPECT_EQ(TextoLinea(12, l, ""), "insert into V_MV_Compulsa_Detalle ( idcompulsa,IDARTICULO,COMPULSA1,COMPULSA2,COMPULSA3)  Values( 12," + A +
                                       ",12.5,0,8)\r\n");
  EXPECT_EQ(Borrador(l, 3, "0001", "LISTA O'BRIEN", nullptr, 8),
            " if Exists(Select * from SS_V_MA_PRECIOS_BORRADOR WITH (UPDLOCK, HOLDLOCK) where idarticulo=" + A +
                " and idlista='0001')\r\n"
                " Update SS_V_MA_PRECIOS_BORRADOR set Precio3=8 Where idlista='0001' and idarticulo=" +
                A +
                " else \r\n"
                " INSERT INTO SS_V_MA_PRECIOS_BORRADOR (IDLISTA,NOMBRE,IDARTICULO,DESCRIPCIONARTICULO,Precio3) VALUES('0001' ,'LISTA "
                "O''BRIEN' ," +
                A + " ,'PINZA D''ANGELO' ,8)");
  const QString g = "MAYORISTA";
  EXPECT_TRUE(Borrador(l, 2, "0003", "LISTA MAYORISTA", &g, 12.5)
                  .endsWith("(IDLISTA,NOMBRE,GRUPO,IDARTICULO,DESCRIPCIONARTICULO,Precio2) VALUES('0003' ,'LISTA MAYORISTA' ,'MAYORISTA' ," +
                            A + " ,'PINZA D''ANGELO' ,12.5)"));
  // A line's article in another open sheet stops the batch before the line is written.
  EXPECT_EQ(GuardaArticulo(12, "B'1"),
            " IF EXISTS(SELECT * FROM V_MV_Compulsa_Detalle o WITH (UPDLOCK, HOLDLOCK) WHERE o.IDARTICULO='" + QString(22, ' ') +
                "B''1' AND o.IDCOMPULSA<>12 AND o.IDCOMPULSA IN (SELECT c.IDCOMPULSA FROM V_MV_COMPULSA c WHERE ISNULL(c.FINALIZADO,0)=0))"
                " THROW 50004, 'El artículo B''1 está en otra compulsa abierta.', 1;\r\n");
  EXPECT_EQ(Lote("H", {"", "L1", "L2", ""}),
            "SET NOCOUNT ON\rSET XACT_ABORT ON\rBEGIN TRANSACTION \r\rH\r\r\rL1\rL2\r\rCOMMIT TRANSACTION\r");
}

// A stored sheet's batch on SQL Server first locks its header (what serializes two workstations'
// saves there: SQLite locks the whole file, so only the text shows the lock), then stops itself
// when the sheet is gone, finished or its lines changed, in that order; its save and its delete
// both open so.
TEST(SaveStatements, SqlServerGuards) {
  const Huella h{3, -1234567890123};
  const QString bloqueo = " UPDATE V_MV_COMPULSA SET FINALIZADO=FINALIZADO WHERE IDCOMPULSA=7;\r\n";
  const QString estado =
      " IF NOT EXISTS(SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA=7) THROW 50001, 'La Compulsa 00000007 fue eliminada en otro puesto.', 1;\r\n"
      " IF EXISTS(SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA=7 AND FINALIZADO=1) THROW 50002, 'La Compulsa 00000007 fue finalizada en otro "
      "puesto.', 1;\r\n";
  const QString lineas =
      " IF (SELECT COUNT(*) FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7) <> 3 OR (SELECT ISNULL(SUM(CAST(CONVERT(INT, "
      "SUBSTRING(HASHBYTES('SHA2_256', CONCAT(IDARTICULO, '|', CONVERT(BIGINT, ROUND(COMPULSA1 * 10000, 0)), '|', CONVERT(BIGINT, "
      "ROUND(COMPULSA2 * 10000, 0)), '|', CONVERT(BIGINT, ROUND(COMPULSA3 * 10000, 0)))), 1, 4)) AS BIGINT)),0) FROM "
      "V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7) <> -1234567890123 THROW 50003, 'La Compulsa "
      "00000007 fue modificada en otro puesto desde que la abrió.', 1;\r\n";
  EXPECT_EQ(Guardas(7, &h).toStdString(), (bloqueo + estado + lineas).toStdString());
  EXPECT_EQ(Guardas(7, nullptr).toStdString(), (bloqueo + estado).toStdString());
  const ArmadoLote a(ArmadoLote::Dialecto::SqlServer, {7, "05/03/2026", "OPERADOR", {Entrada::Lista, "0001", "LISTA GENERAL", ""}, true, 3,
                                                      PrecioMenor(), {}});
  EXPECT_TRUE(a.CabeceraExistente(&h).startsWith(bloqueo + estado + lineas)) << a.CabeceraExistente(&h).toStdString();
  EXPECT_TRUE(a.Borrado(&h).startsWith(bloqueo + estado + lineas)) << a.Borrado(&h).toStdString();
  for (long e : {kErrorEliminada, kErrorFinalizada, kErrorModificada}) EXPECT_NE(CambioDeError(e), Cambio::Ninguno) << e;
}

// A stored sheet's save sends what differs from the stored lines: applied to them, it leaves
// exactly what writing every line again leaves (checked on random sheets), and an untouched line
// is never sent.
TEST(SaveStatements, WhatChangedAppliedLeavesTheFullRewrite) {
  std::mt19937 azar(7);
  const QStringList textos = {"", "0", "10", "10,5", "10.50", "7,25", "1.500", "0,0001", "3"};
  auto escrito = [](const QString& t) { return kordo2::utilities().TextToCurrency(t).raw(); };
  for (int caso = 0; caso < 400; ++caso) {
    SCOPED_TRACE(caso);
    // Stored: code as stored -> prices (nullopt: NULL).
    std::map<QString, std::array<std::optional<qint64>, kNumPrecios>> guardado;
    std::vector<LineaGuardada> base;
    std::vector<Linea> lineas;
    const int n = int(azar() % 12);
    for (int i = 0; i < n; ++i) {
      const QString codigo = "A" + QString::number(i);
      const int que = int(azar() % 4);  // 0 stored only, 1 both, 2 new, 3 stored with other padding
      if (que != 2) {
        LineaGuardada g;
        g.codigo = codigo;
        g.guardado = que == 3 ? "  " + codigo : kordo2::utilities().PadCode(codigo, 25);
        for (int k = 0; k < kNumPrecios; ++k) {
          g.nulo[k] = azar() % 5 == 0;
          const qint64 v = g.nulo[k] ? 0 : escrito(textos[int(azar() % textos.size())]);
          g.precio[k] = double(v) / 10000;
          guardado[g.guardado][size_t(k)] = g.nulo[k] ? std::nullopt : std::optional<qint64>(v);
        }
        base.push_back(g);
      }
      if (que != 0) {
        Linea l;
        l.codigo = codigo;
        for (int k = 0; k < kNumPrecios; ++k) l.precios[size_t(k)] = textos[int(azar() % textos.size())];
        // Unchanged half the time: the stored values typed back as the grid shows them.
        if (que == 1 && azar() % 2)
          for (int k = 0; k < kNumPrecios; ++k)
            l.precios[size_t(k)] = base.back().nulo[k] ? QString() : basic::Currency::fromDouble(base.back().precio[k]).toString();
        lineas.push_back(l);
      }
    }
    const std::optional<CambiosLineas> c = Cambios(base, lineas);
    ASSERT_TRUE(c);
    auto aplicado = guardado;
    for (const QString& b : c->borradas) ASSERT_EQ(aplicado.erase(b), 1u) << b.toStdString();
    for (size_t i : c->cambiadas) {
      auto it = aplicado.find(kordo2::utilities().PadCode(lineas[i].codigo, 25));
      ASSERT_NE(it, aplicado.end());
      for (int k = 0; k < kNumPrecios; ++k) it->second[size_t(k)] = escrito(lineas[i].precios[size_t(k)].texto());
    }
    for (size_t i : c->nuevas) {
      auto& f = aplicado[kordo2::utilities().PadCode(lineas[i].codigo, 25)];
      for (int k = 0; k < kNumPrecios; ++k) f[size_t(k)] = escrito(lineas[i].precios[size_t(k)].texto());
    }
    std::map<QString, std::array<std::optional<qint64>, kNumPrecios>> reescrito;
    for (const Linea& l : lineas)
      for (int k = 0; k < kNumPrecios; ++k) reescrito[kordo2::utilities().PadCode(l.codigo, 25)][size_t(k)] = escrito(l.precios[size_t(k)].texto());
    EXPECT_EQ(aplicado, reescrito);
    // Nothing sent for a line the stored row already holds as written.
    for (size_t i : c->cambiadas) EXPECT_NE(guardado[kordo2::utilities().PadCode(lineas[i].codigo, 25)], reescrito[kordo2::utilities().PadCode(lineas[i].codigo, 25)]);
  }
  // A code twice: every line is sent, and the server refuses the duplicate as before.
  Linea l;
  l.codigo = "A1";
  l.precios[0] = "1";
  EXPECT_FALSE(Cambios({}, {l, l}));
}

// A sheet saved as it was opened sends only the rows typed on and appended, with the stored lines
// a save would write otherwise: applied, the same rows as writing every row of the grid again.
TEST(SaveStatements, OnlyTheRowsTypedOnLeaveTheFullRewrite) {
  std::mt19937 azar(11);
  const QStringList textos = {"", "0", "10", "10,5", "7,25", "1.500", "0,0001", "3"};
  const QStringList encabezados = {"", "IdArticulo", "DESCRIPCION", "COMPULSA1", "COMPULSA2", "COMPULSA3"};
  auto escrito = [](const QString& t) { return kordo2::utilities().TextToCurrency(t).raw(); };
  using Filas = std::map<QString, std::array<std::optional<qint64>, kNumPrecios>>;
  auto aplicar = [&](Filas f, const CambiosLineas& c, const std::vector<Linea>& lineas) {
    for (const QString& b : c.borradas) f.erase(b);
    for (size_t i : c.cambiadas)
      for (int k = 0; k < kNumPrecios; ++k) f[kordo2::utilities().PadCode(lineas[i].codigo, 25)][size_t(k)] = escrito(lineas[i].precios[size_t(k)].texto());
    for (size_t i : c.nuevas)
      for (int k = 0; k < kNumPrecios; ++k) f[kordo2::utilities().PadCode(lineas[i].codigo, 25)][size_t(k)] = escrito(lineas[i].precios[size_t(k)].texto());
    return f;
  };
  auto lineasDe = [](const std::vector<QStringList>& filas) {
    std::vector<Linea> l;
    for (const Linea& x : LineasDeFilas(filas))
      if (EsLinea(x)) l.push_back(x);
    std::sort(l.begin(), l.end(), [](const Linea& a, const Linea& b) { return ClaveArticulo(a.codigo) < ClaveArticulo(b.codigo); });
    return l;
  };
  for (int caso = 0; caso < 300; ++caso) {
    SCOPED_TRACE(caso);
    Filas guardado;
    std::vector<LineaGuardada> base;
    std::vector<QStringList> grilla{encabezados}, editadas{encabezados};
    const int n = 1 + int(azar() % 10);
    for (int i = 0; i < n; ++i) {
      LineaGuardada g;
      g.codigo = "A" + QString::number(i);
      g.guardado = azar() % 6 ? kordo2::utilities().PadCode(g.codigo, 25) : " " + g.codigo;
      QStringList fila{QString(), g.codigo, "d"};
      for (int k = 0; k < kNumPrecios; ++k) {
        g.nulo[k] = azar() % 6 == 0;
        const qint64 v = g.nulo[k] ? 0 : escrito(textos[int(azar() % textos.size())]);
        g.precio[k] = double(v) / 10000;
        guardado[g.guardado][size_t(k)] = g.nulo[k] ? std::nullopt : std::optional<qint64>(v);
        fila << (g.nulo[k] ? QString() : basic::Currency::fromRaw(v).toString());  // as the grid shows it
      }
      base.push_back(g);
      if (azar() % 3 == 0) {
        fila[3 + int(azar() % kNumPrecios)] = textos[int(azar() % textos.size())];
        editadas.push_back(fila);
      }
      grilla.push_back(fila);
    }
    for (int i = 0; i < int(azar() % 3); ++i) {
      QStringList fila{QString(), "N" + QString::number(i), "d"};
      for (int k = 0; k < kNumPrecios; ++k) fila << textos[int(azar() % textos.size())];
      grilla.push_back(fila);
      editadas.push_back(fila);
    }
    const std::vector<Linea> todas = lineasDe(grilla);
    const std::optional<CambiosLineas> completo = Cambios(base, todas);
    ASSERT_TRUE(completo);
    const std::vector<QStringList> parciales = FilasParciales(base, editadas);
    const std::vector<Linea> lineas = lineasDe(parciales);
    QSet<QString> consideradas;
    for (size_t r = 1; r < parciales.size(); ++r) consideradas.insert(ClaveArticulo(parciales[r].value(1)));
    const std::optional<CambiosLineas> parcial = Cambios(base, lineas, &consideradas);
    ASSERT_TRUE(parcial);
    EXPECT_EQ(aplicar(guardado, *parcial, lineas), aplicar(guardado, *completo, todas));
  }
}

TEST(SaveStatements, WhatChangedAsStatements) {
  auto linea = [](const QString& codigo, const QString& p1) {
    Linea l;
    l.codigo = codigo;
    l.precios[0] = p1;
    return l;
  };
  const std::vector<Linea> lineas = {linea("A1", "7,25"), linea("B'2", "3"), linea("C3", "1")};
  CambiosLineas c;
  c.borradas = {"                         X9"};
  c.cambiadas = {0};
  c.nuevas = {1, 2};
  const QString otras = " AND o.IDCOMPULSA<>7 AND o.IDCOMPULSA IN (SELECT c.IDCOMPULSA FROM V_MV_COMPULSA c WHERE ISNULL(c.FINALIZADO,0)=0)) THROW 50004, ";
  EXPECT_EQ(SentenciasCambios(7, c, lineas, true).join("\n").toStdString(),
            (" DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7 AND IDARTICULO IN ('                         X9')\n"
             " UPDATE V_MV_Compulsa_Detalle SET COMPULSA1=7.25,COMPULSA2=0,COMPULSA3=0 WHERE IDCOMPULSA=7 AND IDARTICULO='" + A("A1") + "'\n"
             " IF EXISTS(SELECT * FROM V_MV_Compulsa_Detalle o WITH (UPDLOCK, HOLDLOCK) WHERE o.IDARTICULO IN (SELECT d.IDARTICULO FROM "
             "V_MV_Compulsa_Detalle d WHERE d.IDCOMPULSA=7)" + otras + "'Artículos de esta compulsa están en otra compulsa abierta.', 1;\r\n\n"
             " IF EXISTS(SELECT * FROM V_MV_Compulsa_Detalle o WITH (UPDLOCK, HOLDLOCK) WHERE o.IDARTICULO IN ('" + A("B'2").replace("'", "''") + "','" + A("C3") + "')" +
             otras + "'Artículos de esta compulsa están en otra compulsa abierta.', 1;\r\n"
             "insert into V_MV_Compulsa_Detalle ( idcompulsa,IDARTICULO,COMPULSA1,COMPULSA2,COMPULSA3)  Values( 7,'" + A("B'2").replace("'", "''") + "',3,0,0),( 7,'" +
             A("C3") + "',1,0,0)").toStdString());
  // A thousand rows a statement; the deletes likewise.
  std::vector<Linea> muchas;
  for (int i = 0; i < 2001; ++i) muchas.push_back(linea("N" + QString::number(i), "1"));
  const QStringList s = SentenciasInsercion(7, muchas);
  ASSERT_EQ(s.size(), 3);
  EXPECT_EQ(s[0].count("),("), 999);
  EXPECT_EQ(s[2].count("),("), 0);
  CambiosLineas todas;
  for (int i = 0; i < 1500; ++i) todas.borradas.push_back("X" + QString::number(i));
  EXPECT_EQ(SentenciasCambios(7, todas, {}, false).size(), 2);
  // Past a hundred changed lines they are deleted and inserted again, not updated one by one.
  CambiosLineas cien;
  for (int i = 0; i < 101; ++i) cien.cambiadas.push_back(size_t(i));
  const QStringList c101 = SentenciasCambios(7, cien, muchas, true);
  ASSERT_EQ(c101.size(), 3) << c101.join("\n").toStdString();
  EXPECT_EQ(c101[0].count("','"), 100);  // one DELETE of the 101
  EXPECT_TRUE(c101[2].contains("insert into V_MV_Compulsa_Detalle"));
  EXPECT_EQ(c101[2].count("),("), 100);
}

// Oracle's reading of the same save: PL/SQL with the header locked by FOR UPDATE, the guards as
// application errors, drafts by MERGE, dates with their mask; texts keep their case and quotes.
TEST(SaveStatements, OracleBlocks) {
  namespace P = compulsa::plsql;
  const Linea l{"A0001", "Pinza d'Angelo", "12,50", "", "8"};
  const QString A = "'" + QString(20, ' ') + "A0001'";
  const Objetivo lista{Entrada::Lista, "0001", "Lista O'Brien", ""};
  const QString g = "MAYORISTA";
  const Huella h{3, -1234567890123};
  struct Caso { QString texto, esperado;
  } casos[] = {
      {P::Fecha("05/03/2026"), "TO_DATE('20260305','YYYYMMDD')"},
      {P::CabeceraNueva(12, "12/12/2026", "operador", lista, 1),
       " INSERT INTO V_MV_COMPULSA (IDCOMPULSA,FECHACARGA,USUARIO,IDLISTA,GRUPO,FINALIZADO) VALUES(12,TO_DATE('20261212','YYYYMMDD'),"
       "'operador','0001',NULL,'1');\r\n DELETE FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=12;\r\n"},
      {P::CabeceraExistente(7, "05/03/2026", {Entrada::Grupo, "", "", "MAYORISTA"}, 0),
       " UPDATE V_MV_COMPULSA SET FINALIZADO='0', FECHACARGA=TO_DATE('20260305','YYYYMMDD'), IDLISTA=NULL, GRUPO='MAYORISTA' WHERE "
       "IDCOMPULSA=7;"
       "\r\n DELETE FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7;\r\n"},
      {P::CabeceraBorrado(7),
       " DELETE FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7;\r\n DELETE FROM V_MV_COMPULSA WHERE IDCOMPULSA=7;\r\n"},
      {P::Guardas(7, &h),
       " v_fin := NULL;\r\n FOR r IN (SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=7 FOR UPDATE) LOOP v_fin := "
       "NVL(TO_CHAR(r.FINALIZADO),'0'); END LOOP;\r\n"
       " IF v_fin IS NULL THEN RAISE_APPLICATION_ERROR(-20001, 'La Compulsa 00000007 fue eliminada en otro puesto.'); END IF;\r\n"
       " IF v_fin = '1' THEN RAISE_APPLICATION_ERROR(-20002, 'La Compulsa 00000007 fue finalizada en otro puesto.'); END IF;\r\n"
       " SELECT COUNT(*), NVL(SUM(ORA_HASH(IDARTICULO||'|'||COMPULSA1||'|'||COMPULSA2||'|'||COMPULSA3)),0) INTO v_lineas, v_suma "
       "FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7;\r\n IF v_lineas <> 3 OR v_suma <> -1234567890123 THEN "
       "RAISE_APPLICATION_ERROR(-20003, 'La Compulsa 00000007 fue modificada en otro puesto desde que la abrió.'); END IF;\r\n"},
      {QString::number(P::Guardas(7, nullptr).count("RAISE_APPLICATION_ERROR")), "2"},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.texto.toStdString(), c.esperado.toStdString());
  // The header's block with its declarations, then the lines and drafts as arrays, two rows a
  // block here: each block fills its arrays and writes them with statements whose text is the
  // same in every block (parsed once by the server), the lines' article checked first.
  const Linea m{"A0002", "Tenaza", "", "3", ""};
  const QStringList filas{P::Registros({P::RegistroLinea(l), P::RegistroBorrador(l, "0001", "Lista O'Brien", nullptr, 8, "")}),
                          P::Registros({P::RegistroLinea(m), P::RegistroBorrador(m, "0003", "LISTA MAYORISTA", &g, 3, "ajuste=+1%")}), ""};
  const QStringList b = P::Bloques(12, 3, "H;\r\n", filas, " R;\r\n", 2);
  ASSERT_EQ(b.size(), 3);
  EXPECT_EQ(b[0], "DECLARE\r\n v_fin VARCHAR2(10); v_lineas NUMBER; v_suma NUMBER; v_regla NVARCHAR2(2000);\r\nBEGIN\r\nH;\r\n NULL;\r\nEND;");
  const QString guarda =
      " FOR i IN 1..a.COUNT LOOP\r\n  FOR r IN (SELECT 1 AS X FROM V_MV_COMPULSA_DETALLE o JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = "
      "o.IDCOMPULSA WHERE o.IDARTICULO=a(i) AND o.IDCOMPULSA<>12 AND NVL(TO_CHAR(c.FINALIZADO),'0')='0' AND ROWNUM = 1) LOOP "
      "RAISE_APPLICATION_ERROR(-20004, 'El artículo ' || TRIM(a(i)) || ' está en otra compulsa abierta.'); END LOOP;\r\n END LOOP;\r\n";
  const QString lineas = " FORALL i IN 1..a.COUNT INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA,IDARTICULO,COMPULSA1,COMPULSA2,COMPULSA3) "
                         "VALUES(12, a(i), p1(i), p2(i), p3(i));\r\n";
  const QString borradores =
      " FORALL i IN 1..ba.COUNT MERGE INTO SS_V_MA_PRECIOS_BORRADOR b USING (SELECT ba(i) AS IDARTICULO, bl(i) AS IDLISTA FROM DUAL) s "
      "ON (b.IDARTICULO = s.IDARTICULO AND b.IDLISTA = s.IDLISTA)\r\n  WHEN MATCHED THEN UPDATE SET b.PRECIO3=bp(i)\r\n  WHEN NOT MATCHED "
      "THEN INSERT (IDLISTA,NOMBRE,GRUPO,IDARTICULO,DESCRIPCIONARTICULO,PRECIO3) VALUES(bl(i), bn(i), bg(i), ba(i), bd(i), bp(i));\r\n";
  const QString B = "'" + QString(20, ' ') + "A0002'";
  EXPECT_EQ(b[1].toStdString(),
            ("DECLARE\r\n TYPE t_txt IS TABLE OF NVARCHAR2(255);\r\n TYPE t_num IS TABLE OF NUMBER;\r\n a t_txt := t_txt(" + A +
             ");\r\n p1 t_num := t_num(12.5);\r\n p2 t_num := t_num(0);\r\n p3 t_num := t_num(8);\r\n bl t_txt := t_txt('0001');\r\n"
             " bn t_txt := t_txt('Lista O''Brien');\r\n bg t_txt := t_txt(NULL);\r\n ba t_txt := t_txt(" + A +
             ");\r\n bd t_txt := t_txt('Pinza d''Angelo');\r\n bp t_num := t_num(8);\r\n br t_txt := t_txt('');\r\nBEGIN\r\n" + guarda + lineas +
             " R;\r\n" + borradores + "END;")
                .toStdString());
  // The second block: the other row, a group's draft; the same statements.
  EXPECT_TRUE(b[2].contains(" a t_txt := t_txt(" + B + ");") && b[2].contains(" bg t_txt := t_txt('MAYORISTA');"));
  EXPECT_TRUE(b[2].contains(" br t_txt := t_txt('ajuste=+1%');"));
  EXPECT_TRUE(b[2].endsWith("BEGIN\r\n" + guarda + lineas + " R;\r\n" + borradores + "END;")) << b[2].toStdString();
  for (long e : {P::kErrorEliminada, P::kErrorFinalizada, P::kErrorModificada}) EXPECT_NE(CambioDeError(e), Cambio::Ninguno) << e;
  EXPECT_EQ(CambioDeError(P::kErrorEnOtraAbierta), Cambio::EnOtraAbierta);
  EXPECT_EQ(CambioDeError(kErrorEnOtraAbierta), Cambio::EnOtraAbierta);
}

// Each Insertar option selects its source rows from the value its lookup gave, as a safe literal;
// every filter and option names a lookup but "Todos los Articulos".
TEST(Insertar, SourceConditionOfEachOption) {
  QStringList c;
  for (const OpcionInsertar& o : kOpcionesInsertar) c << QString(o.tag) + ":" + CondicionInsertar(o, "1'2");
  EXPECT_EQ(c.join("|"), "IdRubro: WHERE IDRUBRO = ' 1''2'|IdTipo: WHERE IDTIPO = ' 1''2'|Proveedor: WHERE cuentaProveedor = '1''2'|"
                         "idFamilia: WHERE IDFamilia like '1''2%'|OtraCompulsa: WHERE IDCOMPULSA = ' 1''2'|TodosLosArticulos:");
  for (const Filtro& f : kFiltros) EXPECT_NE(f.consulta, nullptr) << f.campo;
}

// A finished group sheet: a line without a price writes nothing, a priced one its line and one
// draft (its lowest price) in each list of the group that prices it; the lists are read only then.
TEST(ArmadoLote, AFinishedGroupSheetInBothDialects) {
  const Objetivo grupo{Entrada::Grupo, "", "", "MAYORISTA"};
  int leidas = 0;
  const ArmadoLote::ListasGrupo listas{{"A0001", {{"0003", "LISTA MAYORISTA"}, {"0004", "MAYORISTA B"}}}};
  const std::function<const ArmadoLote::ListasGrupo&()> leer = [&]() -> const ArmadoLote::ListasGrupo& {
    ++leidas;
    return listas;
  };
  for (auto d : {ArmadoLote::Dialecto::SqlServer, ArmadoLote::Dialecto::Oracle}) {
    const ArmadoLote a(d, {12, "13/12/2026", "OPERADOR", grupo, true, 3, PrecioMenor(), {}});
    EXPECT_TRUE(a.Linea({"A0002", "", {"", "0", ""}}, leer).isEmpty());
    const QString x = a.Linea({"A0001", "PINZA", {"12,50", "", "8"}}, leer);
    EXPECT_FALSE(x.isEmpty());
    // What Oracle receives is checked as text: no Oracle server runs here. On SQL Server the same
    // line's effect (a draft in each list of the group, at the lowest price) is checked on the
    // fixture database by the group sheet's save (Saving tests).
    const QStringList envio = a.Envio(a.CabeceraNueva(), {x});
    EXPECT_EQ(envio.size(), d == ArmadoLote::Dialecto::Oracle ? 2 : 1);
    if (d == ArmadoLote::Dialecto::Oracle) {
      EXPECT_TRUE(envio[1].contains(" bl t_txt := t_txt('0003','0004');")) << envio[1].toStdString();
      EXPECT_TRUE(envio[1].contains(" bp t_num := t_num(8,8);"));  // the lowest non-zero price
      EXPECT_TRUE(envio[1].contains(" bg t_txt := t_txt('MAYORISTA','MAYORISTA');"));
    }
  }
  EXPECT_EQ(leidas, 2);
  const ArmadoLote abierta(ArmadoLote::Dialecto::SqlServer, {12, "13/12/2026", "OPERADOR", grupo, false, 3, PrecioMenor(), {}});
  EXPECT_FALSE(abierta.Linea({"A0001", "PINZA", {"12,50", "", "8"}}, leer).contains(kBorradores));
  EXPECT_EQ(leidas, 2);  // an open sheet writes no drafts: the group's lists are never read
}

// A finish carries each list's rule as it computed with it; the batch reads the rule the
// configuration gives now (the list's key, its group's, everyone's, the first that holds one)
// inside its transaction and stops before writing anything when it differs. SQL Server's effect
// is the preview flow's; Oracle's block is checked as text.
TEST(ArmadoLote, TheFinishStopsWhenAListsRuleChanged) {
  const Objetivo lista{Entrada::Lista, "0001", "LISTA GENERAL", ""};
  ArmadoLote::Hoja h{12, "13/12/2026", "OPERADOR", lista, true, 3, PrecioMenor(), {{"0001", {"COMPULSA_REGLA_MINORISTA", "ajuste=-1%"}}}};
  h.clavesRegla.insert("0001", ClavesRegla("0001", "MINORISTA"));
  const QString ss = ArmadoLote(ArmadoLote::Dialecto::SqlServer, h).CabeceraNueva();
  EXPECT_TRUE(ss.startsWith("\r\n IF ISNULL((SELECT TOP 1 LTRIM(RTRIM(VALOR)) FROM TA_CONFIGURACION WITH (HOLDLOCK) WHERE "
                            "UPPER(LTRIM(RTRIM(CLAVE))) IN ('COMPULSA_REGLA_0001','COMPULSA_REGLA_MINORISTA','COMPULSA_REGLA') AND "
                            "LTRIM(RTRIM(VALOR)) <> '' ORDER BY CASE UPPER(LTRIM(RTRIM(CLAVE))) WHEN 'COMPULSA_REGLA_0001' THEN 0 WHEN "
                            "'COMPULSA_REGLA_MINORISTA' THEN 1 WHEN 'COMPULSA_REGLA' THEN 2 END),'') <> 'ajuste=-1%' THROW 50005, "
                            "'La regla de precios de la lista 0001 cambió desde la vista previa.', 1;"))
      << ss.toStdString();
  const QString ora = ArmadoLote(ArmadoLote::Dialecto::Oracle, h).CabeceraExistente(nullptr);
  const qsizetype guarda = ora.indexOf(" INTO v_regla FROM TA_CONFIGURACION WHERE UPPER(TRIM(CLAVE)) IN ("), alta = ora.indexOf("UPDATE V_MV_COMPULSA");
  EXPECT_TRUE(guarda > ora.indexOf("FOR UPDATE") && guarda < alta) << ora.toStdString();  // after the header's lock, before any write
  EXPECT_TRUE(ora.contains("IF v_regla <> NVL('ajuste=-1%', ' ') THEN RAISE_APPLICATION_ERROR(-20005, ")) << ora.toStdString();
  h.finalizar = false;
  EXPECT_FALSE(ArmadoLote(ArmadoLote::Dialecto::SqlServer, h).CabeceraNueva().contains("50005"));  // a plain save reads no rule
}

// The cursor's rules on a page of 20 rows whose prices are columns 5 to 7 of 8.
TEST(Cursor, WhereEachKeyLeavesTheCursor) {
  const Pagina p{20, 5, 7, 8, false}, proxima{20, 5, 7, 8, true};
  struct Caso { Tecla t; Celda c; const Pagina* pag; Paso paso; int fila, col; } casos[] = {
      {Tecla::Enter, {3, 5}, &p, Paso::Celda, 3, 6},             // right
      {Tecla::Enter, {3, 7}, &p, Paso::Celda, 4, 5},             // last price: the next row's first
      {Tecla::Enter, {20, 7}, &p, Paso::PaginaSiguiente, 1, 5},  // the page's last row: on to the next page
      {Tecla::Enter, {3, 6}, &proxima, Paso::Celda, 4, 6},       // "Proxima Fila": down, same column
      {Tecla::Enter, {20, 6}, &proxima, Paso::PaginaSiguiente, 1, 6},
      {Tecla::Abajo, {3, 6}, &p, Paso::Celda, 4, 6},             // Down keeps the column
      {Tecla::Abajo, {20, 6}, &p, Paso::Celda, 20, 6},           // and stays on the page
      {Tecla::Arriba, {3, 6}, &p, Paso::Celda, 2, 6},
      {Tecla::Arriba, {1, 6}, &p, Paso::Celda, 1, 6},
      {Tecla::Escape, {3, 6}, &p, Paso::Quieto, 3, 6},
  };
  for (const Caso& c : casos) {
    const Movimiento m = TrasEntrada(c.t, c.c, *c.pag);
    EXPECT_EQ(m.paso, c.paso) << int(c.t) << " " << c.c.fila << "," << c.c.col;
    EXPECT_EQ(m.destino.fila, c.fila) << int(c.t) << " " << c.c.fila << "," << c.c.col;
    EXPECT_EQ(m.destino.col, c.col) << int(c.t) << " " << c.c.fila << "," << c.c.col;
  }
  // Without an entry: right, down from the last column, never past the last row.
  EXPECT_EQ(SinEntrada({3, 2}, p).destino.col, 3);
  EXPECT_EQ(SinEntrada({3, 8}, p).destino.fila, 4);
  EXPECT_EQ(SinEntrada({20, 8}, p).destino.fila, 20);
  EXPECT_EQ(SinEntrada({3, 2}, proxima).destino.fila, 4);
}

TEST(Dates, TheLoadDateIsARealDayAsDdMmYyyy) {
  struct Caso {
    const char* tecleado;
    const char* normalizada;  // empty: refused
  } casos[] = {{"13/12/2026", "13/12/2026"}, {"1/2/2026", "01/02/2026"}, {"13/12/26", "13/12/2026"}, {"29/02/2028", "29/02/2028"},
               {"13-12-2026", "13/12/2026"}, {"31/02/2026", ""}, {"29/02/2026", ""}, {"abc", ""}, {"", ""},
               {"12/13/2026", ""}, {"2026-12-13", ""}, {"01/01/1700", ""}};
  for (const Caso& c : casos) {
    QString n;
    const QString e = ErrorFecha(c.tecleado, &n);
    if (QString(c.normalizada).isEmpty()) {
      EXPECT_TRUE(e.startsWith("La fecha de carga \"" + QString(c.tecleado) + "\" no es válida.")) << c.tecleado;
    } else {
      EXPECT_TRUE(e.isEmpty()) << c.tecleado;
      EXPECT_EQ(n, c.normalizada);
    }
  }
}

// The sheet's state and what it allows, through what happens to it.
TEST(Hoja, StatesAndTheActionsTheyAllow) {
  Hoja h;
  auto grabar = [&] { return disponible::Guardable(h.situacion()); };
  auto planilla = [&] { return disponible::ConLineas(h.situacion()); };
  h.Nueva(5);
  h.ConDetalle(false);
  EXPECT_EQ(h.estado(), Estado::Nueva);
  EXPECT_FALSE(grabar());
  EXPECT_FALSE(planilla());
  h.ConDetalle(true);  // a list loaded: its lines are not saved yet
  EXPECT_TRUE(grabar());
  h.SinCambios();  // it found nothing
  EXPECT_FALSE(grabar());
  h.Cambiada();  // a price typed
  EXPECT_TRUE(grabar());
  h.Lineas(3);
  EXPECT_TRUE(planilla());
  h.Nueva(4);  // the lines stay on screen, not yet counted as the new sheet's
  EXPECT_FALSE(grabar());
  EXPECT_FALSE(planilla());

  h.Abrir();  // a stored sheet, read as finished
  h.Leida(true);
  EXPECT_EQ(h.estado(), Estado::Finalizada);
  EXPECT_TRUE(h.existente);
  EXPECT_FALSE(grabar());
  h.Cambiada();
  EXPECT_FALSE(grabar());  // a finished sheet is never worth saving

  h.Abrir();
  h.Leida(false);
  EXPECT_EQ(h.estado(), Estado::Guardada);
  EXPECT_TRUE(grabar());
  h.Borrar();
  EXPECT_FALSE(h.existente);
  h.NoBorrada();  // the delete did not happen: the sheet stays as opened
  EXPECT_TRUE(h.existente);
  EXPECT_FALSE(h.borrando);
  EXPECT_FALSE(h.NumeroConfirmado(6));
}

TEST(Hoja, TheSaveQuestionSaysWhatIsKeptAndWhatFinishingWrites) {
  Hoja h;
  h.objetivo = {Entrada::Lista, "0001", "LISTA GENERAL", ""};
  EXPECT_EQ(h.PreguntaGrabar("00000007", 1, 3),
            "¿Está seguro que desea Grabar la Compulsa: 00000007 ?\r\nSe grabarán 1 línea con precio; 2 artículos sin precio no se guardan.");
  h.finalizar = true;
  EXPECT_TRUE(h.PreguntaGrabar("00000007", 2, 2).endsWith("Se escribirán precios de borrador para 2 líneas en la lista 0001."));
  h.objetivo = {};
  EXPECT_TRUE(h.TextoFinalizacion(2).endsWith("Sin lista ni grupo: no se escribirá ningún precio de borrador."));
  EXPECT_EQ(Hoja::TextoNueva(1, "00000007"), "Nueva Compulsa con las 1 línea de la 00000007.");
}

// The lines' summary tells apart what CHECKSUM does not (a dash in a code), prices beyond the six
// digits of a float's default text, NULL from 0, and is the same for the same lines in any order;
// the engine keeps CHECKSUM's blind spot, as the server has it.
TEST(Huella, TellsApartWhatChecksumDoesNot) {
  TestDb db;
  auto cn = db.open();
  auto leer = [&](const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, cn);
    return RowsText(rs);
  };
  const QStringList lineas[] = {{"'A1', 10, NULL"},
                                {"'A-1', 10, NULL"},
                                {"'A1', 1234567.5, NULL"},
                                {"'A1', 1234568, NULL"},
                                {"'A1', 10, 0"},
                                {"'A1', 10, 0", "'B1', 5, NULL"},
                                {"'B1', 5, NULL", "'A1', 10, 0"}};
  QStringList sumas;
  for (int i = 0; i < int(std::size(lineas)); ++i) {
    const QString n = QString::number(50 + i);
    cn->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FINALIZADO) VALUES (" + n + ", 0)");
    for (const QString& l : lineas[i])
      cn->Execute("INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2) VALUES (" + n + ", " + l + ")");
    sumas << leer("SELECT " + ColumnasHuella(50 + i, false));
  }
  EXPECT_EQ(sumas[5], sumas[6]);  // the same lines, written in another order
  EXPECT_EQ(QSet<QString>(sumas.begin(), sumas.begin() + 6).size(), 6) << sumas.join(" ").toStdString();
  const QString checksum = "SELECT SUM(CHECKSUM(IDARTICULO, COMPULSA1, COMPULSA2)) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = ";
  EXPECT_EQ(leer(checksum + "50"), leer(checksum + "51"));  // "A1" and "A-1" alike
}

// A duplicate key in a new sheet's batch is its number taken only when the header's key collided.
TEST(Huella, DuplicateKeyOfTheHeaderOnly) {
  struct Caso {
    const char* mensaje;
    bool oracle, cabecera;
  } casos[] = {
      {"Infracción de la restricción PRIMARY KEY 'PK_V_MV_COMPULSA'. No se puede insertar una clave duplicada en el objeto "
       "'dbo.V_MV_COMPULSA'.",
       false, true},
      {"Violation of PRIMARY KEY constraint 'PK__MV_COMPU__1'. Cannot insert duplicate key in object 'dbo.MV_COMPULSA'.", false, true},
      {"No se puede insertar una clave duplicada en el objeto 'dbo.MV_COMPULSA_DETALLE'.", false, false},
      {"Cannot insert duplicate key in object 'dbo.V_MV_COMPULSA_REGLA'.", false, false},
      {"ORA-00001: unique constraint (GESTION.PK_V_MV_COMPULSA) violated", true, true},
      {"ORA-00001: unique constraint (GESTION.PK_MV_COMPULSA_DETALLE) violated", true, false},
  };
  for (const Caso& c : casos) EXPECT_EQ(ClaveDeCabecera(c.mensaje, c.oracle), c.cabecera) << c.mensaje;
}
