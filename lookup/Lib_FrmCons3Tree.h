/*
 * Declares a lookup dialog on Lib_FrmConsBase that shows codes in a QTreeWidget beside a search
 * combo and a field panel. It overrides Aceptar and NuevaBusqueda and hooks showEvent and an event
 * filter, with base_ and loaded_ as private state.
 */
#pragma once
#include "Lib_FrmCons3.h"
#include <QDialog>

class QTreeWidget;

// The tree lookup: a hierarchy of codes nested by their length.
class Lib_FrmCons3Tree : public Lib_FrmConsBase {
  Q_OBJECT
public:
  explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);

  QWidget* picFields;
  QComboBox* CmbSearch;
  QTreeWidget* TreeV;

  void Cargar();
  void ArmarTreeVAutomatico();
  void Buscar();
  void F5();
  void Aceptar() override;
  void NuevaBusqueda() override;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  QString base_;
  bool loaded_ = false;
};
