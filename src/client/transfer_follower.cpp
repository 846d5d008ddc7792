#include "client/transfer_follower.h"

#include <algorithm>

#include "client/transfer_command.h"
#include "foundation/loader_failure.h"
#include "foundation/rsync_exit.h"

namespace mirvo {
namespace {

std::string_view Direction(const TransferSettings& settings) {
  return settings.PushToServer ? "推送" : "拉取";
}

// The same module on the same server and port, in the same direction.
std::string Route(const TransferSettings& settings) {
  return std::string(Direction(settings)) + "|" + RemoteOperand(settings) + "|" + settings.Port;
}

// `loaderFailure`: why Windows could not load rsync, when that is why it ended.
std::string FailureText(const TransferSettings& settings, int status,
                        const std::string& loaderFailure) {
  return std::string(Direction(settings)) + "失败：模块“" + settings.Module + "”，服务端 " +
         settings.ServerAddress + "\r\n" +
         (loaderFailure.empty() ? DescribeRsyncExit(status)
                                : "退出状态 " + StatusNumber(status) + "：" + loaderFailure);
}

}  // namespace

TransferFollower::TransferFollower(Platform& platform, TransferNotifier& notifier)
    : platform_(platform), notifier_(notifier), log_(platform) {}

TransferFollower::~TransferFollower() { Abandon(); }

void TransferFollower::Follow(std::shared_ptr<CommandWatch> watch,
                              const TransferSettings& settings) {
  if (watch == nullptr) return;
  const std::uint64_t id = nextId_++;
  watch->OnEnded([this, id] { OnEnded(id); });
  running_.push_back({id, std::move(watch), settings});
}

void TransferFollower::OnEnded(std::uint64_t id) {
  auto it = std::find_if(running_.begin(), running_.end(),
                         [id](const Followed& f) { return f.id == id; });
  if (it == running_.end()) return;  // abandoned, or told already
  // The transfer leaves the list before anything is told, so that it is told once.
  const Followed ended = std::move(*it);
  running_.erase(it);
  // Said once, in the log, where the user finds it.
  const std::string caveat = ended.watch->Caveat();
  if (!caveat.empty() && !caveatLogged_) {
    caveatLogged_ = true;
    Announce({}, log_.Append(CaveatLogLine(platform_.LocalTimestamp(), ended.settings, caveat)));
  }
  Report(ended.settings, ended.watch->ExitStatus());
}

void TransferFollower::Abandon() {
  // A transfer that outlives its follower has nobody to tell.
  for (Followed& f : running_) f.watch->OnEnded([] {});
  running_.clear();
}

void TransferFollower::ReportSkippedTick(const TransferSettings& settings, std::string_view why,
                                         bool announce) {
  Status logged = log_.Append(SkippedTickLogLine(platform_.LocalTimestamp(), settings, why));
  Announce(announce ? std::string(why) : std::string(), logged);
}

void TransferFollower::Report(const TransferSettings& settings, int status) {
  const std::string loaderFailure = ExplainLoaderFailure(platform_, status);
  Status logged =
      log_.Append(TransferLogLine(platform_.LocalTimestamp(), settings, status, loaderFailure));

  const std::string route = Route(settings);
  std::string notice;
  if (status == 0) {
    announced_.erase(route);
  } else if (!ClosedWithItsWindow(status)) {
    // A window the user closed showed what rsync printed: that end is only logged.
    std::string text = FailureText(settings, status, loaderFailure);
    auto last = announced_.find(route);
    if (last == announced_.end() || last->second != text) {
      notice = text;
      announced_[route] = std::move(text);
    }
  }
  Announce(std::move(notice), logged);
}

void TransferFollower::Announce(std::string notice, const Status& logged) {
  // A log that cannot be written is told once (again after it could be written once more), in
  // the same notice as the transfer's own news: a second notice would replace the first.
  if (logged.ok()) {
    logProblemTold_ = false;
  } else if (!logProblemTold_) {
    logProblemTold_ = true;
    if (!notice.empty()) notice += "\r\n";
    notice += logged.error().message + "\r\n同步不受影响。";
  }
  if (!notice.empty()) notifier_.AnnounceFailure(kTransferNoticeTitle, notice);
}

}  // namespace mirvo
