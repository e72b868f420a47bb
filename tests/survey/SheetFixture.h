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
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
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
    QLineEdit* f = w->txtFields[0];
    f->setFocus();
    f->selectAll();
    QTest::keyClicks(f, n);
    QTest::keyClick(f, Qt::Key_Return);
  }
  void elegirLista(const QString& codigoOGrupo) {
    for (int i = 0; i < w->dpdLista->count(); ++i) {
      const QString t = w->dpdLista->itemText(i);
      if (t.endsWith(codigoOGrupo) || t.startsWith(codigoOGrupo)) {
        w->dpdLista->setCurrentIndex(i);
        return;
      }
    }
    ADD_FAILURE() << "no entry " << codigoOGrupo.toStdString();
  }
  // "Cargar Lista" answered Yes.
  void cargarLista(ScriptedMessages& m) {
    m.answer(ui::vbYes, "reemplazara la grilla");
    QTest::mouseClick(w->cmdFiltrar, Qt::LeftButton);
  }
  void boton(const QString& key) { QTest::mouseClick(w->Tolvan1->Boton(key), Qt::LeftButton); }

  TestDb fx;
  QTemporaryDir state;
  QString masks;
  frmCompulsa* w = nullptr;
  bool terminado = false;
  QStringList sent;
};
