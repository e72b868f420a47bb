#include "Precio.h"
#include <gtest/gtest.h>
#include <random>

using compulsa::Precio;

// A price typed, read once: blank, an amount, or refused with the editor's words.
TEST(Precio, ReadsOnceWhatEveryPathTakes) {
  struct Caso {
    const char* texto;
    bool vacio;
    const char* error;  // "" when accepted
    double valor;
    const char* sql;
  } casos[] = {
      {"", true, "", 0, "0"},
      {"   ", true, "", 0, "0"},
      {"7,25", false, "", 7.25, "7.25"},
      {"7.25", false, "", 7.25, "7.25"},
      {" 12,5 ", false, "", 12.5, "12.5"},
      {"1.500", false, "", 1500, "1500"},
      {"1.499,99", false, "", 1499.99, "1499.99"},
      {"0", false, "", 0, "0"},
      {"999999999,99", false, "", 999999999.99, "999999999.99"},
      {"1000000000", false, "El precio no puede superar 999999999,99.", 1000000000, "1000000000"},
      {"1e308", false, "El precio no puede superar 999999999,99.", 0, "0"},
      {"-1", false, "La cantidad no puede ser menor a 0.", -1, "-1"},
      {"abc", false, "Debe Ingresar un Valor Numérico.", 0, "0"},
      {"12abc", false, "Debe Ingresar un Valor Numérico.", 12, "12"},
  };
  for (const Caso& c : casos) {
    const Precio p(QString::fromUtf8(c.texto));
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(p.vacio(), c.vacio);
    EXPECT_EQ(p.error(), QString::fromUtf8(c.error));
    EXPECT_EQ(p.valido(), QString::fromUtf8(c.error).isEmpty());
    EXPECT_EQ(p.leido(), !c.vacio && p.valido());
    EXPECT_DOUBLE_EQ(p.valor(), c.valor);
    EXPECT_EQ(p.sql(), c.sql);
    EXPECT_EQ(p.texto(), QString::fromUtf8(c.texto));
  }
}

// Against a model of an amount in cents written as an operator writes it (a comma or a point,
// thousands grouped or not): the amount and the statement's form of it.
TEST(Precio, AnyAmountInCentsReadsAsThatAmount) {
  std::mt19937 azar(25);
  for (int i = 0; i < 2000; ++i) {
    const qint64 centavos = qint64(azar() % 100000000000ull);  // up to 999,999,999.99
    const qint64 enteros = centavos / 100, resto = centavos % 100;
    QString entero = QString::number(enteros);
    const bool agrupa = enteros >= 1000 && azar() % 2;
    if (agrupa)
      for (int k = int(entero.size()) - 3; k > 0; k -= 3) entero.insert(k, '.');
    const QString decimales = QString::number(resto).rightJustified(2, '0');
    // Grouped thousands take the comma for the decimals; otherwise either mark.
    const QString texto = resto == 0 && azar() % 2 && !agrupa ? entero : entero + (agrupa || azar() % 2 ? "," : ".") + decimales;
    const Precio p(texto);
    ASSERT_TRUE(p.leido()) << texto.toStdString() << " " << p.error().toStdString();
    ASSERT_EQ(p.importe().raw(), centavos * 100) << texto.toStdString();
    QString sql = QString::number(enteros);
    if (resto != 0) sql += "." + (resto % 10 == 0 ? QString::number(resto / 10) : decimales);
    ASSERT_EQ(p.sql(), sql) << texto.toStdString();
  }
}
