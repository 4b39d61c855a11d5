#pragma once
// Runs test work in a forked child as an ordinary user, so that permission bits hold: root
// ignores them, so as root the child takes the ids of `nobody` (and the folder it works in is
// handed to that user first); any other user stays who it is.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace sky::testing {

constexpr uid_t kNobody = 65534;

/// `work` returns "" when all went well, else what failed; that text comes back here. A child
/// that could not drop its rights, or ended without an answer, says so.
template <class Work>
std::string runUnprivileged(const std::filesystem::path& folder, Work&& work) {
  const bool root = geteuid() == 0;
  if (root) {
    std::error_code ec;
    if (::chown(folder.c_str(), kNobody, kNobody) != 0) return "cannot hand the folder over";
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (::lchown(it->path().c_str(), kNobody, kNobody) != 0) return "cannot hand a file over";
  }
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(fds[0]);
    std::string answer;
    if (root && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      answer = "cannot become nobody";
    else
      answer = work();
    if (answer.empty()) answer = "ok";
    const bool sent =
        write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(sent ? 0 : 3);
  }
  close(fds[1]);
  std::string answer;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (answer.empty())
    return "the child ended without an answer (status " + std::to_string(status) + ")";
  return answer == "ok" ? std::string() : answer;
}

}  // namespace sky::testing
