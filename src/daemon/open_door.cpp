/*
 * Builds the warning shown before a daemon starts with a share that anyone can write to, or one
 * guarded only by the default password. An empty result means there is nothing to ask.
 */
#include "daemon/open_door.h"

namespace mirvo {

std::string OpenDoorQuestion(const DaemonSettings& settings) {
  const std::string who = "任何能连接到这台电脑 " + settings.Port + " 端口的人都可以";
  const std::string what = "共享文件夹 " + settings.SharePath + " 中的文件。";
  if (!settings.ReadOnly && !settings.Authenticate) {
    return "“只读模式”和“用户认证”都没有勾选：" + who + "修改和删除" + what +
           "建议勾选“只读模式”，或者勾选“用户认证”并设一个自己的密码。仍要启动服务吗？";
  }
  // The window shows the record's default password at every start.
  if (settings.Authenticate && settings.Password == DaemonSettings{}.Password) {
    return "“用户认证”的密码 " + settings.Password +
           " 是 MIRVO 的默认密码，每个有这个程序的人都知道：" + who + "用它" +
           (settings.ReadOnly ? "读取" : "修改和删除") + what +
           "建议换一个只有你和你的用户知道的密码。仍要启动服务吗？";
  }
  return {};
}

}  // namespace mirvo
