#include "foundation/win32/process_start.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/ansi_code_page.h"
#include "foundation/started_command.h"
#include "foundation/win32/wide_text.h"

namespace mirvo::win32 {
namespace {

constexpr DWORD kPipeBuffer = 64 * 1024;

// The exit status of a process that a stop ended, as taskkill /F gives it.
constexpr UINT kStoppedStatus = 1;

bool SetJobLimits(HANDLE job, DWORD flags) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = flags;
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) !=
         FALSE;
}

// The job of one started command: its interpreter and everything that starts, and nothing else.
// It ends all its processes when the last handle to it closes, however this process ends (killed
// from outside included); a close lifts that limit for a command window, which stays open.
struct CommandJob {
  HANDLE job = nullptr;   // nullptr when the system refused one: see refusal
  DWORD interpreter = 0;  // the process id of the command's cmd.exe
  bool window = false;    // shown in a window of its own
  std::string refusal;    // why the system made or assigned no job, in words

  ~CommandJob() {
    if (job != nullptr) CloseHandle(job);
  }
  // The number of processes still in the job; 0 without a job.
  DWORD ActiveProcesses() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (job == nullptr || !QueryInformationJobObject(job, JobObjectBasicAccountingInformation,
                                                     &info, sizeof info, nullptr)) {
      return 0;
    }
    return info.ActiveProcesses;
  }
  // Ends what runs in a command window, the window's own interpreter and console host left
  // running, and lets the window outlive this process.
  void EndWhatRunsInTheWindow() const {
    std::vector<char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 1024 * sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    if (QueryInformationJobObject(job, JobObjectBasicProcessIdList, list,
                                  static_cast<DWORD>(buffer.size()), nullptr)) {
      for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
        const auto id = static_cast<DWORD>(list->ProcessIdList[i]);
        if (id != interpreter) EndUnlessConsoleHost(id);
      }
    }
    SetJobLimits(job, 0);
  }
  static void EndUnlessConsoleHost(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr) return;
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    std::wstring_view name;
    if (QueryFullProcessImageNameW(process, 0, path, &length)) {
      name = std::wstring_view(path, length);
      name = name.substr(name.find_last_of(L"\\/") + 1);
    }
    if (CompareStringOrdinal(name.data(), static_cast<int>(name.size()), L"conhost.exe", -1,
                             TRUE) != CSTR_EQUAL) {
      TerminateProcess(process, kStoppedStatus);
    }
    CloseHandle(process);
  }
};

// Every job whose command may still run; one whose processes have all ended is let go at the next
// start.
std::mutex gJobsMutex;
std::vector<std::shared_ptr<CommandJob>> gJobs;

// Puts the (suspended) process into a job of its own, and keeps the job.
std::shared_ptr<CommandJob> JobFor(HANDLE process, DWORD processId, bool window) {
  auto made = std::make_shared<CommandJob>();
  made->interpreter = processId;
  made->window = window;
  HANDLE job = CreateJobObjectW(nullptr, nullptr);  // not inheritable
  if (job == nullptr || !SetJobLimits(job, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE) ||
      !AssignProcessToJobObject(job, process)) {
    made->refusal = "系统拒绝为 rsync 建立作业对象（" + SystemMessage(GetLastError()) +
                    "）：MIRVO 被强行结束时，它启动的 rsync 不会随之结束，“停止服务”也结束不了它。";
    if (job != nullptr) CloseHandle(job);
    job = nullptr;
  }
  made->job = job;
  std::lock_guard<std::mutex> lock(gJobsMutex);
  std::erase_if(gJobs, [](const std::shared_ptr<CommandJob>& kept) {
    return kept->job == nullptr || kept->ActiveProcesses() == 0;
  });
  if (job != nullptr) gJobs.push_back(made);
  return made;
}

// What a hidden command's follower thread and its watch share. The watch's own end notice is not
// part of it, so that nothing is told once the caller has let go of the watch.
struct Followed {
  HANDLE process = nullptr;
  HANDLE pipe = INVALID_HANDLE_VALUE;  // the reading end, overlapped
  ErrorCapture errors;
  std::atomic<bool> ended{false};
  std::function<void()> tell;

  ~Followed() {
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
    CloseHandle(process);
  }
  void MarkEnded() {
    if (!ended.exchange(true)) tell();
  }
};

