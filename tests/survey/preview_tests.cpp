// "Vista previa de la finalización": what finishing will write, shown before it is written.
#include "DlgEnsayar.h"
#include "DlgReglas.h"
#include <QDateEdit>
#include <zip.h>
#include "DlgVistaPrevia.h"
#include "VentanaHistorial.h"
#include <QLineSeries>
#include <QValueAxis>
#include <QChart>
#include <QChartView>
#include <QTableWidget>
#include <QDateTimeAxis>
#include "Planilla.h"
#include "SheetFixture.h"

class Preview : public SheetFixture {
protected:
  // The preview's rows as "list code new draft sale change", in its order.
  static QStringList filas(QDialog* d) {
    QStringList out;
    QAbstractItemModel* m = d->findChild<QTableView*>("tblVistaPrevia")->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList c;
      for (int k : {0, 1, 3, 4, 5, 6}) c << m->index(r, k).data().toString();
      out << c.join("|");
    }
    return out;
  }
};

// F6 with Finalizar ticked shows the preview first: Volver saves nothing; Finalizar saves, and
// the drafts written are the ones it showed. A list, then a group.
TEST_F(Preview, ShowsWhatTheFinishWritesAndVolverSavesNothing) {
  struct Caso {
    const char* objetivo;
    QStringList vista;
    const char* borradores;
  } casos[] = {
      // A000n sells at 90 + n in class 3 of list 0001 (and of 0002, for n <= 10).
      {"0001", {"0001|A0002|276,00||92,00|+200,0", "0001|A0001|95,00||91,00|+4,4"}, "A0001|0001|95;A0002|0001|276"},
      {"MINORISTA",
       // List 0002 has no price of class 3: its rows have no change to show, and come last.
       {"0001|A0002|276,00||92,00|+200,0", "0001|A0001|95,00||91,00|+4,4", "0002|A0001|95,00|||", "0002|A0002|276,00|||"},
       "A0001|0001|95;A0001|0002|95;A0002|0001|276;A0002|0002|276"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.objetivo);
    db().gCnn()->Execute("DELETE FROM V_MA_PRECIOS_BORRADOR");
    ScopedMessages m;
    elegirLista(c.objetivo);
    cargar(*m);
    teclearPrecio(1, "COMPULSA1", "95");
    tecla(Qt::Key_Return);
    teclearPrecio(2, "COMPULSA2", "276");
    tecla(Qt::Key_Return);
    marcar(w->ChkFinalizar, true);
    const QString hoja = w->txtFields[0]->text();
    QStringList vista;
    QString totales;
    OnNextModal([&](QDialog* d) {
      vista = filas(d);
      totales = d->findChild<QLabel*>("lblTotales")->text();
      QTest::keyClick(d->windowHandle(), Qt::Key_Escape);  // Volver
    });
    tecla(Qt::Key_F6);
    EXPECT_EQ(vista, c.vista);
    EXPECT_TRUE(totales.contains("Líneas: 2")) << totales.toStdString();
    EXPECT_TRUE(totales.contains("Fuera del límite: 1")) << totales.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MA_PRECIOS_BORRADOR"), "0");
    finalizarEnVistaPrevia();
    grabarConF6(*m);
    EXPECT_EQ(scalar("SELECT trim(IDARTICULO), IDLISTA, Precio3 FROM V_MA_PRECIOS_BORRADOR ORDER BY 1, 2"), c.borradores);
    marcar(w->ChkFinalizar, false);
  }
}

// Exportar writes the same table as a spreadsheet program reads it.
TEST_F(Preview, ExportsTheTable) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "95,5");
  tecla(Qt::Key_Return);
  marcar(w->ChkFinalizar, true);
  QTemporaryDir dir;
  const QString ruta = dir.filePath("vista.csv");
  w->ElegirArchivo = [&](bool, const QString&) { return ruta; };
  OnNextModal([&](QDialog* d) {
    clicEnDialogo(d, "cmdExportar");
    clicEnDialogo(d, "cmdVolver");
  });
  tecla(Qt::Key_F6);
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString csv = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(csv.contains("Lista;Código;Descripción;Nuevo borrador;Borrador actual;Precio de venta;Cambio %;Fuera del límite;"
                           "Precios relevados;Referencia;Ajustado y terminado;Con tope;Regla\r\n"))
      << csv.toStdString();
  EXPECT_TRUE(csv.contains("0001;A0001;TORNILLO 01;95,50;;91,00;+4,9;;95,50 / - / -;95,50;95,50;;El menor de los precios relevados, sin tope\r\n"))
      << csv.toStdString();
}

