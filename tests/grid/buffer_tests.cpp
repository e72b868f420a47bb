#include "BufferEdicion.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <utility>

namespace {
// A page of cells as the grid holds them: row 0 the headers, column 0 the ordinal, the key last.
using Pagina = ui::FlexModel;
const QStringList kEncabezados{"", "IdArticulo", "COMPULSA1", "IdArticulo"};
void llenar(Pagina& p, const std::vector<QStringList>& filas) {
  QVector<QVector<QString>> c;
  for (const QStringList& f : filas) c.push_back(QVector<QString>(f.begin(), f.end()));
  p.replaceAll(c, int(kEncabezados.size()));
}
void pagina(Pagina& p, std::initializer_list<const char*> codigos) {
  std::vector<QStringList> filas{kEncabezados};
  for (const char* k : codigos) filas.push_back({"", k, "", k});
  llenar(p, filas);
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
  Pagina p1;
  pagina(p1, {"A1", "A2"});
  b.Restaurar(p1, false);
  EXPECT_FALSE(b.HayCambios(p1));
  p1.Fijar(2, 2, "12,50");  // a price typed on A2
  p1.FijarFilas(4);  // a row appended after the page's rows
  p1.Fijar(3, 1, "B9");
  b.Guardar(p1);
  EXPECT_TRUE(b.HayCambios(p1));

  Pagina p2;
  pagina(p2, {"A3", "A4"});  // the last page: the added row follows its rows
  b.Restaurar(p2, true);
  ASSERT_EQ(p2.Filas(), 4);
  EXPECT_EQ(p2.Texto(3, 1), "B9");
  p2.Fijar(1, 2, "7");  // a price on A3
  Pagina vuelta;
  pagina(vuelta, {"A1", "A2"});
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
  Pagina p;
  pagina(p, {"A1"});
  b.Restaurar(p, true);
  p.Fijar(1, 2, "5");
  EXPECT_TRUE(b.HayCambios(p));
  b.Nueva();
  Pagina q;
  pagina(q, {"A1"});
  b.Restaurar(q, true);
  EXPECT_FALSE(b.HayCambios(q));
  EXPECT_EQ(q.Texto(1, 2), "");
}

// The count of rows with a value, from the server's count of the statement plus what was typed
// since, against counting every row as it stands now, over random sessions: prices typed on
// pages, rows appended on the last, values written to rows of other pages.
TEST(BufferEdicion, TheCountFromTheServersCountIsTheCountOfEveryRow) {
  auto conValor = [](const QString& v) { return !v.isEmpty() && v != "0"; };
  const QStringList valores{"", "0", "5", "12,50"};
  for (unsigned semilla = 1; semilla <= 60; ++semilla) {
    std::srand(semilla);
    const int n = 1 + std::rand() % 23, tam = 1 + std::rand() % 6;
    const int paginas = (n + tam - 1) / tam;
    // The statement's rows (key, price as stored) and the model of the sheet as it stands.
    std::vector<std::pair<QString, QString>> base;
    for (int i = 0; i < n; ++i) base.push_back({QString("K%1").arg(i, 2, 10, QChar('0')), valores[std::rand() % 4]});
    QHash<QString, QString> ahora;
    for (const auto& [k, v] : base) ahora[k] = v;
    std::vector<std::pair<QString, QString>> agregadas;
    BufferEdicion b;
    b.Nueva();
    int con0 = 0;
    for (const auto& f : base) con0 += conValor(f.second) ? 1 : 0;
    b.TomarConteo(n, con0);
    const BufferEdicion::Leer leer = [&](const QStringList&) -> std::optional<BufferEdicion::Lectura> {
      BufferEdicion::Lectura l{{"IdArticulo", "COMPULSA1"}, 0, {}};
      for (const auto& [k, v] : base) l.filas.push_back({basic::Variant(k), v.isEmpty() ? basic::Variant() : basic::Variant(v)});
      return l;
    };
    Pagina p;
    bool abierta = false;
    int actual = 0;
    auto abrir = [&](int pag) {
      if (abierta) b.Guardar(p);
      abierta = true;
      std::vector<QStringList> filas{kEncabezados};
      for (int i = pag * tam; i < std::min(n, (pag + 1) * tam); ++i)
        filas.push_back({"", base[size_t(i)].first, base[size_t(i)].second, base[size_t(i)].first});
      llenar(p, filas);
      b.Restaurar(p, pag == paginas - 1);
      actual = pag;
    };
    abrir(0);
    for (int paso = 0; paso < 40; ++paso) {
      const int accion = std::rand() % 5;
      if (accion == 0) {
        abrir(std::rand() % paginas);
      } else if (accion == 1 && p.Filas() > 1) {
        const int r = 1 + std::rand() % (p.Filas() - 1);
        const QString v = valores[std::rand() % 4];
        p.Fijar(r, 2, v);
        if (const QString k = p.Texto(r, 1); !k.isEmpty()) {
          if (ahora.contains(k)) ahora[k] = v;
          for (auto& a : agregadas)
            if (a.first == k) a.second = v;
        }
      } else if (accion == 2 && actual == paginas - 1) {
        const QString k = QString("B%1").arg(paso);
        const QString v = valores[std::rand() % 4];
        p.FijarFilas(p.Filas() + 1);
        p.Fijar(p.Filas() - 1, 1, k);
        p.Fijar(p.Filas() - 1, 2, v);
        agregadas.push_back({k, v});
      } else if (accion == 3) {
        const QString k = base[size_t(std::rand() % n)].first;
        const QString v = valores[1 + std::rand() % 3];
        ASSERT_EQ(b.FijarValores(p, "IdArticulo", {{k, "COMPULSA1", v}}, leer), std::vector<bool>{true});
        ahora[k] = v;
      } else {
        int con = 0, total = 0, esperado = 0;
        b.ContarFilas(p, "IdArticulo", {"COMPULSA1"}, [&](const QStringList& v) { return conValor(v.value(0)); }, &con, &total, {});
        for (const auto& [k, v] : base) esperado += conValor(ahora[k]) ? 1 : 0;
        for (const auto& a : agregadas) esperado += conValor(a.second) ? 1 : 0;
        ASSERT_EQ(total, n + int(agregadas.size())) << "semilla " << semilla << " paso " << paso;
        ASSERT_EQ(con, esperado) << "semilla " << semilla << " paso " << paso;
      }
    }
  }
}
