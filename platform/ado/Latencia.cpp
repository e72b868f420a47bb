/*
 * Wraps a transport so that each round-trip call (statements, transactions, catalog queries,
 * database switch) first sleeps a fixed latency and then the time its bytes would take at a given
 * link speed. Process-wide atomic counters total the round trips and bytes. Each of those calls
 * counts one trip. execute weighs the statement and its parameters before running and the result
 * after, while the other calls weigh a fixed 32 bytes. The weight functions are also exported, for
 * measuring a statement without the wrapper.
 */
#include "Latencia.h"
#include <QThread>
#include <atomic>

namespace ado {

namespace {
// Shared by every wrapper in the process and atomic, so connections on different threads add to
// the same totals.
std::atomic<long> viajes{0};
std::atomic<qint64> bytes{0};

// Null or Empty weighs 1, a string 2 bytes per UTF-16 unit plus 2 ("abc" weighs 8), and every
// other type 8.
qint64 pesoValor(const basic::Variant& v) {
  if (v.isNull() || v.isEmpty()) return 1;
  if (v.type() == basic::Variant::Type::String) return 2 + 2 * qint64(v.toString().size());
  return 8;
}

class TransporteLento : public Transport {
public:
  TransporteLento(std::unique_ptr<Transport> real, int ms, int kbps) : real_(std::move(real)), ms_(ms), kbps_(kbps) {}
  // Only the statement's leg counts a trip; the result's bytes add transfer time and bytes but no
  // second trip.
  ExecResult execute(const QString& sql, const QList<basic::Variant>& params) override {
    viaje(BytesSentencia(sql, params));
    ExecResult r = real_->execute(sql, params);
    esperar(BytesResultado(r));
    return r;
  }
  void begin() override {
    viaje();
    real_->begin();
  }
  void commit() override {
    viaje();
    real_->commit();
  }
  void rollback() override {
    viaje();
    real_->rollback();
  }
  ResultSet tables() override {
    viaje();
    return real_->tables();
  }
  ResultSet columns(const QString& t) override {
    viaje();
    return real_->columns(t);
  }
  void setDefaultDatabase(const QString& d) override {
    viaje();
    real_->setDefaultDatabase(d);
  }
  ServerKind kind() const override { return real_->kind(); }
  bool readOnly() const override { return real_->readOnly(); }

private:
  void viaje(qint64 enviados = 32) {
    // Connection sets commandTimeout on this wrapper, so it is copied down before each trip to
    // reach the real transport.
    real_->commandTimeout = commandTimeout;
    ++viajes;
    if (ms_ > 0) QThread::msleep(ulong(ms_));
    esperar(enviados);
  }
  // The time the bytes take on the link.
  void esperar(qint64 n) {
    bytes += n;
    // Microseconds are bits × 1000 / kbps, so 1000 bytes at 64 kbps sleep 125000 µs (125 ms).
    // Bytes are counted even when kbps is 0.
    if (kbps_ > 0 && n > 0) QThread::usleep(ulong(n * 8 * 1000 / kbps_));
  }
  std::unique_ptr<Transport> real_;
  int ms_, kbps_;
};
}  // namespace

std::unique_ptr<Transport> ConLatencia(std::unique_ptr<Transport> real, int ms, int kbps) {
  // A null transport comes back null; a latency of 0 still wraps, counting trips without sleeping.
  if (!real || ms < 0) return real;
  return std::make_unique<TransporteLento>(std::move(real), ms, kbps);
}

long ViajesContados() { return viajes; }
qint64 BytesContados() { return bytes; }

qint64 BytesSentencia(const QString& sql, const QList<basic::Variant>& params) {
  qint64 n = 2 * qint64(sql.size());
  for (const auto& p : params) n += pesoValor(p);
  return n;
}

qint64 BytesResultado(const ExecResult& r) {
  // A fixed 16 bytes per result, plus 8 and the UTF-16 name for each column: one column "ID" and
  // one integer row weigh 16 + 12 + 8 = 36.
  qint64 n = 16;
  for (const Column& c : r.rows.columns) n += 8 + 2 * qint64(c.Name.size());
  for (const auto& fila : r.rows.rows)
    for (const auto& v : fila) n += pesoValor(v);
  return n;
}

}  // namespace ado
