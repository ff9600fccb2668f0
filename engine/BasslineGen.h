#pragma once

// The generation engine's public face: the note model, both generators and the never-copy guard.
#include "PatternModel.h"
#include "style/GenerateImpl.h"
#include "style/NeverCopy.h"
#include "style/StyleTables.h"
#include "templates/TemplateEngine.h"
