#include "ModeloLineas.h"
#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace {
// The columns of a sheet's page: the ordinal, the code, a price, and the key last (hidden).
const QVector<QString> kEncabezados{"", "IdArticulo", "COMPULSA1", "IdArticulo"};

// A page of the statement as the grid loads it into the model: its cells replaced whole, then
// what was typed on its rows put back.
void cargarPagina(ModeloLineas& m, const std::vector<std::pair<QString, QString>>& filas, bool ultima) {
  QVector<QVector<QString>> c{kEncabezados};
  for (const auto& [k, v] : filas) c.push_back({"", k, v, k});
  if (filas.empty()) c.push_back(QVector<QString>(kEncabezados.size()));
  m.replaceAll(c, int(kEncabezados.size()));
  m.PaginaCargada(ultima);
}

// What a view shows in a cell (row and column of the page, from 1 as the grid counts them).
QString enVista(const ModeloLineas& m, int r, int c) { return m.data(m.index(r - 1, c - 1), Qt::DisplayRole).toString(); }

// What the operator types in a cell, as an editor delegate writes it.
bool teclear(ModeloLineas& m, int r, int c, const QString& t) { return m.setData(m.index(r - 1, c - 1), t, Qt::EditRole); }

QString filasComoTexto(const std::vector<QStringList>& filas) {
  QStringList out;
  for (size_t r = 1; r < filas.size(); ++r) out << filas[r].value(1).trimmed() + "=" + filas[r].value(2);
  return out.join(' ');
}
}  // namespace

