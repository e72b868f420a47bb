#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include <gtest/gtest.h>

using namespace compulsa;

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
            " if Exists(Select * from v_ma_precios_borrador WITH (UPDLOCK, HOLDLOCK) where idarticulo=" + A + " and idlista='0001')\r\n"
            " Update v_ma_precios_borrador set Precio3=8 Where idlista='0001' and idarticulo=" + A + " else \r\n"
            " INSERT INTO v_ma_precios_borrador (IDLISTA,NOMBRE,IDARTICULO,DESCRIPCIONARTICULO,Precio3) VALUES('0001' ,'LISTA O''BRIEN' ," +
            A + " ,'PINZA D''ANGELO' ,8)");
  const QString g = "MAYORISTA";
  EXPECT_TRUE(Borrador(l, 2, "0003", "LISTA MAYORISTA", &g, 12.5)
                  .endsWith("(IDLISTA,NOMBRE,GRUPO,IDARTICULO,DESCRIPCIONARTICULO,Precio2) VALUES('0003' ,'LISTA MAYORISTA' ,'MAYORISTA' ," +
                            A + " ,'PINZA D''ANGELO' ,12.5)"));
  EXPECT_EQ(Lote("H", {"", "L1", "L2", ""}), "SET XACT_ABORT ON\rBEGIN TRANSACTION \r\rH\r\r\rL1\rL2\r\rCOMMIT TRANSACTION\r");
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
