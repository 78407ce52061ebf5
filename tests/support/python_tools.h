#pragma once
// Tests' Python helpers (tests/support/*.py): a local HTTP server on
// 127.0.0.1 with hostile answers, and archives built by Python's zipfile.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

inline std::string SupportScript(const std::string& name) { return std::string(LONGHAUL_TEST_SUPPORT) + "/" + name; }

// Runs python3 with `args`; true when it exits with 0.
inline bool RunPython(std::vector<std::string> args) {
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::vector<char*> argv;
    static char python[] = "python3";
    argv.push_back(python);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp("python3", argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// tests/support/test_server.py serving `root`, stopped when this goes.
class LocalHttpServer {
 public:
  // With `cert` and `key` (PEM files) it speaks TLS.
  explicit LocalHttpServer(const std::string& root, const std::string& cert = {}, const std::string& key = {}) {
    int fd[2];
    if (::pipe(fd) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its server with it
      ::dup2(fd[1], 1);
      // Refused handshakes and dropped clients are what the tests want: no tracebacks.
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);
      ::close(fd[0]);
      ::close(fd[1]);
      std::string script = SupportScript("test_server.py");
      std::string dir = root, c = cert, k = key;
      char python[] = "python3";
      char* argv[] = {python, script.data(), dir.data(), cert.empty() ? nullptr : c.data(), k.data(), nullptr};
      ::execvp("python3", argv);
      ::_exit(127);
    }
    ::close(fd[1]);
    std::string line;
    char c = 0;
    while (::read(fd[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fd[0]);
    port_ = line.empty() ? 0 : std::stoi(line);
    tls_ = !cert.empty();
    if (port_ <= 0) throw std::runtime_error("the test server did not start");
  }
  ~LocalHttpServer() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  std::string base() const { return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + path; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  bool tls_ = false;
};

}  // namespace testing_support