// Reads the pipe until its last writer is gone. The command counts as ended only once it has
// ended and everything it wrote has been read: a read still waiting when the process has ended
// means nothing is left unread.
void Follow(const std::shared_ptr<Followed>& followed) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<char> buffer(16384);
  while (overlapped.hEvent != nullptr) {
    ResetEvent(overlapped.hEvent);
    DWORD got = 0;
    BOOL ok = ReadFile(followed->pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr,
                       &overlapped);
    if (!ok && GetLastError() != ERROR_IO_PENDING) break;
    if (!ok && !followed->ended.load()) {
      HANDLE waits[2] = {overlapped.hEvent, followed->process};
      DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
      if (which == WAIT_OBJECT_0 + 1 && !HasOverlappedIoCompleted(&overlapped)) {
        followed->MarkEnded();
      }
    }
    if (!GetOverlappedResult(followed->pipe, &overlapped, &got, TRUE)) break;
    followed->errors.Append(buffer.data(), got);
  }
  if (overlapped.hEvent != nullptr) CloseHandle(overlapped.hEvent);
  // Every writer has gone (or the pipe failed): what is left is to wait for the end itself.
  WaitForSingleObject(followed->process, INFINITE);
  followed->MarkEnded();
}

class Win32Watch : public CommandWatch {
 public:
  // A hidden command's pipe is read by a thread of its own, which also tells the end; a command
  // without one is waited for by the system's thread pool.
  Win32Watch(std::shared_ptr<Followed> followed, std::shared_ptr<CommandJob> job,
             MainThread* mainThread)
      : followed_(std::move(followed)), job_(std::move(job)), notice_(mainThread) {
    followed_->tell = notice_.Teller();
    if (followed_->pipe != INVALID_HANDLE_VALUE) {
      try {
        std::thread([followed = followed_] { Follow(followed); }).detach();
        return;
      } catch (const std::system_error&) {
        // Without a reader the child would block once the pipe is full: it gets no output pipe.
        CloseHandle(followed_->pipe);
        followed_->pipe = INVALID_HANDLE_VALUE;
      }
    }
    RegisterWaitForSingleObject(
        &wait_, followed_->process,
        [](void* context, BOOLEAN) { static_cast<Followed*>(context)->MarkEnded(); },
        followed_.get(), INFINITE, WT_EXECUTEONLYONCE);
  }
  ~Win32Watch() override {
    // Waits for a running callback, which uses followed_.
    if (wait_ != nullptr) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
  }
  Win32Watch(const Win32Watch&) = delete;
  Win32Watch& operator=(const Win32Watch&) = delete;

  bool Ended() const override {
    if (followed_->pipe == INVALID_HANDLE_VALUE) {
      return WaitForSingleObject(followed_->process, 0) == WAIT_OBJECT_0;
    }
    return followed_->ended.load();
  }
  int ExitStatus() const override {
    DWORD code = 0;
    GetExitCodeProcess(followed_->process, &code);
    return static_cast<int>(code);
  }
  std::string ErrorOutput() const override {
    std::string text = followed_->errors.Text();
    // Cygwin's rsync writes UTF-8; cmd.exe's own messages come in the ANSI code page.
    if (!IsValidUtf8(text)) {
      Result<std::string> decoded = DecodeAnsi(text);
      if (decoded.ok()) text = decoded.value();
    }
    // A refused job is said first, where the daemon's message shows it.
    return job_->refusal.empty() ? text : job_->refusal + "\r\n" + text;
  }
  void StopCapturing() override { followed_->errors.Stop(); }
  std::string Caveat() const override { return job_->refusal; }
  void OnEnded(std::function<void()> ended) override { notice_.Set(std::move(ended)); }
  Status Stop() override {
    // Without a job only the interpreter can be reached.
    const BOOL ended = job_->job != nullptr ? TerminateJobObject(job_->job, kStoppedStatus)
                                            : TerminateProcess(followed_->process, kStoppedStatus);
    if (!ended && !Ended()) return Error{"无法结束命令：" + SystemMessage(GetLastError())};
    return Status::Ok();
  }
  bool Gone() const override { return Ended() && job_->ActiveProcesses() == 0; }

 private:
  std::shared_ptr<Followed> followed_;
  std::shared_ptr<CommandJob> job_;
  EndNotice notice_;
  HANDLE wait_ = nullptr;
};

// A pipe whose reading end (overlapped, kept here) can be waited on together with the process,
// and whose writing end (inheritable) is the child's output.
bool CreateOutputPipe(HANDLE& readEnd, HANDLE& writeEnd) {
  static std::atomic<unsigned> made{0};
  std::wstring name = L"\\\\.\\pipe\\mirvo-output-" + std::to_wstring(GetCurrentProcessId()) +
                      L"-" + std::to_wstring(++made) + L"-" + std::to_wstring(GetTickCount64());
  readEnd = CreateNamedPipeW(
      name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, kPipeBuffer, 0, nullptr);
  if (readEnd == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  writeEnd = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writeEnd == INVALID_HANDLE_VALUE) {
    CloseHandle(readEnd);
    return false;
  }
  return true;
}

