#pragma once
// Private to engine/render: the only place GL's own header is included.
#include <GLES2/gl2.h>
