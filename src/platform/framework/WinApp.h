// CWinApp: the application object, and the program's entry.
//
// A program has exactly one application object, with static storage
// duration, of a class derived from CWinApp; its main function calls
// AfxWinMain:
//
//   class CMyApp : public CWinApp {
//   public:
//       BOOL InitInstance() override;
//       DECLARE_MESSAGE_MAP()
//   };
//   CMyApp theApp;
//   int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
//
// AfxWinMain keeps the arguments on the object (m_argc, m_argv), calls
// InitApplication (the place for options of the program's own, before any
// window exists), then InitInstance. When either returns FALSE, the main
// window (if any is left) is destroyed and the program ends with
// ExitInstance's result, 0 unless an override says otherwise; otherwise Run
// pumps messages until WM_QUIT and returns ExitInstance's result.
#pragma once

#include "platform/framework/MessageMap.h"
#include "platform/framework/Wnd.h"

#include <string>

class CWinApp : public CCmdTarget {
public:
    // A null name is replaced by the executable's file name without
    // directory and extension. Only the first application object constructed
    // becomes the application (AfxGetApp).
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    const char* m_pszAppName = nullptr;
    // The main window: commands nobody else handles reach its WinHelp
    // through OnHelp, and destroying its window ends Run (WM_QUIT).
    CWnd* m_pMainWnd = nullptr;
    // The program's arguments as AfxWinMain received them.
    int m_argc = 0;
    char** m_argv = nullptr;

    virtual BOOL InitApplication();
    virtual BOOL InitInstance();
    // The message loop: OnIdle while the queue is empty, then each message
    // through PreTranslateMessage and, unless consumed, TranslateMessage and
    // DispatchMessage. Ends at WM_QUIT, whose exit code it keeps, and
    // returns ExitInstance().
    virtual int Run();
    // Offers the message to the windows it is for (AfxPreTranslateWindows).
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Idle work; true asks for another call before waiting. The default frees
    // the temporary window and drawing objects (FromHandle) and asks for no
    // more.
    virtual BOOL OnIdle(LONG lCount);
    // Returns the exit code: that of the WM_QUIT that ended Run, else 0.
    virtual int ExitInstance();

    CWnd* GetMainWnd() const { return m_pMainWnd; }
    // The three-dimensional control look is the only look here; kept for
    // programs that ask for it. Always TRUE.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    // Icon resource nIDResource of the application (shared: never destroyed).
    HICON LoadIcon(UINT nIDResource) const;

    // The help command (ID_HELP): asks the main window's WinHelp.
    afx_msg void OnHelp();

protected:
    int m_nExitCode = 0;

private:
    friend int AfxWinMain(int argc, char** argv);
    std::string m_appName;

    DECLARE_MESSAGE_MAP()
};

// The application object; null when the program has none.
CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
// The program's entry (see above). Returns 1 without running anything when
// the program has no application object.
int AfxWinMain(int argc, char** argv);
