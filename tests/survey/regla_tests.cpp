#include "Regla.h"
#include <gtest/gtest.h>
#include <random>

using namespace compulsa;

// The rule reader: what each text becomes, and what it refuses (never a silent default).
TEST(Regla, ReadsEachItemAndRefusesWhatItCannotRead) {
  struct Caso {
    const char* texto;
    const char* describe;  // "" when it is refused
  } casos[] = {
      {"", "El menor de los precios relevados, sin tope"},
      {"REFERENCIA=Mediana; ajuste=-1%;terminacion=0,99;", "Mediana de los precios relevados, 1 % menos, terminado en ,99, sin tope"},
      {"tope=20%;referencia=segundo;ajuste=+0.50", "El segundo menor de los precios relevados, 0,50 más, a lo sumo 20 % del precio de venta"},
      {"referencia=columna2;multiplo=0,05", "El precio de la columna 2 (el menor si está vacía), redondeado a múltiplos de 0,05, sin tope"},
      {"referencia=promedio;ajuste=2,5%", "Promedio de los precios relevados, 2,5 % más, sin tope"},
      {"refrencia=menor", ""},
      {"referencia=mayor", ""},
      {"referencia=columna4", ""},
      {"ajuste=uno%", ""},
      {"terminacion=1,20", ""},
      {"multiplo=0", ""},
      {"tope=-5%", ""},
      {"tope=20", ""},
      {"terminacion=0,99;multiplo=0,05", ""},
      {"ajuste=1%;ajuste=2%", ""},
      {"menor", ""},
      {"ajuste=-100%", ""},   // no price is left
      {"ajuste=-150%", ""},
      {"ajuste=-0,12345", ""},  // more than a stored amount's four decimals
      // As an operator types them: the accent, a thousands point with a decimal comma.
      {"terminación=0,99;ajuste=-1.000,50", "El menor de los precios relevados, 1000,50 menos, terminado en ,99, sin tope"},
      {"múltiplo=0,10", "El menor de los precios relevados, redondeado a múltiplos de 0,10, sin tope"},
      {"terminacion=0,5", "El menor de los precios relevados, terminado en ,50, sin tope"},
  };
  for (const Caso& c : casos) {
    const LecturaRegla l = LeerRegla(c.texto, {});
    if (*c.describe) {
      EXPECT_TRUE(l.error.isEmpty()) << c.texto << ": " << l.error.toStdString();
      EXPECT_EQ(l.regla.Describir({}), c.describe) << c.texto;
    } else {
      EXPECT_FALSE(l.error.isEmpty()) << c.texto;
    }
  }
}

// The computation, each step as a case: reference, adjustment, ending, cap.
TEST(Regla, ComputesTheDraftStepByStep) {
  struct Caso {
    const char* regla;
    PreciosLinea precios;
    double venta, resultado;
    bool topeado;
  } casos[] = {
      {"", {"12,50", "", "8"}, -1, 8, false},                          // today's rule: the lowest non-zero
      {"referencia=segundo", {"12,50", "8", "8"}, -1, 12.5, false},    // the second lowest distinct
      {"referencia=segundo", {"8", "0", ""}, -1, 8, false},            // only one: the lowest
      {"referencia=mediana", {"10", "30", "20"}, -1, 20, false},       // odd: the middle one
      {"referencia=mediana", {"10", "0", "20"}, -1, 15, false},        // even: the mean of the two middle ones
      {"referencia=promedio", {"10", "11", "12,5"}, -1, 11.17, false},  // 11,1666…: only the result is rounded, to cents
      {"referencia=columna3", {"10", "11", "12"}, -1, 12, false},      // that shop's price
      {"referencia=columna3", {"10", "11", "0"}, -1, 10, false},       // none there: the lowest
      {"ajuste=-1%", {"100", "", ""}, -1, 99, false},
      {"ajuste=-0,50", {"100", "", ""}, -1, 99.5, false},
      {"terminacion=0,99", {"24,75", "", ""}, -1, 24.99, false},       // up
      {"terminacion=0,99", {"42,075", "", ""}, -1, 41.99, false},      // down
      {"terminacion=0,50", {"10", "", ""}, -1, 9.5, false},            // a tie goes down
      {"multiplo=0,05", {"12,37", "", ""}, -1, 12.35, false},
      {"multiplo=0,05", {"12,38", "", ""}, -1, 12.4, false},
      {"tope=20%", {"150", "", ""}, 100, 120, true},                   // capped above the sale price
      {"tope=20%", {"50", "", ""}, 100, 80, true},                     // and below
      {"tope=20%", {"110", "", ""}, 100, 110, false},
      {"tope=20%", {"150", "", ""}, -1, 150, false},                   // no sale price: no cap
      {"referencia=mediana;ajuste=-1%;terminacion=0,99;tope=5%", {"30", "20", "25"}, 25, 24.99, false},
      // The cap comes after the ending, so a binding cap wins over it.
      {"terminacion=0,99;tope=20%", {"150", "", ""}, 100, 120, true},
      {"terminacion=0,99;tope=20%", {"50", "", ""}, 100, 80, true},
      {"multiplo=5;tope=12%", {"150", "", ""}, 100, 112, true},
      // The ending is chosen on the exact adjusted price: 226,49003 is nearer 226,99.
      {"ajuste=33,3%;terminacion=0,99", {"169,91", "", ""}, -1, 226.99, false},
      {"ajuste=-33,3%;multiplo=0,05", {"15,03", "", ""}, -1, 10.05, false},  // 10,02501
      // Cents, half a cent up: 10,8885; 150,1875; a cap of 1121,747.
      {"ajuste=5%", {"10,37", "", ""}, -1, 10.89, false},
      {"ajuste=50%", {"100,125", "", ""}, -1, 150.19, false},
      {"tope=10%", {"2000", "", ""}, 1019.77, 1121.75, true},
      {"ajuste=-1;multiplo=0,10", {"1,07", "", ""}, -1, 0.1, false},  // 0,07: the nearest multiple is 0,10, never 0
  };
  for (const Caso& c : casos) {
    const LecturaRegla l = LeerRegla(c.regla);
    ASSERT_TRUE(l.error.isEmpty()) << c.regla;
    const Calculo x = Aplicar(l.regla, c.precios, c.venta);
    EXPECT_NEAR(x.resultado, c.resultado, 0.00005) << c.regla << " " << c.precios[0].texto().toStdString();
    EXPECT_EQ(x.topeado, c.topeado) << c.regla;
  }
  const Calculo vacio = Aplicar(Regla{}, {"", "0", ""}, 100);
  EXPECT_TRUE(vacio.sinBorrador);  // no price: nothing to write
}

