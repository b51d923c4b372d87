// The desktop window calls that need no display: the class registry, frame
// metrics, word packing, handle checks, system texts, message boxes, modules and
// the display-mode argument checks; window creation without a display in a child.
#include "platform/win32_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

// Registration demands a procedure, and these tests need nothing from it beyond the default
// handling.
LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The structure holds the caller's pointer, not a copy of the name, so the string must live until
// the registration call is over.
WNDCLASSA classNamed(const char* name) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = quietProc;
  windowClass.lpszClassName = name;
  return windowClass;
}

TEST(Win32ClassRegistry, NamesAreUniqueIgnoringCaseAndComeBackWhenUnregistered) {
  WNDCLASSA first = classNamed("RegistryTest");
  ATOM atom = RegisterClassA(&first);
  EXPECT_NE(atom, 0);
  WNDCLASSA again = classNamed("REGISTRYtest");
  // A name that differs only in case counts as taken. The same structure registers without trouble
  // further down, once the first class is gone.
  EXPECT_EQ(RegisterClassA(&again), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  // The atom names the class as well as its name does.
  EXPECT_EQ(UnregisterClassA(MAKEINTRESOURCEA(atom), nullptr), TRUE);
  // The class was already removed through its atom, so its name finds nothing.
  EXPECT_EQ(UnregisterClassA("RegistryTest", nullptr), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_NE(RegisterClassA(&again), 0);
  EXPECT_EQ(UnregisterClassA("registrytest", nullptr), TRUE);
}

TEST(Win32ClassRegistry, RefusesIncompleteClassesAndAFullTable) {
  WNDCLASSA noProcedure = classNamed("NoProcedure");
  noProcedure.lpfnWndProc = nullptr;
  WNDCLASSA noName = classNamed(nullptr);
  WNDCLASSA emptyName = classNamed("");
  std::string tooLong(256, 'n');
  WNDCLASSA longName = classNamed(tooLong.c_str());
  for (const WNDCLASSA* bad : {&noProcedure, &noName, &emptyName, &longName}) {
    // Cleared on each round, so that an error left by the previous bad class cannot pass for this
    // one's.
    SetLastError(0);
    EXPECT_EQ(RegisterClassA(bad), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(RegisterClassA(nullptr), 0);

  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    // The name is added before the attempt, so when the table is full the last entry is the one
    // that was refused. The limit of 100 ends the loop if that never happens.
    names.push_back("Filler" + std::to_string(i));
    WNDCLASSA filler = classNamed(names.back().c_str());
    if (RegisterClassA(&filler) == 0) break;
  }
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  // The refused name is counted too: at most 33 names means at most 32 classes registered.
  EXPECT_LE(names.size(), 33u);
  // Drops the refused name, then unregisters the rest, because the full table would make
  // registrations in later tests of this process fail.
  names.pop_back();
  for (const std::string& name : names) EXPECT_EQ(UnregisterClassA(name.c_str(), nullptr), TRUE);
}

TEST(Win32Frames, AdjustWindowRectExAddsTheFrameOfTheStyle) {
  struct Case {
    DWORD style;
    BOOL menu;
    DWORD exStyle;
    RECT expected;  // from the client rectangle (0, 0)-(100, 50)
  };
  // A thick frame is 8 on each side, a caption's frame 3 and a plain border 1; the caption itself
  // adds 23 at the top, so 8 + 23 = 31 and 3 + 23 = 26. The last case adds 2 for the client edge
  // on each side and 20 for the menu: 8 + 2 + 20 = 30 at the top.
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, FALSE, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, {-8, -31, 108, 58}},
      {WS_POPUP, FALSE, WS_EX_APPWINDOW, {0, 0, 100, 50}},
      {WS_CAPTION | WS_SYSMENU, FALSE, 0, {-3, -26, 103, 53}},
      {WS_POPUP | WS_BORDER, FALSE, 0, {-1, -1, 101, 51}},
      {WS_POPUP | WS_THICKFRAME, TRUE, WS_EX_CLIENTEDGE, {-10, -30, 110, 60}},
  };
  for (const Case& c : cases) {
    // The rectangle is changed in place, so each case starts from a new one.
    RECT rect{0, 0, 100, 50};
    EXPECT_EQ(AdjustWindowRectEx(&rect, c.style, c.menu, c.exStyle), TRUE);
    EXPECT_EQ(rect.left, c.expected.left) << std::hex << c.style;
    EXPECT_EQ(rect.top, c.expected.top) << std::hex << c.style;
    EXPECT_EQ(rect.right, c.expected.right) << std::hex << c.style;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << std::hex << c.style;
  }
  EXPECT_EQ(AdjustWindowRectEx(nullptr, WS_POPUP, FALSE, 0), FALSE);
}

TEST(Win32Words, PackingKeepsSixteenBitsAndTheirSign) {
  // The low word is 65536 - 3 = 0xFFFD. The high word 40000 reads as -25536 when taken as signed,
  // yet the whole, 2621505533, stays positive because the 32 bits are widened without their sign.
  LPARAM packed = MAKELPARAM(-3, 40000);
  EXPECT_EQ(LOWORD(packed), 0xFFFD);
  EXPECT_EQ(HIWORD(packed), 40000);
  EXPECT_EQ(GET_X_LPARAM(packed), -3);
  EXPECT_EQ(GET_Y_LPARAM(packed), 40000 - 65536);
  EXPECT_GE(packed, 0);  // packed as an unsigned 32-bit value
  // The delta sits in the high word with its sign, and a negative one must not spill into the key
  // flags in the low word.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(MK_LBUTTON, -240)), -240);
  EXPECT_EQ(LOWORD(MAKEWPARAM(MK_LBUTTON, -240)), MK_LBUTTON);
}

TEST(Win32Handles, CallsOnHandlesThatAreNotOursFailWithoutTouchingThem) {
  int notAWindow = 0;
  // The address is readable but holds no window, so the calls must recognise a handle by comparing
  // it with their own, not by looking at what it points to.
  HWND bogus = reinterpret_cast<HWND>(&notAWindow);
  for (HWND window : {static_cast<HWND>(nullptr), bogus}) {
    SetLastError(0);
    EXPECT_EQ(MoveWindow(window, 0, 0, 10, 10, TRUE), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SetWindowPos(window, nullptr, 0, 0, 1, 1, 0), FALSE);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), 0);
    EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, 0), 0);
    EXPECT_EQ(GetDC(window), nullptr);
    EXPECT_EQ(ShowWindow(window, SW_SHOW), FALSE);
    EXPECT_EQ(SetForegroundWindow(window), FALSE);
    EXPECT_EQ(DestroyWindow(window), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    MSG message{window, WM_CLOSE, 0, 0, 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&message), 0);
  }
  EXPECT_EQ(GetDC(nullptr), nullptr);
  EXPECT_EQ(ChoosePixelFormat(nullptr, nullptr), 0);
  EXPECT_EQ(wglCreateContext(nullptr), nullptr);
  // A context without a device context is an error, while null for both means releasing the
  // current context and succeeds even when there is none.
  EXPECT_EQ(wglMakeCurrent(nullptr, reinterpret_cast<HGLRC>(&notAWindow)), FALSE);
  EXPECT_EQ(wglMakeCurrent(nullptr, nullptr), TRUE);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  MSG message;
  EXPECT_EQ(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE), FALSE);
}

