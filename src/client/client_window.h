#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/sending_side.h"
#include "client/transfer_follower.h"
#include "client/transfer_settings.h"
#include "foundation/form.h"
#include "foundation/platform.h"

namespace mirvo {

// The current text of each box and the state of each check box, read afresh for every transfer.
TransferSettings ReadTransferSettings(const Form& form);

// The schedule's states and what the client window's controls show in each:
//
//   state      定时同步时间           定时同步          取消定时          inputs and 开始同步
//   Idle       disabled               enabled, visible  disabled, hidden  enabled
//   Armed      enabled, no tick yet   disabled, hidden  enabled, visible  enabled
//   Repeating  enabled, ticked        disabled, hidden  enabled, visible  disabled
enum class ScheduleState { Idle, Armed, Repeating };

// The logic of the client window: a transfer now, and the schedule driven by the window's timer.
// Every transfer it starts is followed to its end; a failure is told through the notifier. One
// transfer runs at a time: a click or a tick while the last one runs starts nothing. Before a
// transfer with 删除多余文件, its sending side is looked at (the module through a hidden listing
// whose end arrives as an event): an empty one is asked about after a click and skipped on a tick.
class ClientWindow {
 public:
  ClientWindow(Form& form, Platform& platform, TransferNotifier& notifier);

  void OnTransferNowClicked();  // 开始同步
  void OnArmClicked();          // 定时同步
  void OnScheduleTick();        // 定时同步时间
  void OnCancelClicked();       // 取消定时
  // The window closes and ends every rsync.exe: those ends are neither logged nor announced.
  void OnClosing();

  ScheduleState State() const { return state_; }

 private:
  enum class Origin { Click, Tick };
  struct Listing {
    std::shared_ptr<CommandWatch> watch;
    TransferSettings settings;
    Origin origin;
  };

  void Enter(ScheduleState state);
  bool Busy() const { return listing_ != nullptr || follower_.Running(); }
  void LookThenStart(const TransferSettings& settings, Origin origin);
  void OnListingEnded();
  void DropListing();
  void Decide(const TransferSettings& settings, Origin origin, SendingSide side);
  void Start(const TransferSettings& settings, Origin origin);
  void SkipTick(const TransferSettings& settings, const std::string& why);
  Status StartTransfer(const TransferSettings& settings);
  void ShowMessageOnce(const std::string& text);

  Form& form_;
  Platform& platform_;
  TransferFollower follower_;
  ScheduleState state_ = ScheduleState::Idle;
  std::unique_ptr<Listing> listing_;  // the module listed before a pull with 删除多余文件
  bool showingMessage_ = false;       // a tick during an open message box does not open another
  bool busyTickLogged_ = false;       // within a run of ticks that found the last transfer running
  bool skipAnnounced_ = false;        // within a run of ticks skipped for a missing or empty side
};

}  // namespace mirvo
