/*
 * Gives each grid test a VxDbGrid on screen with a session reader, over the fixture database. The
 * shared db() and kordo2 state are reset first, and every statement the grid sends is recorded in
 * sent. load sets the key, page size and statement in that order before loading, and cell and rows
 * read back the flex grid that the load filled.
 */
#pragma once
#include "DB_Dll.h"
#include "Kordo2.h"
#include "LectorSesion.h"
#include "TestDb.h"
#include "VxDbGrid.h"
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

// A grid on screen over the fixture database, with the statements it sends recorded.
class GridFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDb();
    kordo2::ResetAll();
    db().gCnn() = fx.open();
    db().gConnString = fx.connectionString();
    db().gOpenFlag = true;
    db().gCnn()->setObserver([this](const QString& s) { sent << s; });
    grid = new VxDbGrid;
    grid->setLector(std::make_shared<LectorSesion>());
    grid->resize(900, 600);
    grid->show();
  }
  void TearDown() override {
    delete grid;
    ResetDb();
  }
  void load(const QString& sql, const QString& key = "IDarticulo", int pageSize = 20) {
    grid->setPrimaryKey(key);
    grid->setPageSize(pageSize);
    grid->setSql(sql);
    grid->LoadVxDBGrid();
  }
  QString cell(int r, int c) const { return grid->MsFlexGrid->TextMatrix(r, c); }
  int rows() const { return grid->MsFlexGrid->Rows(); }

  TestDb fx;
  VxDbGrid* grid = nullptr;
  QStringList sent;
};

inline const char* kLista0001 =
    "SELECT IdArticulo ,DESCRIPCION,PRESENTACION,MARCA,COMPULSA1,COMPULSA2,COMPULSA3  from VT_MV_COMPULSA_DISPONIBLES  where idlista='0001'";
