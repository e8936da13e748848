// pipe_relay PROGRAM [ARGUMENTS...]
//
// Starts PROGRAM with a Windows anonymous pipe as its standard input and
// copies this program's own standard input into that pipe; the child writes
// straight to this program's standard output and error.  That is how a
// graphical interface runs an engine on Windows, and it lets a test drive
// the engine's pipe polling through any kind of standard input (under Wine,
// a Unix pipe handed to a Windows program does not behave like a Windows
// pipe).
//
// When the child ends, the relay ends with the child's exit code; when the
// relay's input ends, it closes the pipe, so the child sees the end of input.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE pipe_write = nullptr;

// Quotes one argument by the rules the C runtime uses to split a command
// line back into argv.
std::string quote_argument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') out.append(backslashes * 2 + 1, '\\');
    else out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

HANDLE inheritable_copy(HANDLE h) {
  HANDLE copy = nullptr;
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

DWORD WINAPI relay_input(void*) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
    DWORD done = 0;
    while (done < got) {
      DWORD written = 0;
      if (!WriteFile(pipe_write, buffer + done, got - done, &written, nullptr)) {
        CloseHandle(pipe_write);
        return 0;
      }
      done += written;
    }
  }
  CloseHandle(pipe_write);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pipe_relay PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += quote_argument(argv[i]);
  }

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE pipe_read = nullptr;
  if (!CreatePipe(&pipe_read, &pipe_write, &inherit, 0)) {
    std::fprintf(stderr, "pipe_relay: CreatePipe failed (%lu)\n", GetLastError());
    return 2;
  }
  // The child must not hold the writing end, or it would never see the end
  // of its input.
  SetHandleInformation(pipe_write, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = pipe_read;
  startup.hStdOutput = inheritable_copy(GetStdHandle(STD_OUTPUT_HANDLE));
  startup.hStdError = inheritable_copy(GetStdHandle(STD_ERROR_HANDLE));

  PROCESS_INFORMATION child;
  ZeroMemory(&child, sizeof child);
  std::string mutable_line = command_line;
  if (!CreateProcessA(nullptr, &mutable_line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &child)) {
    std::fprintf(stderr, "pipe_relay: cannot start %s (%lu)\n", command_line.c_str(),
                 GetLastError());
    return 2;
  }
  CloseHandle(pipe_read);
  if (startup.hStdOutput) CloseHandle(startup.hStdOutput);
  if (startup.hStdError) CloseHandle(startup.hStdError);
  CloseHandle(child.hThread);

  HANDLE relay = CreateThread(nullptr, 0, relay_input, nullptr, 0, nullptr);
  if (relay == nullptr) {
    std::fprintf(stderr, "pipe_relay: CreateThread failed (%lu)\n", GetLastError());
    TerminateProcess(child.hProcess, 2);
    return 2;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  // The relay thread may still be blocked reading our input: leave without
  // waiting for it.
  std::fflush(stdout);
  ExitProcess(code);
}
