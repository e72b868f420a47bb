// What the operator reads: the rules dialog's words and questions, the window's corner, the help
// strip.
#include "DlgReglas.h"
#include "LimitesRegla.h"
#include "Reglas.h"
#include "SheetFixture.h"
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

class Reading : public SheetFixture {
protected:
  // The rules dialog's row named `nombre` (-1 none).
  static int fila(QDialog* d, const QString& nombre) {
    auto* t = d->findChild<QTableWidget*>("tblReglas");
    for (int r = 0; r < t->rowCount(); ++r)
      if (t->item(r, 0)->text() == nombre) return r;
    return -1;
  }
  static QString palabras(QDialog* d, const QString& nombre) {
    const int r = fila(d, nombre);
    return r < 0 ? QString("(no row)") : d->findChild<QTableWidget*>("tblReglas")->item(r, 2)->text();
  }
  static void clicFila(QDialog* d, const QString& nombre) {
    auto* t = d->findChild<QTableWidget*>("tblReglas");
    const int r = fila(d, nombre);
    ASSERT_GE(r, 0) << nombre.toStdString();
    t->scrollToItem(t->item(r, 0));
    const QRect celda = t->visualItemRect(t->item(r, 0));
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, t->viewport()->mapTo(d, celda.center()));
  }
  // The rule editor clicked and its text typed over.
  static void teclearRegla(QDialog* d, const QString& s) {
    auto* e = d->findChild<QLineEdit*>("txtRegla");
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, e->mapTo(d, e->rect().center()));
    QTest::keyClick(d->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(d->windowHandle(), Qt::Key_Delete);
    for (QChar ch : s) QTest::sendKeyEvent(QTest::Click, d->windowHandle(), Qt::Key(ch.toUpper().unicode()), QString(ch), {});
  }
  static QString filaElegida(QDialog* d) {
    auto* t = d->findChild<QTableWidget*>("tblReglas");
    return t->currentRow() < 0 ? QString() : t->item(t->currentRow(), 0)->text();
  }
  static QString regla(QDialog* d) { return d->findChild<QLineEdit*>("txtRegla")->text(); }
  // The dialog opened from the action bar; `f` works it and must close it.
  void enReglas(const std::function<void(QDialog*)>& f) {
    bool abierto = false;
    OnNextModal([&](QDialog* d) {
      abierto = true;
      f(d);
    });
    clic(w->Tolvan1->Boton("REGLAS"));
    EXPECT_TRUE(abierto);
  }
  void configurar(const QString& clave, const QString& valor) {
    db().gCnn()->Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES (" + db().SQLValue(basic::Variant(clave), "'") + ", " +
                         db().SQLValue(basic::Variant(valor), "'") + ")");
  }
  static QString enPalabras(const QString& regla) {
    QString d = compulsa::LeerRegla(regla).regla.Describir();
    d[0] = d[0].toLower();
    return d;
  }
};

