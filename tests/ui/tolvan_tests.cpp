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
  // The owner's own action: its flag enables it, its key presses it; the suite has no such button.
  auto acciones = ui::Tolvan::AccionesDeLaSuite();
  acciones.insert(1, ui::Tolvan::Accion{"EXTRA", "Extra", QStyle::SP_FileIcon, 121, 1});  // F10
  ui::Tolvan propia(nullptr, acciones);
  propia.Click = [&](QString& k) { pressed << k; };
  EXPECT_EQ(bar.Boton("EXTRA"), nullptr);
  int f10 = 121;
  propia.KeyDown(f10);
  EXPECT_EQ(f10, 121);
  propia.setFlag(1, true);
  propia.KeyDown(f10);
  EXPECT_EQ(pressed.last(), "EXTRA");
  EXPECT_EQ(propia.Boton("EXTRA")->toolTip(), "Extra (F10)");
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
