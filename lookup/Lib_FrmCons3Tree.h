#pragma once
#include "Lib_FrmCons3.h"
#include <QDialog>

class QTreeWidget;

// The tree lookup: a hierarchy of codes nested by their length.
class Lib_FrmCons3Tree : public QDialog {
  Q_OBJECT
public:
  explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);

  QString Sql;
  QString CampoDevuelto;
  Nombres CmpsDevueltos;
  Coleccion Valores;
  basic::Variant ValorDevuelto;

  QFrame* Frame1;
  QPushButton* CmdNueva;
  QPushButton* CmdCancelar;
  QPushButton* CmdAceptar;
  QWidget* picFields;
  QComboBox* CmbSearch;
  QTreeWidget* TreeV;

  void Cargar();
  void ArmarTreeVAutomatico();
  void Buscar();
  void F5();
  void Aceptar();
  void Cancelar();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  QString base_;
  bool loaded_ = false;
};
