// The application framework: the one header application code includes.
//
//   CObject, CCmdTarget, message maps    MessageMap.h
//   CWnd and the ON_WM_* entries         Wnd.h
//   CWinApp and AfxWinMain               WinApp.h
//   CDialog                              Dialog.h
//   CDataExchange and the DDX_ functions DataExchange.h
//   CButton, CStatic, CComboBox ...      Controls.h
//   CMenu                                Menu.h
//   CDC, CPaintDC, CClientDC, CPen ...   AfxGdi.h
//   CString                              CString.h
//   CPoint, CSize, CRect                 Geometry.h
//   AfxBeginThread                       Thread.h
#pragma once

#include "platform/core/Window.h"
#include "platform/framework/AfxGdi.h"
#include "platform/framework/CString.h"
#include "platform/framework/Controls.h"
#include "platform/framework/DataExchange.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/Geometry.h"
#include "platform/framework/Menu.h"
#include "platform/framework/MessageMap.h"
#include "platform/framework/Thread.h"
#include "platform/framework/WinApp.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/Gdi.h"
