#pragma once
#include "PatternModel.h"
#include "templates/TemplateEngine.h"
