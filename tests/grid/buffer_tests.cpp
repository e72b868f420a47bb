#include "BufferEdicion.h"
#include <gtest/gtest.h>

namespace {
// A page of cells as the grid holds them: row 0 the headers, column 0 the ordinal, the key last.
struct Pagina final : Celdas {
  std::vector<QStringList> c;
  quint64 forma = 1;
  int Filas() const override { return int(c.size()); }
  int Columnas() const override { return c.empty() ? 0 : int(c[0].size()); }
  QString Texto(int r, int col) const override { return c[size_t(r)].value(col); }
  void Fijar(int r, int col, const QString& t) override { c[size_t(r)][col] = t; }
  void FijarFilas(int n) override {
    c.resize(size_t(n), QStringList(Columnas(), QString()));
    ++forma;
  }
  quint64 Forma() const override { return forma; }
  std::vector<int> TomarTocadas() override { return {}; }  // the buffer reads the page whole
};
const QStringList kEncabezados{"", "IdArticulo", "COMPULSA1", "IdArticulo"};
Pagina pagina(std::initializer_list<const char*> codigos) {
  Pagina p;
  p.c.push_back(kEncabezados);
  for (const char* k : codigos) p.c.push_back({"", k, "", k});
  return p;
}
std::vector<std::vector<basic::Variant>> carga(std::initializer_list<const char*> codigos) {
  std::vector<std::vector<basic::Variant>> f;
  for (const char* k : codigos) f.push_back({basic::Variant(QString(k)), basic::Variant()});
  return f;
}
}  // namespace

// Typed prices outlive page changes, appended rows come back on the last page, and the whole
// sheet (every page, as loaded) carries both: what a save and the counter read.
TEST(BufferEdicion, KeepsTypedAndAppendedRowsAcrossPages) {
  BufferEdicion b;
  b.Nueva();
  ASSERT_TRUE(b.QuiereCarga());
  b.TomarCarga({"IdArticulo", "COMPULSA1"}, 0, carga({"A1", "A2", "A3", "A4"}));
  Pagina p1 = pagina({"A1", "A2"});
  b.Restaurar(p1, false);
  EXPECT_FALSE(b.HayCambios(p1));
  p1.Fijar(2, 2, "12,50");  // a price typed on A2
  p1.FijarFilas(4);  // a row appended after the page's rows
  p1.Fijar(3, 1, "B9");
  b.Guardar(p1);
  EXPECT_TRUE(b.HayCambios(p1));

  Pagina p2 = pagina({"A3", "A4"});  // the last page: the added row follows its rows
  b.Restaurar(p2, true);
  ASSERT_EQ(p2.Filas(), 4);
  EXPECT_EQ(p2.Texto(3, 1), "B9");
  p2.Fijar(1, 2, "7");  // a price on A3
  Pagina vuelta = pagina({"A1", "A2"});
  b.Guardar(p2);
  b.Restaurar(vuelta, false);
  EXPECT_EQ(vuelta.Texto(2, 2), "12,50");

  const std::vector<QStringList> todas = b.TodasLasFilas(vuelta, {});
  ASSERT_EQ(todas.size(), 6u);  // headers, four loaded rows, one added
  QStringList precios;
  for (size_t r = 1; r < todas.size(); ++r) precios << todas[r].value(1).trimmed() + "=" + todas[r].value(2);
  EXPECT_EQ(precios.join(" "), "A1= A2=12,50 A3=7 A4= B9=");
  int con = 0, total = 0;
  b.ContarFilas(vuelta, "IdArticulo", {"COMPULSA1"}, [](const QStringList& v) { return !v.value(0).isEmpty(); }, &con, &total, {});
  EXPECT_EQ(con, 2);
  EXPECT_EQ(total, 5);

  // A price written from outside (an import) on a row of another page.
  const std::vector<bool> hecho = b.FijarValores(vuelta, "IdArticulo", {{"A4", "COMPULSA1", "3"}, {"ZZ", "COMPULSA1", "1"}});
  EXPECT_EQ(hecho, (std::vector<bool>{true, false}));
  EXPECT_EQ(b.Columna(vuelta, "COMPULSA1", {}).join("|"), "|12,50|7|3|");  // A1 to A4, then B9
}

// A new statement forgets everything kept for the last one.
TEST(BufferEdicion, ANewStatementStartsClean) {
  BufferEdicion b;
  b.Nueva();
  b.TomarCarga({"IdArticulo", "COMPULSA1"}, 0, carga({"A1"}));
  Pagina p = pagina({"A1"});
  b.Restaurar(p, true);
  p.Fijar(1, 2, "5");
  EXPECT_TRUE(b.HayCambios(p));
  b.Nueva();
  Pagina q = pagina({"A1"});
  b.Restaurar(q, true);
  EXPECT_FALSE(b.HayCambios(q));
  EXPECT_EQ(q.Texto(1, 2), "");
}