// An article's history: the lowest surveyed price of each finished sheet over time, its three
// prices, and today's sale and draft price as lines; F11 opens it and it follows the cursor.
TEST(HistoryAxis, TicksAreRound) {
  struct Caso { double min, max, desde, hasta, paso; } casos[] = {
      {70, 100, 70, 100, 10},         {71724.24, 93924.61, 70000, 100000, 10000}, {79693.6, 79693.6, 70000, 85000, 5000},
      {0.35, 0.9, 0.2, 1, 0.2},       {5, 5, 4.75, 5.25, 0.25},                    {0, 0, 0, 0.25, 0.25},
      {1234.5, 1300, 1220, 1300, 20}};
  for (const Caso& c : casos) {
    const compulsa::Eje e = compulsa::EjeRedondo(c.min, c.max);
    EXPECT_NEAR(e.desde, c.desde, 1e-6) << c.min << " " << c.max;
    EXPECT_NEAR(e.hasta, c.hasta, 1e-6) << c.min << " " << c.max;
    EXPECT_NEAR(e.paso, c.paso, 1e-9) << c.min << " " << c.max;
  }
}

TEST_F(Preview, PriceHistoryFollowsTheCursor) {
  // A0001: finished sheet 8 of 10/04/2026 (100, 90, 95), and two more, stored out of date order.
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, FINALIZADO) VALUES "
                       "(21, '01/05/2026', 'X', '0001', 1), (20, '01/06/2026', 'X', '0001', 1)");
  db().gCnn()->Execute("INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3) VALUES "
                       "(21, '                    A0001', 0, 80, NULL), (20, '                    A0001', 70, 75, 72)");
  db().gCnn()->Execute("INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, NOMBRE, IDARTICULO, DESCRIPCIONARTICULO, Precio3) VALUES "
                       "('0001', 'LISTA GENERAL', '                    A0001', 'TORNILLO 01', 85)");
  const compulsa::Historial h = compulsa::LeerHistorial("A0001", "IDLISTA='0001'", 3);
  ASSERT_TRUE(h.error.isEmpty()) << h.error.toStdString();
  QStringList puntos;
  for (const auto& p : h.puntos) puntos << p.fecha.toString("dd/MM/yyyy") + " " + QString::number(p.menor);
  EXPECT_EQ(puntos, (QStringList{"10/04/2026 90", "01/05/2026 80", "01/06/2026 70"}));
  EXPECT_EQ(h.puntos[1].precios[0], 0);
  EXPECT_EQ(h.puntos[1].precios[2], -1);
  ASSERT_EQ(h.listas.size(), 1u);
  EXPECT_EQ(h.listas[0].lista, "0001");
  EXPECT_EQ(h.listas[0].venta, 91);
  EXPECT_EQ(h.listas[0].borrador, 85);

  ScopedMessages m;
  cargar(*m);
  clicCelda(1, columna("DESCRIPCION"));
  tecla(Qt::Key_F11);
  auto* v = w->findChild<VentanaHistorial*>("VentanaHistorial");
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->isVisible());
  // No rule was recorded with those finishes: the default wrote them.
  EXPECT_EQ(v->lblTitulo->text(), "A0001 — 3 compulsas finalizadas; la última (20) con la regla: el menor de los precios relevados, sin tope");
  QStringList series;
  QList<QPen> lineas;
  for (QAbstractSeries* s : v->grafico->chart()->series()) {
    series << s->name();
    if (s->name().startsWith("Precio de venta") || s->name().startsWith("Borrador")) lineas << static_cast<QLineSeries*>(s)->pen();
  }
  EXPECT_EQ(series, (QStringList{"Precio de venta 91,00", "Borrador 85,00", "Precios relevados", "Menor precio"}));
  // Sale and draft told apart by colour and style; the legend wraps below the chart, whole.
  ASSERT_EQ(lineas.size(), 2);
  EXPECT_NE(lineas[0].color(), lineas[1].color());
  EXPECT_NE(lineas[0].style(), lineas[1].style());
  EXPECT_TRUE(v->lblLeyenda->wordWrap());
  for (const char* t : {"Menor precio", "Precios relevados", "Precio de venta 91,00", "Borrador 85,00"})
    EXPECT_TRUE(v->lblLeyenda->text().contains(t)) << t;
  // Round ticks in the operator's number format.
  auto* ejeY = qobject_cast<QValueAxis*>(v->grafico->chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(ejeY, nullptr);
  EXPECT_EQ(ejeY->min(), 70);
  EXPECT_EQ(ejeY->max(), 100);
  EXPECT_EQ(ejeY->tickInterval(), 10);
  EXPECT_TRUE(v->grafico->chart()->localizeNumbers());
  EXPECT_EQ(v->grafico->chart()->locale().decimalPoint(), ",");
  auto* ejeX = qobject_cast<QDateTimeAxis*>(v->grafico->chart()->axes(Qt::Horizontal).value(0));
  ASSERT_NE(ejeX, nullptr);
  EXPECT_EQ(ejeX->format(), "dd/MM/yyyy");
  // Moving row after row reads nothing until the cursor rests; then the new article shows.
  sent.clear();
  for (int r = 2; r <= 4; ++r) clicCelda(r, columna("DESCRIPCION"));
  EXPECT_TRUE(sent.filter("FINALIZADO = 1").isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return v->lblTitulo->text().startsWith("A0004"); }, 2000));
  EXPECT_EQ(sent.filter("FINALIZADO = 1").size(), 1);
  tecla(Qt::Key_F11);  // closes it
  EXPECT_FALSE(v->isVisible());
  EXPECT_TRUE(w->Tolvan1->Boton("HISTORIAL")->toolTip().contains("F11"));
}

