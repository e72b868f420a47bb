#pragma once
#include "Lib_FrmCons3.h"
#include "Sesion.h"
#include <functional>

class Lib_FrmCons3Tree;

// The lookup request: completes a statement, shows the list or tree form, returns the value.
class Lib_ClsCons3 {
public:
  Lib_ClsCons3();

  Nombres CmpsDevueltos;
  Coleccion Valores;
  Coleccion Cantidades;
  bool Checks = false;
  basic::Variant ValorDevuelto;
  QString& gConnString;
  QString& gRutaMascaraConsultas;
  bool& gUsarMascarasConsultas;
  bool UsaCantidades = false;
  QString CampoDevuelto;

  void ConsultaSearch(const QString& Sql, Nombres& CmpsDevueltos, const QString& Clave, QString& CampoBusqueda,
                      const QString& Where, const QString& SentenciaOpcional, bool TreeView);

  // Tests: the statement the last lookup showed, and a step run when a form is about to show.
  QString UltimaSentencia;
  std::function<void(QDialog*)> AntesDeMostrar;
};

Lib_ClsCons3& consultas();
void ResetConsultas();
