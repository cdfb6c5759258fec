// The single-instance rule: a lock and a local server named after the start mutex, in a folder only
// its user can enter. A second start finds the server, hands over the file it was asked to open
// (or nothing), and gives up.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace kavel {

class SingleInstance {
 public:
  // What the running instance does for a later start: come to the front and open the file,
  // when one was given (an absolute path; empty for none).
  using HandOver = std::function<void(const QString& file)>;

  SingleInstance();
  ~SingleInstance();  // the name is free again once the process that held it has gone
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first instance, which from now on calls handOver when a later one starts. A
  // later start hands the file to the first and gets false. When the server cannot be set up at
  // all, the start carries on as the first.
  bool Acquire(const QString& file, HandOver handOver);

 private:
  void Serve();

  std::unique_ptr<QLocalServer> server_;
  HandOver handOver_;
  int lock_ = -1;  // held while this is the running instance
};

// The socket's path: "QLibStartMutext" in $XDG_RUNTIME_DIR when that is a private folder of this
// user, else in a private folder of our own, $TMPDIR/kavelcalc-<uid> (made with mode 0700, and
// used only while it is ours and closed to others). Empty when neither can be had.
QString SingleInstanceName();
// True when the process at the other end of the connected local socket runs as this user.
bool PeerIsThisUser(int socketDescriptor);

}  // namespace kavel
