#pragma once
#include "AccessDialog.h"
#include <QDialog>
class QLineEdit;
class QComboBox;
class QPushButton;
class QGroupBox;

// The connection dialog "Control de Acceso".
class frmAcceso : public QDialog {
  Q_OBJECT
public:
  explicit frmAcceso(QWidget* parent = nullptr);
  bool Aceptar = false;

  QGroupBox* framAcceso;
  QLineEdit* TxtUserId;
  QLineEdit* TxtUserPassword;
  QLineEdit* TxtDbName;
  QLineEdit* TxtServidor;
  QComboBox* CboPlataformaDB;
  QPushButton* bcAceptar;
  QPushButton* bcCancelar;

protected:
  void showEvent(QShowEvent* e) override;
};

// Makes the data layer show this dialog when it asks for the connection.
void InstallAccessDialog();
