/*
 * Holds the application object and drives the program through it. The first object constructed
 * registers itself in g_app, which AfxGetApp and AfxGetMainWnd read. AfxWinMain stores the
 * arguments there, runs the two initialisation steps and hands control to Run, which pulls
 * messages until WM_QUIT. Temporary handle objects are freed by the default OnIdle and once more
 * before AfxWinMain returns.
 */
#include "platform/framework/WinApp.h"

#include "platform/res/Resources.h"

#include "platform/framework/AfxGdi.h"
#include "platform/framework/Menu.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace {

// Constant-initialised, so it is null before any constructor runs.
constinit CWinApp* g_app = nullptr;

// The file name without directory and without its last extension.
std::string ProgramName(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::size_t dot = name.find_last_of('.');
    // A dot at index 0 belongs to the name: ".tool" stays whole, while "/opt/a.b.c" gives "a.b".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string ExecutableName() {
    char path[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length. On
    // failure the name stays empty and AfxWinMain takes it from argv[0].
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    return ProgramName(std::string(path, std::size_t(n)));
}

} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* lpszAppName) {
    m_appName = lpszAppName ? lpszAppName : ExecutableName();
    // Points into m_appName's buffer, so it must be set again whenever m_appName changes.
    m_pszAppName = m_appName.c_str();
    if (!g_app)
        g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitApplication() {
    return TRUE;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    MSG msg;
    for (;;) {
        // PM_NOREMOVE leaves the message for GetMessage below. The idle count restarts at 0 on
        // each pass, and once OnIdle returns FALSE, GetMessage blocks until a message arrives.
        LONG idle = 0;
        while (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
        }
        BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got == 0)
            break;
        if (got < 0)
            continue;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // msg still holds the WM_QUIT that made GetMessage return 0.
    m_nExitCode = int(msg.wParam);
    return ExitInstance();
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    return AfxPreTranslateWindows(pMsg);
}

BOOL CWinApp::OnIdle(LONG) {
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    return FALSE;
}

int CWinApp::ExitInstance() {
    return m_nExitCode;
}

void CWinApp::OnHelp() {
    if (m_pMainWnd)
        m_pMainWnd->WinHelp(0, HELP_CONTEXT);
}

CWinApp* AfxGetApp() {
    return g_app;
}

CWnd* AfxGetMainWnd() {
    return g_app ? g_app->m_pMainWnd : nullptr;
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) {
        std::fprintf(stderr, "AfxWinMain: the program has no application object\n");
        return 1;
    }
    app->m_argc = argc;
    app->m_argv = argv;
    app->m_nExitCode = 0;
    if (app->m_appName.empty() && argc > 0 && argv[0]) {
        app->m_appName = ProgramName(argv[0]);
        app->m_pszAppName = app->m_appName.c_str();
    }
    int code;
    if (!app->InitApplication() || !app->InitInstance()) {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    return code;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIcon(platform::res::AppInstance(), MAKEINTRESOURCE(nIDResource));
}