// "The lowest price" has one definition: the lowest price that is not 0, read as the stored line
// reads it; the default rule writes it, rounded to cents.
TEST(Regla, TheLowestPriceIsTheLowestThatIsNotZero) {
  struct Caso { PreciosLinea precios; double menor; } casos[] = {
      {{"10", "", "8"}, 8}, {{"0", "0", ""}, -1}, {{"12,50", "13", "0"}, 12.5}, {{"abc", "7", "9"}, 7}, {{"12.5", "", ""}, 12.5},
      {{"1.500", "1.499,99", ""}, 1499.99}, {{"", "", "0,0001"}, 0.0001}};
  for (const Caso& c : casos) {
    const std::optional<basic::Currency> m = MenorPrecio(Importes(c.precios));
    EXPECT_EQ(m ? m->toDouble() : -1, c.menor) << c.precios[0].texto().toStdString() << " " << c.precios[1].texto().toStdString();
  }
  // Against a model: prices in cents, 0 or none for some, written with a comma or a point.
  std::mt19937 azar(47);
  for (int i = 0; i < 500; ++i) {
    std::array<QString, kNumPrecios> precios;
    qint64 modelo = -1;
    for (QString& p : precios) {
      const qint64 centavos = azar() % 4 == 0 ? 0 : qint64(azar() % 200000);
      if (centavos == 0 && azar() % 2) continue;  // empty
      p = QString::number(centavos / 100) + (azar() % 2 ? "," : ".") + QString::number(centavos % 100).rightJustified(2, '0');
      if (centavos != 0 && (modelo < 0 || centavos < modelo)) modelo = centavos;
    }
    PreciosLinea leidos;
    for (size_t k = 0; k < leidos.size(); ++k) leidos[k] = precios[k];
    const std::optional<basic::Currency> m = MenorPrecio(Importes(leidos));
    ASSERT_EQ(m ? m->raw() / 100 : -1, modelo) << precios[0].toStdString();
    const Calculo x = Aplicar(Regla{}, leidos, -1);
    ASSERT_EQ(x.sinBorrador ? -1 : x.centavos, modelo);
  }
}

// A rule that gives 0 or less writes no draft, whatever its ending or cap.
TEST(Regla, ZeroOrLessGivesNoDraft) {
  struct Caso {
    const char* regla;
    const char* precio;
    double venta;
  } casos[] = {
      {"ajuste=-0,50", "0,30", -1},             // -0,20
      {"ajuste=-0,50", "0,50", -1},             // 0
      {"ajuste=-1;multiplo=0,10", "0,03", -1},  // -0,97: no multiple makes it a price
      {"ajuste=-1;terminacion=0,99", "0,50", -1},
      {"ajuste=-99,999%", "0,30", -1},          // 0,000003: 0 in cents
      {"ajuste=-0,50;tope=20%", "0,40", 10},     // not even the cap
  };
  for (const Caso& c : casos) {
    const LecturaRegla l = LeerRegla(c.regla, {});
    ASSERT_TRUE(l.error.isEmpty()) << c.regla;
    const Calculo x = Aplicar(l.regla, {c.precio, "", ""}, c.venta);
    EXPECT_TRUE(x.sinBorrador) << c.regla << " " << c.precio << " gave " << x.resultado;
  }
}

// The grid's headers name the shops: a rule may name one, and says it by that name.
TEST(Regla, AShopByItsName) {
  const QStringList titulos{"La Anónima", "", "Coto"};
  const LecturaRegla l = LeerRegla("referencia=la anonima", titulos);
  ASSERT_TRUE(l.error.isEmpty()) << l.error.toStdString();
  EXPECT_EQ(l.regla.Describir(titulos), "El precio de La Anónima (el menor si no lo tiene), sin tope");
  EXPECT_EQ(Aplicar(l.regla, {"12", "10", "11"}, -1).resultado, 12);
  EXPECT_EQ(LeerRegla("referencia=columna2", titulos).regla.Describir(titulos),
            "El precio de la columna 2 (el menor si está vacía), sin tope");
  EXPECT_FALSE(LeerRegla("referencia=Carrefour", titulos).error.isEmpty());
  EXPECT_FALSE(LeerRegla("ajuste=1%;" + QString(260, ' ') + "tope=5%", titulos).error.isEmpty());  // longer than the column
}

TEST(Regla, KeysFromTheListToEveryone) {
  EXPECT_EQ(ClavesRegla("0001", "mayorista").join(","), "COMPULSA_REGLA_0001,COMPULSA_REGLA_MAYORISTA,COMPULSA_REGLA");
  EXPECT_EQ(ClavesRegla("0001", "").join(","), "COMPULSA_REGLA_0001,COMPULSA_REGLA");
}
