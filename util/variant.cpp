#include "util/variant.h"
