// The one base of every failure the program raises: a kind name that users see and a message.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace sorvane {

class Failure : public std::runtime_error {
 public:
  Failure(std::string kind, const std::string& message)
      : std::runtime_error(message), kind_(std::move(kind)) {}

  // The class name shown inside failure texts, such as "EDatabaseError".
  const std::string& Kind() const { return kind_; }
  std::string Message() const { return what(); }

 private:
  std::string kind_;
};

}  // namespace sorvane
