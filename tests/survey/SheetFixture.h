#pragma once
#include "DB_Dll.h"
#include "Format.h"
#include "Kordo2.h"
#include "Lib_ClsCons3.h"
#include "Modal.h"
#include "ProcessState.h"
#include "ScriptedMessages.h"
#include "Sesion.h"
#include "TestDb.h"
#include "Tolvan.h"
#include "frmAcceso.h"
#include "frmCompulsa.h"
#include "FiltrosPlegables.h"
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

// The sheet window started over the fixture database, as the tool starts it.
class SheetFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ResetProcessState();
    kordo2::SetStateFilePath(state.filePath("state.ini"));
    masks = kordo2::utilities().FolderPath(QCoreApplication::applicationDirPath()) + "consultas.vdx";
    QFile::remove(masks);
    terminado = false;
    w = new frmCompulsa;
    w->AlTerminar = [this] { terminado = true; };
    ASSERT_TRUE(w->Form_Load("@Server=sqlite;@DbName=" + fx.path() + ";@Usuario=sa;@Password=x;@UsuarioLogeado=OPERADOR;"));
    w->show();
    QApplication::setActiveWindow(w);
    db().gCnn()->setObserver([this](const QString& s) { sent << s; });
  }
  void TearDown() override {
    w->AlTerminar = [] {};
    delete w;
    QFile::remove(masks);
    ResetDb();
    ResetConsultas();
    ResetSesion();
  }
  QString scalar(const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, db().gCnn());
    return RowsText(rs);
  }
  ui::FlexGrid* grid() const { return w->VxDbGrid1->MsFlexGrid; }
  QString cell(int r, int c) const { return grid()->TextMatrix(r, c); }
  // Types a number into the number field and ends it with Enter.
  void teclearNumero(const QString& n) {
    teclearEn(w->txtFields[frmCompulsa::kCampoNumero], n);
    tecla(Qt::Key_Return);
  }
  void elegirLista(const QString& codigoOGrupo) {
    for (int i = 0; i < w->dpdLista->count(); ++i) {
      const QString t = w->dpdLista->itemData(i).toString();
      if (t.endsWith(codigoOGrupo) || t.startsWith(codigoOGrupo)) {
        w->dpdLista->setCurrentIndex(i);
        return;
      }
    }
    ADD_FAILURE() << "no entry " << codigoOGrupo.toStdString();
  }
  // "Cargar Lista" answered Yes.
  void cargarLista(ScriptedMessages& m) { cargar(m); }
  void boton(const QString& key) { clic(w->Tolvan1->Boton(key)); }

  // ---- As the keyboard and the mouse do: events go to the window, and take a real event's route.
  void tecla(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(w->windowHandle(), k, mods); }
  // Text one character at a time; the key is the character's own (Qt numbers Latin-1 keys so).
  void escribir(const QString& texto) {
    for (QChar ch : texto) {
      const int key = ch.isLetter() && ch.unicode() > 0xff ? int(Qt::Key_unknown) : int(ch.toUpper().unicode());
      QTest::sendKeyEvent(QTest::Click, w->windowHandle(), Qt::Key(key), QString(ch), {});
    }
  }
  void clic(QWidget* x, Qt::MouseButton b = Qt::LeftButton) {
    verFiltrosPara(x);
    QTest::mouseClick(w->windowHandle(), b, {}, x->mapTo(w, x->rect().center()));
  }
  // A filter or an Insertar button in the folded frame: its title is clicked first, as a person does.
  void verFiltrosPara(QWidget* x) {
    if (w->Plegado->Plegados() && w->Plegado->isAncestorOf(x) && x != w->Plegado->Titulo()) clic(w->Plegado->Titulo());
  }
  // A click on a grid cell (row and column of the flex grid).
  void clicCelda(int r, int c) {
    QTableView* v = grid()->view();
    v->scrollTo(v->model()->index(r - 1, c - 1));  // as the operator scrolls to a cell out of sight
    const QRect rc = v->visualRect(v->model()->index(r - 1, c - 1));
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, v->viewport()->mapTo(w, rc.center()));
  }
  // A field or box: clicked, its text selected with End and Shift+Home, then typed over.
  void teclearEn(QWidget* f, const QString& texto) {
    clic(f);
    tecla(Qt::Key_End);
    tecla(Qt::Key_Home, Qt::ShiftModifier);
    escribir(texto);
  }
  // Clicks a price cell and types the price, without Enter.
  void teclearPrecio(int fila, const QString& col, const QString& precio) {
    clicCelda(fila, columna(col));
    escribir(precio);
  }
  int columna(const QString& nombre) const {
    for (int c = 1; c < grid()->Cols(); ++c)
      if (grid()->TextMatrix(0, c).trimmed().compare(nombre, Qt::CaseInsensitive) == 0) return c;
    return -1;
  }
  // The selected list (0001 on a new sheet: 41 articles, 20 a page) loaded with "Cargar Lista".
  void cargar(ScriptedMessages& m) {
    m.answer(ui::vbYes, "reemplazara la grilla");
    clic(w->cmdFiltrar);
  }
  // A sheet's stored lines: code and the three prices.
  QString lineas(const QString& n = "9") {
    return scalar("SELECT trim(IDARTICULO), COMPULSA1, COMPULSA2, COMPULSA3 FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = " + n +
                  " ORDER BY 1");
  }
  // A check box brought to `on` by clicking it, as the operator does.
  void marcar(QCheckBox* c, bool on) {
    if (c->isChecked() != on) clic(c);
  }
  // A button of a dialog clicked through the dialog's window.
  static void clicEnDialogo(QDialog* d, const char* boton) {
    QWidget* b = d->findChild<QPushButton*>(boton);
    ASSERT_NE(b, nullptr) << boton;
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, b->mapTo(d, b->rect().center()));
  }
  // The finish preview, when it opens, answered Finalizar (after `antes`, if given).
  void finalizarEnVistaPrevia(std::function<void()> antes = {}) {
    OnNextModal([antes](QDialog* d) {
      ASSERT_EQ(d->objectName(), "DlgVistaPrevia");
      if (antes) antes();
      clicEnDialogo(d, "cmdFinalizar");
    });
  }
  // F6 answered Yes, the witness report No.
  void grabarConF6(ScriptedMessages& m) {
    m.answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
    m.answer(ui::vbNo, "Desea Imprimir el Testigo ?");
    tecla(Qt::Key_F6);
  }

  TestDb fx;
  QTemporaryDir state;
  QString masks;
  frmCompulsa* w = nullptr;
  bool terminado = false;
  QStringList sent;
};
