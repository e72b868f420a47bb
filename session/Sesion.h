#pragma once
#include "Transport.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Session values of the shared module: one copy per process, set by the start-up.
struct Sesion {
  QString RutaPrograma;
  QString SeccionEstacion;
  double FlatToolbars = 0;
  QString UsuarioLogeado;
  QString CadenaDSN;  // carries the password for the report component; never logged or shown
  QString TablaConfiguracion;
  // The configuration table read whole once (one statement), by key in upper case; the table it
  // was read from.
  QHash<QString, QString> Configuracion;
  QString ConfiguracionLeida;
  bool SoloLectura = false;  // the database can only be read: nothing is saved or deleted
  qint32 IdAcceso = 0;
  // Loaded configuration.
  bool MostrarStockenConsultas = false;
  QString TituloClientes;
  QString TituloProveedores;
  QString RutaTareas;
  bool ExigeClaveConsultaLikeArticulos = false;
  bool UsaConsultaLike = false;
  QString CantidadDecimales;
  bool UsaMultiplesMonedas = false;
  bool UsaFacturaProforma = false;
  bool UsaCCosto = false;
  QString UnidadNegocio;
  QString UnidadM3, UnidadBL, UnidadKG;
  qint16 Periodo = 0;
  qint32 CFondo = 0;
  qint32 CLetra = 0;
  bool ModuloOrdenDeTrabajo = false;
};

// The lookup request's settings that the start-up fills (read by the lookup request).
struct AjustesConsultas {
  QString gConnString;
  bool gUsarMascarasConsultas = false;
  QString gRutaMascaraConsultas;
};

Sesion& sesion();
AjustesConsultas& ajustesConsultas();
void ResetSesion();  // tests: a fresh process state

// Start-up: reads the parameter string, opens the connection and loads the configuration.
// Returns false when the operator gave up the connection: the tool then ends at once.
bool ConectarSesion(const QString& lineaComandos);
QString ServidorDeParametro(const QString& valor);
// The value of one key of the parameter string (keys matched whole, letter case ignored).
QString ValorDeParametro(const QString& parametros, const QString& clave);

// What the connections take from the settings file (drivers, the statement trace).
ado::Settings AjustesDeConexion();
// The tables and views the tool needs that the database lacks; a column that an older database
// lacks is named TABLE.COLUMN.
QStringList ObjetosFaltantes();
QString LeerConfiguracion(const QString& Clave);
void CargarConfiguracion(const QString& Ruta);
void RegistrarError(const QString& Sql, qint32 Numero, const QString& Descripcion);
void RegistrarEgreso();
void CrearMascarasConsultas();
int PosicionEnLista(const QStringList& Lista, const QString& Valor, int Desde);
QString FormatoFechaHora();
