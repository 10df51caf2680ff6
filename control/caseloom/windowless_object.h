// The in-place object of a control that has no window of its own: a page may activate and
// deactivate it, and nothing more happens.
#pragma once

#include "cross/util/base/win32.h"

#include <ocidl.h>
#include <oleidl.h>

class WindowlessInPlaceObject : public IOleInPlaceObjectWindowless {
 public:
  STDMETHODIMP GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = nullptr;
    return E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT, LPCRECT) override { return S_OK; }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) override {
    if (result) *result = 0;
    return S_FALSE;
  }
  STDMETHODIMP GetDropTarget(IDropTarget** target) override {
    if (target) *target = nullptr;
    return E_NOTIMPL;
  }

 protected:
  virtual ~WindowlessInPlaceObject() = default;
};
