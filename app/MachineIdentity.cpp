// This computer's name and address, through Qt's host lookup on every platform.
#include "app/MachineIdentity.h"

#include <QHostAddress>
#include <QHostInfo>

#include "app/QtText.h"

namespace sorvane {

namespace {
// The longest name the program has ever shown: longer ones are not cut but left out.
constexpr std::size_t kMaxComputerNameLength = 15;
}  // namespace

std::string LocalComputerName() {
  const std::string name = FromQt(QHostInfo::localHostName());
  return name.size() <= kMaxComputerNameLength ? name : std::string();
}

std::string LocalIpAddress(const std::string& host) {
  const QString name = host.empty() ? QHostInfo::localHostName() : ToQt(host);
  if (name.isEmpty()) return {};
  const QHostInfo answer = QHostInfo::fromName(name);
  if (answer.error() != QHostInfo::NoError) return {};
  for (const QHostAddress& address : answer.addresses())
    if (address.protocol() == QAbstractSocket::IPv4Protocol) return FromQt(address.toString());
  return {};
}

}  // namespace sorvane
