// Two workstations on one sheet: this window is workstation A; workstation B is a second
// connection to the same database file, writing as another copy of the tool would.
#include "SheetFixture.h"

class Workstations : public SheetFixture {
protected:
  void SetUp() override {
    SheetFixture::SetUp();
    b = fx.open();
  }
  // A opens the open sheet 7 (A0042 10|12,5|-, A0043 0|8|9, A0045 5|-|-) and types a price on A0043.
  void abrirYTeclear() {
    teclearNumero("7");
    teclearPrecio(2, "COMPULSA1", "77");
    tecla(Qt::Key_Return);
  }
  void bFinaliza() { b->Execute("UPDATE V_MV_COMPULSA SET FINALIZADO=1 WHERE IDCOMPULSA=7"); }
  void bCambiaUnPrecio() { b->Execute("UPDATE V_MV_COMPULSA_DETALLE SET COMPULSA1=99 WHERE IDCOMPULSA=7 AND IDARTICULO='                    A0042'"); }
  QString enB(const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, b);
    return RowsText(rs);
  }
  ado::ConnectionPtr b;
};

// B finishes the sheet; A's save and A's delete are both refused, and A sees the sheet as stored.
TEST_F(Workstations, ASheetFinishedElsewhereIsNeitherSavedNorDeleted) {
  ScopedMessages m;
  abrirYTeclear();
  bFinaliza();
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbOK, "La Compulsa 00000007 fue finalizada en otro puesto.\r\nNo se guardó ningún cambio: se muestra como está grabada.");
  tecla(Qt::Key_F6);
  EXPECT_EQ(enB("SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=7"), "1");
  EXPECT_EQ(lineas("7"), "A0042|10|12,5|;A0043|0|8|9;A0045|5||");
  EXPECT_TRUE(w->lblFinalizada->isVisible());
  EXPECT_EQ(cell(2, columna("COMPULSA1")), "0");  // as stored, the typed 77 gone
  EXPECT_EQ(w->txtFields[0]->text(), "00000007");
  // Now shown finished, Grabar and Borrar are off: F7 deletes nothing.
  EXPECT_FALSE(w->Tolvan1->Habilitado("BORRAR"));
  tecla(Qt::Key_F7);
  EXPECT_EQ(enB("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7"), "3");
}

TEST_F(Workstations, ADeleteOfASheetFinishedElsewhereDeletesNothing) {
  ScopedMessages m;
  teclearNumero("7");
  bFinaliza();
  m->answer(ui::vbYes, "Esta seguro que desea eliminar la Compulsa?");
  m->answer(ui::vbOK, "La Compulsa 00000007 fue finalizada en otro puesto.");
  tecla(Qt::Key_F7);
  EXPECT_EQ(enB("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7"), "3");
  EXPECT_EQ(enB("SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=7"), "1");
  EXPECT_TRUE(w->lblFinalizada->isVisible());
}

// B finishes after A's check and before A's batch: the batch stops itself, nothing is written.
TEST_F(Workstations, AFinishBetweenTheCheckAndTheBatchStopsTheBatch) {
  ScopedMessages m;
  abrirYTeclear();
  db().gCnn()->setObserver([this](const QString& s) {
    if (s.contains("BEGIN TRANSACTION")) bFinaliza();
  });
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbOK, "La Compulsa 00000007 fue finalizada en otro puesto.\r\nNo se guardó ningún cambio");
  tecla(Qt::Key_F6);
  db().gCnn()->setObserver({});
  EXPECT_EQ(enB("SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=7"), "1");
  EXPECT_EQ(lineas("7"), "A0042|10|12,5|;A0043|0|8|9;A0045|5||");
  EXPECT_TRUE(w->lblFinalizada->isVisible());
}

