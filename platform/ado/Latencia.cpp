#include "Latencia.h"
#include <QThread>
#include <atomic>

namespace ado {

namespace {
std::atomic<long> viajes{0};

class TransporteLento : public Transport {
public:
  TransporteLento(std::unique_ptr<Transport> real, int ms) : real_(std::move(real)), ms_(ms) {}
  ExecResult execute(const QString& sql, const QList<basic::Variant>& params) override {
    viaje();
    return real_->execute(sql, params);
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
  void viaje() {
    real_->commandTimeout = commandTimeout;
    ++viajes;
    if (ms_ > 0) QThread::msleep(ulong(ms_));
  }
  std::unique_ptr<Transport> real_;
  int ms_;
};
}  // namespace

std::unique_ptr<Transport> ConLatencia(std::unique_ptr<Transport> real, int ms) {
  if (!real || ms < 0) return real;
  return std::make_unique<TransporteLento>(std::move(real), ms);
}

long ViajesContados() { return viajes; }

}  // namespace ado
