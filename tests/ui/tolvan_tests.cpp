#include "Decoracion.h"
#include "Keys.h"
#include "Sesion.h"
#include "Tolvan.h"
#include <QAction>
#include <QToolButton>
#include <gtest/gtest.h>

// The owner's actions as buttons: enabled by the owner, pressed by a click or their key, in the
// order given with the last ones after the stretch; a hidden action hides its button.
TEST(Tolvan, ActionsAreButtonsAndKeysPressThem) {
  QWidget form;
  auto* bar = new ui::Tolvan(&form);
  QStringList pressed;
  auto accion = [&](const QString& clave, int tecla, bool alFinal = false) {
    auto* a = new QAction(clave.toLower(), &form);
    QObject::connect(a, &QAction::triggered, [&pressed, clave] { pressed << clave; });
    bar->Agregar(clave, a, tecla, alFinal);
    return a;
  };
  QAction* cerrar = accion("CERRAR", basic::vbKeyF12, true);
  QAction* grabar = accion("GRABAR", basic::vbKeyF6);
  QAction* extra = accion("EXTRA", 0);
  grabar->setEnabled(false);
  bar->setGeometry(0, 0, 800, 60);
  form.show();
  EXPECT_FALSE(bar->Habilitado("grabar"));
  EXPECT_TRUE(bar->Habilitado("CERRAR"));
  EXPECT_FALSE(bar->Habilitado("NINGUNA"));
  EXPECT_EQ(bar->Boton("GRABAR")->objectName(), "btnGRABAR");
  EXPECT_EQ(bar->Boton("GRABAR")->toolTip(), "grabar (F6)");
  EXPECT_EQ(bar->Boton("EXTRA")->toolTip(), "extra");
  EXPECT_LT(bar->Boton("GRABAR")->x(), bar->Boton("EXTRA")->x());
  EXPECT_LT(bar->Boton("EXTRA")->x() + 100, bar->Boton("CERRAR")->x());  // after the stretch, though added first

  int key = basic::vbKeyF6;
  bar->KeyDown(key);
  EXPECT_EQ(key, basic::vbKeyF6);  // a disabled action takes no key: the focused control gets it
  EXPECT_TRUE(pressed.isEmpty());
  grabar->setEnabled(true);
  EXPECT_TRUE(bar->Boton("GRABAR")->isEnabled());
  bar->KeyDown(key);
  EXPECT_EQ(key, 0);
  bar->Boton("EXTRA")->click();
  int other = basic::vbKeyReturn;
  bar->KeyDown(other);
  EXPECT_EQ(other, basic::vbKeyReturn);
  EXPECT_EQ(pressed, QStringList({"GRABAR", "EXTRA"}));

  extra->setVisible(false);
  EXPECT_FALSE(bar->Boton("EXTRA")->isVisible());
  extra->setVisible(true);
  EXPECT_TRUE(bar->Boton("EXTRA")->isVisible());
  EXPECT_EQ(bar->Accion("cerrar"), cerrar);
}

TEST(Decoracion, IconAndBarStyleAndAWindowWithoutBar) {
  ResetSesion();
  sesion().FlatToolbars = 0;
  QWidget form;
  auto* bar = new ui::Tolvan(&form);
  bar->Agregar("NUEVO", new QAction("Nuevo", &form));
  DecorarFormulario(&form);
  EXPECT_FALSE(form.windowIcon().isNull());
  EXPECT_EQ(bar->StyleBar(), 0);
  EXPECT_FALSE(bar->Boton("NUEVO")->autoRaise());  // raised buttons
  QWidget plain;
  DecorarFormulario(&plain);  // no bar: nothing fails
  EXPECT_FALSE(plain.windowIcon().isNull());
  ResetSesion();
}
