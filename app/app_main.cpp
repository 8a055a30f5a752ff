// dolvanik: the window program.
#include "app/dolvanik_app.h"

wxIMPLEMENT_APP_NO_MAIN(dolvanik::CDolvanikApp);

int main(int argc, char** argv) {
    return dolvanik::CDolvanikApp::Main(argc, argv);
}
