#include "quarn/shell/canvas_constructor.h"