// A row without a rule of its own says which rule applies to it: its group's, else everyone's,
// else the lowest price. Keys are matched trimmed and in any letter case, by the dialog and by
// the finish; a key that names no list or group is shown as unused.
TEST_F(Reading, TheRulesDialogSaysWhichRuleApplies) {
  struct Caso {
    QStringList claves;  // "key=rule" kept before the dialog opens
    std::vector<std::pair<QString, QString>> filas;  // row, its words
  } casos[] = {
      {{},
       {{"Todas las listas", "Sin regla propia: el menor precio"},
        {"Grupo MINORISTA", "Sin regla propia: la de todas: el menor precio"},
        {"LISTA GENERAL (0001)", "Sin regla propia: la de todas: el menor precio"}}},
      {{" COMPULSA_REGLA_MAYORISTA |referencia=mediana", "compulsa_regla|ajuste=-1%", "COMPULSA_REGLA_0007|multiplo=0,05",
        "Compulsa_Regla_0002 |referencia=segundo"},
       {{"Todas las listas", compulsa::LeerRegla("ajuste=-1%").regla.Describir()},
        {"Grupo MAYORISTA", compulsa::LeerRegla("referencia=mediana").regla.Describir()},
        {"LISTA MAYORISTA (0003)", "Sin regla propia: la del grupo MAYORISTA: " + enPalabras("referencia=mediana")},
        {"Grupo MINORISTA", "Sin regla propia: la de todas: " + enPalabras("ajuste=-1%")},
        {"LISTA GENERAL (0001)", "Sin regla propia: la de todas: " + enPalabras("ajuste=-1%")},
        {"LISTA O'BRIEN (0002)", compulsa::LeerRegla("referencia=segundo").regla.Describir()},
        {"Sin uso: COMPULSA_REGLA_0007",
         "No se aplica: ninguna lista ni grupo tiene esta clave (vacíe la regla y guarde para quitarla)."}}},
  };
  for (const Caso& c : casos) {
    db().gCnn()->Execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE LIKE '%REGLA%'");
    for (const QString& k : c.claves) configurar(k.section('|', 0, 0), k.section('|', 1));
    ScopedMessages m;
    enReglas([&](QDialog* d) {
      for (const auto& [nombre, texto] : c.filas) EXPECT_EQ(palabras(d, nombre), texto) << nombre.toStdString();
      clicEnDialogo(d, "cmdCerrar");
    });
  }
  // The finish takes the keys the same way: the group's key with a blank before it, a list's in
  // lower case.
  const compulsa::ReglasObjetivo mayorista = compulsa::LeerReglas({compulsa::Entrada::Grupo, "", "", "MAYORISTA"});
  EXPECT_EQ(mayorista.De("0003").clave, "COMPULSA_REGLA_MAYORISTA");
  EXPECT_EQ(mayorista.De("0003").regla.texto, "referencia=mediana");
  const compulsa::ReglasObjetivo minorista = compulsa::LeerReglas({compulsa::Entrada::Grupo, "", "", "MINORISTA"});
  EXPECT_EQ(minorista.De("0001").clave, "COMPULSA_REGLA");
  EXPECT_EQ(minorista.De("0002").clave, "COMPULSA_REGLA_0002");
}

// A rule typed and not saved is never dropped unasked: leaving its row, or closing, asks; Sí
// saves it, No drops it, Cancelar stays on it. A rule longer than the server's column is refused.
TEST_F(Reading, TheRulesDialogAsksBeforeDroppingATypedRule) {
  ScopedMessages m;
  const QString larga = "referencia=mediana;ajuste=-1%;" + QString(300, ' ') + "terminacion=0,99";
  enReglas([&](QDialog* d) {
    clicFila(d, "Grupo MINORISTA");
    teclearRegla(d, "multiplo=0,05");
    m->answer(ui::vbCancel, "La regla escrita para Grupo MINORISTA no se guardó:\r\nmultiplo=0,05\r\n¿Desea guardarla?");
    clicFila(d, "Todas las listas");
    EXPECT_EQ(filaElegida(d), "Grupo MINORISTA");
    EXPECT_EQ(regla(d), "multiplo=0,05");
    m->answer(ui::vbNo, "La regla escrita para Grupo MINORISTA");
    clicFila(d, "Todas las listas");
    EXPECT_EQ(filaElegida(d), "Todas las listas");
    EXPECT_EQ(regla(d), "");
    clicFila(d, "Grupo MINORISTA");
    EXPECT_EQ(regla(d), "");  // dropped
    teclearRegla(d, larga);
    EXPECT_EQ(d->findChild<QLabel*>("lblDescripcion")->text(), "No se puede guardar: La regla tiene 346 caracteres; a lo sumo 255.");
    m->answer(ui::vbOK, "La regla no se guardó.\r\nLa regla tiene 346 caracteres; a lo sumo 255.");
    clicEnDialogo(d, "cmdGuardar");
    // Sí on a rule that cannot be saved says why and stays.
    m->answer(ui::vbYes, "La regla escrita para Grupo MINORISTA");
    m->answer(ui::vbOK, "a lo sumo 255");
    clicEnDialogo(d, "cmdCerrar");
    EXPECT_TRUE(d->isVisible());
    teclearRegla(d, "multiplo=0,10");
    m->answer(ui::vbYes, "La regla escrita para Grupo MINORISTA no se guardó:\r\nmultiplo=0,10");
    clicEnDialogo(d, "cmdCerrar");
    EXPECT_FALSE(d->isVisible());
  });
  EXPECT_EQ(m->pending(), 0u);
  EXPECT_EQ(scalar("SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE CLAVE LIKE '%REGLA%'"), "COMPULSA_REGLA_MINORISTA|multiplo=0,10");
  // Saving under a key kept with blanks replaces it: never two rules for one group.
  db().gCnn()->Execute("UPDATE TA_CONFIGURACION SET CLAVE = ' compulsa_regla_minorista ' WHERE CLAVE = 'COMPULSA_REGLA_MINORISTA'");
  EXPECT_EQ(compulsa::GuardarRegla("COMPULSA_REGLA_MINORISTA", "multiplo=0,05"), std::nullopt);
  EXPECT_EQ(scalar("SELECT CLAVE, VALOR FROM TA_CONFIGURACION WHERE CLAVE LIKE '%REGLA%'"), "COMPULSA_REGLA_MINORISTA|multiplo=0,05");
  EXPECT_EQ(compulsa::GuardarRegla("COMPULSA_REGLA_MINORISTA", larga), "La regla tiene 346 caracteres; a lo sumo 255.");
  EXPECT_EQ(compulsa::kLargoMaximoRegla, 255);
}

