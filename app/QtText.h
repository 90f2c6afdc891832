// Texts cross between the engine's byte strings and Qt's strings here, as UTF-8.
#pragma once

#include <QString>
#include <string>

namespace sorvane {

inline QString ToQt(const std::string& text) { return QString::fromStdString(text); }
inline std::string FromQt(const QString& text) { return text.toStdString(); }

}  // namespace sorvane