// B changed a price A never touched; A's save asks, and each answer does what it says.
TEST_F(Workstations, ASaveOverAnotherWorkstationsChangeAsks) {
  struct Caso {
    int respuesta;
    const char* guardado;   // the stored lines afterwards
    const char* enPantalla; // A0043's COMPULSA1 on A's screen
  } casos[] = {
      {ui::vbYes, "A0042|10|12,5|0;A0043|77|8|9;A0045|5|0|0", ""},  // A's screen replaces B's 99; a new sheet follows
      {ui::vbNo, "A0042|99|12,5|;A0043|0|8|9;A0045|5||", "0"},       // reopened as stored
      {ui::vbCancel, "A0042|99|12,5|;A0043|0|8|9;A0045|5||", "77"},  // back to the screen
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    // Sheet 7 as the fixture has it, before each case (a case ends with no typed price on screen).
    b->Execute("DELETE FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7");
    b->Execute("INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3) VALUES "
               "(7, '                    A0042', 10, 12.5, NULL), (7, '                    A0043', 0, 8, 9), "
               "(7, '                    A0045', 5, NULL, NULL)");
    ScopedMessages m;
    abrirYTeclear();
    bCambiaUnPrecio();
    m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
    m->answer(c.respuesta, "La Compulsa 00000007 fue modificada en otro puesto desde que la abrió.");
    if (c.respuesta == ui::vbYes) m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
    if (c.respuesta == ui::vbNo) m->answer(ui::vbOK, "como está grabada; lo escrito en este puesto no se guardó.");
    tecla(Qt::Key_F6);
    EXPECT_EQ(m->shown()[1].style, ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton3);
    // What differs, then the question: B's 99 against the 10 on screen, A's own 77.
    EXPECT_EQ(m->shown()[1].text.section("\r\n\r\n", 1),
              "Lo grabado y lo que ve en pantalla:\r\nA0042: COMPULSA1: 99,00 grabado, 10,00 en pantalla\r\n"
              "A0043: COMPULSA1: - grabado, 77,00 en pantalla\r\n\r\n¿Desea reemplazarla con lo que ve en pantalla?");
    EXPECT_EQ(lineas("7"), c.guardado);
    if (c.respuesta != ui::vbYes) { EXPECT_EQ(cell(2, columna("COMPULSA1")), c.enPantalla); }
  }
}

// B deleted the sheet: A's save says so and stores it as a new sheet with that number.
TEST_F(Workstations, ASheetDeletedElsewhereIsSavedAsNew) {
  ScopedMessages m;
  abrirYTeclear();
  b->Execute("DELETE FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7");
  b->Execute("DELETE FROM V_MV_COMPULSA WHERE IDCOMPULSA=7");
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbOK, "La Compulsa 00000007 fue eliminada en otro puesto.\r\nSe grabará como una compulsa nueva con ese número.");
  m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
  tecla(Qt::Key_F6);
  EXPECT_EQ(enB("SELECT USUARIO, FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=7"), "OPERADOR|0");
  EXPECT_EQ(lineas("7"), "A0042|10|12,5|0;A0043|77|8|9;A0045|5|0|0");
}

// A's own save, then A reopens and saves again: no question.
TEST_F(Workstations, OwnSaveThenReopenAsksNothing) {
  ScopedMessages m;
  abrirYTeclear();
  grabarConF6(*m);
  teclearNumero("7");
  teclearPrecio(3, "COMPULSA2", "33");
  tecla(Qt::Key_Return);
  grabarConF6(*m);
  EXPECT_EQ(lineas("7"), "A0042|10|12,5|0;A0043|77|8|9;A0045|5|33|0");
}

// B writes while A reads the sheet's lines: A shows B's lines, and its save is held to them.
TEST_F(Workstations, AChangeWhileOpeningIsShownAndHeldTo) {
  ScopedMessages m;
  bool hecho = false;
  db().gCnn()->setObserver([&](const QString& s) {
    if (!hecho && s.startsWith("SELECT c.FINALIZADO")) {
      hecho = true;
      bCambiaUnPrecio();  // after A read the lines, before it reads the summary again
    }
  });
  teclearNumero("7");
  db().gCnn()->setObserver({});
  EXPECT_EQ(cell(1, columna("COMPULSA1")), "99");
  teclearPrecio(2, "COMPULSA1", "77");
  tecla(Qt::Key_Return);
  grabarConF6(*m);  // no question: what A saw is what is stored
  EXPECT_EQ(lineas("7"), "A0042|99|12,5|0;A0043|77|8|9;A0045|5|0|0");
}

// A delete meets B's change: it asks, and No keeps the sheet as B left it.
TEST_F(Workstations, ADeleteOverAnotherWorkstationsChangeAsks) {
  ScopedMessages m;
  teclearNumero("7");
  bCambiaUnPrecio();
  m->answer(ui::vbYes, "Esta seguro que desea eliminar la Compulsa?");
  m->answer(ui::vbNo, "La Compulsa 00000007 fue modificada en otro puesto desde que la abrió.");
  m->answer(ui::vbOK, "como está grabada; lo escrito en este puesto no se guardó.");
  tecla(Qt::Key_F7);
  EXPECT_TRUE(m->shown()[1].text.endsWith("¿Desea eliminarla igualmente?"));
  EXPECT_EQ(lineas("7"), "A0042|99|12,5|;A0043|0|8|9;A0045|5||");
  EXPECT_EQ(cell(1, columna("COMPULSA1")), "99");
}

