#pragma once
#include "Ado.h"
#include <QTemporaryDir>

// A fresh database file built from the schema and the fixture data in a temporary folder.
class TestDb {
public:
  explicit TestDb(const QStringList& extraSql = {});
  QString path() const { return path_; }
  // The SQL Server connection string form that selects the embedded transport.
  QString connectionString() const;
  ado::ConnectionPtr open() const;

private:
  QTemporaryDir dir_;
  QString path_;
};

// Rows of a recordset as text: fields joined by '|', rows by ';' (Null as empty).
QString RowsText(ado::Recordset& rs);
