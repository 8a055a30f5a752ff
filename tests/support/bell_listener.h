// Hears the bell as the X server rings it: the program's signal leaves no other trace.
#pragma once

typedef struct _XDisplay Display;

namespace dolvanik::test {

class BellListener {
  public:
    // Listens on a connection of its own to the test's X server from now on.
    BellListener();
    ~BellListener();
    BellListener(const BellListener&) = delete;
    BellListener& operator=(const BellListener&) = delete;

    // The bells rung since the listener was made (after everything the program asked of the
    // server has reached it).
    int Rings();

  private:
    Display* display_ = nullptr;
    int xkbEvent_ = 0;
    int rings_ = 0;
};

}  // namespace dolvanik::test
