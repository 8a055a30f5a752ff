// Holds the input of the program's windows while long work runs inside a command handler: every
// click, pointer movement and key press of the program goes to one window, the way a modal
// dialog takes them. Menus and drop-down lists that the toolkit opens on its own, and the
// prompts of the tool bar buttons under the mouse, stay put; other programs are not touched.
#pragma once

class wxWindow;

namespace dolvanik {

class InputGrab {
  public:
    // `sink` (not owned, outlives the grab) receives the input; nullptr holds nothing.
    explicit InputGrab(wxWindow* sink);
    ~InputGrab();
    InputGrab(const InputGrab&) = delete;
    InputGrab& operator=(const InputGrab&) = delete;

  private:
    wxWindow* sink_;
};

}  // namespace dolvanik
