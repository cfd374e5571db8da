#include "tab_dialog.h"
