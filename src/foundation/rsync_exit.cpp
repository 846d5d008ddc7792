/*
 * Turns process exit statuses into Chinese descriptions. A table pairs rsync's exit codes and some
 * statuses named by constants with their texts. A status not in the table falls back to the plain
 * "退出状态 N" form. StatusNumber prints statuses in the 0xC0000000 range in hexadecimal and all
 * others in decimal.
 */
#include "foundation/rsync_exit.h"

#include <cstdio>
#include <string_view>

namespace mirvo {
namespace {

struct Meaning {
  int status;
  std::string_view text;
};

constexpr Meaning kMeanings[] = {
    {0, "成功"},
    {1, "命令语法或用法错误"},
    {2, "协议不兼容"},
    {3, "选择输入或输出的文件、文件夹时出错"},
    {4, "不支持所请求的操作（例如服务端不支持客户端的某个选项）"},
    {5, "无法开始与服务端的通信（常见原因：模块不存在、用户名或密码错误、服务端拒绝连接）"},
    {10, "网络套接字读写出错（常见原因：服务端地址或端口不对、服务没有启动）"},
    {11, "文件读写出错"},
    {12, "rsync 协议数据流出错"},
    {13, "程序诊断出错"},
    {14, "进程间通信出错"},
    {15, "同组进程崩溃"},
    {16, "同组进程被信号结束"},
    {19, "收到 SIGUSR1 信号"},
    {20, "被中断（收到 SIGINT、SIGTERM 或 SIGHUP 信号）"},
    {21, "waitpid() 返回错误"},
    {22, "无法分配内存缓冲区"},
    {23, "因出错只传输了一部分文件"},
    {24, "因源文件在传输中消失，只传输了一部分文件"},
    {25, "删除数量达到 --max-delete 的上限，其余文件没有删除"},
    {30, "发送或接收数据超时"},
    {35, "等待与守护进程建立连接超时"},
    {127, "找不到要运行的程序"},
    {kHungUpStatus, "命令窗口被关闭"},
    {128 + 9, "被强行结束"},
    {kClosedConsoleStatus, "命令窗口被关闭或按下了 Ctrl+C"},
    {kDllNotFoundStatus, "找不到 rsync 需要的某个 DLL"},
    {kBadImageStatus, "rsync.exe 或它需要的某个 DLL 已损坏，或 32 位与 64 位的文件混用"},
    {kDllInitFailedStatus,
     "rsync 需要的某个 DLL 初始化失败（常见原因：bin 中的文件来自不同版本的 Cygwin）"},
};

// A linear search in table order, where the first match wins; nullptr for a status with no entry.
const Meaning* Find(int status) {
  for (const Meaning& meaning : kMeanings) {
    if (meaning.status == status) return &meaning;
  }
  return nullptr;
}

std::string StatusWords(int status) { return "退出状态 " + StatusNumber(status); }

}  // namespace

bool IsLoaderStatus(int status) {
  return status == kDllNotFoundStatus || status == kBadImageStatus ||
         status == kDllInitFailedStatus;
}

std::string StatusNumber(int status) {
  // Windows' error statuses all lie in 0xC0000000-0xCFFFFFFF; a program's own exit(-1) stays -1.
  if ((static_cast<unsigned>(status) & 0xF0000000u) != 0xC0000000u) return std::to_string(status);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
  return hex;
}

// Returns the text alone, without the number; for example 99 has no entry and gives "退出状态 99".
std::string RsyncExitMeaning(int status) {
  const Meaning* meaning = Find(status);
  return meaning != nullptr ? std::string(meaning->text) : StatusWords(status);
}

bool ClosedWithItsWindow(int status) {
  return status == kClosedConsoleStatus || status == kHungUpStatus;
}

// The number and the text joined, for example 23 gives "退出状态 23：因出错只传输了一部分文件".
std::string DescribeRsyncExit(int status) {
  const Meaning* meaning = Find(status);
  if (meaning == nullptr) return StatusWords(status);
  return StatusWords(status) + "：" + std::string(meaning->text);
}

}  // namespace mirvo