// A session on the model alone, as a view and its editor drive it: load a page, type, erase,
// append, change page and come back; each step read back as the view shows it and as a save and
// the counter take the rows.
TEST(ModeloLineas, LoadEditEraseAppendPageAndWhatChanged) {
  ModeloLineas m;
  QAbstractItemModelTester contrato(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const std::vector<std::pair<QString, QString>> sentencia{{"A1", "4"}, {"A2", ""}, {"A3", "9"}, {"A4", ""}};
  const ModeloLineas::Leer leer = [&](const QStringList&) -> std::optional<ModeloLineas::Lectura> {
    ModeloLineas::Lectura l{{"IdArticulo", "COMPULSA1"}, 0, {}};
    for (const auto& [k, v] : sentencia) l.filas.push_back({basic::Variant(k), v.isEmpty() ? basic::Variant() : basic::Variant(v)});
    return l;
  };
  m.Nueva();
  m.TomarConteo(4, 2);
  cargarPagina(m, {sentencia[0], sentencia[1]}, false);
  EXPECT_FALSE(m.HayCambios());
  EXPECT_EQ(m.rowCount(), 2);
  EXPECT_EQ(enVista(m, 1, 2), "4");

  // Typed and erased: taken as the cell is written, nothing read back from a view.
  EXPECT_TRUE(teclear(m, 2, 2, "12,50"));
  EXPECT_TRUE(teclear(m, 1, 2, ""));
  EXPECT_FALSE(teclear(m, 1, 3, "A9")) << "the key is not typed on";
  EXPECT_TRUE(m.HayCambios());
  EXPECT_EQ(filasComoTexto(m.FilasEditadas()), "A1= A2=12,50");
  int con = 0, total = 0;
  auto conValor = [](const QStringList& v) { return !v.value(0).isEmpty() && v.value(0) != "0"; };
  m.ContarFilas("IdArticulo", {"COMPULSA1"}, conValor, &con, &total, {});
  EXPECT_EQ(std::pair(con, total), std::pair(2, 4));

  // The last page: an appended row typed on; a row typed back to its load is no change.
  cargarPagina(m, {sentencia[2], sentencia[3]}, true);
  EXPECT_EQ(enVista(m, 1, 2), "9");
  m.insertRowsAt(3, {{"", "B7", "", ""}});
  EXPECT_TRUE(teclear(m, 3, 2, "3"));
  EXPECT_TRUE(teclear(m, 1, 2, "1"));
  EXPECT_TRUE(teclear(m, 1, 2, "9"));
  EXPECT_EQ(filasComoTexto(m.FilasEditadas()), "A1= A2=12,50 B7=3");

  // Back on page 1: what was typed there shows again.
  cargarPagina(m, {sentencia[0], sentencia[1]}, false);
  EXPECT_EQ(enVista(m, 1, 2), "");
  EXPECT_EQ(enVista(m, 2, 2), "12,50");
  EXPECT_EQ(filasComoTexto(m.TodasLasFilas(leer)), "A1= A2=12,50 A3=9 A4= B7=3");
  m.ContarFilas("IdArticulo", {"COMPULSA1"}, conValor, &con, &total, {});
  EXPECT_EQ(std::pair(con, total), std::pair(3, 5));

  // The appended row erased on the last page is gone; an import's value on another page is kept.
  cargarPagina(m, {sentencia[2], sentencia[3]}, true);
  ASSERT_EQ(m.rowCount(), 3);
  EXPECT_EQ(enVista(m, 3, 1), "B7");
  EXPECT_TRUE(teclear(m, 3, 1, ""));
  EXPECT_TRUE(teclear(m, 3, 2, ""));
  EXPECT_EQ(m.FijarValores("IdArticulo", {{"A1", "COMPULSA1", "5"}, {"A4", "COMPULSA1", "6"}}, leer), (std::vector<bool>{true, true}));
  EXPECT_EQ(enVista(m, 2, 2), "6");
  EXPECT_EQ(filasComoTexto(m.FilasEditadas()), "A1=5 A2=12,50 A4=6");
  EXPECT_EQ(filasComoTexto(m.TodasLasFilas(leer)), "A1=5 A2=12,50 A3=9 A4=6");

  m.Nueva();
  cargarPagina(m, {sentencia[0]}, true);
  EXPECT_FALSE(m.HayCambios());
  EXPECT_EQ(enVista(m, 1, 2), "4");
}

// Random sessions against an independent model of the sheet (each key's value as it stands, the
// appended rows in order): after every step, every row, what changed and the count agree.
TEST(ModeloLineas, RandomSessionsAgreeWithTheSheetAsTyped) {
  const QStringList valores{"", "0", "5", "12,50"};
  auto conValor = [](const QString& v) { return !v.isEmpty() && v != "0"; };
  for (unsigned semilla = 1; semilla <= 80; ++semilla) {
    std::srand(semilla);
    const int n = 1 + std::rand() % 17, tam = 1 + std::rand() % 5, paginas = (n + tam - 1) / tam;
    std::vector<std::pair<QString, QString>> base;
    for (int i = 0; i < n; ++i) base.push_back({QString("K%1").arg(i, 2, 10, QChar('0')), valores[std::rand() % 4]});
    std::map<QString, QString> ahora(base.begin(), base.end());
    std::vector<std::pair<QString, QString>> agregadas;
    const ModeloLineas::Leer leer = [&](const QStringList&) -> std::optional<ModeloLineas::Lectura> {
      ModeloLineas::Lectura l{{"IdArticulo", "COMPULSA1"}, 0, {}};
      for (const auto& [k, v] : base) l.filas.push_back({basic::Variant(k), v.isEmpty() ? basic::Variant() : basic::Variant(v)});
      return l;
    };
    ModeloLineas m;
    m.Nueva();
    int con0 = 0;
    for (const auto& f : base) con0 += conValor(f.second) ? 1 : 0;
    m.TomarConteo(n, con0);
    int actual = 0;
    auto abrir = [&](int pag) {
      std::vector<std::pair<QString, QString>> filas(base.begin() + pag * tam, base.begin() + std::min(n, (pag + 1) * tam));
      cargarPagina(m, filas, pag == paginas - 1);
      actual = pag;
    };
    abrir(0);
    for (int paso = 0; paso < 30; ++paso) {
      const int accion = std::rand() % 4;
      const int filas = m.rowCount();
      if (accion == 0) {
        abrir(std::rand() % paginas);
      } else if (accion == 1 && filas > 0) {
        const int r = 1 + std::rand() % filas;
        const QString v = valores[std::rand() % 4];
        const QString k = enVista(m, r, 1);
        if (k.isEmpty()) continue;  // a blank row inserted: nothing to type a price for
        ASSERT_TRUE(teclear(m, r, 2, v));
        if (ahora.count(k)) ahora[k] = v;
        for (auto& a : agregadas)
          if (a.first == k) a.second = v;
      } else if (accion == 2 && actual == paginas - 1) {
        // One to three rows inserted at once, as Insertar appends them: numbered, some blank; a
        // price typed on the first one that has an article.
        QVector<QVector<QString>> nuevas;
        int primera = 0;
        for (int j = 0, cuantas = 1 + std::rand() % 3; j < cuantas; ++j) {
          const QString k = std::rand() % 4 == 0 ? QString() : QString("B%1_%2").arg(paso).arg(j);
          nuevas.push_back({QString::number(filas + 1 + j), k, "", ""});
          if (k.isEmpty()) continue;
          if (primera == 0) primera = filas + 1 + j;
          agregadas.push_back({k, ""});
        }
        const size_t primeraAgregada = agregadas.size() - size_t(std::count_if(nuevas.begin(), nuevas.end(), [](const auto& f) { return !f[1].isEmpty(); }));
        m.insertRowsAt(filas + 1, nuevas);
        if (primera > 0) {
          const QString v = valores[2 + std::rand() % 2];
          ASSERT_TRUE(teclear(m, primera, 2, v));
          agregadas[primeraAgregada].second = v;
        }
      }
      // Not read after every step: what was typed must outlive a page change by itself.
      if (std::rand() % 3 == 0) continue;
      // Every row as the save takes it, in order: the statement's, then the appended ones.
      QStringList esperadas;
      for (const auto& [k, v] : base) esperadas << k + "=" + ahora[k];
      for (const auto& [k, v] : agregadas) esperadas << k + "=" + v;
      ASSERT_EQ(filasComoTexto(m.TodasLasFilas(leer)), esperadas.join(' ')) << "semilla " << semilla << " paso " << paso;
      // What changed: the rows whose value differs from the load, in key order, then the appended.
      QStringList cambiadas;
      for (const auto& [k, v] : base)
        if (ahora[k] != v) cambiadas << k + "=" + ahora[k];
      cambiadas.sort();
      for (const auto& [k, v] : agregadas) cambiadas << k + "=" + v;
      ASSERT_EQ(filasComoTexto(m.FilasEditadas()), cambiadas.join(' ')) << "semilla " << semilla << " paso " << paso;
      // The page's ordinal is no part of a row given out.
      for (const auto& filasDadas : {m.FilasEditadas(), m.TodasLasFilas(leer)})
        for (size_t r = 1; r < filasDadas.size(); ++r) ASSERT_EQ(filasDadas[r].value(0), "") << "semilla " << semilla << " paso " << paso;
      ASSERT_EQ(m.HayCambios(), !cambiadas.isEmpty());
      int con = 0, total = 0, esperado = 0;
      m.ContarFilas("IdArticulo", {"COMPULSA1"}, [&](const QStringList& v) { return conValor(v.value(0)); }, &con, &total, {});
      for (const auto& [k, v] : ahora) esperado += conValor(v) ? 1 : 0;
      for (const auto& a : agregadas) esperado += conValor(a.second) ? 1 : 0;
      ASSERT_EQ(std::pair(con, total), std::pair(esperado, n + int(agregadas.size()))) << "semilla " << semilla << " paso " << paso;
    }
  }
}
