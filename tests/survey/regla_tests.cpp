#include "Regla.h"
#include <gtest/gtest.h>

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
  };
  for (const Caso& c : casos) {
    const LecturaRegla l = LeerRegla(c.texto);
    if (*c.describe) {
      EXPECT_TRUE(l.error.isEmpty()) << c.texto << ": " << l.error.toStdString();
      EXPECT_EQ(l.regla.Describir(), c.describe) << c.texto;
    } else {
      EXPECT_FALSE(l.error.isEmpty()) << c.texto;
    }
  }
}

// The computation, each step as a case: reference, adjustment, ending, cap.
TEST(Regla, ComputesTheDraftStepByStep) {
  struct Caso {
    const char* regla;
    std::array<QString, kNumPrecios> precios;
    double venta, resultado;
    bool topeado;
  } casos[] = {
      {"", {"12,50", "", "8"}, -1, 8, false},                          // today's rule: the lowest non-zero
      {"referencia=segundo", {"12,50", "8", "8"}, -1, 12.5, false},    // the second lowest distinct
      {"referencia=segundo", {"8", "0", ""}, -1, 8, false},            // only one: the lowest
      {"referencia=mediana", {"10", "30", "20"}, -1, 20, false},       // odd: the middle one
      {"referencia=mediana", {"10", "0", "20"}, -1, 15, false},        // even: the mean of the two middle ones
      {"referencia=promedio", {"10", "11", "12,5"}, -1, 11.1667, false},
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
  };
  for (const Caso& c : casos) {
    const LecturaRegla l = LeerRegla(c.regla);
    ASSERT_TRUE(l.error.isEmpty()) << c.regla;
    const Calculo x = Aplicar(l.regla, c.precios, c.venta);
    EXPECT_NEAR(x.resultado, c.resultado, 0.00005) << c.regla << " " << c.precios[0].toStdString();
    EXPECT_EQ(x.topeado, c.topeado) << c.regla;
  }
  const Calculo vacio = Aplicar(Regla{}, {"", "0", ""}, 100);
  EXPECT_EQ(vacio.resultado, 0);  // no price: nothing to write
}

TEST(Regla, KeysFromTheListToEveryone) {
  EXPECT_EQ(ClavesRegla("0001", "mayorista").join(","), "COMPULSA_REGLA_0001,COMPULSA_REGLA_MAYORISTA,COMPULSA_REGLA");
  EXPECT_EQ(ClavesRegla("0001", "").join(","), "COMPULSA_REGLA_0001,COMPULSA_REGLA");
}
