// Runs a program and captures its standard output, standard error and exit status.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace trivert::testing {

// Starts a program with given arguments, working folder and extra environment, and waits for it to
// end. Both versions of RunProcess, one on the Win32 API and one on fork and execv, follow the
// same path: make a pipe per output stream, start the child with an empty standard input, close
// this process's write ends, read both pipes together until they end, then collect the exit
// status. Reading together matters, as a child blocks once a pipe nobody reads is full.
struct ProcessResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when the program did not exit normally
};

#ifdef _WIN32

namespace process_detail {

// Converts UTF-8 to UTF-16. The first call only measures and the second fills; an empty text
// returns early because the conversion call rejects a length of zero.
inline std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// One argument quoted the way the C runtime's command-line parser reads it back.
inline void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only in front of a quote (escaped itself) or the closing quote.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// This process's environment with `extra` ("NAME=value") added, as a CreateProcessW block.
inline std::wstring EnvironmentBlock(const std::vector<std::string>& extra) {
    std::wstring block;
    if (wchar_t* current = GetEnvironmentStringsW()) {
        // Each entry is copied with its terminating zero; an empty string ends the system's list.
        for (const wchar_t* p = current; *p != L'\0'; p += wcslen(p) + 1) block.append(p, wcslen(p) + 1);
        FreeEnvironmentStringsW(current);
    }
    for (const std::string& assignment : extra) block += Wide(assignment) + L'\0';
    block += L'\0';
    return block;
}

// Reads until the write ends of the pipe are closed, then closes the read end itself, so callers
// must not.
inline void Drain(HANDLE from, std::string& into) {
    char buffer[65536];
    DWORD n = 0;
    while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
    CloseHandle(from);
}

// Standard output and error pass through the console in text mode: lines end in CR LF there.
inline std::string WithoutCarriageReturns(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    }
    return out;
}

}  // namespace process_detail

inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingDirectory = "",
                                const std::vector<std::string>& extraEnvironment = {}) {
    using namespace process_detail;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return {};
    if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) return {};
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);

    // Built in a writable string, since CreateProcessW may change the command line buffer.
    std::wstring line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += L' ';
        AppendQuoted(line, Wide(a));
    }
    std::wstring environment = EnvironmentBlock(extraEnvironment);
    const std::wstring folder = Wide(workingDirectory);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION child{};
    const BOOL started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                       folder.empty() ? nullptr : folder.c_str(), &startup, &child);
    // Without closing these copies the reads below would never end, even after the child has
    // exited.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    ProcessResult result;
    // The thread touches only `err` and this one only `out`; the join comes before either is used
    // further.
    std::thread errReader([&] { Drain(errRead, result.err); });
    Drain(outRead, result.out);
    errReader.join();
    if (!started) return result;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(child.hProcess, &code)) result.status = static_cast<int>(code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    result.out = WithoutCarriageReturns(result.out);
    result.err = WithoutCarriageReturns(result.err);
    return result;
}

#else

inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingDirectory = "",
                                const std::vector<std::string>& extraEnvironment = {}) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        // A failed chdir or execv shows up as exit status 127. _exit leaves without running the
        // parent's exit handlers or flushing its copied buffers.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
        // putenv keeps the pointer instead of a copy; the strings live until execv replaces the
        // process.
        for (const std::string& assignment : extraEnvironment) putenv(const_cast<char*>(assignment.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH, so argv[0] must be a path to the program; a relative one
        // counts from the new working folder. It returns only on failure.
        execv(args[0], args.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    ProcessResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* targets[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // Once the child has closed its end, POLLHUP may come without POLLIN; read then
            // returns what is left, and 0 at the end.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips entries with a negative descriptor.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

#endif

}  // namespace trivert::testing
