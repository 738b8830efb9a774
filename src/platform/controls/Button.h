// The button class (WC_BUTTON): push buttons, default push buttons, check
// boxes, radio buttons and group boxes, one window class told apart by the
// style's type bits (BS_TYPEMASK).
//
// - A click is a press and a release over the button (PressTracker); Space
//   down and up does the same. A click of an automatic check box toggles it;
//   a click of an automatic radio button checks it and unchecks the other
//   automatic radio buttons of its group (the run of siblings that starts at
//   a WS_GROUP window). Then the parent receives WM_COMMAND with
//   MAKEWPARAM(id, BN_CLICKED) and the button's handle.
// - BM_GETCHECK / BM_SETCHECK, BM_GETSTATE (check | BST_PUSHED | BST_FOCUS),
//   BM_SETSTATE (the pushed look), BM_SETSTYLE (changes the type, e.g.
//   between BS_PUSHBUTTON and BS_DEFPUSHBUTTON; lParam TRUE repaints),
//   BM_CLICK (a click, as if the user made it).
// - WM_GETDLGCODE tells the dialog manager what the button is; a group box
//   answers HTTRANSPARENT to hit testing and paints only its frame and text.
// - Colours: the parent is asked with WM_CTLCOLORBTN (wParam the context,
//   lParam the button) for the background brush and text colour.
#pragma once

#include "platform/controls/Controls.h"