// The corner speaks of the sheet on screen: a save's word stays on the empty sheet after it, and
// goes once the next sheet is worked on; a finish stopped at its preview says it saved nothing.
TEST_F(Reading, TheCornerSpeaksOfTheSheetOnScreen) {
  ScopedMessages m;
  enum Accion { CargarLista, Nuevo, Cancelar };
  struct Caso {
    Accion accion;
    const char* despues;
  } casos[] = {{CargarLista, ""}, {Nuevo, "Nueva Compulsa."}, {Cancelar, ""}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(int(c.accion));
    cargar(*m);
    teclearPrecio(1, "COMPULSA1", "10");
    tecla(Qt::Key_Return);
    const QString hoja = w->txtFields[0]->text();
    grabarConF6(*m);
    EXPECT_EQ(w->lblEstado->text(), "Compulsa " + hoja + " grabada.");
    switch (c.accion) {
      case CargarLista: cargar(*m); break;
      case Nuevo: tecla(Qt::Key_F2); break;
      case Cancelar:
        m->answer(ui::vbYes, "¿Realmente desea abandonar la carga de datos?");
        tecla(Qt::Key_F9);
        break;
    }
    EXPECT_EQ(w->lblEstado->text(), c.despues);
  }
  EXPECT_EQ(m->pending(), 0u);
  // The preview cannot be made (a rule that cannot be read): nothing saved, and the corner says so.
  configurar("COMPULSA_REGLA", "tope=veinte");
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "10");
  tecla(Qt::Key_Return);
  marcar(w->ChkFinalizar, true);
  const QString hoja = w->txtFields[0]->text();
  m->answer(ui::vbOK, "No se pudo preparar la vista previa de la finalización; no se guardó ningún cambio.");
  tecla(Qt::Key_F6);
  EXPECT_EQ(m->pending(), 0u);
  EXPECT_EQ(w->lblEstado->text(), "Compulsa " + hoja + " no grabada.");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja), "0");
}

// The strip shows a price left empty (kept as 0) as "-", as every other table of the tool does.
TEST_F(Reading, TheStripShowsAnEmptyPriceAsADash) {
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, GRUPO, FINALIZADO) VALUES (70, '20260501', "
                       "'X', '0001', NULL, 1)");
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3) SELECT 70, IDARTICULO, "
                       "80, 0, NULL FROM V_MA_ARTICULOS WHERE trim(IDARTICULO) = 'A0003'");
  db().gCnn()->Execute("INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, NOMBRE, IDARTICULO, Precio3) SELECT '0001', 'LISTA GENERAL', IDARTICULO, 0 "
                       "FROM V_MA_ARTICULOS WHERE trim(IDARTICULO) = 'A0003'");
  ScopedMessages m;
  cargar(*m);
  clicCelda(3, columna("DESCRIPCION"));
  EXPECT_EQ(w->lblAyuda->text(), "A0003 — Precio actual: 0001 93,00   ·   Borrador: 0001 -   ·   "
                                 "Última compulsa finalizada 00000070 del 01/05/2026: 80,00 / - / -");
}