// B deletes the sheet just before A's batch: no line is left without its header, no draft is written.
TEST_F(Workstations, ADeleteJustBeforeTheBatchLeavesNoLinesWithoutHeader) {
  ScopedMessages m;
  abrirYTeclear();
  marcar(w->ChkFinalizar, true);
  db().gCnn()->setObserver([this](const QString& s) {
    if (s.contains("BEGIN TRANSACTION")) {
      b->Execute("DELETE FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA=7");
      b->Execute("DELETE FROM V_MV_COMPULSA WHERE IDCOMPULSA=7");
    }
  });
  finalizarEnVistaPrevia();
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbOK, "La Compulsa 00000007 fue eliminada en otro puesto.\r\nSe grabará como una compulsa nueva con ese número.");
  m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
  tecla(Qt::Key_F6);
  db().gCnn()->setObserver({});
  // Saved again, as a new sheet: header, lines and drafts together.
  EXPECT_EQ(enB("SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=7"), "1");
  EXPECT_EQ(lineas("7"), "A0042|10|12,5|0;A0043|77|8|9;A0045|5|0|0");
  EXPECT_EQ(enB("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE d WHERE NOT EXISTS (SELECT * FROM V_MV_COMPULSA c WHERE c.IDCOMPULSA = d.IDCOMPULSA)"), "0");
  EXPECT_EQ(w->lblEstado->text(), "Compulsa 00000007 grabada y finalizada.");
}

// Lines an older version left under a number without its header are not taken into a new sheet.
TEST_F(Workstations, ANewSheetDropsStrayLinesOfItsNumber) {
  ScopedMessages m;
  b->Execute("INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1) VALUES (30, '                    A0040', 4)");
  teclearNumero("30");
  cargarLista(*m);
  teclearPrecio(1, "COMPULSA1", "10");
  tecla(Qt::Key_Return);
  grabarConF6(*m);
  EXPECT_EQ(lineas("30"), "A0001|10|0|0");
}

// B loaded list 0001 too and saved first: its open sheet 31 holds A0001 and A0002. A's new sheet
// is refused whole, names the article A typed a price for, and is saved without it only on Sí.
TEST_F(Workstations, TwoOpenSheetsNeverTakeTheSameArticle) {
  struct Caso {
    int respuesta;
    const char* guardado;  // sheet 30's stored lines afterwards
    const char* cabecera;  // whether its header was stored
  } casos[] = {{ui::vbYes, "A0003|12|0|0", "1"}, {ui::vbNo, "", "0"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.respuesta);
    b->Execute("DELETE FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA IN (30, 31)");
    b->Execute("DELETE FROM V_MV_COMPULSA WHERE IDCOMPULSA IN (30, 31)");
    ScopedMessages m;
    teclearNumero("30");
    cargarLista(*m);
    b->Execute(
        "INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, GRUPO, FINALIZADO) VALUES (31, '20261201', 'OTRO', '0001', "
        "NULL, 0)");
    b->Execute(
        "INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1) VALUES (31, '                    A0001', 4), "
        "(31, '                    A0002', 5)");
    teclearPrecio(1, "COMPULSA1", "10");  // A0001, in B's sheet
    tecla(Qt::Key_Return);
    teclearPrecio(3, "COMPULSA1", "12");  // A0003, in none
    tecla(Qt::Key_Return);
    m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
    m->answer(c.respuesta,
              "No se grabó la compulsa 00000030: estos artículos ya están en otra compulsa abierta.\r\n"
              "A0001 (Compulsa 00000031)\r\n\r\n¿Desea grabarla sin ellos?");
    if (c.respuesta == ui::vbYes) m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
    tecla(Qt::Key_F6);
    EXPECT_EQ(lineas("30"), c.guardado);
    EXPECT_EQ(enB("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA=30"), c.cabecera);
    EXPECT_EQ(lineas("31"), "A0001|4||;A0002|5||");
    if (c.respuesta == ui::vbNo) {
      EXPECT_EQ(cell(1, columna("COMPULSA1")), "10");  // still on screen
      EXPECT_EQ(w->lblEstado->text(), "Compulsa 00000030 no grabada.");
    }
  }
}
