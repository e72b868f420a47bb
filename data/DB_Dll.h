#pragma once
#include "Ado.h"
#include "Steps.h"
#include "Variant.h"
#include <QString>
#include <optional>

// The tool's one data access class: the session connection, recordsets and statements, SQL
// literals, single-value helpers, the Oracle dialect and the synonym substitution. Errors never
// escape it: callers see a closed recordset, an empty value or a message.
class DB_Dll {
public:
  // Connection given to AbrirRecordset instead of gCnn: an open connection or a connection string.
  struct Conexion {
    ado::ConnectionPtr connection;
    QString connectionString;
  };

  // Public variables, in declaration order.
  bool gOpenFlag = false;
  basic::Variant gIgnoraPassWord;
  basic::Variant gCursorLocation;
  QString gProveedor;
  QString gDsn;
  QString gServidor;
  QString gDbName;
  QString gUsuario;
  QString gUserPassWord;
  QString gConnString;
  QString gExtended;
  bool ParametrosSQL = false;

  // The session connection, created (closed) on first use.
  ado::ConnectionPtr& gCnn();

  void OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString);
  void AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs, const std::optional<Conexion>& ConexionActiva,
                      int CursorType, int LockType, long Options, bool ConvOracle);
  void AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs, int CursorType = 0, int LockType = 1,
                      long Options = -1, bool ConvOracle = true) {
    AbrirRecordset(SentenciaSQL, Lrcs, std::nullopt, CursorType, LockType, Options, ConvOracle);
  }
  void CierraRecordset(ado::Recordset& LrcsTemp);
  void EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected);

  // Value formatting and type classifiers.
  QString SQLValue(const basic::Variant& Valor, const QString& Tipo) const;
  static bool adodate(int Qtype);
  static bool ADOText(int Qtype);
  static bool ADONumeric(int Qtype);
  static bool ADOCurrency(int Qtype);
  static bool ADOBoolean(int Qtype);

  // Name helpers.
  static QString AddBrackets(const QString& rObjName);
  static QString StripConnect(const QString& rsTblName);
  static QString StripBrackets(const QString& rsObjName);
  static QString StripOwner(QString& rsTblName);
  static QString StripFileName(const QString& rsFileName);
  static QString stSTF(QString& rsName, bool rnPart);

  // Single-value helpers. Errors of the maximum helpers reach the caller.
  basic::Variant BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const std::optional<basic::Variant>& Tipo = {},
                             const std::optional<QString>& Condicion = {});
  basic::Variant BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const std::optional<basic::Variant>& Tipo = {},
                             const std::optional<QString>& Condicion = {});
  basic::Variant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, long Tipo, const QString& Condicion);
  bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo, ado::Recordset* Lrcs = nullptr,
                     const basic::Variant& TipoDato = {}, const QString& Condicion = {});
  basic::Variant DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                            const QString& Campo, const basic::Variant& TipoDato, const QString& Condicion);
  void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                const std::optional<basic::Variant>& ValorDefault = {});
  bool ExisteTablaDB(const QString& Tabla);
  bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
  bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo, bool PermiteNulos,
                  const std::optional<basic::Variant>& ValorDefault = {});

  // While one is alive, a failing read (AbrirRecordset, DatosTabla) reaches the caller instead of
  // being answered here: for work that must stop whole when a read fails, such as a save.
  class LecturaEstricta {
  public:
    explicit LecturaEstricta(DB_Dll& d) : d_(d) { ++d_.estricto_; }
    ~LecturaEstricta() { --d_.estricto_; }
    LecturaEstricta(const LecturaEstricta&) = delete;
    LecturaEstricta& operator=(const LecturaEstricta&) = delete;
  private:
    DB_Dll& d_;
  };

  // Dialect and synonyms.
  QString ORACLE_Dicc(const QString& Valor) const;
  QString SS_TSinonimos(const QString& Valor) const;

private:
  void buildConnString();
  bool accessExchange();
  QString EjecutarGuionOracle(QString& Valor, long& RecordsAffected);
  basic::Variant maxMin(const QString& sql, const QString& column);
  static QString quoted(const QString& value);
  int operatorAnswer(const basic::BasicError& e) const;

  basic::ErrorRule lecturaRule(basic::ErrorRule normal) const;

  ado::ConnectionPtr cnn_;
  int estricto_ = 0;
};

// The process's one instance, created on first use; tests reset it.
DB_Dll& db();
void ResetDb();

// What to tell when a SQL Server's version (SERVERPROPERTY('ProductVersion')) is older than the
// oldest the tool's statements run on (2012, version 11: THROW); empty when it will do or is unknown.
QString AvisoVersionServidor(const QString& productVersion);
// The same for Oracle (PRODUCT_COMPONENT_VERSION's VERSION): older than 12.1, whose row limiting
// (FETCH FIRST) the reads use.
QString AvisoVersionOracle(const QString& version);
