// dolvanik: the window program.
#include "app/dolvanik_app.h"

wxIMPLEMENT_APP(dolvanik::CDolvanikApp);