TEST(Win32Texts, FormatMessageGivesSystemTextsInBothBufferForms) {
  const DWORD allocate =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // The sublanguage goes above the ten bits of the primary language: 1 << 10 is 0x400.
  const DWORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);
  EXPECT_EQ(language, 0x400u);
  char* block = nullptr;
  // With the allocate flag the buffer argument is really the address of a pointer, hence the cast.
  // The function stores a new block there, which the caller gives back with LocalFree.
  DWORD length = FormatMessageA(allocate, nullptr, ERROR_INVALID_WINDOW_HANDLE, language,
                                reinterpret_cast<char*>(&block), 0, nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block), "The window handle is not valid.\r\n");
  // The length leaves out the terminating zero but includes the closing line break.
  EXPECT_EQ(length, std::string(block).size());
  EXPECT_EQ(LocalFree(block), nullptr);

  char buffer[64];
  length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_SUCCESS, 0, buffer,
                          sizeof buffer, nullptr);
  EXPECT_EQ(std::string(buffer, length), "The operation completed successfully.\r\n");
  EXPECT_EQ(buffer[length], '\0');

  // Ten bytes cannot hold the text, and the call then fails with 0 instead of returning a
  // shortened one.
  EXPECT_EQ(
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_SUCCESS, 0, buffer, 10, nullptr),
      0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(FormatMessageA(allocate, nullptr, 123456, language, reinterpret_cast<char*>(&block), 0,
                           nullptr),
            0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  EXPECT_EQ(FormatMessageA(0, nullptr, ERROR_SUCCESS, 0, buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// What fd 2 receives while body runs.
std::string stderrOf(void (*body)()) {
  testsupport::TempDir folder;
  // Text already waiting in the stream must go to the old target before descriptor 2 is replaced.
  std::fflush(stderr);
  // Keeps the real stderr open under another number, as dup2 closes what descriptor 2 stood for.
  int saved = dup(2);
  FILE* capture = std::fopen(folder.file("stderr").c_str(), "w");
  dup2(fileno(capture), 2);
  body();
  // Flushed while descriptor 2 still leads to the file; after the restore, the captured text would
  // land on the real stderr.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(capture);
  return testsupport::readFile(folder.file("stderr"));
}

TEST(Win32MessageBox, WritesCaptionAndTextToStderrAndAnswersOk) {
  // Static because stderrOf takes a plain function pointer, so the lambda cannot capture a local
  // variable.
  static int answer = 0;
  EXPECT_EQ(stderrOf([] { answer = MessageBoxA(nullptr, "Disk full.", "ERROR", 0x30); }),
            "ERROR: Disk full.\n");
  EXPECT_EQ(answer, IDOK);
  // A null caption is replaced by "Error".
  EXPECT_EQ(stderrOf([] { MessageBoxA(nullptr, "No caption", nullptr, MB_OK); }),
            "Error: No caption\n");
}

TEST(Win32Resources, ModulesIconsAndCursors) {
  HINSTANCE program = GetModuleHandleA(nullptr);
  EXPECT_NE(program, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), program);
  // The C library is already loaded in the process, so its name gives a handle.
  EXPECT_NE(GetModuleHandleA("libc.so.6"), nullptr);
  EXPECT_EQ(GetModuleHandleA("libnothing-such.so.9"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  EXPECT_NE(LoadIconA(nullptr, IDI_WINLOGO), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_WINLOGO), LoadIconA(nullptr, IDI_APPLICATION));
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, "arrow"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadCursorA(program, IDC_ARROW), nullptr);  // the program has no cursors of its own
}

TEST(Win32DisplayModes, BadFlagsAndShortRecordsAreRefusedFirst) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // The record is complete here, so the unknown flag is the sole reason to refuse. Below, the flag
  // is valid and the size of 64 is too short.
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0x100), DISP_CHANGE_BADFLAGS);
  mode.dmSize = 64;
  EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADPARAM);
}

TEST(Win32Windows, CreationNeedsARegisteredClassAndADisplay) {
  // The missing class is reported before any lack of a display, so this part can run in the test
  // process itself.
  EXPECT_EQ(CreateWindowExA(0, "NeverRegistered", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

  testsupport::TempDir folder;
  // Removing DISPLAY changes the environment of the whole process, so it is done in a child and
  // the other tests keep theirs.
  testsupport::ChildEnd end = testsupport::runInChild(folder.path(), [] {
    unsetenv("DISPLAY");
    WNDCLASSA windowClass = classNamed("NoDisplay");
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "NoDisplay", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    // The last error is read before the display-mode call, which could overwrite it.
    bool refused = window == nullptr && GetLastError() == ERROR_NOT_READY;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    bool modeRefused = ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_FAILED;
    // Ends the child at once, without exit handlers or static destructors. The status 42 carries
    // the result and cannot be mistaken for an ordinary exit with 0 or 1.
    std::_Exit(refused && modeRefused ? 42 : 1);
  });
  EXPECT_TRUE(end.exitedNormally);
  EXPECT_EQ(end.exitStatus, 42);
}

}  // namespace