// Price rules: a group finished under its lists' rules (the list's own, else the group's) writes
// what each rule makes of the surveyed prices, records which rule wrote each list, and shows the
// rule's work in the preview; a rule that cannot be read writes nothing.
TEST_F(Preview, TheListsRulesWriteTheDrafts) {
  db().gCnn()->Execute("DELETE FROM V_MA_PRECIOS_BORRADOR");
  db().gCnn()->Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('COMPULSA_REGLA_0001', 'referencia=mediana; TOPE=5%')");
  db().gCnn()->Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('COMPULSA_REGLA_MINORISTA', 'ajuste=-1%;terminacion=0,99')");
  ScopedMessages m;
  elegirLista("MINORISTA");
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "120");
  tecla(Qt::Key_Return);
  teclearPrecio(1, "COMPULSA2", "130");
  tecla(Qt::Key_Return);
  marcar(w->ChkFinalizar, true);
  const QString hoja = w->txtFields[0]->text();
  QStringList vista, reglas;
  QString totales;
  OnNextModal([&](QDialog* d) {
    vista = filas(d);
    QAbstractItemModel* t = d->findChild<QTableView*>("tblVistaPrevia")->model();
    for (int r = 0; r < t->rowCount(); ++r) reglas << t->index(r, 10).data().toString() + "|" + t->index(r, 11).data().toString();
    totales = d->findChild<QLabel*>("lblTotales")->text();
    clicEnDialogo(d, "cmdFinalizar");
  });
  grabarConF6(*m);
  // 0001: the median 125, capped at 5 % over its sale price of 91; 0002: the lowest, 1 % less, ended in ,99.
  EXPECT_EQ(vista, QStringList({"0001|A0001|95,55||91,00|+5,0", "0002|A0001|118,99|||"}));
  EXPECT_EQ(reglas, QStringList({"Sí|Mediana de los precios relevados, a lo sumo 5 % del precio de venta",
                                 "|El menor de los precios relevados, 1 % menos, terminado en ,99, sin tope"}));
  EXPECT_TRUE(totales.contains("Con tope: 1")) << totales.toStdString();
  EXPECT_EQ(scalar("SELECT trim(IDARTICULO), IDLISTA, Precio3 FROM V_MA_PRECIOS_BORRADOR ORDER BY 1, 2"), "A0001|0001|95,55;A0001|0002|118,99");
  EXPECT_EQ(scalar("SELECT IDLISTA, CLAVE, REGLA FROM V_MV_COMPULSA_REGLA WHERE IDCOMPULSA = " + hoja + " ORDER BY 1"),
            "0001|COMPULSA_REGLA_0001|referencia=mediana; TOPE=5%;0002|COMPULSA_REGLA_MINORISTA|ajuste=-1%;terminacion=0,99");
  // When the finish ran, by the server's clock.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_REGLA WHERE IDCOMPULSA = " + hoja + " AND FECHA >= '" +
                   QDate::currentDate().toString("yyyyMMdd") + "' AND FECHA < '" + QDate::currentDate().addDays(1).toString("yyyyMMdd") + "'"),
            "2");

  // F11 on the group's sheet: each list named with the rule that wrote it, its sale price and its draft.
  teclearNumero(hoja);
  clicCelda(1, columna("DESCRIPCION"));
  tecla(Qt::Key_F11);
  auto* v = w->findChild<VentanaHistorial*>("VentanaHistorial");
  ASSERT_NE(v, nullptr);
  const QString n = QString::number(hoja.toLongLong());
  EXPECT_EQ(v->lblTitulo->text(), "A0001 — 2 compulsas finalizadas; la última de cada lista con la regla: lista 0001 (" + n +
                                      "): mediana de los precios relevados, a lo sumo 5 % del precio de venta; lista 0002 (" + n +
                                      "): el menor de los precios relevados, 1 % menos, terminado en ,99, sin tope");
  QStringList series;
  for (QAbstractSeries* x : v->grafico->chart()->series()) series << x->name();
  // List 0002 has no sale price of class 3.
  EXPECT_EQ(series, (QStringList{"Precio de venta 0001 91,00", "Borrador 0001 95,55", "Borrador 0002 118,99", "Precios relevados",
                                 "Menor precio"}));
  tecla(Qt::Key_F11);
  m->answer(ui::vbYes, "¿Realmente desea abandonar la carga de datos?");
  tecla(Qt::Key_F9);  // Cancelar: an empty new sheet

  // A rule nobody can read stops the finish before anything is written.
  db().gCnn()->Execute("UPDATE TA_CONFIGURACION SET VALOR = 'refrencia=menor' WHERE CLAVE = 'COMPULSA_REGLA_MINORISTA'");
  elegirLista("0002");
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "77");
  tecla(Qt::Key_Return);
  marcar(w->ChkFinalizar, true);
  const QString otra = w->txtFields[0]->text();
  m->answer(ui::vbOK, "COMPULSA_REGLA_MINORISTA (\"refrencia=menor\") no se puede leer");
  tecla(Qt::Key_F6);
  EXPECT_EQ(m->pending(), 0u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + otra), "0");
}

