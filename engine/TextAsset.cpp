#include "engine/TextAsset.h"

// TextAsset is plain data; its members are defined in the header. This file keeps the engine's
// one-source-per-class layout.
