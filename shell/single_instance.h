// The single-instance rule: a local server named after the start mutex, one per user. A second
// start finds it, asks the running instance to come to the front, and gives up.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace kavel {

class SingleInstance {
 public:
  SingleInstance();
  ~SingleInstance();  // the name is free again once the process that held it has gone
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first instance, which from now on calls raise when a later one starts. A later
  // start asks the first to come to the front and gets false. When the server cannot be set up
  // at all, the start carries on as the first.
  bool Acquire(std::function<void()> raise);

 private:
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> raise_;
};

// "QLibStartMutext-" and the user's id.
QString SingleInstanceName();

}  // namespace kavel