// "Reglas" on the action bar: the group's rule typed (in words and on the example as it is typed),
// saved in the configuration table; one that cannot be read is refused and nothing changes.
TEST_F(Preview, TheRulesDialogEditsARule) {
  ScopedMessages m;
  QString palabras, ejemplo, fila;
  OnNextModal([&](QDialog* d) {
    auto* t = d->findChild<QTableWidget*>("tblReglas");
    int r = 0;
    while (r < t->rowCount() && t->item(r, 0)->text() != "Grupo MINORISTA") ++r;
    ASSERT_LT(r, t->rowCount());
    const QRect celda = t->visualItemRect(t->item(r, 0));
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, t->viewport()->mapTo(d, celda.center()));
    auto* e = d->findChild<QLineEdit*>("txtRegla");
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, e->mapTo(d, e->rect().center()));
    auto teclear = [&](const QString& s) {
      for (QChar ch : s) QTest::sendKeyEvent(QTest::Click, d->windowHandle(), Qt::Key(ch.toUpper().unicode()), QString(ch), {});
    };
    teclear("refrencia=menor");
    m->answer(ui::vbOK, "La regla no se guardó: «refrencia=menor» no es una clave de regla");
    clicEnDialogo(d, "cmdGuardar");
    QTest::keyClick(d->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    teclear("referencia=mediana;ajuste=-1%;terminacion=0,99");
    palabras = d->findChild<QLabel*>("lblDescripcion")->text();
    ejemplo = d->findChild<QLabel*>("lblEjemplo")->text();
    clicEnDialogo(d, "cmdGuardar");
    fila = t->item(r, 2)->text();
    clicEnDialogo(d, "cmdCerrar");
  });
  clic(w->Tolvan1->Boton("REGLAS"));
  EXPECT_EQ(m->pending(), 0u);
  EXPECT_EQ(palabras, "Mediana de los precios relevados, 1 % menos, terminado en ,99, sin tope.");
  EXPECT_EQ(ejemplo, "Ejemplo: precios relevados 100 / 104,50 / 110, precio de venta 105,00 → referencia 104,50, ajustado y terminado "
                     "102,99, borrador 102,99.");
  EXPECT_EQ(fila, "Mediana de los precios relevados, 1 % menos, terminado en ,99, sin tope");
  EXPECT_EQ(scalar("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'COMPULSA_REGLA_MINORISTA'"), "referencia=mediana;ajuste=-1%;terminacion=0,99");
}

