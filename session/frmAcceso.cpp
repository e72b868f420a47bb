/*
 * Builds the modal "Control de Acceso" dialog that asks for user, password, database, server and
 * platform, and registers it as the data layer's connection dialog. AccessDialogAdapter copies
 * AccessValues into the fields, runs the dialog, and copies the fields back only when Aceptar was
 * pressed. InstallAccessDialog hands the data layer a factory, so each request gets a new dialog.
 */
#include "frmAcceso.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAcceso");
  setWindowTitle("Control de Acceso");
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  framAcceso = new QGroupBox(this);
  framAcceso->setObjectName("framAcceso");
  auto* form = new QFormLayout(framAcceso);
  // Each field gets a label that is its buddy, so the "&" letter in the caption moves focus to the
  // edit box. The widgets' object names are fixed here.
  auto field = [&](const char* name, const char* labelName, const QString& caption) {
    auto* e = new QLineEdit(framAcceso);
    e->setObjectName(name);
    e->setMinimumWidth(220);
    auto* l = new QLabel(caption, framAcceso);
    l->setObjectName(labelName);
    l->setBuddy(e);
    form->addRow(l, e);
    return e;
  };
  TxtUserId = field("TxtUserId", "lbUsuario", "&Usuario");
  TxtUserPassword = field("TxtUserPassword", "lbcontrasena", "&Contraseña");
  TxtUserPassword->setEchoMode(QLineEdit::Password);
  TxtDbName = field("TxtDbName", "Label1", "&Base de Datos");
  TxtServidor = field("TxtServidor", "Label2", "&Servidor");
  CboPlataformaDB = new QComboBox(framAcceso);
  CboPlataformaDB->setObjectName("CboPlataformaDB");
  CboPlataformaDB->addItems({"SQL Server", "ORACLE"});
  auto* plat = new QLabel("&Plataforma", framAcceso);
  plat->setBuddy(CboPlataformaDB);
  form->addRow(plat, CboPlataformaDB);
  outer->addWidget(framAcceso);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  bcAceptar = new QPushButton("Aceptar", this);
  bcAceptar->setObjectName("bcAceptar");
  bcAceptar->setDefault(true);
  bcAceptar->setAutoDefault(true);
  bcCancelar = new QPushButton("Cancelar", this);
  bcCancelar->setObjectName("bcCancelar");
  bcCancelar->setAutoDefault(false);
  buttons->addWidget(bcAceptar);
  buttons->addWidget(bcCancelar);
  outer->addLayout(buttons);

  // The tab order follows the form from top to bottom and then goes to the two buttons.
  setTabOrder(TxtUserId, TxtUserPassword);
  setTabOrder(TxtUserPassword, TxtDbName);
  setTabOrder(TxtDbName, TxtServidor);
  setTabOrder(TxtServidor, CboPlataformaDB);
  setTabOrder(CboPlataformaDB, bcAceptar);
  setTabOrder(bcAceptar, bcCancelar);

  // Aceptar and Cancelar only hide the dialog; Esc and the close box leave Aceptar False.
  connect(bcAceptar, &QPushButton::clicked, this, [this] { Aceptar = true; hide(); done(QDialog::Accepted); });
  connect(bcCancelar, &QPushButton::clicked, this, [this] { Aceptar = false; hide(); done(QDialog::Rejected); });
}

void frmAcceso::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  adjustSize();
  // Centred on the dialog's own screen, or on the primary screen when it has none, after
  // adjustSize has fixed its final size.
  if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
  // Focus goes to the user field on every show, whatever was filled in beforehand.
  TxtUserId->setFocus();
}

namespace {
class AccessDialogAdapter : public AccessDialog {
public:
  bool Show(AccessValues& v) override {
    frmAcceso dlg;
    dlg.TxtDbName->setText(v.DbName);
    dlg.TxtServidor->setText(v.Servidor);
    dlg.TxtUserId->setText(v.UserId);
    dlg.TxtUserPassword->setText(v.UserPassword);
    // Any platform above 0 selects "ORACLE" at index 1; 0 or less selects "SQL Server".
    dlg.CboPlataformaDB->setCurrentIndex(v.Plataforma > 0 ? 1 : 0);
    dlg.exec();
    // On cancel, Esc or the close box the values are left untouched and false is returned.
    if (!dlg.Aceptar) return false;
    v.DbName = dlg.TxtDbName->text();
    v.Servidor = dlg.TxtServidor->text();
    v.UserId = dlg.TxtUserId->text();
    v.UserPassword = dlg.TxtUserPassword->text();
    // The platform goes back as the combo index: 0 for SQL Server, 1 for Oracle.
    v.Plataforma = dlg.CboPlataformaDB->currentIndex();
    return true;
  }
};
}  // namespace

void InstallAccessDialog() {
  SetAccessDialogFactory([] { return std::make_unique<AccessDialogAdapter>(); });
}