// The system folder's cmd.exe, or empty when the system folder cannot be named.
std::wstring SystemInterpreter() {
  std::wstring folder = SystemFolder();
  return folder.empty() ? folder : folder + L"\\cmd.exe";
}

// "cmd.exe " in any letter case: the only program a command line may start.
bool StartsWithInterpreter(std::string_view line) {
  constexpr std::string_view kInterpreter = "cmd.exe ";
  if (line.size() < kInterpreter.size()) return false;
  for (std::size_t i = 0; i < kInterpreter.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kInterpreter[i]) return false;
  }
  return true;
}

}  // namespace

Result<std::shared_ptr<CommandWatch>> StartCommand(const std::string& commandLine, WindowMode mode,
                                                   std::string_view title, MainThread* mainThread) {
  if (!StartsWithInterpreter(commandLine)) return StartFailure(commandLine, "只能由 cmd.exe 执行");
  std::wstring interpreter = SystemInterpreter();
  if (interpreter.empty()) {
    return StartFailure(commandLine, "找不到系统文件夹：" + SystemMessage(GetLastError()));
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = mode == WindowMode::Hidden ? SW_HIDE : SW_SHOWNORMAL;
  std::wstring windowTitle = Widen(title);
  if (mode == WindowMode::NormalFocus && !windowTitle.empty()) {
    startup.StartupInfo.lpTitle = windowTitle.data();
  }
  HANDLE readEnd = INVALID_HANDLE_VALUE;
  HANDLE writeEnd = INVALID_HANDLE_VALUE;
  std::vector<char> attributes;
  // Suspended until it is in the job, so that nothing it starts can escape the job.
  DWORD flags = CREATE_SUSPENDED;
  if (mode == WindowMode::Hidden) {
    if (!CreateOutputPipe(readEnd, writeEnd)) {
      return StartFailure(commandLine, "无法保存错误输出：" + SystemMessage(GetLastError()));
    }
    startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nullptr;
    startup.StartupInfo.hStdOutput = writeEnd;
    startup.StartupInfo.hStdError = writeEnd;
    // Only this handle is inherited, whatever else of this process is inheritable.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
        !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &writeEnd,
                                   sizeof writeEnd, nullptr, nullptr)) {
      DWORD code = GetLastError();
      CloseHandle(readEnd);
      CloseHandle(writeEnd);
      return StartFailure(commandLine, SystemMessage(code));
    }
    startup.lpAttributeList = list;
    flags |= EXTENDED_STARTUPINFO_PRESENT;
  }

  std::wstring line = Widen(commandLine);
  PROCESS_INFORMATION process{};
  BOOL started =
      CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, mode == WindowMode::Hidden,
                     flags, nullptr, nullptr, &startup.StartupInfo, &process);
  DWORD code = GetLastError();
  if (startup.lpAttributeList != nullptr) DeleteProcThreadAttributeList(startup.lpAttributeList);
  // The child holds its own copy: the pipe breaks once the child and its children are gone.
  if (writeEnd != INVALID_HANDLE_VALUE) CloseHandle(writeEnd);
  if (!started) {
    if (readEnd != INVALID_HANDLE_VALUE) CloseHandle(readEnd);
    return StartFailure(commandLine, SystemMessage(code));
  }
  // A job the system refuses (this process already in one that forbids it) leaves the command
  // outside any job; its watch says so.
  std::shared_ptr<CommandJob> job =
      JobFor(process.hProcess, process.dwProcessId, mode != WindowMode::Hidden);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  auto followed = std::make_shared<Followed>();
  followed->process = process.hProcess;
  followed->pipe = readEnd;
  return std::shared_ptr<CommandWatch>(
      std::make_shared<Win32Watch>(followed, std::move(job), mainThread));
}

std::wstring SystemFolder() {
  std::vector<wchar_t> folder(MAX_PATH);
  UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length >= folder.size()) {
    folder.resize(length + 1);
    length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  if (length == 0 || length >= folder.size()) return {};
  return std::wstring(folder.data(), length);
}

void StopStartedCommands() {
  std::lock_guard<std::mutex> lock(gJobsMutex);
  for (const std::shared_ptr<CommandJob>& kept : gJobs) {
    if (kept->window) {
      kept->EndWhatRunsInTheWindow();
    } else {
      TerminateJobObject(kept->job, kStoppedStatus);
    }
  }
}

}  // namespace mirvo::win32