// Ensayar: a candidate rule on the finished sheets of a period. Each article's newest line with a
// price among the sheets finished in the period (by the day the finish ran, the load date for
// finishes recorded before that was kept) is compared: what it wrote (by its recorded rule) and
// what the candidate would.
TEST_F(Preview, ReplaysACandidateRuleOnThePast) {
  auto hoja = [&](int n, const char* carga, int fin, const char* a1, const char* a2) {
    db().gCnn()->Execute(QString("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, GRUPO, FINALIZADO) VALUES (%1, '%2', "
                                 "'X', '0001', NULL, %3)").arg(n).arg(carga).arg(fin));
    for (auto [codigo, precios] : {std::pair{"A0001", a1}, std::pair{"A0002", a2}})
      if (*precios)
        db().gCnn()->Execute(QString("INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3) SELECT %1, "
                                     "IDARTICULO, %2 FROM V_MA_ARTICULOS WHERE trim(IDARTICULO) = '%3'").arg(n).arg(precios).arg(codigo));
  };
  auto regla = [&](int n, const char* texto, const char* finalizada) {
    db().gCnn()->Execute(QString("INSERT INTO V_MV_COMPULSA_REGLA (IDCOMPULSA, IDLISTA, CLAVE, REGLA, FECHA) VALUES (%1, '0001', '', '%2', %3)")
                             .arg(n).arg(texto).arg(finalizada));
  };
  hoja(50, "20260301", 1, "100, 90, 0", "70, 0, 0");     // older in the period: passed over
  hoja(51, "20260601", 1, "120, 110, 130", "80, 0, 0");  // A0001's last priced line: its median rule recorded, undated
  regla(51, "referencia=mediana", "NULL");
  hoja(52, "20250101", 1, "1, 1, 1", "1, 1, 1");         // before the period
  hoja(53, "20260701", 0, "1, 1, 1", "1, 1, 1");         // not finished
  hoja(54, "20260801", 1, "0, 0, NULL", "");              // older data: a line without a price wrote nothing
  hoja(55, "20260520", 1, "", "85, 0, 0");               // loaded before 51, finished after it: A0002's last
  regla(55, "", "'2026-06-10 17:45:00'");
  struct Caso {
    compulsa::Objetivo objetivo;
    QDate desde, hasta;
    QStringList lineas;  // article, list, sheet, finished
  } casos[] = {
      {{compulsa::Entrada::Lista, "0001", "", ""}, {2026, 1, 1}, {2026, 12, 31}, {"A0001|0001|51|01/06/2026", "A0002|0001|55|10/06/2026"}},
      {{compulsa::Entrada::Grupo, "", "", "MINORISTA"}, {2026, 1, 1}, {2026, 12, 31}, {"A0001|0001|51|01/06/2026", "A0002|0001|55|10/06/2026"}},
      {{compulsa::Entrada::Lista, "0001", "", ""}, {2026, 6, 10}, {2026, 6, 10}, {"A0002|0001|55|10/06/2026"}},
      {{compulsa::Entrada::Grupo, "", "", "MINORISTA"}, {2026, 6, 10}, {2026, 6, 10}, {"A0002|0001|55|10/06/2026"}},
      {{compulsa::Entrada::Lista, "0001", "", ""}, {2026, 5, 20}, {2026, 5, 31}, {}},  // 55's load date, not its finish
      {{compulsa::Entrada::Lista, "0001", "", ""}, {2026, 8, 1}, {2026, 8, 31}, {}},   // only the line without a price
      {{compulsa::Entrada::Grupo, "", "", "MINORISTA"}, {2026, 8, 1}, {2026, 8, 31}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE((c.objetivo.codigoLista + c.objetivo.grupo + " " + c.desde.toString("dd/MM/yyyy")).toStdString());
    QStringList lineas;
    for (const auto& l : compulsa::LeerPasado(c.objetivo, c.desde, c.hasta, 3))
      lineas << l.codigo + "|" + l.lista + "|" + QString::number(l.hoja) + "|" + l.fecha.toString("dd/MM/yyyy");
    EXPECT_EQ(lineas, c.lineas);
  }
  const std::vector<compulsa::LineaPasada> pasado =
      compulsa::LeerPasado({compulsa::Entrada::Lista, "0001", "", ""}, QDate(2026, 1, 1), QDate(2026, 12, 31), 3);
  ASSERT_EQ(pasado.size(), 2u);
  EXPECT_EQ(pasado[0].reglaGuardada, "referencia=mediana");
  // A0001 sells at 91, A0002 at 92 (class 3 of 0001): 10 % less, kept within 5 % of the sale price.
  const compulsa::Ensayo e = compulsa::Ensayar(pasado, "ajuste=-10%;tope=5%");
  ASSERT_TRUE(e.error.isEmpty());
  QStringList filas;
  for (const auto& f : e.filas) filas << compulsa::TextosEnsayo(f).join("|");
  EXPECT_EQ(filas, QStringList({"A0001|0001|00000051|01/06/2026|120,00 / 110,00 / 130,00|120,00|95,55|-20,4|91,00|+5,0|Sí",
                                "A0002|0001|00000055|10/06/2026|85,00 / - / -|85,00|87,40|+2,8|92,00|-5,0|Sí"}));
  EXPECT_EQ(compulsa::TotalesEnsayo(e), "Borradores: 2    Cambiarían: 2    Cambio promedio: 11,6 %    Mayor: 20,4 %    Con tope: 2");
  EXPECT_FALSE(compulsa::Ensayar(pasado, "tope=5").error.isEmpty());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MA_PRECIOS_BORRADOR"), "0");  // nothing written
}

// Reglas, Ensayar: the rule typed is tried on the period's finishes, and the table exported is
// what a spreadsheet program reads: amounts as numbers with the decimals shown, no price as an
// empty cell. A period that starts after today is refused, saying why.
TEST_F(Preview, EnsayarFromTheRulesDialog) {
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, GRUPO, FINALIZADO) VALUES (60, '"
                       + QDate::currentDate().addMonths(-2).toString("yyyyMMdd") + "', 'X', '0001', NULL, 1)");
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3) SELECT 60, IDARTICULO, "
                       "120, 110, 0 FROM V_MA_ARTICULOS WHERE trim(IDARTICULO) = 'A0001'");
  // A0002: a large price, and no sale price in the class (nothing to cap against).
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3) SELECT 60, IDARTICULO, "
                       "89668.6, NULL, NULL FROM V_MA_ARTICULOS WHERE trim(IDARTICULO) = 'A0002'");
  db().gCnn()->Execute("UPDATE MA_PRECIOS SET Precio3 = NULL WHERE IDLISTA = '0001' AND trim(IDARTICULO) = 'A0002'");
  ScopedMessages m;
  const QString enUnAnio = QDate::currentDate().addYears(1).toString("dd/MM/yyyy");
  QTemporaryDir dir;
  const QString ruta = dir.filePath("ensayo.xlsx");
  w->ElegirArchivo = [&](bool, const QString&) { return ruta; };
  QString totales;
  OnNextModal([&](QDialog* reglas) {
    OnNextModal([&](QDialog* d) {
      auto* e = d->findChild<QLineEdit*>("txtRegla");
      QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, e->mapTo(d, e->rect().center()));
      for (QChar ch : QString("ajuste=-10%;tope=5%")) QTest::sendKeyEvent(QTest::Click, d->windowHandle(), Qt::Key(ch.toUpper().unicode()), QString(ch), {});
      clicEnDialogo(d, "cmdEnsayar");
      totales = d->findChild<QLabel*>("lblTotales")->text();
      clicEnDialogo(d, "cmdExportar");
      auto* desde = d->findChild<QDateEdit*>("txtDesde");
      QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, desde->mapTo(d, desde->rect().center()));
      // The year, two up: a year after today.
      QTest::keyClick(d->windowHandle(), Qt::Key_End);
      QTest::keyClick(d->windowHandle(), Qt::Key_Up);
      QTest::keyClick(d->windowHandle(), Qt::Key_Up);
      m->answer(ui::vbOK, "La fecha desde (" + enUnAnio + ") es posterior a hoy");
      clicEnDialogo(d, "cmdEnsayar");
      clicEnDialogo(d, "cmdCerrar");
    });
    clicEnDialogo(reglas, "cmdEnsayar");
    clicEnDialogo(reglas, "cmdCerrar");
  });
  clic(w->Tolvan1->Boton("REGLAS"));
  EXPECT_EQ(m->pending(), 0u);
  // A0001: written 110 (the lowest, no rule recorded); the candidate 99, kept within 5 % of 91:
  // 95,55. A0002: written 89.668,60, the candidate 10 % less with no cap.
  EXPECT_EQ(totales, "Borradores: 2    Cambiarían: 2    Cambio promedio: 11,6 %    Mayor: 13,1 %    Con tope: 1");
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &err);
  ASSERT_NE(z, nullptr);
  zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
  QByteArray hoja;
  char buf[65536];
  for (zip_int64_t n; f && (n = zip_fread(f, buf, sizeof buf)) > 0;) hoja.append(buf, n);
  if (f) zip_fclose(f);
  zip_close(z);
  for (const char* v : {"<v>95.55</v>", "<v>-13.1</v>", "<v>89668.6</v>", "<v>80701.74</v>", "<v>-10</v>"})
    EXPECT_TRUE(hoja.contains(v)) << v << "\n" << hoja.toStdString();
  // No number cell (a shared text's index has t="s") holds 0: A0002's sale price is an empty cell.
  EXPECT_FALSE(QString::fromUtf8(hoja).contains(QRegularExpression(R"(<c r="[A-Z]+\d+"( s="\d+")?><v>0</v>)"))) << hoja.toStdString();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MA_PRECIOS_BORRADOR"), "0");
}

