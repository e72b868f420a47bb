#include "Decoracion.h"
#include "Keys.h"
#include "Sesion.h"
#include "Tolvan.h"
#include <QToolButton>
#include <gtest/gtest.h>

TEST(Tolvan, FlagsGovernButtonsAndKeysPressThem) {
  ui::Tolvan bar;
  QStringList pressed;
  bar.Click = [&](QString& k) { pressed << k; };
  EXPECT_FALSE(bar.Habilitado("GRABAR"));  // stored disabled
  EXPECT_TRUE(bar.Habilitado("CERRAR"));
  int key = 117;  // F6
  bar.KeyDown(key);
  EXPECT_EQ(key, 117);  // a disabled button takes no key
  EXPECT_TRUE(pressed.isEmpty());
  bar.setFlag(3, true);
  EXPECT_TRUE(bar.Habilitado("GRABAR"));
  EXPECT_TRUE(bar.Habilitado("BORRAR"));
  bar.KeyDown(key);
  EXPECT_EQ(key, 0);
  bar.Boton("NUEVO")->setEnabled(true);
  bar.Boton("NUEVO")->click();
  EXPECT_EQ(pressed, QStringList({"GRABAR", "NUEVO"}));
  int other = basic::vbKeyReturn;
  bar.KeyDown(other);
  EXPECT_EQ(other, basic::vbKeyReturn);
}

TEST(Decoracion, IconAndBarStyleAndAWindowWithoutBar) {
  ResetSesion();
  sesion().FlatToolbars = 0;
  QWidget form;
  auto* bar = new ui::Tolvan(&form);
  DecorarFormulario(&form);
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_EQ(bar->StyleBar(), 0);
  EXPECT_FALSE(bar->Boton("NUEVO")->autoRaise());  // raised buttons
  QWidget plain;
  DecorarFormulario(&plain);  // no bar: nothing fails
  EXPECT_FALSE(plain.windowIcon().isNull());
  ResetSesion();
}