// A rule spoiled between the preview and the save: the save reads the rules again, names it, and
// writes nothing.
TEST_F(Preview, ARuleSpoiledAfterThePreviewStopsTheFinish) {
  db().gCnn()->Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('COMPULSA_REGLA', 'referencia=segundo')");
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "95");
  tecla(Qt::Key_Return);
  marcar(w->ChkFinalizar, true);
  const QString hoja = w->txtFields[0]->text();
  finalizarEnVistaPrevia([] { db().gCnn()->Execute("UPDATE TA_CONFIGURACION SET VALOR = 'tope=veinte' WHERE CLAVE = 'COMPULSA_REGLA'"); });
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbOK, "No se pudo grabar la compulsa " + hoja + "; no se guardó ningún cambio.\r\nLa regla de precios COMPULSA_REGLA");
  tecla(Qt::Key_F6);
  EXPECT_EQ(m->pending(), 0u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MA_PRECIOS_BORRADOR"), "0");
  EXPECT_EQ(w->lblEstado->text(), "Compulsa " + hoja + " no grabada.");
}

// A rule changed by another workstation while the preview shows is never used: the finish stops
// with nothing written, says which list's rule changed from what to what, and on Sí shows the
// preview again; what that preview shows is what is written.
TEST_F(Preview, ARuleChangedUnderThePreviewIsNeverUsedSilently) {
  db().gCnn()->Execute("DELETE FROM V_MA_PRECIOS_BORRADOR");
  db().gCnn()->Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES (' compulsa_regla_minorista ', 'ajuste=-0,50')");
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "100");
  tecla(Qt::Key_Return);
  marcar(w->ChkFinalizar, true);
  const QString hoja = w->txtFields[0]->text();
  QStringList primera, segunda;
  OnNextModal([&](QDialog* d) {
    primera = filas(d);
    // Another workstation's Reglas: the group's rule is replaced, and the list gets its own.
    db().gCnn()->Execute("UPDATE TA_CONFIGURACION SET VALOR = 'ajuste=50%' WHERE CLAVE = ' compulsa_regla_minorista '");
    OnNextModal([&](QDialog* d2) {
      segunda = filas(d2);
      clicEnDialogo(d2, "cmdFinalizar");
    });
    clicEnDialogo(d, "cmdFinalizar");
  });
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbYes, "No se pudo grabar la compulsa " + hoja + "; no se guardó ningún cambio.\r\nLa regla de precios de la lista 0001 "
                       "cambió: era «ajuste=-0,50» (COMPULSA_REGLA_MINORISTA), ahora es «ajuste=50%» (COMPULSA_REGLA_MINORISTA).");
  m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
  tecla(Qt::Key_F6);
  EXPECT_EQ(m->pending(), 0u);
  ASSERT_EQ(primera.size(), 1);
  EXPECT_TRUE(primera[0].startsWith("0001|A0001|99,50|")) << primera[0].toStdString();
  ASSERT_EQ(segunda.size(), 1);
  EXPECT_TRUE(segunda[0].startsWith("0001|A0001|150,00|")) << segunda[0].toStdString();
  EXPECT_EQ(scalar("SELECT IDLISTA, Precio3 FROM V_MA_PRECIOS_BORRADOR"), "0001|150");
  EXPECT_EQ(scalar("SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja), "1");
}

// A line whose rule gives 0 or less writes no draft: the preview marks it and leaves it out of
// its count, the question and the window's corner say so, and the list's draft stays.
TEST_F(Preview, ALineWhoseRuleGivesZeroOrLessKeepsItsDraft) {
  db().gCnn()->Execute("DELETE FROM V_MA_PRECIOS_BORRADOR");
  db().gCnn()->Execute("INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, NOMBRE, IDARTICULO, DESCRIPCIONARTICULO, Precio3) "
                       "VALUES ('0001', 'LISTA GENERAL', '                    A0002', 'TORNILLO 02', 7)");
  db().gCnn()->Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('COMPULSA_REGLA', 'ajuste=-0,50')");
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "10,37");
  tecla(Qt::Key_Return);
  teclearPrecio(2, "COMPULSA1", "0,30");
  tecla(Qt::Key_Return);
  marcar(w->ChkFinalizar, true);
  const QString hoja = w->txtFields[0]->text();
  QStringList vista;
  QString totales;
  OnNextModal([&](QDialog* d) {
    vista = filas(d);
    totales = d->findChild<QLabel*>("lblTotales")->text();
    clicEnDialogo(d, "cmdFinalizar");
  });
  m->answer(ui::vbYes, "Se escribirán precios de borrador para 1 línea en la lista 0001.\r\n1 precio de borrador queda como está: la regla da 0 o menos.");
  m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
  tecla(Qt::Key_F6);
  EXPECT_EQ(m->pending(), 0u);
  ASSERT_EQ(vista.size(), 2);
  EXPECT_TRUE(vista[1].startsWith("0001|A0002|la regla da 0 o menos: sin borrador|7,00|")) << vista.join("\n").toStdString();
  EXPECT_TRUE(totales.contains("Precios de borrador que se escribirán: 1")) << totales.toStdString();
  EXPECT_EQ(scalar("SELECT trim(IDARTICULO), Precio3 FROM V_MA_PRECIOS_BORRADOR ORDER BY 1"), "A0001|9,87;A0002|7");
  EXPECT_EQ(w->lblEstado->text(),
            "Compulsa " + hoja + " grabada y finalizada; 1 precio de borrador quedó como estaba: la regla da 0 o menos.");
}
